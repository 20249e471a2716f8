#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/Clock.h"

namespace engine {
namespace testing {

// The base of every fixture that runs on the manual clock (engine scenes, server fixtures,
// loopback pumps): installs a manual clock for the test and puts the system clock back after it.
// Needs only the clock, so suites without the engine build on it too.
class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override { clock = ManualClock::install(); }
    void TearDown() override { Clock::set(nullptr); }

    std::shared_ptr<ManualClock> clock;
};

}  // namespace testing
}  // namespace engine
