#pragma once

#include "engine/Geometry.h"
#include "engine/Object.h"

namespace engine {

// One finger, from Began to Ended or Cancelled. Locations are window points, y up.
class Touch : public Object {
public:
    static Touch* create(long id, const Point& location);

    long getID() const { return id_; }
    Point getLocation() const { return location_; }
    Point getPreviousLocation() const { return previous_; }
    Point getStartLocation() const { return start_; }
    Point getDelta() const { return location_ - previous_; }
    // Window points, y down.
    Point getLocationInView() const;

    // Moves the touch (the previous location becomes the current one).
    void moveTo(const Point& location);

private:
    Touch() = default;
    long id_ = 0;
    Point location_, previous_, start_;
};

// Passed to touch handlers; carries nothing.
class Event : public Object {
public:
    static Event* create();
};

// Receives targeted touches. A handler that returns true from touchBegan claims the touch and
// then gets its moves, end or cancel.
class TouchHandler {
public:
    virtual ~TouchHandler() = default;
    virtual bool touchBegan(Touch* touch, Event* event) = 0;
    virtual void touchMoved(Touch* touch, Event* event) {
        (void)touch;
        (void)event;
    }
    virtual void touchEnded(Touch* touch, Event* event) {
        (void)touch;
        (void)event;
    }
    virtual void touchCancelled(Touch* touch, Event* event) {
        (void)touch;
        (void)event;
    }
};

}  // namespace engine
