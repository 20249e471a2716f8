#pragma once

#include <cstdint>

#include "ExitGames/Common.h"
#include "ExitGames/Photon.h"
#include "Network/BingoGameProtocol.h"
#include "Network/NetworkLogicListener.h"

class NetworkLogic;

namespace BingoGameNetwork {

// The game's side of the realtime client: keeps the game state of the player's bingo room, turns
// the screens' commands into inputs of the connection logic and into the game's own operations,
// and reports every reply, server event and connection change to the registered game-event
// listeners. Main thread only.
class BingoGameRoom : public NetworkLogicListener {
public:
    enum _GameState {
        kGameOffline = 0,
        kGameConnectingLobby = 1,
        kGameInLobby = 2,
        kGameJoiningRoom = 3,
        kGameInRoom = 4,  // in a game room: cards may be bought; also between rounds
        kGameBuyingCards = 5,
        kGameCardsBought = 6,  // round not yet announced
        kGameRoundPreparing = 7,
        kGameRoundRunning = 8,
    };

    // The pending command.
    enum Command {
        kCmdNone = 0,
        kCmdConnectLobby = 1,
        kCmdConnectGame = 2,
        kCmdDisconnect = 3,
        kCmdBuyCard = 4,
        kCmdWinGame = 5,
        kCmdClaimRewards = 6,
        kCmdClaimEggs = 7,
        kCmdReloadUserGameData = 8,
        kCmdFlushUserGameData = 9,
        kCmdSwitchUser = 10,
        kCmdExtendGame = 11,
        kCmdConsumeBoosts = 12,
    };

    // Round phases, set by the server's round events.
    enum RoundPhase { kPhaseNone = 0, kPhaseCountdown = 1, kPhaseStarted = 2, kPhaseFinished = 3 };

    // The room of the connection logic singleton, created on first use; torn down (before the
    // connection logic) by engine::Lifecycle::shutdown.
    static BingoGameRoom* getInstance();

    // Registers with the connection logic and silences its debug output.
    explicit BingoGameRoom(NetworkLogic& logic);
    // Unregisters, then disconnects.
    ~BingoGameRoom() override;
    BingoGameRoom(const BingoGameRoom&) = delete;
    BingoGameRoom& operator=(const BingoGameRoom&) = delete;

    void registerForCallback(BingoGameProtocol* listener) { listeners_.add(listener); }
    void unregisterForCallback(BingoGameProtocol* listener) { listeners_.remove(listener); }

    // --- commands: each runs the state machine once and answers whether it issued a request
    bool connectLobby();
    bool connectGame(_GameLevel level, short playerLevel);
    bool disconnect();
    // A buy count of 0 returns false at once and stores nothing.
    bool buyCard(int buyCount, int autoDaubCount, int betMultiplier);
    bool winGame(int cardID, BingoWinType::WinType winType);
    bool claimRewards(const _GameResult& result, int extraBallBingos, int extraBallPatternBingos);
    bool claimEggs(const _GameResult& result, int scissorsUsed, int coinsSpent);
    // Whether the operation was sent.
    bool reloadUserGameData();
    bool flushUserGameData();
    bool switchUser();
    bool extendGame();
    // The eight boost-use counts by magic-boost id; null sends nothing.
    bool consumeBoosts(const uint8_t* counts);

    // Round over locally (the player's last card won): 8 becomes 4.
    bool endGame();
    void setState(_GameState state) { gameState_ = state; }
    _GameState getState() const { return gameState_; }
    // 0 below state 4.
    int getGameLevel() const;
    int getTotalPlayer() const;
    int getTotalBingo() const;
    int getTotalCard() const;
    int getRoundPhase() const { return roundPhase_; }
    int getPendingCommand() const { return command_; }
    int getLastConnectionState() const { return lastConnectionState_; }
    // Sets the state machine's inputs (command, last connection state, round phase) and runs it
    // once; for tests and tools that need a precise step.
    bool runStateMachine(int command, int lastConnectionState, int roundPhase);

    // Passed on to the connection logic.
    void setUserLoginInfo(uint64_t userID, const ExitGames::Common::JString& password);
    void setDeviceID(uint32_t deviceID);
    void setABTestInfo(const char* tag);
    void setApplicationInfo(const ExitGames::Common::JString& appName, const ExitGames::Common::JString& appVersion,
                            const ExitGames::Common::JString& osName);

    // --- NetworkLogicListener
    void stateUpdate(_State newState) override;
    void joinRoomReturn(int errorCode, const ExitGames::Common::Hashtable& roomProperties) override;
    void switchUserReturn(int returnCode) override;
    void customEventHandler(int64_t senderNr, uint8_t eventCode, const ExitGames::Common::Hashtable& content) override;
    void customOperationReturn(uint8_t operationCode, const ExitGames::Photon::ParameterTable& reply, int returnCode,
                               const ExitGames::Common::JString& debugMessage) override;

    // The request tables of the game operations, as sent (also for tests).
    ExitGames::Photon::ParameterTable buyCardParameters() const;
    ExitGames::Photon::ParameterTable winGameParameters() const;
    ExitGames::Photon::ParameterTable claimRewardsParameters() const;
    ExitGames::Photon::ParameterTable claimEggsParameters() const;
    ExitGames::Photon::ParameterTable consumeBoostsParameters() const;

private:
    bool command(Command cmd);
    bool runFSM();
    void ping(int ms);
    bool sendOperation(uint8_t code, const ExitGames::Photon::ParameterTable& parameters);
    bool sendWinGame();
    bool sendConsumeBoosts();

    void onBuyCardReply(const ExitGames::Photon::ParameterTable& reply, int returnCode);
    void onWinGameReply(const ExitGames::Photon::ParameterTable& reply, int returnCode);
    void onClaimReply(uint8_t operationCode, const ExitGames::Photon::ParameterTable& reply, int returnCode);
    void onRoundPrepare(const ExitGames::Common::Hashtable& content);
    void onRoundStart(const ExitGames::Common::Hashtable& content);
    void onRoundFinish();
    void onBingoWin(const ExitGames::Common::Hashtable& content);
    void onRoomTotals(const ExitGames::Common::Hashtable& content);

    NetworkLogic& logic_;
    _GameState gameState_ = kGameOffline;
    int lastConnectionState_ = -1;
    _GameLevel roomLevel_ = 1;
    int16_t playerLevel_ = 0;
    int command_ = kCmdNone;
    int roundPhase_ = kPhaseNone;
    int totalPlayers_ = 0;
    int totalBingos_ = 0;
    int totalCards_ = 0;
    BingoGameListeners listeners_;

    // Arguments of the commands, kept until the next command of the same kind.
    int buyCount_ = 0;
    int autoDaubCount_ = 0;
    int betMultiplier_ = 1;
    int winCardId_ = -1;
    BingoWinType::WinType winType_ = BingoWinType::kWinNormal;
    _GameResult rewardResult_;
    int extraBallBingos_ = 0;
    int extraBallPatternBingos_ = 0;
    _GameResult eggResult_;
    int scissorsUsed_ = 0;
    int coinsSpent_ = 0;
    uint8_t boostUse_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

}  // namespace BingoGameNetwork
