#pragma once

#include <memory>

#include "engine/Clock.h"
#include "engine/Geometry.h"
#include "foundation/AtomicFile.h"

namespace engine {

class GLView;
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

// Creates a view with the given frame (pixels) and design size, attaches it to the director and
// returns it. A design size of 0 x 0 makes the window the frame.
GLView* setUpWindow(float frameWidth, float frameHeight, float designWidth = 0, float designHeight = 0);

// Ends the current life of the process as a stop would: drains the autorelease pool and runs
// engine::Lifecycle::shutdown() (every singleton torn down, the HTTP worker joined). The next
// getInstance() of anything starts a new life. The test programs' main calls it after each test.
void endLife();

// Installs the file writers' crash hook (foundation::AtomicFile) for this life: the next
// shutdown clears it, so a test that fails before clearing it does not break the ones after it.
// nullptr clears it at once.
void setCrashHook(foundation::AtomicFile::CrashHook hook);

// Touch injection at window points (y up), through the view as the platform would send them.
void touchDown(const Point& at, long id = 1);
void touchMove(const Point& to, long id = 1);
void touchUp(const Point& at, long id = 1);
void touchCancel(const Point& at, long id = 1);
// Down and up at one point, no frame in between.
void tap(const Point& at, long id = 1);
// Down at `from`, `steps` moves along the line, up at `to`; with framesPerStep > 0, that many
// frames run after each event.
void drag(const Point& from, const Point& to, int steps = 5, long id = 1, int framesPerStep = 0);
void backKey();

}  // namespace testing
}  // namespace engine
