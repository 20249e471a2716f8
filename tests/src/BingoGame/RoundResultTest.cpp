// The round's result record: what the round adds to it and how the result scene totals it.
#include <gtest/gtest.h>

#include "BingoGame/BingoGameResult.h"
#include "BingoGame/CollectionReward.h"
#include "Data/User.h"
#include "Lobby/DailyChallengeInfo.h"
#include "UiTestSupport.h"
#include "engine/Dictionary.h"
#include "engine/RefPtr.h"
#include "engine/Values.h"

namespace {

// SetUp gives each test a fresh result once the UI fixture is up, because the user and the daily
// challenge task it works with are shared by the whole app.
class RoundResultTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        User::getCurrentUser()->setLevel(5);  // daily challenges count from level 5
        result = BingoGameResult::create();
    }
    // Reads the trophies still waiting in the daily challenge task. With nothing batched under the
    // key the cast gives null, which counts as 0.
    static int trophiesBatched() {
        auto* n = dynamic_cast<engine::Integer*>(
            DailyChallengeTask::getInstance()->getPendingIncrements()->objectForKey(DailyChallengeTask::WinTrophy));
        return n ? n->getValue() : 0;
    }
    // The order differs from create: here ruby and trophies come before the two egg counts, which
    // default to 0.
    static BingoWinner* bingo(int coins, int diamonds, int ruby, int trophies, int collectibleEggs = 0, int eggs = 0) {
        return BingoWinner::create(coins, diamonds, eggs, collectibleEggs, ruby, trophies, 1, 7, "Ann", 0);
    }
    engine::RefPtr<BingoGameResult> result;
};

TEST_F(RoundResultTest, DoublePayoutsMultiplyOnlyTheCurrenciesOfOwnBingos) {
    const struct {
        int doublePayouts, coins, diamonds, ruby;
    } rows[] = {{0, 100, 2, 1}, {1, 200, 4, 2}, {2, 300, 6, 3}, {3, 400, 8, 4}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.doublePayouts);
        engine::RefPtr<BingoGameResult> r = BingoGameResult::create();
        // A double payout count of n pays the bingo's currencies n + 1 times: with 2, the coins
        // are 100 x 3 = 300, and the 20 from the card make 320.
        r->addDoublePayout(row.doublePayouts);
        r->addCoins(20);  // collected on the card: never multiplied
        r->addDiamonds(1);
        r->addXP(9);
        r->addBingo(bingo(100, 2, 1, 3, 2));
        r->processResult(1);
        EXPECT_EQ(r->getNumCoins(), 20 + row.coins);
        EXPECT_EQ(r->getNumDiamonds(), 1 + row.diamonds);
        EXPECT_EQ(r->getNumRuby(), row.ruby);
        EXPECT_EQ(r->getNumTrophy(), 3) << "trophies are not multiplied";
        EXPECT_EQ(r->getNumCollectibleEggs(), 2);
        EXPECT_EQ(r->getNumXP(), 9);
    }
}

TEST_F(RoundResultTest, EveryBingoReportsItsTrophiesAndExtraBallPatternsPayTheRoundsPatternTrophies) {
    result->addBingo(bingo(10, 0, 0, 3));
    result->addBingo(bingo(10, 0, 0, 0));
    result->addWinner(bingo(99, 9, 9, 9));  // other players' wins pay the player nothing
    result->setPatternTrophyRewards(5);
    // Two extra-ball patterns at 5 trophies each give 10, on top of 3 + 0 from the two bingos.
    result->addExtendPatternBingo(2);
    result->processResult(1);
    EXPECT_EQ(result->getNumCoins(), 20);
    EXPECT_EQ(result->getNumTrophy(), 3 + 10);
    EXPECT_EQ(trophiesBatched(), 13);

    // A new result, so the trophies of the first one cannot hide a wrong count here.
    engine::RefPtr<BingoGameResult> noReward = BingoGameResult::create();
    noReward->addExtendPatternBingo(2);
    noReward->processResult(1);
    EXPECT_EQ(noReward->getNumTrophy(), 0) << "a pattern trophy reward of 0 adds none";
}

TEST_F(RoundResultTest, ARoundWithoutBingosKeepsWhatTheCardsPaidAndASecondTotalAddsAgain) {
    result->addCoins(40);
    result->addScissors(1);
    result->processResult(1);
    EXPECT_EQ(result->getNumCoins(), 40);
    EXPECT_EQ(result->getNumTrophy(), 0);
    // The egg list is an empty array rather than null, so callers can ask for its count directly.
    EXPECT_EQ(result->getMagicEggs()->count(), 0u);

    result->addBingo(bingo(100, 0, 0, 1));
    result->processResult(1);
    // Each call adds the bingo's 100 to the running total again: 40 + 100 + 100 = 240. The caller
    // has to keep it to one call.
    result->processResult(1);
    EXPECT_EQ(result->getNumCoins(), 240) << "processResult is run once per round";
}

TEST_F(RoundResultTest, BoostUsesCountKindsZeroToSevenOnly) {
    for (int id : {0, 7, 7, 8, 9, -1}) result->consumeMagicBoost(id);
    EXPECT_EQ(result->consumedBoosts[0], 1);
    EXPECT_EQ(result->consumedBoosts[7], 2);
    int total = 0;
    // Summing the whole table also catches an ignored id that was counted in some other slot.
    for (int n : result->consumedBoosts) total += n;
    EXPECT_EQ(total, 3) << "the scissors (9) and ids outside the table are not counted";
}

TEST_F(RoundResultTest, ListsKeepTheirObjectsAndIgnoreNulls) {
    result->addMagicEgg(nullptr);
    result->addCollectionRewards(nullptr);
    result->addCollectionReward(CollectionReward::create());
    // The nullptr ends the argument list and is not stored, so this adds two rewards to the single
    // one above.
    engine::Array* rewards = engine::Array::create(CollectionReward::create(), CollectionReward::create(), nullptr);
    result->addCollectionRewards(rewards);
    EXPECT_EQ(result->getMagicEggs()->count(), 0u);
    EXPECT_EQ(result->getCollectionRewards()->count(), 3u);

    engine::Array* list = result->getBingoList();
    // A setter that released the held array before retaining the new one could free the list here.
    result->setBingoList(list);  // the same array again changes nothing
    EXPECT_EQ(result->getBingoList(), list);

    // The values 1 to 6 all differ, so swapped arguments would show. The id needs more than 32
    // bits, and a null name has to be accepted.
    BingoWinner* w = BingoWinner::create(1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFFFFull, nullptr, 9);
    EXPECT_EQ(w->getNumEggs(), 3);
    EXPECT_EQ(w->getNumRuby(), 5);
    EXPECT_EQ(w->getWinnerID(), 0xFFFFFFFFFFull);
    EXPECT_EQ(w->getWinnerName(), "");
    EXPECT_EQ(w->getBingoLeft(), 9);
}

}  // namespace
