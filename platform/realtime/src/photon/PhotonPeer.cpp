/*
 * Joins an application's listener to a transport. Requests go down to transport_, which puts what
 * it receives into the queue of context_; dispatching then takes items from that queue and turns
 * each into a listener callback. service() does both halves, while serviceBasic() and
 * dispatchIncomingCommands() let the caller run them apart. Counters, settings and traffic
 * statistics live in context_, which the peer shares with its transport.
 */
#include "ExitGames/Photon/PhotonPeer.h"

#include <atomic>

#include "ExitGames/Photon/PeerEnvironment.h"
#include "NetworkTransport.h"
#include "engine/Clock.h"

namespace ExitGames {
namespace Photon {

using Common::JString;

namespace {
std::atomic<int> g_peerCount{0};  // a count of live objects, not a setting: no reset

}  // namespace

// A protocol value other than Udp is taken as Tcp, so the transport is made with one of these two.
PhotonPeer::PhotonPeer(PhotonListener& listener, uint8_t connectionProtocol)
    : listener_(listener),
      protocol_(connectionProtocol == ConnectionProtocol::Udp ? ConnectionProtocol::Udp : ConnectionProtocol::Tcp),
      context_(new PeerContext()) {
    // The factory is read once, here: changing it later does not affect this peer. No factory, or
    // one that returns null, leads to the network transport, so transport_ is set before any
    // method uses it.
    const TransportFactory factory = PeerEnvironment::instance().transportFactory();
    if (factory) transport_ = factory(*context_, protocol_);
    if (!transport_) transport_ = makeNetworkTransport(*context_, protocol_);
    ++g_peerCount;
}

PhotonPeer::~PhotonPeer() {
    // The transport was built on *context_, so it is ended explicitly while the context still
    // exists, whatever the order of the members.
    transport_.reset();
    --g_peerCount;
}

int PhotonPeer::getPeerCount() { return g_peerCount.load(); }

// Applies to peers constructed after this call; existing ones keep their transport.
void PhotonPeer::setTransportFactory(TransportFactory factory) {
    PeerEnvironment::instance().setTransportFactory(std::move(factory));
}

bool PhotonPeer::connect(const JString& address, const JString& connectId) {
    return transport_->connect(address, connectId);
}

void PhotonPeer::disconnect() { transport_->disconnect(); }

void PhotonPeer::service(bool dispatchIncomingCommands) {
    // The transport runs first, so what it queues now can reach the listener in this same call.
    // With dispatchIncomingCommands false those items stay queued.
    serviceBasic();
    if (!dispatchIncomingCommands) return;
    if (context_->trafficStatsEnabled) context_->trafficGameLevel.countDispatchCall(foundation::monotonicMs());
    // Only what is queued now: items that callbacks cause (a disconnect's 1025, say) wait for
    // the next call, so a listener that reacts to every status cannot keep this loop going.
    std::size_t pending = context_->incoming().size();
    if (pending == 0) return;
    // The pop is checked as well as the count, since a callback may take items itself. With 3
    // pending, if the first callback dispatches the second item, the loop handles the third and
    // then stops at the empty queue.
    IncomingItem item;
    while (pending-- > 0 && context_->popIncoming(item)) dispatchItem(item);
}

void PhotonPeer::serviceBasic() {
    // Counts the call, not what it sends: an idle round counts too. service() gets its send count
    // from here.
    if (context_->trafficStatsEnabled) context_->trafficGameLevel.countSendCall(foundation::monotonicMs());
    transport_->serviceBasic();
}

bool PhotonPeer::opCustom(const OperationRequest& operationRequest, bool sendReliable, uint8_t channelID,
                          bool encrypt) {
    return transport_->opCustom(operationRequest, sendReliable, channelID, encrypt);
}

bool PhotonPeer::sendOutgoingCommands() {
    if (context_->trafficStatsEnabled) context_->trafficGameLevel.countSendCall(foundation::monotonicMs());
    return transport_->sendOutgoingCommands();
}

bool PhotonPeer::sendAcksOnly() { return transport_->sendAcksOnly(); }

bool PhotonPeer::waitForIncoming(int timeoutMs) {
    // Queued items are checked first, or the wait could block for timeoutMs while work is ready.
    if (!context_->incoming().empty()) return true;
    return transport_->waitForIncoming(timeoutMs);
}

// Dispatches at most one item and tells whether more are queued, so a caller can loop until false.
// Items queued by the callback count as well, so unlike service() such a loop has no fixed end.
bool PhotonPeer::dispatchIncomingCommands() {
    if (context_->trafficStatsEnabled) context_->trafficGameLevel.countDispatchCall(foundation::monotonicMs());
    IncomingItem item;
    if (context_->popIncoming(item)) dispatchItem(item);
    return !context_->incoming().empty();
}

void PhotonPeer::dispatchItem(IncomingItem& item) {
    // The transport sees the item before the listener does, so it can update its state first. A
    // listener told of Connected by a scripted transport, for example, already finds the peer in
    // that state.
    transport_->beforeDispatch(item);
    // Holds the item's size only while its callback runs; getByteCountCurrentDispatch() gives 0
    // again afterwards.
    byteCountCurrentDispatch_ = item.byteCount;
    // Read once, so a callback that switches statistics on or off cannot cause a duration to be
    // measured from a start of 0.
    const bool stats = context_->trafficStatsEnabled;
    int64_t started = stats ? foundation::monotonicMs() : 0;
    switch (item.kind) {
        case IncomingItem::Kind::Status:
            listener_.onStatusChanged(item.code);
            break;
        case IncomingItem::Kind::Response:
            if (stats) context_->trafficGameLevel.countResult(item.byteCount);
            listener_.onOperationResponse(item.response);
            // Time spent in the listener: a callback entered at 5000 ms and left at 5012 counts as
            // 12.
            if (stats)
                context_->trafficGameLevel.countResultCallback(static_cast<int>(foundation::monotonicMs() - started));
            break;
        case IncomingItem::Kind::Event:
            if (stats) context_->trafficGameLevel.countEvent(item.byteCount);
            listener_.onEvent(item.event);
            if (stats)
                context_->trafficGameLevel.countEventCallback(static_cast<int>(foundation::monotonicMs() - started));
            break;
        case IncomingItem::Kind::PingResult:
            listener_.onPingResponse(item.text, item.pingMs);
            break;
        case IncomingItem::Kind::Debug:
            listener_.debugReturn(item.code, item.text);
            break;
    }
    byteCountCurrentDispatch_ = 0;
}

bool PhotonPeer::establishEncryption() { return transport_->establishEncryption(); }

void PhotonPeer::fetchServerTimestamp() { transport_->fetchServerTimestamp(); }

void PhotonPeer::resetTrafficStats() {
    context_->trafficIncoming = TrafficStats();
    context_->trafficOutgoing = TrafficStats();
    context_->trafficGameLevel = TrafficStatsGameLevel();
    // Elapsed time starts again from zero along with the counters; whether statistics are enabled
    // stays as it was.
    context_->trafficStatsStartMs = foundation::monotonicMs();
}

void PhotonPeer::resetTrafficStatsMaximumCounters() { context_->trafficGameLevel.resetMaximumCounters(); }

JString PhotonPeer::vitalStatsToString(bool all) const {
    JString out = L"Rtt(variance): ";
    out += getRoundTripTime();
    out += L"(";
    out += getRoundTripTimeVariance();
    out += L"). Ms since last receive: ";
    // Subtracting as unsigned keeps the difference right when the 32-bit clock passes the largest
    // int: a last receive at 2147483640 and a present time of -2147483646 give 10 ms.
    out += static_cast<int>(static_cast<uint32_t>(Common::getTimeUnix()) -
                            static_cast<uint32_t>(getTimestampOfLastSocketReceive()));
    out += L". Stats elapsed: ";
    out += getTrafficStatsElapsedMs();
    out += L"ms";
    if (all) {
        out += L". In: ";
        getTrafficStatsIncoming().toString(out);
        out += L". Out: ";
        getTrafficStatsOutgoing().toString(out);
        out += L". Game level: ";
        getTrafficStatsGameLevel().toString(out);
        out += L". Resent reliable: ";
        out += getResentReliableCommands();
        out += L", queued in/out: ";
        out += getQueuedIncomingCommands();
        out += L"/";
        out += getQueuedOutgoingCommands();
    }
    return out;
}

bool PhotonPeer::pingServer(const JString& address, unsigned int pingAttempts) {
    return transport_->pingServer(address, pingAttempts);
}

uint8_t PhotonPeer::getPeerState() const { return transport_->getPeerState(); }
int PhotonPeer::getServerTimeOffset() const { return context_->counters.serverTimeOffset; }
int PhotonPeer::getServerTime() const {
    // Unsigned addition wraps where signed addition would overflow, and negative offsets still
    // work: local time 1000 with offset -200 gives 800.
    return static_cast<int>(static_cast<uint32_t>(Common::getTimeUnix()) +
                            static_cast<uint32_t>(context_->counters.serverTimeOffset));
}
int64_t PhotonPeer::getBytesOut() const { return context_->counters.bytesOut; }
int64_t PhotonPeer::getBytesIn() const { return context_->counters.bytesIn; }
int PhotonPeer::getByteCountCurrentDispatch() const { return byteCountCurrentDispatch_; }
int PhotonPeer::getByteCountLastOperation() const { return context_->counters.byteCountLastOperation; }
int PhotonPeer::getSentCountAllowance() const { return context_->config.sentCountAllowance; }
int PhotonPeer::getTimePingInterval() const { return context_->config.timePingInterval; }
int PhotonPeer::getRoundTripTime() const { return context_->counters.roundTripTime; }
int PhotonPeer::getRoundTripTimeVariance() const { return context_->counters.roundTripTimeVariance; }
int PhotonPeer::getTimestampOfLastSocketReceive() const { return context_->counters.timestampOfLastSocketReceive; }
int PhotonPeer::getIncomingReliableCommandsCount() const { return context_->counters.incomingReliableCommands; }
int PhotonPeer::getPeerId() const { return context_->counters.peerId; }
int PhotonPeer::getDisconnectTimeout() const { return context_->config.disconnectTimeout; }
int PhotonPeer::getQueuedIncomingCommands() const { return static_cast<int>(context_->incoming().size()); }
int PhotonPeer::getQueuedOutgoingCommands() const { return transport_->getQueuedOutgoingCommands(); }
bool PhotonPeer::getIsEncryptionAvailable() const { return transport_->getIsEncryptionAvailable(); }
int PhotonPeer::getResentReliableCommands() const { return context_->counters.resentReliableCommands; }
int PhotonPeer::getLimitOfUnreliableCommands() const { return context_->config.limitOfUnreliableCommands; }
bool PhotonPeer::getCrcEnabled() const { return context_->config.crcEnabled; }
int PhotonPeer::getPacketLossByCrc() const { return context_->counters.packetLossByCrc; }
bool PhotonPeer::getTrafficStatsEnabled() const { return context_->trafficStatsEnabled; }
// Gives 0 while statistics are off, even though the start time is still stored.
int PhotonPeer::getTrafficStatsElapsedMs() const {
    return context_->trafficStatsEnabled ? static_cast<int>(foundation::monotonicMs() - context_->trafficStatsStartMs)
                                         : 0;
}
// This and the next two return references into context_: the values move on with the traffic, and
// they last no longer than the peer. Copy them to keep a snapshot.
const TrafficStats& PhotonPeer::getTrafficStatsIncoming() const { return context_->trafficIncoming; }
const TrafficStats& PhotonPeer::getTrafficStatsOutgoing() const { return context_->trafficOutgoing; }
const TrafficStatsGameLevel& PhotonPeer::getTrafficStatsGameLevel() const { return context_->trafficGameLevel; }
uint8_t PhotonPeer::getQuickResendAttempts() const { return context_->config.quickResendAttempts; }
int PhotonPeer::getDebugOutputLevel() const { return context_->logger.getDebugOutputLevel(); }

// The setters with a range check ignore a value outside it and keep the previous one, without
// telling the caller. Here the smallest accepted value is 1.
void PhotonPeer::setSentCountAllowance(int sentCountAllowance) {
    if (sentCountAllowance >= 1) context_->config.sentCountAllowance = sentCountAllowance;
}
void PhotonPeer::setTimePingInterval(int timePingIntervalMs) {
    if (timePingIntervalMs >= 0) context_->config.timePingInterval = timePingIntervalMs;
}
// Zero is refused here, though the ping interval and the unreliable limit accept it.
void PhotonPeer::setDisconnectTimeout(int disconnectTimeoutMs) {
    if (disconnectTimeoutMs > 0) context_->config.disconnectTimeout = disconnectTimeoutMs;
}
void PhotonPeer::setLimitOfUnreliableCommands(int limit) {
    if (limit >= 0) context_->config.limitOfUnreliableCommands = limit;
}
void PhotonPeer::setCrcEnabled(bool crcEnabled) { context_->config.crcEnabled = crcEnabled; }
void PhotonPeer::setTrafficStatsEnabled(bool enabled) {
    // Only a change from off to on restarts the clock, and the counters are kept. Enabled at 1000
    // ms and again at 5000, the elapsed time read at 6000 is 5000.
    if (enabled && !context_->trafficStatsEnabled) context_->trafficStatsStartMs = foundation::monotonicMs();
    context_->trafficStatsEnabled = enabled;
}
void PhotonPeer::setQuickResendAttempts(uint8_t attempts) { context_->config.quickResendAttempts = attempts; }
bool PhotonPeer::setDebugOutputLevel(int debugLevel) { return context_->logger.setDebugOutputLevel(debugLevel); }

}  // namespace Photon
}  // namespace ExitGames
