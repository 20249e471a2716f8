#include "NetworkTransport.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>

#include <openssl/crypto.h>

#include "ExitGames/Photon/PeerSettings.h"
#include "engine/Clock.h"
#include "realtime/Crypto.h"
#include "realtime/Framing.h"
#include "realtime/Messages.h"
#include "realtime/RoundTrip.h"
#include "realtime/Sockets.h"
#include "realtime/UdpSession.h"
#include "realtime/ValueCodec.h"

namespace ExitGames {
namespace Photon {

using Common::DebugLevel;
using Common::JString;
using realtime::Bytes;
using realtime::CommandType;
using realtime::MessageKind;
namespace crypto = realtime::crypto;
namespace net = realtime::net;

namespace {

constexpr int64_t kKeyExchangeTimeoutMs = 5000;
constexpr int64_t kPingServerTimeoutMs = 2000;
constexpr std::size_t kQueueWarningSize = 100;
constexpr std::size_t kMaxReadPerService = 4 * 1024 * 1024;
constexpr int kMaxDatagramsPerService = 1024;

int64_t nowMs() { return engine::Clock::get()->monotonicMicros() / 1000; }
uint32_t wireTime(int64_t ms) { return static_cast<uint32_t>(static_cast<uint64_t>(ms)); }

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// One pingServer call: a short-lived UDP socket that sends its pings one after the other.
struct PingProbe {
    JString address;
    int fd = -1;
    unsigned int remaining = 0;
    bool awaiting = false;
    uint32_t sequence = 0;
    int64_t sentMs = 0;
};

class NetworkTransport : public PeerTransport {
public:
    NetworkTransport(PeerContext& context, uint8_t protocol) : ctx_(context), protocol_(protocol) {}

    ~NetworkTransport() override {
        if (fd_ >= 0 && (state_ == PeerState::Connected || state_ == PeerState::Handshaking)) sendDisconnectQuietly();
        closeLink();
        for (auto& p : probes_) net::closeSocket(p.fd);
    }

    bool connect(const JString& address, const JString& connectId) override;
    void disconnect() override;
    void serviceBasic() override;
    bool opCustom(const OperationRequest& request, bool sendReliable, uint8_t channelID, bool encrypt) override;
    bool sendOutgoingCommands() override;
    bool sendAcksOnly() override;
    bool establishEncryption() override;
    void fetchServerTimestamp() override;
    bool pingServer(const JString& address, unsigned int pingAttempts) override;
    uint8_t getPeerState() const override { return state_; }
    bool getIsEncryptionAvailable() const override { return kx_ == KeyExchange::Established; }
    int getQueuedOutgoingCommands() const override;
    void beforeDispatch(const IncomingItem& item) override {
        if (item.kind == IncomingItem::Kind::Status && item.code == StatusCode::Disconnected &&
            state_ == PeerState::Disconnecting)
            state_ = PeerState::Disconnected;
    }

private:
    enum class KeyExchange { None, Pending, Established, Failed };

    bool tcp() const { return protocol_ == ConnectionProtocol::Tcp; }
    int errorStatus() const { return state_ == PeerState::Connected ? StatusCode::TransportError : StatusCode::ConnectFailed; }

    void resetConnection();
    void closeLink();
    void fail(int status, const wchar_t* why);
    void endByServer(uint16_t reason);
    void queueMessage(const Bytes& message, bool reliable, uint8_t channel, CommandType udpType);
    void flush(bool acksOnly);
    void writeTcp();
    void sendDatagrams(std::vector<Bytes>& datagrams);
    void sendDisconnectQuietly();
    void checkTcpConnect();
    void onTcpConnected();
    void receive();
    void receiveTcp();
    void receiveUdp();
    void handleMessage(const Bytes& message, bool reliable);
    void handleOperation(const Bytes& message);
    void handleKeyExchange2(const Bytes& message);
    void checkTimers();
    void sendPing();
    void queueWarnings();
    void servicePings();
    void countOutgoing(std::size_t bytes, bool reliable, bool control);

    PeerContext& ctx_;
    uint8_t protocol_;
    uint8_t state_ = PeerState::Disconnected;
    int fd_ = -1;
    std::string connectId_;
    int64_t connectStartMs_ = 0;
    int64_t lastReceiveMs_ = 0;
    int64_t lastSendMs_ = 0;

