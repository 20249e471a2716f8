#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ExitGames/Common.h"
#include "ExitGames/Photon/Codes.h"
#include "ExitGames/Photon/Operations.h"
#include "realtime/Sockets.h"
#include "realtime/UdpSession.h"

namespace realtime {

using ConnectionId = uint32_t;

struct WireServerConfig {
    std::string bindAddress = "127.0.0.1";
    // TCP and UDP listen on this one number; 0 picks a number free for both.
    uint16_t port = 0;
    bool tcp = true;
    bool udp = true;
    // A peer that sends nothing for this long is disconnected with reason 1 (inactivity).
    int peerTimeoutMs = 30000;
    int sentCountAllowance = 7;
    // Connections held at once (both carriers); a TCP peer beyond it is closed at once, a UDP
    // connect ignored. A connection that has not been accepted (its connect answered) within
    // handshakeTimeoutMs is closed.
    int maxConnections = 1000;
    int handshakeTimeoutMs = 5000;
    // Until the owner trusts a connection (trust(), after its authentication) no message of it
    // may be larger than this; a larger one is a protocol error.
    std::size_t maxUntrustedMessageSize = 16 * 1024;
    // What one connection gets of each step: at most this many messages and bytes read. What is
    // left waits for the next step, so a flooding peer cannot hold up the others.
    int messagesPerStep = 64;
    std::size_t bytesPerStep = 64 * 1024;
    // The Ed25519 identity (private seed, 64 hex digits) that signs key exchanges. Empty: the
    // server refuses key exchanges.
    std::string identitySeedHex;
};

enum class CloseCause {
    ClientDisconnect,  // the client said goodbye
    Kicked,            // kick() or a refused connect
    Timeout,           // silent past peerTimeoutMs, or resends used up
    TransportError,    // socket error
    ProtocolError,     // malformed input or a sealed table that does not open (told with reason 5)
    Reset,             // resetConnection()
    ServerStopped,
};

struct ConnectionInfo {
    ConnectionId id = 0;
    uint8_t protocol = ExitGames::Photon::ConnectionProtocol::Tcp;
    std::string remoteAddress;
    std::string connectId;   // UTF-8, as the client sent it
    bool connected = false;  // the connect was acknowledged
    bool encrypted = false;  // keys were exchanged
    uint16_t peerId = 0;
};

// What the server hands to its owner. Calls happen inside step() (on the server's thread after
// start()), never while the server holds its lock, so a handler may call back into the server.
class WireHandler {
public:
    virtual ~WireHandler() = default;
    // A peer asks to connect. Return 0 to accept, or a disconnect reason (1 to 4) to refuse.
    virtual uint16_t onConnect(const ConnectionInfo& /*info*/) { return 0; }
    virtual void onRequest(ConnectionId connection, const ExitGames::Photon::OperationRequest& request, bool encrypted,
                           uint8_t channel) = 0;
    virtual void onEncryptionEstablished(ConnectionId /*connection*/) {}
    virtual void onDisconnect(ConnectionId /*connection*/, CloseCause /*cause*/) {}
};

enum class KeyExchangeFault { None, BadSignature, Refuse };

// The server end of the wire: accepts peers over TCP and UDP with the framing, reliability and
// encryption the client peer speaks, hands each request to the handler, and sends responses,
// events, server errors and disconnects. Thread-safe: the send and control calls may come from
// any thread. Timers read engine::Clock.
class WireServer {
public:
    WireServer(const WireServerConfig& config, WireHandler& handler);
    ~WireServer();
    WireServer(const WireServer&) = delete;
    WireServer& operator=(const WireServer&) = delete;

    // Binds the listeners. False when a socket cannot be bound or the identity key is not valid.
    bool open();
    uint16_t port() const { return port_; }
    // "127.0.0.1:<port>" for the bind address.
    std::string address() const;
    std::string identityPublicKeyHex() const;
    // Replaces the identity key (64 hex digits; empty: refuse key exchanges from now on). False,
    // and no change, for text that is not a key.
    bool setIdentityKey(const std::string& seedHex);

    // One bounded round of socket work and timers on the caller's thread, then the handler
    // calls it produced. Waits up to waitMs for input when there is nothing to do.
    void step(int waitMs = 0);
    // A descriptor that polls readable when a step has socket work: an owner with several servers
    // waits on all of theirs at once, then steps each without waiting.
    int waitHandle() const { return epollFd_; }
    // Runs step() on a thread of its own until stop().
    bool start();
    void stop();
    bool running() const { return running_.load(); }

    bool sendResponse(ConnectionId connection, const ExitGames::Photon::OperationResponse& response,
                      bool encrypt = false, uint8_t channel = 0);
    bool sendEvent(ConnectionId connection, const ExitGames::Photon::OperationEvent& event, bool reliable = true,
                   uint8_t channel = 0);
    bool sendServerError(ConnectionId connection, int16_t code, const ExitGames::Common::JString& message);
    // Sends a disconnect with this reason and closes the connection.
    bool kick(ConnectionId connection, uint16_t reason);
    // Lifts the size limit of untrusted connections from this one (its peer has authenticated).
    bool trust(ConnectionId connection);
    // Closes the socket abruptly (a TCP reset); the client sees a transport error.
    bool resetConnection(ConnectionId connection);

