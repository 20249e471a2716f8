// The boost table and the two pickers the tube chooses its boost with, on a scripted random source.
#include <cmath>

#include "BoostTestSupport.h"
#include "engine/RefPtr.h"

namespace {

using boosttest::BoostTest;

// Ties three things together for each id: the row's position, its name, and the kind its create
// function builds. The pickers walk kinds in id order, so moving a row would change which draw
// gives which boost, and names[] has to list the names in that same order. A copy made by
// createNewBoost must keep the kind as well.
TEST_F(BoostTest, TableRowsAreInIdOrderAndTheEggIsNamedEgg) {
    int count = 0;
    const MagicBoostConfigEntry* rows = MagicBoost::getConfig(count);
    ASSERT_EQ(count, 8);
    const char* names[] = {"Diamond", "Coin", "Egg", "InstantWin", "Electric", "Bomb", "DoublePayout", "FreeDaub"};
    for (int id = 0; id < count; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(rows[id].boostID, id);
        EXPECT_STREQ(rows[id].name, names[id]);
        engine::RefPtr<MagicBoost> boost = rows[id].create();
        ASSERT_NE(boost.get(), nullptr);
        EXPECT_EQ(boost->magicBoostID(), id);
        EXPECT_FALSE(boost->getSkipEarlyNumbers());
        engine::RefPtr<MagicBoost> copy = boost->createNewBoost();
        ASSERT_NE(copy.get(), nullptr);
        EXPECT_EQ(copy->magicBoostID(), id);
    }
    // The key takes the row's name, "Egg", not the MagicEgg of the enumerator. Keys built this way
    // address the stored counts, so renaming a row would leave a player's saved boosts under the
    // old key.
    EXPECT_STREQ(magicBoostKey(kMagicBoostMagicEgg), "MagicBoost_Egg");
    // Ids outside the table give null on both sides, so a caller has to check the result before
    // using it.
    EXPECT_EQ(createMagicBoost(9), nullptr);
    EXPECT_EQ(createMagicBoost(-1), nullptr);
}

// The pick lays the weights end to end in id order and finds the span the draw falls in. Here
// Diamond covers 0 and 1, Coin with weight 0 covers nothing, and the egg covers 2 to 4, which
// makes a total of 5. Kinds with no weight set add nothing, and kinds with no unlock level set
// count as unlocked.
TEST_F(BoostTest, FreePickFollowsTheWeightsOfUnlockedKindsNotExcluded) {
    setWeight(kMagicBoostDiamond, 2);
    setWeight(kMagicBoostCoin, 0);
    setWeight(kMagicBoostMagicEgg, 3);
    setWeight(kMagicBoostBomb, 50);
    setUnlockLevel(kMagicBoostBomb, 11);  // the player is at 10
    // The locked Bomb's 50 must stay out of the total. If it were in, the range would be 55 and
    // most draws would land on a kind the player may not have.
    EXPECT_EQ(MagicBoost::getUnlockedBoostPropTotal(nullptr), 5);
    EXPECT_EQ(MagicBoost::getUnlockedBoostPropTotal(ids({kMagicBoostMagicEgg})), 2);

    const struct {
        size_t draw;
        int kind;
    } cases[] = {{0, kMagicBoostDiamond}, {1, kMagicBoostDiamond}, {2, kMagicBoostMagicEgg}, {4, kMagicBoostMagicEgg}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draw);
        // Each entry holds the expected range as well as the answer, since the raw draw is scaled
        // by it: answer 2 of 5 becomes 858993460. A picker asking for another range could get
        // another answer from the same draw.
        script({{5, c.draw}});
        engine::RefPtr<MagicBoost> boost = MagicBoost::getRandFreeBoost(nullptr);
        ASSERT_NE(boost.get(), nullptr);
        EXPECT_EQ(boost->magicBoostID(), c.kind);
        EXPECT_FALSE(boost->getSkipEarlyNumbers());
        // An empty queue shows that the scripted draw was used. A further draw would already have
        // failed inside the source, so together they prove exactly one draw for each pick.
        EXPECT_TRUE(draws.empty());
    }
    // Excluding the egg leaves the diamonds for every draw.
    script({{2, 1}});
    engine::RefPtr<MagicBoost> boost = MagicBoost::getRandFreeBoost(ids({kMagicBoostMagicEgg}));
    ASSERT_NE(boost.get(), nullptr);
    EXPECT_EQ(boost->magicBoostID(), kMagicBoostDiamond);
}

