/*
 * Derives deadlines, day starts and intervals from the engine clock's reading. timeDiffFromNow and
 * timeDiffTilNowMS only fetch that reading and pass it to timeDiff and timeDiffMS, so the clamping
 * and rounding rules live in those two.
 */
#include "App/TimeUtils.h"

#include <algorithm>

namespace {

// The low 32 bits of a value, read as a signed 32-bit number (two's complement wrap-around).
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

}  // namespace

int64_t TimeUtils::getCurrTimeInSec() { return engine::Clock::get()->wallSeconds(); }

int64_t TimeUtils::getTimeInSecAfterMin(int minutes) {
    return getCurrTimeInSec() + wrap32(static_cast<int64_t>(minutes) * 60);
}

int64_t TimeUtils::getBeginOfDayInSec() {
    // Rounded down, so that an instant before 1970 also gets the start of its own day.
    const int64_t now = getCurrTimeInSec();
    // Division truncates toward zero, so a negative remainder takes one more day off: for now = -1
    // the quotient 0 becomes day -1, which starts at -86400.
    const int64_t days = now / 86400 - (now % 86400 < 0 ? 1 : 0);
    return days * 86400;
}

void TimeUtils::timeDiff(int64_t start, int64_t end, int& hours, int& minutes, int& seconds) {
    int32_t d = std::max<int32_t>(0, wrap32(end - start));
    hours = d / 3600;
    // A difference of 90061 gives 25 hours, 1 minute and 1 second.
    minutes = (d / 60) % 60;
    seconds = d % 60;
}

void TimeUtils::timeDiffFromNow(int64_t t, int& hours, int& minutes, int& seconds) {
    timeDiff(getCurrTimeInSec(), t, hours, minutes, seconds);
}

int TimeUtils::timeDiffFromNowInSec(int64_t t) { return wrap32(t - getCurrTimeInSec()); }

bool TimeUtils::timeReached(int64_t t) { return getCurrTimeInSec() >= t; }

void TimeUtils::getCurrTimeInStruct(engine::WallTime& t) { t = engine::Clock::get()->wallTime(); }

int64_t TimeUtils::timeDiffMS(const engine::WallTime& a, const engine::WallTime& b) {
    // Combining both parts before dividing handles the borrow: 1 s 900000 us to 2 s 100000 us is
    // 200000 us, or 200 ms.
    const int64_t micros = (b.tv_sec - a.tv_sec) * 1000000 + (b.tv_usec - a.tv_usec);
    return micros / 1000;
}

int64_t TimeUtils::timeDiffTilNowMS(const engine::WallTime& a) {
    engine::WallTime now;
    getCurrTimeInStruct(now);
    return timeDiffMS(a, now);
}

void TimeUtils::addTimeMS(engine::WallTime& t, int ms) {
    const int64_t u = t.tv_usec + wrap32(static_cast<int64_t>(ms) * 1000);
    t.tv_sec += u / 1000000;
    t.tv_usec = u % 1000000;
}
