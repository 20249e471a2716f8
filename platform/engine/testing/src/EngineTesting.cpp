/*
 * Drives the engine from tests without a real clock, window or touch screen. Time moves by
 * advancing the manual clock and then running the director's main loop, so each frame sees its new
 * time. Touches and the back key go through the director's view, and a 480 x 320 window is set up
 * when there is none.
 */
#include "engine/testing/EngineTesting.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Singleton.h"

namespace engine {
namespace testing {

std::shared_ptr<ManualClock> manualClock() {
    // The cast gives null when another kind of clock is installed.
    auto manual = std::dynamic_pointer_cast<ManualClock>(Clock::get());
    if (manual) return manual;
    return ManualClock::install();
}

void step(double dt) {
    manualClock()->advance(dt);
    Director::getInstance()->mainLoop();
}

// A count of 0 does nothing, which drag relies on with its default framesPerStep.
void runFrames(int n) {
    auto clock = manualClock();
    for (int i = 0; i < n; ++i) {
        clock->advance(kFrame);
        Director::getInstance()->mainLoop();
    }
}

void advance(double seconds) {
    auto clock = manualClock();
    const int64_t total = std::llround(seconds * 1e6);
    int64_t done = 0;
    for (int64_t k = 1; done < total; ++k) {
        // Each boundary is computed from k, so rounding errors do not add up: 16667, 33333, 50000
        // give steps of 16667, 16666 and 16667 microseconds. For advance(0.02) the second frame is
        // cut to the remaining 3333.
        int64_t next = std::min<int64_t>(total, std::llround(static_cast<double>(k) * 1e6 / 60));
        clock->advanceMicros(next - done);
        done = next;
        Director::getInstance()->mainLoop();
    }
}

void endLife() {
    // Drained before the shutdown, so pooled objects are released while the singletons still
    // exist.
    AutoreleasePool::current()->drain();
    Lifecycle::shutdown();
}

void setCrashHook(foundation::AtomicFile::CrashHook hook) {
    // The foundation sits below the engine and has no life cycle of its own: its reset is
    // registered here, once per life, where the hook is installed.
    static unsigned registeredFor = ~0u;
    // A second hook in the same life replaces the first without another shutdown entry. A null
    // hook needs no entry, as it clears the hook below.
    if (hook && registeredFor != Lifecycle::generation()) {
        registeredFor = Lifecycle::generation();
        Lifecycle::atShutdown("crash hook", [] { foundation::AtomicFile::setCrashHookForTests(nullptr); });
    }
    foundation::AtomicFile::setCrashHookForTests(std::move(hook));
}

GLView* setUpWindow(float frameWidth, float frameHeight, float designWidth, float designHeight) {
    GLView* view = GLView::create("test");
    view->setFrameSize(frameWidth, frameHeight);
    // Unless both sides are positive, the view keeps the design size it has.
    if (designWidth > 0 && designHeight > 0) view->setDesignSize(designWidth, designHeight, ResolutionPolicy::ShowAll);
    Director::getInstance()->setOpenGLView(view);
    return view;
}

namespace {

void inject(TouchPhase phase, const Point& at, long id) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) view = setUpWindow(480, 320);
    // Tests give window points, but the view takes touches in frame coordinates.
    Point frame = view->windowToFrame(at);
    view->injectTouches(phase, {TouchPoint{id, frame.x, frame.y}});
}

}  // namespace

void touchDown(const Point& at, long id) { inject(TouchPhase::Began, at, id); }
void touchMove(const Point& to, long id) { inject(TouchPhase::Moved, to, id); }
void touchUp(const Point& at, long id) { inject(TouchPhase::Ended, at, id); }
void touchCancel(const Point& at, long id) { inject(TouchPhase::Cancelled, at, id); }

void tap(const Point& at, long id) {
    touchDown(at, id);
    touchUp(at, id);
}

void drag(const Point& from, const Point& to, int steps, long id, int framesPerStep) {
    touchDown(from, id);
    runFrames(framesPerStep);
    for (int i = 1; i <= steps; ++i) {
        // The cast avoids integer division. From x = 0 to 100 in 5 steps the moves go to 20, 40,
        // 60, 80 and 100, so the last one already lies where the touch is lifted. With steps = 0
        // the loop, and with it the division, is skipped.
        touchMove(from + (to - from) * (static_cast<float>(i) / steps), id);
        runFrames(framesPerStep);
    }
    touchUp(to, id);
    runFrames(framesPerStep);
}

void backKey() {
    if (GLView* view = Director::getInstance()->getOpenGLView())
        view->injectBackKey();
    else
        setUpWindow(480, 320)->injectBackKey();
}

}  // namespace testing
}  // namespace engine