// Each weighted kind drops out for its own reason: the Bomb is locked at 20 against the player's
// 10, the Coin is excluded, and the FreeDaub is below zero. The total is then 0, and the pick has
// to stop before asking for a random number in an empty range.
TEST_F(BoostTest, FreePickWithNothingLeftGivesNoBoostAndDrawsNothing) {
    setWeight(kMagicBoostBomb, 5);
    setUnlockLevel(kMagicBoostBomb, 20);
    setWeight(kMagicBoostCoin, 4);
    setWeight(kMagicBoostFreeDaub, -3);  // a negative weight counts as none
    countDraws();
    EXPECT_EQ(MagicBoost::getRandFreeBoost(ids({kMagicBoostCoin})), nullptr);
    EXPECT_EQ(MagicBoost::getUnlockedBoostPropTotal(ids({kMagicBoostCoin})), 0);
    EXPECT_EQ(drawCount, 0);
    // The backend's unlock-all opens the locked kind.
    player()->setIsBoostUnlock(true);
    // The total is the Bomb's full 5. If the negative weight were summed in rather than skipped,
    // it would be 2, and the spans would no longer match the range drawn from.
    EXPECT_EQ(MagicBoost::getUnlockedBoostPropTotal(ids({kMagicBoostCoin})), 5);
}

// The same walk as the free pick, with the owned counts as weights. Coin comes first in id order
// and covers draw 0, and the Bombs cover 1 to 3 of the 4. SetUp leaves no unspent boost, so no
// draw out of 10 comes first.
TEST_F(BoostTest, ProfilePickIsInProportionToTheCountsOwned) {
    player()->setBoostCount(kMagicBoostBomb, 3);
    player()->setBoostCount(kMagicBoostCoin, 1);
    const struct {
        size_t draw;
        int kind;
    } cases[] = {{0, kMagicBoostCoin}, {1, kMagicBoostBomb}, {3, kMagicBoostBomb}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draw);
        script({{4, c.draw}});
        // The first list excludes kinds from the pick. The second only marks the picked boost to
        // skip early numbers and does not change the odds, so a Coin comes back unmarked.
        engine::RefPtr<MagicBoost> boost = MagicBoost::getRandBoostFromUserProfile(nullptr, ids({kMagicBoostBomb}));
        ASSERT_NE(boost.get(), nullptr);
        EXPECT_EQ(boost->magicBoostID(), c.kind);
        EXPECT_EQ(boost->getSkipEarlyNumbers(), c.kind == kMagicBoostBomb);
        EXPECT_TRUE(draws.empty());
    }
    // With the Bombs excluded only the Coin is left.
    script({{1, 0}});
    engine::RefPtr<MagicBoost> coin = MagicBoost::getRandBoostFromUserProfile(ids({kMagicBoostBomb}), nullptr);
    ASSERT_NE(coin.get(), nullptr);
    EXPECT_EQ(coin->magicBoostID(), kMagicBoostCoin);
}

