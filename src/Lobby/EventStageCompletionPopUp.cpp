#include "Lobby/EventStageCompletionPopUp.h"

#include "UI/Autorelease.h"

EventStageCompletionPopUp::~EventStageCompletionPopUp() = default;

EventStageCompletionPopUp* EventStageCompletionPopUp::create(RewardsPopUpDelegate* owner, int stage) {
    auto* popUp = new EventStageCompletionPopUp();
    return autoreleasedOrNull(popUp, popUp->initWithInfo(owner, stage));
}

bool EventStageCompletionPopUp::initWithInfo(RewardsPopUpDelegate*, int stage) {
    stage_ = stage;
    return PopUpLayer::initWithInfo(nullptr, engine::Rect(50, 50, 340, 250), nullptr, nullptr, 1, nullptr,
                                    engine::Size(0, 0), true, 25, true);
}
