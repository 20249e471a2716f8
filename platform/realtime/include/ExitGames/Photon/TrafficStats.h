/*
 * Keeps running totals of a peer's traffic at two levels: packets and the commands in them for one
 * direction, and operations, results and events as the game sees them. The inline count methods
 * only add to plain fields or raise a maximum, and the getters hand those fields back unchanged.
 * None of them checks whether statistics are enabled, so that test belongs to the caller. Nothing
 * here locks, so counting and reading must stay on the thread that drives the peer.
 */
#pragma once

#include <cstdint>

#include "ExitGames/Common/Base.h"

namespace ExitGames {
namespace Photon {

// Counts of one direction of a peer's traffic (kept while traffic stats are enabled).
class TrafficStats : public Common::Base {
public:
    int64_t getPacketBytes() const { return packetBytes_; }  // bytes of frames / datagrams
    int getPacketCount() const { return packetCount_; }      // frames / datagrams
    int getCommandCount() const { return commandCount_; }    // messages of any kind
    // Leaves out reliable commands that were counted as control or fragment.
    int getReliableCommandCount() const { return reliableCount_; }
    int getUnreliableCommandCount() const { return unreliableCount_; }
    int getFragmentCommandCount() const { return fragmentCount_; }
    int getControlCommandCount() const { return controlCount_; }  // connect, acks, pings, disconnect

    void countPacket(int64_t bytes) { packetBytes_ += bytes, ++packetCount_; }
    // Each command lands in exactly one category, tested in the order control, fragment, reliable,
    // unreliable, so the four category counts add up to commandCount_. For example,
    // countCommand(true, false, true) raises commandCount_ and fragmentCount_ by one and leaves
    // reliableCount_ alone.
    void countCommand(bool reliable, bool control, bool fragment) {
        ++commandCount_;
        if (control)
            ++controlCount_;
        else if (fragment)
            ++fragmentCount_;
        else if (reliable)
            ++reliableCount_;
        else
            ++unreliableCount_;
    }

    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    int64_t packetBytes_ = 0;
    int packetCount_ = 0;
    int commandCount_ = 0;
    int reliableCount_ = 0;
    int unreliableCount_ = 0;
    int fragmentCount_ = 0;
    int controlCount_ = 0;
};

// Counts at the level of operations, results and events.
class TrafficStatsGameLevel : public Common::Base {
public:
    int getOperationCount() const { return operationCount_; }
    int64_t getOperationByteCount() const { return operationBytes_; }
    int getResultCount() const { return resultCount_; }
    int getEventCount() const { return eventCount_; }
    int64_t getIncomingByteCount() const { return incomingBytes_; }
    int getDispatchCalls() const { return dispatchCalls_; }
    int getSendOutgoingCalls() const { return sendCalls_; }
    int getLongestDeltaBetweenDispatching() const { return longestDispatchDelta_; }
    int getLongestDeltaBetweenSending() const { return longestSendDelta_; }
    int getLongestEventCallbackMs() const { return longestEventCallback_; }
    int getLongestResultCallbackMs() const { return longestResultCallback_; }

    void countOperation(int bytes) { ++operationCount_, operationBytes_ += bytes; }
    // Results and events add to the same byte total, so incomingBytes_ cannot be split between
    // them afterwards.
    void countResult(int bytes) { ++resultCount_, incomingBytes_ += bytes; }
    void countEvent(int bytes) { ++eventCount_, incomingBytes_ += bytes; }
    void countDispatchCall(int64_t nowMs);
    void countSendCall(int64_t nowMs);
    // Keeps the largest value seen: durations of 12, 5 and 20 leave 20.
    void countEventCallback(int ms) {
        if (ms > longestEventCallback_) longestEventCallback_ = ms;
    }
    void countResultCallback(int ms) {
        if (ms > longestResultCallback_) longestResultCallback_ = ms;
    }
    void resetMaximumCounters();

    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    int operationCount_ = 0;
    int64_t operationBytes_ = 0;
    int resultCount_ = 0;
    int eventCount_ = 0;
    int64_t incomingBytes_ = 0;
    int dispatchCalls_ = 0;
    int sendCalls_ = 0;
    // Starts at -1, which no clock reading of zero or more can equal.
    int64_t lastDispatchMs_ = -1;
    int64_t lastSendMs_ = -1;
    int longestDispatchDelta_ = 0;
    int longestSendDelta_ = 0;
    int longestEventCallback_ = 0;
    int longestResultCallback_ = 0;
};

}  // namespace Photon
}  // namespace ExitGames
