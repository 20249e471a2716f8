/*
 * Runs one epoll loop over a TCP listener, a shared UDP socket and their connections, turning
 * received messages into handler calls and the handler's answers into queued output. Each step
 * works in three phases: under mutex_ it reads what is ready, runs the timers and gathers
 * PendingCall entries; it releases mutex_ to call the handler; then it takes mutex_ again and
 * flushes the connections marked active. Calls that arise outside the gathering phase wait in
 * deferred_. Closing marks a connection at once, while its object stays in the map until a sweep
 * finds its link finished. open has to succeed before start or a manual step has sockets to serve,
 * and stepMutex_ is taken before mutex_.
 */
#include "realtime/WireServer.h"

#include "Connection.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <openssl/crypto.h>

#include "engine/Clock.h"
#include "realtime/Crypto.h"
#include "realtime/Framing.h"
#include "realtime/Messages.h"
#include "realtime/UdpSession.h"
#include "realtime/ValueCodec.h"

namespace realtime {

using ExitGames::Common::JString;
using ExitGames::Photon::ConnectionProtocol;
using ExitGames::Photon::DisconnectReason;
using ExitGames::Photon::OperationEvent;
using ExitGames::Photon::OperationRequest;
using ExitGames::Photon::OperationResponse;
using ExitGames::Photon::ParameterTable;
using ExitGames::Photon::StatusCode;

namespace {

// Keeps the low 32 bits of the clock, so the wire time wraps after about 49.7 days: 4294967296 + 5
// ms is sent as 5.
uint32_t wireTime(int64_t ms) { return static_cast<uint32_t>(static_cast<uint64_t>(ms)); }

// What the socket wait reports besides connections (whose tags are their ids).
constexpr uint64_t kListenerTag = ~uint64_t{0};
// step compares an event's tag with these two values first and takes anything else for a
// connection id, so no connection may carry either of them as its id.
constexpr uint64_t kUdpTag = ~uint64_t{0} - 1;
// The timers (time-outs) sweep every connection this often by the clock, not every step.
constexpr int64_t kTimerIntervalMs = 10;
// Bounds one wait, not the number of connections: a descriptor added by watch is level-triggered,
// so one that does not fit is reported again by a later wait.
constexpr int kMaxEventsPerWait = 256;

// Takes literal IPv4 or IPv6 text, with localhost mapped to the IPv4 loopback. There is no name
// lookup, so any other host name returns false.
bool bindAddress(const std::string& host, uint16_t port, net::Address& out) {
    std::string h = host == "localhost" ? "127.0.0.1" : host;
    // The IPv4 and IPv6 views share this storage, and the fields that are not set below, such as
    // the IPv6 scope id, have to be zero for bind.
    std::memset(&out.storage, 0, sizeof out.storage);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
    if (inet_pton(AF_INET, h.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        out.length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
    if (inet_pton(AF_INET6, h.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        out.length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// A listening TCP socket on the address, or -1.
int openTcpListener(const net::Address& address) {
    int tcp = net::openSocket(address.family(), SOCK_STREAM);
    if (tcp < 0) return -1;
    int one = 1;
    // Lets the port be bound again while old connections on it are still in TIME_WAIT, which
    // matters when setListening reopens the same number.
    setsockopt(tcp, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Callers recognise failure by a negative result, so this relies on closeSocket resetting the
    // variable it is handed.
    if (::bind(tcp, address.sockaddrPtr(), address.length) != 0 || ::listen(tcp, 128) != 0) net::closeSocket(tcp);
    return tcp;
}

// Asks the kernel for the port really in use, which is how a configured port of 0 becomes a usable
// number. Returns 0 if the query fails.
uint16_t boundPort(int fd) {
    net::Address a;
    a.length = sizeof a.storage;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a.storage), &a.length) != 0) return 0;
    return a.port();
}

}  // namespace

WireServer::WireServer(const WireServerConfig& config, WireHandler& handler) : config_(config), handler_(handler) {}

// The thread is joined first because it uses everything released below. Connections still open are
// dropped here without an onDisconnect call.
WireServer::~WireServer() {
    stop();
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.clear();
    net::closeSocket(tcpListener_);
    net::closeSocket(udpSocket_);
    if (epollFd_ >= 0) ::close(epollFd_);
    identitySeed_.fill(0);
}

bool WireServer::open() {
    // Done before the lock is taken because setIdentityKey locks mutex_ itself and the mutex is
    // not recursive. A bad seed ends open before any socket exists.
    if (!setIdentityKey(config_.identitySeedHex)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return openListeners();
}

// An empty seed removes the identity, after which handleKeyExchange refuses every exchange. A seed
// that does not parse returns false and leaves the previous identity in force, since the members
// are written only after parsing succeeds.
bool WireServer::setIdentityKey(const std::string& seedHex) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (seedHex.empty()) {
        haveIdentity_ = false;
        identitySeed_.fill(0);
        identityPublicHex_.clear();
        return true;
    }
    crypto::IdentityKey key;
    if (!crypto::IdentityKey::fromSeedHex(seedHex, key)) return false;
    identitySeed_ = key.seed;
    identityPublicHex_ = key.publicKeyHex();
    haveIdentity_ = true;
    OPENSSL_cleanse(key.seed.data(), key.seed.size());
    return true;
}

std::string WireServer::identityPublicKeyHex() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return identityPublicHex_;
}

// Accepts a negative descriptor so that openListeners can pass the socket of a transport that is
// switched off.
void WireServer::watch(int fd, uint64_t tag) {
    if (fd < 0 || epollFd_ < 0) return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = tag;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
}

// Expects mutex_ to be held. With a configured port of 0, UDP and TCP must still end up on the
// same number: the kernel picks one for UDP, TCP then asks for it, and if it is taken both start
// over, up to 32 times. Say UDP gets 50123 and TCP finds it in use: the UDP socket is closed and a
// new number is drawn. A fixed port gets a single attempt.
bool WireServer::openListeners() {
    if (epollFd_ < 0) epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0) return false;
    for (int attempt = 0; attempt < 32; ++attempt) {
        uint16_t port = config_.port;
        net::Address address;
        if (!bindAddress(config_.bindAddress, port, address)) return false;
        int udp = -1, tcp = -1;
        if (config_.udp) {
            udp = net::openSocket(address.family(), SOCK_DGRAM);
            if (udp < 0 || ::bind(udp, address.sockaddrPtr(), address.length) != 0) {
                net::closeSocket(udp);
                if (config_.port != 0) return false;
                continue;
            }
            port = boundPort(udp);
            // Rebuilds the address with the number UDP received, so the TCP bind below asks for
            // that one and not for 0 again.
            bindAddress(config_.bindAddress, port, address);
        }
        if (config_.tcp) {
            tcp = openTcpListener(address);
            if (tcp < 0) {
                net::closeSocket(udp);
                if (config_.port != 0) return false;
                continue;  // the number was free for UDP only; try another
            }
            port = boundPort(tcp);
        }
        // The members are set only once every enabled socket is open, so a failed attempt leaves
        // nothing half open in them.
        tcpListener_ = tcp;
        udpSocket_ = udp;
        port_ = port;
        watch(tcpListener_, kListenerTag);
        watch(udpSocket_, kUdpTag);
        return true;
    }
    return false;
}

// An IPv6 host is bracketed to keep its colons apart from the port's: ::1 with port 5055 gives
// [::1]:5055.
std::string WireServer::address() const {
    std::string host = config_.bindAddress;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return host + ":" + std::to_string(port_);
}

// The exchange lets just one caller start the thread; a second start while running returns false.
// The 5 ms wait bounds how long an idle loop takes to notice stop.
bool WireServer::start() {
    if (running_.exchange(true)) return false;
    thread_ = std::thread([this] {
        while (running_.load()) step(5);
    });
    return true;
}

// Returns after the step in progress has ended, handler calls included. It must not be called from
// a handler callback on the server's own thread, because a thread cannot join itself.
void WireServer::stop() {
    if (!running_.exchange(false)) return;
    if (thread_.joinable()) thread_.join();
}

// A closed connection counts as absent even while it drains in the map, so public calls on it fail
// at once. Code that must reach a draining connection looks in connections_ directly.
WireServer::Connection* WireServer::find(ConnectionId id) {
    auto it = connections_.find(id);
    return it == connections_.end() || it->second->closed ? nullptr : it->second.get();
}

const WireServer::Connection* WireServer::find(ConnectionId id) const {
    auto it = connections_.find(id);
    return it == connections_.end() || it->second->closed ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------- step

void WireServer::step(int waitMs) {
    // Held for the whole step, unlike mutex_, so the lists kept between steps have a single user.
    // A handler callback must therefore not call step itself.
    std::lock_guard<std::mutex> stepLock(stepMutex_);
    bool busy = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Work left from before makes the wait below return immediately; otherwise that work would
        // sit until a socket became ready or the wait ran out.
        busy = !moreInput_.empty() || !deferred_.empty();
    }
    // Only what is ready comes back from the wait: idle connections cost nothing here.
    epoll_event events[kMaxEventsPerWait];
    int ready = epollFd_ >= 0 ? ::epoll_wait(epollFd_, events, kMaxEventsPerWait, busy || waitMs <= 0 ? 0 : waitMs) : 0;

    std::vector<PendingCall>& calls = stepCalls_;  // one step at a time (stepMutex_)
    calls.clear();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // sendMessage compares the calling thread with this to choose between batching and sending
        // at once. It stays set during the handler calls, so answers given inside a callback are
        // batched too.
        stepThread_ = std::this_thread::get_id();
        const int64_t now = foundation::monotonicMs();
        // The connections to read, each once, in the order of their ids (a list kept between
        // steps: no allocation for the usual one or two).
        std::vector<ConnectionId>& readable = readable_;
        // A connection whose last readTcp returned true is read again even if epoll reports
        // nothing new for it.
        readable.assign(moreInput_.begin(), moreInput_.end());
        moreInput_.clear();
        bool listener = false, udp = false;
        for (int i = 0; i < ready; ++i) {
            const uint64_t tag = events[i].data.u64;
            if (tag == kListenerTag) {
                listener = true;
            } else if (tag == kUdpTag) {
                udp = true;
            } else {
                readable.push_back(static_cast<ConnectionId>(tag));
            }
        }
        std::sort(readable.begin(), readable.end());
        // A connection can be both in moreInput_ and among the events: 7 left over plus events for
        // 3 and 7 becomes 3, 7, so each gets one turn.
        readable.erase(std::unique(readable.begin(), readable.end()), readable.end());
        if (listener) acceptTcp(now, calls);
        if (udp) readUdp(now, calls);
        for (ConnectionId id : readable) {
            auto it = connections_.find(id);
            if (it == connections_.end()) continue;
            Connection& c = *it->second;
            if (c.closed) {
                closing_.insert(id);  // a draining peer sent more: the sweep reads it
                continue;
            }
            if (c.protocol == ConnectionProtocol::Tcp && readTcp(c, now, calls)) moreInput_.insert(id);
        }
        timers(now, calls);
        sweep(now);
        // Calls put off earlier, such as the disconnect of a kick from another thread, follow
        // those gathered in this step. The elements are only moved from, hence the clear.
        calls.insert(calls.end(), std::make_move_iterator(deferred_.begin()), std::make_move_iterator(deferred_.end()));
        deferred_.clear();
    }
    // Handler calls, without the lock. Calls they cause (a refused connect's disconnect) follow.
    // The lock taken after the last round stays for the flush.
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    // A handler may kick or send, and that can raise further calls. The cap of eight rounds keeps
    // a handler that goes on doing so from holding up input and output for good.
    for (int round = 0; round < 8 && !calls.empty(); ++round) {
        // Handler callbacks call back into methods such as sendResponse and kick, which lock
        // mutex_; holding it here would deadlock.
        if (lock.owns_lock()) lock.unlock();
        for (auto& call : calls) {
            switch (call.kind) {
                case PendingCall::Kind::Connect:
                    // The handler's return value is the decision: 0 accepts, anything else is the
                    // reason sent to the peer. finishConnect takes the lock itself.
                    finishConnect(call.id, handler_.onConnect(call.info));
                    break;
                case PendingCall::Kind::Request:
                    handler_.onRequest(call.id, call.request, call.encrypted, call.channel);
                    break;
                case PendingCall::Kind::Encrypted:
                    handler_.onEncryptionEstablished(call.id);
                    break;
                case PendingCall::Kind::Disconnect:
                    handler_.onDisconnect(call.id, call.cause);
                    break;
            }
        }
        calls.clear();
        lock.lock();
        sweep(foundation::monotonicMs());
        // calls was just emptied, so the swap takes over the newly deferred calls and leaves
        // deferred_ empty for the next round.
        calls.swap(deferred_);
    }
    // Without any call to make, no round ran and the lock is not held yet, but deferred_ and the
    // flush need it.
    if (!lock.owns_lock()) lock.lock();
    // True only when the eight rounds ran out with calls left. They open the next step's deferred
    // work, and that step does not block.
    if (!calls.empty())
        deferred_.insert(deferred_.begin(), std::make_move_iterator(calls.begin()),
                         std::make_move_iterator(calls.end()));
    calls.clear();
    // Everything the step queued goes out now: one send per connection, not one per message.
    flushActive(foundation::monotonicMs());
    // Without this, a send made later by the same thread outside a step would be marked active and
    // wait instead of going out at once.
    stepThread_ = std::thread::id();
}

// The flag keeps an id from being listed again while it waits. flushActive clears it before
// flushing, so a link with output left can be listed for the next step.
void WireServer::markActive(Connection& c) {
    if (c.active) return;
    c.active = true;
    active_.push_back(c.id);
}

void WireServer::flushActive(int64_t now) {
    std::vector<ConnectionId>& due = due_;
    due.clear();
    // The list is taken away first because flush and markActive append to active_ while this loop
    // runs; those entries belong to the next step.
    due.swap(active_);
    std::sort(due.begin(), due.end());  // in the order of the connections, as they were opened
    for (ConnectionId id : due) {
        Connection* c = find(id);
        if (!c || !c->active) continue;
        c->active = false;
        flush(*c, now);
        // The handler rounds are over by now, so the resulting disconnect goes to deferred_ and is
        // delivered by the next step.
        if (!c->closed && c->link->resendsExhausted()) close(*c, CloseCause::Timeout, deferred_);
        if (!c->closed && c->link->wantsFlush()) markActive(*c);
    }
    due.clear();
}

// ---------------------------------------------------------------------- messages

void WireServer::handleMessage(Connection& c, const uint8_t* data, std::size_t size, uint8_t /*channel*/, int64_t now,
                               std::vector<PendingCall>& calls) {
    MessageKind kind = MessageKind::Request;
    // An unreadable kind ends the connection, and so does a message above the configured size
    // until trust has been called for the connection.
    if (!messageKind(data, size, kind) || (!c.trusted && size > config_.maxUntrustedMessageSize)) {
        protocolError(c, calls);
        return;
    }
    if (kind == MessageKind::Connect) {
        if (c.connected || c.connectPending) return;  // a resent connect, or a second one: ignored
        ConnectMessage hello;
        if (!decode(data, size, hello)) {
            protocolError(c, calls);
            return;
        }
        // Kept because handleKeyExchange later feeds it into the answer.
        c.connectId = hello.connectId;
        // Neither connect flag is set yet, so this close raises no disconnect call for a
        // connection the handler was never told about.
        if (hello.version != kProtocolVersion) {
            closeWithReason(c, DisconnectReason::ServerLogic, CloseCause::Kicked, calls);
            return;
        }
        // Stays set until finishConnect has the handler's decision. Meanwhile a second connect is
        // ignored, the handshake time-out does not apply, and a close is reported to the handler.
        c.connectPending = true;
        PendingCall call;
        call.kind = PendingCall::Kind::Connect;
        call.id = c.id;
        call.info = c.info();
        calls.push_back(std::move(call));
        return;
    }
    if (!c.connected) return;  // nothing counts before the connect is acknowledged
    switch (kind) {
        case MessageKind::Request:
            handleRequest(c, data, size, calls);
            return;
        case MessageKind::KeyExchange1:
            // The handler is told only about success. A refused exchange has been answered
            // already, and the connection carries on unencrypted.
            if (handleKeyExchange(c, data, size)) {
                PendingCall call;
                call.kind = PendingCall::Kind::Encrypted;
                call.id = c.id;
                calls.push_back(std::move(call));
            }
            return;
        case MessageKind::Ping: {
            PingMessage ping;
            if (!decode(data, size, ping)) {
                protocolError(c, calls);
                return;
            }
            ++pings_;
            sendMessage(c, encode(PongMessage{ping.clientTime, wireTime(now)}), false, 0,
                        static_cast<int>(CommandType::Ping));
            return;
        }
        case MessageKind::Pong:
            return;
        case MessageKind::Disconnect:
            close(c, CloseCause::ClientDisconnect, calls);
            return;
        // The kind was readable but is not one a client may send here. That earns an error answer
        // while the connection stays open, unlike an unreadable kind above.
        default: {
            ServerErrorMessage error{static_cast<int16_t>(StatusCode::ServerErrorMalformed),
                                     JString(L"malformed request")};
            sendMessage(c, encode(error), true, 0, static_cast<int>(CommandType::Reliable));
            return;
        }
    }
}

// Reads the header, opens the body if it is sealed, then decodes the parameters. Malformed input
// is answered with an error and the connection lives on, while a sealed body that fails to open
// ends it. The counter includes rejected requests.
void WireServer::handleRequest(Connection& c, const uint8_t* data, std::size_t size, std::vector<PendingCall>& calls) {
    ++requests_;
    auto reject = [&](int16_t code, const wchar_t* why) {
        sendMessage(c, encode(ServerErrorMessage{code, JString(why)}), true, 0,
                    static_cast<int>(CommandType::Reliable));
    };
    OperationHeader header;
    if (!readOperationHeader(data, size, header) || header.kind != MessageKind::Request)
        return reject(static_cast<int16_t>(StatusCode::ServerErrorMalformed), L"malformed request");
    const uint8_t* body = data + header.headerSize;
    std::size_t bodySize = size - header.headerSize;
    Bytes plain;
    if (header.encrypted()) {
        if (!c.secure.active())
            return reject(static_cast<int16_t>(StatusCode::ServerErrorNotAllowed), L"encryption is not established");
        // The header bytes are passed as associated data, so a change to any of them fails the
        // check just like a changed body.
        if (!c.secure.open(data, header.headerSize, body, bodySize, plain)) {
            protocolError(c, calls);  // tampered, replayed or a refused counter: the connection ends
            return;
        }
        // body now points into plain, which has to outlive the reader below.
        body = plain.data();
        bodySize = plain.size();
    }
    ByteReader reader(body, bodySize);
    ParameterTable parameters;
    // Bytes left over after the table make the request malformed; they are not ignored.
    if (!decodeParameters(reader, parameters) || !reader.atEnd())
        return reject(static_cast<int16_t>(StatusCode::ServerErrorMalformed), L"malformed request");
    PendingCall& call = calls.emplace_back();  // made in its place: a call is large
    call.kind = PendingCall::Kind::Request;
    call.id = c.id;
    call.request = OperationRequest(header.code, std::move(parameters));
    call.encrypted = header.encrypted();
    call.channel = header.channel;
}

bool WireServer::handleKeyExchange(Connection& c, const uint8_t* data, std::size_t size) {
    // The conditions run in order, so answer is not tried without an identity or while refusal is
    // forced. On refusal the reply is rebuilt from scratch, so nothing answer may have filled in
    // goes out.
    KeyExchange2Message reply;
    const bool answered = haveIdentity_ && kxFault_ != KeyExchangeFault::Refuse &&
                          c.keyExchange.answer(data, size, c.connectId, identitySeed_, reply, c.secure);
    if (!answered) {
        reply = KeyExchange2Message();
        reply.refused = true;
        sendMessage(c, encode(reply), true, 0, static_cast<int>(CommandType::Reliable));
        return false;
    }
    // Flipping the lowest bit, for example 0x5a to 0x5b, makes the client's signature check fail
    // while this side still counts the exchange as done.
    if (kxFault_ == KeyExchangeFault::BadSignature) reply.signature[0] ^= 0x01;
    c.encrypted = true;
    sendMessage(c, encode(reply), true, 0, static_cast<int>(CommandType::Reliable));
    return true;
}

// ---------------------------------------------------------------------- output

void WireServer::sendMessage(Connection& c, Bytes message, bool reliable, uint8_t channel, int type) {
    // Expects mutex_ to be held. A message for a closed connection is dropped silently.
    if (c.closed) return;
    c.link->queue(std::move(message), reliable, channel, static_cast<CommandType>(type));
    // Inside a step the message waits for the step's end, batched with the others to the peer;
    // from any other thread it goes at once.
    if (std::this_thread::get_id() == stepThread_)
        markActive(c);
    else
        flush(c, foundation::monotonicMs());
}

// There is no call list at hand here, so a failed send leaves its disconnect in deferred_. Output
// the link could not finish puts the connection back on the active list, also when the flush came
// from another thread; the next step then continues it.
void WireServer::flush(Connection& c, int64_t now) {
    if (!c.link->flush(now, c.silent || silentAll_) && !c.closed) close(c, CloseCause::TransportError, deferred_);
    if (!c.closed && c.link->wantsFlush()) markActive(c);
}

// Marks the connection closed and undoes its registrations, but does not destroy it: callers still
// hold the reference, and the link may have output to drain. sweep erases it later. A repeated
// close does nothing, so the first cause is the one reported.
void WireServer::close(Connection& c, CloseCause cause, std::vector<PendingCall>& calls) {
    if (c.closed) return;
    // What the step queued (a disconnect's reason among it) goes before the connection closes.
    if (c.active) {
        c.active = false;  // its id stays listed; flushActive passes over a closed connection
        (void)c.link->flush(foundation::monotonicMs(), c.silent || silentAll_);
    }
    c.closed = true;
    closing_.insert(c.id);
    moreInput_.erase(c.id);
    c.link->close(cause, foundation::monotonicMs(), c.silent || silentAll_);
    if (c.protocol == ConnectionProtocol::Udp) {
        auto it = udpPeers_.find(c.remote.key());
        // The entry is removed only if it still names this connection; if the same remote address
        // already leads to another id, that one must keep receiving.
        if (it != udpPeers_.end() && it->second == c.id) udpPeers_.erase(it);
    }
    c.secure.reset();
    // Only a connection the handler has been told about, or is about to be, gets a disconnect
    // call.
    if (c.connected || c.connectPending) {
        PendingCall call;
        call.kind = PendingCall::Kind::Disconnect;
        call.id = c.id;
        call.cause = cause;
        calls.push_back(std::move(call));
    }
}

// The reason travels as an ordinary queued message. Inside a step, close flushes it; from another
// thread, sendMessage has already done so. If that flush fails it closes the connection itself,
// and the calls that follow return early, leaving TransportError as the cause.
void WireServer::closeWithReason(Connection& c, uint16_t reason, CloseCause cause, std::vector<PendingCall>& calls) {
    if (c.closed) return;
    const Bytes bye = encode(DisconnectMessage{reason});
    sendMessage(c, bye, false, 0, static_cast<int>(CommandType::Disconnect));
    if (c.protocol == ConnectionProtocol::Udp)
        sendMessage(c, bye, false, 0, static_cast<int>(CommandType::Disconnect));  // a second chance on loss
    close(c, cause, calls);
}

void WireServer::protocolError(Connection& c, std::vector<PendingCall>& calls) {
    closeWithReason(c, DisconnectReason::ProtocolError, CloseCause::ProtocolError, calls);
}

void WireServer::timers(int64_t now, std::vector<PendingCall>& calls) {
    // Time-outs only change when the clock does: the sweep over every connection runs once per
    // interval of it, however often the server steps.
    if (timersRan_ && now >= lastTimersMs_ && now - lastTimersMs_ < kTimerIntervalMs) return;
    timersRan_ = true;
    lastTimersMs_ = now;
    // close only marks connections and erases nothing from the map, so the iteration stays valid.
    for (auto& entry : connections_) {
        Connection& c = *entry.second;
        if (c.closed) continue;
        // With a time-out of 5000 ms, a connection opened at 1000 is closed from 6000 on. One
        // awaiting the handler's decision is exempt, but still falls under the silence check
        // below.
        if (!c.connected && !c.connectPending && now - c.openedMs >= config_.handshakeTimeoutMs) {
            close(c, CloseCause::Timeout, calls);  // never said connect
            continue;
        }
        if (now - c.lastReceiveMs >= config_.peerTimeoutMs) {
            if (c.connected) {
                closeWithReason(c, DisconnectReason::Inactivity, CloseCause::Kicked, calls);
            } else {
                close(c, CloseCause::Timeout, calls);
            }
            continue;
        }
        // Lists links that have something to send although no new message was queued for them.
        if (c.link->wantsFlush()) markActive(c);
    }
}

// Erasing destroys the Connection, so this runs between the reads and the handler rounds, where no
// reference to one is held. A connection whose link has not finished closing stays listed for the
// next sweep.
void WireServer::sweep(int64_t now) {
    for (auto it = closing_.begin(); it != closing_.end();) {
        auto found = connections_.find(*it);
        if (found == connections_.end()) {
            it = closing_.erase(it);
            continue;
        }
        Connection& c = *found->second;
        if (!c.closed || !c.link->closeFinished(now)) {
            ++it;
            continue;
        }
        connections_.erase(found);
        it = closing_.erase(it);
    }
}

void WireServer::finishConnect(ConnectionId id, uint16_t decision) {
    std::lock_guard<std::mutex> lock(mutex_);
    Connection* c = find(id);
    // The connection may have been closed while onConnect ran without the lock; the decision then
    // no longer matters.
    if (!c || !c->connectPending) return;
    c->connectPending = false;
    if (decision != 0) {
        c->connected = false;
        // Both flags are false by now, so close raises no disconnect call: a refused connect ends
        // without onDisconnect.
        closeWithReason(*c, decision, CloseCause::Kicked, deferred_);
        return;
    }
    c->connected = true;
    // Passes over 0 and the connectionless id, neither of which may name a connected peer.
    do {
        c->peerId = nextPeerId_++;
    } while (c->peerId == 0 || c->peerId == kConnectionlessPeerId);
    c->link->setPeerId(c->peerId);
    sendMessage(*c, encode(ConnectAckMessage{c->peerId, wireTime(foundation::monotonicMs())}), true, 0,
                static_cast<int>(CommandType::VerifyConnect));
}

// ---------------------------------------------------------------------- public sends and controls

bool WireServer::sendResponse(ConnectionId id, const OperationResponse& response, bool encrypt, uint8_t channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    Connection* c = find(id);
    // Asking for encryption before keys exist fails; the response is not sent in the clear
    // instead.
    if (!c || !c->connected || (encrypt && !c->secure.active())) return false;
    Bytes message;
    message.reserve(64);
    const JString& debug = response.debugMessage();
    writeResponseHeader(message, response.opCode(), encrypt ? kFlagEncrypted : 0, response.returnCode(),
                        debug.isEmpty() ? nullptr : &debug);
    // In the clear the table follows the header in the same buffer; sealed, it is encoded apart.
    Bytes table;
    ByteWriter writer(encrypt ? table : message);
    if (!encodeParameters(writer, response.parameters())) return false;
    if (encrypt) {
        // seal appends to message and may move its buffer, so the associated data has to be read
        // from a copy.
        Bytes header(message);
        if (!c->secure.seal(header.data(), header.size(), table.data(), table.size(), message)) return false;
    }
    // Checked after sealing, so the 24 bytes of counter and tag count towards the limit. A
    // response refused here has used up a send counter, a gap the receiver accepts.
    if (message.size() > kMaxMessageSize) return false;
    sendMessage(*c, std::move(message), true, channel, static_cast<int>(CommandType::Reliable));
    return true;
}

// Events go out with no flags set and unsealed, even when the connection has keys. False means
// that nothing was queued.
bool WireServer::sendEvent(ConnectionId id, const OperationEvent& event, bool reliable, uint8_t channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    Connection* c = find(id);
    if (!c || !c->connected) return false;
    Bytes message;
    writeEventHeader(message, event.code(), 0);
    ByteWriter writer(message);
    if (!encodeParameters(writer, event.parameters()) || message.size() > kMaxMessageSize) return false;
    sendMessage(*c, message, reliable, channel,
                static_cast<int>(reliable ? CommandType::Reliable : CommandType::Unreliable));
    return true;
}

bool WireServer::sendServerError(ConnectionId id, int16_t code, const JString& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    Connection* c = find(id);
    if (!c || !c->connected) return false;
    sendMessage(*c, encode(ServerErrorMessage{code, message}), true, 0, static_cast<int>(CommandType::Reliable));
    return true;
}

// Also works on a connection that has not finished its connect. The handler hears of it from a
// later round or step, not inside this call.
bool WireServer::kick(ConnectionId id, uint16_t reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    Connection* c = find(id);
    if (!c) return false;
    closeWithReason(*c, reason, CloseCause::Kicked, deferred_);
    return true;
}

// Lifts the message size limit of handleMessage and, for UDP, sets the session's buffer limit to
// the UdpSessionConfig default.
bool WireServer::trust(ConnectionId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    Connection* c = find(id);
    if (!c) return false;
    c->trusted = true;
    if (c->protocol == ConnectionProtocol::Udp)
        c->udp().session().config().maxBufferedBytes = UdpSessionConfig().maxBufferedBytes;
    return true;
}

// Unlike kick, sends the peer no reason message.
bool WireServer::resetConnection(ConnectionId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    Connection* c = find(id);
    if (!c) return false;
    close(*c, CloseCause::Reset, deferred_);
    return true;
}

std::vector<ConnectionInfo> WireServer::connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ConnectionInfo> out;
    for (const auto& entry : connections_)
        if (!entry.second->closed) out.push_back(entry.second->info());
    return out;
}