    // TCP
    realtime::FrameReader reader_;
    Bytes out_;
    std::size_t outPos_ = 0;
    std::deque<std::size_t> frameEnds_;  // end offsets of the frames in out_ not yet written whole
    realtime::RoundTripEstimator rtt_;  // from pongs (TCP has no acknowledgements of its own)
    int tcpMessagesIn_ = 0;

    // UDP
    std::unique_ptr<realtime::UdpSession> session_;

    // Encryption
    KeyExchange kx_ = KeyExchange::None;
    crypto::X25519KeyPair kxKeys_;
    crypto::Key32 clientRandom_{};
    crypto::Key32 pin_{};
    bool pinned_ = false;
    int64_t kxStartMs_ = 0;
    crypto::SecureChannel secure_;

    // Warnings already given while a queue stays long.
    bool warnedReliable_ = false, warnedAcks_ = false, warnedUnreliable_ = false;

    std::vector<PingProbe> probes_;
};

void NetworkTransport::resetConnection() {
    reader_ = realtime::FrameReader();
    out_.clear();
    outPos_ = 0;
    frameEnds_.clear();
    rtt_ = realtime::RoundTripEstimator();
    tcpMessagesIn_ = 0;
    session_.reset();
    kx_ = KeyExchange::None;
    secure_.reset();
    warnedReliable_ = warnedAcks_ = warnedUnreliable_ = false;
    ctx_.counters.peerId = -1;
    ctx_.counters.roundTripTime = 0;
    ctx_.counters.roundTripTimeVariance = 0;
    ctx_.counters.serverTimeKnown = false;
    ctx_.counters.incomingReliableCommands = 0;
    ctx_.counters.resentReliableCommands = 0;
}

void NetworkTransport::closeLink() {
    net::closeSocket(fd_);
    session_.reset();
    secure_.reset();
    OPENSSL_cleanse(kxKeys_.privateKey.data(), kxKeys_.privateKey.size());
    if (kx_ != KeyExchange::None) kx_ = KeyExchange::None;
    out_.clear();
    outPos_ = 0;
    frameEnds_.clear();
}

void NetworkTransport::fail(int status, const wchar_t* why) {
    ctx_.log(DebugLevel::Warning, L"connection ended (%d): %ls", status, why);
    closeLink();
    ctx_.queueStatus(status);
    ctx_.queueStatus(StatusCode::Disconnected);
    state_ = PeerState::Disconnecting;
}

void NetworkTransport::endByServer(uint16_t reason) {
    int status;
    switch (reason) {
    case 0:
        // An orderly close by the server: only the disconnect itself is reported.
        ctx_.log(DebugLevel::Info, L"server closed the connection");
        closeLink();
        ctx_.queueStatus(StatusCode::Disconnected);
        state_ = PeerState::Disconnecting;
        return;
    case 1: status = StatusCode::ServerInactivity; break;
    case 2: status = StatusCode::ServerFull; break;
    case 4: status = StatusCode::ServerMaintenance; break;
    default: status = StatusCode::ServerLogic; break;
    }
    fail(status, L"disconnected by the server");
}

bool NetworkTransport::connect(const JString& address, const JString& connectId) {
    if (state_ != PeerState::Disconnected) return false;
    net::Address target;
    const auto resolved = net::resolve(address.toUtf8(), tcp() ? SOCK_STREAM : SOCK_DGRAM, target);
    if (resolved == net::ResolveResult::BadAddress) {
        ctx_.log(DebugLevel::Error, L"connect: address \"%ls\" is not host:port", address.cstr());
        return false;
    }
    resetConnection();
    connectId_ = connectId.toUtf8();
    const int64_t now = nowMs();
    connectStartMs_ = lastReceiveMs_ = lastSendMs_ = now;
    if (resolved == net::ResolveResult::NotFound) {
        state_ = PeerState::Connecting;
        fail(StatusCode::ConnectFailed, L"host name not resolved");
        return true;
    }
    fd_ = net::openSocket(target.family(), tcp() ? SOCK_STREAM : SOCK_DGRAM);
    if (fd_ < 0) {
        ctx_.log(DebugLevel::Error, L"connect: no socket (errno %d)", errno);
        return false;
    }
    if (tcp()) {
        state_ = PeerState::Connecting;
        if (::connect(fd_, target.sockaddrPtr(), target.length) == 0)
            onTcpConnected();
        else if (errno != EINPROGRESS)
            fail(StatusCode::ConnectFailed, L"connect refused");
        return true;
    }
    if (::connect(fd_, target.sockaddrPtr(), target.length) != 0) {
        net::closeSocket(fd_);
        ctx_.log(DebugLevel::Error, L"connect: cannot address the server (errno %d)", errno);
        return false;
    }
    realtime::UdpSessionConfig config;
    config.sentCountAllowance = ctx_.config.sentCountAllowance;
    config.quickResendAttempts = ctx_.config.quickResendAttempts;
    config.crc = ctx_.config.crcEnabled;
    session_.reset(new realtime::UdpSession(config));
    state_ = PeerState::Handshaking;
    realtime::ConnectMessage hello;
    hello.connectId = connectId_;
    hello.clientTime = wireTime(now);
    queueMessage(realtime::encode(hello), true, 0, CommandType::Connect);
    flush(false);
    return true;
}

void NetworkTransport::onTcpConnected() {
    state_ = PeerState::Handshaking;
    realtime::ConnectMessage hello;
    hello.connectId = connectId_;
    hello.clientTime = wireTime(nowMs());
    queueMessage(realtime::encode(hello), true, 0, CommandType::Connect);
    flush(false);
}

void NetworkTransport::disconnect() {
    if (state_ == PeerState::Disconnecting) return;  // its 1025 is already queued
    if (fd_ >= 0 && (state_ == PeerState::Connected || state_ == PeerState::Handshaking)) sendDisconnectQuietly();
    closeLink();
    state_ = PeerState::Disconnecting;
    ctx_.queueStatus(StatusCode::Disconnected);
}

void NetworkTransport::sendDisconnectQuietly() {
    const Bytes message = realtime::encode(realtime::DisconnectMessage{0});
    if (tcp()) {
        Bytes frame;
        realtime::appendFrame(frame, message);
        // Only when nothing else is half written, or the frame would land inside another one.
        if (outPos_ == out_.size()) (void)::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        return;
    }
    if (!session_) return;
    session_->sendUnreliable(0, message, CommandType::Disconnect);
    std::vector<Bytes> datagrams;
    session_->flush(nowMs(), datagrams);
    std::vector<Bytes> out;
    for (auto& d : datagrams) net::clientDatagramFaults().apply(std::move(d), out);
    for (const auto& d : out) (void)::send(fd_, d.data(), d.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void NetworkTransport::queueMessage(const Bytes& message, bool reliable, uint8_t channel, CommandType udpType) {
    const bool control = udpType != CommandType::Reliable && udpType != CommandType::Unreliable;
    if (ctx_.trafficStatsEnabled) ctx_.trafficOutgoing.countCommand(reliable, control, false);
    if (tcp()) {
        realtime::appendFrame(out_, message);
        frameEnds_.push_back(out_.size());
        return;
    }
    if (reliable)
        session_->sendReliable(channel, message, udpType);
    else
        session_->sendUnreliable(channel, message, udpType);
}

void NetworkTransport::countOutgoing(std::size_t bytes, bool, bool) {
    ctx_.counters.bytesOut += static_cast<int64_t>(bytes);
    if (ctx_.trafficStatsEnabled) ctx_.trafficOutgoing.countPacket(static_cast<int64_t>(bytes));
}

void NetworkTransport::flush(bool acksOnly) {
    if (fd_ < 0) return;
    if (tcp()) {
        if (!acksOnly && state_ != PeerState::Connecting) writeTcp();
        return;
    }
    if (!session_) return;
    std::vector<Bytes> datagrams;
    session_->flush(nowMs(), datagrams, acksOnly);
    sendDatagrams(datagrams);
}

void NetworkTransport::writeTcp() {
    while (fd_ >= 0 && outPos_ < out_.size()) {
        ssize_t n = ::send(fd_, out_.data() + outPos_, out_.size() - outPos_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            outPos_ += static_cast<std::size_t>(n);
            countOutgoing(static_cast<std::size_t>(n), true, false);
            lastSendMs_ = nowMs();
            while (!frameEnds_.empty() && frameEnds_.front() <= outPos_) frameEnds_.pop_front();
            continue;
        }
        if (n < 0 && wouldBlock(errno)) return;
        fail(errorStatus(), L"socket write failed");
        return;
    }
    if (outPos_ == out_.size()) {
        out_.clear();
        outPos_ = 0;
        frameEnds_.clear();
    }
}

void NetworkTransport::sendDatagrams(std::vector<Bytes>& datagrams) {
    if (datagrams.empty()) return;
    lastSendMs_ = nowMs();
    std::vector<Bytes> out;
    for (auto& d : datagrams) {
        countOutgoing(d.size(), false, false);
        net::clientDatagramFaults().apply(std::move(d), out);
    }
    for (const auto& d : out) {
        if (fd_ < 0) return;
        ssize_t n = ::send(fd_, d.data(), d.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && !wouldBlock(errno) && errno != ENOBUFS) {
            fail(errorStatus(), errno == ECONNREFUSED ? L"server port unreachable" : L"socket send failed");
            return;
        }
    }
}

void NetworkTransport::checkTcpConnect() {
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) <= 0) return;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == 0 && (p.revents & POLLOUT))
        onTcpConnected();
    else if (error != 0 || (p.revents & (POLLERR | POLLHUP)))
        fail(StatusCode::ConnectFailed, L"connect refused or unreachable");
}

void NetworkTransport::serviceBasic() {
    servicePings();
    if (fd_ < 0) return;
    if (tcp() && state_ == PeerState::Connecting) {
        checkTcpConnect();
        if (fd_ < 0 || state_ == PeerState::Connecting) {
            if (fd_ >= 0) checkTimers();
            return;
        }
    }
    flush(false);
    if (fd_ >= 0) receive();
    if (fd_ >= 0) checkTimers();
    if (fd_ >= 0) flush(false);
    if (fd_ >= 0) queueWarnings();
}

void NetworkTransport::receive() {
    if (tcp())
        receiveTcp();
    else
        receiveUdp();
}

void NetworkTransport::receiveTcp() {
    uint8_t buffer[64 * 1024];
    std::size_t total = 0;
    while (fd_ >= 0 && total < kMaxReadPerService) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0) {
            if (wouldBlock(errno)) return;
            fail(errorStatus(), errno == ECONNRESET ? L"connection reset" : L"socket read failed");
            return;
        }
        if (n == 0) {
            fail(errorStatus(), L"server closed the socket");
            return;
        }
        total += static_cast<std::size_t>(n);
        const int64_t now = nowMs();
        lastReceiveMs_ = now;
        ctx_.counters.timestampOfLastSocketReceive = Common::getTimeUnix();
        ctx_.counters.bytesIn += n;
        reader_.feed(buffer, static_cast<std::size_t>(n));
        Bytes message;
        while (fd_ >= 0) {
            auto result = reader_.next(message);
            if (result == realtime::FrameReader::Result::NeedMore) break;
            if (result == realtime::FrameReader::Result::Error) {
                fail(errorStatus(), L"malformed frame from the server");
                return;
            }
            if (ctx_.trafficStatsEnabled) {
                ctx_.trafficIncoming.countPacket(static_cast<int64_t>(message.size() + 4));
                ctx_.trafficIncoming.countCommand(true, false, false);
            }
            ++tcpMessagesIn_;
            ctx_.counters.incomingReliableCommands = tcpMessagesIn_;
            handleMessage(message, true);
        }
    }
}

