#include "Network/BingoGameRoom.h"

#include <algorithm>
#include <cstring>

#include "Network/NetworkLogic.h"
#include "engine/Singleton.h"

namespace BingoGameNetwork {

using ExitGames::Common::Hashtable;
using ExitGames::Common::JString;

void BingoGameListeners::remove(BingoGameProtocol* listener) {
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (listener && it != mListeners.end()) mListeners.erase(it);
}

namespace {

// All debug output of the connection logic goes nowhere.
StdOutputListener& silentOutput() {
    static StdOutputListener output;
    return output;
}

constexpr int kPingFast = 10;
constexpr int kPingNormal = 100;

}  // namespace

namespace {
engine::Singleton<BingoGameRoom> gRoom("BingoGameRoom");
}  // namespace

BingoGameRoom* BingoGameRoom::getInstance() {
    return gRoom.getOrMake([] { return new BingoGameRoom(*NetworkLogic::getInstance()); });
}

BingoGameRoom::BingoGameRoom(NetworkLogic& logic) : mLogic(logic) {
    mLogic.registerForStateUpdates(this);
    mLogic.setOutputListener(&silentOutput());
}

BingoGameRoom::~BingoGameRoom() {
    mLogic.unRegisterForStateUpdates(this);
    mCommand = kCmdDisconnect;
    runFSM();
}

// --- commands

bool BingoGameRoom::command(Command cmd) {
    mCommand = cmd;
    return runFSM();
}

bool BingoGameRoom::connectLobby() { return command(kCmdConnectLobby); }

bool BingoGameRoom::connectGame(_GameLevel level, short playerLevel) {
    mRoomLevel = level;
    mPlayerLevel = playerLevel;
    return command(kCmdConnectGame);
}

bool BingoGameRoom::disconnect() { return command(kCmdDisconnect); }

bool BingoGameRoom::buyCard(int buyCount, int autoDaubCount, int betMultiplier) {
    if (buyCount == 0) return false;
    mBuyCount = buyCount;
    mAutoDaubCount = autoDaubCount;
    mBetMultiplier = betMultiplier;
    return command(kCmdBuyCard);
}

bool BingoGameRoom::winGame(int cardID, BingoWinType::WinType winType) {
    mWinCardID = cardID;
    mWinType = winType;
    return command(kCmdWinGame);
}

bool BingoGameRoom::claimRewards(const _GameResult& result, int extraBallBingos, int extraBallPatternBingos) {
    mRewardResult = result;
    mExtraBallBingos = extraBallBingos;
    mExtraBallPatternBingos = extraBallPatternBingos;
    return command(kCmdClaimRewards);
}

bool BingoGameRoom::claimEggs(const _GameResult& result, int scissorsUsed, int coinsSpent) {
    mEggResult = result;
    mScissorsUsed = scissorsUsed;
    mCoinsSpent = coinsSpent;
    return command(kCmdClaimEggs);
}

bool BingoGameRoom::reloadUserGameData() { return command(kCmdReloadUserGameData); }
bool BingoGameRoom::flushUserGameData() { return command(kCmdFlushUserGameData); }
bool BingoGameRoom::switchUser() { return command(kCmdSwitchUser); }
bool BingoGameRoom::extendGame() { return command(kCmdExtendGame); }

bool BingoGameRoom::consumeBoosts(const uint8_t* counts) {
    if (counts)
        std::memcpy(mBoostUse, counts, sizeof(mBoostUse));
    else
        std::memset(mBoostUse, 0, sizeof(mBoostUse));
    return command(kCmdConsumeBoosts);
}

bool BingoGameRoom::endGame() {
    if (mGameState != kGameRoundRunning) return false;
    mGameState = kGameInRoom;
    return true;
}

int BingoGameRoom::getGameLevel() const { return mGameState < kGameInRoom ? 0 : (mRoomLevel & 0xff); }
int BingoGameRoom::getTotalPlayer() const { return mGameState < kGameInRoom ? 0 : mTotalPlayers; }
int BingoGameRoom::getTotalBingo() const { return mGameState < kGameInRoom ? 0 : mTotalBingos; }
int BingoGameRoom::getTotalCard() const { return mGameState < kGameInRoom ? 0 : mTotalCards; }

void BingoGameRoom::setUserLoginInfo(uint64_t userID, const JString& password) {
    mLogic.setUserLoginInfo(userID, password);
}
void BingoGameRoom::setDeviceID(uint32_t deviceID) { mLogic.setDeviceID(deviceID); }
void BingoGameRoom::setABTestInfo(const char* tag) { mLogic.setABTestInfo(tag); }
void BingoGameRoom::setApplicationInfo(const JString& appName, const JString& appVersion, const JString& osName) {
    mLogic.setApplicationInfo(appName, appVersion, osName);
}

// --- the connection logic's calls

void BingoGameRoom::stateUpdate(_State newState) {
    if (newState == kNetConnected || newState == kNetJoined || newState == kNetDisconnecting ||
        newState == kNetDisconnected)
        mLastConnectionState = newState;
    runFSM();
}

void BingoGameRoom::joinRoomReturn(int errorCode, const Hashtable& /*roomProperties*/) {
    ping(kPingNormal);
    if (errorCode == 0) {
        mGameState = kGameInRoom;
        mListeners.each([](BingoGameProtocol* l) { l->connectGameReturn(0); });
    } else {
        mGameState = kGameInLobby;
        mListeners.each([errorCode](BingoGameProtocol* l) { l->connectGameReturn(errorCode); });
        mListeners.each([](BingoGameProtocol* l) { l->onReconnectLobbyAndLeaveGame(); });
    }
}

void BingoGameRoom::switchUserReturn(int returnCode) {
    mListeners.each([returnCode](BingoGameProtocol* l) { l->switchUserReturn(returnCode); });
}

void BingoGameRoom::ping(int ms) {
    mListeners.each([ms](BingoGameProtocol* l) { l->onNetworkPingSpeedAdjust(ms); });
}

// --- the state machine

bool BingoGameRoom::runStateMachine(int command, int lastConnectionState, int roundPhase) {
    mCommand = command;
    mLastConnectionState = lastConnectionState;
    mRoundPhase = roundPhase;
    return runFSM();
}

bool BingoGameRoom::runFSM() {
    const int c = mCommand;
    const int g = mGameState;
    const int s = mLastConnectionState;

    // Exit A: the command is done. Exit B: the connection change is handled, the command waits.
    auto exitA = [this](bool result) {
        mCommand = kCmdNone;
        return result;
    };
    auto exitB = [this] {
        mLastConnectionState = -1;
        return true;
    };

    if (c == kCmdDisconnect && g != kGameOffline) {
        mLogic.disconnect();
        return exitA(true);
    }
    if (s == kNetConnected && g >= kGameInRoom) {
        mGameState = kGameInLobby;
        mListeners.each([](BingoGameProtocol* l) { l->onReconnectLobbyAndLeaveGame(); });
        return exitB();
    }
    if (s == kNetDisconnected && (g == kGameInLobby || g > kGameJoiningRoom)) {
        mGameState = kGameOffline;
        const int lastError = mLogic.getLastError();
        mListeners.each([lastError](BingoGameProtocol* l) { l->onDisconnect(lastError); });
        return exitB();
    }
    if (s != kNetDisconnected && g >= kGameInRoom) {
        if (c == kCmdConnectLobby) {
            ping(kPingFast);
            mLogic.opLeaveRoom();
            mGameState = kGameConnectingLobby;
            return exitA(true);
        }
        if (c == kCmdReloadUserGameData) return exitA(sendOperation(5, ExitGames::Photon::ParameterTable()));
        if (c == kCmdFlushUserGameData) return exitA(sendOperation(6, ExitGames::Photon::ParameterTable()));
    }

    bool result = false;
    switch (g) {
        case kGameOffline:
            if (c == kCmdConnectLobby) {
                ping(kPingFast);
                mLogic.connect();
                mGameState = kGameConnectingLobby;
                result = true;
            }
            break;
        case kGameConnectingLobby:
            if (s == kNetDisconnected) {
                mGameState = kGameOffline;
                ping(kPingNormal);
                mListeners.each([](BingoGameProtocol* l) { l->connectLobbyReturn(-1); });
            } else if (s == kNetConnected) {
                mGameState = kGameInLobby;
                ping(kPingNormal);
                mListeners.each([](BingoGameProtocol* l) { l->connectLobbyReturn(0); });
            } else if (c == kCmdConnectLobby) {
                ping(kPingFast);
                mLogic.connect();
                result = true;
            }
            break;
        case kGameInLobby:
            if (c == kCmdSwitchUser) {
                mLogic.opSwitchUser();
                result = true;
            } else if (c == kCmdConnectGame) {
                ping(kPingFast);
                mLogic.opJoinCreateRandomRoom(static_cast<uint8_t>(mRoomLevel & 0xff), mPlayerLevel);
                mGameState = kGameJoiningRoom;
                result = true;
            }
            break;
        case kGameJoiningRoom:
            if (s == kNetConnected) {
                mGameState = kGameInLobby;
                ping(kPingNormal);
                mListeners.each([](BingoGameProtocol* l) { l->connectGameReturn(-1); });
                mListeners.each([](BingoGameProtocol* l) { l->onReconnectLobbyAndLeaveGame(); });
            } else if (s == kNetDisconnected) {
                mGameState = kGameOffline;
                ping(kPingNormal);
                mListeners.each([](BingoGameProtocol* l) { l->connectGameReturn(-1); });
            }
            break;
        case kGameInRoom:
            switch (c) {
                case kCmdBuyCard:
                    if (mBuyCount != 0) {
                        result = sendOperation(1, buyCardParameters());
                        mBuyCount = 0;
                        mAutoDaubCount = 0;
                        mGameState = kGameBuyingCards;
                    }
                    break;
                case kCmdClaimRewards:
                    result = sendOperation(3, claimRewardsParameters());
                    break;
                case kCmdClaimEggs:
                    result = sendOperation(4, claimEggsParameters());
                    break;
                case kCmdExtendGame:
                    result = sendOperation(7, ExitGames::Photon::ParameterTable());
                    break;
                case kCmdConsumeBoosts:
                    result = sendConsumeBoosts();
                    break;
                default:
                    break;
            }
            break;
        case kGameCardsBought:
            if (mRoundPhase == kPhaseStarted)
                mGameState = kGameRoundRunning;
            else if (mRoundPhase == kPhaseCountdown)
                mGameState = kGameRoundPreparing;
            break;
        case kGameRoundPreparing:
            if (mRoundPhase == kPhaseStarted) mGameState = kGameRoundRunning;
            break;
        case kGameRoundRunning:
            if (c == kCmdConsumeBoosts)
                result = sendConsumeBoosts();
            else if (c == kCmdWinGame)
                result = sendWinGame();
            if (mRoundPhase == kPhaseFinished) mGameState = kGameInRoom;
            break;
        default:
            break;
    }

    // Exit C.
    mCommand = kCmdNone;
    mRoundPhase = kPhaseNone;
    mLastConnectionState = -1;
    return result;
}

bool BingoGameRoom::sendOperation(uint8_t code, const ExitGames::Photon::ParameterTable& parameters) {
    return mLogic.opCustomOperation(code, parameters);
}

bool BingoGameRoom::sendWinGame() {
    if (mWinCardID < 0) return false;
    return sendOperation(2, winGameParameters());
}

bool BingoGameRoom::sendConsumeBoosts() {
    for (uint8_t count : mBoostUse)
        if (count != 0) return sendOperation(8, consumeBoostsParameters());
    return false;
}

}  // namespace BingoGameNetwork
