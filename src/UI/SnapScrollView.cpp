/*
 * Scrolls a container in whole pages along one axis and, when a drag ends, slides to the
 * neighbouring page or back to the same one. The current page index is the state that matters: a
 * release changes it by at most one, and the container's resting position is computed from it.
 * Page count and size must be stored before a page is clamped or positioned. The second class
 * builds the container out of page nodes and passes the plain hooks on to versions that also
 * receive the page and its index.
 */
#include "UI/SnapScrollView.h"

#include "App/Create.h"

#include <algorithm>
#include <cmath>

#include "engine/Actions.h"
#include "engine/Array.h"
#include "engine/Director.h"
#include "engine/Layer.h"

using engine::Point;
using engine::ScrollDirection;
using engine::Size;

namespace {

Size windowSize() { return engine::Director::getInstance()->getWinSize(); }

}  // namespace

SnapScrollView* SnapScrollView::create(engine::Node* container, float pageSize, int numPages, int startPage,
                                       ScrollDirection direction, float moveThreshold, bool fastSnap) {
    return created(new SnapScrollView(), &SnapScrollView::initWithContainer, container, pageSize, numPages, startPage,
                   direction, moveThreshold, fastSnap);
}

bool SnapScrollView::initWithContainer(engine::Node* container, float pageSize, int numPages, int startPage,
                                       ScrollDirection direction, float moveThreshold, bool fastSnap) {
    const Size win = windowSize();
    if (!ScrollView::initWithViewSize(win, nullptr)) return false;
    // A single page has nowhere to go, so it does not bounce.
    setBounceable(numPages > 1);
    setDirection(direction);
    setPosition(Point());
    setContentOffset(Point(), false);
    // The resting position is defined for these two directions only, so anything else fails here,
    // before the container is taken over.
    if (direction != ScrollDirection::Horizontal && direction != ScrollDirection::Vertical) return false;
    // A node can have only one parent, so a container already placed elsewhere is refused.
    if (!container || container->getParent()) return false;
    setContainer(container);
    const float length = static_cast<float>(numPages) * pageSize;
    // Three horizontal pages of 320 make a container 960 wide and one window high; vertical pages
    // swap the roles.
    setContainerSize(direction == ScrollDirection::Horizontal ? Size(length, win.height) : Size(win.width, length));

    numPages_ = numPages;
    pageSize_ = pageSize;
    moveThreshold_ = moveThreshold;
    fastSnap_ = fastSnap;
    // Needs numPages_ from above: with the count still 0, any start page would become page 0. The
    // beginAtItem call below runs during init, so an override can rely on the container, count and
    // position but not on anything its own class sets up afterwards.
    currentPage_ = clampPage(startPage);
    container_->setPosition(getPositionOfCurrentPage());
    beginAtItem();
    return true;
}

// With 3 pages, 7 becomes 2 and -1 becomes 0. With no pages the upper bound is -1, and the outer
// max lifts it to 0.
int SnapScrollView::clampPage(int n) const { return std::max(0, std::min(n, numPages_ - 1)); }

Point SnapScrollView::getPositionOfCurrentPage() const {
    if (direction_ == ScrollDirection::Horizontal) return Point(-pageSize_ * static_cast<float>(currentPage_), 0);
    // Page 0 is at the top of the container, while y grows upwards from the bottom. With a window
    // 480 high and 3 pages of 400, page 0 gives 480 - 1200 = -720 and page 2 gives 480 - 400 = 80;
    // either way the page's top edge meets the window's.
    if (direction_ == ScrollDirection::Vertical)
        return Point(0, windowSize().height - pageSize_ * static_cast<float>(numPages_ - currentPage_));
    return Point();
}

void SnapScrollView::startAtPageNum(int n) {
    currentPage_ = clampPage(n);
    if (container_) {
        // Otherwise a running slide would carry the container off to its old target after the
        // jump.
        container_->stopActionByTag(kSnapActionTag);
        container_->setPosition(getPositionOfCurrentPage());
    }
    beginAtItem();
}

// Expects currentPage_ to be set already, and only brings the container to it. Starting a new
// slide drops the old one together with its callback, so an interrupted slide does not report a
// stop.
void SnapScrollView::moveToCurrentPage() {
    if (!container_) return;
    container_->stopActionByTag(kSnapActionTag);
    engine::Action* snap = engine::Sequence::create(
        engine::MoveTo::create(fastSnap_ ? kFastSnapDuration : kSnapDuration, getPositionOfCurrentPage()),
        engine::CallFunc::create(this, engine::handler(&SnapScrollView::snapFinished)), nullptr);
    snap->setTag(kSnapActionTag);
    container_->runAction(snap);
}

void SnapScrollView::snapFinished() { stoppedAtItem(); }

bool SnapScrollView::touchBegan(engine::Touch* touch, engine::Event* event) {
    const bool taken = ScrollView::touchBegan(touch, event);
    if (isVisible()) {
        // Taken in the view's own space, which the sliding container does not affect. Another
        // finger coming down starts the measurement again from its own point.
        touchBeganPoint_ = convertTouchToNodeSpace(touch);
        touchMovedPoint_ = touchBeganPoint_;
        moveDelta_ = 0;
        firstMove_ = true;
    }
    return taken;
}

void SnapScrollView::touchMoved(engine::Touch* touch, engine::Event* event) {
    ScrollView::touchMoved(touch, event);
    if (!isVisible()) return;
    // Runs once per touch, at its first move, so a press without movement does not report a drag.
    // The page index has not changed yet, so the hook sees the page being left.
    if (firstMove_) {
        if (container_) container_->stopActionByTag(kSnapActionTag);
        beginToScroll();
        firstMove_ = false;
    }
    touchMovedPoint_ = convertTouchToNodeSpace(touch);
    // The vertical difference is taken the other way round, so that a negative value means the
    // next page on both axes: a finger going up from y = 100 to 180 gives -80, like one going 80
    // to the left.
    if (direction_ == ScrollDirection::Horizontal)
        moveDelta_ = touchMovedPoint_.x - touchBeganPoint_.x;
    else if (direction_ == ScrollDirection::Vertical)
        moveDelta_ = touchBeganPoint_.y - touchMovedPoint_.y;
}

