/*
 * Checks UTC dates as timestamps, as text and as broken-down times, and the rules for validating,
 * comparing and stepping them. The parameterized tests repeat under three local zones, where a
 * stray local-time conversion would show as a shifted result. Broken-down times are built by
 * makeTm and turned into text by fields, so tables can state results readably. The TZ variable and
 * the game clock are process-wide, and the tests that change them clear them again.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "App/UTCTime.h"
#include "engine/Clock.h"
#include "foundation/Calendar.h"

namespace {

using namespace utctime;

// Takes calendar numbers and shifts them to what tm holds: 2024 and 3 become 124 and 2. Nothing is
// range-checked, and the weekday, day of the year and daylight fields stay 0, so code given such a
// tm can't rely on them.
std::tm makeTm(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return tm;
}

std::string fields(const std::tm& tm) {
    char b[96];
    // 1900LL makes the sum 64 bits wide, so a tm_year near INT_MAX does not overflow. The year is
    // not padded: the day before 1-01-01 prints as -1-12-31.
    std::snprintf(b, sizeof b, "%lld-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return b;
}

// Every case runs under each of these local zones: nothing may depend on them.
class UTCTimeInZone : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_EQ(setenv("TZ", GetParam(), 1), 0);
        // localtime_r is not required to look at TZ by itself, so the new value has to be taken
        // over explicitly.
        tzset();
        // The zone really is in force: its offset at some instant in January 2024.
        time_t t = 1704067200;
        std::tm local{};
        localtime_r(&t, &local);
        const std::string zone = GetParam();
        // Offsets count seconds east of UTC: 5.5 hours for Kolkata make 19800. A system without
        // zone data may treat an unknown name as UTC, and the tests would then pass without having
        // tried another zone.
        long expected = zone == "America/New_York" ? -5 * 3600 : zone == "Asia/Kolkata" ? 19800 : 0;
        ASSERT_EQ(local.tm_gmtoff, expected);
    }
    void TearDown() override {
        // TZ is removed, not put back to an earlier value, so later tests run in the system's
        // default zone.
        unsetenv("TZ");
        tzset();
    }
};

INSTANTIATE_TEST_SUITE_P(Zones, UTCTimeInZone, ::testing::Values("UTC", "America/New_York", "Asia/Kolkata"),
                         [](const auto& row) {
                             std::string n = row.param;
                             for (char& c : n) {
                                 // gtest allows only letters, digits and underscores in a test
                                 // name, so America/New_York becomes America_New_York.
                                 if (c == '/') c = '_';
                             }
                             return n;
                         });

TEST_P(UTCTimeInZone, TimestampsOfKnownDates) {
    struct Case {
        int y, mo, d, h, mi, s;
        long long ts;
        const char* inet;
    };
    // The last two rows are 63,158,400 s or 731 days apart, which is two years, one of them a leap
    // year. Timestamps therefore count a year 0 between -1 and 1, although no date may be given in
    // it, while the day steps further down go straight from -1 to 1.
    const Case cases[] = {
        {1970, 1, 1, 0, 0, 0, 0, "1970-01-01T00:00:00Z"},
        {2016, 2, 29, 0, 0, 0, 1456704000, "2016-02-29T00:00:00Z"},
        {2000, 2, 29, 12, 0, 0, 951825600, "2000-02-29T12:00:00Z"},
        {2024, 3, 10, 7, 0, 0, 1710054000, "2024-03-10T07:00:00Z"},  // New York springs forward
        {2024, 11, 3, 6, 0, 0, 1730613600, "2024-11-03T06:00:00Z"},  // ... and falls back
        {1969, 12, 31, 23, 59, 59, -1, "1969-12-31T23:59:59Z"},      // the instant -1 is a time
        {1900, 1, 1, 0, 0, 0, -2208988800LL, "1900-01-01T00:00:00Z"},
        {2038, 1, 19, 3, 14, 8, 2147483648LL, "2038-01-19T03:14:08Z"},
        {1, 1, 1, 0, 0, 0, -62135596800LL, "1-01-01T00:00:00Z"},
        {-1, 1, 1, 0, 0, 0, -62198755200LL, "-1-01-01T00:00:00Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inet);
        UTCTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(static_cast<long long>(t.timestamp()), c.ts);
        EXPECT_EQ(t.time_string_inet(), c.inet);
        EXPECT_EQ(static_cast<long long>(get_utc_timestamp(c.y, c.mo, c.d, c.h, c.mi, c.s)), c.ts);
        // Starting from 99 shows that the call wrote the 0 itself.
        int64_t diff = 99;
        EXPECT_TRUE(check_utc_timestamp(t.timestamp(), diff, c.y, c.mo, c.d, c.h, c.mi, c.s));
        EXPECT_EQ(diff, 0);

        // Going through tm and back must give the same fields and the same instant; a constructor
        // that read the tm as local time would be off by the zone's offset.
        UTCTime fromTm(t.get_tm());
        EXPECT_EQ(fromTm, t);
        EXPECT_EQ(fromTm.timestamp(), t.timestamp());
    }

    // makeTm leaves tm_wday at 0, which means Sunday, so the Thursday below has to be worked out
    // from the date.
    UTCTime epoch(makeTm(1970, 1, 1));
    EXPECT_EQ(epoch.timestamp(), 0);
    EXPECT_EQ(epoch.time_string(), "Thursday January 01, 1970 00:00:00 UTC");
    EXPECT_EQ(UTCTime(2024, 3, 5, 14, 7, 9).time_string(), "Tuesday March 05, 2024 14:07:09 UTC");
}

TEST_P(UTCTimeInZone, NowComesFromTheGameClock) {
    engine::ManualClock::install(1709647629);  // 2024-03-05 14:07:09 UTC
    UTCTime now;
    EXPECT_EQ(now, UTCTime(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(now.timestamp(), 1709647629);
    EXPECT_EQ(now.year(), 2024);
    EXPECT_EQ(now.hour(), 14);

    // -1 is how the C function time reports failure, so as a clock reading it is an error. Given
    // as fields, 1969-12-31 23:59:59, the same instant is accepted in the table above.
    engine::ManualClock::install(-1);
    try {
        UTCTime never;
        ADD_FAILURE() << "a clock answering -1 must throw";
    } catch (const bad_time_init& e) {
        EXPECT_STREQ(e.what(), "Couldn't initialize time");
    }
    // The manual clock is global and would go on answering -1 to later tests.
    engine::Clock::set(nullptr);
}

TEST_P(UTCTimeInZone, LocalConversionProbesAreOrdinary) {
    // This must hold for New York too, where a day with a clock change lasts 23 or 25 hours.
    EXPECT_EQ(get_day_diff(), 86400);
    EXPECT_EQ(get_hour_diff(), 3600);
    EXPECT_EQ(get_sec_diff(), 1);
}

TEST_P(UTCTimeInZone, SecondDifferencesWithinADay) {
    struct Case {
        long long ts;
        int y, mo, d, h, mi, s;
        bool equal;
        int64_t diff;
    };
    // The difference is the timestamp's time of day minus that of the fields, with a crossing of
    // midnight taken into account: 88200 is 00:30 on the 2nd, so against 23:30 on the 1st it gives
    // 3600 and not -82,800. As the last row shows, a difference of 0 does not mean the same
    // instant; the returned bool tells that.
    const Case cases[] = {
        {0, 1970, 1, 1, 0, 0, 0, true, 0},
        {3600, 1970, 1, 1, 0, 0, 0, false, 3600},
        {0, 1970, 1, 1, 1, 0, 0, false, -3600},
        {88200, 1970, 1, 1, 23, 30, 0, false, 3600},  // 1970-01-02 00:30 is an hour later
        {84600, 1970, 1, 2, 0, 30, 0, false, -3600},  // 1970-01-01 23:30 is an hour earlier
        {86400, 1970, 1, 1, 0, 0, 0, false, 0},       // a whole day off: same time of day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ts);
        EXPECT_EQ(get_utc_timestamp_sec_diff(c.ts, c.y, c.mo, c.d, c.h, c.mi, c.s), c.diff);
        int64_t diff = 99;
        EXPECT_EQ(check_utc_timestamp(c.ts, diff, c.y, c.mo, c.d, c.h, c.mi, c.s), c.equal);
        EXPECT_EQ(diff, c.diff);
    }
}

TEST(UTCTime, InvalidFieldsAreNamedInTheMessage) {
    struct Case {
        int y, mo, d, h, mi, s;
        const char* message;
    };
    // Fields are checked from the year down to the second. A day above the month's length is named
    // with its month and year, as the limit depends on both, while a day below 1 is named alone.
    // 29 February 2100 is refused because 2100 divides by 100 but not by 400.
    const Case cases[] = {
        {2100, 2, 29, 0, 0, 0, "Invalid day: 29 of February, 2100"},
        {2019, 2, 30, 0, 0, 0, "Invalid day: 30 of February, 2019"},
        {2023, 4, 31, 0, 0, 0, "Invalid day: 31 of April, 2023"},
        {-5, 12, 32, 0, 0, 0, "Invalid day: 32 of December, -5"},
        {0, 1, 1, 0, 0, 0, "Invalid year: 0"},
        {2024, 13, 1, 0, 0, 0, "Invalid month: 13"},
        {2024, 0, 1, 0, 0, 0, "Invalid month: 0"},
        {2024, 1, 0, 0, 0, 0, "Invalid day: 0"},
        {2024, 1, -3, 0, 0, 0, "Invalid day: -3"},
        {2024, 1, 1, 24, 0, 0, "Invalid hour: 24"},
        {2024, 1, 1, -1, 0, 0, "Invalid hour: -1"},
        {2024, 1, 1, 0, 60, 0, "Invalid minute: 60"},
        {2024, 1, 1, 0, 0, 60, "Invalid second: 60"},  // no leap seconds
        {0, 13, 40, 25, 61, 61, "Invalid year: 0"},    // the first failure wins
    };
    for (const Case& c : cases) {
        // The message is compared as well as the type, which EXPECT_THROW alone can't do.
        // ADD_FAILURE covers the case where nothing is thrown.
        try {
            UTCTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const invalid_date& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_STREQ(e.what(), c.message);
        }
        // A bad date makes validate_date throw, not return false, and the exception can be caught
        // by the base type UTCTimeException.
        EXPECT_THROW(validate_date(c.y, c.mo, c.d, c.h, c.mi, c.s), UTCTimeException);
    }
    EXPECT_TRUE(validate_date(2016, 2, 29, 23, 59, 59));
    EXPECT_NO_THROW(UTCTime(2000, 2, 29, 0, 0, 0));
    EXPECT_NO_THROW(UTCTime(-4, 2, 29, 0, 0, 0));

    // A broken-down time whose year does not fit is refused, not wrapped.
    std::tm huge = makeTm(2024, 1, 1);
    // Adding 1900 to this gives a year beyond the range of an int.
    huge.tm_year = INT_MAX;
    EXPECT_THROW(UTCTime{huge}, invalid_date);
}

TEST(UTCTime, BreakdownFailuresThrowBadTime) {
    EXPECT_STREQ(bad_time().what(), "Couldn't get time");
    // Valid fields, but a year the C library cannot break down again.
    UTCTime far(INT_MIN, 1, 1, 0, 0, 0);
    // tm_year would have to hold INT_MIN - 1900, which does not fit in an int. The constructor
    // checks only the fields and accepts the year, so the failure comes when text is asked for.
    EXPECT_THROW(far.time_string(), bad_time);
    EXPECT_THROW(far.time_string_inet(), bad_time);
    int64_t diff = 0;
    EXPECT_THROW(check_utc_timestamp(far.timestamp(), diff, 1970, 1, 1, 0, 0, 0), bad_time);
}

TEST(UTCTime, LeapYears) {
    // 2000 and 2400 divide by 400 and are leap years; 1900 and 2100 divide only by 100 and are
    // not. Negative years follow the same division, so -4 is one.
    const std::pair<int, bool> years[] = {{2016, true},  {2000, true},  {2400, true}, {1900, false},
                                          {2100, false}, {2023, false}, {-4, true},   {1, false}};
    for (const auto& [year, leap] : years) EXPECT_EQ(is_leap_year(year), leap) << year;
}

TEST(UTCTime, ComparisonsGoFieldByField) {
    UTCTime a(2024, 3, 5, 14, 7, 9);
    // One value comes from plain fields and the other from a tm, because the way it was made must
    // not affect equality.
    UTCTime b(makeTm(2024, 3, 5, 14, 7, 9));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a <= b && a >= b && !(a < b) && !(a > b));

    // From the year down to the second, each row is later in one field, and the fields after it
    // are no greater than in a. 2025-01-01 00:00:00 has a smaller month, day and time, so a
    // comparison that did not stop at the first difference would get it wrong.
    const UTCTime later[] = {UTCTime(2025, 1, 1, 0, 0, 0),  UTCTime(2024, 4, 1, 0, 0, 0),
                             UTCTime(2024, 3, 6, 0, 0, 0),  UTCTime(2024, 3, 5, 15, 0, 0),
                             UTCTime(2024, 3, 5, 14, 8, 0), UTCTime(2024, 3, 5, 14, 7, 10)};
    for (const UTCTime& l : later) {
        SCOPED_TRACE(l.time_string_inet());
        EXPECT_TRUE(a < l && a <= l && l > a && l >= a && a != l);
        EXPECT_FALSE(a > l || a >= l || a == l);
        EXPECT_GT(l - a, 0.0);
        EXPECT_EQ(a - l, -(l - a));
    }
    EXPECT_EQ(UTCTime(2024, 3, 6, 14, 7, 9) - a, 86400.0);
}

TEST(UTCTime, BrokenDownComparisons) {
    EXPECT_EQ(tm_compare(makeTm(2024, 1, 1), makeTm(2024, 1, 1)), 0);
    // The year decides, although the month, day, hour, minute and second are all greater on the
    // left.
    EXPECT_EQ(tm_compare(makeTm(2023, 12, 31, 23, 59, 59), makeTm(2024, 1, 1)), -1);
    EXPECT_EQ(tm_compare(makeTm(2024, 1, 1, 0, 0, 1), makeTm(2024, 1, 1)), 1);

    struct Case {
        std::tm a, b;
        int64_t secs;
    };
    // The result is the second time minus the first: 10:00 to 12:30 gives 9000. From 23:00 to
    // 01:00 the next day it is 7200, where the times of day alone would give -79,200.
    const Case cases[] = {
        {makeTm(2024, 1, 1, 10), makeTm(2024, 1, 1, 10), 0},
        {makeTm(2024, 1, 1, 10), makeTm(2024, 1, 1, 12, 30), 9000},
        {makeTm(2024, 1, 1, 23), makeTm(2024, 1, 2, 1), 7200},   // across midnight forward
        {makeTm(2024, 1, 2, 1), makeTm(2024, 1, 1, 23), -7200},  // and back
        {makeTm(2024, 1, 1, 12), makeTm(2024, 1, 9, 12), 0},     // whole days do not count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tm_intraday_secs_diff(c.a, c.b), c.secs) << fields(c.a) << " -> " << fields(c.b);
    }
}

TEST(UTCTime, DaySteps) {
    struct Case {
        std::tm from;
        int n;
        bool forward;
        std::string to;
    };
    // The time of day is kept while the date moves, as the row at 05:00 shows. 2024 has 366 days,
    // so that many steps from 1 January end on the next 1 January.
    const Case cases[] = {
        {makeTm(2016, 3, 1), 1, false, "2016-02-29 00:00:00"},
        {makeTm(2000, 3, 1), 1, false, "2000-02-29 00:00:00"},  // 2000 is a leap year
        {makeTm(2100, 3, 1), 1, false, "2100-02-28 00:00:00"},
        {makeTm(1, 1, 1, 5), 1, false, "-1-12-31 05:00:00"},  // no year 0
        {makeTm(-1, 12, 31), 1, true, "1-01-01 00:00:00"},
        {makeTm(2023, 12, 31), 1, true, "2024-01-01 00:00:00"},
        {makeTm(2024, 1, 1), 366, true, "2025-01-01 00:00:00"},
        {makeTm(2024, 1, 31), 29, true, "2024-02-29 00:00:00"},
        {makeTm(2024, 1, 1), -1, true, "2023-12-31 00:00:00"},  // negative steps back
        {makeTm(2023, 12, 31), -1, false, "2024-01-01 00:00:00"},
        {makeTm(2024, 5, 5), 0, true, "2024-05-05 00:00:00"},
    };
    for (const Case& c : cases) {
        std::tm tm = c.from;
        if (c.forward) {
            tm_increment_day(tm, c.n);
        } else {
            tm_decrement_day(tm, c.n);
        }
        EXPECT_EQ(fields(tm), c.to) << fields(c.from) << (c.forward ? " + " : " - ") << c.n;
    }
}

TEST(UTCTime, TimeStepsCarryLikeTheClock) {
    // Within the common era the steps agree with timestamp arithmetic.
    struct Case {
        std::tm from;
        char unit;
        int n;
    };
    // INT_MAX seconds are about 68 years, so those rows end in 2092 and 1956 and carry through
    // every field and many leap years.
    const Case cases[] = {
        {makeTm(2024, 3, 5, 20), 'h', 5},  // 20 h + 5 h: 1 h of the next day
        {makeTm(2024, 3, 5, 1), 'h', -3},
        {makeTm(2024, 2, 28, 23), 'h', 25},
        {makeTm(2024, 3, 5, 10, 59), 'm', 61},
        {makeTm(2024, 1, 1, 0, 0), 'm', -1},
        {makeTm(2024, 1, 1, 0, 0, 0), 's', -1},  // back into the old year
        {makeTm(2024, 3, 5, 14, 7, 30), 's', 86400},
        {makeTm(2024, 3, 5, 14, 7, 30), 's', INT_MAX},
        {makeTm(2024, 3, 5, 14, 7, 30), 's', INT_MIN},
        {makeTm(2024, 3, 5, 14, 7, 30), 'm', -1000000},
        {makeTm(1999, 12, 31, 23, 59, 59), 's', 1},
    };
    for (const Case& c : cases) {
        // Being 64 bits wide, unit makes its product with c.n 64-bit as well.
        const int64_t unit = c.unit == 'h' ? 3600 : c.unit == 'm' ? 60 : 1;
        const UTCTime start(c.from);
        // The oracle stays in 64 bits: a time_t of 32 bits would wrap past 2038.
        std::tm want{};
        ASSERT_TRUE(foundation::utcBreakdown(start.timestamp() + unit * c.n, want));

        // Going up by n and down by -n must end at the same time, so each row tries both
        // functions, one of them with a negative count.
        std::tm up = c.from, down = c.from;
        switch (c.unit) {
            case 'h':
                tm_increment_hour(up, c.n);
                tm_decrement_hour(down, -c.n);
                break;
            case 'm':
                tm_increment_minute(up, c.n);
                tm_decrement_minute(down, -c.n);
                break;
            default:
                tm_increment_second(up, c.n);
                // -INT_MIN does not fit in an int and the negation would be undefined. This row
                // therefore tests only the increment and copies its result, so that the shared
                // check below still holds.
                if (c.n != INT_MIN) {
                    tm_decrement_second(down, -c.n);
                } else {
                    down = up;
                }
                break;
        }
        EXPECT_EQ(fields(up), fields(want)) << fields(c.from) << " " << c.n << c.unit;
        EXPECT_EQ(fields(down), fields(want)) << fields(c.from) << " " << c.n << c.unit;
    }
}

}  // namespace
