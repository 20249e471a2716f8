/*
 * Converts between frame coordinates, where y runs down from the top, and window coordinates,
 * where y runs up from the bottom, and passes touches and the back key to the Director's
 * dispatchers. The window size follows from frame size, design size and policy, and both scales
 * follow from it. A Touch stays in touches_ under its id from Began until Ended or Cancelled.
 */
#include "engine/GLView.h"

#include "engine/BackKeyDispatcher.h"
#include "engine/Director.h"
#include "engine/TouchDispatcher.h"
#include "engine/standin/Create.h"

namespace engine {

GLView* GLView::create(const std::string& name) {
    GLView* view = new GLView();
    view->name_ = name;
    return createAutoreleased(view, true);
}

GLView::~GLView() = default;

void GLView::setFrameSize(float width, float height) { frameSize_ = Size(width, height); }

void GLView::setDesignSize(float width, float height, ResolutionPolicy policy) {
    // Written as a negated test so that NaN is refused too; the earlier design size then stays.
    if (!(width > 0) || !(height > 0)) return;
    designSize_ = Size(width, height);
    policy_ = policy;
    hasDesign_ = true;
}

Size GLView::getWinSize() const {
    if (!hasDesign_) return frameSize_;
    const float fw = frameSize_.width, fh = frameSize_.height;
    switch (policy_) {
        case ResolutionPolicy::FixedWidth:
            // The height follows the frame's shape: a 320x480 design on a 640x1136 frame gives
            // 320x568, a scale of 2 on both axes.
            if (fw > 0) return Size(designSize_.width, fh * designSize_.width / fw);
            break;
        case ResolutionPolicy::FixedHeight:
            if (fh > 0) return Size(fw * designSize_.height / fh, designSize_.height);
            break;
        default:
            break;
    }
    // Reached by the other policies, and by a frame without a usable size, which would otherwise
    // be a divisor of zero.
    return designSize_;
}

float GLView::getScaleX() const {
    Size win = getWinSize();
    return win.width > 0 ? frameSize_.width / win.width : 1;
}

float GLView::getScaleY() const {
    Size win = getWinSize();
    return win.height > 0 ? frameSize_.height / win.height : 1;
}

Point GLView::frameToWindow(float x, float y) const {
    Size win = getWinSize();
    return Point(x / getScaleX(), win.height - y / getScaleY());
}

Point GLView::windowToFrame(const Point& p) const {
    Size win = getWinSize();
    return Point(p.x * getScaleX(), (win.height - p.y) * getScaleY());
}

void GLView::injectTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
    std::vector<Touch*> batch;
    std::vector<RefPtr<Touch>> finished;  // kept until the dispatch is over
    for (const TouchPoint& p : points) {
        const Point location = frameToWindow(p.x, p.y);
        auto found = touches_.find(p.id);
        if (phase == TouchPhase::Began) {
            if (found != touches_.end()) {
                // A second Began for a held id replaces the old Touch, which gets no event of its
                // own.
                finished.push_back(std::move(found->second));
                touches_.erase(found);
            }
            Touch* touch = Touch::create(p.id, location);
            touches_[p.id] = touch;
            batch.push_back(touch);
            continue;
        }
        if (found == touches_.end()) continue;
        Touch* touch = found->second;
        touch->moveTo(location);
        batch.push_back(touch);
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            // The id is free before the dispatch starts, while this reference keeps the Touch
            // alive for the raw pointer in the batch.
            finished.push_back(std::move(found->second));
            touches_.erase(found);
        }
    }
    if (!batch.empty()) Director::getInstance()->getTouchDispatcher()->dispatch(phase, batch);
}

void GLView::injectBackKey() { Director::getInstance()->getBackKeyDispatcher()->dispatchBackKey(); }

Point Touch::getLocationInView() const {
    GLView* view = Director::getInstance()->getOpenGLView();
    const float height = view ? view->getWinSize().height : 0;
    return Point(location_.x, height - location_.y);
}

}  // namespace engine
