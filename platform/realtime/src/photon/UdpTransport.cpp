#include <errno.h>
#include <sys/socket.h>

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
        session_.reset(new realtime::UdpSession(config));
        sendConnect(now);
        return true;
    }

    void resetCarrier() override { session_.reset(); }
    void closeCarrier() override { session_.reset(); }

    void enqueue(const Bytes& message, bool reliable, uint8_t channel, CommandType type) override {
        if (reliable)
            session_->sendReliable(channel, message, type);
        else
            session_->sendUnreliable(channel, message, type);
    }

    void flush(bool acksOnly) override {
        if (fd_ < 0 || !session_) return;
        std::vector<Bytes> datagrams;
        session_->flush(foundation::monotonicMs(), datagrams, acksOnly);
        if (datagrams.empty()) return;
        lastSendMs_ = foundation::monotonicMs();
        std::vector<Bytes> out;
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
    }

    void receive() override {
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
            const int64_t now = foundation::monotonicMs();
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
                    ctx_.trafficIncoming.countCommand(
                        m.reliable, m.type != CommandType::Reliable && m.type != CommandType::Unreliable, false);
                if (!m.reliable && m.type == CommandType::Unreliable) {
                    const int limit = ctx_.config.limitOfUnreliableCommands;
                    if (limit > 0 && ++unreliableThisCall > limit) {
                        droppedUnreliable = true;
                        continue;
                    }
                }
                handleMessage(m.message);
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
    bool waitForIncoming(int timeoutMs) override {
        if (session_) session_->config().ackDelayMs = realtime::kAckDelayMs;
        return NetworkTransport::waitForIncoming(timeoutMs);
    }

    void reportCarrier() override {
        if (!session_) return;
        while (session_->takeResendWarning()) ctx_.queueStatus(StatusCode::ResendWarning);
        ctx_.counters.resentReliableCommands = session_->resentCommands();
    }

private:
    std::unique_ptr<realtime::UdpSession> session_;
};

}  // namespace

std::unique_ptr<PeerTransport> makeUdpTransport(PeerContext& context) {
    return std::unique_ptr<PeerTransport>(new UdpTransport(context));
}

}  // namespace Photon
}  // namespace ExitGames
