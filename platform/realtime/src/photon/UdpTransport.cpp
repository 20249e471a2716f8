#include <errno.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <memory>

#include "ExitGames/Photon/PeerEnvironment.h"
#include "NetworkTransport.h"
#include "engine/Clock.h"
#include "realtime/UdpSession.h"

namespace ExitGames {
namespace Photon {

using Common::DebugLevel;
using realtime::Bytes;
using realtime::CommandType;
namespace net = realtime::net;

namespace {

constexpr int kMaxDatagramsPerService = 1024;

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

using Batch = net::DatagramBatch;
constexpr int kBatch = Batch::kSize;  // datagrams taken per system call

// Messages as commands in datagrams, with the reliability of a UdpSession.
class UdpTransport : public NetworkTransport {
public:
    explicit UdpTransport(PeerContext& context) : NetworkTransport(context) {}
    ~UdpTransport() override { closeOnDestruction(); }

protected:
    int socketType() const override { return SOCK_DGRAM; }

    bool start(const net::Address& target, int64_t now) override {
        if (::connect(fd_, target.sockaddrPtr(), target.length) != 0) {
            net::closeSocket(fd_);
            ctx_.log(DebugLevel::Error, L"connect: cannot address the server (errno %d)", errno);
            return false;
        }
        realtime::UdpSessionConfig config;
        config.sentCountAllowance = ctx_.config.sentCountAllowance;
        config.quickResendAttempts = ctx_.config.quickResendAttempts;
        config.crc = ctx_.config.crcEnabled;
        config.deliverViews = true;  // each datagram's messages are handled before the next read
        // From the connect ack on, a datagram of this connection carries the peer id the ack
        // gave; one with another id (a connection the server forgot, a stray) is dropped unread.
        config.onlyOwnPeerId = true;
        session_.reset(new realtime::UdpSession(config));
        sendConnect(now);
        return true;
    }

    void resetCarrier() override {
        session_.reset();
        dropHeld();
    }
    void closeCarrier() override {
        session_.reset();
        dropHeld();
    }

    void enqueue(Bytes message, bool reliable, uint8_t channel, CommandType type) override {
        if (reliable)
            session_->sendReliable(channel, std::move(message), type);
        else
            session_->sendUnreliable(channel, std::move(message), type);
    }

    void flush(bool acksOnly) override {
        if (fd_ < 0 || !session_) return;
        std::vector<Bytes>& datagrams = flushing_;
        std::vector<Bytes>& out = sending_;
        datagrams.clear();
        out.clear();
        const int64_t now = nowMs();
        session_->flush(now, datagrams, acksOnly);
        if (datagrams.empty()) return;
        lastSendMs_ = now;
        for (auto& d : datagrams) {
            countOutgoing(d.size());
            PeerEnvironment::instance().datagramFaults().apply(std::move(d), out);
        }
        for (const auto& d : out) {
            if (fd_ < 0) return;
            ssize_t n = ::send(fd_, d.data(), d.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && !wouldBlock(errno) && errno != ENOBUFS) {
                fail(errorStatus(), errno == ECONNREFUSED ? L"server port unreachable" : L"socket send failed");
                return;
            }
        }
        if (session_) session_->recycle(out);  // their room serves the next flush
    }

    // Datagrams are taken from the socket a batch per call; a batch that comes back short has
    // emptied the socket, so no further call is made only to learn that it is empty. A batch a
    // wait took (see waitForIncoming) comes first and counts as this call's read.
    void receive() override {
        int unreliableThisCall = 0;
        bool droppedUnreliable = false;
        int taken = 0;
        bool emptied = false;
        if (heldError_ != 0) {
            const int error = heldError_;
            heldError_ = 0;
            fail(errorStatus(), error == ECONNREFUSED ? L"server port unreachable" : L"socket read failed");
            return;
        }
        if (held_ > 0) {
            const int got = held_;
            held_ = 0;
            if (!takeBatch(*batch_, got, unreliableThisCall, droppedUnreliable)) return;
            taken = got;
            emptied = got < kBatch;
        }
        // The held datagrams are handled: the same batch takes the next ones.
        if (!batch_) batch_.reset(new Batch(false));
        Batch& batch = *batch_;
        while (!emptied && taken < kMaxDatagramsPerService && fd_ >= 0 && session_) {
            const int got = batch.read(fd_, MSG_DONTWAIT);
            if (got < 0) {
                if (wouldBlock(errno)) break;
                fail(errorStatus(), errno == ECONNREFUSED ? L"server port unreachable" : L"socket read failed");
                return;
            }
            if (!takeBatch(batch, got, unreliableThisCall, droppedUnreliable)) return;
            taken += got;
            emptied = got < kBatch;
        }
        if (droppedUnreliable) ctx_.queueStatus(StatusCode::UnreliableDropped);
    }

    // The datagrams of a batch through take(); false when the connection went on the way.
    bool takeBatch(const Batch& batch, int got, int& unreliableThisCall, bool& droppedUnreliable) {
        for (int i = 0; i < got; ++i) {
            if (fd_ < 0 || !session_) return false;
            if (!take(batch.buffers[i], batch.headers[i].msg_len, unreliableThisCall, droppedUnreliable)) return false;
        }
        return true;
    }

