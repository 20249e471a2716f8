/*
 * Drives the scheduler with a hand-moved clock and checks when timers fire and which dt they
 * receive. A Recorder serves as the target and stores the frame number and dt of its calls, so a
 * test schedules, moves time with step, advance or runFrames, and then reads those lists. Hooks on
 * the recorder change the schedule from inside a callback, which covers edits made while the
 * scheduler is walking its timers. Recorders are plain members or locals, so their timers are
 * removed before they go out of scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/testing/EngineTesting.h"
#include "testsupport/ManualClockFixture.h"

namespace {

using namespace engine;

struct Firing {
    uint64_t frame;
    float dt;
};

// A non-node target that records every call of its selectors.
struct Recorder : Object {
    std::vector<Firing> ticks;
    std::vector<Firing> others;
    // Shared by several recorders to log their relative order. While it is null, update() records
    // nothing.
    std::vector<int>* order = nullptr;
    int id = 0;
    // Runs after the tick has been stored, so a hook that reads ticks.size() counts the current
    // firing too.
    std::function<void(Recorder*)> onTick;

    void tick(float dt) {
        ticks.push_back({Director::getInstance()->getTotalFrames(), dt});
        if (onTick) onTick(this);
    }
    void other(float dt) { others.push_back({Director::getInstance()->getTotalFrames(), dt}); }
    void update(float dt) override {
        (void)dt;
        if (order) order->push_back(id);
    }
};

class SchedulerTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        scheduler = Director::getInstance()->getScheduler();
        engine::testing::runFrames(1);  // the first frame has dt 0; start from a running loop
    }
    void TearDown() override {
        // Done before the base teardown, and before rec itself is destroyed, so the scheduler
        // holds no timer for a dead target.
        scheduler->unscheduleAllForTarget(&rec);
        ManualClockTest::TearDown();
    }
    uint64_t frame() const { return Director::getInstance()->getTotalFrames(); }

    Scheduler* scheduler = nullptr;
    Recorder rec;
};

TEST_F(SchedulerTest, IntervalMatchingTheStepFiresEveryStep) {
    scheduler->schedule(handler(&Recorder::tick), &rec, 0.017f, false);
    // Step and interval are equally long, so float rounding must not push a firing into the
    // following step: ten steps give ten firings.
    for (int i = 0; i < 10; ++i) engine::testing::step(0.017);
    ASSERT_EQ(rec.ticks.size(), 10u);
    for (const Firing& f : rec.ticks) EXPECT_NEAR(f.dt, 0.017, 1e-6);
}

TEST_F(SchedulerTest, FiresAtMostOncePerFrameWithoutCatchUp) {
    scheduler->schedule(handler(&Recorder::tick), &rec, 0.017f, false);
    scheduler->schedule(handler(&Recorder::other), &rec, 0.005f, false);
    engine::testing::runFrames(12);
    // 0.017 s needs two 1/60 s frames; the time then starts again from 0.
    EXPECT_EQ(rec.ticks.size(), 6u);
    for (size_t i = 1; i < rec.ticks.size(); ++i) EXPECT_EQ(rec.ticks[i].frame - rec.ticks[i - 1].frame, 2u);
    EXPECT_NEAR(rec.ticks[1].dt, 2.0 / 60, 1e-4);  // time since the previous firing
    // A short interval fires once per frame, never three times.
    EXPECT_EQ(rec.others.size(), 12u);

    // One long frame is still one firing.
    engine::testing::step(1.0);
    // A step of 1.0 s spans 200 intervals of 0.005 s, yet the count goes from 12 to just 13.
    EXPECT_EQ(rec.others.size(), 13u);
}

TEST_F(SchedulerTest, ReschedulingChangesOnlyTheInterval) {
    scheduler->schedule(handler(&Recorder::tick), &rec, 1.0f, false);
    engine::testing::advance(0.5);
    scheduler->schedule(handler(&Recorder::tick), &rec, 0.75f, false);  // elapsed 0.5 is kept
    EXPECT_FLOAT_EQ(scheduler->getInterval(handler(&Recorder::tick), &rec), 0.75f);
    // 0.5 + 0.2 = 0.7 s stays below the new interval, and the next 0.05 s reaches 0.75. Had the
    // elapsed time restarted, nothing would have fired by then.
    engine::testing::advance(0.2);
    EXPECT_TRUE(rec.ticks.empty());
    engine::testing::advance(0.05);
    ASSERT_EQ(rec.ticks.size(), 1u);
    // The second schedule() call changed the existing timer, so there is one timer and not two.
    EXPECT_EQ(scheduler->timerCount(), 1u);
}

TEST_F(SchedulerTest, UnscheduleInsideTheCallback) {
    rec.onTick = [this](Recorder* r) { scheduler->unschedule(handler(&Recorder::tick), r); };
    // Interval 0 means a firing in each frame, so without the unschedule in the hook five frames
    // would give five ticks.
    scheduler->schedule(handler(&Recorder::tick), &rec, 0, false);
    engine::testing::runFrames(5);
    EXPECT_EQ(rec.ticks.size(), 1u);
    EXPECT_FALSE(scheduler->isScheduled(handler(&Recorder::tick), &rec));
}

TEST_F(SchedulerTest, FirstFiringAfterADelayPassesTheInterval) {
    // The 0.5 s delay replaces the interval for the first firing only. The second one comes a full
    // 1.0 s later.
    scheduler->schedule(handler(&Recorder::tick), &rec, 1.0f, Scheduler::kRepeatForever, 0.5f, false);
    engine::testing::advance(0.45);
    EXPECT_TRUE(rec.ticks.empty());
    engine::testing::advance(0.05);
    ASSERT_EQ(rec.ticks.size(), 1u);
    EXPECT_FLOAT_EQ(rec.ticks[0].dt, 1.0f);  // not the 0.5 s delay
    engine::testing::advance(1.0);
    ASSERT_EQ(rec.ticks.size(), 2u);
    EXPECT_NEAR(rec.ticks[1].dt, 1.0, 1e-4);
}

TEST_F(SchedulerTest, RepeatCountsAndScheduleOnce) {
    scheduler->schedule(handler(&Recorder::tick), &rec, 0.1f, 2, 0, false);
    scheduler->scheduleOnce(handler(&Recorder::other), &rec, 0.3f);
    engine::testing::advance(2.0);
    EXPECT_EQ(rec.ticks.size(), 3u);  // repeat 2 = three firings
    ASSERT_EQ(rec.others.size(), 1u);
    EXPECT_NEAR(rec.others[0].dt, 0.3, 1e-4);
    // Both timers are removed by themselves once their last firing is done.
    EXPECT_EQ(scheduler->timerCount(), 0u);
}

TEST_F(SchedulerTest, ScheduleOnceMayArmItselfAgain) {
    rec.onTick = [this](Recorder* r) {
        // Arms the same selector again while its one-shot is still in its callback, so ending the
        // old timer must not remove the new one. Firings 1 and 2 arm again and firing 3 stops the
        // chain.
        if (r->ticks.size() < 3) scheduler->scheduleOnce(handler(&Recorder::tick), r, 0.1f);
    };
    scheduler->scheduleOnce(handler(&Recorder::tick), &rec, 0.1f);
    engine::testing::advance(1.0);
    EXPECT_EQ(rec.ticks.size(), 3u);
}

TEST_F(SchedulerTest, TimersAddedDuringAnUpdateStartNextFrame) {
    Recorder late;
    rec.onTick = [&](Recorder*) { scheduler->schedule(handler(&Recorder::tick), &late, 0, false); };
    scheduler->scheduleOnce(handler(&Recorder::tick), &rec, 0);
    engine::testing::runFrames(1);
    ASSERT_EQ(rec.ticks.size(), 1u);
    EXPECT_TRUE(late.ticks.empty());
    engine::testing::runFrames(1);
    ASSERT_EQ(late.ticks.size(), 1u);
    // The new timer is skipped by the update that added it and fires one frame after the tick that
    // scheduled it.
    EXPECT_EQ(late.ticks[0].frame, rec.ticks[0].frame + 1);
    scheduler->unscheduleAllForTarget(&late);
}

TEST_F(SchedulerTest, TimerRemovedEarlierInTheSameUpdateDoesNotFire) {
    Recorder victim;
    rec.onTick = [&](Recorder*) { scheduler->unscheduleAllForTarget(&victim); };
    // Scheduled before the victim, so in the first frame this tick runs first and removes the
    // victim's timer while it is still due.
    scheduler->schedule(handler(&Recorder::tick), &rec, 0, false);
    scheduler->schedule(handler(&Recorder::tick), &victim, 0, false);
    engine::testing::runFrames(3);
    EXPECT_EQ(rec.ticks.size(), 3u);
    EXPECT_TRUE(victim.ticks.empty());
}

TEST_F(SchedulerTest, PausedTargetNeitherFiresNorAccumulates) {
    scheduler->schedule(handler(&Recorder::tick), &rec, 0.5f, false);
    engine::testing::advance(0.4);
    scheduler->pauseTarget(&rec);
    engine::testing::advance(1.0);
    EXPECT_TRUE(rec.ticks.empty());
    scheduler->resumeTarget(&rec);
    // The 0.4 s from before the pause are kept and the paused 1.0 s is not counted, so 0.1 s more
    // reaches the 0.5 s interval exactly once.
    engine::testing::advance(0.1);
    EXPECT_EQ(rec.ticks.size(), 1u);

    // Scheduled paused: waits for resume.
    Recorder sleeper;
    // The last argument starts the timer paused, so interval 0 gives no firings until the resume.
    scheduler->schedule(handler(&Recorder::tick), &sleeper, 0, true);
    engine::testing::runFrames(2);
    EXPECT_TRUE(sleeper.ticks.empty());
    scheduler->resumeTarget(&sleeper);
    engine::testing::runFrames(2);
    EXPECT_EQ(sleeper.ticks.size(), 2u);
    scheduler->unscheduleAllForTarget(&sleeper);
}

TEST_F(SchedulerTest, PerFrameUpdatesRunByPriorityBeforeTimers) {
    std::vector<int> order;
    Recorder a, b, c, d;
    for (auto* r : {&a, &b, &c, &d}) r->order = &order;
    a.id = 1;
    b.id = 2;
    c.id = 3;
    d.id = 4;
    scheduler->scheduleUpdateForTarget(&a, 5, false);
    scheduler->scheduleUpdateForTarget(&b, -1, false);
    scheduler->scheduleUpdateForTarget(&c, 5, false);
    scheduler->scheduleUpdateForTarget(&d, 0, false);
    rec.onTick = [&](Recorder*) { order.push_back(99); };
    scheduler->schedule(handler(&Recorder::tick), &rec, 0, false);
    engine::testing::runFrames(1);
    // Lower numbers run first: b at -1, d at 0, then a and c, which share 5 and keep the order
    // they were added in. The timer's 99 comes after all updates, although its interval is 0.
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3, 99}));
    // Removes the per-frame updates but leaves the timer of rec, so 99 is the single entry of the
    // next frame.
    for (auto* r : {&a, &b, &c, &d}) scheduler->unscheduleUpdateForTarget(r);
    order.clear();
    engine::testing::runFrames(1);
    EXPECT_EQ(order, (std::vector<int>{99}));
}

TEST_F(SchedulerTest, DirectorPauseStopsTimersAndResumeStartsWithZeroDelta) {
    scheduler->schedule(handler(&Recorder::tick), &rec, 0, false);
    engine::testing::runFrames(1);
    Director::getInstance()->pause();
    engine::testing::advance(5.0);
    EXPECT_EQ(rec.ticks.size(), 1u);
    Director::getInstance()->resume();
    engine::testing::step(0.5);
    ASSERT_EQ(rec.ticks.size(), 2u);
    // The timer does fire in the first step after the resume, but with dt 0, so neither the pause
    // nor the 0.5 s step shows up as a jump in time.
    EXPECT_FLOAT_EQ(rec.ticks[1].dt, 0);
    EXPECT_FLOAT_EQ(Director::getInstance()->getDeltaTime(), 0);
}

}  // namespace
