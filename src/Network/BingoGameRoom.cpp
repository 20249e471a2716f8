/*
 * Turns commands, connection changes and round events into steps of one state machine. A public
 * command stores its arguments and its code in command_, a connection change lands in
 * lastConnectionState_ and a round event in roundPhase_, and each then calls runFSM. runFSM weighs
 * these three inputs against gameState_, sends requests through logic_ and tells the listeners
 * what came of it. Join results and buy replies set gameState_ directly instead. The state is
 * changed before listeners are called, so a command issued from inside a callback already runs
 * against the new state.
 */
#include "Network/BingoGameRoom.h"

#include <algorithm>
#include <cstring>

#include "Network/BingoGameCodes.h"
#include "Network/NetworkLogic.h"
#include "engine/Singleton.h"

namespace BingoGameNetwork {

using ExitGames::Common::Hashtable;
using ExitGames::Common::JString;

void BingoGameListeners::remove(BingoGameProtocol* listener) {
    // A listener registered twice needs two removals, as only the first match goes. The order of
    // the others is kept.
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (listener && it != listeners_.end()) listeners_.erase(it);
}

namespace {

// All debug output of the connection logic goes nowhere.
StdOutputListener& silentOutput() {
    // Static, because the connection logic is handed a pointer to it that has to stay valid after
    // the room's constructor returns.
    static StdOutputListener output;
    return output;
}

// Milliseconds for onNetworkPingSpeedAdjust: fast is asked for when a connect, join or leave
// begins, normal when its outcome is known.
constexpr int kPingFast = 10;
constexpr int kPingNormal = 100;

}  // namespace

namespace {
engine::Singleton<BingoGameRoom> gRoom("BingoGameRoom");
}  // namespace

BingoGameRoom* BingoGameRoom::getInstance() {
    // The factory fetches the connection logic before it builds the room, because the room keeps a
    // reference to it and registers with it at once.
    return gRoom.getOrMake([] { return new BingoGameRoom(*NetworkLogic::getInstance()); });
}

BingoGameRoom::BingoGameRoom(NetworkLogic& logic) : logic_(logic) {
    logic_.registerForStateUpdates(this);
    logic_.setOutputListener(&silentOutput());
}

BingoGameRoom::~BingoGameRoom() {
    // Unregistering comes first so that state changes caused by the disconnect below can't call
    // back into an object being destroyed.
    logic_.unRegisterForStateUpdates(this);
    command_ = kCmdDisconnect;
    runFSM();
}

// --- commands

bool BingoGameRoom::command(Command cmd) {
    // Replaces whatever command was still pending; there is no queue.
    command_ = cmd;
    return runFSM();
}

bool BingoGameRoom::connectLobby() { return command(kCmdConnectLobby); }

bool BingoGameRoom::connectGame(_GameLevel level, short playerLevel) {
    // Both levels are stored even when the state refuses the command; they are read only when the
    // join is sent from kGameInLobby.
    roomLevel_ = level;
    playerLevel_ = playerLevel;
    return command(kCmdConnectGame);
}

// Only asks for the disconnect. gameState_ becomes kGameOffline later, when stateUpdate brings
// kNetDisconnected.
bool BingoGameRoom::disconnect() { return command(kCmdDisconnect); }

bool BingoGameRoom::buyCard(int buyCount, int autoDaubCount, int betMultiplier) {
    if (buyCount == 0) return false;
    buyCount_ = buyCount;
    autoDaubCount_ = autoDaubCount;
    betMultiplier_ = betMultiplier;
    return command(kCmdBuyCard);
}

bool BingoGameRoom::winGame(int cardID, BingoWinType::WinType winType) {
    winCardId_ = cardID;
    winType_ = winType;
    return command(kCmdWinGame);
}

bool BingoGameRoom::claimRewards(const _GameResult& result, int extraBallBingos, int extraBallPatternBingos) {
    // The result is copied, into a field apart from the egg claim's, so the two kinds of claim
    // don't overwrite each other.
    rewardResult_ = result;
    extraBallBingos_ = extraBallBingos;
    extraBallPatternBingos_ = extraBallPatternBingos;
    return command(kCmdClaimRewards);
}

bool BingoGameRoom::claimEggs(const _GameResult& result, int scissorsUsed, int coinsSpent) {
    eggResult_ = result;
    scissorsUsed_ = scissorsUsed;
    coinsSpent_ = coinsSpent;
    return command(kCmdClaimEggs);
}

bool BingoGameRoom::reloadUserGameData() { return command(kCmdReloadUserGameData); }
bool BingoGameRoom::flushUserGameData() { return command(kCmdFlushUserGameData); }
bool BingoGameRoom::switchUser() { return command(kCmdSwitchUser); }
// Taken in kGameInRoom only, so while a round runs (state 8) it returns false until endGame or the
// finish event has set state 4.
bool BingoGameRoom::extendGame() { return command(kCmdExtendGame); }

bool BingoGameRoom::consumeBoosts(const uint8_t* counts) {
    // counts must point to at least eight bytes. Null clears the stored counts, which makes
    // sendConsumeBoosts return false.
    if (counts)
        std::memcpy(boostUse_, counts, sizeof(boostUse_));
    else
        std::memset(boostUse_, 0, sizeof(boostUse_));
    return command(kCmdConsumeBoosts);
}

bool BingoGameRoom::endGame() {
    // Claims and new buys are accepted only in kGameInRoom, so this opens them without waiting for
    // the server. The finish event that follows leaves the state alone, but listeners still hear
    // it.
    if (gameState_ != kGameRoundRunning) return false;
    gameState_ = kGameInRoom;
    return true;
}

// Masked to the byte that the join sends: level 300 is reported as 44.
int BingoGameRoom::getGameLevel() const { return gameState_ < kGameInRoom ? 0 : (roomLevel_ & 0xff); }
int BingoGameRoom::getTotalPlayer() const { return gameState_ < kGameInRoom ? 0 : totalPlayers_; }
int BingoGameRoom::getTotalBingo() const { return gameState_ < kGameInRoom ? 0 : totalBingos_; }
int BingoGameRoom::getTotalCard() const { return gameState_ < kGameInRoom ? 0 : totalCards_; }

void BingoGameRoom::setUserLoginInfo(uint64_t userID, const JString& password) {
    logic_.setUserLoginInfo(userID, password);
}
void BingoGameRoom::setDeviceID(uint32_t deviceID) { logic_.setDeviceID(deviceID); }
void BingoGameRoom::setABTestInfo(const char* tag) { logic_.setABTestInfo(tag); }
void BingoGameRoom::setApplicationInfo(const JString& appName, const JString& appVersion, const JString& osName) {
    logic_.setApplicationInfo(appName, appVersion, osName);
}

// --- the connection logic's calls

void BingoGameRoom::stateUpdate(_State newState) {
    // Other states are not recorded, yet the machine still runs, which also gives a command left
    // waiting by Exit B its turn.
    if (newState == kNetConnected || newState == kNetJoined || newState == kNetDisconnecting ||
        newState == kNetDisconnected)
        lastConnectionState_ = newState;
    runFSM();
}

void BingoGameRoom::joinRoomReturn(int errorCode, const Hashtable& /*roomProperties*/) {
    // A join's answer bypasses runFSM and sets the state here. On failure every listener gets the
    // error code before the first one is told that the room is back in the lobby.
    ping(kPingNormal);
    if (errorCode == 0) {
        gameState_ = kGameInRoom;
        listeners_.each([](BingoGameProtocol* l) { l->connectGameReturn(0); });
    } else {
        gameState_ = kGameInLobby;
        listeners_.each([errorCode](BingoGameProtocol* l) { l->connectGameReturn(errorCode); });
        listeners_.each([](BingoGameProtocol* l) { l->onReconnectLobbyAndLeaveGame(); });
    }
}

void BingoGameRoom::switchUserReturn(int returnCode) {
    listeners_.each([returnCode](BingoGameProtocol* l) { l->switchUserReturn(returnCode); });
}

void BingoGameRoom::ping(int ms) {
    listeners_.each([ms](BingoGameProtocol* l) { l->onNetworkPingSpeedAdjust(ms); });
}

// --- the state machine

bool BingoGameRoom::runStateMachine(int command, int lastConnectionState, int roundPhase) {
    command_ = command;
    lastConnectionState_ = lastConnectionState;
    roundPhase_ = roundPhase;
    return runFSM();
}

bool BingoGameRoom::runFSM() {
    // Copies, because listeners called below may issue commands that run this function again and
    // change the fields. The outer run goes on deciding by the values it began with.
    const int c = command_;
    const int g = gameState_;
    const int s = lastConnectionState_;

    // Exit A: the command is done. Exit B: the connection change is handled, the command waits.
    auto exitA = [this](bool result) {
        // Only the command is cleared; a connection state or round phase not yet handled stays for
        // the next run.
        command_ = kCmdNone;
        return result;
    };
    auto exitB = [this] {
        lastConnectionState_ = -1;
        return true;
    };

    // Tested first, so a disconnect wins over a connection change waiting in the same run. When
    // already offline it falls through to Exit C and returns false.
    if (c == kCmdDisconnect && g != kGameOffline) {
        logic_.disconnect();
        return exitA(true);
    }
    // Back on the master server while in a room state (4 to 8) means the room is gone. A leave the
    // player asked for doesn't come here, since it has already moved the state to
    // kGameConnectingLobby.
    if (s == kNetConnected && g >= kGameInRoom) {
        gameState_ = kGameInLobby;
        listeners_.each([](BingoGameProtocol* l) { l->onReconnectLobbyAndLeaveGame(); });
        return exitB();
    }
    // States 1 and 3 are left out: they answer a lost connection in the switch with
    // connectLobbyReturn(-1) or connectGameReturn(-1).
    if (s == kNetDisconnected && (g == kGameInLobby || g > kGameJoiningRoom)) {
        gameState_ = kGameOffline;
        const int lastError = logic_.getLastError();
        listeners_.each([lastError](BingoGameProtocol* l) { l->onDisconnect(lastError); });
        return exitB();
    }
    if (s != kNetDisconnected && g >= kGameInRoom) {
        // These three commands work in every room state, even in the middle of a round. Here
        // connecting to the lobby means leaving the room; kNetConnected later completes it.
        if (c == kCmdConnectLobby) {
            ping(kPingFast);
            logic_.opLeaveRoom();
            gameState_ = kGameConnectingLobby;
            return exitA(true);
        }
        if (c == kCmdReloadUserGameData)
            return exitA(sendOperation(GameOperation::kReloadGameData, ExitGames::Photon::ParameterTable()));
        if (c == kCmdFlushUserGameData)
            return exitA(sendOperation(GameOperation::kFlushGameData, ExitGames::Photon::ParameterTable()));
    }

    // A command the current state doesn't take leaves this false and is dropped at Exit C, for
    // example buyCard during the countdown.
    bool result = false;
    switch (g) {
        case kGameOffline:
            if (c == kCmdConnectLobby) {
                ping(kPingFast);
                logic_.connect();
                gameState_ = kGameConnectingLobby;
                result = true;
            }
            break;
        case kGameConnectingLobby:
            if (s == kNetDisconnected) {
                gameState_ = kGameOffline;
                ping(kPingNormal);
                listeners_.each([](BingoGameProtocol* l) { l->connectLobbyReturn(-1); });
            } else if (s == kNetConnected) {
                gameState_ = kGameInLobby;
                ping(kPingNormal);
                listeners_.each([](BingoGameProtocol* l) { l->connectLobbyReturn(0); });
            } else if (c == kCmdConnectLobby) {
                ping(kPingFast);
                logic_.connect();
                result = true;
            }
            break;
        case kGameInLobby:
            if (c == kCmdSwitchUser) {
                logic_.opSwitchUser();
                result = true;
            } else if (c == kCmdConnectGame) {
                ping(kPingFast);
                logic_.opJoinCreateRandomRoom(static_cast<uint8_t>(roomLevel_ & 0xff), playerLevel_);
                gameState_ = kGameJoiningRoom;
                result = true;
            }
            break;
        case kGameJoiningRoom:
            // Success arrives through joinRoomReturn, so being merely connected again means that
            // the join fell through.
            if (s == kNetConnected) {
                gameState_ = kGameInLobby;
                ping(kPingNormal);
                listeners_.each([](BingoGameProtocol* l) { l->connectGameReturn(-1); });
                listeners_.each([](BingoGameProtocol* l) { l->onReconnectLobbyAndLeaveGame(); });
            } else if (s == kNetDisconnected) {
                gameState_ = kGameOffline;
                ping(kPingNormal);
                listeners_.each([](BingoGameProtocol* l) { l->connectGameReturn(-1); });
            }
            break;
        case kGameInRoom:
            switch (c) {
                case kCmdBuyCard:
                    // Guards against runStateMachine giving the command without buyCard having
                    // stored a count.
                    if (buyCount_ != 0) {
                        result = sendOperation(GameOperation::kBuyCards, buyCardParameters());
                        // Cleared only after buyCardParameters has read them. In kGameBuyingCards
                        // a second buy is refused until the reply sets a new state.
                        buyCount_ = 0;
                        autoDaubCount_ = 0;
                        gameState_ = kGameBuyingCards;
                    }
                    break;
                case kCmdClaimRewards:
                    result = sendOperation(GameOperation::kClaimRewards, claimRewardsParameters());
                    break;
                case kCmdClaimEggs:
                    result = sendOperation(GameOperation::kClaimEggs, claimEggsParameters());
                    break;
                case kCmdExtendGame:
                    result = sendOperation(GameOperation::kExtendGame, ExitGames::Photon::ParameterTable());
                    break;
                case kCmdConsumeBoosts:
                    result = sendConsumeBoosts();
                    break;
                default:
                    break;
            }
            break;
        case kGameCardsBought:
            // A start may come without a countdown seen first, so this state can go straight to
            // running.
            if (roundPhase_ == kPhaseStarted)
                gameState_ = kGameRoundRunning;
            else if (roundPhase_ == kPhaseCountdown)
                gameState_ = kGameRoundPreparing;
            break;
        case kGameRoundPreparing:
            if (roundPhase_ == kPhaseStarted) gameState_ = kGameRoundRunning;
            break;
        case kGameRoundRunning:
            if (c == kCmdConsumeBoosts)
                result = sendConsumeBoosts();
            else if (c == kCmdWinGame)
                result = sendWinGame();
            // Checked after the command, so a claim made in the same run still goes out.
            if (roundPhase_ == kPhaseFinished) gameState_ = kGameInRoom;
            break;
        default:
            break;
    }

    // Exit C.
    command_ = kCmdNone;
    // A phase the state has no use for is lost here: a round start in kGameInRoom leaves a player
    // without cards in state 4.
    roundPhase_ = kPhaseNone;
    lastConnectionState_ = -1;
    return result;
}

bool BingoGameRoom::sendOperation(uint8_t code, const ExitGames::Photon::ParameterTable& parameters) {
    return logic_.opCustomOperation(code, parameters);
}

bool BingoGameRoom::sendWinGame() {
    // Card id -1 means that no card was ever named.
    if (winCardId_ < 0) return false;
    return sendOperation(GameOperation::kBingoClaim, winGameParameters());
}

bool BingoGameRoom::sendConsumeBoosts() {
    // One count above 0 is enough, and all eight then go out in a single request: 0,0,2,0,0,0,0,0
    // is sent once, at the third.
    for (uint8_t count : boostUse_)
        if (count != 0) return sendOperation(GameOperation::kConsumeBoosts, consumeBoostsParameters());
    return false;
}

}  // namespace BingoGameNetwork
