#include "foundation/Clock.h"

#include <sys/time.h>

#include <cmath>
#include <mutex>

namespace foundation {

namespace {

std::shared_ptr<Clock>& slot() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

std::mutex& slotMutex() {
    static std::mutex m;
    return m;
}

// The system's wall time. A 32-bit time_t ends at 2038-01-19T03:14:07Z; everything after this
// call holds the reading in 64 bits.
int64_t systemWallMicros() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + static_cast<int64_t>(now.tv_usec);
}

}  // namespace

WallTime Clock::wallTime() const {
    const int64_t micros = wallMicros();
    WallTime t;
    t.tv_sec = micros / 1000000;
    t.tv_usec = micros % 1000000;
    if (t.tv_usec < 0) {
        t.tv_usec += 1000000;
        t.tv_sec -= 1;
    }
    return t;
}

std::shared_ptr<Clock> Clock::get() {
    std::lock_guard<std::mutex> lock(slotMutex());
    return slot();
}

void Clock::set(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<SystemClock>();
    std::lock_guard<std::mutex> lock(slotMutex());
    slot() = std::move(clock);
}

SystemClock::SystemClock(double speed)
    : speed_(speed > 0 ? speed : 1.0),
      start_(std::chrono::steady_clock::now()),
      wallStartMicros_(systemWallMicros()) {}

int64_t SystemClock::scaledElapsedMicros() const {
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now() - start_)
                       .count();
    if (speed_ == 1.0) return elapsed;
    return static_cast<int64_t>(std::llround(static_cast<double>(elapsed) * speed_));
}

int64_t SystemClock::monotonicMicros() const { return scaledElapsedMicros(); }

int64_t SystemClock::wallMicros() const {
    if (speed_ == 1.0) return systemWallMicros();
    return wallStartMicros_ + scaledElapsedMicros();
}

ManualClock::ManualClock(int64_t wallSecondsAtStart) : wall_(wallSecondsAtStart * 1000000) {}

int64_t ManualClock::monotonicMicros() const { return monotonic_.load(); }

int64_t ManualClock::wallMicros() const { return wall_.load(); }

void ManualClock::advance(double seconds) {
    if (!(seconds > 0)) return;
    advanceMicros(static_cast<int64_t>(std::llround(seconds * 1e6)));
}

void ManualClock::advanceMicros(int64_t micros) {
    if (micros <= 0) return;
    monotonic_.fetch_add(micros);
    wall_.fetch_add(micros);
}

void ManualClock::setWallTime(int64_t seconds, int64_t micros) {
    wall_.store(seconds * 1000000 + micros);
}

std::shared_ptr<ManualClock> ManualClock::install(int64_t wallSecondsAtStart) {
    auto clock = std::make_shared<ManualClock>(wallSecondsAtStart);
    Clock::set(clock);
    return clock;
}

int64_t monotonicMs() { return Clock::get()->monotonicMicros() / 1000; }

}  // namespace foundation
