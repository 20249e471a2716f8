#include "foundation/Clock.h"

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

timeval toTimeval(int64_t micros) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(micros / 1000000);
    tv.tv_usec = static_cast<suseconds_t>(micros % 1000000);
    if (tv.tv_usec < 0) {
        tv.tv_usec += 1000000;
        tv.tv_sec -= 1;
    }
    return tv;
}

}  // namespace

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
    : speed_(speed > 0 ? speed : 1.0), start_(std::chrono::steady_clock::now()) {
    timeval now{};
    gettimeofday(&now, nullptr);
    wallStartMicros_ = static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

int64_t SystemClock::scaledElapsedMicros() const {
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now() - start_)
                       .count();
    if (speed_ == 1.0) return elapsed;
    return static_cast<int64_t>(std::llround(static_cast<double>(elapsed) * speed_));
}

int64_t SystemClock::monotonicMicros() const { return scaledElapsedMicros(); }

timeval SystemClock::wallTime() const {
    if (speed_ == 1.0) {
        timeval now{};
        gettimeofday(&now, nullptr);
        return now;
    }
    return toTimeval(wallStartMicros_ + scaledElapsedMicros());
}

ManualClock::ManualClock(int64_t wallSecondsAtStart) : wall_(wallSecondsAtStart * 1000000) {}

int64_t ManualClock::monotonicMicros() const { return monotonic_.load(); }

timeval ManualClock::wallTime() const { return toTimeval(wall_.load()); }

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