void NetworkTransport::receiveUdp() {
    uint8_t buffer[2048];
    int unreliableThisCall = 0;
    bool droppedUnreliable = false;
    for (int i = 0; i < kMaxDatagramsPerService && fd_ >= 0 && session_; ++i) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0) {
            if (wouldBlock(errno)) break;
            fail(errorStatus(), errno == ECONNREFUSED ? L"server port unreachable" : L"socket read failed");
            return;
        }
        const int64_t now = nowMs();
        ctx_.counters.bytesIn += n;
        if (ctx_.trafficStatsEnabled) ctx_.trafficIncoming.countPacket(n);
        std::vector<realtime::DeliveredMessage> delivered;
        auto result = session_->receive(buffer, static_cast<std::size_t>(n), now, delivered);
        if (result == realtime::UdpSession::ReceiveResult::CrcMismatch) {
            ++ctx_.counters.packetLossByCrc;
            continue;
        }
        if (result == realtime::UdpSession::ReceiveResult::Discarded) continue;
        lastReceiveMs_ = now;
        ctx_.counters.timestampOfLastSocketReceive = Common::getTimeUnix();
        for (auto& m : delivered) {
            if (fd_ < 0 || !session_) return;
            if (ctx_.trafficStatsEnabled)
                ctx_.trafficIncoming.countCommand(m.reliable, m.type != CommandType::Reliable && m.type != CommandType::Unreliable,
                                                  false);
            if (!m.reliable && m.type == CommandType::Unreliable) {
                const int limit = ctx_.config.limitOfUnreliableCommands;
                if (limit > 0 && ++unreliableThisCall > limit) {
                    droppedUnreliable = true;
                    continue;
                }
            }
            handleMessage(m.message, m.reliable);
        }
        if (result == realtime::UdpSession::ReceiveResult::ProtocolError) {
            if (fd_ >= 0) fail(errorStatus(), L"malformed datagram from the server");
            return;
        }
        if (session_) {
            ctx_.counters.incomingReliableCommands = session_->reliableCommandsReceived();
            ctx_.counters.roundTripTime = session_->roundTripTime();
            ctx_.counters.roundTripTimeVariance = session_->roundTripTimeVariance();
            ctx_.counters.resentReliableCommands = session_->resentCommands();
        }
    }
    if (droppedUnreliable) ctx_.queueStatus(StatusCode::UnreliableDropped);
}

