#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ExitGames/Photon/PeerTransport.h"
#include "PingProbes.h"
#include "engine/Clock.h"
#include "realtime/Bytes.h"
#include "realtime/Crypto.h"
#include "realtime/Framing.h"
#include "realtime/KeyExchange.h"
#include "realtime/Sockets.h"

namespace ExitGames {
namespace Photon {

// The transport over real sockets (TCP or UDP).
std::unique_ptr<PeerTransport> makeNetworkTransport(PeerContext& context, uint8_t connectionProtocol);

// One connection to a realtime server, whatever carries it: the states, the messages of the wire
// protocol, the key exchange, keep-alive and time-outs, and the connectionless ping probes. How
// the messages travel is the carrier's business (TcpTransport, UdpTransport): the small set of
// pure virtual calls below.
class NetworkTransport : public PeerTransport {
public:
    explicit NetworkTransport(PeerContext& context) : ctx_(context), probes_(context) {}
    ~NetworkTransport() override;

    bool connect(const Common::JString& address, const Common::JString& connectId) override;
    void disconnect() override;
    void serviceBasic() override;
    bool waitForIncoming(int timeoutMs) override;
    bool opCustom(const OperationRequest& request, bool sendReliable, uint8_t channelID, bool encrypt) override;
    bool sendOutgoingCommands() override;
    bool sendAcksOnly() override;
    bool establishEncryption() override;
    void fetchServerTimestamp() override;
    bool pingServer(const Common::JString& address, unsigned int pingAttempts) override;
    uint8_t getPeerState() const override { return state_; }
    bool getIsEncryptionAvailable() const override { return kx_.established(); }
    int getQueuedOutgoingCommands() const override { return queuedCommands(); }
    void beforeDispatch(const IncomingItem& item) override;

protected:
    struct QueueSizes {
        std::size_t reliable = 0, acks = 0, unreliable = 0;
    };

    // --- what a carrier provides
    virtual int socketType() const = 0;
    // The socket fd_ is open; starts the connection to the target. False: the call fails (and
    // nothing is reported); otherwise the carrier has sent its connect or reported the failure.
    virtual bool start(const realtime::net::Address& target, int64_t nowMs) = 0;
    // Waits for the socket to connect (TCP); true while the connection is still being made.
    virtual bool stillConnecting() { return false; }
    // Forgets everything of the previous connection (a connect starts afresh).
    virtual void resetCarrier() = 0;
    // Drops what is queued (the socket is about to close).
    virtual void closeCarrier() = 0;
    virtual void enqueue(realtime::Bytes message, bool reliable, uint8_t channel, realtime::CommandType udpType) = 0;
    // Sends what is due; acksOnly: only the acknowledgements.
    virtual void flush(bool acksOnly) = 0;
    // Reads what arrived and hands each message to handleMessage.
    virtual void receive() = 0;
    // A last disconnect (reason 0) to the server, without waiting.
    virtual void sendGoodbye(const realtime::Bytes& message) = 0;
    virtual int queuedCommands() const = 0;
    virtual QueueSizes queueSizes() const = 0;
    // The connect was acknowledged with this peer id.
    virtual void onConnectAck(uint16_t /*peerId*/) {}
    // A round-trip sample from a pong (carriers without acknowledgements of their own use it).
    virtual void onPongSample(int /*ms*/) {}
    // Ran out of resends of a reliable command.
    virtual bool resendsExhausted() const { return false; }
    // Reports the carrier's own warnings and counters after each service.
    virtual void reportCarrier() {}
    // When the carrier has something to send without being asked (held acknowledgements), in
    // monotonic ms; -1 for nothing.
    virtual int64_t sendDueMs() const { return -1; }

    // --- waiting in the read itself
    // How long a wait of timeoutMs may block: never past what the carrier must send.
    int64_t waitBudgetMs(int timeoutMs) const;
    // Lets the socket's reads without MSG_DONTWAIT block for at most ms (> 0); every other call
    // on it passes MSG_DONTWAIT, so only a wait ever blocks. False when the socket refuses.
    bool blockReadsFor(int64_t ms);

    // --- what carriers use
    // The time of the service step in progress, read once at its start; outside a step, the
    // clock's.
    int64_t nowMs() const { return inStep_ ? stepMs_ : foundation::monotonicMs(); }
    // The peer's getTimeUnix() of a time from nowMs().
    static int timeUnix(int64_t ms) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(ms))); }
    int errorStatus() const {
        return state_ == PeerState::Connected ? StatusCode::TransportError : StatusCode::ConnectFailed;
    }
    void fail(int status, const wchar_t* why);
    void handleMessage(const uint8_t* data, std::size_t size);
    void handleMessage(const realtime::Bytes& message) { handleMessage(message.data(), message.size()); }
    void countOutgoing(std::size_t bytes);
    // Counts the command, then hands it to the carrier.
    void queueMessage(realtime::Bytes message, bool reliable, uint8_t channel, realtime::CommandType udpType);
    // For the carriers' destructors: says goodbye and closes while the carrier still exists.
    void closeOnDestruction();
    // The connect message, queued reliably; state Handshaking.
    void sendConnect(int64_t nowMs);

    PeerContext& ctx_;
    uint8_t state_ = PeerState::Disconnected;
    int fd_ = -1;
    int64_t lastReceiveMs_ = 0;
    int64_t lastSendMs_ = 0;
    // What blockReadsFor set on fd_ (cleared with it): reads block, and for how long.
    bool readsBlock_ = false;
    int64_t readTimeoutMs_ = 0;

private:
    void resetConnection();
    void closeLink();
    void endByServer(uint16_t reason);
    void sendDisconnectQuietly();
    void handleOperation(const uint8_t* data, std::size_t size);
    void handleKeyExchange2(const uint8_t* data, std::size_t size);
    void checkTimers();
    void sendPing();
    void queueWarnings();

    bool inStep_ = false;
    int64_t stepMs_ = 0;

    std::string connectId_;
    int64_t connectStartMs_ = 0;

    // Encryption
    realtime::KeyExchange kx_;
    realtime::crypto::Key32 pin_{};
    bool pinned_ = false;
    int64_t kxStartMs_ = 0;
    realtime::crypto::SecureChannel secure_;

    // Warnings already given while a queue stays long.
    bool warnedReliable_ = false, warnedAcks_ = false, warnedUnreliable_ = false;

    PingProbes probes_;
};

}  // namespace Photon
}  // namespace ExitGames
