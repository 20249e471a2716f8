/*
 * Runs one connection to a realtime server, while a carrier moves the messages. connect opens the
 * socket, sendConnect queues the hello, and its acknowledgement in handleMessage makes the peer
 * Connected; operations then leave through opCustom and arrive through handleOperation.
 * serviceBasic has to be called regularly, as receiving and the time-outs happen in its steps.
 * Results reach the application as items queued in ctx_. A connection ended by fail, endByServer
 * or disconnect stays in Disconnecting until its Disconnected item is dispatched.
 */
#include "NetworkTransport.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>

#include <openssl/crypto.h>

#include "ExitGames/Photon/PeerSettings.h"
#include "engine/Clock.h"
#include "realtime/Messages.h"
#include "realtime/ValueCodec.h"

namespace ExitGames {
namespace Photon {

using Common::DebugLevel;
using Common::JString;
using realtime::Bytes;
using realtime::CommandType;
using realtime::MessageKind;
namespace net = realtime::net;

std::unique_ptr<PeerTransport> makeTcpTransport(PeerContext& context);
std::unique_ptr<PeerTransport> makeUdpTransport(PeerContext& context);

// Any value other than ConnectionProtocol::Tcp selects UDP.
std::unique_ptr<PeerTransport> makeNetworkTransport(PeerContext& context, uint8_t connectionProtocol) {
    return connectionProtocol == ConnectionProtocol::Tcp ? makeTcpTransport(context) : makeUdpTransport(context);
}

namespace {

// An exchange unanswered for this long fails in checkTimers, but the connection itself stays up.
constexpr int64_t kKeyExchangeTimeoutMs = 5000;
constexpr std::size_t kQueueWarningSize = 100;

// Keeps the low 32 bits, so the time wraps after about 49.7 days: 4294967301 ms becomes 5.
// Differences taken in unsigned arithmetic stay right across the wrap.
uint32_t wireTime(int64_t ms) { return static_cast<uint32_t>(static_cast<uint64_t>(ms)); }

}  // namespace

// A plain memset of a dying object may be optimized away, hence OPENSSL_cleanse. The link has to
// be closed earlier, as closeLink calls pure virtual methods of a carrier that is already
// destroyed here.
NetworkTransport::~NetworkTransport() { OPENSSL_cleanse(pin_.data(), pin_.size()); }

void NetworkTransport::closeOnDestruction() {
    if (fd_ >= 0 && (state_ == PeerState::Connected || state_ == PeerState::Handshaking)) sendDisconnectQuietly();
    closeLink();
}

// A shutdown completes when its Disconnected item is dispatched, not when the link closes. Until
// then connect refuses, so statuses of the old connection cannot mix with those of a new one.
void NetworkTransport::beforeDispatch(const IncomingItem& item) {
    if (item.kind == IncomingItem::Kind::Status && item.code == StatusCode::Disconnected &&
        state_ == PeerState::Disconnecting)
        state_ = PeerState::Disconnected;
}

// Runs when a connect starts, not when a connection ends, so closeLink leaves these counters
// readable afterwards.
void NetworkTransport::resetConnection() {
    resetCarrier();
    kx_.reset();
    secure_.reset();
    warnedReliable_ = warnedAcks_ = warnedUnreliable_ = false;
    ctx_.counters.peerId = -1;
    ctx_.counters.roundTripTime = 0;
    ctx_.counters.roundTripTimeVariance = 0;
    ctx_.counters.serverTimeKnown = false;
    ctx_.counters.incomingReliableCommands = 0;
    ctx_.counters.resentReliableCommands = 0;
}

// Leaves state_ and the statuses to the callers. The read settings belong to the descriptor and
// are forgotten with it; if kept, they would make blockReadsFor skip the setup of the next socket.
void NetworkTransport::closeLink() {
    net::closeSocket(fd_);
    readsBlock_ = false;
    readTimeoutMs_ = 0;
    closeCarrier();
    secure_.reset();
    kx_.reset();
}

// The specific status is queued before Disconnected, so the application learns the cause first.
// The socket is closed on return, so callers have to test fd_ before going on.
void NetworkTransport::fail(int status, const wchar_t* why) {
    ctx_.log(DebugLevel::Warning, L"connection ended (%d): %ls", status, why);
    closeLink();
    ctx_.queueStatus(status);
    ctx_.queueStatus(StatusCode::Disconnected);
    state_ = PeerState::Disconnecting;
}

// Maps the server's reason to a status: 2 gives ServerFull followed by Disconnected, and an
// unlisted one such as 3 gives ServerLogic.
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
        case 1:
            status = StatusCode::ServerInactivity;
            break;
        case 2:
            status = StatusCode::ServerFull;
            break;
        case 4:
            status = StatusCode::ServerMaintenance;
            break;
        case 5:
            fail(errorStatus(), L"the server found a protocol error");
            return;
        default:
            status = StatusCode::ServerLogic;
            break;
    }
    fail(status, L"disconnected by the server");
}

