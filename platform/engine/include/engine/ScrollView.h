#pragma once

#include "engine/Layer.h"

namespace engine {

class Array;
class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset.
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

// A window onto a larger container node. The view's content size is its view size; it is placed
// by its corner (anchor (0.5, 0.5) ignored), so the visible area is (0, 0)-(view size) in its own
// space. The content offset is the container's position; the drag limits are
// [viewSize - containerSize x scale, 0] on each axis (content smaller than the view stays pinned
// to the left and to the top). Touches: a targeted handler at priority 0 that does not swallow.
//  - began: accepted when the view and its ancestors are visible, touch input is on, the touch
//    lies in the visible area and fewer than two touches are tracked; a touch already tracked is
//    accepted again with no effect;
//  - moved: measured from the last point seen for the touch (a repeated move is zero); once the
//    travel along the allowed axes passes 7 points the drag is a move, and from then on the
//    container follows along the allowed axes, within the limits, or past them when bounceable;
//  - ended: the touch is forgotten (a second end does nothing); after a move the container
//    coasts with its last per-move velocity, decaying by 0.95 per frame until below 1 point per
//    frame (or past the limits), then relocates inside the limits in 0.15 s;
//  - cancelled: the touch is forgotten and the drag states cleared.
// Visits are clipped to the visible area (a scissor rectangle is recorded around them).
class ScrollView : public Layer {
public:
    static constexpr float kMoveThreshold = 7;
    static constexpr float kAnimationDuration = 0.15f;
    static constexpr float kDeceleration = 0.95f;
    static constexpr float kMinCoastSpeed = 1;

    // A 200 x 200 view.
    static ScrollView* create();
    // Without a container an empty layer of size 0 x 0 is made.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;
    bool init() override;
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    // The scrollable content size: the container's content size.
    void setContainerSize(const Size& size);
    Size getContainerSize() const;

    void setDirection(ScrollDirection direction) { direction_ = direction; }
    ScrollDirection getDirection() const { return direction_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool clipping) { clipping_ = clipping; }
    bool isClippingToBounds() const { return clipping_; }

    // Without bounce the offset is kept within the limits. Animated: over 0.15 s.
    void setContentOffset(const Point& offset, bool animated = false);
    Point getContentOffset() const;
    void setContentOffsetInDuration(const Point& offset, float duration);
    Point minContainerOffset() const;
    Point maxContainerOffset() const;
    // Moves the container inside the limits.
    void relocateContainer(bool animated);
    bool isScrolling() const { return animating_ || coasting_; }

    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    Array* getTouches() const { return touches_; }
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    // Forgets every tracked touch and clears both drag states.
    void clearTouchState();

    void registerWithTouchDispatcher() override;
    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;

    // Children go into the container.
    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;

    void visit() override;

protected:
    // Called after every offset change; tells the delegate.
    virtual void didScroll();
    // The offset moved into the allowed range.
    Point clampOffset(const Point& offset) const;
    void stopScrolling();

    RefPtr<Array> touches_;  // the touches down on the view
    bool dragging_ = false;
    bool touchMoved_ = false;
    Point touchPoint_;  // the last point of the tracked touch, in the view's space

    Node* container_ = nullptr;  // a child
    Size viewSize_;
    ScrollDirection direction_ = ScrollDirection::Both;
    bool bounceable_ = true;
    bool clipping_ = true;
    ScrollViewDelegate* delegate_ = nullptr;

private:
    void moveContainer(const Point& offset);
    void scrollStep(float dt);
    void startStepping();

    Point touchStart_;
    Point velocity_;
    bool coasting_ = false;
    bool animating_ = false;
    Point animationFrom_, animationTo_;
    float animationDuration_ = 0, animationElapsed_ = 0;
};

}  // namespace engine
