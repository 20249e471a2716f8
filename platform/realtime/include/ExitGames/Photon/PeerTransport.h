#pragma once

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "ExitGames/Common.h"
#include "ExitGames/Photon/Codes.h"
#include "ExitGames/Photon/Operations.h"
#include "ExitGames/Photon/TrafficStats.h"

namespace ExitGames {
namespace Photon {

// Settings of a peer (the defaults the game overrides at construction).
struct PeerConfig {
    int sentCountAllowance = 7;
    int timePingInterval = 1000;    // ms without sending before a keep-alive ping
    int disconnectTimeout = 10000;  // ms without receiving before the connection ends
    int limitOfUnreliableCommands = 20;
    bool crcEnabled = false;
    uint8_t quickResendAttempts = 0;
};

// Counters a transport keeps for the peer's getters.
struct PeerCounters {
    int roundTripTime = 0;
    int roundTripTimeVariance = 0;
    int serverTimeOffset = 0;
    bool serverTimeKnown = false;
    int timestampOfLastSocketReceive = 0;
    int peerId = -1;
    int byteCountLastOperation = 0;
    int incomingReliableCommands = 0;
    int queuedOutgoingCommands = 0;
    int resentReliableCommands = 0;
    int packetLossByCrc = 0;
    int64_t bytesIn = 0;
    int64_t bytesOut = 0;
};

// One thing waiting to be dispatched to the listener.
struct IncomingItem {
    enum class Kind { Status, Response, Event, PingResult, Debug };
    Kind kind = Kind::Status;
    int code = 0;  // status code, debug level
    unsigned int pingMs = 0;
    int byteCount = 0;     // size of the message on the wire
    Common::JString text;  // ping address, debug line
    OperationResponse response;
    OperationEvent event;
};

// What a peer shares with its transport: settings, counters and the queue of items for the
// listener. Touched only by the thread that currently drives the peer.
class PeerContext {
public:
    PeerContext();

    PeerConfig config;
    PeerCounters counters;
    TrafficStats trafficIncoming;
    TrafficStats trafficOutgoing;
    TrafficStatsGameLevel trafficGameLevel;
    bool trafficStatsEnabled = false;
    int64_t trafficStatsStartMs = 0;
    Common::Logger logger;  // level only; lines are queued, not sent to a listener directly

    void queueStatus(int statusCode);
    void queueResponse(OperationResponse response, int byteCount);
    void queueEvent(OperationEvent event, int byteCount);
    void queuePingResult(const Common::JString& address, unsigned int ms);
    void log(int debugLevel, const wchar_t* format, ...);

    std::deque<IncomingItem>& incoming() { return incoming_; }
    bool popIncoming(IncomingItem& item);

private:
    void pushed();

    std::deque<IncomingItem> incoming_;
    bool incomingWarned_ = false;
};

// The transport under a PhotonPeer: the real network one, or a scripted one for tests. The peer
// keeps the listener and the dispatch; a transport only fills the context's incoming queue.
class PeerTransport {
public:
    virtual ~PeerTransport() = default;

    virtual bool connect(const Common::JString& address, const Common::JString& connectId) = 0;
    virtual void disconnect() = 0;
    // Sends, receives and runs the timers; never calls the listener.
    virtual void serviceBasic() = 0;
    // Waits until there is something to receive, at most timeoutMs (see PhotonPeer). A transport
    // without a socket has nothing to wait for: false at once.
    virtual bool waitForIncoming(int /*timeoutMs*/) { return false; }
    virtual bool opCustom(const OperationRequest& request, bool sendReliable, uint8_t channelID, bool encrypt) = 0;
    virtual bool sendOutgoingCommands() = 0;
    virtual bool sendAcksOnly() = 0;
    virtual bool establishEncryption() = 0;
    virtual void fetchServerTimestamp() = 0;
    virtual bool pingServer(const Common::JString& address, unsigned int pingAttempts) = 0;
    virtual uint8_t getPeerState() const = 0;
    virtual bool getIsEncryptionAvailable() const = 0;
    virtual int getQueuedOutgoingCommands() const = 0;
    // Called just before an item reaches the listener.
    virtual void beforeDispatch(const IncomingItem& /*item*/) {}
};

using TransportFactory =
    std::function<std::unique_ptr<PeerTransport>(PeerContext& context, uint8_t connectionProtocol)>;

}  // namespace Photon
}  // namespace ExitGames
