/*
 * Runs the frame loop and owns the scene stack, scheduler, action manager and dispatchers. Scene
 * calls only queue a change; the next frame applies the queue before it updates the scheduler and
 * visits the top scene. Nodes visited meanwhile report through recordVisit to the innermost render
 * target or to the frame's draw order. Stopping the animation halts mainLoop entirely, while
 * pausing skips only the scheduler.
 */
#include "engine/Director.h"

#include <algorithm>

#include "engine/ActionManager.h"
#include "engine/BackKeyDispatcher.h"
#include "engine/Clock.h"
#include "engine/GL.h"
#include "engine/GLView.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TouchDispatcher.h"
#include "engine/standin/Log.h"

namespace engine {

namespace {
Singleton<Director> gDirector("Director");
}  // namespace

Director* Director::getInstance() { return gDirector.get(); }

Director::Director() {
    scheduler_ = RefPtr<Scheduler>::adopt(new Scheduler());
    actionManager_ = RefPtr<ActionManager>::adopt(new ActionManager());
    touchDispatcher_.reset(new TouchDispatcher());
    backKeyDispatcher_.reset(new BackKeyDispatcher());
    // Actions advance through the scheduler, so pausing the director holds them too.
    scheduler_->scheduleUpdateForTarget(actionManager_, Scheduler::kPrioritySystem, false);
}

Director::~Director() {
    pendingScenes_.clear();
    firstScene_ = nullptr;
    // Top scene first, as popping them would.
    while (!scenes_.empty()) {
        // Off the stack before its exit callbacks run, but held here until they are done.
        RefPtr<Scene> scene = std::move(scenes_.back());
        scenes_.pop_back();
        if (scene->isRunning()) exitScene(scene, true);
    }
    // What the last frame autoreleased goes while the scheduler and dispatchers can still be
    // told (a node's destructor unschedules itself).
    AutoreleasePool::current()->drain();
    scheduler_->unscheduleUpdateForTarget(actionManager_);
    // A running action may hold the last reference to its node (a layer whose fade-out removes
    // it): the actions go while the node's destructor can still reach the dispatchers.
    actionManager_->removeAllActions();
    // Dropping the actions may have autoreleased more objects; they must go while the dispatchers
    // still exist.
    AutoreleasePool::current()->drain();
    touchDispatcher_.reset();
    backKeyDispatcher_.reset();
    actionManager_.reset();
    scheduler_.reset();
    view_.reset();
}

// --- Scenes ---

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // firstScene_ catches a second call made before the first frame, when the stack is still
    // empty.
    if (!scenes_.empty() || firstScene_) {
        log(LogLevel::Warning, "Director: runWithScene with a scene already running; use replaceScene");
        return;
    }
    pendingScenes_.push_back({SceneOp::Run, scene});
    // Lets getRunningScene answer before the change is applied.
    firstScene_ = scene;
}

// With an empty stack this acts like a run, since both share one path when applied.
void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    pendingScenes_.push_back({SceneOp::Replace, scene});
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    pendingScenes_.push_back({SceneOp::Push, scene});
}

// The depth is checked when the pop is applied, as changes queued ahead of it may alter the stack.
void Director::popScene() { pendingScenes_.push_back({SceneOp::Pop, nullptr}); }

// Queued replacements and pushes do not show here until a frame applies them.
Scene* Director::getRunningScene() const {
    if (!scenes_.empty()) return scenes_.back();
    return firstScene_;
}

void Director::enterScene(Scene* scene) {
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

// Without cleanup the scene is only covered and can be entered again, as a push needs.
void Director::exitScene(Scene* scene, bool cleanup) {
    scene->onExitTransitionDidStart();
    scene->onExit();
    if (cleanup) scene->cleanup();
}

void Director::applySceneChanges() {
    while (!pendingScenes_.empty()) {
        // Taken off the queue before its callbacks run, so they may queue further changes; the
        // loop applies those in the same frame.
        PendingScene change = std::move(pendingScenes_.front());
        pendingScenes_.erase(pendingScenes_.begin());
        switch (change.op) {
            case SceneOp::Run:
            case SceneOp::Replace:
                if (!scenes_.empty()) {
                    RefPtr<Scene> old = std::move(scenes_.back());
                    scenes_.pop_back();
                    // Replacing a scene with itself neither exits it here nor enters it again
                    // below, as it is still running.
                    if (old != change.scene) exitScene(old, true);
                }
                firstScene_ = nullptr;
                scenes_.push_back(change.scene);
                if (!change.scene->isRunning()) enterScene(change.scene);
                break;
            case SceneOp::Push:
                if (!scenes_.empty()) exitScene(scenes_.back(), false);
                firstScene_ = nullptr;
                scenes_.push_back(change.scene);
                enterScene(change.scene);
                break;
            case SceneOp::Pop:
                // The last scene cannot be popped.
                if (scenes_.size() < 2) {
                    log(LogLevel::Warning, "Director: popScene with no scene below; ignored");
                    break;
                }
                RefPtr<Scene> top = std::move(scenes_.back());
                scenes_.pop_back();
                exitScene(top, true);
                // Releases the popped scene before the one below enters, so if this was the last
                // reference its destructor runs first.
                top.reset();
                enterScene(scenes_.back());
                break;
        }
    }
}

void Director::setOpenGLView(GLView* view) { view_ = view; }

Size Director::getWinSize() const { return view_ ? view_->getWinSize() : Size::ZERO; }

Size Director::getWinSizeInPixels() const { return getWinSize() * contentScaleFactor_; }

void Director::setContentScaleFactor(float factor) {
    // Zero or negative factors are ignored and the old one stays.
    if (factor > 0) contentScaleFactor_ = factor;
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) animationInterval_ = seconds;
}

