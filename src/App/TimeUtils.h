#pragma once

#include <cstdint>

#include "engine/Clock.h"

// Wall-clock helpers. Instants are whole seconds since the Unix epoch in 64 bits; precise instants
// are 64-bit seconds-and-microseconds pairs (engine::WallTime), and intervals between those are
// whole milliseconds. Nothing here passes through time_t, so on a 32-bit target the dates past
// 2038 work as on a 64-bit one. Every reading comes from engine::Clock, so a test moves time
// with a manual clock.
class TimeUtils {
public:
    // Now, in seconds since the epoch.
    static int64_t getCurrTimeInSec();
    // Now plus the given minutes (the minutes are turned into seconds in 32-bit arithmetic).
    static int64_t getTimeInSecAfterMin(int minutes);
    // The start of the current UTC day.
    static int64_t getBeginOfDayInSec();

    // Splits max(0, end - start) (taken as a 32-bit difference) into hours (not limited to 24),
    // minutes and seconds.
    static void timeDiff(int64_t start, int64_t end, int& hours, int& minutes, int& seconds);
    static void timeDiffFromNow(int64_t t, int& hours, int& minutes, int& seconds);
    // t - now as a 32-bit value; negative once t is past.
    static int timeDiffFromNowInSec(int64_t t);
    // Whether now >= t.
    static bool timeReached(int64_t t);

    // The current time of day.
    static void getCurrTimeInStruct(engine::WallTime& t);
    // Milliseconds from a to b, truncated toward zero.
    static int64_t timeDiffMS(const engine::WallTime& a, const engine::WallTime& b);
    static int64_t timeDiffTilNowMS(const engine::WallTime& a);
    // Moves t by ms milliseconds in place. The microseconds are carried into whole seconds with
    // truncating division, so a negative ms can leave negative microseconds.
    static void addTimeMS(engine::WallTime& t, int ms);
};
