// The round's operations whose own parts are still to come: each logs once that it is missing and
// does nothing, so the round plays without them. Whoever builds one of these in its own file takes
// its definition out of this one.
#include <set>
#include <string>

#include "engine/Singleton.h"

#include "App/AppLog.h"

#include "BingoGame/BingoCard.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/PowerBoostTube.h"

namespace {

void pending(const char* what) {
    static std::set<std::string> noted;
    if (noted.empty()) engine::Lifecycle::atShutdown("round parts pending", [] { noted.clear(); });
    if (noted.insert(what).second) AppLog::warning("%s is not built yet", what);
}

}  // namespace

// The card's claim, celebration, boosts and gifts.
void BingoCard::callBingo(engine::Object*, unsigned) { pending("BingoCard::callBingo"); }
void BingoCard::restartBingoStarAnimation() { pending("BingoCard::restartBingoStarAnimation"); }

// The tube.
void PowerBoostTube::initialize(float, bool) { pending("PowerBoostTube::initialize"); }
void PowerBoostTube::fill(float) { pending("PowerBoostTube::fill"); }

// The ball clock.
void InGameScene::startBallClock() { pending("InGameScene::startBallClock"); }
void InGameScene::updateBalls(float) { pending("InGameScene::updateBalls"); }
void InGameScene::addCalledBingoBalls(int) { pending("InGameScene::addCalledBingoBalls"); }

// Claims, other winners and the round's end.
void InGameScene::handleBingo(int, BingoGameNetwork::BingoWinType::WinType) { pending("InGameScene::handleBingo"); }
void InGameScene::handleExtendGameBingo(int, BingoGameNetwork::BingoWinType::WinType) {
    pending("InGameScene::handleExtendGameBingo");
}
void InGameScene::addMagicBoost(MagicBoost*) { pending("InGameScene::addMagicBoost"); }
void InGameScene::consumeMagicBoost(_MagicBoostID) { pending("InGameScene::consumeMagicBoost"); }
void InGameScene::roundPopUpButtonPressed(PopUpLayer*) { pending("InGameScene::roundPopUpButtonPressed"); }
void InGameScene::roundPopUpClosed(PopUpLayer*) { pending("InGameScene::roundPopUpClosed"); }
void InGameScene::onEvent_GameFinish() { pending("InGameScene::onEvent_GameFinish"); }
void InGameScene::onEvent_GameBingoWin(const BingoGameNetwork::_GameWinner*, int) {
    pending("InGameScene::onEvent_GameBingoWin");
}
void InGameScene::onEvent_GameInfoUpdate(int, int, int) { pending("InGameScene::onEvent_GameInfoUpdate"); }
void InGameScene::winGameReturn(int, int, BingoGameNetwork::BingoWinType::WinType, int16_t,
                                const BingoGameNetwork::_BingoPayout*) {
    pending("InGameScene::winGameReturn");
}
void InGameScene::extendGameReturn(int) { pending("InGameScene::extendGameReturn"); }

// The tutorial round.
void InGameScene::nextTutorialStep() { pending("InGameScene::nextTutorialStep"); }
void InGameScene::animateRoomInDone() {}