bool WireServer::connectionInfo(ConnectionId id, ConnectionInfo& info) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Connection* c = find(id);
    if (!c) return false;
    info = c->info();
    return true;
}

void WireServer::setSilent(ConnectionId id, bool silent) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read at each flush and close together with silentAll_, and either one is enough: clearing
    // this flag has no effect while silentAll_ is set.
    if (Connection* c = find(id)) c->silent = silent;
}

void WireServer::setSilentAll(bool silent) {
    std::lock_guard<std::mutex> lock(mutex_);
    silentAll_ = silent;
}

// Affects only the TCP listener: the UDP socket and the existing connections are left alone.
void WireServer::setListening(bool listening) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (listening == listening_) return;
    listening_ = listening;
    if (!config_.tcp) return;
    if (!listening) {
        net::closeSocket(tcpListener_);
        return;
    }
    net::Address address;
    // Uses port_ and not the configured port, so a server that was given a free number comes back
    // on the same one.
    if (!bindAddress(config_.bindAddress, port_, address)) return;
    tcpListener_ = openTcpListener(address);
    watch(tcpListener_, kListenerTag);
}

void WireServer::setKeyExchangeFault(KeyExchangeFault fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    kxFault_ = fault;
}

int WireServer::pingsReceived() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pings_;
}

int WireServer::requestsReceived() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

}  // namespace realtime