// False means that no status will follow; true means that the outcome arrives through the queue,
// failure included. A bad address is rejected before resetConnection and so leaves the previous
// counters untouched.
bool NetworkTransport::connect(const JString& address, const JString& connectId) {
    if (state_ != PeerState::Disconnected) return false;
    net::Address target;
    const auto resolved = net::resolve(address.toUtf8(), socketType(), target);
    if (resolved == net::ResolveResult::BadAddress) {
        ctx_.log(DebugLevel::Error, L"connect: address \"%ls\" is not host:port", address.cstr());
        return false;
    }
    resetConnection();
    connectId_ = connectId.toUtf8();
    const int64_t now = foundation::monotonicMs();
    connectStartMs_ = lastReceiveMs_ = lastSendMs_ = now;
    // An unresolved host counts as an attempt that was made and failed, so it reports
    // ConnectFailed, then Disconnected, and returns true.
    if (resolved == net::ResolveResult::NotFound) {
        state_ = PeerState::Connecting;
        fail(StatusCode::ConnectFailed, L"host name not resolved");
        return true;
    }
    fd_ = net::openSocket(target.family(), socketType());
    readsBlock_ = false;
    readTimeoutMs_ = 0;
    if (fd_ < 0) {
        ctx_.log(DebugLevel::Error, L"connect: no socket (errno %d)", errno);
        return false;
    }
    return start(target, now);
}

