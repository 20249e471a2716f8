#pragma once

#include "UI/PopUpLayer.h"
#include "engine/SpriteSheetUse.h"

class TipsLabel;

// "WINNING PATTERNS": the thirteen winning patterns of a normal round in four panels (vertical,
// horizontal, diagonal, four corners), opened from the waiting room's patterns button and by the
// round's tutorial, where a "TAP!" tip points at the close button 2 s after the pop-up enters.
// The pattern pictures' atlas is loaded by the constructor and unloaded by the destructor.
// Reports through its delegate only. Main thread only.
class WinningPatternPopUp : public PopUpLayer {
public:
    static constexpr const char* kAtlas = "Images/BingoGame/winning_pattern.plist";

    // Null when the pop-up cannot be built. The creator shows it (priority 100).
    static WinningPatternPopUp* create(PopUpDelegate* delegate);
    ~WinningPatternPopUp() override;

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(PopUpDelegate* delegate);

    void onEnter() override;

    // The tutorial's tip; null outside the tutorial.
    TipsLabel* getTutorialTip() const { return tutorialTip_; }

protected:
    WinningPatternPopUp();

private:
    TipsLabel* tutorialTip_ = nullptr;  // a child of the container
    engine::SpriteSheetUse atlas_;
};