void NetworkTransport::handleMessage(const Bytes& message, bool /*reliable*/) {
    MessageKind kind = MessageKind::Request;
    if (!realtime::messageKind(message.data(), message.size(), kind)) {
        fail(errorStatus(), L"empty message from the server");
        return;
    }
    const uint8_t* data = message.data();
    const std::size_t size = message.size();
    switch (kind) {
    case MessageKind::ConnectAck: {
        realtime::ConnectAckMessage ack;
        if (!realtime::decode(data, size, ack)) {
            fail(errorStatus(), L"malformed connect acknowledgement");
            return;
        }
        if (state_ != PeerState::Handshaking) return;
        ctx_.counters.peerId = ack.peerId;
        if (session_) session_->setPeerId(ack.peerId);
        ctx_.counters.serverTimeOffset = static_cast<int>(ack.serverTime - wireTime(nowMs()));
        ctx_.counters.serverTimeKnown = true;
        state_ = PeerState::Connected;
        ctx_.queueStatus(StatusCode::Connected);
        return;
    }
    case MessageKind::KeyExchange2:
        handleKeyExchange2(message);
        return;
    case MessageKind::Ping: {
        realtime::PingMessage ping;
        if (!realtime::decode(data, size, ping)) {
            fail(errorStatus(), L"malformed ping");
            return;
        }
        realtime::PongMessage pong{ping.clientTime, wireTime(nowMs())};
        queueMessage(realtime::encode(pong), false, 0, CommandType::Ping);
        return;
    }
    case MessageKind::Pong: {
        realtime::PongMessage pong;
        if (!realtime::decode(data, size, pong)) {
            fail(errorStatus(), L"malformed pong");
            return;
        }
        const uint32_t now = wireTime(nowMs());
        const int sample = static_cast<int>(now - pong.clientTime);
        if (tcp()) {
            rtt_.sample(sample);
            ctx_.counters.roundTripTime = rtt_.rtt;
            ctx_.counters.roundTripTimeVariance = rtt_.variance;
        }
        if (sample >= 0 && sample < 60000) {
            ctx_.counters.serverTimeOffset = static_cast<int>(pong.serverTime + static_cast<uint32_t>(sample / 2) - now);
            ctx_.counters.serverTimeKnown = true;
        }
        return;
    }
    case MessageKind::Disconnect: {
        realtime::DisconnectMessage bye;
        if (!realtime::decode(data, size, bye)) {
            fail(errorStatus(), L"malformed disconnect");
            return;
        }
        endByServer(bye.reason);
        return;
    }
    case MessageKind::ServerError: {
        realtime::ServerErrorMessage error;
        if (!realtime::decode(data, size, error)) {
            fail(errorStatus(), L"malformed server error");
            return;
        }
        ctx_.log(DebugLevel::Warning, L"server error %d: %ls", error.code, error.debugMessage.cstr());
        ctx_.queueStatus(error.code == StatusCode::ServerErrorNotAllowed ? StatusCode::ServerErrorNotAllowed
                                                                          : StatusCode::ServerErrorMalformed);
        return;
    }
    case MessageKind::Response:
    case MessageKind::Event:
        handleOperation(message);
        return;
    default:
        fail(errorStatus(), L"unexpected message from the server");
        return;
    }
}

