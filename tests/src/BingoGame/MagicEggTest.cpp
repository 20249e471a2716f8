// The magic egg's draws: how many, from which rows, and what each row puts in the egg.
#include <array>
#include <vector>

#include "BingoGame/CollectionConfig.h"
#include "BingoGame/CollectionManager.h"
#include "BingoGame/MagicBoostActions.h"
#include "BingoGame/MagicEgg.h"
#include "BoostTestSupport.h"
#include "Data/GameConfigRecords.h"
#include "Data/RoomsData.h"
#include "Data/testing/RoomsDataTesting.h"
#include "Lobby/TutorialManager.h"
#include "engine/RefPtr.h"

namespace {

class MagicEggTest : public boosttest::BoostTest {
protected:
    // Amounts 100 coins, 7 diamonds, 30 experience; the nine weights in table order.
    void configure(std::array<int, 9> w) {
        GameConfigs::getInstance()->setMagicEggData(
            MagicEggData::create(100, 7, 30, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8]));
    }
    static std::vector<int> boostKinds(MagicEgg* egg) {
        std::vector<int> kinds;
        for (engine::Object* o : *egg->getMagicBoosts()) kinds.push_back(static_cast<MagicBoost*>(o)->magicBoostID());
        return kinds;
    }
};

TEST_F(MagicEggTest, TheNumberOfDrawsIsOneToTheSmallerOfMaxAndThree) {
    configure({1, 0, 0, 0, 0, 0, 0, 0, 0});  // every draw is coins (one draw of range 1 each)
    // max 1: one draw, no draw for the count.
    script({{1, 0}});
    engine::RefPtr<MagicEgg> one = MagicEgg::create(1);
    ASSERT_NE(one.get(), nullptr);
    EXPECT_TRUE(draws.empty());
    // max 5: the count is drawn over 3 (answer 2: three draws); max 2 over 2.
    script({{3, 2}, {1, 0}, {1, 0}, {1, 0}});
    engine::RefPtr<MagicEgg> three = MagicEgg::create(5);
    EXPECT_TRUE(draws.empty());
    script({{2, 0}, {1, 0}});
    engine::RefPtr<MagicEgg> two = MagicEgg::create(2);
    EXPECT_TRUE(draws.empty());
    // max 0: no egg.
    countDraws();
    EXPECT_EQ(MagicEgg::create(0), nullptr);
    EXPECT_EQ(MagicEgg::create(-4), nullptr);
    EXPECT_EQ(drawCount, 0);
}

TEST_F(MagicEggTest, CurrenciesAndTheCollectibleAreSetOnceWhileBoostsAddUp) {
    //           coins dia xp bomb iw el dp fd coll
    configure({1, 1, 1, 1, 1, 1, 1, 1, 1});
    // Three draws: coins twice, then a Bomb.
    script({{3, 2}, {9, 0}, {9, 0}, {9, 3}});
    engine::RefPtr<MagicEgg> egg = MagicEgg::create(3);
    ASSERT_NE(egg.get(), nullptr);
    EXPECT_EQ(egg->getNumCoins(), 100);
    EXPECT_EQ(egg->getNumDiamonds(), 0);
    EXPECT_EQ(boostKinds(egg), std::vector<int>{kMagicBoostBomb});
    // Collectible, Electric, collectible again: the collectible stays one.
    script({{3, 2}, {9, 8}, {9, 5}, {9, 8}});
    engine::RefPtr<MagicEgg> mixed = MagicEgg::create(3);
    EXPECT_EQ(mixed->getNumCollectibles(), 1);
    EXPECT_EQ(boostKinds(mixed), std::vector<int>{kMagicBoostElectric});
    script({{3, 2}, {9, 5}, {9, 5}, {9, 1}});
    engine::RefPtr<MagicEgg> pair = MagicEgg::create(3);
    EXPECT_EQ(boostKinds(pair), (std::vector<int>{kMagicBoostElectric, kMagicBoostElectric}));
    EXPECT_EQ(pair->getNumDiamonds(), 7);
    EXPECT_EQ(pair->getNumXP(), 0);
    EXPECT_TRUE(draws.empty());
}

TEST_F(MagicEggTest, LockedBoostRowsTakeNoPart) {
    configure({0, 0, 2, 5, 0, 0, 0, 3, 0});  // experience 2, Bomb 5, FreeDaub 3
    setUnlockLevel(kMagicBoostBomb, 11);     // the player is at 10
    // Experience [0, 2), FreeDaub [2, 5): the Bomb's weight is gone from the total.
    script({{5, 2}});
    engine::RefPtr<MagicEgg> egg = MagicEgg::create(1);
    EXPECT_EQ(boostKinds(egg), std::vector<int>{kMagicBoostFreeDaub});
    script({{5, 1}});
    EXPECT_EQ(MagicEgg::getRandomItem(), MagicEgg::kItemXP);
    EXPECT_TRUE(draws.empty());
}