    std::vector<ConnectionInfo> connections() const;
    bool connectionInfo(ConnectionId connection, ConnectionInfo& info) const;

    // --- faults for tests
    // Nothing more goes out to the connection (or to every connection): no replies, acks or pongs.
    void setSilent(ConnectionId connection, bool silent);
    void setSilentAll(bool silent);
    // false closes the TCP listener (connects are refused) and ignores new UDP connects.
    void setListening(bool listening);
    void setKeyExchangeFault(KeyExchangeFault fault);
    // Applied to every datagram the server sends.
    net::DatagramFaults& datagramFaults() { return faults_; }
    // Counts of what arrived (for tests of keep-alive and duplicate suppression).
    int pingsReceived() const;
    int requestsReceived() const;

private:
    struct Connection;
    struct PendingCall;

    void acceptTcp(int64_t now, std::vector<PendingCall>& calls);
    // Reads and handles what the connection's budget for this step allows; true when more is
    // left (it is read first thing next step).
    bool readTcp(Connection& c, int64_t now, std::vector<PendingCall>& calls);
    void readUdp(int64_t now, std::vector<PendingCall>& calls);
    // Flushes the connections with output or resends waiting.
    void flushActive(int64_t now);
    // Lists the connection for the step's flushActive (once).
    void markActive(Connection& c);
    void watch(int fd, uint64_t tag);
    void handleMessage(Connection& c, const uint8_t* data, std::size_t size, uint8_t channel, int64_t now,
                       std::vector<PendingCall>& calls);
    void handleRequest(Connection& c, const uint8_t* data, std::size_t size, std::vector<PendingCall>& calls);
    bool handleKeyExchange(Connection& c, const uint8_t* data, std::size_t size);
    void answerConnectionlessPing(const net::Address& from, const uint8_t* data, std::size_t size);
    void sendMessage(Connection& c, std::vector<uint8_t> message, bool reliable, uint8_t channel, int type);
    void flush(Connection& c, int64_t now);
    void close(Connection& c, CloseCause cause, std::vector<PendingCall>& calls);
    // Tells the peer why (a disconnect with this reason, twice over UDP), then closes.
    void closeWithReason(Connection& c, uint16_t reason, CloseCause cause, std::vector<PendingCall>& calls);
    void protocolError(Connection& c, std::vector<PendingCall>& calls);
    // Whether a datagram with this peer id belongs to the connection at its source address.
    static bool acceptPeerId(Connection& c, uint16_t peerId);
    void timers(int64_t now, std::vector<PendingCall>& calls);
    void finishConnect(ConnectionId id, uint16_t decision);
    void sweep(int64_t now);
    Connection* find(ConnectionId id);
    const Connection* find(ConnectionId id) const;
    bool openListeners();

    WireServerConfig config_;
    WireHandler& handler_;
    mutable std::mutex mutex_;  // guards everything below
    std::mutex stepMutex_;      // one step at a time; the only place sockets are closed
    int tcpListener_ = -1;
    int udpSocket_ = -1;
    uint16_t port_ = 0;
    bool listening_ = true;
    bool silentAll_ = false;
    KeyExchangeFault kxFault_ = KeyExchangeFault::None;
    bool haveIdentity_ = false;
    std::array<uint8_t, 32> identitySeed_{};
    std::string identityPublicHex_;
    ConnectionId nextId_ = 1;
    uint16_t nextPeerId_ = 1;
    std::map<ConnectionId, std::unique_ptr<Connection>> connections_;
    std::map<std::string, ConnectionId> udpPeers_;  // remote address -> connection
    // The step touches only these and the connections its socket wait names; every other
    // connection costs nothing until the timers sweep them (every kTimerIntervalMs of the clock).
    // Output queued, resends to time, a TCP send blocked: each such connection once (its
    // `active` flag), in the order it became so; flushActive takes them in the order of their ids.
    std::vector<ConnectionId> active_;
    std::vector<ConnectionId> due_;       // what flushActive is working through (capacity reused)
    std::set<ConnectionId> moreInput_;    // input left over from the last step's budget
    std::vector<ConnectionId> readable_;  // what a step reads (capacity reused)
    std::set<ConnectionId> closing_;      // closed, the link still finishing
    int epollFd_ = -1;
    int64_t lastTimersMs_ = 0;
    bool timersRan_ = false;
    std::thread::id stepThread_;  // the thread inside step(): its sends wait for the end of the step
    net::DatagramFaults faults_;
    std::vector<PendingCall> deferred_;   // handler calls caused outside step()
    std::vector<PendingCall> stepCalls_;  // the calls of the step in progress (capacity reused)
    // The UDP read: reads so far (each starts the connections' per-step counts afresh), the peer
    // of the last datagram, and the lists each datagram is parsed and delivered into.
    uint64_t udpReads_ = 0;
    ConnectionId lastUdpPeer_ = 0;
    std::unique_ptr<net::DatagramBatch> udpBatch_;  // what one read takes (made with the first read)
    Datagram udpDatagram_;
    std::vector<DeliveredMessage> udpDelivered_;
    Bytes tcpMessage_;  // the frame readTcp hands on
    int pings_ = 0;
    int requests_ = 0;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace realtime
