#pragma once

#include "UI/PopUpLayer.h"

class FreeBoostContent;

// "FREE BOOST ROUND": the waiting room's announcement of a free boost round, with its inside from
// "BingoGame/FreeBoostContent.ccbi" (play now, or skip and leave for the lobby). No usable close
// button; the owner hears closeButtonPressed when play closes it. Main thread only.
class FreeBoostPopUp : public PopUpLayer {
public:
    // Null when the pop-up or its layout document cannot be made.
    static FreeBoostPopUp* create(PopUpDelegate* owner, int roomID);

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(PopUpDelegate* owner, int roomID);

    // The content, a child of the button layer.
    FreeBoostContent* getContent() const { return content_; }

protected:
    FreeBoostPopUp() = default;

private:
    FreeBoostContent* content_ = nullptr;
};
