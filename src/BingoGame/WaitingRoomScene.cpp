#include "BingoGame/WaitingRoomScene.h"

#include "engine/BitmapLabel.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include "App/AppLog.h"
#include "App/SceneUtils.h"

#include "BingoGame/FreeBoostPopUp.h"
#include "BingoGame/InGameScene.h"

engine::Scene* WaitingRoomScene::loadScene(bool tutorial, int roomNum, int betMultiplier, bool inEventGame,
                                           bool freeBoostRound, bool promptNotification, bool keepMusic) {
    auto* room = dynamic_cast<WaitingRoomScene*>(SceneUtils::loadNodeFromCCB(kLayoutPath));
    if (!room) {
        AppLog::error("WaitingRoomScene: %s did not load a waiting room", kLayoutPath);
        return nullptr;
    }
    room->loadRoomAssets(roomNum, betMultiplier, inEventGame, freeBoostRound, promptNotification, keepMusic);
    if (tutorial) room->prepareTutorial();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(room);
    return scene;
}

WaitingRoomScene* WaitingRoomScene::sharedScene() { return nullptr; }

WaitingRoomScene::WaitingRoomScene() = default;

WaitingRoomScene::~WaitingRoomScene() = default;

bool WaitingRoomScene::init() { return engine::Layer::init(); }

void WaitingRoomScene::loadRoomAssets(int room, int bet, bool eventGame, bool freeBoostRound, bool prompt, bool keep) {
    roomNum = room;
    betMultiplier = bet;
    inEventGame = eventGame;
    isFreeBoostRound = freeBoostRound;
    promptNotification = prompt;
    keepMusic = keep;
}

void WaitingRoomScene::addGoals(int) {}
void WaitingRoomScene::setCardCost(int) {}
void WaitingRoomScene::setCollectibles(int) {}
void WaitingRoomScene::setPayoutNumbers(int) {}
void WaitingRoomScene::showFreeBoostBonus() {}
void WaitingRoomScene::showPopUpsAfterSeating() {}
void WaitingRoomScene::doShakeCards() {}
void WaitingRoomScene::shakeCards() {}
void WaitingRoomScene::stopShakingCards() {}
void WaitingRoomScene::shakeCardsTick(float) {}
void WaitingRoomScene::leaveRoom(engine::Object*) {}
void WaitingRoomScene::doLeaveRoom() {}
void WaitingRoomScene::animateRoomIn() {}
void WaitingRoomScene::animateRoomInDone() {}
void WaitingRoomScene::animateRoomOut(engine::Scene*) {}
void WaitingRoomScene::animateRoomOutDone(engine::Node*) {}
void WaitingRoomScene::addBars() {}
void WaitingRoomScene::addInfoButton() {}
void WaitingRoomScene::markLockedChoices() {}

void WaitingRoomScene::onEnter() { engine::Layer::onEnter(); }
void WaitingRoomScene::onExit() {
    engine::Layer::onExit();
    unscheduleAllSelectors();
}

engine::MenuHandler WaitingRoomScene::onResolveMenuItemSelector(engine::Object*, const char*) { return nullptr; }
engine::ControlHandler WaitingRoomScene::onResolveControlSelector(engine::Object*, const char*) { return nullptr; }
bool WaitingRoomScene::onAssignMember(engine::Object*, const char*, engine::Node*) { return false; }
void WaitingRoomScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {}
