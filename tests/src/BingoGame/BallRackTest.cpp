// The ball rack: colours by column, six balls shown one place apart, the seventh fading and
// dropped on the call after; balls that cannot be made are skipped.
#include <gtest/gtest.h>

#include <vector>

#include "UiTestSupport.h"
#include "engine/BitmapLabel.h"
#include "engine/Node.h"

#include "App/PositionUtils.h"
#include "BingoGame/BingoBall.h"
#include "BingoGame/BingoBallsLayer.h"
#include "Data/RoomsData.h"
#include "Data/testing/RoomsDataTesting.h"

namespace {

constexpr int kBeach = 1;  // a room whose art ships with the app

class BallRackTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Room data outlives a single test, so it is purged before and after each one; otherwise
        // the rooms loaded by one test would be seen by the next.
        RoomsDataTesting::purge();
        rack = engine::Node::create();
        // The height matters: the balls' starting y is taken from it, 50 * 0.48 = 24.
        rack->setContentSize(engine::Size(320, 50));
        scene->addChild(rack);
        layer = BingoBallsLayer::create(kBeach);
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // the layer without a null check.
        ASSERT_NE(layer, nullptr);
        rack->addChild(layer, 2);
    }
    void TearDown() override {
        RoomsDataTesting::purge();
        UiTest::TearDown();
    }
    // Reads the layer's own set and not the node tree, so a ball that has already removed itself
    // from the screen is still listed.
    std::vector<BingoBall*> balls() const {
        std::vector<BingoBall*> out;
        for (engine::Object* o : *layer->getBalls()) out.push_back(static_cast<BingoBall*>(o));
        return out;
    }
    BingoBall* ballOf(int number) const {
        for (BingoBall* b : balls())
            if (b->getBallNum() == number) return b;
        return nullptr;
    }
    // The distance between two neighbouring balls, scaled to the screen, so the expected positions
    // hold at any resolution.
    static float place() { return BingoBall::kPlaceWidth * PositionUtils::getResolutionScale(); }

    engine::Node* rack = nullptr;
    BingoBallsLayer* layer = nullptr;
};

TEST_F(BallRackTest, EachColumnHasItsColourAndAWrongTypeMakesNoBall) {
    // Both ends of each column of fifteen are tried, where an off-by-one would show: 15 is still
    // type 1 and 16 is already type 2.
    const int numbers[] = {1, 15, 16, 30, 31, 45, 46, 60, 61, 75};
    const int types[] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    for (size_t i = 0; i < std::size(numbers); ++i) {
        EXPECT_EQ(BingoBall::typeForNumber(numbers[i]), types[i]) << numbers[i];
        BingoBall* ball =
            BingoBall::bingoBallWithInfo(static_cast<BingoBall::BallType>(types[i]), numbers[i], 6, kBeach);
        ASSERT_NE(ball, nullptr) << numbers[i];
        EXPECT_EQ(ball->getType(), types[i]);
        ASSERT_NE(ball->getNumberLabel(), nullptr);
        EXPECT_EQ(ball->getNumberLabel()->getString(), std::to_string(numbers[i]));
    }
    // 0 stands for a number outside 1 to 75, so callers have to check for it before making a ball.
    EXPECT_EQ(BingoBall::typeForNumber(0), 0);
    EXPECT_EQ(BingoBall::typeForNumber(76), 0);
    EXPECT_EQ(BingoBall::bingoBallWithInfo(BingoBall::kTypeI, 3, 6, kBeach), nullptr) << "3 is a B ball";
}

TEST_F(BallRackTest, SevenCallsShowSixAndFadeTheFirstWhichLeavesOnTheEighth) {
    const engine::Point start = layer->getBallStartPos();
    EXPECT_FLOAT_EQ(start.x, 0);
    EXPECT_FLOAT_EQ(start.y, 50 * 0.48f);
    const int calls[] = {5, 20, 33, 48, 70, 12, 64};
    for (int n : calls) {
        layer->bingoBallCalled(n, true);
        uitest::advance(1.2f);  // every move and scale done
    }
    // Seven balls, though only six are on screen: the faded one stays in the set until the next
    // call.
    ASSERT_EQ(balls().size(), 7u);
    BingoBall* first = ballOf(5);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->getDelete()) << "the seventh-newest fades";
    EXPECT_EQ(first->getParent(), nullptr) << "and has removed itself";
    // The newest ball stands at place 0 and older ones further right: 64 at (6 - 6) = 0, and 20 at
    // (6 - 1) = 5 places.
    for (int i = 1; i < 7; ++i) {
        BingoBall* b = ballOf(calls[i]);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->getDelete());
        EXPECT_NEAR(b->getPositionX(), (6 - i) * place(), 1e-3) << calls[i];
        EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
    }
    layer->bingoBallCalled(9, true);
    EXPECT_EQ(ballOf(5), nullptr) << "dropped from the set on the next call";
    // One ball dropped and one added leave the size at seven, and ball 20 takes over the fading
    // role.
    EXPECT_EQ(balls().size(), 7u);
    EXPECT_TRUE(ballOf(20)->getDelete());
}

TEST_F(BallRackTest, CaughtUpBallsStandInPlaceAtOnce) {
    // No time is advanced after these calls, so the places checked below must be reached within
    // the call itself.
    for (int n : {2, 17, 40, 55}) layer->bingoBallCalled(n, false);
    const int expected[] = {3, 2, 1, 0};
    int i = 0;
    for (int n : {2, 17, 40, 55}) {
        BingoBall* b = ballOf(n);
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(b->getPositionX(), expected[i++] * place(), 1e-3) << "without animation, " << n;
        EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
        // With no action running, the position is final and not a point passed on the way.
        EXPECT_EQ(b->numberOfRunningActions(), 0u);
    }
}

TEST_F(BallRackTest, ANumberThatMakesNoBallIsSkippedAndTheOthersMoveOn) {
    layer->bingoBallCalled(7, false);
    layer->bingoBallCalled(0, false);
    layer->bingoBallCalled(99, false);
    EXPECT_EQ(balls().size(), 1u);
    // Both failed calls still pushed ball 7 on by one place each, so an unusable number leaves a
    // gap in the rack.
    EXPECT_NEAR(ballOf(7)->getPositionX(), 2 * place(), 1e-3);

    // A room without ball frames (a downloadable room not yet downloaded) shows no balls.
    BingoBallsLayer* egypt = BingoBallsLayer::create(RoomsData::getRoomOrderByID(7));
    ASSERT_NE(egypt, nullptr);
    rack->addChild(egypt);
    egypt->bingoBallCalled(7, true);
    // The call has to return normally and leave the set empty, with no null entry for later calls
    // to trip over.
    EXPECT_EQ(egypt->getBalls()->count(), 0u);
}

}  // namespace
