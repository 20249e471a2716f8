#pragma once

#include <cstdint>
#include <ctime>

// UTC calendar arithmetic on 64-bit seconds since the Unix epoch, for every target: the proleptic
// Gregorian calendar with astronomical years (the year before 1 is 0), as the C library's UTC
// breakdown counts them, but without its time_t, which ends in 2038 where it has 32 bits.
namespace foundation {

// Days from 1970-01-01 to the given day (month 1 to 12, day 1 to 31); negative before 1970.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day);

// The UTC breakdown of an instant.
struct CivilTime {
    int64_t year = 1970;
    int month = 1;    // 1 to 12
    int day = 1;      // 1 to 31
    int hour = 0;     // 0 to 23
    int minute = 0;   // 0 to 59
    int second = 0;   // 0 to 59
    int weekday = 4;  // 0 (Sunday) to 6
    int yearDay = 0;  // 0 to 365
};

CivilTime utcCivilTime(int64_t seconds);

// The UTC breakdown as the C library's broken-down time (tm_isdst 0). False, with tm untouched,
// when the year does not fit its tm_year.
bool utcBreakdown(int64_t seconds, std::tm& tm);

}  // namespace foundation
