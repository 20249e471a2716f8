/*
 * Scrolls a container node behind a window of viewSize_, with the container's position as the
 * scroll offset. Drags, offset animations and coasting all move it through moveContainer(), which
 * also tells the delegate. scrollStep() is the single scheduled step behind both animation and
 * coasting, and stopScrolling() ends either. Children added to the view go into the container, so
 * the container must be set up first.
 */
#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Array.h"
#include "engine/Director.h"
#include "engine/Draw.h"
#include "engine/TouchDispatcher.h"
#include "engine/standin/Create.h"

namespace engine {

ScrollView* ScrollView::create() { return create(Size(200, 200), nullptr); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView();
    return createAutoreleased(view, view->initWithViewSize(viewSize, container));
}

ScrollView::~ScrollView() = default;

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    if (!touches_) {
        touches_ = Array::create();
    }
    if (!container) {
        container = Layer::create();
        container->setContentSize(Size());
    }
    setContainer(container);
    setViewSize(viewSize);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setContainer(Node* container) {
    // A node that already has a parent is ignored, so the caller must detach it before handing it
    // over.
    if (!container || container == container_ || container->getParent()) return;
    if (container_) Node::removeChild(container_, true);
    container_ = container;
    container_->ignoreAnchorPointForPosition(false);
    // With the anchor at the origin, the position is the container's bottom left corner, which the
    // offset limits assume.
    container_->setAnchorPoint(Point());
    container_->setPosition(Point());
    Node::addChild(container_, 0, container_->getTag());
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    Node::setContentSize(size);
}

void ScrollView::setContainerSize(const Size& size) {
    if (container_) container_->setContentSize(size);
}

Size ScrollView::getContainerSize() const { return container_ ? container_->getContentSize() : Size(); }

Point ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Point(); }

Point ScrollView::minContainerOffset() const {
    if (!container_) return Point();
    const Size c = container_->getContentSize();
    // The offset at which the far edges meet: a view of 200 gives -300 for content of 500, and 100
    // for content of 100.
    return Point(viewSize_.width - c.width * container_->getScaleX(),
                 viewSize_.height - c.height * container_->getScaleY());
}

Point ScrollView::maxContainerOffset() const { return Point(); }

Point ScrollView::clampOffset(const Point& offset) const {
    const Point lo = minContainerOffset();
    // Content larger than the view may move between the far edge and 0, so 500 in 200 allows -300
    // to 0. Smaller content is pinned: horizontally to 0, the left edge, and vertically to the
    // positive limit, so a height of 100 in 200 sits at 100, against the top.
    const float xLo = std::min(lo.x, 0.0f), xHi = 0;
    const float yLo = lo.y, yHi = std::max(lo.y, 0.0f);
    return Point(std::max(xLo, std::min(xHi, offset.x)), std::max(yLo, std::min(yHi, offset.y)));
}

void ScrollView::moveContainer(const Point& offset) {
    if (!container_) return;
    container_->setPosition(offset);
    didScroll();
}

void ScrollView::didScroll() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Point& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    stopScrolling();
    // A bounceable view takes the offset as given, even outside the limits.
    moveContainer(bounceable_ ? offset : clampOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Point& offset, float duration) {
    stopScrolling();
    const Point target = bounceable_ ? offset : clampOffset(offset);
    // Also keeps a zero or NaN duration away from the division in scrollStep().
    if (!(duration > 0)) {
        moveContainer(target);
        return;
    }
    animating_ = true;
    animationFrom_ = getContentOffset();
    animationTo_ = target;
    animationDuration_ = duration;
    animationElapsed_ = 0;
    startStepping();
}

void ScrollView::relocateContainer(bool animated) {
    const Point offset = getContentOffset();
    const Point inside = clampOffset(offset);
    if (inside == offset) return;
    if (animated)
        setContentOffsetInDuration(inside, kAnimationDuration);
    else
        setContentOffset(inside, false);
}

// An interval of 0 makes the step run every frame.
void ScrollView::startStepping() { schedule(handler(&ScrollView::scrollStep), 0); }

void ScrollView::stopScrolling() {
    animating_ = coasting_ = false;
    unschedule(handler(&ScrollView::scrollStep));
}

