#pragma once

#include <memory>

#include "engine/Clock.h"

namespace engine {
namespace testing {

// One frame of the 60 Hz loop.
constexpr double kFrame = 1.0 / 60;

// The installed manual clock; installs one when the process clock is not manual.
std::shared_ptr<ManualClock> manualClock();

// n frames: each moves the manual clock by 1/60 s and runs Director::mainLoop.
void runFrames(int n);
// Runs 1/60 s frames until `seconds` have passed (the last frame takes the remainder). Frame
// boundaries fall on whole microseconds of k/60 s, so advance(1.0) is exactly 60 frames and 1 s.
void advance(double seconds);
// Moves the clock by dt and runs one frame.
void step(double dt);

}  // namespace testing
}  // namespace engine
