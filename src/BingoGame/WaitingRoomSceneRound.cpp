#include "BingoGame/WaitingRoomScene.h"

void WaitingRoomScene::updateGameStatusMsg(bool, int) {}
void WaitingRoomScene::updateGameCountDown(float) {}
void WaitingRoomScene::setCountDown(engine::Node*, void*) {}
void WaitingRoomScene::setLevelProperties() {}
void WaitingRoomScene::setGameInfo(BingoGameNetwork::_GameDetails) {}
void WaitingRoomScene::prepareTutorial() {}
void WaitingRoomScene::doInGameTutorial() {}

void WaitingRoomScene::connectGameReturn(int) {}
void WaitingRoomScene::buyCardReturn(int, int, BingoGameNetwork::_GameCard*, BingoGameNetwork::_GameDetails, bool,
                                     int) {}
void WaitingRoomScene::onEvent_GamePrepare(int) {}
void WaitingRoomScene::onEvent_GameStart(int, int, int) {}
void WaitingRoomScene::onEvent_GameInfoUpdate(int, int, int) {}
void WaitingRoomScene::onEvent_GameBingoWin(const BingoGameNetwork::_GameWinner*, int) {}
void WaitingRoomScene::onDisconnect(int) { isLeaving = true; }
