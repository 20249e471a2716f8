#include <errno.h>
#include <poll.h>
#include <sys/socket.h>

#include <deque>
#include <memory>

#include "NetworkTransport.h"
#include "engine/Clock.h"
#include "realtime/RoundTrip.h"

namespace ExitGames {
namespace Photon {

using realtime::Bytes;
using realtime::CommandType;
namespace net = realtime::net;

namespace {

constexpr std::size_t kMaxReadPerService = 4 * 1024 * 1024;
constexpr std::size_t kHeldBufferSize = 16 * 1024;  // what one wait reads at most

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// Messages as length-prefixed frames on a stream socket. TCP has no acknowledgements of its own,
// so the round-trip time comes from pongs.
class TcpTransport : public NetworkTransport {
public:
    explicit TcpTransport(PeerContext& context) : NetworkTransport(context) {}
    ~TcpTransport() override { closeOnDestruction(); }

protected:
    int socketType() const override { return SOCK_STREAM; }

    bool start(const net::Address& target, int64_t) override {
        state_ = PeerState::Connecting;
        if (::connect(fd_, target.sockaddrPtr(), target.length) == 0)
            sendConnect(foundation::monotonicMs());
        else if (errno != EINPROGRESS)
            fail(StatusCode::ConnectFailed, L"connect refused");
        return true;
    }

    bool stillConnecting() override {
        if (state_ != PeerState::Connecting) return false;
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 0) > 0) {
            int error = 0;
            socklen_t length = sizeof error;
            if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
            if (error == 0 && (p.revents & POLLOUT))
                sendConnect(foundation::monotonicMs());
            else if (error != 0 || (p.revents & (POLLERR | POLLHUP)))
                fail(StatusCode::ConnectFailed, L"connect refused or unreachable");
        }
        return fd_ < 0 || state_ == PeerState::Connecting;
    }

    void resetCarrier() override {
        dropHeld();
        reader_ = realtime::FrameReader();
        clearOutput();
        rtt_ = realtime::RoundTripEstimator();
        messagesIn_ = 0;
    }

    void closeCarrier() override {
        clearOutput();
        dropHeld();
    }

    void enqueue(Bytes message, bool, uint8_t, CommandType) override {
        realtime::appendFrame(out_, message);
        frameEnds_.push_back(out_.size());
    }

    void flush(bool acksOnly) override {
        if (fd_ < 0 || acksOnly || state_ == PeerState::Connecting) return;
        while (fd_ >= 0 && outPos_ < out_.size()) {
            ssize_t n = ::send(fd_, out_.data() + outPos_, out_.size() - outPos_, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                outPos_ += static_cast<std::size_t>(n);
                countOutgoing(static_cast<std::size_t>(n));
                lastSendMs_ = nowMs();
                while (!frameEnds_.empty() && frameEnds_.front() <= outPos_) frameEnds_.pop_front();
                continue;
            }
            if (n < 0 && wouldBlock(errno)) return;
            fail(errorStatus(), L"socket write failed");
            return;
        }
        if (outPos_ == out_.size()) clearOutput();
    }

    // Reads until a read takes less than it asked for (the socket is empty then: what comes
    // later is read on the next call). What a wait read (see waitForIncoming) comes first and
    // counts as this call's read.
    void receive() override {
        std::size_t total = 0;
        if (heldEnd_ != HeldEnd::None) {
            const HeldEnd end = heldEnd_;
            const int error = heldError_;
            heldEnd_ = HeldEnd::None;
            if (!takeRead(end == HeldEnd::Closed ? 0 : -1, error, nullptr)) return;
        }
        if (heldSize_ > 0) {
            const std::size_t n = heldSize_;
            heldSize_ = 0;
            if (!takeRead(static_cast<ssize_t>(n), 0, heldBuffer_.get())) return;
            if (n < kHeldBufferSize) return;
            total = n;
        }
        uint8_t buffer[64 * 1024];
        while (fd_ >= 0 && total < kMaxReadPerService) {
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && wouldBlock(errno)) return;
            if (!takeRead(n, errno, buffer)) return;
            total += static_cast<std::size_t>(n);
            if (static_cast<std::size_t>(n) < sizeof buffer) return;
        }
    }

