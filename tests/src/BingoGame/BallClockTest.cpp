// The ball clock's arithmetic: due times, the first tick after entry, the catch-up and each tick's
// aim at the next absolute due time.
#include <gtest/gtest.h>

#include "BingoGame/BallClock.h"

namespace {

TEST(BallClock, EntryFixesTheFirstTickAndTheBallsCaughtUp) {
    struct Case {
        int elapsedMs;
        double interval;
        double firstDelay;  // after entry
        int caughtUp;
        double firstCallAt;  // since the round's start
    };
    const Case cases[] = {
        {0, 3, 1.5, 0, 1.5},         // balls at 1.5, 4.5, 7.5 s
        {1000, 3, 3.5, 1, 4.5},      // ball 0 (due 1.5) caught up half a second early
        {9000, 3, 1.5, 3, 10.5},     // exactly three intervals: balls 0 to 2 at once
        {10000, 3, 3.5, 4, 13.5},    // balls 0 to 3 at once, ball 4 3.5 s later
        {10000, 4.5, 5.0, 3, 15.0},  // b = 1: 4.5 - 1 + 1.5
        {-500, 3, 1.5, 0, 1.5},      // a negative elapsed time counts as none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elapsedMs << " ms elapsed, interval " << c.interval);
        EXPECT_DOUBLE_EQ(BallClock::firstTickDelay(c.elapsedMs, c.interval), c.firstDelay);
        EXPECT_EQ(BallClock::ballsCaughtUp(c.elapsedMs, c.interval), c.caughtUp);
        const double entry = c.elapsedMs > 0 ? c.elapsedMs / 1000.0 : 0;
        EXPECT_DOUBLE_EQ(entry + c.firstDelay, c.firstCallAt);
        EXPECT_DOUBLE_EQ(BallClock::dueTime(c.caughtUp, c.interval), c.firstCallAt)
            << "the first tick calls the first ball not caught up, on time";
    }
    EXPECT_EQ(BallClock::ballsCaughtUp(5000, 0), 0) << "no interval";
}

TEST(BallClock, EachTickAimsAtTheNextAbsoluteDueTime) {
    using BallClock::TickState;
    struct Case {
        const char* name;
        TickState state;
        bool stop, roundOver;
        int callIndex, extraBall;
        double nextInterval;
        int nextIndex;
    };
    const double a = BallClock::kAimAhead;  // every tick is aimed this much early
    const Case cases[] = {
        {"on time", {4, 75, false, 0, 3, 13.5}, false, false, 4, 0, 3.0 - a, 5},
        {"0.4 s late", {4, 75, false, 0, 3, 13.9}, false, false, 4, 0, 2.6 - a, 5},
        {"past the next due time", {4, 75, false, 0, 3, 17.0}, false, false, 4, 0, 0.0, 5},
        {"a frame early waits", {4, 75, false, 0, 3, 13.45}, false, false, -1, 0, 0.05 - a, 4},
        {"a few ms early calls", {4, 75, false, 0, 3, 13.495}, false, false, 4, 0, 3.005 - a, 5},
        {"the order used up", {60, 60, false, 0, 3, 181.5}, true, false, -1, 0, 0.0, 61},
        {"extra ball 1", {40, 75, true, 0, 4, 0.001}, false, false, 40, 1, 3.999 - a, 41},
        {"extra ball 2 early waits", {41, 75, true, 1, 4, 3.9}, false, false, -1, 0, 0.1 - a, 41},
        {"extra ball 5", {44, 75, true, 4, 4, 16.0}, false, false, 44, 5, 4.0 - a, 45},
        {"the sixth extra tick", {45, 75, true, 5, 4, 20.0}, true, true, -1, 0, 0.0, 45},
        {"the order runs out in the extra balls", {75, 75, true, 2, 4, 8.0}, true, true, -1, 0, 0.0, 76},
    };
    for (const Case& c : cases) {
        const BallClock::TickPlan plan = BallClock::planTick(c.state);
        EXPECT_EQ(plan.stop, c.stop) << c.name;
        EXPECT_EQ(plan.roundOver, c.roundOver) << c.name;
        EXPECT_EQ(plan.callIndex, c.callIndex) << c.name;
        EXPECT_EQ(plan.extraBall, c.extraBall) << c.name;
        EXPECT_NEAR(plan.nextInterval, c.nextInterval, 1e-9) << c.name;
        EXPECT_EQ(plan.nextIndex, c.nextIndex) << c.name;
    }
}

}  // namespace