TEST_F(BoostTest, TheUnspentBoostComesBackEightTimesInTen) {
    player()->setBoostCount(kMagicBoostBomb, 3);
    player()->setBoostCount(kMagicBoostElectric, 1);
    player()->setLastUnusedBoost(kMagicBoostElectric);
    // randrange(10) of 2 or more: the Electric again, flagged when it is in the skip-early list.
    script({{10, 2}});
    engine::RefPtr<MagicBoost> again = MagicBoost::getRandBoostFromUserProfile(nullptr, ids({kMagicBoostElectric}));
    ASSERT_NE(again.get(), nullptr);
    EXPECT_EQ(again->magicBoostID(), kMagicBoostElectric);
    EXPECT_TRUE(again->getSkipEarlyNumbers());
    // 1: the ordinary pick over the counts (Electric 1, then Bombs 3: draw 1 of 4 is a Bomb).
    script({{10, 1}, {4, 1}});
    engine::RefPtr<MagicBoost> walked = MagicBoost::getRandBoostFromUserProfile(nullptr, nullptr);
    ASSERT_NE(walked.get(), nullptr);
    EXPECT_EQ(walked->magicBoostID(), kMagicBoostBomb);
    EXPECT_TRUE(draws.empty());
    // Excluded, or no longer owned: no re-offer, no draw for it.
    script({{3, 0}});
    engine::RefPtr<MagicBoost> excluded = MagicBoost::getRandBoostFromUserProfile(ids({kMagicBoostElectric}), nullptr);
    ASSERT_NE(excluded.get(), nullptr);
    EXPECT_EQ(excluded->magicBoostID(), kMagicBoostBomb);
    player()->setBoostCount(kMagicBoostElectric, 0);
    script({{3, 2}});
    engine::RefPtr<MagicBoost> unowned = MagicBoost::getRandBoostFromUserProfile(nullptr, nullptr);
    ASSERT_NE(unowned.get(), nullptr);
    EXPECT_EQ(unowned->magicBoostID(), kMagicBoostBomb);
    EXPECT_TRUE(draws.empty());
}

// Owning nothing and having everything owned excluded both end in a total of 0, which gives null
// without a draw.
TEST_F(BoostTest, ProfilePickGivesNothingWithoutBoostsToPick) {
    countDraws();
    EXPECT_EQ(MagicBoost::getRandBoostFromUserProfile(nullptr, nullptr), nullptr);  // owns none
    player()->setBoostCount(kMagicBoostCoin, 2);
    EXPECT_EQ(MagicBoost::getRandBoostFromUserProfile(ids({kMagicBoostCoin}), nullptr), nullptr);
    EXPECT_EQ(drawCount, 0);
    // A stale stored kind outside the table is never offered.
    player()->setLastUnusedBoost(static_cast<_MagicBoostID>(42));
    // Only the draw over the 2 Coins is scripted, so the stored kind 42 has to be turned down
    // before the draw out of 10 is made.
    script({{2, 1}});
    engine::RefPtr<MagicBoost> coin = MagicBoost::getRandBoostFromUserProfile(nullptr, nullptr);
    ASSERT_NE(coin.get(), nullptr);
    EXPECT_EQ(coin->magicBoostID(), kMagicBoostCoin);
}

TEST_F(BoostTest, ProfilePickWhoseTotalDisagreesWithTheKindsGivesNothing) {
    player()->setBoostCount(kMagicBoostCoin, 1);
    player()->setBoostCount(kMagicBoostBomb, 1);
    // The Bomb's count changes in the store behind the player's in-memory total (2).
    UserData::getInstance()->setIntForKey(magicBoostKey(kMagicBoostBomb), 0);
    // The range still comes from the total of 2, but the walk now finds only the Coin, covering
    // draw 0. Draw 1 runs past the last kind, and the picker must answer null there instead of
    // returning some kind the player doesn't own.
    script({{2, 1}});
    EXPECT_EQ(MagicBoost::getRandBoostFromUserProfile(nullptr, nullptr), nullptr);
    EXPECT_TRUE(draws.empty());
}

TEST_F(BoostTest, CountsChangeByOneForTheOwnedKindsAndNeverGoBelowZero) {
    MagicBoost::incrementMagicBoost(kMagicBoostFreeDaub);
    MagicBoost::incrementMagicBoost(kMagicBoostFreeDaub);
    MagicBoost::decrementMagicBoost(kMagicBoostFreeDaub);
    EXPECT_EQ(player()->getBoostCount(kMagicBoostFreeDaub), 1);
    MagicBoost::decrementMagicBoost(kMagicBoostBomb);
    EXPECT_EQ(player()->getBoostCount(kMagicBoostBomb), 0);
    // Neither of these ids has a count of its own, so both calls must leave everything as it was.
    // The total below is still the single FreeDaub left from two increments and one decrement.
    MagicBoost::incrementMagicBoost(kMagicBoostToolScissors);
    MagicBoost::decrementMagicBoost(static_cast<_MagicBoostID>(-1));
    EXPECT_EQ(player()->getTotalBoostCount(), 1);
}

