#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"

namespace engine {

// Timers and per-frame updates, driven by the director once per frame.
//
// Timers: time accumulates by the frame dt; a timer fires at most once per frame, when its time
// reaches the delay (first firing, when there is one) or the interval, and its time then starts
// again at 0 (no catch-up). The argument is the time since the previous firing, except that the
// first firing of a timer with an interval passes the interval. `repeat` n fires n + 1 times.
// Timers added during an update start at the next frame; a removed timer never fires again, even
// later in the same update. Scheduling a selector that is already scheduled only changes its
// interval.
//
// Per-frame updates call target->update(dt), lower priority first, then in order of scheduling.
// The scheduler retains nothing: a target unschedules itself before it goes away.
class Scheduler : public Object {
public:
    static constexpr unsigned kRepeatForever = UINT_MAX - 1;
    // The priority of the engine's own per-frame updates (the action manager runs first).
    static constexpr int kPrioritySystem = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    void schedule(ScheduleHandler selector, Object* target, float interval, bool paused);
    void schedule(ScheduleHandler selector, Object* target, float interval, unsigned repeat, float delay, bool paused);
    void scheduleOnce(ScheduleHandler selector, Object* target, float delay);
    void unschedule(ScheduleHandler selector, Object* target);
    bool isScheduled(ScheduleHandler selector, Object* target) const;
    // The interval of a scheduled selector, or -1.
    float getInterval(ScheduleHandler selector, Object* target) const;

    void scheduleUpdateForTarget(Object* target, int priority, bool paused);
    void unscheduleUpdateForTarget(Object* target);

    // Removes the target's timers and update and forgets its paused state.
    void unscheduleAllForTarget(Object* target);
    void unscheduleAll();

    // A paused target's timers and update do not run or accumulate time. The pause state belongs
    // to the target; the `paused` argument of a schedule call sets it only for a target that has
    // nothing scheduled yet.
    void pauseTarget(Object* target);
    void resumeTarget(Object* target);
    bool isTargetPaused(Object* target) const;

    // Runs one frame's worth of updates and timers.
    void update(float dt) override;

    // Number of live timers (for tests and diagnostics).
    size_t timerCount() const;

private:
    struct Timer;
    struct UpdateEntry;
    struct TargetRecord {
        bool paused = false;
        std::vector<Timer*> timers;
        UpdateEntry* update = nullptr;
    };

    TargetRecord& recordFor(Object* target, bool pausedIfNew);
    Timer* findTimer(ScheduleHandler selector, Object* target) const;
    void removeTimer(Timer* timer);
    void dropRecordIfEmpty(Object* target);
    void compact();

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<UpdateEntry>> updates_;  // kept sorted by priority, then order
    std::unordered_map<Object*, TargetRecord> targets_;
    uint64_t frame_ = 0;
    bool updating_ = false;
    bool needsCompaction_ = false;
};

}  // namespace engine
