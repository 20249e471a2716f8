#pragma once

#include <cstdint>
#include <memory>

#include "ExitGames/Common.h"
#include "ExitGames/Photon/Codes.h"
#include "ExitGames/Photon/Operations.h"
#include "ExitGames/Photon/PeerTransport.h"
#include "ExitGames/Photon/PhotonListener.h"
#include "ExitGames/Photon/TrafficStats.h"

namespace ExitGames {
namespace Photon {

// The client end of a realtime connection. It has no thread of its own: all socket work happens
// inside its calls, on the calling thread; timers read the engine clock. Listener callbacks happen
// only inside service(true) and dispatchIncomingCommands(). Not locked: one thread at a time.
class PhotonPeer {
public:
    explicit PhotonPeer(PhotonListener& listener, uint8_t connectionProtocol = ConnectionProtocol::Udp);
    virtual ~PhotonPeer();
    PhotonPeer(const PhotonPeer&) = delete;
    PhotonPeer& operator=(const PhotonPeer&) = delete;

    // Number of peers alive in the process.
    static int getPeerCount();
    // Selects the transport of peers created afterwards; an empty factory selects the network.
    static void setTransportFactory(TransportFactory factory);

    // "host:port" (IPv6 as "[addr]:port"). False when the address does not parse, the peer is not
    // disconnected, or no socket can be made; otherwise the outcome arrives as 1024 or 1023.
    virtual bool connect(const Common::JString& address, const Common::JString& connectId = Common::JString());
    // Always ends in one 1025 status, also when nothing was connected.
    virtual void disconnect();
    virtual void service(bool dispatchIncomingCommands = true);
    virtual void serviceBasic();
    // Blocks the calling thread until the connection's socket has something to read, an item
    // waits to be dispatched, or at most timeoutMs pass (less when the connection has something
    // to send before then); then service() does the work. A caller that waits for a reply calls
    // this between its service() calls instead of spinning on them. True when something is ready.
    bool waitForIncoming(int timeoutMs);
    virtual bool opCustom(const OperationRequest& operationRequest, bool sendReliable, uint8_t channelID = 0,
                          bool encrypt = false);
    // True while commands remain queued.
    virtual bool sendOutgoingCommands();
    virtual bool sendAcksOnly();
    // Dispatches one queued item; true when more remain.
    virtual bool dispatchIncomingCommands();
    virtual bool establishEncryption();
    virtual void fetchServerTimestamp();
    virtual void resetTrafficStats();
    virtual void resetTrafficStatsMaximumCounters();
    virtual Common::JString vitalStatsToString(bool all) const;
    virtual bool pingServer(const Common::JString& address, unsigned int pingAttempts);

    uint8_t getPeerState() const;
    int getServerTimeOffset() const;
    int getServerTime() const;
    int64_t getBytesOut() const;
    int64_t getBytesIn() const;
    int getByteCountCurrentDispatch() const;
    int getByteCountLastOperation() const;
    int getSentCountAllowance() const;
    int getTimePingInterval() const;
    int getRoundTripTime() const;
    int getRoundTripTimeVariance() const;
    int getTimestampOfLastSocketReceive() const;
    int getIncomingReliableCommandsCount() const;
    int getPeerId() const;
    int getDisconnectTimeout() const;
    int getQueuedIncomingCommands() const;
    int getQueuedOutgoingCommands() const;
    bool getIsEncryptionAvailable() const;
    int getResentReliableCommands() const;
    int getLimitOfUnreliableCommands() const;
    bool getCrcEnabled() const;
    int getPacketLossByCrc() const;
    bool getTrafficStatsEnabled() const;
    int getTrafficStatsElapsedMs() const;
    const TrafficStats& getTrafficStatsIncoming() const;
    const TrafficStats& getTrafficStatsOutgoing() const;
    const TrafficStatsGameLevel& getTrafficStatsGameLevel() const;
    uint8_t getQuickResendAttempts() const;
    int getDebugOutputLevel() const;
    uint8_t getConnectionProtocol() const { return protocol_; }

    void setSentCountAllowance(int sentCountAllowance);
    void setTimePingInterval(int timePingIntervalMs);
    void setDisconnectTimeout(int disconnectTimeoutMs);
    void setLimitOfUnreliableCommands(int limit);
    void setCrcEnabled(bool crcEnabled);
    void setTrafficStatsEnabled(bool enabled);
    void setQuickResendAttempts(uint8_t attempts);
    // false (and no change) outside DebugLevel::None .. DebugLevel::All.
    bool setDebugOutputLevel(int debugLevel);

    // The transport under this peer (a ScriptedTransport in tests).
    PeerTransport& transport() { return *transport_; }

private:
    void dispatchItem(IncomingItem& item);

    PhotonListener& listener_;
    uint8_t protocol_;
    std::unique_ptr<PeerContext> context_;
    std::unique_ptr<PeerTransport> transport_;
    int byteCountCurrentDispatch_ = 0;
};

}  // namespace Photon
}  // namespace ExitGames