void NetworkTransport::handleOperation(const Bytes& message) {
    if (state_ != PeerState::Connected) return;
    realtime::OperationHeader header;
    if (!realtime::readOperationHeader(message.data(), message.size(), header)) {
        fail(StatusCode::TransportError, L"malformed operation header");
        return;
    }
    const uint8_t* body = message.data() + header.headerSize;
    std::size_t bodySize = message.size() - header.headerSize;
    Bytes plain;
    if (header.encrypted()) {
        if (!secure_.active() || !secure_.open(message.data(), header.headerSize, body, bodySize, plain)) {
            fail(StatusCode::TransportError, L"a sealed message failed to open");
            return;
        }
        body = plain.data();
        bodySize = plain.size();
    }
    realtime::ByteReader reader(body, bodySize);
    ParameterTable parameters;
    if (!realtime::decodeParameters(reader, parameters) || !reader.atEnd()) {
        fail(StatusCode::TransportError, L"malformed parameter table");
        return;
    }
    const int bytes = static_cast<int>(message.size());
    if (header.kind == MessageKind::Response) {
        ctx_.queueResponse(
            OperationResponse(header.code, header.returnCode, header.debugMessage, parameters), bytes);
    } else {
        ctx_.queueEvent(OperationEvent(header.code, parameters), bytes);
    }
}

