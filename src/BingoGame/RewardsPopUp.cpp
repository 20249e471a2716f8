#include "BingoGame/RewardsPopUp.h"

#include "BingoGame/BingoGameResult.h"
#include "Lobby/TutorialLayer.h"
#include "UI/Autorelease.h"
#include "UI/HudLabel.h"

RewardsPopUp::RewardsPopUp() : openedEggs_(engine::Array::create()), unopenedEggs_(engine::Array::create()) {}

RewardsPopUp::~RewardsPopUp() = default;

RewardsPopUp* RewardsPopUp::create(RewardsPopUpDelegate* delegate, BingoGameResult* result, int roomID) {
    auto* popUp = new RewardsPopUp();
    return autoreleasedOrNull(popUp, popUp->initWithInfo(delegate, result, roomID));
}

bool RewardsPopUp::initWithInfo(RewardsPopUpDelegate* delegate, BingoGameResult* result, int roomID) {
    if (!result) return false;
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(38, 45.9f, 350, 270), nullptr, "REWARDS", 1, "continue",
                                  engine::Size(0, 0), false, 25, true))
        return false;
    roomID_ = roomID;
    gameResult_ = result;
    return true;
}

void RewardsPopUp::close() { PopUpLayer::close(); }
void RewardsPopUp::buttonPressed() { close(); }
void RewardsPopUp::showOpenEggScreen(engine::Object*, unsigned) {}
void RewardsPopUp::showOpenAndUnopenedEggScreen(engine::Object*, unsigned) {}
void RewardsPopUp::gameDataUpdated(engine::Object*) {}
void RewardsPopUp::updateStatsBarFromGameResult() {}
int RewardsPopUp::eggsCoinsCanOpen() const { return 0; }
void RewardsPopUp::addToXPBar(engine::Node*, void*) {}
void RewardsPopUp::addToRubyBar(engine::Node*, void*) {}
void RewardsPopUp::addToCoinBar(engine::Node*, void*) {}
void RewardsPopUp::addToDiamondBar(engine::Node*, void*) {}
void RewardsPopUp::addToMagicBoostBar(engine::Node*, void*) {}
void RewardsPopUp::onAddCollectionCompleted(engine::Node*, void*) {}
void RewardsPopUp::doTutorialTapReward(float) {}
void RewardsPopUp::doTutorialOpenEgg(float) {}
void RewardsPopUp::saveCurrentStatsColValue() {}
void RewardsPopUp::showRewardRows() {}
void RewardsPopUp::showMagicEggScreen() {}
void RewardsPopUp::addOpenWithScissorsBtn(int, int) {}
void RewardsPopUp::addOpenWithCoinsBtn() {}
void RewardsPopUp::openEggs(const engine::Point&, int, engine::CallFunc*) {}
float RewardsPopUp::showRewards(engine::Node*, engine::Array*, engine::CallFunc*) { return 0; }
void RewardsPopUp::showReward(engine::Node*, Reward*, float, engine::CallFunc*) {}
void RewardsPopUp::prepareTutorial() {}
