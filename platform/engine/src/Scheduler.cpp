/*
 * Calls its targets once per frame: per-frame updates by priority first, then interval timers in
 * scheduling order. timers_ and updates_ own the entries, while targets_ maps each target to plain
 * pointers to them and to its paused state. Removing an entry unlinks it from targets_ and marks
 * it dead; compact() frees it later, outside the loops of update(). That is what lets selectors
 * schedule and unschedule freely during a frame.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/standin/Log.h"

namespace engine {

namespace {
// Absorbs float rounding of frame times (a 17 ms interval driven by 17 ms frames fires every frame).
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

struct Scheduler::Timer {
    // A plain pointer that is not retained here, so a target must be unscheduled before it is
    // destroyed.
    Object* target;
    ScheduleHandler selector;
    float interval;
    // Firings after the first: 0 fires once, 2 fires three times.
    unsigned repeat;
    float delay;
    double elapsed = 0;
    double sinceLast = 0;
    unsigned fired = 0;
    bool dead = false;
    // The first value of frame_ at which the timer may run.
    uint64_t startFrame;
};

struct Scheduler::UpdateEntry {
    Object* target;
    int priority;
    bool dead = false;
    uint64_t startFrame;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// pausedIfNew counts only when the record is created. A known target keeps its state, whatever the
// caller of schedule() passes.
Scheduler::TargetRecord& Scheduler::recordFor(Object* target, bool pausedIfNew) {
    auto found = targets_.find(target);
    if (found != targets_.end()) return found->second;
    TargetRecord& record = targets_[target];
    record.paused = pausedIfNew;
    return record;
}

Scheduler::Timer* Scheduler::findTimer(ScheduleHandler selector, Object* target) const {
    auto found = targets_.find(target);
    if (found == targets_.end()) return nullptr;
    for (Timer* t : found->second.timers)
        if (t->selector == selector) return t;
    return nullptr;
}

void Scheduler::schedule(ScheduleHandler selector, Object* target, float interval, bool paused) {
    schedule(selector, target, interval, kRepeatForever, 0, paused);
}

void Scheduler::schedule(ScheduleHandler selector, Object* target, float interval, unsigned repeat, float delay,
                         bool paused) {
    if (!selector || !target) {
        log(LogLevel::Warning, "Scheduler: schedule without a selector or target ignored");
        return;
    }
    // Written as a negated test so that NaN becomes zero as well as negative values.
    if (!(interval > 0)) interval = 0;
    if (!(delay > 0)) delay = 0;
    // Scheduling the same selector again changes only the interval; the time already elapsed, the
    // repeat count, the delay and the paused state stay as they were.
    if (Timer* existing = findTimer(selector, target)) {
        existing->interval = interval;
        return;
    }
    TargetRecord& record = recordFor(target, paused);
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->selector = selector;
    timer->interval = interval;
    timer->repeat = repeat;
    timer->delay = delay;
    // update() has already raised frame_ when selectors run, so a timer added by a selector waits
    // for the next frame.
    timer->startFrame = frame_ + 1;
    record.timers.push_back(timer.get());
    timers_.push_back(std::move(timer));
}

void Scheduler::scheduleOnce(ScheduleHandler selector, Object* target, float delay) {
    schedule(selector, target, 0, 0, delay, false);
}

void Scheduler::removeTimer(Timer* timer) {
    if (timer->dead) return;
    // The timer stays in timers_ because update() may be using it at this moment.
    timer->dead = true;
    needsCompaction_ = true;
    auto found = targets_.find(timer->target);
    if (found != targets_.end()) {
        auto& list = found->second.timers;
        list.erase(std::remove(list.begin(), list.end(), timer), list.end());
        // Has to come last: it may erase the record that `list` refers to.
        dropRecordIfEmpty(timer->target);
    }
}

void Scheduler::dropRecordIfEmpty(Object* target) {
    auto found = targets_.find(target);
    if (found == targets_.end()) return;
    const TargetRecord& r = found->second;
    // A paused record is kept even when empty, so that a target paused before anything is
    // scheduled starts out paused.
    if (r.timers.empty() && !r.update && !r.paused) targets_.erase(found);
}

void Scheduler::unschedule(ScheduleHandler selector, Object* target) {
    if (Timer* t = findTimer(selector, target)) removeTimer(t);
}

bool Scheduler::isScheduled(ScheduleHandler selector, Object* target) const {
    return findTimer(selector, target) != nullptr;
}

float Scheduler::getInterval(ScheduleHandler selector, Object* target) const {
    Timer* t = findTimer(selector, target);
    return t ? t->interval : -1;
}

void Scheduler::scheduleUpdateForTarget(Object* target, int priority, bool paused) {
    if (!target) return;
    TargetRecord& record = recordFor(target, paused);
    if (record.update) return;
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->startFrame = frame_ + 1;
    record.update = entry.get();
    // Lower numbers run first, and an equal priority goes behind those already there: adding 0 to
    // 0, 0, 5 inserts at index 2.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                [](int p, const std::unique_ptr<UpdateEntry>& e) { return p < e->priority; });
    updates_.insert(pos, std::move(entry));
}

void Scheduler::unscheduleUpdateForTarget(Object* target) {
    auto found = targets_.find(target);
    if (found == targets_.end() || !found->second.update) return;
    found->second.update->dead = true;
    found->second.update = nullptr;
    needsCompaction_ = true;
    dropRecordIfEmpty(target);
}

void Scheduler::unscheduleAllForTarget(Object* target) {
    auto found = targets_.find(target);
    if (found == targets_.end()) return;
    for (Timer* t : found->second.timers) t->dead = true;
    if (found->second.update) found->second.update->dead = true;
    targets_.erase(found);
    needsCompaction_ = true;
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_) t->dead = true;
    for (auto& u : updates_) u->dead = true;
    targets_.clear();
    needsCompaction_ = true;
    // Inside an update the entries must outlive the running loop, so freeing them is left to the
    // compact() at its end.
    if (!updating_) compact();
}

void Scheduler::pauseTarget(Object* target) {
    if (target) recordFor(target, true).paused = true;
}

void Scheduler::resumeTarget(Object* target) {
    auto found = targets_.find(target);
    if (found == targets_.end()) return;
    found->second.paused = false;
    dropRecordIfEmpty(target);
}

bool Scheduler::isTargetPaused(Object* target) const {
    auto found = targets_.find(target);
    return found != targets_.end() && found->second.paused;
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (const auto& t : timers_)
        if (!t->dead) ++n;
    return n;
}

void Scheduler::compact() {
    if (!needsCompaction_) return;
    timers_.erase(
        std::remove_if(timers_.begin(), timers_.end(), [](const std::unique_ptr<Timer>& t) { return t->dead; }),
        timers_.end());
    updates_.erase(
        std::remove_if(updates_.begin(), updates_.end(), [](const std::unique_ptr<UpdateEntry>& u) { return u->dead; }),
        updates_.end());
    needsCompaction_ = false;
}

void Scheduler::update(float dt) {
    if (updating_) return;  // never re-entered from inside a selector
    if (dt < 0) dt = 0;
    updating_ = true;
    ++frame_;
    compact();

    // Per-frame updates. Entries are never freed during the update (only marked dead), so a
    // snapshot of pointers stays valid while selectors add and remove entries.
    std::vector<UpdateEntry*> updates;
    updates.reserve(updates_.size());
    for (auto& u : updates_) updates.push_back(u.get());
    for (UpdateEntry* u : updates) {
        // Tested just before the call, since an earlier target in this same frame may have removed
        // or paused this one.
        if (u->dead || u->startFrame > frame_ || isTargetPaused(u->target)) continue;
        u->target->update(dt);
    }

    // Interval timers in scheduling order; timers added meanwhile are appended and wait.
    size_t count = timers_.size();
    // Goes by index because a selector that schedules a timer can make timers_ reallocate, which
    // would invalidate iterators.
    for (size_t i = 0; i < count; ++i) {
        Timer* t = timers_[i].get();
        if (t->dead || t->startFrame > frame_ || isTargetPaused(t->target)) continue;
        t->elapsed += dt;
        t->sinceLast += dt;
        bool first = t->fired == 0;
        // The delay replaces the interval for the first firing only.
        double due = (first && t->delay > 0) ? t->delay : t->interval;
        // A timer fires at most once per frame, and time beyond the due point is dropped: an
        // interval of 0.1 with a frame of 0.25 fires once and counts from zero again.
        if (t->elapsed + kTimeEpsilon < due) continue;
        // The first firing reports the nominal interval, not the wait: with a delay of 2 and an
        // interval of 0.5 it passes 0.5. Later firings pass the time actually gathered.
        float arg = (first && t->interval > 0) ? t->interval : static_cast<float>(t->sinceLast);
        t->elapsed = 0;
        t->sinceLast = 0;
        ++t->fired;
        Object* target = t->target;
        ScheduleHandler selector = t->selector;
        // The last firing removes the timer first, so the selector may schedule itself again.
        if (t->repeat != kRepeatForever && t->fired > t->repeat) removeTimer(t);
        (target->*selector)(arg);
    }

    updating_ = false;
    compact();
}

}  // namespace engine