// Replaces the scroll view's own handling of a release, which is not called, and therefore empties
// the touch set and resets the drag flags itself.
void SnapScrollView::touchEnded(engine::Touch* touch, engine::Event*) {
    if (!isVisible()) return;
    if (touches_->containsObject(touch)) {
        if (touches_->count() == 1 && isTouchMoved()) {
            // With a threshold of 60, -61 moves on one page and -60 does not. On the last page a
            // longer drag leaves the index alone too, and the slide below brings the page back.
            if (std::fabs(moveDelta_) > moveThreshold_) {
                if (moveDelta_ < 0 && currentPage_ < numPages_ - 1)
                    ++currentPage_;
                else if (moveDelta_ > 0 && currentPage_ > 0)
                    --currentPage_;
            }
            moveToCurrentPage();
        }
        // Any other finger is forgotten with this one, so lifting it later starts no second slide.
        touches_->removeAllObjects();
    }
    if (touches_->count() == 0) {
        dragging_ = false;
        touchMoved_ = false;
    }
}

// --- SnapScrollView_Pages ---

SnapScrollView_Pages* SnapScrollView_Pages::create(engine::Array* pages, float pageSize, int startPage,
                                                   ScrollDirection direction, float moveThreshold, bool fastSnap) {
    return created(new SnapScrollView_Pages(), &SnapScrollView_Pages::initWithPages, pages, pageSize, startPage,
                   direction, moveThreshold, fastSnap);
}

bool SnapScrollView_Pages::initWithPages(engine::Array* pages, float pageSize, int startPage, ScrollDirection direction,
                                         float moveThreshold, bool fastSnap) {
    if (!pages || pages->count() == 0) return false;
    engine::Node* container = constructContainer(pages, pageSize, direction);
    if (!container) return false;
    // Set before initWithContainer, because that already calls the beginAtItem hook, and an
    // override asking for the pages would otherwise get an empty list. It goes back to 0 if the
    // setup fails.
    numPageLayers_ = static_cast<int>(pages->count());
    if (!initWithContainer(container, pageSize, numPageLayers_, startPage, direction, moveThreshold, fastSnap)) {
        numPageLayers_ = 0;
        return false;
    }
    return true;
}

engine::Node* SnapScrollView_Pages::constructContainer(engine::Array* pages, float pageSize,
                                                       ScrollDirection direction) {
    if (!pages) return nullptr;
    engine::Layer* layer = engine::Layer::create();
    if (!layer) return nullptr;
    const unsigned count = pages->count();
    for (unsigned i = 0; i < count; ++i) {
        auto* page = dynamic_cast<engine::Node*>(pages->objectAtIndex(i));
        // A skipped entry leaves its place and tag empty but still counts as a page, so the view
        // can come to rest on a blank one.
        if (!page) continue;
        // Vertical pages are stacked from the top down to match getPositionOfCurrentPage: of 3
        // pages of 480, page 0 lies at y = 960 and page 2 at 0, and in a window 480 high a
        // container at -960 shows page 0.
        if (direction == ScrollDirection::Horizontal)
            page->setPosition(Point(static_cast<float>(i) * pageSize, 0));
        else if (direction == ScrollDirection::Vertical)
            page->setPosition(Point(0, static_cast<float>(count - 1 - i) * pageSize));
        layer->addChild(page, 1, kPageTagBase + static_cast<int>(i));
    }
    layer->setAnchorPoint(Point());
    layer->setPosition(Point());
    return layer;
}

// Pages may be added as any node, but only a Layer is returned here; for another kind, or an index
// without a page, the result is null.
engine::Layer* SnapScrollView_Pages::getPage(int i) const {
    return container_ ? dynamic_cast<engine::Layer*>(container_->getChildByTag(kPageTagBase + i)) : nullptr;
}

engine::Layer* SnapScrollView_Pages::getCurrentPage() const { return getPage(currentPage_); }

// Leaves out the pages getPage cannot give, so the array can be shorter than the page count and
// its positions need not match page indexes.
engine::Array* SnapScrollView_Pages::getAllPages() const {
    engine::Array* all = engine::Array::createWithCapacity(static_cast<unsigned>(std::max(numPageLayers_, 0)));
    for (int i = 0; i < numPageLayers_; ++i)
        if (engine::Layer* page = getPage(i)) all->addObject(page);
    return all;
}

// Goes by the current index and not by what is on screen: during a slide the page being left is
// already in this list, though still partly visible.
engine::Array* SnapScrollView_Pages::getNotInViewPages() const {
    engine::Array* others = engine::Array::createWithCapacity(static_cast<unsigned>(std::max(numPageLayers_, 0)));
    for (int i = 0; i < numPageLayers_; ++i)
        if (i != currentPage_)
            if (engine::Layer* page = getPage(i)) others->addObject(page);
    return others;
}

// These three look the page up at the moment of the call, so a drag reports the page it starts
// from and a finished slide the one it reached. The page can be null while the index is valid.
void SnapScrollView_Pages::beginToScroll() { beginToScroll(getCurrentPage(), currentPage_); }
void SnapScrollView_Pages::stoppedAtItem() { stoppedAtItem(getCurrentPage(), currentPage_); }
void SnapScrollView_Pages::beginAtItem() { beginAtItem(getCurrentPage(), currentPage_); }
