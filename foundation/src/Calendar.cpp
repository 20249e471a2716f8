/*
 * Converts between dates, day numbers and seconds by integer arithmetic alone, without tables or
 * loops. Years are counted from 1 March, so a leap day falls last and one formula gives the month
 * lengths. utcBreakdown repackages what utcCivilTime derives, which in turn uses daysFromCivil for
 * the day of the year.
 */
#include "foundation/Calendar.h"

#include <limits>

namespace foundation {

namespace {

// Rounds down where C++ division truncates: -1 over 86400 gives -1, so the second before 1970
// falls on the previous day at 23:59:59.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2;
    const int64_t era = floorDiv(year, 400);
    const int64_t yoe = year - era * 400;                                          // 0 to 399
    // March is month 0 here: 1 May gives (153 * 2 + 2) / 5 = 61, the 31 + 30 days before it.
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // from 1 March
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilTime utcCivilTime(int64_t seconds) {
    const int64_t days = floorDiv(seconds, 86400);
    const int64_t secs = seconds - days * 86400;

    // Civil date from days (counted from 1 March of year 0 in 400-year eras).
    const int64_t z = days + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;                                       // 0 to 146096
    // Takes the leap days out before dividing: the era's last day gives (146096 - 100 + 4 - 1) /
    // 365 = 399, not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // 0 to 399
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // 0 to 365
    const int64_t mp = (5 * doy + 2) / 153;                                     // 0 (March) to 11
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;

    CivilTime c;
    c.year = yoe + era * 400 + (month <= 2);
    c.month = static_cast<int>(month);
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.hour = static_cast<int>(secs / 3600);
    c.minute = static_cast<int>(secs / 60 % 60);
    c.second = static_cast<int>(secs % 60);
    c.weekday = static_cast<int>(days + 4 - floorDiv(days + 4, 7) * 7);  // 1970-01-01 was a Thursday
    c.yearDay = static_cast<int>(days - daysFromCivil(c.year, 1, 1));
    return c;
}

bool utcBreakdown(int64_t seconds, std::tm& tm) {
    const CivilTime c = utcCivilTime(seconds);
    const int64_t tmYear = c.year - 1900;
    if (tmYear < std::numeric_limits<int>::min() || tmYear > std::numeric_limits<int>::max()) return false;
    tm = std::tm{};
    tm.tm_year = static_cast<int>(tmYear);
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    tm.tm_wday = c.weekday;
    tm.tm_yday = c.yearDay;
    return true;
}

}  // namespace foundation
