#include "BingoGame/TrophyRewardsPopUp.h"

#include "UI/Autorelease.h"

TrophyRewardsPopUp::TrophyRewardsPopUp() = default;
TrophyRewardsPopUp::~TrophyRewardsPopUp() = default;

TrophyRewardsPopUp* TrophyRewardsPopUp::create(RewardsPopUpDelegate* owner, int rankTrophies, int specialTrophies,
                                               int trophiesBefore) {
    auto* popUp = new TrophyRewardsPopUp();
    return autoreleasedOrNull(popUp, popUp->initWithInfo(owner, rankTrophies, specialTrophies, trophiesBefore));
}

bool TrophyRewardsPopUp::initWithInfo(RewardsPopUpDelegate* owner, int, int, int) {
    rewardsDelegate_ = owner;
    return PopUpLayer::initWithInfo(this, engine::Rect(0, 0, 360, 270), nullptr, "TROPHY", 1, nullptr,
                                    engine::Size(0, 0), false, 25, true);
}

void TrophyRewardsPopUp::constructTrophy(int) {}
void TrophyRewardsPopUp::constructTitle() {}
void TrophyRewardsPopUp::constructEventOverview(int, int) {}
void TrophyRewardsPopUp::constructTrophyBreakDown(int, int) {}

void TrophyRewardsPopUp::show(engine::Node* parent, _PopUpZOrderPriority priority) {
    PopUpLayer::show(parent, priority);
    if (parent) parentNode_ = parent;
}

void TrophyRewardsPopUp::closeButtonPressed(PopUpLayer*) {}
