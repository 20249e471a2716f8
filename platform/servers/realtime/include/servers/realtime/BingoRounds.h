#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "servers/PlayerStore.h"
#include "servers/realtime/BingoClaims.h"
#include "servers/realtime/RoomModule.h"
#include "servers/realtime/RoundGifts.h"
#include "servers/realtime/RoundRewards.h"

namespace servers::rt {

// What one room level plays: the host fills it from the shipped room table.
struct RoundRoom {
    uint8_t level = 1;
    int cardCost = 1;           // diamonds per card and bet step
    int autoDaubCost = 1;       // rubies per auto-daubed card
    int ballIntervalMs = 6000;  // at least 3000
    bool blackout = false;
    int patternTrophies = 1;  // trophies for a special-pattern bingo
    int extendCost = 5;       // rubies for the extra balls
    int xpPerDaub = 1;
    int specialPattern = 0;  // the room's special pattern mask, 0: none
    int minCoins = 40, maxCoins = 120;
    int minDiamonds = 1, maxDiamonds = 3;
    double payoutRank = 1.0;  // payouts shrink by this factor's share per rank
    int maxItemsPerEgg = 3;
    int coinsPerBoost = 1;     // coins a collected Coin boost pays
    int diamondsPerBoost = 1;  // diamonds a collected Diamond boost pays

    // Rubies per auto-daubed card at a bet: the room's auto-daub cost at bet 1; otherwise x = bet
    // times the card cost, x up to 4, then 4 plus half of what lies above (rounded down).
    int autoDaubCostFor(int bet) const;
};

// A round whose deal is given: the players' cards in the order they are bought (25 numbers row by
// row and a special pattern each, no gifts; further cards are dealt as usual) and the ball order
// (75 distinct balls).
struct FixedRound {
    struct Card {
        std::vector<uint8_t> numbers;
        int32_t special = 0;
    };
    std::vector<Card> cards;
    std::vector<uint8_t> balls;
};

// Misbehaviour of the rounds, armed by tests. Thread-safe.
struct RoundFaults {
    std::atomic<bool> shortArrays{false};    // buy replies and winner lists shorter than their counts
    std::atomic<bool> stopCountdown{false};  // buy replies carry 17 = true
    std::atomic<bool> eventSender32{false};  // round events carry the sender as int32 -1
    std::atomic<int> forceBadBingo{0};       // the next n claims are refused (rc 5)
    std::atomic<bool> pauseRound{false};     // the round clock stands still
    std::atomic<int> reloadEvent{0};         // send event 105 to every player n times
    // Claim replies: -1 without the payout table, 1 to 6 without that payout key, 0 whole.
    std::atomic<int> payoutOmits{0};
    std::atomic<bool> claimNamesOtherCard{false};  // an approval names another card than claimed
    std::atomic<bool> duplicateApproval{false};    // every approval is sent twice
    std::atomic<bool> finishOnApproval{false};     // the round finishes right after an approval
    std::atomic<int> winnerRepeatMs{0};            // each winner event comes again this much later
    std::atomic<bool> infoWithoutCounts{false};    // info updates carry neither players nor bingos left
    std::atomic<bool> refuseExtend{false};         // extensions are refused (rc 4), nothing charged
    std::atomic<bool> refuseConsume{false};        // boost uses are refused (rc 4), nothing subtracted
    std::atomic<int> malformedCards{0};            // a CardFault for the cards of every buy reply

    // Every round from the next countdown on deals this round (a ball order that is not 75
    // distinct balls from 1 to 75 is not taken); clearFixedRound goes back to the seed's deal.
    void fixRound(FixedRound round);
    void clearFixedRound();
    std::optional<FixedRound> fixedRound() const;

private:
    mutable std::mutex mutex_;
    std::optional<FixedRound> fixed_;
};

// How the cards of a buy reply are spoiled (the server keeps the true card): 24 or 26 numbers, a
// number outside 1 to 75 (cell 3 becomes 76), a repeated number (cell 5 repeats cell 0).
enum class CardFault : int { None = 0, TwentyFour = 1, TwentySix = 2, OutOfRange = 3, Repeated = 4 };

struct RoundSettings {
    int countdownMs = 20000;
    // What one magic egg may hold (the configuration's amounts; the room gives the items).
    EggRules eggRules{50, 2, 20, 3};
    int bots = 10;     // simulated players per room
    int botCards = 2;  // cards per simulated player
    int bingosPerRound = 5;
    uint64_t seed = 1;
    // Strict claims check the claimed pattern against the balls due and the boosts the player
    // consumed this round (checkClaim); lenient ones accept the first claim of each card while the
    // round runs.
    bool strictClaims = true;
    std::vector<RoundRoom> rooms = defaultRooms();
    // The cards a player may buy at level 1, 2, ... (the last entry for the levels above); empty:
    // kMaxCards at every level.
    std::vector<int> cardLimits;
    static constexpr int kMaxCards = 8;
    // Coins that open one magic egg in place of a scissors; 0 or less: eggs open only with scissors.
    int costOneScissors = 200;
    // The legend jackpot: rubies = this x the room's card cost, for 8 bingos on 8 cards at bet 3.
    int legendJackpot = 5000;
    // The trophy event and the trophies a bingo earns by rank while it is live (rank 1 first).
    TrophyEvent event;
    std::vector<int> rankTrophies{3, 2, 1};
    // The level table; empty: experience is added without level-ups.
    std::vector<LevelStep> levels;
    std::shared_ptr<RoundFaults> faults = std::make_shared<RoundFaults>();
    // Told on the server's thread each time a player's round is paid to the store (his reward
    // claim, or his approved payouts when he goes without one): his user id and what it paid.
    // For logs and the host's summary; null: nobody is told.
    std::function<void(const std::string& userId, const RoundGrant& grant)> onRoundPaid;

    // Levels 1 to 20 with the shipped table's usual values.
    static std::vector<RoundRoom> defaultRooms();
    const RoundRoom* room(uint8_t level) const;
    int cardLimit(int64_t playerLevel) const;
};

// The rounds of every game room: deals cards and the ball order from the seed, runs countdown,
// running and finish on the engine clock, lets simulated players win, and decides every balance
// in the shared player store.
RoomModuleFactory bingoRoundModules(std::shared_ptr<PlayerStore> store, RoundSettings settings);

// A card as the rounds deal it: 25 numbers row by row, column c from 15c+1 to 15c+15, the
// centre (cell 12) free but still carrying a number.
std::vector<uint8_t> dealCard(uint64_t seed);
// One card of a round's deal: its numbers, its gift boosts (diamonds, coins, eggs, scissors) and
// its special pattern (0: none), all from the round's seed and the card's place in the deal; the
// gifts and the pattern are one row of a fixed set, some rows naming the room's own pattern.
struct DealtCard {
    std::vector<uint8_t> numbers;
    std::array<uint8_t, 4> gifts{};
    int32_t special = 0;
};
DealtCard dealRoundCard(uint64_t roundSeed, int index, int32_t roomSpecialPattern);
// The numbers as a reply spoiled by the fault carries them.
std::vector<uint8_t> malformedNumbers(std::vector<uint8_t> numbers, CardFault fault);
// The 75 balls in call order.
std::vector<uint8_t> ballOrder(uint64_t seed);
// Whether the card's marked cells (a 25-bit mask, centre always marked) hold a standard pattern:
// one of the thirteen winning patterns, or, in a blackout round, the whole card.
bool holdsStandardPattern(uint32_t marked, bool blackout);
uint32_t markedCells(const std::vector<uint8_t>& card, const std::vector<uint8_t>& balls, int ballsCalled);

}  // namespace servers::rt
