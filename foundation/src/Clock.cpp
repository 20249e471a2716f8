#include "foundation/Clock.h"

#include <sys/time.h>

#include <cmath>
#include <mutex>
#include <vector>

namespace foundation {

namespace {

// The installed clock. Clock::get() hands out shared ownership under the mutex; monotonicMs(),
// which timers call many times a frame on several threads, reads `current` without a lock. That
// read is safe because every clock ever installed stays in `kept` for the life of the process (a
// process installs a handful: the host one, a test program one or two per case). The state is
// never destroyed, so a reading during static destruction is safe as well.
struct Installed {
    std::mutex mutex;
    std::shared_ptr<Clock> clock;              // guarded by mutex
    std::vector<std::shared_ptr<Clock>> kept;  // guarded by mutex
    std::atomic<const Clock*> current{nullptr};

    void install(std::shared_ptr<Clock> next) {
        if (kept.empty() || kept.back() != next) kept.push_back(next);
        current.store(next.get(), std::memory_order_release);
        clock = std::move(next);
    }
};

Installed& installed() {
    static Installed* const state = [] {
        auto* s = new Installed;
        s->install(std::make_shared<SystemClock>());
        return s;
    }();
    return *state;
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
    Installed& state = installed();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.clock;
}

void Clock::set(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<SystemClock>();
    Installed& state = installed();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.install(std::move(clock));
}

SystemClock::SystemClock(double speed)
    : speed_(speed > 0 ? speed : 1.0), start_(std::chrono::steady_clock::now()), wallStartMicros_(systemWallMicros()) {}

int64_t SystemClock::scaledElapsedMicros() const {
    auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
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

void ManualClock::setWallTime(int64_t seconds, int64_t micros) { wall_.store(seconds * 1000000 + micros); }

std::shared_ptr<ManualClock> ManualClock::install(int64_t wallSecondsAtStart) {
    auto clock = std::make_shared<ManualClock>(wallSecondsAtStart);
    Clock::set(clock);
    return clock;
}

int64_t monotonicMs() { return installed().current.load(std::memory_order_acquire)->monotonicMicros() / 1000; }

}  // namespace foundation
