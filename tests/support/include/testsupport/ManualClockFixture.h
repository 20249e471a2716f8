#pragma once

#include "engine/testing/ManualClockTest.h"

namespace testsupport {

// The engine testing library's manual-clock base, under the name the suites use.
using ManualClockTest = engine::testing::ManualClockTest;

}  // namespace testsupport