TEST_F(MagicEggTest, AllWeightsZeroGiveAnEmptyEgg) {
    configure({0, 0, 0, 0, 0, 0, 0, 0, 0});
    script({{3, 2}});  // three draws, none of which draws a random number
    engine::RefPtr<MagicEgg> egg = MagicEgg::create(4);
    ASSERT_NE(egg.get(), nullptr);
    EXPECT_EQ(egg->getNumCoins() + egg->getNumDiamonds() + egg->getNumXP() + egg->getNumCollectibles(), 0);
    EXPECT_EQ(egg->getMagicBoosts()->count(), 0u);
    EXPECT_EQ(MagicEgg::getRandomItem(), MagicEgg::kNoItem);
    EXPECT_TRUE(draws.empty());
}

}  // namespace

namespace {

class TutorialEggTest : public MagicEggTest {
protected:
    void TearDown() override {
        TutorialManager::getInstance()->setInTutorial(false);
        MagicEggTest::TearDown();
    }
};

TEST_F(TutorialEggTest, TheTutorialEggIsFixedWhateverTheRoom) {
    configure({1, 1, 1, 1, 1, 1, 1, 1, 1});
    TutorialManager::getInstance()->setInTutorial(true);
    countDraws();
    for (int maxItems : {0, 1, 5}) {
        SCOPED_TRACE(maxItems);
        engine::RefPtr<MagicEgg> egg = MagicEgg::create(maxItems);
        ASSERT_NE(egg.get(), nullptr);
        EXPECT_EQ(egg->getNumDiamonds(), 2);
        EXPECT_EQ(egg->getNumCoins() + egg->getNumXP() + egg->getNumCollectibles(), 0);
        EXPECT_EQ(boostKinds(egg), (std::vector<int>{kMagicBoostElectric, kMagicBoostFreeDaub}));
    }
    EXPECT_EQ(drawCount, 0);
}

}  // namespace

namespace {

// The room's bucket holds one common and one rarer collectible, nothing else.
class EggCollectibleTest : public MagicEggTest {
protected:
    void SetUp() override {
        MagicEggTest::SetUp();
        RoomsDataTesting::purge();
        CollectionManager::getInstance()->resetAllCollectibleBuckets();
        bucket = CollectionManager::getInstance()->getCollectibleBucket(kRoom);
        ASSERT_NE(bucket, nullptr);
        for (unsigned i = 0; i < bucket->count(); ++i) {
            const int tier = CollectionConfig::checkCollectibleTier(kRoom, static_cast<int>(i));
            if (tier == 0 && common < 0) common = static_cast<int>(i);
            if (tier != 0 && rare < 0) rare = static_cast<int>(i);
        }
        ASSERT_GE(common, 0);
        ASSERT_GT(rare, common) << "the walk meets the common one first";
        for (unsigned i = 0; i < bucket->count(); ++i)
            bucket->replaceObjectAtIndex(
                i, engine::Integer::create(static_cast<int>(i) == common || static_cast<int>(i) == rare));
    }
    std::vector<int> picked(int bet) {
        engine::RefPtr<MagicEgg> egg = MagicEgg::create(1);  // the scripted item draw is spent first
        egg->setNumCollectibles(1);
        egg->pickCollectibles(kRoom, bet);
        std::vector<int> out;
        for (engine::Object* o : *egg->getCollectibles()) out.push_back(static_cast<engine::Integer*>(o)->getValue());
        return out;
    }
    int copies(int index) const { return static_cast<engine::Integer*>(bucket->objectAtIndex(index))->getValue(); }

    static constexpr int kRoom = 1;
    engine::Array* bucket = nullptr;
    int common = -1, rare = -1;
};

TEST_F(EggCollectibleTest, AHigherBetDrawsACommonFirstPickAgainOneTimeInTwo) {
    configure({0, 0, 0, 0, 0, 0, 0, 0, 0});  // the egg's own draw gives nothing and draws nothing
    // Bet 1: the first draw stays, common or not.
    script({{2, 0}});
    EXPECT_EQ(picked(1), std::vector<int>{common});
    EXPECT_EQ(copies(common), 0) << "taken from the bucket";
    EXPECT_TRUE(draws.empty());
    bucket->replaceObjectAtIndex(static_cast<unsigned>(common), engine::Integer::create(1));
    // Bet 2, common first, the coin says again: the second draw is used.
    script({{2, 0}, {2, 1}, {2, 1}});
    EXPECT_EQ(picked(2), std::vector<int>{rare});
    EXPECT_EQ(copies(rare), 0);
    EXPECT_EQ(copies(common), 1);
    EXPECT_TRUE(draws.empty());
    bucket->replaceObjectAtIndex(static_cast<unsigned>(rare), engine::Integer::create(1));
    // Bet 2, common first, the coin says keep.
    script({{2, 0}, {2, 0}});
    EXPECT_EQ(picked(2), std::vector<int>{common});
    EXPECT_TRUE(draws.empty());
    bucket->replaceObjectAtIndex(static_cast<unsigned>(common), engine::Integer::create(1));
    // Bet 3, a rarer first pick: no coin.
    script({{2, 1}});
    EXPECT_EQ(picked(3), std::vector<int>{rare});
    EXPECT_TRUE(draws.empty());
}

}  // namespace
