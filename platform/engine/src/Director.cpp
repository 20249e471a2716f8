#include "engine/Director.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/GL.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace engine {

Director* Director::getInstance() {
    static Director* director = new Director();
    return director;
}

Director::Director() { scheduler_ = new Scheduler(); }

void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

Size Director::getWinSize() const { return view_ ? view_->getWinSize() : Size::ZERO; }

Size Director::getWinSizeInPixels() const { return getWinSize() * contentScaleFactor_; }

void Director::setContentScaleFactor(float factor) {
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
        deltaTime_ = std::max<float>(0, static_cast<float>(now - lastFrameMicros_) / 1e6f);
    }
    lastFrameMicros_ = now;
}

void Director::frame(bool drain) {
    calculateDeltaTime();
    if (!paused_) scheduler_->update(deltaTime_);
    ++totalFrames_;
    if (drain) AutoreleasePool::current()->drain();
}

void Director::mainLoop() {
    if (animationStopped_) return;
    frame(true);
}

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
    if (!paused_) return;
    paused_ = false;
    nextDeltaZero_ = true;
}

int Director::addCachePurger(std::function<void()> purger) {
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
    auto purgers = purgers_;  // a purger may register or remove others
    for (auto& p : purgers)
        if (p.second) p.second();
}

void Director::resetGLDefaults() { gl::recordSurfaceCall("Director::resetGLDefaults"); }

}  // namespace engine
