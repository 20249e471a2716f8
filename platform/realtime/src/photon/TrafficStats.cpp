/*
 * Formats traffic counters as text and measures the longest pauses between successive dispatch
 * calls and between successive send calls. Each count call compares its time with the one its
 * predecessor stored, so callers must pass milliseconds from one clock.
 */
#include "ExitGames/Photon/TrafficStats.h"

namespace ExitGames {
namespace Photon {

using Common::JString;

// Appends to retStr without clearing it, so text already there stays in front.
JString& TrafficStats::toString(JString& retStr, bool /*withTypes*/) const {
    retStr += L"packets: ";
    retStr += packetCount_;
    retStr += L" (";
    retStr += static_cast<long long>(packetBytes_);
    retStr += L" bytes), commands: ";
    retStr += commandCount_;
    retStr += L" (reliable ";
    retStr += reliableCount_;
    retStr += L", unreliable ";
    retStr += unreliableCount_;
    retStr += L", fragments ";
    retStr += fragmentCount_;
    retStr += L", control ";
    retStr += controlCount_;
    return retStr += L")";
}

void TrafficStatsGameLevel::countDispatchCall(int64_t nowMs) {
    ++dispatchCalls_;
    // A negative stored time means no earlier call to measure from. After a reset, calls at 100,
    // 116 and 150 give gaps of 16 and 34, leaving 34.
    if (lastDispatchMs_ >= 0 && nowMs - lastDispatchMs_ > longestDispatchDelta_)
        longestDispatchDelta_ = static_cast<int>(nowMs - lastDispatchMs_);
    lastDispatchMs_ = nowMs;
}

void TrafficStatsGameLevel::countSendCall(int64_t nowMs) {
    ++sendCalls_;
    if (lastSendMs_ >= 0 && nowMs - lastSendMs_ > longestSendDelta_)
        longestSendDelta_ = static_cast<int>(nowMs - lastSendMs_);
    lastSendMs_ = nowMs;
}

void TrafficStatsGameLevel::resetMaximumCounters() {
    longestDispatchDelta_ = 0;
    longestSendDelta_ = 0;
    longestEventCallback_ = 0;
    longestResultCallback_ = 0;
    // Without this, the next call would count the time spanning the reset as a gap. Call totals
    // are kept.
    lastDispatchMs_ = -1;
    lastSendMs_ = -1;
}

JString& TrafficStatsGameLevel::toString(JString& retStr, bool /*withTypes*/) const {
    retStr += L"operations: ";
    retStr += operationCount_;
    retStr += L" (";
    retStr += static_cast<long long>(operationBytes_);
    retStr += L" bytes), results: ";
    retStr += resultCount_;
    retStr += L", events: ";
    retStr += eventCount_;
    retStr += L", incoming bytes: ";
    retStr += static_cast<long long>(incomingBytes_);
    retStr += L", longest dispatch delta: ";
    retStr += longestDispatchDelta_;
    retStr += L" ms, longest send delta: ";
    retStr += longestSendDelta_;
    return retStr += L" ms";
}

}  // namespace Photon
}  // namespace ExitGames
