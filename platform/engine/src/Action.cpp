/*
 * Runs actions on nodes, frame by frame. The manager files each action under its target, steps
 * those of unpaused targets and removes the finished ones, while the base classes turn elapsed
 * time into the progress handed to update(). An action's manager_ pointer says who runs it: it
 * blocks a second start and lets a tick notice that an action was removed meanwhile.
 */
#include "engine/Action.h"

#include <algorithm>

#include "engine/ActionManager.h"
#include "engine/Node.h"
#include "engine/standin/Log.h"

namespace engine {

Action::~Action() = default;

// Both pointers are needed: stop() clears target_ only, and removeAction() finds the action's list
// through the original target.
void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float duration) {
    duration_ = duration > 0 ? duration : 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

// A negative dt counts as 0. With a duration of 2, a first step of 0.5 gives progress 0.25; a zero
// duration gives 1 at once. Progress is capped at 1 but elapsed_ is not, so RepeatForever can read
// the overshoot.
void ActionInterval::step(float dt) {
    elapsed_ += dt > 0 ? dt : 0;
    float t = duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    (void)dt;
    done_ = true;
    update(1);
}

// --- ActionManager ---

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->manager_) {
        log(LogLevel::Warning, "ActionManager: an action already running was not started again");
        return;
    }
    // The paused argument counts only for a target's first action; later ones follow the state the
    // target already has.
    auto found = targets_.find(target);
    if (found == targets_.end()) {
        found = targets_.emplace(target, Element()).first;
        found->second.paused = paused;
        order_.push_back(target);
    }
    action->manager_ = this;
    found->second.actions.emplace_back(action);
    action->startWithTarget(target);
}

// Taken by value so that the action outlives stop() even when the manager held the last reference.
void ActionManager::detach(RefPtr<Action> action) {
    // Stop first: a composite's stop() reaches its parts while they still exist.
    action->manager_ = nullptr;
    if (action->getTarget()) action->stop();
}

// targets_ and order_ must list the same nodes, since update() looks up each node of order_
// without checking the result.
void ActionManager::dropIfEmpty(Node* target) {
    auto found = targets_.find(target);
    if (found == targets_.end() || !found->second.actions.empty()) return;
    targets_.erase(found);
    order_.erase(std::remove(order_.begin(), order_.end(), target), order_.end());
}

void ActionManager::removeAllActions() {
    // Iterates over a copy because each removal erases from order_.
    std::vector<Node*> order = order_;
    for (Node* target : order) removeAllActionsFromTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto found = targets_.find(target);
    if (found == targets_.end()) return;
    std::vector<RefPtr<Action>> actions;
    // The tables are finished before any stop() runs, so code reached from there can call the
    // manager again.
    actions.swap(found->second.actions);
    targets_.erase(found);
    order_.erase(std::remove(order_.begin(), order_.end(), target), order_.end());
    for (RefPtr<Action>& a : actions) detach(std::move(a));
}

void ActionManager::removeAction(Action* action) {
    if (!action || action->manager_ != this) return;
    Node* target = action->getOriginalTarget();
    auto found = targets_.find(target);
    if (found == targets_.end()) return;
    auto& list = found->second.actions;
    auto it = std::find_if(list.begin(), list.end(), [action](const RefPtr<Action>& a) { return a.get() == action; });
    if (it == list.end()) return;
    RefPtr<Action> removed = std::move(*it);
    list.erase(it);
    dropIfEmpty(target);
    detach(std::move(removed));
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    auto found = targets_.find(target);
    if (found == targets_.end()) return nullptr;
    for (Action* a : found->second.actions)
        if (a->getTag() == tag) return a;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    auto found = targets_.find(target);
    return found == targets_.end() ? 0 : static_cast<unsigned>(found->second.actions.size());
}

unsigned ActionManager::numberOfRunningActions() const {
    size_t n = 0;
    for (const auto& entry : targets_) n += entry.second.actions.size();
    return static_cast<unsigned>(n);
}

void ActionManager::pauseTarget(Node* target) {
    auto found = targets_.find(target);
    if (found != targets_.end()) found->second.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto found = targets_.find(target);
    if (found != targets_.end()) found->second.paused = false;
}

// Steps a snapshot, so actions may be added or removed while it runs; one added during a tick gets
// its first step in the next. A nested call does nothing.
void ActionManager::update(float dt) {
    if (ticking_) return;
    ticking_ = true;
    tick_.clear();
    for (Node* target : order_) {
        const Element& e = targets_.find(target)->second;
        if (e.paused) continue;
        for (const RefPtr<Action>& a : e.actions) tick_.push_back({target, a});
    }
    std::vector<Ticked> tick;
    tick.swap(tick_);
    for (const Ticked& entry : tick) {
        Action* a = entry.action;
        if (a->manager_ != this) continue;  // stopped earlier in this tick
        // Looked up again because an earlier step may have removed or paused this target.
        auto found = targets_.find(entry.target);
        if (found == targets_.end() || found->second.paused) continue;
        a->step(dt);
        // The step may have removed its own action, hence the second look at manager_.
        if (a->manager_ == this && a->isDone()) removeAction(a);
    }
    tick.clear();      // releases the actions and nodes kept for the tick
    tick_.swap(tick);  // keep the capacity for the next frame
    ticking_ = false;
}

}  // namespace engine
