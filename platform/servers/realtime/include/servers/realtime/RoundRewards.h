#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "servers/realtime/BingoClaims.h"
#include "servers/realtime/RoundGifts.h"

namespace servers::rt {

// One level of the level table: the experience that fills it and what reaching it pays.
struct LevelStep {
    int64_t maxXP = 0;
    int64_t coinReward = 0;
    int64_t diamondReward = 0;
    std::array<int64_t, boostkind::kKinds> boostReward{};
};

// The level table in the form the backend serves it ("Level%d_maxXP", "Level%d_coinReward",
// "Level%d_diamondReward", "Level%d_boostReward_<kind>_<name>" for levels 1 to "ListSize").
// False, leaving `levels` alone, when the text holds no level.
bool parseLevelTable(const std::string& xml, std::vector<LevelStep>& levels);

// What reaching new levels paid: the levels gained and the rewards of each level reached.
struct LevelUps {
    int64_t levels = 0;
    int64_t coins = 0;
    int64_t diamonds = 0;
    std::array<int64_t, boostkind::kKinds> boosts{};
};

// Adds experience the way the player's own bar counts it: the experience is held within the
// level; filling a level's maxXP moves to the next with the rest; at the last level the bar stays
// full. Without a table (or a level outside it) the experience is only added.
LevelUps addExperience(int64_t& level, int64_t& xp, int64_t added, const std::vector<LevelStep>& levels);

// The trophy event the rounds pay event trophies for.
struct TrophyEvent {
    int64_t startTime = 0;  // wall seconds
    int64_t endTime = 0;
    int type = 0;  // 1 to 4 when an event is configured

    bool liveAt(int64_t wallSeconds) const {
        return type >= 1 && type <= 4 && startTime <= wallSeconds && wallSeconds < endTime;
    }
};

// What the served game configuration says of a round's rewards.
struct RewardConfig {
    int costOneScissors = 200;   // "Cost_1_Scissor"
    int legendJackpot = 5000;    // "LegendJackpot"
    TrophyEvent event;           // "Event_StartTime", "Event_EndTime", "Event_Type" with "Event_Tag" "Downloadable"
    EggRules egg{50, 2, 20, 3};  // "MagicEgg_CoinsPerBoost", "MagicEgg_DiamondsPerBoost", "MagicEgg_XPPerBoost"
};
// Reads the configuration document ("GameConfigs.xml"); a missing value keeps the default. False
// when the text is no configuration document (no "<dataRoot>").
bool parseRewardConfig(const std::string& xml, RewardConfig& config);

// One bingo's prize as the approval and the winner event carry it.
struct BingoPay {
    int ruby = 0, coins = 0, diamonds = 0, eggs = 0, collectibleEggs = 0, trophies = 0;
};

// The payout multiplier of n DoublePayouts spent: 1 without any, n + 1 otherwise.
int64_t payoutMultiplier(int64_t doublePayouts);

// Eight approved bingos on eight cards at bet 3.
bool isLegendJackpot(int approvedBingos, int cards, int bet);

// What the client claims for its round (operation 3): the amounts collected on its cards as they
// stood before it totalled the round, and the bingos it made during the extra balls.
struct RewardClaim {
    int64_t xp = 0, coins = 0, diamonds = 0, scissors = 0, doublePayouts = 0, ruby = 0;
    int64_t extraBingos = 0, extraPatternBingos = 0;
};

// What the server recorded of one player's round.
struct RoundRecord {
    int bet = 1;
    int cards = 0;
    std::vector<BingoPay> approved;        // the player's approved bingos
    std::optional<BingoPay> lastOtherWin;  // the round's last win announced to the player
    int extraBingosDue = 0;                // unwon cards the extra balls complete
    int extraPatternBingosDue = 0;         // of those, cards whose special pattern they complete
    int patternTrophies = 0;               // per special-pattern bingo
    int64_t doublePayoutsSpent = 0;
    int64_t xpBound = 0, coinsBound = 0, diamondsBound = 0, scissorsBound = 0;
    int64_t cardEggs = 0;             // eggs the cards can have given
    int64_t legendJackpotRubies = 0;  // paid for a legend jackpot
    bool eventLive = false;
};

// What the round pays the player.
struct RoundGrant {
    int64_t xp = 0, coins = 0, diamonds = 0, scissors = 0, ruby = 0, trophy = 0, eventTrophy = 0;
    int64_t eggs = 0;              // magic eggs earned, unopened
    int64_t collectibleFinds = 0;  // collectibles the eggs and collectible eggs may hold
    bool jackpot = false;
    // Of the above, what the bingos themselves pay: how many are paid (the approved ones and the
    // extra-ball ones), of them on the extra balls, and their coins, diamonds and rubies (with
    // the payout multiplier, without the legend jackpot).
    int64_t bingos = 0, extraBallBingos = 0;
    int64_t bingoCoins = 0, bingoDiamonds = 0, bingoRuby = 0;
};

// The round as the server totals it: the approved payouts x the multiplier, the extra-ball
// bingos the client counted (no more than the extra balls complete) paid from the last other
// winner and the bet, the trophies (event trophies while the event is live), the legend jackpot,
// and the client's collected amounts and experience cut to the server's bounds.
RoundGrant totalRound(const RoundRecord& record, const RewardClaim& claim);
// What a player who never claims keeps: the approved payouts x the multiplier and the jackpot.
RoundGrant approvedPayouts(const RoundRecord& record);

// An egg claim (operation 4): the scissors used, the coins spent and the sum of the opened eggs.
struct EggClaim {
    int64_t scissorsUsed = 0, coinsSpent = 0;
    int64_t xp = 0, coins = 0, diamonds = 0;
    std::array<int64_t, boostkind::kKinds> boosts{};
};

// What an egg claim opens, costs and pays.
struct EggGrant {
    bool ok = false;
    int64_t opened = 0;
    int64_t scissors = 0;   // scissors taken
    int64_t coinsPaid = 0;  // coins taken
    int64_t xp = 0, coins = 0, diamonds = 0;
    std::array<int64_t, boostkind::kKinds> boosts{};
};

// Eggs opened = scissors used + coins spent / the cost of one scissors (coins only in exact
// multiples of a cost above 0), at most the unopened eggs; the player pays only for the eggs
// opened (scissors first). The sum is cut to what the opened eggs can hold: each currency at most
// the configured amount per egg, boosts of kinds 3 to 7 only, at most the items of an egg each.
// Refused (ok false, nothing opened) for coins that are no exact multiple.
EggGrant openEggs(const EggClaim& claim, int64_t unopened, int64_t costOneScissors, const EggRules& rules);

}  // namespace servers::rt
