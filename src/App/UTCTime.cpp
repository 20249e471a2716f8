/*
 * Converts between Unix timestamps and UTC calendar fields, checks fields, and steps broken-down
 * times. Validation, conversion and comparison share Fields, with 64-bit values and months from 1;
 * stepping by days uses Date, with months from 0 and no year 0. A UTCTime made from a caller's
 * fields is validated first, then assign stores the fields and derives the timestamp. Comparisons
 * then read the fields, while subtraction and the text forms read the timestamp. Steps cascade
 * upward: seconds carry into minutes, minutes into hours and hours into days, where month lengths
 * and leap years come in.
 */
#include "App/UTCTime.h"

#include <cstdio>
#include <limits>

#include "engine/Clock.h"
#include "foundation/Calendar.h"

namespace utctime {

namespace {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Rounds the quotient toward minus infinity, where plain division rounds toward zero; b must not
// be zero. floorDiv(-1, 12) is -1 and floorMod(-1, 12) is 11, so month index -1 becomes December
// of the year before.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

bool isLeap(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int monthLength(int64_t year, int month0) {
    static const int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month0 indexes the table unchecked and must be 0 to 11. validateFields tests the month
    // before calling, and toDate wraps it into range.
    return (month0 == 1 && isLeap(year)) ? 29 : kLengths[month0];
}

// The fields of a broken-down time as calendar values, in the width the arithmetic needs.
struct Fields {
    int64_t year, month, day, hour, minute, second;
};

Fields fromTm(const std::tm& tm) {
    // The year and month are widened before the offsets are added, so a tm_year close to the int
    // limit does not overflow.
    return {static_cast<int64_t>(tm.tm_year) + 1900,
            static_cast<int64_t>(tm.tm_mon) + 1,
            tm.tm_mday,
            tm.tm_hour,
            tm.tm_min,
            tm.tm_sec};
}

int compareFields(const Fields& a, const Fields& b) {
    const int64_t av[6] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int64_t bv[6] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    // The first field that differs decides, so both arrays must list the fields from most to least
    // significant.
    for (int i = 0; i < 6; ++i) {
        if (av[i] != bv[i]) return av[i] < bv[i] ? -1 : 1;
    }
    return 0;
}

std::tm utcBreakdown(int64_t timestamp) {
    std::tm tm{};
    if (!foundation::utcBreakdown(timestamp, tm)) throw bad_time();
    return tm;
}

void validateFields(const Fields& f) {
    auto fail = [](const char* what, int64_t value) {
        throw invalid_date(std::string("Invalid ") + what + ": " + std::to_string(value));
    };
    // The limits matter to the constructor that takes a std::tm, which narrows the year to 32 bits
    // after this check. Year 0 is refused as well.
    if (f.year == 0 || f.year < std::numeric_limits<int32_t>::min() || f.year > std::numeric_limits<int32_t>::max()) {
        fail("year", f.year);
    }
    // The month must be checked before the day, because the day check uses it to index the month
    // lengths and names.
    if (f.month < 1 || f.month > 12) fail("month", f.month);
    if (f.day <= 0) fail("day", f.day);
    // 29 February 2023 fails here with "Invalid day: 29 of February, 2023", while the same day in
    // 2024 passes.
    if (f.day > monthLength(f.year, static_cast<int>(f.month - 1))) {
        throw invalid_date("Invalid day: " + std::to_string(f.day) + " of " + kMonthNames[f.month - 1] + ", " +
                           std::to_string(f.year));
    }
    if (f.hour < 0 || f.hour > 23) fail("hour", f.hour);
    if (f.minute < 0 || f.minute > 59) fail("minute", f.minute);
    // Second 60 is refused, so a leap second cannot be represented.
    if (f.second < 0 || f.second > 59) fail("second", f.second);
}

int64_t timestampOf(const Fields& f) {
    // Months out of range carry into the year and days, hours, minutes and seconds into the
    // days, as the C library's conversion would.
    const int64_t year = f.year + floorDiv(f.month - 1, 12);
    // Month 14 of 2023 has index 13: one year is carried and index 1 remains, giving February
    // 2024.
    const int64_t month = floorMod(f.month - 1, 12) + 1;
    // Counting from the first of the month lets any day number work: day 0 is the last day of the
    // previous month.
    const int64_t days = foundation::daysFromCivil(year, month, 1) + (f.day - 1);
    return days * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
}

int64_t secDiff(int64_t timestamp, const Fields& f) {
    const Fields b = fromTm(utcBreakdown(timestamp));
    const int cmp = compareFields(b, f);
    // Only the times of day are subtracted, so whole days between the two dates do not count.
    const int64_t x = (b.hour - f.hour) * 3600 + (b.minute - f.minute) * 60 + (b.second - f.second);
    // The result takes the sign of the date order. With a timestamp at 00:00:10 and fields at
    // 23:59:50 the evening before, x is -86380 and cmp is 1, so 86400 is added and the answer is
    // 20.
    if (cmp < 0 && x > 0) return x - 86400;
    if (cmp > 0 && x < 0) return x + 86400;
    return x;
}

// The local-time conversion of 2 January 1930, 12:00:00 with one field raised by one.
int64_t localStep(int std::tm::*field) {
    std::tm base{};
    base.tm_year = 30;
    base.tm_mon = 0;
    base.tm_mday = 2;
    base.tm_hour = 12;
    // A negative tm_isdst leaves it to mktime to work out whether daylight saving time applies.
    base.tm_isdst = -1;
    // The copy is taken before mktime runs, because mktime normalises the structure it is given
    // and sets its tm_isdst.
    std::tm next = base;
    next.*field += 1;
    const time_t a = std::mktime(&base);
    const time_t b = std::mktime(&next);
    // mktime reports failure as -1. Both instants lie decades before the epoch, so -1 cannot be a
    // genuine result here.
    if (a == static_cast<time_t>(-1) || b == static_cast<time_t>(-1)) throw bad_time();
    return static_cast<int64_t>(b) - static_cast<int64_t>(a);
}

// --- Calendar steps. The year is the calendar year, which has no year 0. ---

struct Date {
    int64_t year;  // calendar year
    int month;     // 0 to 11
    int64_t day;
};

int64_t stepYear(int64_t year, int64_t by) {
    // The sum is moved one further when it reaches or crosses the absent year 0: 1 - 1 gives -1,
    // -1 + 1 gives 1, and 3 - 5 gives -3.
    int64_t r = year + by;
    if (year > 0 && r <= 0) --r;
    if (year < 0 && r >= 0) ++r;
    return r;
}

Date toDate(const std::tm& tm) {
    Date d{static_cast<int64_t>(tm.tm_year) + 1900, 0, tm.tm_mday};
    // A month outside 0 to 11 is carried into the year first.
    d.year = stepYear(d.year, floorDiv(tm.tm_mon, 12));
    // A tm_mon of -1 in 2024 becomes month 11 of 2023. The day is taken over unchanged.
    d.month = static_cast<int>(floorMod(tm.tm_mon, 12));
    return d;
}

void fromDate(std::tm& tm, const Date& d) {
    // Only year, month and day are written back; the time of day, tm_wday and tm_yday keep their
    // values.
    tm.tm_year = static_cast<int>(d.year - 1900);
    tm.tm_mon = d.month;
    tm.tm_mday = static_cast<int>(d.day);
}

void nextMonth(Date& d) {
    if (++d.month == 12) {
        d.month = 0;
        d.year = stepYear(d.year, 1);
    }
}

void previousMonth(Date& d) {
    if (--d.month < 0) {
        d.month = 11;
        d.year = stepYear(d.year, -1);
    }
}

// Declared ahead because the two functions hand negative counts to each other. The sign flips on
// the way, so the call is passed on at most once.
void daysBack(std::tm& tm, int64_t n);

// n days forward, month by month; the same as stepping one day at a time.
void daysForward(std::tm& tm, int64_t n) {
    if (n < 0) return daysBack(tm, -n);
    Date d = toDate(tm);
    while (n > 0) {
        const int64_t left = monthLength(d.year, d.month) - d.day;  // days to the month's end
        if (n <= left) {
            d.day += n;
            break;
        }
        // The extra day is the step from the month's last day to the 1st. From 30 January, 5 days
        // forward: left is 1, so n drops to 3 at 1 February, and the next pass ends on 4 February.
        n -= left + 1;
        nextMonth(d);
        d.day = 1;
    }
    fromDate(tm, d);
}

void daysBack(std::tm& tm, int64_t n) {
    if (n < 0) return daysForward(tm, -n);
    Date d = toDate(tm);
    while (n > 0) {
        // The comparison is strict because the day must stay at least 1. From 2 March 2024, 5 days
        // back: 2 days lead to 29 February, and the remaining 3 to 26 February.
        if (n < d.day) {
            d.day -= n;
            break;
        }
        n -= d.day;
        previousMonth(d);
        d.day = monthLength(d.year, d.month);
    }
    fromDate(tm, d);
}

// Adds or takes n units of a field with the given range, carrying into the next larger unit.
void stepUnit(std::tm& tm, int std::tm::*field, int64_t range, int64_t n, void (*carry)(std::tm&, int64_t)) {
    // The field must start within 0 to range - 1, since at most one extra carry is made after the
    // remainder is applied. For tm_sec 10 and n = -75, up is 1 and value is -5, which becomes 55
    // with up 2, so the minutes go back by 2.
    if (n < 0) {
        int64_t up = -n / range;
        int64_t value = tm.*field - (-n % range);
        if (value < 0) {
            value += range;
            ++up;
        }
        tm.*field = static_cast<int>(value);
        carry(tm, -up);
        return;
    }
    int64_t up = n / range;
    // Hour 23 plus 5 gives 28, stored as hour 4 with one day carried.
    int64_t value = tm.*field + n % range;
    if (value >= range) {
        value -= range;
        ++up;
    }
    tm.*field = static_cast<int>(value);
    carry(tm, up);
}

// Each of these names the next larger unit as its carry, so one call on seconds can reach the
// date. A carry of 0 is passed on too and changes nothing in a time already in range.
void hoursBy(std::tm& tm, int64_t n) { stepUnit(tm, &std::tm::tm_hour, 24, n, daysForward); }
void minutesBy(std::tm& tm, int64_t n) { stepUnit(tm, &std::tm::tm_min, 60, n, hoursBy); }
void secondsBy(std::tm& tm, int64_t n) { stepUnit(tm, &std::tm::tm_sec, 60, n, minutesBy); }

}  // namespace

// --- UTCTime ---

UTCTime::UTCTime() {
    const int64_t now = engine::Clock::get()->wallSeconds();
    // A reading of -1 counts as a clock failure, so the instant one second before the epoch cannot
    // be taken from the clock.
    if (now == -1) throw bad_time_init();
    std::tm tm{};
    if (!foundation::utcBreakdown(now, tm)) throw bad_time_init();
    const Fields f = fromTm(tm);
    assign(static_cast<int32_t>(f.year), static_cast<int32_t>(f.month), tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    // The clock's own reading is stored over the timestamp that assign worked out from the fields.
    timestamp_ = now;
}

UTCTime::UTCTime(const std::tm& tm) {
    const Fields f = fromTm(tm);
    validateFields(f);  // also refuses a year or month that does not fit 32 bits
    assign(static_cast<int32_t>(f.year), static_cast<int32_t>(f.month), tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

UTCTime::UTCTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    validate_date(year, month, day, hour, minute, second);
    assign(year, month, day, hour, minute, second);
}

void UTCTime::assign(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    year_ = year;
    month_ = month;
    day_ = day;
    hour_ = hour;
    minute_ = minute;
    second_ = second;
    try {
        timestamp_ = get_utc_timestamp(year, month, day, hour, minute, second);
    } catch (const bad_time&) {
        // A bad_time from the conversion is reported as bad_time_init, as in the clock
        // constructor.
        throw bad_time_init();
    }
}

std::tm UTCTime::get_tm() const {
    std::tm tm{};
    // The subtraction is done in 64 bits because a very negative year less 1900 would overflow an
    // int.
    tm.tm_year = static_cast<int>(static_cast<int64_t>(year_) - 1900);
    tm.tm_mon = month_ - 1;
    tm.tm_mday = day_;
    tm.tm_hour = hour_;
    tm.tm_min = minute_;
    tm.tm_sec = second_;
    return tm;
}

std::string UTCTime::time_string() const {
    // The text is made from the timestamp, since its breakdown also supplies the weekday, which
    // the stored fields lack.
    const std::tm tm = utcBreakdown(timestamp_);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s %s %02d, %lld %02d:%02d:%02d UTC", kDayNames[floorMod(tm.tm_wday, 7)],
                  kMonthNames[floorMod(tm.tm_mon, 12)], tm.tm_mday, static_cast<long long>(tm.tm_year) + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

std::string UTCTime::time_string_inet() const {
    const std::tm tm = utcBreakdown(timestamp_);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%lld-%02d-%02dT%02d:%02d:%02dZ", static_cast<long long>(tm.tm_year) + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

int UTCTime::compare(const UTCTime& other) const {
    return compareFields({year_, month_, day_, hour_, minute_, second_},
                         {other.year_, other.month_, other.day_, other.hour_, other.minute_, other.second_});
}

bool UTCTime::operator<(const UTCTime& other) const { return compare(other) < 0; }
bool UTCTime::operator<=(const UTCTime& other) const { return compare(other) <= 0; }
bool UTCTime::operator>(const UTCTime& other) const { return compare(other) > 0; }
bool UTCTime::operator>=(const UTCTime& other) const { return compare(other) >= 0; }
bool UTCTime::operator==(const UTCTime& other) const { return compare(other) == 0; }
bool UTCTime::operator!=(const UTCTime& other) const { return compare(other) != 0; }

// The subtraction is exact in 64-bit integers; only its result is turned into a double.
double UTCTime::operator-(const UTCTime& other) const { return static_cast<double>(timestamp_ - other.timestamp_); }

// --- Free functions ---

bool validate_date(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    validateFields({year, month, day, hour, minute, second});
    // Reached only when no check threw, so false is never returned.
    return true;
}

bool is_leap_year(int32_t year) { return isLeap(year); }

int64_t get_utc_timestamp(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    return timestampOf({year, month, day, hour, minute, second});
}

int64_t get_utc_timestamp_sec_diff(int64_t timestamp, int32_t year, int32_t month, int32_t day, int32_t hour,
                                   int32_t minute, int32_t second) {
    return secDiff(timestamp, {year, month, day, hour, minute, second});
}

bool check_utc_timestamp(int64_t timestamp, int64_t& difference, int32_t year, int32_t month, int32_t day, int32_t hour,
                         int32_t minute, int32_t second) {
    const Fields f{year, month, day, hour, minute, second};
    // If the breakdown throws bad_time, difference is left untouched.
    if (compareFields(fromTm(utcBreakdown(timestamp)), f) == 0) {
        difference = 0;
        return true;
    }
    // This can be 0 even though the result is false: the same time of day on another date.
    difference = secDiff(timestamp, f);
    return false;
}

int64_t get_day_diff() { return localStep(&std::tm::tm_mday); }
int64_t get_hour_diff() { return localStep(&std::tm::tm_hour); }
int64_t get_sec_diff() { return localStep(&std::tm::tm_sec); }

// Fields are compared as they stand, without carrying: 32 January comes before 1 February.
int tm_compare(const std::tm& a, const std::tm& b) { return compareFields(fromTm(a), fromTm(b)); }

int64_t tm_intraday_secs_diff(const std::tm& a, const std::tm& b) {
    const int cmp = tm_compare(a, b);
    const int64_t x = (static_cast<int64_t>(b.tm_hour) - a.tm_hour) * 3600 +
                      (static_cast<int64_t>(b.tm_min) - a.tm_min) * 60 + (static_cast<int64_t>(b.tm_sec) - a.tm_sec);
    // From 23:59:50 to 00:00:10 the next day, x is -86380 and a's date is earlier, so the answer
    // is 20. The sign is opposite to secDiff's, as this is b minus a.
    if (cmp < 0 && x < 0) return x + 86400;
    if (cmp > 0 && x > 0) return x - 86400;
    return x;
}

void tm_increment_day(std::tm& tm, int n) { daysForward(tm, n); }
void tm_decrement_day(std::tm& tm, int n) { daysBack(tm, n); }
void tm_increment_hour(std::tm& tm, int n) { hoursBy(tm, n); }
// Widened before negating, because the lowest int has no positive counterpart in an int.
void tm_decrement_hour(std::tm& tm, int n) { hoursBy(tm, -static_cast<int64_t>(n)); }
void tm_increment_minute(std::tm& tm, int n) { minutesBy(tm, n); }
void tm_decrement_minute(std::tm& tm, int n) { minutesBy(tm, -static_cast<int64_t>(n)); }
void tm_increment_second(std::tm& tm, int n) { secondsBy(tm, n); }
void tm_decrement_second(std::tm& tm, int n) { secondsBy(tm, -static_cast<int64_t>(n)); }

}  // namespace utctime
