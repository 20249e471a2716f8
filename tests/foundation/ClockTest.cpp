#include <gtest/gtest.h>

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

}  // namespace
