/*
 * Checks time differences, day starts, deadlines and millisecond arithmetic against a clock that
 * the tests control. Tables of input and expected output run through one loop each, and their odd
 * rows fix how 32-bit wrapping and truncation behave. Where the current time matters, a test sets
 * the clock or reads it once and reckons from that, so results do not depend on the real time.
 */
#include <gtest/gtest.h>

#include <climits>
#include <tuple>
#include <utility>

#include "App/TimeUtils.h"
#include "testsupport/ManualClockFixture.h"

namespace {

using TimeUtilsTest = testsupport::ManualClockTest;

TEST_F(TimeUtilsTest, DifferencesSplitIntoHoursMinutesSeconds) {
    struct Case {
        int64_t start, end;
        int h, m, s;
    };
    // A difference that is not positive gives three zeros. 90061 is 25 x 3600 + 60 + 1, hence 25,
    // 1, 1. Of 2^32 + 5 only the 5 is left in 32 bits.
    const Case cases[] = {
        {100, 50, 0, 0, 0},    // end before start
        {0, 90061, 25, 1, 1},  // hours are not limited to 24
        {1000, 1059, 0, 0, 59},
        {0, 3600LL * 30 + 60 * 59 + 59, 30, 59, 59},
        {0, (1LL << 32) + 5, 0, 0, 5},  // the difference is taken in 32 bits
        {0, 1LL << 31, 0, 0, 0},        // ... and wraps negative
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the zeros were written and not left over.
        int h = -1, m = -1, s = -1;
        TimeUtils::timeDiff(c.start, c.end, h, m, s);
        EXPECT_EQ(std::make_tuple(h, m, s), std::make_tuple(c.h, c.m, c.s)) << c.start << " -> " << c.end;
    }

    const int64_t now = TimeUtils::getCurrTimeInSec();
    int h, m, s;
    // 3725 is 3600 + 2 x 60 + 5.
    TimeUtils::timeDiffFromNow(now + 3725, h, m, s);
    EXPECT_EQ(std::make_tuple(h, m, s), std::make_tuple(1, 2, 5));
    TimeUtils::timeDiffFromNow(now - 10, h, m, s);
    EXPECT_EQ(std::make_tuple(h, m, s), std::make_tuple(0, 0, 0));
    // Unlike the split form, which stops at zero, the plain seconds keep their sign for a moment
    // in the past.
    EXPECT_EQ(TimeUtils::timeDiffFromNowInSec(now + 42), 42);
    EXPECT_EQ(TimeUtils::timeDiffFromNowInSec(now - 42), -42);
}

TEST_F(TimeUtilsTest, NowDayStartsAndDeadlinesFollowTheClock) {
    const int64_t day = 1709596800;   // 2024-03-05 00:00:00 UTC
    clock->setWallTime(day + 86399);  // 23:59:59
    EXPECT_EQ(TimeUtils::getCurrTimeInSec(), day + 86399);
    EXPECT_EQ(TimeUtils::getBeginOfDayInSec(), day);
    clock->advance(1);
    EXPECT_EQ(TimeUtils::getBeginOfDayInSec(), day + 86400);

    const int64_t now = TimeUtils::getCurrTimeInSec();
    // A deadline equal to the current second already counts as reached.
    EXPECT_TRUE(TimeUtils::timeReached(now));
    EXPECT_TRUE(TimeUtils::timeReached(now - 1));
    EXPECT_FALSE(TimeUtils::timeReached(now + 1));

    EXPECT_EQ(TimeUtils::getTimeInSecAfterMin(90), now + 5400);
    EXPECT_EQ(TimeUtils::getTimeInSecAfterMin(-1), now - 60);
    // minutes x 60 is 32-bit arithmetic: 35,791,395 minutes wrap to -2,147,483,596 s.
    EXPECT_EQ(TimeUtils::getTimeInSecAfterMin(35791395), now - 2147483596LL);
}

// Stores both fields as given, without carrying, so a table can hold negative microseconds.
engine::WallTime tv(int64_t s, int64_t us) {
    engine::WallTime t;
    t.tv_sec = s;
    t.tv_usec = us;
    return t;
}

TEST_F(TimeUtilsTest, MillisecondsAtSecondBoundaries) {
    struct Diff {
        engine::WallTime a, b;
        int64_t ms;
    };
    // From (11, 0) to (10, 999) is -999,001 us or -999.001 ms, which gives -999; rounding down
    // would give -1000.
    const Diff diffs[] = {
        {tv(10, 999999), tv(11, 0), 0},  // 1 us truncates to 0
        {tv(10, 999000), tv(11, 0), 1},      {tv(10, 0), tv(11, 500), 1000},
        {tv(11, 0), tv(10, 999), -999},                                                 // toward zero, not down
        {tv(10, 500000), tv(10, 500000), 0}, {tv(0, 0), tv(4000000, 0), 4000000000LL},  // beyond 32 bits
    };
    for (const Diff& d : diffs) {
        EXPECT_EQ(TimeUtils::timeDiffMS(d.a, d.b), d.ms)
            << d.a.tv_sec << "." << d.a.tv_usec << " -> " << d.b.tv_sec << "." << d.b.tv_usec;
    }

    struct Add {
        engine::WallTime t;
        int ms;
        engine::WallTime out;
    };
    const int64_t x = 1700000000;
    // 600,000 us plus 1500 ms is 2,100,000 us: 2 s are carried and 100,000 us stay.
    const Add adds[] = {
        {tv(x, 600000), 1500, tv(x + 2, 100000)},
        {tv(x, 0), 999, tv(x, 999000)},
        {tv(x, 500000), 500, tv(x + 1, 0)},
        {tv(x, 999999), 0, tv(x, 999999)},
        {tv(x, 0), -1000, tv(x - 1, 0)},
        {tv(x, 100000), -200, tv(x, -100000)},  // truncating division leaves negative micros
        {tv(x, 0), 60000, tv(x + 60, 0)},
    };
    for (const Add& a : adds) {
        // addTimeMS changes its argument in place, so it gets a copy and the row stays intact for
        // the failure message.
        engine::WallTime t = a.t;
        TimeUtils::addTimeMS(t, a.ms);
        EXPECT_EQ(std::make_pair(t.tv_sec, t.tv_usec), std::make_pair(a.out.tv_sec, a.out.tv_usec))
            << a.t.tv_usec << " + " << a.ms << " ms";
    }
}

TEST_F(TimeUtilsTest, PreciseTimeComesFromTheClock) {
    clock->setWallTime(1700000000, 250000);
    engine::WallTime start;
    TimeUtils::getCurrTimeInStruct(start);
    EXPECT_EQ(start.tv_sec, 1700000000);
    EXPECT_EQ(start.tv_usec, 250000);
    // The clock passes a second boundary here, to 1700000001 s and 750,999 us. The 999 us beyond
    // 1500 ms are dropped.
    clock->advanceMicros(1500999);
    EXPECT_EQ(TimeUtils::timeDiffTilNowMS(start), 1500);
}

}  // namespace