    // What one read gave (n bytes; 0: the server closed; < 0: it failed with `error`): counted,
    // cut into frames and handled. False when the connection ended on the way.
    bool takeRead(ssize_t n, int error, const uint8_t* data) {
        if (n < 0) {
            fail(errorStatus(), error == ECONNRESET ? L"connection reset" : L"socket read failed");
            return false;
        }
        if (n == 0) {
            fail(errorStatus(), L"server closed the socket");
            return false;
        }
        lastReceiveMs_ = nowMs();
        ctx_.counters.timestampOfLastSocketReceive = timeUnix(lastReceiveMs_);
        ctx_.counters.bytesIn += n;
        reader_.feed(data, static_cast<std::size_t>(n));
        Bytes& message = message_;
        while (fd_ >= 0) {
            auto result = reader_.next(message);
            if (result == realtime::FrameReader::Result::NeedMore) break;
            if (result == realtime::FrameReader::Result::Error) {
                fail(errorStatus(), L"malformed frame from the server");
                return false;
            }
            if (ctx_.trafficStatsEnabled) {
                ctx_.trafficIncoming.countPacket(static_cast<int64_t>(message.size() + 4));
                ctx_.trafficIncoming.countCommand(true, false, false);
            }
            ++messagesIn_;
            ctx_.counters.incomingReliableCommands = messagesIn_;
            handleMessage(message);
        }
        return fd_ >= 0;
    }

    // The wait is the read once the connection is made: it blocks in recv for what comes and
    // holds it for the next service(), which handles it as its own read (and reads no more when
    // it was short, as the socket was empty then).
    bool waitForIncoming(int timeoutMs) override {
        if (fd_ < 0 || timeoutMs <= 0) return false;
        if (state_ == PeerState::Connecting) return NetworkTransport::waitForIncoming(timeoutMs);
        if (heldSize_ > 0 || heldEnd_ != HeldEnd::None) return true;
        const int64_t wait = waitBudgetMs(timeoutMs);
        int flags = 0;
        if (wait <= 0 || !blockReadsFor(wait)) {
            if (wait > 0) return NetworkTransport::waitForIncoming(timeoutMs);
            flags = MSG_DONTWAIT;
        }
        if (!heldBuffer_) heldBuffer_.reset(new uint8_t[kHeldBufferSize]);
        const ssize_t n = ::recv(fd_, heldBuffer_.get(), kHeldBufferSize, flags);
        if (n > 0) {
            heldSize_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && wouldBlock(errno)) return false;
        heldEnd_ = n == 0 ? HeldEnd::Closed : HeldEnd::Failed;  // reported by the next service()
        heldError_ = n < 0 ? errno : 0;
        return true;
    }

    void sendGoodbye(const Bytes& message) override {
        Bytes frame;
        realtime::appendFrame(frame, message);
        // Only when nothing else is half written, or the frame would land inside another one.
        if (outPos_ == out_.size()) (void)::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    int queuedCommands() const override { return static_cast<int>(frameEnds_.size()); }
    QueueSizes queueSizes() const override { return {frameEnds_.size(), 0, 0}; }

    void onPongSample(int ms) override {
        rtt_.sample(ms);
        ctx_.counters.roundTripTime = rtt_.rtt;
        ctx_.counters.roundTripTimeVariance = rtt_.variance;
    }

private:
    enum class HeldEnd { None, Closed, Failed };

    void dropHeld() {
        heldSize_ = 0;
        heldEnd_ = HeldEnd::None;
        heldError_ = 0;
    }

    void clearOutput() {
        out_.clear();
        outPos_ = 0;
        frameEnds_.clear();
    }

    realtime::FrameReader reader_;
    Bytes message_;  // the frame being handled (its capacity kept between reads)
    Bytes out_;
    std::size_t outPos_ = 0;
    std::deque<std::size_t> frameEnds_;  // end offsets of the frames in out_ not yet written whole
    realtime::RoundTripEstimator rtt_;
    int messagesIn_ = 0;
    // What the last wait read, for the next service().
    std::unique_ptr<uint8_t[]> heldBuffer_;
    std::size_t heldSize_ = 0;
    HeldEnd heldEnd_ = HeldEnd::None;  // the wait's read found the end of the stream or an error
    int heldError_ = 0;
};

}  // namespace

std::unique_ptr<PeerTransport> makeTcpTransport(PeerContext& context) {
    return std::unique_ptr<PeerTransport>(new TcpTransport(context));
}

}  // namespace Photon
}  // namespace ExitGames
