#pragma once

#include "UI/PopUpLayer.h"

class RewardsPopUpDelegate;

// "Stage %d\nCompleted!" with the stage's reward. Closing it tells the owner closeButtonPressed
// with this pop-up (the owner gives it the tag of the pop-up it follows). Main thread only.
class EventStageCompletionPopUp : public PopUpLayer {
public:
    // Null for a stage the configured event does not have, or when the pop-up cannot be built.
    static EventStageCompletionPopUp* create(RewardsPopUpDelegate* owner, int stage);
    ~EventStageCompletionPopUp() override;

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(RewardsPopUpDelegate* owner, int stage);

    int getStage() const { return stage_; }

protected:
    EventStageCompletionPopUp() = default;

private:
    int stage_ = 0;
};
