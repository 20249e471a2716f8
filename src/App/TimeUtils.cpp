#include "App/TimeUtils.h"

#include <algorithm>

#include "engine/Clock.h"

namespace {

// The low 32 bits of a value, read as a signed 32-bit number (two's complement wrap-around).
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

}  // namespace

time_t TimeUtils::getCurrTimeInSec() { return static_cast<time_t>(engine::Clock::get()->wallSeconds()); }

time_t TimeUtils::getTimeInSecAfterMin(int minutes) {
    return getCurrTimeInSec() + wrap32(static_cast<int64_t>(minutes) * 60);
}

time_t TimeUtils::getBeginOfDayInSec() {
    time_t now = getCurrTimeInSec();
    return (now / 86400) * 86400;
}

void TimeUtils::timeDiff(int64_t start, int64_t end, int& hours, int& minutes, int& seconds) {
    int32_t d = std::max<int32_t>(0, wrap32(end - start));
    hours = d / 3600;
    minutes = (d / 60) % 60;
    seconds = d % 60;
}

void TimeUtils::timeDiffFromNow(int64_t t, int& hours, int& minutes, int& seconds) {
    timeDiff(getCurrTimeInSec(), t, hours, minutes, seconds);
}

int TimeUtils::timeDiffFromNowInSec(int64_t t) { return wrap32(t - getCurrTimeInSec()); }

bool TimeUtils::timeReached(int64_t t) { return getCurrTimeInSec() >= t; }

void TimeUtils::getCurrTimeInStruct(timeval& t) { t = engine::Clock::get()->wallTime(); }

int64_t TimeUtils::timeDiffMS(const timeval& a, const timeval& b) {
    int64_t micros = (static_cast<int64_t>(b.tv_sec) - a.tv_sec) * 1000000 +
                     (static_cast<int64_t>(b.tv_usec) - a.tv_usec);
    return micros / 1000;
}

int64_t TimeUtils::timeDiffTilNowMS(const timeval& a) {
    timeval now{};
    getCurrTimeInStruct(now);
    return timeDiffMS(a, now);
}

void TimeUtils::addTimeMS(timeval& t, int ms) {
    int64_t u = static_cast<int64_t>(t.tv_usec) + wrap32(static_cast<int64_t>(ms) * 1000);
    t.tv_sec += static_cast<time_t>(u / 1000000);
    t.tv_usec = static_cast<suseconds_t>(u % 1000000);
}
