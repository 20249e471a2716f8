// The round scene's ball clock on the manual clock: entry and catch-up, ticks aimed at absolute
// due times, the auto-daub and the extra balls.
#include "RoundSceneFixture.h"

#include "engine/BitmapLabel.h"
#include "engine/testing/EngineTesting.h"

#include "UI/PopUpLayer.h"

namespace roundtest {
namespace {

TEST_F(RoundSceneTest, ALateEntryCatchesUpAtOnceAndTheNextBallComesWithinAFrameOfItsDueTime) {
    Round r;
    r.elapsedMs = 10000;
    enter(r);
    EXPECT_EQ(calledCount(), 4) << "ceil(10 / 3) balls at once";
    EXPECT_EQ(rackCount(), 4);
    EXPECT_EQ(effectsPlayed("Audio/Voice/ball_1") + effectsPlayed("Audio/Voice/ball_46"), 0)
        << "no voice for the balls caught up";
    EXPECT_EQ(card(0)->getCoveredMask() & 0x1f, 0x0fu) << "daubed on every card, auto-daub or not";
    // Within a frame of the due time: the engine hands a timer made during a frame that frame's
    // whole time.
    advanceTo(13.5 - 2 * kFrame);
    EXPECT_EQ(calledCount(), 4);
    advanceTo(13.5 + kFrame);
    EXPECT_EQ(calledCount(), 5) << "ball 4 at 13.5 s";
    EXPECT_EQ(effectsPlayed("Audio/Voice/ball_61"), 1);
}

TEST_F(RoundSceneTest, AnOrderShorterThanTheBallsDueStopsTheClockAtItsEnd) {
    Round r;
    r.balls = {1, 16, 31, 46};
    r.elapsedMs = 30000;  // ten balls due
    enter(r);
    EXPECT_EQ(calledCount(), 4);
    advanceFrames(10);
    EXPECT_EQ(calledCount(), 4);
    EXPECT_FALSE(round->getIsRoundOver()) << "the scene waits for the server's finish";
}

TEST_F(RoundSceneTest, EachTickAimsAtTheNextDueTimeSoALateOneDoesNotCarryOver) {
    Round r;
    enter(r);
    struct Step {
        double at;
        int called;
    };
    const Step steps[] = {{1.5 - 2 * kFrame, 0}, {1.5 + kFrame, 1}, {4.5 - 2 * kFrame, 1}, {4.5 + kFrame, 2}, {6.0, 2}};
    for (const Step& s : steps) {
        advanceTo(s.at);
        EXPECT_EQ(calledCount(), s.called) << "at " << s.at;
    }
    // The engine stalls 3 s in one frame: the tick due at 7.5 s fires at 9 s, and the one after it
    // still comes at 10.5 s.
    engine::testing::manualClock()->advanceMicros(3000000);
    runFrames(1);
    EXPECT_EQ(calledCount(), 3);
    advanceTo(10.5 - 2 * kFrame);
    EXPECT_EQ(calledCount(), 3);
    advanceTo(10.5 + kFrame);
    EXPECT_EQ(calledCount(), 4) << "aimed at 10.5 s, not 12 s";
}

TEST_F(RoundSceneTest, AutoDaubCardsAreDaubedHalfASecondAfterTheCallAndTheOthersNot) {
    Round r;
    r.cards = 3;
    r.autoDaubCards = 2;
    r.balls.erase(std::find(r.balls.begin(), r.balls.end(), 3));
    r.balls.insert(r.balls.begin(), 3);  // on card 0 (row 2), card 1 (row 1) and card 2 (row 0)
    enter(r);
    int autoCards = 0;
    for (int c = 0; c < 3; ++c) autoCards += card(c)->getAutoDaub() ? 1 : 0;
    ASSERT_EQ(autoCards, 2);
    advanceTo(1.5 + kFrame);
    ASSERT_EQ(calledCount(), 1);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(card(c)->getCoveredMask() & ~(1u << 12), 0u) << "not yet, card " << c;
    advanceTo(2.0 + 2 * kFrame);
    for (int c = 0; c < 3; ++c) {
        const uint32_t cell = 1u << ((2 - c) * 5);  // column 0 of the row that holds 3
        EXPECT_EQ((card(c)->getCoveredMask() & cell) != 0, card(c)->getAutoDaub()) << "card " << c;
    }
}

TEST_F(RoundSceneTest, FiveExtraBallsFromThePurchaseThenTheRoundEnds) {
    Round r;
    r.interval = 4;
    enter(r);
    advanceTo(30);
    round->onEvent_GameFinish();
    const int before = calledCount();
    advanceFrames(3.5);  // the banner, then the offer
    ASSERT_NE(round->getChildByTag(InGameScene::kExtraBallsOfferTag), nullptr);
    round->extendGameReturn(0);
    EXPECT_TRUE(round->getInExtraBallsState());
    EXPECT_FALSE(round->getIsRoundOver());
    engine::BitmapLabel* counter = round->getWinnersLeftLabel();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->getString(), "5");
    const char* left[] = {"4", "3", "2", "1", "0"};
    for (int j = 0; j < 5; ++j) {
        advanceTo(4.0 * j + kFrame);
        EXPECT_EQ(calledCount(), before + j + 1) << "extra ball " << j + 1 << " at " << 4 * j << " s";
        EXPECT_EQ(counter->getString(), left[j]);
    }
    EXPECT_EQ(round->getChildByTag(InGameScene::kExtraBallsOfferTag), nullptr) << "the offer has done its part";
    advanceTo(20 - 2 * kFrame);
    EXPECT_FALSE(round->getIsRoundOver());
    advanceTo(20 + kFrame);
    EXPECT_TRUE(round->getIsRoundOver()) << "the sixth tick ends the round at 20 s";
    EXPECT_EQ(calledCount(), before + 5);
    advanceFrames(4.0);
    EXPECT_NE(resultScreen(), nullptr) << "after the banner, the result screen";
}

}  // namespace
}  // namespace roundtest
