// The bounds of a round's collected prizes and of opened eggs.
#include <gtest/gtest.h>

#include "servers/realtime/RoundGifts.h"

namespace {

using namespace servers::rt;

TEST(RoundGifts, CollectedPrizesAreBoundByGiftsAndBoostsOnEveryCard) {
    RoundGifts round;
    round.dealt({1, 2, 0, 1});  // diamonds, coins, eggs, scissors
    round.dealt({0, 1, 1, 0});
    round.dealt({0, 0, 0, 2});
    const BoostPrizes prizes{25, 3};
    // No boost consumed: the gifts alone.
    EXPECT_EQ(round.maxCoinsCollected(prizes), 3 * 25);
    EXPECT_EQ(round.maxDiamondsCollected(prizes), 1 * 3);
    EXPECT_EQ(round.maxScissorsCollected(), 3);
    EXPECT_EQ(round.maxEggsEarned(0), 1);
    // A coin boost and two egg boosts land on each of the three cards; the scissors stay gifts.
    round.consumed({0, 1, 2, 0, 0, 0, 0, 0});
    EXPECT_EQ(round.maxCoinsCollected(prizes), (3 + 3) * 25);
    EXPECT_EQ(round.maxDiamondsCollected(prizes), 3);
    EXPECT_EQ(round.maxScissorsCollected(), 3);
    EXPECT_EQ(round.maxEggsEarned(2), 1 + 2 * 3 + 2);
    // A diamond boost; extra entries of a longer request are ignored.
    round.consumed({1, 0, 0, 0, 0, 0, 0, 0, 9, 9});
    EXPECT_EQ(round.maxDiamondsCollected(prizes), (1 + 3) * 3);
    EXPECT_EQ(round.boostsConsumed(8), 0);
    // A negative room amount or payout counts as none.
    EXPECT_EQ(round.maxCoinsCollected(BoostPrizes{-5, -5}), 0);
    EXPECT_EQ(round.maxEggsEarned(-7), 1 + 6);
}

TEST(RoundGifts, AnEggHoldsEachCurrencyOnceAndAtMostThreeItems) {
    const struct {
        int maxItems;
        int64_t eggs;
        EggBound bound;
    } cases[] = {
        {3, 1, {100, 7, 30, 3, 1}},  {5, 2, {200, 14, 60, 6, 2}},  // never more than three items an egg
        {1, 3, {300, 21, 90, 3, 3}}, {0, 4, {0, 0, 0, 0, 0}},      // a room without egg items makes no egg
        {3, 0, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxItems * 10 + c.eggs);
        const EggBound b = eggBound(EggRules{100, 7, 30, c.maxItems}, c.eggs);
        EXPECT_EQ(b.coins, c.bound.coins);
        EXPECT_EQ(b.diamonds, c.bound.diamonds);
        EXPECT_EQ(b.xp, c.bound.xp);
        EXPECT_EQ(b.boosts, c.bound.boosts);
        EXPECT_EQ(b.collectibles, c.bound.collectibles);
    }
}

}  // namespace
