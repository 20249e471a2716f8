#include <errno.h>
#include <poll.h>
#include <sys/socket.h>

#include <deque>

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
        reader_ = realtime::FrameReader();
        clearOutput();
        rtt_ = realtime::RoundTripEstimator();
        messagesIn_ = 0;
    }

    void closeCarrier() override { clearOutput(); }

    void enqueue(const Bytes& message, bool, uint8_t, CommandType) override {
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
                lastSendMs_ = foundation::monotonicMs();
                while (!frameEnds_.empty() && frameEnds_.front() <= outPos_) frameEnds_.pop_front();
                continue;
            }
            if (n < 0 && wouldBlock(errno)) return;
            fail(errorStatus(), L"socket write failed");
            return;
        }
        if (outPos_ == out_.size()) clearOutput();
    }

    void receive() override {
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
            lastReceiveMs_ = foundation::monotonicMs();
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
                ++messagesIn_;
                ctx_.counters.incomingReliableCommands = messagesIn_;
                handleMessage(message);
            }
            // A short read has emptied the socket: what comes later is read on the next call.
            if (static_cast<std::size_t>(n) < sizeof buffer) return;
        }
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
    void clearOutput() {
        out_.clear();
        outPos_ = 0;
        frameEnds_.clear();
    }

    realtime::FrameReader reader_;
    Bytes out_;
    std::size_t outPos_ = 0;
    std::deque<std::size_t> frameEnds_;  // end offsets of the frames in out_ not yet written whole
    realtime::RoundTripEstimator rtt_;
    int messagesIn_ = 0;
};

}  // namespace

std::unique_ptr<PeerTransport> makeTcpTransport(PeerContext& context) {
    return std::unique_ptr<PeerTransport>(new TcpTransport(context));
}

}  // namespace Photon
}  // namespace ExitGames
