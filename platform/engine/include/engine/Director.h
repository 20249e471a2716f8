#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"
#include "engine/Singleton.h"

namespace engine {

class ActionManager;
class BackKeyDispatcher;
class GLView;
class Node;
class RenderTarget;
class Scene;
class Scheduler;
class TouchDispatcher;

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

    // --- Scenes. Changes take effect at the start of the next frame. ---
    // The first scene.
    void runWithScene(Scene* scene);
    // The old scene exits, is cleaned up and released; the new one enters.
    void replaceScene(Scene* scene);
    // The old scene exits but stays on the stack; the new one enters.
    void pushScene(Scene* scene);
    // The top scene exits and is cleaned up; the one below enters again.
    void popScene();
    // The current scene; before the first frame, the scene given to runWithScene. Null when none.
    Scene* getRunningScene() const;
    unsigned getSceneCount() const { return static_cast<unsigned>(scenes_.size()); }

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
    ActionManager* getActionManager() const { return actionManager_; }
    TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_.get(); }
    BackKeyDispatcher* getBackKeyDispatcher() const { return backKeyDispatcher_.get(); }

    // --- Visit pass ---
    // The visible nodes of the last visit pass in draw order (for tests; the pointers are only
    // good while those nodes live).
    const std::vector<Node*>& getLastDrawOrder() const { return lastDrawOrder_; }
    // Render textures push themselves between begin() and end(); visits then go to the top target
    // instead of the frame's draw order.
    void pushRenderTarget(RenderTarget* target);
    void popRenderTarget(RenderTarget* target);
    RenderTarget* getCurrentRenderTarget() const;
    // Called by Node::visit.
    void recordVisit(Node* node);

    // The arrival number of a child being added (equal z keeps the order of arrival); counts
    // from 1 for every director.
    unsigned long nextOrderOfArrival() { return nextOrderOfArrival_++; }

    // Torn down by Lifecycle::shutdown(): the scenes exit and are released, the pool is drained,
    // then the services go.
    ~Director();

private:
    friend class Singleton<Director>;
    Director();
    void frame(bool drain);
    void calculateDeltaTime();
    void applySceneChanges();
    void enterScene(Scene* scene);
    void exitScene(Scene* scene, bool cleanup);

    enum class SceneOp { Run, Replace, Push, Pop };
    struct PendingScene {
        SceneOp op;
        RefPtr<Scene> scene;
    };

    RefPtr<GLView> view_;
    RefPtr<Scheduler> scheduler_;
    RefPtr<ActionManager> actionManager_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    std::unique_ptr<BackKeyDispatcher> backKeyDispatcher_;
    std::vector<RefPtr<Scene>> scenes_;  // the running scene is the last
    std::vector<PendingScene> pendingScenes_;
    Scene* firstScene_ = nullptr;  // not retained; given to runWithScene, not yet entered
    std::vector<Node*> drawOrder_;
    std::vector<Node*> lastDrawOrder_;
    std::vector<RenderTarget*> renderTargets_;
    float contentScaleFactor_ = 1;
    double animationInterval_ = 1.0 / 60;
    bool animationStopped_ = false;
    bool paused_ = false;
    bool nextDeltaZero_ = true;
    int64_t lastFrameMicros_ = 0;
    float deltaTime_ = 0;
    uint64_t totalFrames_ = 0;
    unsigned purgeCount_ = 0;
    unsigned long nextOrderOfArrival_ = 1;
    int nextPurgerId_ = 1;
    std::vector<std::pair<int, std::function<void()>>> purgers_;
};

}  // namespace engine
