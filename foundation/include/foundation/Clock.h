#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace foundation {

// A wall-clock instant: whole seconds since the Unix epoch and the microseconds into that second
// (0 to 999999 as the clock hands it out). The shape of the C library's timeval, but 64-bit on
// every target, so dates past 2038-01-19T03:14:07Z hold where time_t has 32 bits; convert to the
// platform's time_t only where a system call needs one.
struct WallTime {
    int64_t tv_sec = 0;
    int64_t tv_usec = 0;
};

// The one time source. Frame deltas, wall-clock dates, the realtime SDK's timers and the
// in-process servers all read the instance installed with Clock::set. The host installs a
// SystemClock (optionally sped up); tests install a ManualClock and move time explicitly.
class Clock {
public:
    virtual ~Clock() = default;

    // Microseconds since an arbitrary origin; never goes backwards.
    virtual int64_t monotonicMicros() const = 0;
    // Microseconds since the Unix epoch (64-bit on every target).
    virtual int64_t wallMicros() const = 0;

    // Seconds and microseconds since the Unix epoch.
    WallTime wallTime() const;
    // Whole seconds since the Unix epoch (rounded down, also before 1970).
    int64_t wallSeconds() const { return wallTime().tv_sec; }
    double monotonicSeconds() const { return static_cast<double>(monotonicMicros()) / 1e6; }

    // The process-wide clock (a SystemClock until one is set). Safe to call from any thread.
    static std::shared_ptr<Clock> get();
    // Installs a clock; pass nullptr to go back to a plain SystemClock. A clock once installed
    // is kept alive until the process ends, so that monotonicMs() can read it without a lock.
    static void set(std::shared_ptr<Clock> clock);
};

// Real time. With a speed factor above 1 both readings run faster than real time, so a demo can
// compress a round; the wall reading starts at the real time of construction.
class SystemClock : public Clock {
public:
    explicit SystemClock(double speed = 1.0);

    int64_t monotonicMicros() const override;
    int64_t wallMicros() const override;
    double speed() const { return speed_; }

private:
    int64_t scaledElapsedMicros() const;

    double speed_;
    std::chrono::steady_clock::time_point start_;
    int64_t wallStartMicros_;
};

// Time that moves only when told to. Reads are thread-safe.
class ManualClock : public Clock {
public:
    // 2024-01-01T00:00:00Z unless told otherwise.
    static constexpr int64_t kDefaultWallSeconds = 1704067200;

    explicit ManualClock(int64_t wallSecondsAtStart = kDefaultWallSeconds);

    int64_t monotonicMicros() const override;
    int64_t wallMicros() const override;

    // Moves both readings forward (negative values are ignored).
    void advance(double seconds);
    void advanceMicros(int64_t micros);
    // Sets the wall reading only (a change of the device's date); the monotonic reading stays.
    void setWallTime(int64_t seconds, int64_t micros = 0);

    // Creates a manual clock, installs it as the process clock and returns it.
    static std::shared_ptr<ManualClock> install(int64_t wallSecondsAtStart = kDefaultWallSeconds);

private:
    std::atomic<int64_t> monotonic_{0};
    std::atomic<int64_t> wall_;
};

// Milliseconds of the process clock's monotonic reading: the time base of timers and time-outs
// that count in milliseconds (the realtime SDK, its servers, the system's network code). Takes no
// lock and touches no shared count: any thread may call it as often as it likes.
int64_t monotonicMs();

}  // namespace foundation