// handleMessage accepts the acknowledgement only in Handshaking, so the state is set before the
// hello can leave.
void NetworkTransport::sendConnect(int64_t now) {
    state_ = PeerState::Handshaking;
    realtime::ConnectMessage hello;
    hello.connectId = connectId_;
    hello.clientTime = wireTime(now);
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

void NetworkTransport::sendDisconnectQuietly() { sendGoodbye(realtime::encode(realtime::DisconnectMessage{0})); }

void NetworkTransport::queueMessage(Bytes message, bool reliable, uint8_t channel, CommandType udpType) {
    // A connect, ping or pong counts as control traffic; the key exchange is queued as Reliable
    // and does not.
    const bool control = udpType != CommandType::Reliable && udpType != CommandType::Unreliable;
    if (ctx_.trafficStatsEnabled) ctx_.trafficOutgoing.countCommand(reliable, control, false);
    enqueue(std::move(message), reliable, channel, udpType);
}

void NetworkTransport::countOutgoing(std::size_t bytes) {
    ctx_.counters.bytesOut += static_cast<int64_t>(bytes);
    if (ctx_.trafficStatsEnabled) ctx_.trafficOutgoing.countPacket(static_cast<int64_t>(bytes));
}

// The probes need no connection, so they are serviced before the test of fd_. The first flush
// sends what was already queued, the second the pongs and pings queued during this step, which
// would otherwise wait for the next one. A stage may end in fail and close the socket, hence the
// repeated tests.
void NetworkTransport::serviceBasic() {
    probes_.service();
    if (fd_ < 0) return;
    // One clock read for the whole step.
    struct Step {
        explicit Step(NetworkTransport& t) : transport(t) {
            t.stepMs_ = foundation::monotonicMs();
            t.inStep_ = true;
        }
        ~Step() { transport.inStep_ = false; }
        NetworkTransport& transport;
    } step(*this);
    if (stillConnecting()) {
        if (fd_ >= 0) checkTimers();
        return;
    }
    if (fd_ < 0) return;
    flush(false);
    if (fd_ >= 0) receive();
    if (fd_ >= 0) checkTimers();
    if (fd_ >= 0) flush(false);
    if (fd_ >= 0) queueWarnings();
}

// With timeoutMs 100, something due in 30 ms gives 30, something overdue gives 0, and nothing due
// (-1) gives the full 100.
int64_t NetworkTransport::waitBudgetMs(int timeoutMs) const {
    int64_t wait = timeoutMs;
    const int64_t due = sendDueMs();
    if (due >= 0) wait = std::max<int64_t>(0, std::min<int64_t>(wait, due - foundation::monotonicMs()));
    return wait;
}

// Zero is refused because SO_RCVTIMEO takes a zero time as no limit, and the read could then block
// for good.
bool NetworkTransport::blockReadsFor(int64_t ms) {
    if (fd_ < 0 || ms <= 0) return false;
    if (!readsBlock_) {
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
        readsBlock_ = true;
    }
    // Repeated waits of the same length skip the system call. 1500 ms becomes 1 second and 500000
    // microseconds.
    if (ms != readTimeoutMs_) {
        timeval limit{};
        limit.tv_sec = static_cast<time_t>(ms / 1000);
        limit.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
        if (setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) return false;
        readTimeoutMs_ = ms;
    }
    return true;
}

bool NetworkTransport::waitForIncoming(int timeoutMs) {
    if (fd_ < 0 || timeoutMs <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(waitBudgetMs(timeoutMs))) > 0;
}

// Takes one whole message. It may fail and close the link, so a carrier with more messages at hand
// has to check fd_ before passing the next.
void NetworkTransport::handleMessage(const uint8_t* data, std::size_t size) {
    MessageKind kind = MessageKind::Request;
    if (!realtime::messageKind(data, size, kind)) {
        fail(errorStatus(), L"empty message from the server");
        return;
    }
    switch (kind) {
        case MessageKind::ConnectAck: {
            realtime::ConnectAckMessage ack;
            if (!realtime::decode(data, size, ack)) {
                fail(errorStatus(), L"malformed connect acknowledgement");
                return;
            }
            // A repeated acknowledgement is dropped here; otherwise it would queue Connected a
            // second time.
            if (state_ != PeerState::Handshaking) return;
            ctx_.counters.peerId = ack.peerId;
            onConnectAck(ack.peerId);
            ctx_.counters.serverTimeOffset = static_cast<int>(ack.serverTime - wireTime(nowMs()));
            ctx_.counters.serverTimeKnown = true;
            state_ = PeerState::Connected;
            ctx_.queueStatus(StatusCode::Connected);
            return;
        }
        case MessageKind::KeyExchange2:
            handleKeyExchange2(data, size);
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
            // The pong returns the time that sendPing put in the ping, so the difference is the
            // round trip.
            const int sample = static_cast<int>(now - pong.clientTime);
            onPongSample(sample);
            // Half the round trip is taken as the way back: with clientTime 1000, now 1080 and
            // serverTime 5000 the offset is 5000 + 40 - 1080 = 3960. A negative sample, or one of
            // a minute or more, leaves the offset as it was.
            if (sample >= 0 && sample < 60000) {
                ctx_.counters.serverTimeOffset =
                    static_cast<int>(pong.serverTime + static_cast<uint32_t>(sample / 2) - now);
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
            // The connection stays up. Any code but ServerErrorNotAllowed is reported as
            // ServerErrorMalformed.
            ctx_.queueStatus(error.code == StatusCode::ServerErrorNotAllowed ? StatusCode::ServerErrorNotAllowed
                                                                             : StatusCode::ServerErrorMalformed);
            return;
        }
        case MessageKind::Response:
        case MessageKind::Event:
            handleOperation(data, size);
            return;
        default:
            fail(errorStatus(), L"unexpected message from the server");
            return;
    }
}

// Turns a response or event into a queued item. Outside Connected it is dropped without an error;
// in Connected a malformed one ends the connection.
void NetworkTransport::handleOperation(const uint8_t* data, std::size_t size) {
    if (state_ != PeerState::Connected) return;
    realtime::OperationHeader header;
    if (!realtime::readOperationHeader(data, size, header)) {
        fail(StatusCode::TransportError, L"malformed operation header");
        return;
    }
    const uint8_t* body = data + header.headerSize;
    std::size_t bodySize = size - header.headerSize;
    Bytes plain;
    if (header.encrypted()) {
        // The header travels in clear and is given to open beside the sealed body, just as
        // opCustom gives it to seal.
        if (!secure_.active() || !secure_.open(data, header.headerSize, body, bodySize, plain)) {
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
    const int bytes = static_cast<int>(size);
    if (header.kind == MessageKind::Response) {
        ctx_.queueResponse(
            OperationResponse(header.code, header.returnCode, header.debugMessage, std::move(parameters)), bytes);
    } else {
        ctx_.queueEvent(OperationEvent(header.code, std::move(parameters)), bytes);
    }
}

// True means only that the first message was queued. The result comes later from
// handleKeyExchange2 or the time-out in checkTimers, unless the link closes first.
bool NetworkTransport::establishEncryption() {
    if (state_ != PeerState::Connected || fd_ < 0) {
        ctx_.log(DebugLevel::Error, L"establishEncryption: not connected");
        ctx_.queueStatus(StatusCode::EncryptionFailed);
        return false;
    }
    using State = realtime::KeyExchange::State;
    if (kx_.state() == State::Pending || kx_.state() == State::Established) return false;
    // A failed exchange is not retried on the same link; further calls just report the failure
    // again.
    if (kx_.state() == State::Failed) {
        ctx_.queueStatus(StatusCode::EncryptionFailed);
        return false;
    }
    // The pin is kept in the transport, so the answer is checked against the key that was set when
    // the exchange began.
    pinned_ = PeerSettings::getPinnedServerKey(pin_);
    if (!pinned_ && !PeerSettings::getAllowUnpinned()) {
        ctx_.log(DebugLevel::Error, L"establishEncryption: no pinned server key is set");
        kx_.fail();
        ctx_.queueStatus(StatusCode::EncryptionFailed);
        return false;
    }
    Bytes hello;
    if (!kx_.begin(hello)) {
        ctx_.queueStatus(StatusCode::EncryptionFailed);
        return false;
    }
    queueMessage(hello, true, 0, CommandType::Reliable);
    kxStartMs_ = foundation::monotonicMs();
    flush(false);
    return true;
}

void NetworkTransport::handleKeyExchange2(const uint8_t* data, std::size_t size) {
    if (kx_.state() != realtime::KeyExchange::State::Pending) return;
    const char* why = "";
    // The setting is read again, so switching it off while the answer was on its way ends the
    // exchange.
    if (!pinned_ && !PeerSettings::getAllowUnpinned()) {
        kx_.fail();
        why = "no pinned server key is set";
    } else if (kx_.finish(data, size, connectId_, pinned_ ? &pin_ : nullptr, secure_, why)) {
        ctx_.queueStatus(StatusCode::EncryptionEstablished);
        return;
    }
    ctx_.log(DebugLevel::Error, L"encryption failed: %ls", JString::fromUtf8(why).cstr());
    ctx_.queueStatus(StatusCode::EncryptionFailed);
}

// Encodes the request, seals it if asked and queues it; it leaves with a later flush. False means
// that nothing was queued for sending.
bool NetworkTransport::opCustom(const OperationRequest& request, bool sendReliable, uint8_t channelID, bool encrypt) {
    if (state_ != PeerState::Connected || fd_ < 0) return false;
    if (encrypt && !kx_.established()) {
        ctx_.log(DebugLevel::Error, L"opCustom %d: encryption is not established", request.opCode());
        return false;
    }
    Bytes message;
    message.reserve(64);
    realtime::writeRequestHeader(message, request.opCode(), encrypt ? realtime::kFlagEncrypted : 0, channelID);
    // In the clear the table follows the header in the same buffer; sealed, it is encoded apart.
    Bytes table;
    const std::size_t headerSize = message.size();
    realtime::ByteWriter writer(encrypt ? table : message);
    if (!realtime::encodeParameters(writer, request.parameters())) {
        ctx_.log(DebugLevel::Error, L"opCustom %d: parameters cannot be encoded", request.opCode());
        return false;
    }
    if (encrypt) {
        Bytes header(message.begin(), message.end());
        // message is also the output, which is why the header was copied out. Running out of
        // nonces ends the connection, since reusing one under the same key would break the
        // encryption.
        if (!secure_.seal(header.data(), headerSize, table.data(), table.size(), message)) {
            fail(StatusCode::TransportError, L"no fresh nonce left");
            return false;
        }
    }
    const int size = static_cast<int>(message.size());
    // Checked after sealing, so that what sealing adds counts towards the limit.
    if (message.size() > realtime::kMaxMessageSize) {
        ctx_.log(DebugLevel::Error, L"opCustom %d: %d bytes is over the size limit", request.opCode(), size);
        ctx_.queueStatus(StatusCode::SendTooLarge);
        return false;
    }
    queueMessage(std::move(message), sendReliable, channelID,
                 sendReliable ? CommandType::Reliable : CommandType::Unreliable);
    ctx_.counters.byteCountLastOperation = size;
    if (ctx_.trafficStatsEnabled) ctx_.trafficGameLevel.countOperation(size);
    return true;
}

bool NetworkTransport::sendOutgoingCommands() {
    // Called for its effect: a connect in progress can move on without waiting for serviceBasic.
    if (fd_ >= 0) (void)stillConnecting();
    flush(false);
    return getQueuedOutgoingCommands() > 0;
}

// Keeps the connection alive while other commands are held back. Once nothing has gone out for
// timePingInterval ms, a ping is queued, and the full flush it needs may send other commands too.
bool NetworkTransport::sendAcksOnly() {
    if (fd_ < 0) return false;
    if (state_ == PeerState::Connected && foundation::monotonicMs() - lastSendMs_ >= ctx_.config.timePingInterval) {
        sendPing();
        flush(false);
    } else {
        flush(true);
    }
    return queueSizes().acks > 0;
}

void NetworkTransport::sendPing() {
    realtime::PingMessage ping{wireTime(foundation::monotonicMs())};
    queueMessage(realtime::encode(ping), false, 0, CommandType::Ping);
}

void NetworkTransport::fetchServerTimestamp() {
    if (state_ != PeerState::Connected || fd_ < 0) return;
    sendPing();
    flush(false);
}

bool NetworkTransport::pingServer(const JString& address, unsigned int pingAttempts) {
    return probes_.start(address, pingAttempts);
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
    if (resendsExhausted()) {
        fail(StatusCode::TimeoutDisconnect, L"a reliable command was never acknowledged");
        return;
    }
    if (kx_.state() == realtime::KeyExchange::State::Pending && now - kxStartMs_ >= kKeyExchangeTimeoutMs) {
        ctx_.log(DebugLevel::Error, L"encryption failed: no answer to the key exchange");
        kx_.fail();
        ctx_.queueStatus(StatusCode::EncryptionFailed);
    }
    // The ping is just queued here; the flush that follows in serviceBasic sends it.
    if (now - lastSendMs_ >= ctx_.config.timePingInterval) sendPing();
}

void NetworkTransport::queueWarnings() {
    const QueueSizes sizes = queueSizes();
    // Gives one status when a queue grows past the limit and rearms once it is back at or below
    // it: sizes 101, 150, 100, 101 give a status at the first and the last.
    auto check = [&](std::size_t size, bool& warned, int status) {
        if (size > kQueueWarningSize && !warned) {
            warned = true;
            ctx_.queueStatus(status);
        } else if (size <= kQueueWarningSize) {
            warned = false;
        }
    };
    check(sizes.reliable, warnedReliable_, StatusCode::OutgoingReliableWarning);
    check(sizes.acks, warnedAcks_, StatusCode::OutgoingAckWarning);
    check(sizes.unreliable, warnedUnreliable_, StatusCode::OutgoingUnreliableWarning);
    reportCarrier();
}

}  // namespace Photon
}  // namespace ExitGames
