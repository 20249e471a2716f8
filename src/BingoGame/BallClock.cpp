#include "BingoGame/BallClock.h"

#include <algorithm>
#include <cmath>

namespace BallClock {

double dueTime(int index, double interval) { return kLeadSeconds + index * interval; }

double firstTickDelay(int elapsedMs, double interval) {
    if (interval <= 0) return kLeadSeconds;
    const double elapsed = std::max(0, elapsedMs) / 1000.0;
    const double b = std::fmod(elapsed, interval);
    return b > 0 ? interval - b + kLeadSeconds : kLeadSeconds;
}

int ballsCaughtUp(int elapsedMs, double interval) {
    if (interval <= 0 || elapsedMs <= 0) return 0;
    return static_cast<int>(std::ceil((elapsedMs / 1000.0) / interval));
}

TickPlan planTick(const TickState& state) {
    TickPlan plan;
    plan.nextIndex = state.nextIndex;
    if (state.nextIndex >= state.ballsInOrder) {
        // The order is used up: the scene waits for the server's finish; during the extra balls
        // nothing would finish the round, so it ends here.
        plan.stop = true;
        plan.roundOver = state.extraBalls;
        plan.nextIndex = state.nextIndex + 1;
        return plan;
    }
    // A tick that comes early (the engine counts a frame's whole time for a timer made during
    // it) waits for the ball's due time instead of calling it before.
    const double dueNow =
        state.extraBalls ? state.interval * state.extraBallsCalled : dueTime(state.nextIndex, state.interval);
    if (!(state.extraBalls && state.extraBallsCalled >= kExtraBalls) &&
        state.secondsSinceStart + kEarlyTolerance < dueNow) {
        plan.nextInterval = std::max(0.0, dueNow - state.secondsSinceStart - kAimAhead);
        return plan;
    }
    double due = 0;
    if (state.extraBalls) {
        if (state.extraBallsCalled >= kExtraBalls) {
            plan.stop = true;
            plan.roundOver = true;
            return plan;
        }
        plan.extraBall = state.extraBallsCalled + 1;
        due = state.interval * plan.extraBall;
    } else {
        due = dueTime(state.nextIndex + 1, state.interval);
    }
    plan.callIndex = state.nextIndex;
    plan.nextInterval = std::max(0.0, due - state.secondsSinceStart - kAimAhead);
    plan.nextIndex = state.nextIndex + 1;
    return plan;
}

}  // namespace BallClock
