#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/Clock.h"

namespace testsupport {

// Installs a manual clock for the test and puts the system clock back afterwards.
class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override { clock = engine::ManualClock::install(); }
    void TearDown() override { engine::Clock::set(nullptr); }

    std::shared_ptr<engine::ManualClock> clock;
};

}  // namespace testsupport