// A missing list and an empty one both mean that nothing is listed, which lets callers pass
// nullptr for no exclusions.
TEST_F(BoostTest, ArrayLookUpTakesOnlyIntegersOfTheKind) {
    EXPECT_FALSE(MagicBoost::isBoostInArray(nullptr, kMagicBoostCoin));
    EXPECT_FALSE(MagicBoost::isBoostInArray(engine::Array::create(), kMagicBoostCoin));
    engine::Array* mixed = ids({kMagicBoostBomb});
    // The string has the digit of the Coin's id, 1, so a comparison by text or by converted value
    // would match it wrongly. The Bomb beside it must still be found.
    mixed->addObject(engine::String::create("1"));
    EXPECT_FALSE(MagicBoost::isBoostInArray(mixed, kMagicBoostCoin));
    EXPECT_TRUE(MagicBoost::isBoostInArray(mixed, kMagicBoostBomb));
}

}  // namespace

namespace {

using boosttest::BoostTest;

// A set bit means the cell is taken, and the bits past the card's last cell are set too, so they
// can't be drawn. The draw counts free cells only: answers 0 to 8 are cells 3 to 11, and 9 steps
// over cell 12 to give 13.
TEST_F(BoostTest, PlacementDrawsAmongTheFreeCellsInIndexOrder) {
    // 25 cells; cells 0 to 2 and 12 taken: free are 3..11, 13..24 (21 cells).
    const uint32_t occupied = cellsBeyond(25) | 0x7u | (1u << 12);
    const struct {
        size_t draw;
        int cell;
    } cases[] = {{0, 3}, {8, 11}, {9, 13}, {20, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draw);
        script({{21, c.draw}});
        EXPECT_EQ(pickBoostCell(occupied, 6, nullptr), c.cell);
        EXPECT_TRUE(draws.empty());
    }
    countDraws();
    // All 32 bits are set here, so there is no free cell to count. The answer is -1, which callers
    // must not use as an index, and no draw is made.
    EXPECT_EQ(pickBoostCell(cellsBeyond(25) | 0x1FFFFFFu, 6, nullptr), -1);  // a full card
    EXPECT_EQ(drawCount, 0);
}

TEST_F(BoostTest, SkipEarlyDrawsAgainUpToTheTriesAndKeepsTheLast) {
    const uint32_t occupied = cellsBeyond(25);
    auto early = [](int cell) { return cell < 10; };  // the cells of the first balls
    // Two early cells, then a late one.
    script({{25, 3}, {25, 0}, {25, 17}});
    EXPECT_EQ(pickBoostCell(occupied, 6, early), 17);
    EXPECT_TRUE(draws.empty());
    // Six early picks in a row: the sixth stays, no seventh draw.
    script({{25, 1}, {25, 2}, {25, 3}, {25, 4}, {25, 5}, {25, 6}});
    EXPECT_EQ(pickBoostCell(occupied, 6, early), 6);
    EXPECT_TRUE(draws.empty());
}

// The mask sets every bit from the given count upwards, so 25 leaves the top seven bits set. A
// count of 32 or more needs its own case, because shifting a 32-bit value by its full width is
// undefined in C++.
TEST_F(BoostTest, CellMaskCoversEveryCardSize) {
    EXPECT_EQ(cellsBeyond(25), 0xFE000000u);
    EXPECT_EQ(cellsBeyond(31), 0x80000000u);
    EXPECT_EQ(cellsBeyond(32), 0u);
    EXPECT_EQ(cellsBeyond(40), 0u);
    EXPECT_EQ(cellsBeyond(0), 0xFFFFFFFFu);
    const int cells[] = {2, 15, 6, 0, 0, 16, 0, 0, 0, 23};
    for (int id = 0; id < 10; ++id) EXPECT_EQ(tutorialBoostCell(id), cells[id]) << id;
    // An id past the ten listed gives 0, the same answer as several listed ids, so 0 alone doesn't
    // tell whether the id was known.
    EXPECT_EQ(tutorialBoostCell(12), 0);
}

}  // namespace