// One frame of an offset animation or of coasting.
void ScrollView::scrollStep(float dt) {
    if (animating_) {
        animationElapsed_ += dt;
        const float t = std::min(1.0f, animationElapsed_ / animationDuration_);
        const Point to = animationTo_;
        const bool done = t >= 1;
        // The animation is closed before the container moves, because the delegate is called from
        // there and may start a new one, which must not be cancelled afterwards.
        if (done) {
            animating_ = false;
            unschedule(handler(&ScrollView::scrollStep));
        }
        // The last step uses the target itself, so rounding in the interpolation cannot leave the
        // container slightly off.
        moveContainer(done ? to : animationFrom_ + (to - animationFrom_) * t);
        return;
    }
    if (!coasting_) {
        unschedule(handler(&ScrollView::scrollStep));
        return;
    }
    // velocity_ is a distance per frame, not per second, so dt plays no part in coasting.
    const Point offset = getContentOffset() + velocity_;
    const Point inside = clampOffset(offset);
    moveContainer(bounceable_ ? offset : inside);
    velocity_ = velocity_ * kDeceleration;
    // Past a limit (or stopped at it) coasting ends, and the container settles inside.
    if (velocity_.getLength() < kMinCoastSpeed || inside != offset) {
        coasting_ = false;
        unschedule(handler(&ScrollView::scrollStep));
        // Starts a new animation only if the container lies outside the limits; otherwise nothing
        // is left scheduled, as the step was removed just before.
        relocateContainer(true);
    }
}

void ScrollView::clearTouchState() {
    touches_->removeAllObjects();
    dragging_ = touchMoved_ = false;
}

void ScrollView::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addHandler(this, 0, false);
}

bool ScrollView::touchBegan(Touch* touch, Event*) {
    if (!isVisibleOnScreen() || !isTouchEnabled()) return false;
    if (touches_->containsObject(touch)) return true;
    // A third finger is refused.
    if (touches_->count() >= 2) return false;
    const Point p = convertTouchToNodeSpace(touch);
    if (!Rect(Point(), viewSize_).containsPoint(p)) return false;
    touches_->addObject(touch);
    if (touches_->count() == 1) {
        // Putting a finger down catches a container that is coasting or animating.
        stopScrolling();
        touchPoint_ = touchStart_ = p;
        dragging_ = true;
        touchMoved_ = false;
        velocity_ = Point();
    } else {
        dragging_ = false;  // two fingers: no drag (zooming is not supported)
    }
    return true;
}

void ScrollView::touchMoved(Touch* touch, Event*) {
    // Once a second finger has landed, dragging_ stays false, so the finger that remains cannot
    // drag until all are lifted and a new touch begins.
    if (!touches_->containsObject(touch) || touches_->count() != 1 || !dragging_) return;
    const Point p = convertTouchToNodeSpace(touch);
    if (!p.isValid()) return;
    Point delta = p - touchPoint_;
    touchPoint_ = p;
    Point travel = p - touchStart_;
    if (direction_ == ScrollDirection::Horizontal) {
        // The locked axis is removed from the travel too, so movement across the scroll direction
        // does not count towards the threshold.
        delta.y = 0;
        travel.y = 0;
    } else if (direction_ == ScrollDirection::Vertical) {
        delta.x = 0;
        travel.x = 0;
    }
    if (!touchMoved_) {
        // touchPoint_ has already moved on, so the distance covered below the threshold is not
        // made up later and the container does not jump.
        if (travel.getLength() <= kMoveThreshold) return;
        touchMoved_ = true;
    }
    // The view's own space: a scaled view moves its container by the same visual amount.
    const Point offset = getContentOffset() + delta;
    // The latest move alone sets the speed with which coasting begins.
    velocity_ = delta;
    moveContainer(bounceable_ ? offset : clampOffset(offset));
}

void ScrollView::touchEnded(Touch* touch, Event*) {
    if (!touches_->containsObject(touch)) return;
    touches_->removeObject(touch);
    if (touches_->count() == 0) {
        // Only a real drag that was still fast enough at its last move coasts. Otherwise the
        // container slides back inside its limits, if it is outside them.
        if (touchMoved_ && velocity_.getLength() >= kMinCoastSpeed) {
            coasting_ = true;
            startStepping();
        } else {
            relocateContainer(true);
        }
    }
    dragging_ = false;
    touchMoved_ = false;
}

void ScrollView::touchCancelled(Touch* touch, Event*) {
    if (!touches_->containsObject(touch)) return;
    touches_->removeObject(touch);
    dragging_ = false;
    touchMoved_ = false;
}

void ScrollView::addChild(Node* child, int zOrder, int tag) {
    // The container itself has to be added to the view, as do children that arrive before there is
    // a container.
    if (container_ && child != container_)
        container_->addChild(child, zOrder, tag);
    else
        Node::addChild(child, zOrder, tag);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // Only direct children of the container are handed on; the container itself is removed from
    // the view.
    if (container_ && child && child->getParent() == container_)
        container_->removeChild(child, cleanup);
    else
        Node::removeChild(child, cleanup);
}

void ScrollView::visit() {
    if (!visible_) return;
    if (!clipping_) {
        Node::visit();
        return;
    }
    const AffineTransform world = nodeToWorldTransform();
    const Rect area = world.apply(Rect(Point(), viewSize_));
    // The scissor spans the whole visit, so the container and everything under it are cut to the
    // view.
    gl::enableScissor(area.origin.x, area.origin.y, area.size.width, area.size.height);
    Node::visit();
    gl::disableScissor();
}

}  // namespace engine