bool NetworkTransport::establishEncryption() {
    if (state_ != PeerState::Connected || fd_ < 0) {
        ctx_.log(DebugLevel::Error, L"establishEncryption: not connected");
        ctx_.queueStatus(StatusCode::EncryptionFailed);
        return false;
    }
    if (kx_ == KeyExchange::Pending || kx_ == KeyExchange::Established) return false;
    if (kx_ == KeyExchange::Failed) {
        ctx_.queueStatus(StatusCode::EncryptionFailed);
        return false;
    }
    pinned_ = PeerSettings::getPinnedServerKey(pin_);
    if (!pinned_ && !PeerSettings::getAllowUnpinned()) {
        ctx_.log(DebugLevel::Error, L"establishEncryption: no pinned server key is set");
        kx_ = KeyExchange::Failed;
        ctx_.queueStatus(StatusCode::EncryptionFailed);
        return false;
    }
    if (!crypto::generateX25519(kxKeys_) || !crypto::randomBytes(clientRandom_.data(), clientRandom_.size())) {
        kx_ = KeyExchange::Failed;
        ctx_.queueStatus(StatusCode::EncryptionFailed);
        return false;
    }
    realtime::KeyExchange1Message hello;
    hello.publicKey = kxKeys_.publicKey;
    hello.random = clientRandom_;
    queueMessage(realtime::encode(hello), true, 0, CommandType::Reliable);
    kx_ = KeyExchange::Pending;
    kxStartMs_ = nowMs();
    flush(false);
    return true;
}

void NetworkTransport::handleKeyExchange2(const Bytes& message) {
    if (kx_ != KeyExchange::Pending) return;
    auto failed = [&](const wchar_t* why) {
        ctx_.log(DebugLevel::Error, L"encryption failed: %ls", why);
        OPENSSL_cleanse(kxKeys_.privateKey.data(), kxKeys_.privateKey.size());
        kx_ = KeyExchange::Failed;
        ctx_.queueStatus(StatusCode::EncryptionFailed);
    };
    realtime::KeyExchange2Message reply;
    if (!realtime::decode(message.data(), message.size(), reply)) return failed(L"malformed key exchange reply");
    if (reply.refused) return failed(L"the server refused the key exchange");
    const Bytes transcript = crypto::keyExchangeTranscript(connectId_, kxKeys_.publicKey, clientRandom_,
                                                           reply.publicKey, reply.random);
    if (pinned_) {
        if (!crypto::ed25519Verify(pin_, transcript.data(), transcript.size(), reply.signature))
            return failed(L"the server's signature does not match the pinned key");
    } else if (!PeerSettings::getAllowUnpinned()) {
        return failed(L"no pinned server key is set");
    }
    crypto::Key32 shared, c2s, s2c;
    if (!crypto::x25519(kxKeys_.privateKey, reply.publicKey, shared)) return failed(L"unusable server key");
    const bool derived = crypto::deriveSessionKeys(shared, clientRandom_, reply.random, transcript, c2s, s2c);
    OPENSSL_cleanse(shared.data(), shared.size());
    OPENSSL_cleanse(kxKeys_.privateKey.data(), kxKeys_.privateKey.size());
    const bool ready = derived && secure_.init(c2s, crypto::kClientToServerTag, s2c, crypto::kServerToClientTag);
    OPENSSL_cleanse(c2s.data(), c2s.size());
    OPENSSL_cleanse(s2c.data(), s2c.size());
    if (!ready) return failed(L"key derivation failed");
    kx_ = KeyExchange::Established;
    ctx_.queueStatus(StatusCode::EncryptionEstablished);
}

