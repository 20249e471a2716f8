#pragma once

// The round's ball clock as arithmetic: the round scene calls ball k of the order (k from 0) at
// 1.5 s + k intervals after the round's start, catches a late entry up at once, and aims every
// tick at the next ball's absolute due time so that a late tick does not delay the ones after it.
// During the extra balls the start is the purchase's confirmation and extra ball j (1 to 5) is
// due (j - 1) intervals after it. Times in seconds.
namespace BallClock {

constexpr double kLeadSeconds = 1.5;
constexpr double kMinInterval = 3;  // the server's interval is at least this
constexpr int kExtraBalls = 5;
// A tick this close before a ball's due time calls it; an earlier one waits.
constexpr double kEarlyTolerance = 0.01;
// Ticks are aimed this much before the due time: the engine runs a timer on the first frame at
// or after its time, so the ball comes within half a frame of its due time either way.
constexpr double kAimAhead = 0.008;

// T(k) = 1.5 + k x interval.
double dueTime(int index, double interval);
// The delay of the first tick after entry: interval - b + 1.5 with b the remainder of the elapsed
// time by the interval, or 1.5 when b is 0.
double firstTickDelay(int elapsedMs, double interval);
// The balls already due at entry, caught up at once: ceil(elapsed / interval), 0 for no elapsed
// time or no interval.
int ballsCaughtUp(int elapsedMs, double interval);

// What one tick does.
struct TickState {
    int nextIndex = 0;        // the order's next ball
    int ballsInOrder = 0;     // the order's length
    bool extraBalls = false;  // in the extra-balls phase
    int extraBallsCalled = 0;
    double interval = 3;
    double secondsSinceStart = 0;  // by the round's start (reset for the extra balls)
};

struct TickPlan {
    bool stop = false;        // unschedule the tick
    bool roundOver = false;   // then run the round's end (after the fifth extra ball)
    int callIndex = -1;       // the ball of the order to call, -1 none (also for an early tick)
    int extraBall = 0;        // j of the extra ball called (1 to 5), 0 outside the phase
    double nextInterval = 0;  // the rescheduled interval (aimed kAimAhead early), never negative
    int nextIndex = 0;        // the next ball index afterwards
};

TickPlan planTick(const TickState& state);

}  // namespace BallClock
