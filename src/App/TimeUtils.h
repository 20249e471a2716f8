#pragma once

#include <sys/time.h>

#include <cstdint>
#include <ctime>

// Wall-clock helpers. Instants are whole seconds since the Unix epoch; precise instants are
// seconds-and-microseconds pairs, and intervals between those are whole milliseconds. Every
// reading comes from engine::Clock, so a test moves time with a manual clock.
class TimeUtils {
public:
    // Now, in seconds since the epoch.
    static time_t getCurrTimeInSec();
    // Now plus the given minutes (the minutes are turned into seconds in 32-bit arithmetic).
    static time_t getTimeInSecAfterMin(int minutes);
    // The start of the current UTC day.
    static time_t getBeginOfDayInSec();

    // Splits max(0, end - start) (taken as a 32-bit difference) into hours (not limited to 24),
    // minutes and seconds.
    static void timeDiff(int64_t start, int64_t end, int& hours, int& minutes, int& seconds);
    static void timeDiffFromNow(int64_t t, int& hours, int& minutes, int& seconds);
    // t - now as a 32-bit value; negative once t is past.
    static int timeDiffFromNowInSec(int64_t t);
    // Whether now >= t.
    static bool timeReached(int64_t t);

    // The current time of day.
    static void getCurrTimeInStruct(timeval& t);
    // Milliseconds from a to b, truncated toward zero.
    static int64_t timeDiffMS(const timeval& a, const timeval& b);
    static int64_t timeDiffTilNowMS(const timeval& a);
    // Moves t by ms milliseconds in place. The microseconds are carried into whole seconds with
    // truncating division, so a negative ms can leave negative microseconds.
    static void addTimeMS(timeval& t, int ms);
};