bool NetworkTransport::opCustom(const OperationRequest& request, bool sendReliable, uint8_t channelID, bool encrypt) {
    if (state_ != PeerState::Connected || fd_ < 0) return false;
    if (encrypt && kx_ != KeyExchange::Established) {
        ctx_.log(DebugLevel::Error, L"opCustom %d: encryption is not established", request.opCode());
        return false;
    }
    Bytes table;
    realtime::ByteWriter writer(table);
    if (!realtime::encodeParameters(writer, request.parameters())) {
        ctx_.log(DebugLevel::Error, L"opCustom %d: parameters cannot be encoded", request.opCode());
        return false;
    }
    Bytes message;
    realtime::writeRequestHeader(message, request.opCode(), encrypt ? realtime::kFlagEncrypted : 0, channelID);
    if (encrypt) {
        const std::size_t headerSize = message.size();
        Bytes header(message.begin(), message.end());
        if (!secure_.seal(header.data(), headerSize, table.data(), table.size(), message)) {
            fail(StatusCode::TransportError, L"no fresh nonce left");
            return false;
        }
    } else {
        message.insert(message.end(), table.begin(), table.end());
    }
    if (message.size() > realtime::kMaxMessageSize) {
        ctx_.log(DebugLevel::Error, L"opCustom %d: %d bytes is over the size limit", request.opCode(),
                 static_cast<int>(message.size()));
        ctx_.queueStatus(StatusCode::SendTooLarge);
        return false;
    }
    queueMessage(message, sendReliable, channelID, sendReliable ? CommandType::Reliable : CommandType::Unreliable);
    ctx_.counters.byteCountLastOperation = static_cast<int>(message.size());
    if (ctx_.trafficStatsEnabled) ctx_.trafficGameLevel.countOperation(static_cast<int>(message.size()));
    return true;
}

bool NetworkTransport::sendOutgoingCommands() {
    if (tcp() && state_ == PeerState::Connecting && fd_ >= 0) checkTcpConnect();
    flush(false);
    return getQueuedOutgoingCommands() > 0;
}

bool NetworkTransport::sendAcksOnly() {
    if (fd_ < 0) return false;
    if (state_ == PeerState::Connected && nowMs() - lastSendMs_ >= ctx_.config.timePingInterval) {
        sendPing();
        flush(false);
    } else {
        flush(true);
    }
    return session_ && session_->queuedAcks() > 0;
}

void NetworkTransport::sendPing() {
    realtime::PingMessage ping{wireTime(nowMs())};
    queueMessage(realtime::encode(ping), false, 0, CommandType::Ping);
}

void NetworkTransport::fetchServerTimestamp() {
    if (state_ != PeerState::Connected || fd_ < 0) return;
    sendPing();
    flush(false);
}

void NetworkTransport::checkTimers() {
    const int64_t now = nowMs();
    const int64_t timeout = ctx_.config.disconnectTimeout;
    if (state_ == PeerState::Connecting || state_ == PeerState::Handshaking) {
        if (now - connectStartMs_ >= timeout) fail(StatusCode::ConnectFailed, L"no acknowledgement from the server");
        return;
    }
    if (state_ != PeerState::Connected) return;
    if (now - lastReceiveMs_ >= timeout) {
        fail(StatusCode::TimeoutDisconnect, L"nothing received within the disconnect timeout");
        return;
    }
    if (session_ && session_->resendsExhausted()) {
        fail(StatusCode::TimeoutDisconnect, L"a reliable command was never acknowledged");
        return;
    }
    if (kx_ == KeyExchange::Pending && now - kxStartMs_ >= kKeyExchangeTimeoutMs) {
        ctx_.log(DebugLevel::Error, L"encryption failed: no answer to the key exchange");
        kx_ = KeyExchange::Failed;
        ctx_.queueStatus(StatusCode::EncryptionFailed);
    }
    if (now - lastSendMs_ >= ctx_.config.timePingInterval) sendPing();
}

