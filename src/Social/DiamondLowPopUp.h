#pragma once

#include "UI/PopUpLayer.h"

class DiamondLowPopUpContent;

// The pop-up that tells a player running out of diamonds that friends can help: its inside comes
// from "Social/DiamondLowPopUpContent.ccbi", whose "Ask Friends" button opens the ask-for-diamonds
// pop-up and closes this one. The delegate may be null. Main thread only.
class DiamondLowPopUp : public PopUpLayer {
public:
    static constexpr const char* kContentPath = "Social/DiamondLowPopUpContent.ccbi";
    static constexpr int kContentTag = 100;

    // Null when the pop-up or its layout document cannot be made.
    static DiamondLowPopUp* create(PopUpDelegate* delegate);
    ~DiamondLowPopUp() override;

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(PopUpDelegate* delegate);

    void showCloseButton(bool visible);
    DiamondLowPopUpContent* getContent() const { return content_; }

protected:
    DiamondLowPopUp() = default;

private:
    DiamondLowPopUpContent* content_ = nullptr;  // a child of the button layer
};
