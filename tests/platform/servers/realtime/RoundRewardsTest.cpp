// The arithmetic of a round's rewards: the reward claim's totals, level-ups and opening eggs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servers/realtime/RoundRewards.h"

namespace {

using namespace servers::rt;

// Builds one bingo's payout. Eggs default to 1, so every payout built without that argument adds
// an egg to the round's total; a payout that must add nothing at all has to pass 0 for it.
BingoPay pay(int coins, int diamonds, int ruby, int eggs = 1, int trophies = 0) {
    BingoPay p;
    p.coins = coins;
    p.diamonds = diamonds;
    p.ruby = ruby;
    p.eggs = eggs;
    p.trophies = trophies;
    return p;
}

// The multiplier is one plus the DoublePayouts spent, so it grows by addition: two spent give 150
// * 3 = 450 coins, not 150 * 4. The claim is left at its defaults, so every figure here comes from
// the two approved payouts.
TEST(RoundRewards, ApprovedPayoutsAreMultipliedByTheDoublePayoutsSpent) {
    struct Row {
        int64_t doublePayouts;
        int64_t multiplier;
    } rows[] = {{0, 1}, {1, 2}, {2, 3}, {-4, 1}};
    // The -4 row shows that a negative count is taken as none spent; used as it stands, it would
    // turn the payouts negative.
    for (const Row& row : rows) {
        RoundRecord record;
        record.cards = 2;
        record.approved = {pay(100, 2, 1, 1, 3), pay(50, 1, 0, 2, 0)};
        record.doublePayoutsSpent = row.doublePayouts;
        const RoundGrant g = totalRound(record, RewardClaim());
        EXPECT_EQ(g.coins, 150 * row.multiplier) << row.doublePayouts;
        EXPECT_EQ(g.diamonds, 3 * row.multiplier);
        EXPECT_EQ(g.ruby, 1 * row.multiplier);
        EXPECT_EQ(g.trophy, 3) << "trophies are not multiplied";
        EXPECT_EQ(g.eggs, 3) << "nor eggs";
        EXPECT_EQ(g.eventTrophy, 0) << "no event";
    }
}

// With no approved bingo in the record, all that is granted comes from the claim. Each figure is
// held between 0 and its bound: 30000 xp against a bound of 40 gives 40, 10 stays 10, and -5 gives
// 0 rather than taking something from the player.
TEST(RoundRewards, TheClientsFiguresAreCutToTheServersBounds) {
    RoundRecord record;
    record.cards = 1;
    record.xpBound = 40;
    record.coinsBound = 60;
    record.diamondsBound = 2;
    record.scissorsBound = 1;
    record.cardEggs = 2;
    struct Row {
        // The claims below are filled by position, so reordering the fields of RewardClaim would
        // move these numbers to other fields, mostly without a compile error.
        RewardClaim claim;
        int64_t xp, coins, diamonds, scissors, ruby;
    } rows[] = {
        {{30000, 30000, 30000, 300, 9, 300, 0, 0}, 40, 60, 2, 1, 0},  // greedy: cut, rubies never from cards
        {{10, 20, 1, 0, 0, 0, 0, 0}, 10, 20, 1, 0, 0},                // below the bounds: as claimed
        {{-5, -5, -5, -5, 0, -5, -3, -3}, 0, 0, 0, 0, 0},             // negative: nothing
    };
    for (const Row& row : rows) {
        const RoundGrant g = totalRound(record, row.claim);
        EXPECT_EQ(g.xp, row.xp);
        EXPECT_EQ(g.coins, row.coins);
        EXPECT_EQ(g.diamonds, row.diamonds);
        EXPECT_EQ(g.scissors, row.scissors);
        EXPECT_EQ(g.ruby, row.ruby);
        EXPECT_EQ(g.eggs, 2) << "the card's eggs are the server's count";
    }
}

// An extra bingo pays the last other winner's coins, diamonds and rubies times the bet, then times
// the DoublePayout multiplier: 2 bingos * 120 * 3 * 2 = 1440 coins. Trophies and eggs are added
// once per bingo, untouched by bet or multiplier. The number paid is the smaller of claimed and
// due, so claiming 3 with 1 due pays one, and claiming none pays none.
TEST(RoundRewards, ExtraBallBingosArePaidFromTheLastOtherWinnerAndTheBet) {
    struct Row {
        const char* what;
        bool otherWinner;
        int due, patternDue;
        int64_t claimed, claimedPattern;
        int64_t doublePayouts;
        int64_t coins, diamonds, ruby, trophy, eggs;
    } rows[] = {
        // W: 120 coins, 2 diamonds, 1 ruby, 1 egg, 1 trophy; bet 3; 5 trophies a special pattern.
        {"one within the extra balls", true, 1, 0, 1, 0, 0, 360, 6, 3, 1, 1},
        {"claimed more than the balls complete", true, 1, 1, 3, 3, 0, 360, 6, 3, 1 + 5, 1},
        {"a DoublePayout doubles them too", true, 2, 0, 2, 0, 1, 1440, 24, 12, 2, 2},
        {"no other winner: nothing to pay from", false, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0},
        {"none claimed", true, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        RoundRecord record;
        record.bet = 3;
        record.cards = 3;
        // Without another winner the record keeps its default here, and then the special pattern
        // trophies are lost as well: two due and two claimed would otherwise bring 2 * 5.
        if (row.otherWinner) record.lastOtherWin = pay(120, 2, 1, 1, 1);
        record.extraBingosDue = row.due;
        record.extraPatternBingosDue = row.patternDue;
        // Added for each special pattern bingo on top of the ordinary trophies, which is where the
        // 1 + 5 comes from.
        record.patternTrophies = 5;
        record.doublePayoutsSpent = row.doublePayouts;
        RewardClaim claim;
        claim.extraBingos = row.claimed;
        claim.extraPatternBingos = row.claimedPattern;
        const RoundGrant g = totalRound(record, claim);
        EXPECT_EQ(g.coins, row.coins) << row.what;
        EXPECT_EQ(g.diamonds, row.diamonds) << row.what;
        EXPECT_EQ(g.ruby, row.ruby) << row.what;
        EXPECT_EQ(g.trophy, row.trophy) << row.what;
        EXPECT_EQ(g.eggs, row.eggs) << row.what;
    }
}

// Approved payouts are taken as they stand, while the bet scales only those of the extra balls: at
// bet 2 the 72 coins stay 72, but the other winner's 50 become 100. The bingo figures must leave
// out what the cards collected and the jackpot's rubies, although the round's totals include both.
TEST(RoundRewards, WhatTheBingosPayIsToldApartFromTheCardsAndTheJackpot) {
    // Approved: 72 coins, 1 diamond and 100 coins, 2 diamonds, 1 ruby. The last other winner:
    // 50 coins, 1 diamond. Bet 2 (3 for the jackpot). The cards collected 30 coins and 1 diamond.
    struct Row {
        const char* what;
        int approved;  // of the two approved bingos
        int64_t doublePayouts;
        int due;  // cards the extra balls complete (and the client claims)
        bool jackpot;
        int64_t bingos, extra, coins, diamonds, ruby;
    } rows[] = {
        {"one approved", 1, 0, 0, false, 1, 0, 72, 1, 0},
        {"after a DoublePayout", 1, 1, 0, false, 1, 0, 144, 2, 0},
        {"two approved and one on the extra balls", 2, 0, 1, false, 3, 1, 72 + 100 + 100, 1 + 2 + 2, 1},
        {"on the extra balls only, doubled", 0, 1, 2, false, 2, 2, 2 * 50 * 2 * 2, 2 * 1 * 2 * 2, 0},
        {"the jackpot's rubies are not a bingo's", 2, 0, 0, true, 8, 0, 172, 3, 1},
    };
    for (const Row& row : rows) {
        RoundRecord record;
        record.bet = row.jackpot ? 3 : 2;
        record.cards = row.jackpot ? 8 : 3;
        const BingoPay approved[] = {pay(72, 1, 0), pay(100, 2, 1)};
        // Copies the first row.approved payouts; with 0 the range is empty and the round has extra
        // ball bingos only.
        record.approved.assign(approved, approved + row.approved);
        // Pads the list with payouts worth nothing, so that the count reaches the eight the
        // jackpot needs while the coins stay 72 + 100 = 172.
        if (row.jackpot) record.approved.resize(8, pay(0, 0, 0, 0));
        record.lastOtherWin = pay(50, 1, 0);
        record.extraBingosDue = row.due;
        record.doublePayoutsSpent = row.doublePayouts;
        record.coinsBound = 30;
        record.diamondsBound = 1;
        record.legendJackpotRubies = 250;
        RewardClaim claim;
        claim.coins = 30;
        claim.diamonds = 1;
        claim.extraBingos = row.due;
        // Read from the record, not from the row, because the jackpot row holds eight bingos after
        // the padding and not two.
        const int64_t approvedBingos = static_cast<int64_t>(record.approved.size());
        const RoundGrant g = totalRound(record, claim);
        EXPECT_EQ(g.bingos, row.bingos) << row.what;
        EXPECT_EQ(g.extraBallBingos, row.extra) << row.what;
        EXPECT_EQ(g.bingoCoins, row.coins) << row.what;
        EXPECT_EQ(g.bingoDiamonds, row.diamonds) << row.what;
        EXPECT_EQ(g.bingoRuby, row.ruby) << row.what;
        // The cards' share is not multiplied: after one DoublePayout the total is 144 + 30 = 174,
        // not 204.
        EXPECT_EQ(g.coins, row.coins + 30) << row.what << ": the cards' coins come beside the bingos'";
        EXPECT_EQ(g.ruby, row.ruby + (row.jackpot ? 250 : 0)) << row.what;
        // A player who goes without claiming keeps his approved bingos only.
        const RoundGrant kept = approvedPayouts(record);
        EXPECT_EQ(kept.bingos, approvedBingos) << row.what;
        EXPECT_EQ(kept.extraBallBingos, 0) << row.what;
        // Equal only because approvedPayouts takes no claim: the 30 coins allowed by coinsBound
        // are not paid to a player who leaves without claiming.
        EXPECT_EQ(kept.bingoCoins, kept.coins) << row.what;
    }
}

// All three conditions are exact matches and not minimums. Nine bingos on nine cards at bet 3 win
// no jackpot, and neither do eight on nine.
TEST(RoundRewards, TheLegendJackpotNeedsEightBingosOnEightCardsAtBetThree) {
    struct Row {
        int bingos, cards, bet;
        bool jackpot;
    } rows[] = {{8, 8, 3, true}, {7, 8, 3, false}, {8, 8, 2, false}, {8, 9, 3, false}, {9, 9, 3, false}};
    for (const Row& row : rows) {
        RoundRecord record;
        record.bet = row.bet;
        record.cards = row.cards;
        record.approved.assign(static_cast<size_t>(row.bingos), pay(10, 1, 0));
        record.legendJackpotRubies = 250;
        // Both ways of ending a round must decide the jackpot alike, so a player who leaves
        // without claiming still gets it.
        for (const RoundGrant& g : {totalRound(record, RewardClaim()), approvedPayouts(record)}) {
            EXPECT_EQ(g.jackpot, row.jackpot) << row.bingos << " on " << row.cards << " at " << row.bet;
            EXPECT_EQ(g.ruby, row.jackpot ? 250 : 0);
            EXPECT_EQ(g.coins, 10 * row.bingos) << "the jackpot is no multiplier";
        }
    }
}

// The event count mirrors the trophy total of whichever function computed it. Here that is 4 + 2
// approved, 1 from the extra ball bingo and 3 for its special pattern, 10 in all; on leaving, only
// the approved 6 remain.
TEST(RoundRewards, EventTrophiesAreTheRoundsTrophiesWhileTheEventIsLive) {
    RoundRecord record;
    record.cards = 2;
    record.approved = {pay(10, 1, 1, 1, 4), pay(10, 1, 0, 1, 2)};
    record.lastOtherWin = pay(10, 1, 0, 1, 1);
    record.extraBingosDue = 1;
    record.extraPatternBingosDue = 1;
    record.patternTrophies = 3;
    RewardClaim claim;
    claim.extraBingos = 1;
    claim.extraPatternBingos = 1;
    // The round does earn trophies at this point, but the record has not been marked as live, so
    // none count for the event.
    EXPECT_EQ(totalRound(record, claim).eventTrophy, 0);
    record.eventLive = true;
    const RoundGrant live = totalRound(record, claim);
    EXPECT_EQ(live.trophy, 4 + 2 + 1 + 3);
    EXPECT_EQ(live.eventTrophy, live.trophy);
    EXPECT_EQ(approvedPayouts(record).eventTrophy, 6) << "kept on leaving: the approved bingos' trophies";

    // The window includes its start and excludes its end: 1000 is live, 2000 is not. The type must
    // be valid too, since 0 and 5 are refused even at 1500, well inside the window.
    const TrophyEvent event{1000, 2000, 1};
    EXPECT_FALSE(event.liveAt(999));
    EXPECT_TRUE(event.liveAt(1000));
    EXPECT_FALSE(event.liveAt(2000));
    EXPECT_FALSE((TrophyEvent{1000, 2000, 0}).liveAt(1500)) << "no event type";
    EXPECT_FALSE((TrophyEvent{1000, 2000, 5}).liveAt(1500));
}

// Entry i describes level i + 1. Its maxXP is what must be filled to leave that level, whereas its
// rewards are paid on reaching it: going from level 1 to 2 costs levels[0].maxXP, 100, and pays
// levels[1], 200 coins and 6 diamonds.
std::vector<LevelStep> threeLevels() {
    std::vector<LevelStep> levels(3);
    levels[0].maxXP = 100;
    levels[1].maxXP = 170;
    levels[1].coinReward = 200;
    levels[1].diamondReward = 6;
    levels[1].boostReward[3] = 1;
    levels[2].maxXP = 270;
    levels[2].coinReward = 250;
    levels[2].diamondReward = 7;
    levels[2].boostReward[1] = 2;
    return levels;
}

// Each full level is subtracted before the next is tried. From level 1, 275 xp less 100 reaches
// level 2, less 170 reaches level 3, and 5 are left; the rewards add up to 200 + 250 coins and 6 +
// 7 diamonds. At the last level 200 + 500 is cut to its 270 and pays nothing.
TEST(RoundRewards, ExperienceFillsLevelsAndPaysEachLevelReached) {
    struct Row {
        int64_t level, xp, added;
        int64_t newLevel, newXP, gained, coins, diamonds, boost1, boost3;
    } rows[] = {
        {1, 0, 99, 1, 99, 0, 0, 0, 0, 0},               // just short
        {1, 0, 100, 2, 0, 1, 200, 6, 0, 1},             // exactly full
        {1, 90, 100, 2, 90, 1, 200, 6, 0, 1},           // the rest carries into the next level
        {1, 0, 100 + 170 + 5, 3, 5, 2, 450, 13, 2, 1},  // two levels in one go
        {3, 200, 500, 3, 270, 0, 0, 0, 0, 0},           // the last level stays full
        {7, 10, 50, 7, 60, 0, 0, 0, 0, 0},              // outside the table: only added
    };
    const std::vector<LevelStep> levels = threeLevels();
    for (const Row& row : rows) {
        // addExperience changes both in place, so it works on copies and the row keeps its
        // starting values for the failure messages.
        int64_t level = row.level, xp = row.xp;
        const LevelUps ups = addExperience(level, xp, row.added, levels);
        EXPECT_EQ(level, row.newLevel) << row.level << "/" << row.xp << " + " << row.added;
        EXPECT_EQ(xp, row.newXP) << row.level << "/" << row.xp << " + " << row.added;
        EXPECT_EQ(ups.levels, row.gained);
        EXPECT_EQ(ups.coins, row.coins);
        EXPECT_EQ(ups.diamonds, row.diamonds);
        EXPECT_EQ(ups.boosts[1], row.boost1);
        EXPECT_EQ(ups.boosts[3], row.boost3);
    }
    int64_t level = 1, xp = 0;
    addExperience(level, xp, 1000, {});
    EXPECT_EQ(level, 1) << "no table, no level-up";
    EXPECT_EQ(xp, 1000);
}

// Tags are built from the level's number and, for boosts, the kind's number, which becomes the
// index: Level2_boostReward_5_Bomb fills levels[1].boostReward[5]. A reward that is absent, like
// Level3_coinReward, reads as 0 and does not fail the table.
TEST(RoundRewards, TheLevelTableReadsAsTheBackendServesIt) {
    const std::string xml =
        "<?xml version=\"1.0\"?><dataRoot><fileVersion>2.3</fileVersion><ListSize>3</ListSize>"
        "<Level1_maxXP>100</Level1_maxXP><Level1_coinReward>150</Level1_coinReward>"
        "<Level1_diamondReward>5</Level1_diamondReward>"
        "<Level2_maxXP>170</Level2_maxXP><Level2_coinReward>200</Level2_coinReward>"
        "<Level2_diamondReward>6</Level2_diamondReward><Level2_boostReward_1_Coin>1</Level2_boostReward_1_Coin>"
        "<Level2_boostReward_5_Bomb>2</Level2_boostReward_5_Bomb><Level2_boostReward_9_Scissors>4</"
        "Level2_boostReward_9_Scissors>"
        "<Level3_maxXP>270</Level3_maxXP></dataRoot>";
    std::vector<LevelStep> levels;
    ASSERT_TRUE(parseLevelTable(xml, levels));
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].maxXP, 100);
    EXPECT_EQ(levels[0].coinReward, 150);
    EXPECT_EQ(levels[1].diamondReward, 6);
    EXPECT_EQ(levels[1].boostReward[1], 1);
    EXPECT_EQ(levels[1].boostReward[5], 2);
    EXPECT_EQ(levels[2].coinReward, 0);
    int64_t boosts = 0;
    for (int64_t b : levels[1].boostReward) boosts += b;
    // 1 + 2 from kinds 1 and 5; the 4 of kind 9 must be dropped, as it lies past the end of the
    // array.
    EXPECT_EQ(boosts, 3) << "kind 9 is no boost the store keeps";
    EXPECT_EQ(levels[1].boostReward.size(), static_cast<size_t>(boostkind::kKinds));

