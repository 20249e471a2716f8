#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GLView.h"
#include "engine/RefPtr.h"
#include "engine/Touch.h"

namespace engine {

// Delivers touches to targeted handlers.
//  1. A new touch is offered by priority, lowest number first; among equal priorities the most
//     recently registered handler comes first.
//  2. A handler that returns true claims it; a swallowing claimant ends the search, otherwise
//     the later handlers are still offered the touch.
//  3. Moves, ends and cancels go only to the claimants of that touch, in claim order.
//  4. A handler that is an Object is retained during each call into it and while it holds a
//     claimed touch.
//  5. Adding or removing a handler, or changing a priority, during a dispatch takes effect after
//     it; a handler removed during a dispatch gets no further calls and its claims are dropped
//     without a cancel.
//  6. Several touches are dispatched one by one, in the order given.
//  7. While dispatch is disabled touches are dropped; disabling cancels the claimed touches.
class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();

    void addHandler(TouchHandler* handler, int priority, bool swallows);
    void removeHandler(TouchHandler* handler);
    void removeAllHandlers();
    void setPriority(int priority, TouchHandler* handler);
    bool hasHandler(TouchHandler* handler) const;
    // The handler's priority (0 when it is not registered).
    int getPriority(TouchHandler* handler) const;

    void setDispatchEvents(bool dispatch);
    bool isDispatchEvents() const { return dispatchEvents_; }

    void dispatch(TouchPhase phase, const std::vector<Touch*>& touches);
    bool isDispatching() const { return dispatching_ > 0; }
    // Touches currently claimed by the handler.
    unsigned claimCount(TouchHandler* handler) const;

private:
    struct Entry;
    struct Change;
    void dispatchOne(TouchPhase phase, Touch* touch);
    void applyPending();
    void dropClaims(const std::shared_ptr<Entry>& entry);
    void cancelAllClaims();
    std::shared_ptr<Entry> find(TouchHandler* handler) const;
    void insertSorted(const std::shared_ptr<Entry>& entry);
    Event* event();

    std::vector<std::shared_ptr<Entry>> handlers_;  // in offer order
    std::vector<Change> pending_;
    // A handler that claimed a touch; the handler (when it is an Object) lives while it holds it.
    struct Claimant {
        std::shared_ptr<Entry> entry;
        RefPtr<Object> keep;
    };
    struct Claim {
        RefPtr<Touch> touch;
        std::vector<Claimant> claimants;
    };
    std::vector<Claim> claims_;
    RefPtr<Event> event_;  // the one event every handler is given
    uint64_t nextSequence_ = 1;
    int dispatching_ = 0;
    bool dispatchEvents_ = true;
    bool cancelPending_ = false;
};

}  // namespace engine
