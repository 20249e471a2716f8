#include "BingoGame/WaitingRoomScene.h"

void WaitingRoomScene::buyCards(engine::Object*) {}
void WaitingRoomScene::playWithoutAutoDaub(engine::Node*) {}
void WaitingRoomScene::playWithAutoDaub(engine::Node*) {}
void WaitingRoomScene::decrementCardCost(int, int, int) {}
void WaitingRoomScene::doBuyCardWithAutoDaub(int, int) {}
void WaitingRoomScene::restorePurchase() {}
void WaitingRoomScene::showNotEnoughDiamonds() {}
void WaitingRoomScene::showNotEnoughRuby() {}
void WaitingRoomScene::showUnlockMoreCard() {}
void WaitingRoomScene::showBuyBoosts(engine::Object*) {}
void WaitingRoomScene::showBuyDiamonds(engine::Object*) {}
void WaitingRoomScene::showBuyRuby(engine::Object*) {}
void WaitingRoomScene::showPurchaseScreen(int) {}
bool WaitingRoomScene::canBuyCard() { return false; }
bool WaitingRoomScene::boughtCard() { return false; }

void WaitingRoomScene::buttonPressed(PopUpLayer*) {}
void WaitingRoomScene::button2Pressed(PopUpLayer*) {}
void WaitingRoomScene::closeButtonPressed(PopUpLayer*) {}

void WaitingRoomScene::rewardVideoDidLoad(bool) {}
void WaitingRoomScene::rewardVideoDidFailToLoad() {}
void WaitingRoomScene::rewardVideoDidShowSucceeded(const char*, bool, float, const char*, const char*) {}
void WaitingRoomScene::rewardVideoDidShowFailed(const char*, long, const char*, const char*) {}