    // One datagram through the session; false when the connection went on the way.
    bool take(const uint8_t* data, std::size_t n, int& unreliableThisCall, bool& droppedUnreliable) {
        const int64_t now = nowMs();
        ctx_.counters.bytesIn += static_cast<int64_t>(n);
        if (ctx_.trafficStatsEnabled) ctx_.trafficIncoming.countPacket(static_cast<int64_t>(n));
        std::vector<realtime::DeliveredMessage>& delivered = delivered_;
        delivered.clear();
        auto result = session_->receive(data, n, now, delivered);
        if (result == realtime::UdpSession::ReceiveResult::CrcMismatch) {
            ++ctx_.counters.packetLossByCrc;
            return true;
        }
        if (result == realtime::UdpSession::ReceiveResult::Discarded) return true;
        lastReceiveMs_ = now;
        ctx_.counters.timestampOfLastSocketReceive = timeUnix(now);
        for (auto& m : delivered) {
            if (fd_ < 0 || !session_) return false;
            if (ctx_.trafficStatsEnabled)
                ctx_.trafficIncoming.countCommand(
                    m.reliable, m.type != CommandType::Reliable && m.type != CommandType::Unreliable, false);
            if (!m.reliable && m.type == CommandType::Unreliable) {
                const int limit = ctx_.config.limitOfUnreliableCommands;
                if (limit > 0 && ++unreliableThisCall > limit) {
                    droppedUnreliable = true;
                    continue;
                }
            }
            handleMessage(m.data(), m.size());
        }
        if (result == realtime::UdpSession::ReceiveResult::ProtocolError) {
            if (fd_ >= 0) fail(errorStatus(), L"malformed datagram from the server");
            return false;
        }
        if (session_) {
            ctx_.counters.incomingReliableCommands = session_->reliableCommandsReceived();
            ctx_.counters.roundTripTime = session_->roundTripTime();
            ctx_.counters.roundTripTimeVariance = session_->roundTripTimeVariance();
            ctx_.counters.resentReliableCommands = session_->resentCommands();
        }
        return true;
    }

    void sendGoodbye(const Bytes& message) override {
        if (!session_) return;
        session_->sendUnreliable(0, message, CommandType::Disconnect);
        std::vector<Bytes> datagrams;
        session_->flush(foundation::monotonicMs(), datagrams);
        std::vector<Bytes> out;
        for (auto& d : datagrams) PeerEnvironment::instance().datagramFaults().apply(std::move(d), out);
        for (const auto& d : out) (void)::send(fd_, d.data(), d.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    int queuedCommands() const override {
        return session_ ? static_cast<int>(session_->queuedReliable() + session_->queuedUnreliable()) : 0;
    }

    QueueSizes queueSizes() const override {
        if (!session_) return {};
        return {session_->queuedReliable(), session_->queuedAcks(), session_->queuedUnreliable()};
    }

    void onConnectAck(uint16_t peerId) override {
        if (session_) session_->setPeerId(peerId);
    }

    bool resendsExhausted() const override { return session_ && session_->resendsExhausted(); }

    int64_t sendDueMs() const override { return session_ ? session_->ackDueMs() : -1; }

    // A caller that waits on the socket comes back to service the peer within the wait, which
    // never outlasts a held acknowledgement: from then on the connection's acknowledgements wait
    // the ack delay for the caller's next request to carry them.
    // The wait is the read: it blocks in recvmmsg for the first datagram and takes what else is
    // there; the next service() handles that batch as its own read (and reads no more when the
    // batch was short, as the socket was empty then).
    bool waitForIncoming(int timeoutMs) override {
        if (session_) session_->config().ackDelayMs = realtime::kAckDelayMs;
        if (fd_ < 0 || timeoutMs <= 0 || !session_) return false;
        if (held_ > 0 || heldError_ != 0) return true;
        const int64_t wait = waitBudgetMs(timeoutMs);
        int flags = MSG_WAITFORONE;
        if (wait <= 0 || !blockReadsFor(wait)) {
            if (wait > 0) return NetworkTransport::waitForIncoming(timeoutMs);
            flags = MSG_DONTWAIT;
        }
        if (!batch_) batch_.reset(new Batch(false));
        const int got = batch_->read(fd_, flags);
        if (got < 0) {
            if (wouldBlock(errno)) return false;
            heldError_ = errno;  // reported by the next service(), as its own read would
            return true;
        }
        held_ = got;
        return got > 0;
    }

    void reportCarrier() override {
        if (!session_) return;
        while (session_->takeResendWarning()) ctx_.queueStatus(StatusCode::ResendWarning);
        ctx_.counters.resentReliableCommands = session_->resentCommands();
    }

private:
    void dropHeld() {
        held_ = 0;
        heldError_ = 0;
    }

    std::unique_ptr<realtime::UdpSession> session_;
    // Scratch kept between calls (their capacity is reused): what a flush makes and sends, what
    // a datagram delivers.
    std::vector<Bytes> flushing_, sending_;
    std::vector<realtime::DeliveredMessage> delivered_;
    // What the reads take: the last wait's datagrams wait in it for the next service().
    std::unique_ptr<Batch> batch_;
    int held_ = 0;       // datagrams the wait took, not yet handled
    int heldError_ = 0;  // the wait's read failed with this errno
};

}  // namespace

std::unique_ptr<PeerTransport> makeUdpTransport(PeerContext& context) {
    return std::unique_ptr<PeerTransport>(new UdpTransport(context));
}

}  // namespace Photon
}  // namespace ExitGames
