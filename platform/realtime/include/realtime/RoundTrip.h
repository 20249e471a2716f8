#pragma once

#include <cstdlib>

namespace realtime {

// Smoothed round-trip time and its variance from samples in milliseconds (1/8 and 1/4
// smoothing; the first sample sets both). Implausible samples (negative, over a minute) are
// ignored.
struct RoundTripEstimator {
    RoundTripEstimator(int initialRtt = 0, int initialVariance = 0) : rtt(initialRtt), variance(initialVariance) {}

    void sample(int ms) {
        if (ms < 0 || ms > 60000) return;
        if (!known) {
            known = true;
            rtt = ms;
            variance = ms / 2;
            return;
        }
        variance = (3 * variance + std::abs(rtt - ms)) / 4;
        rtt = (7 * rtt + ms) / 8;
    }

    int rtt;
    int variance;
    bool known = false;
};

}  // namespace realtime
