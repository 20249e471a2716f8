#include "BingoGame/WaitingRoomScene.h"

void WaitingRoomScene::showBuyBoostTips() {}
void WaitingRoomScene::hideBuyBoostTips() {}
void WaitingRoomScene::showCollectibleAlert() {}
void WaitingRoomScene::showCollectible(engine::Object*, unsigned) {}
void WaitingRoomScene::showWinningPattern(engine::Object*, unsigned) {}
bool WaitingRoomScene::isRoomBlackoutEnabled() const { return false; }
void WaitingRoomScene::showWinningPatternFirstTime() {}
void WaitingRoomScene::showDiamondLowPopUp() {}
void WaitingRoomScene::showEventEndNotice() {}
void WaitingRoomScene::showSpeedBingoTutorial() {}

float WaitingRoomScene::speedFactor(int ballIntervalMs) {
    if (ballIntervalMs <= 0) return 1.0f;
    const float factor = 6000.0f / static_cast<float>(ballIntervalMs);
    return factor > 1.0f ? factor : 1.0f;
}

void WaitingRoomScene::addNoticePanel(float) {}
void WaitingRoomScene::fadeOutAfter(engine::Node*, float, bool) {}
void WaitingRoomScene::hideStroke(engine::Node*) {}