void Director::calculateDeltaTime() {
    int64_t now = Clock::get()->monotonicMicros();
    if (nextDeltaZero_) {
        deltaTime_ = 0;
        nextDeltaZero_ = false;
    } else {
        // Microseconds to seconds: 16667 gives about 0.0167. A clock that steps back gives 0, not
        // a negative step.
        deltaTime_ = std::max<float>(0, static_cast<float>(now - lastFrameMicros_) / 1e6f);
    }
    // Updated even while paused or when the delta is forced to zero, so the next frame measures
    // from this one.
    lastFrameMicros_ = now;
}

void Director::frame(bool drain) {
    calculateDeltaTime();
    // Before the scheduler, so a new scene is entered in time for this frame's update.
    applySceneChanges();
    if (!paused_) scheduler_->update(deltaTime_);
    drawOrder_.clear();
    if (!scenes_.empty()) {
        RefPtr<Scene> scene = scenes_.back();  // a visit may replace it
        scene->visit();
    }
    // lastDrawOrder_ thus holds a finished frame, while drawOrder_ is refilled by the next one.
    lastDrawOrder_.swap(drawOrder_);
    ++totalFrames_;
    if (drain) AutoreleasePool::current()->drain();
}

void Director::mainLoop() {
    if (animationStopped_) return;
    frame(true);
}

// Draws even while the animation is stopped, and leaves autoreleased objects alone so the caller
// can go on using them.
void Director::drawScene() { frame(false); }

void Director::stopAnimation() { animationStopped_ = true; }

void Director::startAnimation() {
    if (!animationStopped_) return;
    animationStopped_ = false;
    // The time spent stopped is not one long frame.
    nextDeltaZero_ = true;
}

void Director::pause() { paused_ = true; }

void Director::resume() {
    // Resuming when not paused must not zero the next frame's delta.
    if (!paused_) return;
    paused_ = false;
    nextDeltaZero_ = true;
}

int Director::addCachePurger(std::function<void()> purger) {
    // Ids count up and are not positions, so removing one purger leaves the others' ids valid.
    int id = nextPurgerId_++;
    purgers_.emplace_back(id, std::move(purger));
    return id;
}

void Director::removeCachePurger(int id) {
    purgers_.erase(std::remove_if(purgers_.begin(), purgers_.end(),
                                  [id](const std::pair<int, std::function<void()>>& p) { return p.first == id; }),
                   purgers_.end());
}

void Director::purgeCachedData() {
    ++purgeCount_;
    // A purger removed during the pass still runs this time, and one added waits for the next.
    auto purgers = purgers_;  // a purger may register or remove others
    for (auto& p : purgers)
        if (p.second) p.second();
}

void Director::pushRenderTarget(RenderTarget* target) {
    if (target) renderTargets_.push_back(target);
}

void Director::popRenderTarget(RenderTarget* target) {
    auto it = std::find(renderTargets_.rbegin(), renderTargets_.rend(), target);
    // Erases the innermost match, wherever it stands, and nothing if there is none. A reverse
    // iterator's base points one past its element, hence the step: for A, B, A, popping A removes
    // the last.
    if (it != renderTargets_.rend()) renderTargets_.erase(std::next(it).base());
}

RenderTarget* Director::getCurrentRenderTarget() const {
    return renderTargets_.empty() ? nullptr : renderTargets_.back();
}

// While a render target is pushed, visits go to it and stay out of the frame's draw order.
void Director::recordVisit(Node* node) {
    if (!renderTargets_.empty())
        renderTargets_.back()->recordVisit(node);
    else
        drawOrder_.push_back(node);
}

void Director::resetGLDefaults() { gl::recordSurfaceCall("Director::resetGLDefaults"); }

}  // namespace engine
