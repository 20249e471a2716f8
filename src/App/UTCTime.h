#pragma once

#include <cstdint>
#include <ctime>
#include <exception>
#include <string>
#include <utility>

// A small calendar library: a validated UTC date and time with its Unix timestamp, its
// exceptions, and helpers that validate, convert, compare and step broken-down times. Nothing
// here depends on the process's local time zone except the get_*_diff probes, which measure it.
// Timestamps are 64-bit seconds since the Unix epoch and never pass through time_t, so years 1 to
// 9999 (and beyond) work alike on 32-bit and 64-bit targets.
namespace utctime {

class UTCTimeException : public std::exception {
public:
    explicit UTCTimeException(std::string message) : message_(std::move(message)) {}
    ~UTCTimeException() override = default;
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// A date or time field is out of range.
class invalid_date : public UTCTimeException {
public:
    using UTCTimeException::UTCTimeException;
};

// A time cannot be converted or broken down ("Couldn't get time").
class bad_time : public UTCTimeException {
public:
    bad_time() : UTCTimeException("Couldn't get time") {}
};

// A UTCTime cannot be initialised ("Couldn't initialize time").
class bad_time_init : public UTCTimeException {
public:
    bad_time_init() : UTCTimeException("Couldn't initialize time") {}
};

class UTCTime {
public:
    // Now, from the game's clock.
    UTCTime();
    // From a broken-down time (years since 1900, months 0 to 11).
    explicit UTCTime(const std::tm& tm);
    UTCTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);

    // The broken-down time of the fields (the fields it has no value for are zero).
    std::tm get_tm() const;
    // "Tuesday March 05, 2024 14:07:09 UTC".
    std::string time_string() const;
    // "2024-03-05T14:07:09Z".
    std::string time_string_inet() const;
    int64_t timestamp() const { return timestamp_; }

    int32_t year() const { return year_; }
    int32_t month() const { return month_; }
    int32_t day() const { return day_; }
    int32_t hour() const { return hour_; }
    int32_t minute() const { return minute_; }
    int32_t second() const { return second_; }

    // Field by field, year first. Equality compares the six fields only, not the timestamps.
    bool operator<(const UTCTime& other) const;
    bool operator<=(const UTCTime& other) const;
    bool operator>(const UTCTime& other) const;
    bool operator>=(const UTCTime& other) const;
    bool operator==(const UTCTime& other) const;
    bool operator!=(const UTCTime& other) const;
    // This timestamp minus the other's, in seconds.
    double operator-(const UTCTime& other) const;

private:
    // Stores validated fields and their timestamp.
    void assign(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
    int compare(const UTCTime& other) const;

    int32_t year_ = 1970;
    int32_t month_ = 1;
    int32_t day_ = 1;
    int32_t hour_ = 0;
    int32_t minute_ = 0;
    int32_t second_ = 0;
    int64_t timestamp_ = 0;
};

// True, or throws invalid_date naming the first field out of range.
bool validate_date(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
// Divisible by 4, and either not by 100 or by 400.
bool is_leap_year(int32_t year);

// The Unix timestamp of a UTC date and time (proleptic Gregorian calendar; fields out of range
// carry over as they would in mktime).
int64_t get_utc_timestamp(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
// The seconds by which the UTC breakdown of timestamp differs from the fields, within a day;
// 0 when the times of day agree. Throws bad_time when the timestamp's year does not fit a
// broken-down time.
int64_t get_utc_timestamp_sec_diff(int64_t timestamp, int32_t year, int32_t month, int32_t day, int32_t hour,
                                   int32_t minute, int32_t second);
// True (difference 0) when the UTC breakdown of timestamp equals the fields; otherwise false
// with the difference of get_utc_timestamp_sec_diff.
bool check_utc_timestamp(int64_t timestamp, int64_t& difference, int32_t year, int32_t month, int32_t day, int32_t hour,
                         int32_t minute, int32_t second);

// The seconds by which one day, one hour and one second move the local-time conversion
// (86400, 3600 and 1 on an ordinary system). Throw bad_time when the conversion fails.
int64_t get_day_diff();
int64_t get_hour_diff();
int64_t get_sec_diff();

// -1, 0 or 1 comparing year, month, day, hour, minute and second.
int tm_compare(const std::tm& a, const std::tm& b);
// The seconds from a's time of day to b's, wrapped into the day in the direction of the dates.
int64_t tm_intraday_secs_diff(const std::tm& a, const std::tm& b);

// Calendar steps on a broken-down time. The year is the calendar year (tm_year + 1900) and has
// no year 0: before year 1 comes year -1. A negative n steps the other way.
void tm_increment_day(std::tm& tm, int n);
void tm_decrement_day(std::tm& tm, int n);
void tm_increment_hour(std::tm& tm, int n);
void tm_decrement_hour(std::tm& tm, int n);
void tm_increment_minute(std::tm& tm, int n);
void tm_decrement_minute(std::tm& tm, int n);
void tm_increment_second(std::tm& tm, int n);
void tm_decrement_second(std::tm& tm, int n);

}  // namespace utctime