    // A table without a readable ListSize, or with a maxXP that is no number, is refused as a
    // whole.
    for (const char* bad : {"", "<dataRoot></dataRoot>", "<ListSize>x</ListSize>",
                            "<ListSize>2</ListSize><Level1_maxXP>y</Level1_maxXP>"}) {
        // Starts with one entry so that an untouched vector can be told from one that was cleared
        // or already resized to the two levels announced.
        std::vector<LevelStep> kept(1);
        EXPECT_FALSE(parseLevelTable(bad, kept)) << bad;
        EXPECT_EQ(kept.size(), 1u) << "a bad table leaves the old one";
    }
}

// Scissors are used first, one an egg, then coins at the cost each, until no egg remains. With 2
// scissors, 400 coins and 3 eggs, the scissors open two and only 200 coins are taken for the
// third. The cost matters only when coins are spent; if they can't be divided by it, the whole
// claim is refused and its scissors are not taken either.
TEST(RoundRewards, EggsOpenedByScissorsAndExactMultiplesOfTheCost) {
    const EggRules rules{50, 2, 20, 3};
    struct Row {
        const char* what;
        int64_t scissors, coins, unopened, cost;
        bool ok;
        int64_t opened, scissorsTaken, coinsTaken;
    } rows[] = {
        {"scissors only", 2, 0, 3, 200, true, 2, 2, 0},
        {"coins only", 0, 400, 3, 200, true, 2, 0, 400},
        {"both", 1, 200, 3, 200, true, 2, 1, 200},
        {"more than remain: scissors first", 2, 400, 3, 200, true, 3, 2, 200},
        {"none left", 1, 200, 0, 200, true, 0, 0, 0},
        {"nothing spent", 0, 0, 3, 200, true, 0, 0, 0},
        {"no exact multiple", 0, 250, 3, 200, false, 0, 0, 0},
        {"a cost of 0 opens nothing with coins", 0, 200, 3, 0, false, 0, 0, 0},
        {"a negative cost either", 1, 200, 3, -5, false, 0, 0, 0},
        {"a cost of 0 with scissors only", 1, 0, 3, 0, true, 1, 1, 0},
    };
    for (const Row& row : rows) {
        EggClaim claim;
        claim.scissorsUsed = row.scissors;
        claim.coinsSpent = row.coins;
        const EggGrant g = openEggs(claim, row.unopened, row.cost, rules);
        EXPECT_EQ(g.ok, row.ok) << row.what;
        EXPECT_EQ(g.opened, row.opened) << row.what;
        EXPECT_EQ(g.scissors, row.scissorsTaken) << row.what;
        EXPECT_EQ(g.coinsPaid, row.coinsTaken) << row.what;
    }
}

