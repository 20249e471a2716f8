/*
 * Routes touches to handlers in priority order and remembers who claimed each one. A handler that
 * returns true from touchBegan becomes a claimant, and the later phases of that touch go only to
 * its claimants. While dispatching_ is above zero, additions, removals and priority changes are
 * queued in pending_ and applied in order once the outermost dispatch ends. A removal also flags
 * the entry at once, so its handler gets no further calls. Claims hold references to the touch and
 * to handlers that are Objects.
 */
#include "engine/TouchDispatcher.h"

#include <algorithm>

#include "engine/RefPtr.h"
#include "engine/standin/Create.h"
#include "engine/standin/Log.h"

namespace engine {

// Shared by handlers_, the claims and the copies made while dispatching, so setting `removed` is
// seen by all of them at once.
struct TouchDispatcher::Entry {
    TouchHandler* handler;
    Object* object;  // the handler as an Object, when it is one
    int priority;
    bool swallows;
    // Higher means registered later; breaks ties between equal priorities.
    uint64_t sequence;
    bool removed = false;
};

// A registration call made during a dispatch, kept until it can be applied. Fields its kind does
// not use are filled with 0 or false.
struct TouchDispatcher::Change {
    enum class Kind { Add, Remove, Priority } kind;
    TouchHandler* handler;
    int priority;
    bool swallows;
};

Touch* Touch::create(long id, const Point& location) {
    Touch* t = new Touch();
    t->id_ = id;
    t->location_ = t->previous_ = t->start_ = location;
    return createAutoreleased(t, true);
}

// The start position stays as it was at creation.
void Touch::moveTo(const Point& location) {
    previous_ = location_;
    location_ = location;
}

Event* Event::create() { return createAutoreleased(new Event(), true); }

TouchDispatcher::TouchDispatcher() = default;

TouchDispatcher::~TouchDispatcher() {
    // The claims are released once the list is empty: a handler's destructor may come back here.
    std::vector<Claim> claims;
    claims.swap(claims_);
}

Event* TouchDispatcher::event() {
    if (!event_) event_ = Event::create();
    return event_;
}

// Entries flagged as removed are skipped: during a dispatch they stay in the list but count as
// unregistered.
std::shared_ptr<TouchDispatcher::Entry> TouchDispatcher::find(TouchHandler* handler) const {
    for (const auto& e : handlers_)
        if (e->handler == handler && !e->removed) return e;
    return nullptr;
}

bool TouchDispatcher::hasHandler(TouchHandler* handler) const { return find(handler) != nullptr; }

int TouchDispatcher::getPriority(TouchHandler* handler) const {
    auto e = find(handler);
    return e ? e->priority : 0;
}

void TouchDispatcher::insertSorted(const std::shared_ptr<Entry>& entry) {
    // Lower priority first; among equals the newest registration first.
    auto pos = std::find_if(handlers_.begin(), handlers_.end(), [&](const std::shared_ptr<Entry>& e) {
        // With two entries of priority 0, sequences 2 and 1 in that order, a new one with sequence
        // 3 goes in front of both, while one of priority 5 goes after them.
        return e->priority > entry->priority || (e->priority == entry->priority && e->sequence < entry->sequence);
    });
    handlers_.insert(pos, entry);
}

void TouchDispatcher::addHandler(TouchHandler* handler, int priority, bool swallows) {
    if (!handler) return;
    // Because the addition waits, the new handler is not offered touches from the current
    // dispatch. The check for a duplicate is made when the change is applied.
    if (dispatching_ > 0) {
        pending_.push_back({Change::Kind::Add, handler, priority, swallows});
        return;
    }
    if (find(handler)) {
        log(LogLevel::Warning, "TouchDispatcher: handler already registered");
        return;
    }
    auto e = std::make_shared<Entry>();
    e->handler = handler;
    e->object = dynamic_cast<Object*>(handler);
    e->priority = priority;
    e->swallows = swallows;
    e->sequence = nextSequence_++;
    insertSorted(e);
}

void TouchDispatcher::removeHandler(TouchHandler* handler) {
    if (!handler) return;
    std::shared_ptr<Entry> e = find(handler);
    if (e) {
        e->removed = true;  // no further calls, even later in this dispatch
        dropClaims(e);
    }
    if (dispatching_ > 0) {
        // Queued although the entry is already flagged, because an Add for the same handler may be
        // waiting: add then remove within one dispatch must end unregistered.
        pending_.push_back({Change::Kind::Remove, handler, 0, false});
        return;
    }
    handlers_.erase(
        std::remove_if(handlers_.begin(), handlers_.end(), [](const std::shared_ptr<Entry>& x) { return x->removed; }),
        handlers_.end());
}

// Handlers are collected first because removeHandler may erase from handlers_.
void TouchDispatcher::removeAllHandlers() {
    std::vector<TouchHandler*> all;
    for (const auto& e : handlers_)
        if (!e->removed) all.push_back(e->handler);
    for (TouchHandler* h : all) removeHandler(h);
}

void TouchDispatcher::setPriority(int priority, TouchHandler* handler) {
    if (dispatching_ > 0) {
        pending_.push_back({Change::Kind::Priority, handler, priority, false});
        return;
    }
    std::shared_ptr<Entry> e = find(handler);
    if (!e) return;
    // Taken out and inserted again, since insertSorted relies on the list being in order. The
    // sequence is kept, so among equals the entry ranks by its original registration.
    handlers_.erase(std::find(handlers_.begin(), handlers_.end(), e));
    e->priority = priority;
    insertSorted(e);
}

void TouchDispatcher::dropClaims(const std::shared_ptr<Entry>& entry) {
    // Released when this returns, handlers before touches: releasing may destroy the handler,
    // whose destructor may come back here.
    std::vector<RefPtr<Touch>> finishedTouches;
    // Must stay declared after finishedTouches: locals are destroyed in reverse order, which
    // releases the handlers first.
    std::vector<RefPtr<Object>> released;
    for (auto it = claims_.begin(); it != claims_.end();) {
        auto& list = it->claimants;
        for (auto c = list.begin(); c != list.end();) {
            if (c->entry == entry) {
                released.push_back(std::move(c->keep));
                c = list.erase(c);
            } else {
                ++c;
            }
        }
        if (list.empty()) {
            finishedTouches.push_back(std::move(it->touch));
            it = claims_.erase(it);
        } else {
            ++it;
        }
    }
}

unsigned TouchDispatcher::claimCount(TouchHandler* handler) const {
    unsigned n = 0;
    for (const Claim& c : claims_)
        for (const Claimant& k : c.claimants)
            if (k.entry->handler == handler && !k.entry->removed) ++n;
    return n;
}

// Switching off cancels the touches in progress. During a dispatch this waits until the end, and
// is dropped if dispatching has been switched on again by then.
void TouchDispatcher::setDispatchEvents(bool dispatch) {
    dispatchEvents_ = dispatch;
    if (dispatch) return;
    if (dispatching_ > 0)
        cancelPending_ = true;
    else
        cancelAllClaims();
}

void TouchDispatcher::cancelAllClaims() {
    std::vector<Claim> claims;
    // Swapped out so that callbacks changing claims_ do not disturb the loop. Raising dispatching_
    // makes the registration changes they request wait as well.
    claims.swap(claims_);
    ++dispatching_;
    for (Claim& c : claims) {
        for (const Claimant& k : c.claimants) {  // `claims` keeps the handler for the call
            if (k.entry->removed) continue;
            k.entry->handler->touchCancelled(c.touch, event());
        }
    }
    --dispatching_;
    claims.clear();
    if (dispatching_ == 0) applyPending();
}

void TouchDispatcher::dispatch(TouchPhase phase, const std::vector<Touch*>& touches) {
    ++dispatching_;
    for (Touch* touch : touches) {
        // Checked for each touch, because a handler may switch dispatching off partway through the
        // list.
        if (!dispatchEvents_) break;
        if (touch) dispatchOne(phase, touch);
    }
    --dispatching_;
    // A nested dispatch leaves the queued work to the outermost one, whose loops are still
    // running.
    if (dispatching_ > 0) return;
    applyPending();
    if (cancelPending_) {
        cancelPending_ = false;
        if (!dispatchEvents_) cancelAllClaims();
    }
}

void TouchDispatcher::dispatchOne(TouchPhase phase, Touch* touch) {
    Event* event = this->event();
    if (phase == TouchPhase::Began) {
        // Iterates over a copy, so callbacks cannot invalidate the loop. With handlers at -1, 0
        // and 5, if the one at 0 claims and swallows the touch, -1 has already been asked and 5 is
        // not offered it.
        std::vector<std::shared_ptr<Entry>> offer = handlers_;
        for (const auto& e : offer) {
            if (e->removed) continue;
            KeepAlive keep(e->object);
            bool claimed = e->handler->touchBegan(touch, event);
            // A handler that removes itself inside touchBegan gets no claim, yet if it returned
            // true and swallows, the touch still stops there.
            if (claimed && !e->removed) {
                auto claim =
                    std::find_if(claims_.begin(), claims_.end(), [&](const Claim& c) { return c.touch == touch; });
                if (claim == claims_.end()) {
                    claims_.push_back({touch, {}});
                    claim = std::prev(claims_.end());
                }
                claim->claimants.push_back({e, e->object});
            }
            if (claimed && e->swallows) break;
        }
        return;
    }

    auto claim = std::find_if(claims_.begin(), claims_.end(), [&](const Claim& c) { return c.touch == touch; });
    // No handler claimed this touch, so nobody hears of its later phases.
    if (claim == claims_.end()) return;
    // Copied because a handler that removes itself in its callback is erased from the claim's own
    // list.
    std::vector<std::shared_ptr<Entry>> claimants;
    for (const Claimant& k : claim->claimants) claimants.push_back(k.entry);
    for (const auto& e : claimants) {
        if (e->removed) continue;
        KeepAlive keep(e->object);
        switch (phase) {
            case TouchPhase::Moved:
                e->handler->touchMoved(touch, event);
                break;
            case TouchPhase::Ended:
                e->handler->touchEnded(touch, event);
                break;
            case TouchPhase::Cancelled:
                e->handler->touchCancelled(touch, event);
                break;
            case TouchPhase::Began:
                break;
        }
    }
    if (phase == TouchPhase::Moved) return;
    // The touch is over: drop what is left of its claim.
    claim = std::find_if(claims_.begin(), claims_.end(), [&](const Claim& c) { return c.touch == touch; });
    // Looked up again after the callbacks: if every claimant was removed, dropClaims has already
    // erased the claim.
    if (claim == claims_.end()) return;
    Claim done = std::move(*claim);  // released on return, once the list no longer has it
    claims_.erase(claim);
}

// Runs only when dispatching_ is 0, so addHandler and setPriority take effect here instead of
// queueing again.
void TouchDispatcher::applyPending() {
    std::vector<Change> changes;
    changes.swap(pending_);
    for (const Change& c : changes) {
        switch (c.kind) {
            case Change::Kind::Add:
                addHandler(c.handler, c.priority, c.swallows);
                break;
            case Change::Kind::Remove:
                for (auto& e : handlers_)
                    if (e->handler == c.handler && !e->removed) {
                        e->removed = true;
                        dropClaims(e);
                    }
                break;
            case Change::Kind::Priority:
                setPriority(c.priority, c.handler);
                break;
        }
    }
    // Also clears out the entries that removeHandler could only flag during the dispatch.
    handlers_.erase(
        std::remove_if(handlers_.begin(), handlers_.end(), [](const std::shared_ptr<Entry>& x) { return x->removed; }),
        handlers_.end());
}

}  // namespace engine
