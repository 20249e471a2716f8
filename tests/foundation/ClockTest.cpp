#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/Clock.h"

namespace {

TEST(ManualClock, MovesOnlyWhenAdvanced) {
    engine::ManualClock clock(1000);
    EXPECT_EQ(clock.monotonicMicros(), 0);
    EXPECT_EQ(clock.wallSeconds(), 1000);

    clock.advance(1.0 / 60);
    EXPECT_EQ(clock.monotonicMicros(), 16667);
    clock.advance(0.5);
    EXPECT_EQ(clock.monotonicMicros(), 516667);
    engine::WallTime tv = clock.wallTime();
    EXPECT_EQ(tv.tv_sec, 1000);
    EXPECT_EQ(tv.tv_usec, 516667);

    clock.advance(-5);  // never backwards
    clock.advanceMicros(0);
    EXPECT_EQ(clock.monotonicMicros(), 516667);
}

TEST(ManualClock, WallChangeLeavesMonotonicAlone) {
    engine::ManualClock clock;
    EXPECT_EQ(clock.wallSeconds(), engine::ManualClock::kDefaultWallSeconds);
    clock.advance(2);
    clock.setWallTime(5, 250000);
    EXPECT_EQ(clock.monotonicMicros(), 2000000);
    EXPECT_EQ(clock.wallTime().tv_sec, 5);
    EXPECT_EQ(clock.wallTime().tv_usec, 250000);
}

TEST(Clock, InstalledClockIsWhatEveryoneReads) {
    auto manual = engine::ManualClock::install(42);
    EXPECT_EQ(engine::Clock::get()->wallSeconds(), 42);
    manual->advance(3);
    EXPECT_EQ(engine::Clock::get()->monotonicMicros(), 3000000);

    engine::Clock::set(nullptr);
    auto system = std::dynamic_pointer_cast<engine::SystemClock>(engine::Clock::get());
    ASSERT_NE(system, nullptr);
}

TEST(SystemClock, ScaledClockRunsFaster) {
    engine::SystemClock normal;
    engine::SystemClock fast(50.0);
    int64_t n0 = normal.monotonicMicros(), f0 = fast.monotonicMicros();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time on purpose
    int64_t dn = normal.monotonicMicros() - n0, df = fast.monotonicMicros() - f0;
    EXPECT_GT(df, dn * 10);
    EXPECT_GE(fast.wallSeconds(), normal.wallSeconds());
}

TEST(ManualClock, ReadsFromOtherThreadsWhileAdvancing) {
    auto clock = std::make_shared<engine::ManualClock>();
    std::vector<std::thread> readers;
    std::atomic<bool> stop{false};
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            int64_t last = 0;
            while (!stop) {
                int64_t now = clock->monotonicMicros();
                ASSERT_GE(now, last);
                last = now;
                (void)engine::Clock::get();
            }
        });
    }
    for (int i = 0; i < 1000; ++i) clock->advance(0.001);
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(clock->monotonicMicros(), 1000000);
}

// monotonicMs() reads the installed clock without a lock: while one thread installs clock after
// clock, each set ahead of the last, readers on other threads see only readings of installed
// clocks, never going back (a replaced clock is still there to read; under the sanitizers a
// freed one or an unordered publication shows).
TEST(Clock, MonotonicMsFollowsClocksInstalledWhileOtherThreadsRead) {
    constexpr int kClocks = 200;
    auto first = engine::ManualClock::install();
    first->advanceMicros(1000 * 1000);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            int64_t last = 0;
            while (!stop.load()) {
                const int64_t ms = foundation::monotonicMs();
                if (ms < last || ms % 1000 != 0 || ms < 1000 || ms > kClocks * 1000) bad.fetch_add(1);
                last = ms;
            }
        });
    }
    for (int k = 2; k <= kClocks; ++k) {
        auto next = std::make_shared<engine::ManualClock>();
        next->advanceMicros(int64_t{k} * 1000 * 1000);
        engine::Clock::set(next);
        EXPECT_EQ(foundation::monotonicMs(), k * 1000);
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);

    engine::Clock::set(nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<engine::SystemClock>(engine::Clock::get()), nullptr);
    EXPECT_LT(foundation::monotonicMs(), 1000);  // a fresh system clock, read from its start
    first->advanceMicros(5000);                  // a clock replaced long ago is still whole
    EXPECT_EQ(first->monotonicMicros(), 1005000);
}

}  // namespace
