#pragma once

// The room module that runs a game room's bingo rounds, private to the realtime server (the
// public face is servers/realtime/BingoRounds.h: the settings, the deal and the factory).
//
// One module per room, called on the server's thread one call at a time. It runs the round
// script on the engine clock (countdown, running, finish, then the next countdown at once), lets
// the simulated players win, answers the game's operations and decides every balance in the
// shared player store; the pure rules it applies (claims, gifts, rewards) live in their own
// files. Its parts live in one file per concern:
//   BingoRoundModule.cpp     the operations' dispatch, a player leaving, events, totals, the store
//   BingoRoundCountdown.cpp  the round script and the simulated players
//   BingoRoundPurchase.cpp   the card purchase
//   BingoRoundClaims.cpp     the bingo claims, payouts by rank, the winners' announcements
//   BingoRoundRewards.cpp    the reward and egg claims and what a round pays
//   BingoRoundBoosts.cpp     the consumed boosts, the cards' prizes, the extra balls
//
// What the module keeps of a player: his cards of the current round (a Holder) and the record
// of the last round he bought cards for (a Ledger), kept until he buys for a later one. That
// round stays his after its finish, through the extra balls, until it is paid once: when he
// claims it or leaves. A claim is granted only up to what the ledger recorded.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "GameOperationCodes.h"
#include "Parameters.h"
#include "servers/PlayerStore.h"
#include "servers/realtime/BingoClaims.h"
#include "servers/realtime/BingoRounds.h"
#include "servers/realtime/RoomModule.h"
#include "servers/realtime/RoundGifts.h"
#include "servers/realtime/RoundRewards.h"

namespace servers::rt::rounds {

constexpr int kBallLeadMs = 1500;  // ball 0 is due this long after the start
constexpr int kFinishTailMs = 1500;
constexpr int kBalls = 75;
constexpr int kClaimToleranceMs = 2000;  // the client's catch-up may call a ball 1.5 s early

struct Card {
    int32_t id = 0;
    std::vector<uint8_t> numbers;
    std::array<uint8_t, 4> gifts{};  // diamonds, coins, eggs, scissors
    int32_t special = 0;
    bool won = false;
};

struct Holder {
    std::string userId;  // empty for a simulated player
    int64_t actor = 0;
    std::string name;
    int bet = 1;
    std::vector<Card> cards;
};

// What the rounds recorded for a player: claims are granted only up to this.
struct Ledger {
    int round = -1;
    int bet = 1;
    std::vector<BingoPay> approved;        // the player's approved bingos
    std::optional<BingoPay> lastOtherWin;  // the last win announced to the player
    // What the cards can have collected so far (gifts and consumed boosts).
    int64_t coins = 0, diamonds = 0, scissors = 0, cardEggs = 0;
    int ballsCalled = -1;  // set when the round finished
    bool unwonCard = false;
    bool extended = false;
    bool settled = false;             // the round was paid: claimed, or kept when the player left
    int64_t eggsLeft = 0;             // unopened eggs of the settled round
    RoundBoosts boosts;               // consumed during the round
    RoundGifts gifts;                 // the gifts dealt with the cards and the boosts consumed
    std::vector<uint8_t> extraBalls;  // the extension's balls, once bought
    std::vector<Card> cards;          // the player's cards and the ball order, kept at the finish
    std::vector<uint8_t> balls;
};

// Winner events held back by the repeat fault.
struct HeldEvent {
    int64_t dueMs = 0;
    Hashtable content;
    int64_t exceptActor = 0;
};

inline int64_t integerOf(const ParameterTable& p, uint8_t key) { return integer(p.getValue(key)); }

inline int64_t tableInteger(const Hashtable& t, uint8_t key) { return integer(t.getValue(key)); }

class BingoRoundModule : public RoomModule {
public:
    BingoRoundModule(std::shared_ptr<PlayerStore> store, const RoundSettings& settings, const RoundRoom& table);

    void onEnter(RoomContext& room, const Member& member) override;
    void onLeave(RoomContext& room, const Member& member) override;
    bool onRequest(RoomContext& room, const Member& member, const OperationRequest& request, bool encrypted) override;
    void onTick(RoomContext& room, int64_t now) override;

private:
    using Payout = BingoPay;

