#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ExitGames/Common.h"

namespace BingoGameNetwork {

namespace BingoWinType {
enum WinType {
    kWinNormal = 0,          // a winning line or the round's standard pattern
    kWinSpecialPattern = 1,  // the card's own special pattern
};
}  // namespace BingoWinType

// The room id that serves as a game room's matchmaking level; it travels as one byte.
typedef int _GameLevel;

// One bought card. numbers holds numNumbers values, row by row.
struct _GameCard {
    int32_t cardID = 0;
    int32_t numNumbers = 0;
    uint8_t* numbers = nullptr;
    uint8_t giftCounts[4] = {0, 0, 0, 0};  // diamonds, coins, magic eggs, scissors
    int32_t specialPatternMask = 0;        // 25 bits, one per cell row by row
};

// The round a buy joined. balls holds totalBalls numbers in call order.
struct _GameDetails {
    int32_t totalBalls = 0;
    int32_t ballIntervalMs = 0;
    int32_t patternTrophyRewards = 0;
    bool isBlackout = false;
    uint8_t* balls = nullptr;
};

struct _GameWinner {
    int64_t winnerID = 0;
    int32_t rank = 0;
    int32_t bingoLeft = 0;
    std::string winnerName;  // UTF-8
    int32_t numCoins = 0;
    int32_t numDiamonds = 0;
    int32_t numRuby = 0;
    int32_t numEggs = 0;
    int32_t numCollectibleEggs = 0;
    int32_t numTrophy = 0;
};

// The payout of the player's own bingo.
struct _BingoPayout {
    int32_t numCoins = 0;
    int32_t numDiamonds = 0;
    int32_t numRuby = 0;
    int32_t numEggs = 0;
    int32_t numCollectibleEggs = 0;
    int32_t numTrophy = 0;
};

// The player's game data as the server holds it after a claim.
struct _PlayerProperties {
    int32_t level = 0;
    int32_t xp = 0;
    int32_t coins = 0;
    int32_t diamonds = 0;
    int32_t scissors = 0;
    int32_t ruby = 0;
    int32_t trophy = 0;
    int32_t eventTrophy = 0;
    int32_t spinLeft = 0;
    uint16_t boosts[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // by magic-boost id 0-7
};

// What the client claims for a round or for opened eggs.
struct _GameResult {
    int16_t numXP = 0;
    int16_t numCoins = 0;
    int16_t numDiamonds = 0;
    int16_t numScissors = 0;
    int16_t numDoublePayout = 0;
    int16_t numRuby = 0;
    int8_t numBoosts[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // by magic-boost id 0-7
};

// Everything the realtime game server says to the game. The bingo game room calls every
// registered listener in registration order, on the main thread. Arrays and records handed over
// belong to the room and live only for the call (a listener copies what it keeps); pointer
// arguments may be null and are tested before use.
class BingoGameProtocol : public ExitGames::Common::ToString {
public:
    ~BingoGameProtocol() override = default;
    ExitGames::Common::JString& toString(ExitGames::Common::JString& retStr,
                                         bool /*withTypes*/ = false) const override {
        return retStr;
    }

    // Every call does nothing here: a listener overrides what it listens to.

    // A round's countdown began: milliseconds until it starts.
    virtual void onEvent_GamePrepare(int /*msToStart*/) {}
    // The round runs: bingos left, players, milliseconds since it started.
    virtual void onEvent_GameStart(int /*bingosLeft*/, int /*players*/, int /*msSinceStart*/) {}
    virtual void onEvent_GameFinish() {}
    virtual void onEvent_GameBingoWin(const _GameWinner* /*winners*/, int /*count*/) {}
    // Room totals; -1 means unchanged.
    virtual void onEvent_GameInfoUpdate(int /*players*/, int /*cards*/, int /*bingosLeft*/) {}
    virtual void onEvent_UserGameDataReload() {}
    // 0 connected to the master server, -1 failed.
    virtual void connectLobbyReturn(int /*error*/) {}
    // The server's return code of the switch-user operation, -1 when it was not sent.
    virtual void switchUserReturn(int /*error*/) {}
    // 0 in a game room, otherwise the server's join error or -1.
    virtual void connectGameReturn(int /*error*/) {}
    virtual void buyCardReturn(int /*error*/, int /*cardCount*/, _GameCard* /*cards*/, _GameDetails /*details*/,
                               bool /*stopCountdown*/, int /*extendCost*/) {}
    // payout is null on an error and when the reply lacked part of it.
    virtual void winGameReturn(int /*error*/, int /*cardID*/, BingoWinType::WinType /*winType*/, int16_t /*rank*/,
                               const _BingoPayout* /*payout*/) {}
    virtual void extendGameReturn(int /*error*/) {}
    // properties is null when the reply lacked a field; apply it only when error is 0.
    virtual void claimRewardsReturn(int /*error*/, const _PlayerProperties* /*properties*/) {}
    virtual void claimEggsReturn(int /*error*/, const _PlayerProperties* /*properties*/) {}
    virtual void consumeBoostsReturn(int /*error*/) {}
    virtual void reloadUserGameDataReturn(int /*error*/) {}
    virtual void flushUserGameDataReturn(int /*error*/) {}
    // The service interval the room asks for: 10 ms while it waits for a quick answer, else 100.
    virtual void onNetworkPingSpeedAdjust(int /*ms*/) {}
    // The game room was lost or the join failed; the room is back in the lobby state.
    virtual void onReconnectLobbyAndLeaveGame() {}
    // The connection was lost in the lobby or a room; the connection logic's last error.
    virtual void onDisconnect(int /*lastError*/) {}
};

// The registered listeners of the room, in registration order (a listener may be there twice).
// A fan-out walks by index and reads the length again before each call, so a listener added
// during a fan-out hears that same call.
class BingoGameListeners {
public:
    // Null is ignored; no test for a listener already there.
    void add(BingoGameProtocol* listener) {
        if (listener) listeners_.push_back(listener);
    }
    // Removes the first entry equal to the pointer.
    void remove(BingoGameProtocol* listener);
    bool empty() const { return listeners_.empty(); }
    int size() const { return static_cast<int>(listeners_.size()); }

    template <class Call>
    void each(Call call) {
        for (std::size_t i = 0; i < listeners_.size(); ++i) call(listeners_[i]);
    }

private:
    std::vector<BingoGameProtocol*> listeners_;
};

}  // namespace BingoGameNetwork
