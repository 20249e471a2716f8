#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Object.h"

namespace engine {

class GLView;
class Scheduler;

// The director: owns the frame loop and the engine's per-director services.
//
// One frame (mainLoop), in order:
//   1. dt = clock now - last frame (0 on the first frame and after resume(), never negative);
//   2. a pending scene change is applied;
//   3. the scheduler runs (per-frame updates by priority, the action manager first, then the
//      interval timers), unless the director is paused;
//   4. the visit pass over the running scene records the draw order;
//   5. the frame counter goes up by one;
//   6. the autorelease pool is drained.
class Director {
public:
    static Director* getInstance();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }

    // The window in points (the view's design policy applied), (0, 0) without a view.
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return contentScaleFactor_; }

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }

    // One frame. Returns at once while the animation is stopped.
    void mainLoop();
    // The same pass without the pool drain.
    void drawScene();

    void stopAnimation();
    void startAnimation();
    bool isAnimationStopped() const { return animationStopped_; }

    // While paused, timers and actions do not advance; the next dt after resume() is 0.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // Frames completed since start.
    uint64_t getTotalFrames() const { return totalFrames_; }
    // The dt of the current (or last) frame.
    float getDeltaTime() const { return deltaTime_; }

    // Caches (textures, sprite frames, fonts, animations) register a purge function here;
    // purgeCachedData() calls them in registration order. Each drops only what no live node uses.
    int addCachePurger(std::function<void()> purger);
    void removeCachePurger(int id);
    void purgeCachedData();
    unsigned getPurgeCount() const { return purgeCount_; }

    // Re-created surface: only recorded.
    void resetGLDefaults();

    Scheduler* getScheduler() const { return scheduler_; }

private:
    Director();
    void frame(bool drain);
    void calculateDeltaTime();

    GLView* view_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    float contentScaleFactor_ = 1;
    double animationInterval_ = 1.0 / 60;
    bool animationStopped_ = false;
    bool paused_ = false;
    bool nextDeltaZero_ = true;
    int64_t lastFrameMicros_ = 0;
    float deltaTime_ = 0;
    uint64_t totalFrames_ = 0;
    unsigned purgeCount_ = 0;
    int nextPurgerId_ = 1;
    std::vector<std::pair<int, std::function<void()>>> purgers_;
};

}  // namespace engine