// Limits grow with the eggs opened, here two: xp 2 * 20 = 40, coins 2 * 50 = 100, and diamonds up
// to 4, so the claimed 3 pass. Boosts have their own limit of 2 * 3 = 6, beside the currencies.
TEST(RoundRewards, TheOpenedEggsHoldAtMostTheConfiguredAmountsAndThreeBoostsOfKindsThreeToSeven) {
    const EggRules rules{50, 2, 20, 3};
    EggClaim claim;
    claim.scissorsUsed = 2;
    claim.xp = 100;
    claim.coins = 500;  // also the collection rewards' coins: the backend pays those
    claim.diamonds = 3;
    claim.boosts = {4, 4, 4, 2, 1, 2, 1, 3};
    const EggGrant g = openEggs(claim, 5, 200, rules);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.opened, 2);
    EXPECT_EQ(g.xp, 40);
    EXPECT_EQ(g.coins, 100);
    EXPECT_EQ(g.diamonds, 3);
    EXPECT_EQ(g.boosts[0] + g.boosts[1] + g.boosts[2], 0) << "eggs hold no Diamond, Coin or egg boosts";
    int64_t boosts = 0;
    for (int64_t b : g.boosts) boosts += b;
    EXPECT_EQ(boosts, 6) << "three an egg";
    // The six places are filled from kind 3 upwards: 2 + 1 + 2 + 1 use them up, so the 3 claimed
    // of kind 7 get nothing. The 4 claimed of each of kinds 0 to 2 take up no place.
    EXPECT_EQ(g.boosts[3], 2);
    EXPECT_EQ(g.boosts[4], 1);
    EXPECT_EQ(g.boosts[5], 2);
    EXPECT_EQ(g.boosts[6], 1);
    EXPECT_EQ(g.boosts[7], 0);

    // A room whose eggs hold one item; nothing opened holds nothing.
    EggRules one = rules;
    one.maxItems = 1;
    const EggGrant small = openEggs(claim, 5, 200, one);
    boosts = 0;
    for (int64_t b : small.boosts) boosts += b;
    EXPECT_EQ(boosts, 2);
    EggClaim none = claim;
    // Still claims coins, diamonds and xp, but spends neither scissors nor coins, so no egg opens
    // and each limit becomes 0. The claim is accepted all the same.
    none.scissorsUsed = 0;
    const EggGrant empty = openEggs(none, 5, 200, rules);
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.coins + empty.diamonds + empty.xp, 0) << "a claim that opens no egg pays nothing";
}

}  // namespace

