/*
 * Runs one table of instants through the manual clock, TimeUtils and utctime::UTCTime and expects
 * the same 64-bit seconds back from each. The expected values are literals in the table, not
 * results of the code under test, so a reading that was cut to 32 bits on its way shows as a
 * mismatch. Tests that read the current time first set the fixture's clock, which the helpers and
 * the default UTCTime constructor then take as now.
 */
#include <gtest/gtest.h>

#include <string>

#include "App/TimeUtils.h"
#include "App/UTCTime.h"
#include "testsupport/ManualClockFixture.h"

// The clock, the time helpers and UTC dates at the edges of a 32-bit time_t and far beyond it.
// The same table holds on 64-bit and on 32-bit builds (where time_t ends at 2038-01-19T03:14:07Z):
// no reading may pass through time_t.
namespace {

using DatesPast2038 = testsupport::ManualClockTest;

struct Row {
    const char* what;
    int y, mo, d, h, mi, s;
    long long timestamp;
    // Midnight UTC of the row's day. 03:14:07 is 11647 seconds into its day, so 2147483647 - 11647
    // = 2147472000.
    long long dayStart;
    const char* inet;
    const char* text;
};

// The rows before 1970 need a day start that rounds down, not toward zero: -2147483648 belongs to
// -2147558400, while truncation would give the next midnight, -2147472000. Years are written
// without leading zeros, months and days with them, as the year 1 row shows.
const Row kRows[] = {
    {"last second of a 32-bit time_t", 2038, 1, 19, 3, 14, 7, 2147483647LL, 2147472000LL, "2038-01-19T03:14:07Z",
     "Tuesday January 19, 2038 03:14:07 UTC"},
    {"first second past it", 2038, 1, 19, 3, 14, 8, 2147483648LL, 2147472000LL, "2038-01-19T03:14:08Z",
     "Tuesday January 19, 2038 03:14:08 UTC"},
    {"first second of a 32-bit time_t", 1901, 12, 13, 20, 45, 52, -2147483648LL, -2147558400LL, "1901-12-13T20:45:52Z",
     "Friday December 13, 1901 20:45:52 UTC"},
    {"the second before it", 1901, 12, 13, 20, 45, 51, -2147483649LL, -2147558400LL, "1901-12-13T20:45:51Z",
     "Friday December 13, 1901 20:45:51 UTC"},
    {"a server's 'never expires'", 2099, 12, 31, 23, 59, 59, 4102444799LL, 4102358400LL, "2099-12-31T23:59:59Z",
     "Thursday December 31, 2099 23:59:59 UTC"},
    {"year 1", 1, 1, 1, 0, 0, 0, -62135596800LL, -62135596800LL, "1-01-01T00:00:00Z",
     "Monday January 01, 1 00:00:00 UTC"},
    {"year 9999", 9999, 12, 31, 23, 59, 59, 253402300799LL, 253402214400LL, "9999-12-31T23:59:59Z",
     "Friday December 31, 9999 23:59:59 UTC"},
};

TEST_F(DatesPast2038, ClockHandsOutSixtyFourBitTime) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.what);
        clock->setWallTime(r.timestamp - 1, 999999);
        clock->advanceMicros(1);  // the carry into the row's second
        const engine::WallTime now = clock->wallTime();
        EXPECT_EQ(now.tv_sec, r.timestamp);
        EXPECT_EQ(now.tv_usec, 0);
        EXPECT_EQ(engine::Clock::get()->wallSeconds(), r.timestamp);
        // Even the year 9999 row fits: about 2.5e17 microseconds against a 64-bit limit of about
        // 9.2e18.
        EXPECT_EQ(engine::Clock::get()->wallMicros(), r.timestamp * 1000000);
    }
}

TEST_F(DatesPast2038, TimeHelpersKeepSixtyFourBitInstants) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.what);
        // The quarter second must vanish from the whole-second helpers and survive in
        // getCurrTimeInStruct.
        clock->setWallTime(r.timestamp, 250000);
        EXPECT_EQ(TimeUtils::getCurrTimeInSec(), r.timestamp);
        EXPECT_EQ(TimeUtils::getBeginOfDayInSec(), r.dayStart);
        EXPECT_EQ(TimeUtils::getTimeInSecAfterMin(90), r.timestamp + 5400);

        // A deadline counts as reached in its own second, and one second ahead does not.
        EXPECT_TRUE(TimeUtils::timeReached(r.timestamp));
        // 30 days are 2592000000 ms, which a signed 32-bit millisecond difference could not hold.
        EXPECT_TRUE(TimeUtils::timeReached(r.timestamp - 2592000));  // a deadline 30 days back
        EXPECT_FALSE(TimeUtils::timeReached(r.timestamp + 1));
        EXPECT_EQ(TimeUtils::timeDiffFromNowInSec(r.timestamp + 42), 42);
        EXPECT_EQ(TimeUtils::timeDiffFromNowInSec(r.timestamp - 42), -42);
        // Only the sum is checked: 1 h 2 min 5 s gives 3725. Outputs the call left untouched would
        // sum to -3661.
        int h = -1, m = -1, s = -1;
        TimeUtils::timeDiffFromNow(r.timestamp + 3725, h, m, s);
        EXPECT_EQ(h * 3600 + m * 60 + s, 3725);

        engine::WallTime precise;
        TimeUtils::getCurrTimeInStruct(precise);
        EXPECT_EQ(precise.tv_sec, r.timestamp);
        EXPECT_EQ(precise.tv_usec, 250000);
        engine::WallTime earlier = precise;
        TimeUtils::addTimeMS(earlier, -1500);
        EXPECT_EQ(earlier.tv_sec, r.timestamp - 1);
        EXPECT_EQ(TimeUtils::timeDiffTilNowMS(earlier), 1500);
    }
}

TEST_F(DatesPast2038, UtcDatesKeepSixtyFourBitTimestamps) {
    const utctime::UTCTime epoch(1970, 1, 1, 0, 0, 0);
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.what);
        const utctime::UTCTime date(r.y, r.mo, r.d, r.h, r.mi, r.s);
        EXPECT_EQ(date.timestamp(), r.timestamp);
        EXPECT_EQ(date.time_string_inet(), r.inet);
        EXPECT_EQ(date.time_string(), r.text);
        // The difference is a double, yet exact equality is right here: every timestamp in the
        // table is far below 2^53.
        EXPECT_EQ(date - epoch, static_cast<double>(r.timestamp));
        EXPECT_EQ(utctime::UTCTime(date.get_tm()).timestamp(), r.timestamp);

        // Starting at -1 shows that the 0 read below was written by the call.
        int64_t difference = -1;
        EXPECT_TRUE(utctime::check_utc_timestamp(r.timestamp, difference, r.y, r.mo, r.d, r.h, r.mi, r.s));
        EXPECT_EQ(difference, 0);
        EXPECT_EQ(utctime::get_utc_timestamp_sec_diff(r.timestamp + 5, r.y, r.mo, r.d, r.h, r.mi, r.s), 5);

        // The microseconds must be cut off. Rounding 999999 up would put now one second after
        // date.
        clock->setWallTime(r.timestamp, 999999);
        const utctime::UTCTime now;
        EXPECT_EQ(now, date);
        EXPECT_EQ(now.timestamp(), r.timestamp);
    }
}

}  // namespace
