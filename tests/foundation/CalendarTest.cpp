/*
 * Compares the calendar arithmetic with gmtime_r over a wide span of seconds, converts each result
 * back to seconds, and checks that a year too large for std::tm is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <limits>

#include "foundation/Calendar.h"

namespace {

// Within the range of the platform's time_t the breakdown is the C library's, field for field.
TEST(Calendar, BreakdownAgreesWithTheCLibrary) {
    // Years -10700 to 14600 where time_t has 64 bits, 1901 to 2038 where it has 32.
    const int64_t lo = std::max<int64_t>(std::numeric_limits<time_t>::min(), -400000000000LL);
    const int64_t hi = std::min<int64_t>(std::numeric_limits<time_t>::max(), 400000000000LL);
    // With a 64-bit time_t this is 800000000000 / 200000 + 7 = 4000007 seconds, about 200000 steps
    // of three checks each, hence the minimum of 500000 below.
    const int64_t stride = (hi - lo) / 200000 + 7;  // odd offsets reach every time of day
    int checked = 0;
    // Stopping a day early keeps s + 86400 within the range of time_t.
    for (int64_t s = lo; s <= hi - 86400; s += stride) {
        for (int64_t t : {s, s + 86399, s + 86400}) {
            const time_t c = static_cast<time_t>(t);
            std::tm want{};
            ASSERT_NE(gmtime_r(&c, &want), nullptr) << t;
            std::tm got{};
            ASSERT_TRUE(foundation::utcBreakdown(t, got)) << t;
            ASSERT_EQ(got.tm_year, want.tm_year) << t;
            ASSERT_EQ(got.tm_mon, want.tm_mon) << t;
            ASSERT_EQ(got.tm_mday, want.tm_mday) << t;
            ASSERT_EQ(got.tm_hour, want.tm_hour) << t;
            ASSERT_EQ(got.tm_min, want.tm_min) << t;
            ASSERT_EQ(got.tm_sec, want.tm_sec) << t;
            ASSERT_EQ(got.tm_wday, want.tm_wday) << t;
            ASSERT_EQ(got.tm_yday, want.tm_yday) << t;
            // tm_year counts from 1900 and tm_mon from 0, so both are shifted before converting
            // back.
            ASSERT_EQ(foundation::daysFromCivil(want.tm_year + 1900LL, want.tm_mon + 1, want.tm_mday) * 86400 +
                          want.tm_hour * 3600 + want.tm_min * 60 + want.tm_sec,
                      t);
            ++checked;
        }
    }
    EXPECT_GT(checked, 500000);
}

TEST(Calendar, YearsBeyondABrokenDownTimeAreRefused) {
    std::tm tm{};
    tm.tm_year = 123;
    // Counting 366 days for every year overshoots the real calendar, so the year surely passes
    // what tm_year can hold, while the seconds still fit in 64 bits.
    const int64_t far = (static_cast<int64_t>(std::numeric_limits<int>::max()) + 1900 + 1) * 366 * 86400;
    EXPECT_FALSE(foundation::utcBreakdown(far, tm));
    EXPECT_EQ(tm.tm_year, 123) << "left untouched";
    EXPECT_GT(foundation::utcCivilTime(far).year, std::numeric_limits<int>::max());
}

}  // namespace