namespace {

// Unlike the level table, a configuration with an empty dataRoot is accepted, as each setting has
// a default to fall back on; only a document without that root is refused.
TEST(RoundRewards, TheRewardSettingsReadFromTheServedConfiguration) {
    const std::string full =
        "<dataRoot><Cost_1_Scissor>150</Cost_1_Scissor><LegendJackpot>40</LegendJackpot>"
        "<Event_StartTime>1000</Event_StartTime><Event_EndTime>2000</Event_EndTime><Event_Type>2</Event_Type>"
        "<Event_Tag>Downloadable</Event_Tag><MagicEgg_CoinsPerBoost>70</MagicEgg_CoinsPerBoost>"
        "<MagicEgg_DiamondsPerBoost>4</MagicEgg_DiamondsPerBoost><MagicEgg_XPPerBoost>30</MagicEgg_XPPerBoost>"
        "</dataRoot>";
    RewardConfig config;
    ASSERT_TRUE(parseRewardConfig(full, config));
    EXPECT_EQ(config.costOneScissors, 150);
    EXPECT_EQ(config.legendJackpot, 40);
    EXPECT_TRUE(config.event.liveAt(1500));
    EXPECT_EQ(config.event.type, 2);
    EXPECT_EQ(config.egg.coinsPerItem, 70);
    EXPECT_EQ(config.egg.diamondsPerItem, 4);
    EXPECT_EQ(config.egg.xpPerItem, 30);

    struct Row {
        const char* what;
        std::string xml;
        bool read;
        int cost;
        bool live;
    } rows[] = {
        {"an event of another tag is not played",
         "<dataRoot><Event_StartTime>1000</Event_StartTime><Event_EndTime>2000</Event_EndTime>"
         "<Event_Type>1</Event_Type><Event_Tag>Other</Event_Tag></dataRoot>",
         true, 200, false},
        {"missing values keep the defaults", "<dataRoot></dataRoot>", true, 200, false},
        {"a value that is no number keeps the default", "<dataRoot><Cost_1_Scissor>lots</Cost_1_Scissor></dataRoot>",
         true, 200, false},
        {"no configuration document", "<html></html>", false, 200, false},
    };
    for (const Row& row : rows) {
        // A new config for each row, so that a cost of 200 can only be the default and not a value
        // left by an earlier parse.
        RewardConfig c;
        EXPECT_EQ(parseRewardConfig(row.xml, c), row.read) << row.what;
        EXPECT_EQ(c.costOneScissors, row.cost) << row.what;
        EXPECT_EQ(c.event.liveAt(1500), row.live) << row.what;
    }
}

}  // namespace