int NetworkTransport::getQueuedOutgoingCommands() const {
    if (tcp()) return static_cast<int>(frameEnds_.size());
    return session_ ? static_cast<int>(session_->queuedReliable() + session_->queuedUnreliable()) : 0;
}

void NetworkTransport::queueWarnings() {
    std::size_t reliable = tcp() ? frameEnds_.size() : (session_ ? session_->queuedReliable() : 0);
    std::size_t acks = session_ ? session_->queuedAcks() : 0;
    std::size_t unreliable = session_ ? session_->queuedUnreliable() : 0;
    auto check = [&](std::size_t size, bool& warned, int status) {
        if (size > kQueueWarningSize && !warned) {
            warned = true;
            ctx_.queueStatus(status);
        } else if (size <= kQueueWarningSize) {
            warned = false;
        }
    };
    check(reliable, warnedReliable_, StatusCode::OutgoingReliableWarning);
    check(acks, warnedAcks_, StatusCode::OutgoingAckWarning);
    check(unreliable, warnedUnreliable_, StatusCode::OutgoingUnreliableWarning);
    if (session_) {
        while (session_->takeResendWarning()) ctx_.queueStatus(StatusCode::ResendWarning);
        ctx_.counters.resentReliableCommands = session_->resentCommands();
    }
}

bool NetworkTransport::pingServer(const JString& address, unsigned int pingAttempts) {
    if (pingAttempts == 0) return false;
    net::Address target;
    if (net::resolve(address.toUtf8(), SOCK_DGRAM, target) != net::ResolveResult::Ok) return false;
    PingProbe probe;
    probe.address = address;
    probe.remaining = pingAttempts;
    probe.fd = net::openSocket(target.family(), SOCK_DGRAM);
    if (probe.fd < 0) return false;
    if (::connect(probe.fd, target.sockaddrPtr(), target.length) != 0) {
        net::closeSocket(probe.fd);
        return false;
    }
    probes_.push_back(probe);
    servicePings();
    return true;
}

void NetworkTransport::servicePings() {
    if (probes_.empty()) return;
    const int64_t now = nowMs();
    for (auto& probe : probes_) {
        uint8_t buffer[2048];
        while (probe.fd >= 0) {
            ssize_t n = ::recv(probe.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0) break;
            realtime::Datagram datagram;
            if (realtime::parseDatagram(buffer, static_cast<std::size_t>(n), datagram) != realtime::DatagramResult::Ok ||
                datagram.peerId != realtime::kConnectionlessPeerId || datagram.commands.size() != 1)
                continue;
            const auto& c = datagram.commands[0];
            realtime::PongMessage pong;
            if (c.type != CommandType::Ping || !realtime::decode(c.payload, c.payloadSize, pong)) continue;
            if (probe.awaiting && c.sequence == probe.sequence) {
                probe.awaiting = false;
                ctx_.queuePingResult(probe.address, static_cast<unsigned int>(now - probe.sentMs));
            }
        }
        if (probe.awaiting && now - probe.sentMs >= kPingServerTimeoutMs) probe.awaiting = false;  // lost: no callback
        if (!probe.awaiting && probe.fd >= 0) {
            if (probe.remaining == 0) {
                net::closeSocket(probe.fd);
                continue;
            }
            --probe.remaining;
            ++probe.sequence;
            probe.awaiting = true;
            probe.sentMs = now;
            realtime::DatagramBuilder builder(realtime::kConnectionlessPeerId, wireTime(now), false);
            const Bytes ping = realtime::encode(realtime::PingMessage{wireTime(now)});
            builder.add(CommandType::Ping, 0, probe.sequence, ping.data(), ping.size());
            const Bytes datagram = builder.finish();
            (void)::send(probe.fd, datagram.data(), datagram.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
    }
    probes_.erase(std::remove_if(probes_.begin(), probes_.end(), [](const PingProbe& p) { return p.fd < 0; }),
                  probes_.end());
}

}  // namespace

std::unique_ptr<PeerTransport> makeNetworkTransport(PeerContext& context, uint8_t connectionProtocol) {
    return std::unique_ptr<PeerTransport>(new NetworkTransport(context, connectionProtocol));
}

}  // namespace Photon
}  // namespace ExitGames
