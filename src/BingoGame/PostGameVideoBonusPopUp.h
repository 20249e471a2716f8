#pragma once

#include "UI/PopUpLayer.h"

class PostGameVideoBonusPopUpContent;

// "BONUS REWARDS": the offer of a rewarded video after a round. Its inside comes from
// "BingoGame/PostGameVideoBonusPopUpContent.ccbi" (tag 100 in the button layer); the inside's
// button reports to the owner as this pop-up's first button (buttonPressed(this)). Pressing it
// does not close the pop-up: the owner decides. Main thread only.
class PostGameVideoBonusPopUp : public PopUpLayer {
public:
    static constexpr int kContentTag = 100;

    // Null when the pop-up or its inside cannot be built.
    static PostGameVideoBonusPopUp* create(PopUpDelegate* delegate);
    ~PostGameVideoBonusPopUp() override;

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(PopUpDelegate* delegate);

    void buttonPressed() override;
    void showCloseButton(bool visible);

    PostGameVideoBonusPopUpContent* getContent() const;

protected:
    PostGameVideoBonusPopUp() = default;
};