    // --- the round script and the simulated players (BingoRoundCountdown.cpp)
    void ensureStarted(RoomContext& room, int64_t now);
    void beginCountdown(RoomContext& room, int64_t now);
    void startRound(RoomContext& room, int64_t now);
    void finish(RoomContext& room, int64_t now);
    int ballsDue(int64_t t) const;
    Hashtable prepareContent(int64_t now) const;
    static bool isBallOrder(const std::vector<uint8_t>& balls);
    void botWins(RoomContext& room, int64_t now);

    // --- shared by the concerns (BingoRoundModule.cpp)
    OperationEvent event(uint8_t code, const Hashtable& content) const;
    void info(RoomContext& room);
    int playerCount(RoomContext& room) const;
    int cardCount() const;
    Holder* findHolder(const std::string& userId);
    const Holder* findHolder(const std::string& userId) const;
    std::optional<Player> player(const Member& member) const;
    bool modifyPlayer(const Member& member, const std::function<bool(Player&)>& change);
    Ledger& ledgerOf(const Member& member);
    bool eventLive() const;

    // --- the purchase (BingoRoundPurchase.cpp)
    Card newCard();
    void buy(RoomContext& room, const Member& member, const ParameterTable& p, int64_t now, bool encrypted);

    // --- the bingo claims (BingoRoundClaims.cpp)
    bool acceptable(const Card& card, uint8_t winType, const Ledger& ledger, int64_t now) const;
    void claimBingo(RoomContext& room, const Member& member, const ParameterTable& p, int64_t now, bool encrypted);
    Payout payoutFor(int rank, bool special, int bet) const;
    Hashtable winnerTable(const Holder& h, int rank, const Payout& pay) const;
    void announceWin(RoomContext& room, const Holder& h, int rank, const Payout& pay, int64_t exceptActor);
    void flushHeld(RoomContext& room, int64_t now);

    // --- the reward and egg claims (BingoRoundRewards.cpp)
    RoundRecord recordOf(const std::string& userId, const Ledger& ledger, int64_t now) const;
    void addExperience(Player& stored, int64_t xp) const;
    bool settle(const Member& member, Ledger& ledger, const RoundGrant& grant);
    void claimRewards(RoomContext& room, const Member& member, const ParameterTable& p, int64_t now, bool encrypted);
    void claimEggs(RoomContext& room, const Member& member, const ParameterTable& p, bool encrypted);
    static int64_t claimed(const ParameterTable& p, uint8_t key);
    ParameterTable playerReply(const Player& stored) const;
    void answerWithPlayer(RoomContext& room, const Member& member, uint8_t op, int16_t rc, bool encrypted);

    // --- the boosts and the extra balls (BingoRoundBoosts.cpp)
    // What the player's cards can have paid by collected boosts so far: what a reward or egg claim
    // may take beyond the payouts. Each new gift or consumed boost raises the ledger by the growth.
    struct Bounds {
        int64_t coins = 0, diamonds = 0, scissors = 0, eggs = 0;
    };
    void consumeBoosts(RoomContext& room, const Member& member, const ParameterTable& p, bool encrypted);
    Bounds bounds(const Ledger& ledger) const;
    void grantCollected(Ledger& ledger, const Bounds& before) const;
    void extend(RoomContext& room, const Member& member, bool encrypted);

    std::shared_ptr<PlayerStore> store_;
    const RoundSettings& settings_;
    RoundRoom table_;
    std::mt19937_64 rng_;
    bool started_ = false;
    bool running_ = false;
    int round_ = 0;
    int64_t phaseStart_ = 0;
    int64_t lastTick_ = -1;
    uint64_t roundSeed_ = 0;
    std::vector<uint8_t> finishedBalls_;  // the order of the round finished last
    int finishedRound_ = -1;
    std::vector<HeldEvent> held_;
    int bingosLeft_ = 0;
    int bingosWon_ = 0;
    int32_t cardIds_ = 0;
    int cardsDealt_ = 0;  // cards dealt in this round so far
    std::vector<uint8_t> balls_;
    std::vector<FixedRound::Card> fixedCards_;  // the players' cards of a fixed round
    size_t fixedDealt_ = 0;
    std::vector<Holder> holders_;
    std::map<std::string, Ledger> ledgers_;
};

}  // namespace servers::rt::rounds
