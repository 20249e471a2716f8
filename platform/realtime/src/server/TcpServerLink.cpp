#include <errno.h>
#include <sys/socket.h>

#include <algorithm>

#include "Connection.h"
#include "ServerLink.h"

namespace realtime {

namespace {

constexpr int64_t kDrainMs = 2000;
constexpr std::size_t kMaxTcpOutput = 16 * 1024 * 1024;

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

void TcpServerLink::queue(Bytes message, bool, uint8_t, CommandType) { appendFrame(out_, message); }

bool TcpServerLink::flush(int64_t, bool silent) {
    if (fd_ < 0) return true;
    if (silent) {
        out_.clear();
        outPos_ = 0;
        return true;
    }
    while (outPos_ < out_.size()) {
        ssize_t n = ::send(fd_, out_.data() + outPos_, out_.size() - outPos_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            outPos_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && wouldBlock(errno)) break;
        out_.clear();
        outPos_ = 0;
        return false;
    }
    if (outPos_ == out_.size()) {
        out_.clear();
        outPos_ = 0;
        return true;
    }
    return out_.size() - outPos_ <= kMaxTcpOutput;  // beyond that the peer does not read
}

void TcpServerLink::close(CloseCause cause, int64_t nowMs, bool silent) {
    if (fd_ < 0) return;
    if (cause == CloseCause::Kicked || cause == CloseCause::ProtocolError) {
        if (outPos_ < out_.size()) (void)flush(nowMs, silent);
        // Let the disconnect reach the client before the socket goes: half-close, then drain
        // what the client still sends, so the close does not turn into a reset.
        ::shutdown(fd_, SHUT_WR);
        draining_ = true;
        drainDeadline_ = nowMs + kDrainMs;
    } else if (cause == CloseCause::Reset) {
        net::resetSocket(fd_);
    } else {
        net::closeSocket(fd_);
    }
}

bool TcpServerLink::closeFinished(int64_t nowMs) {
    if (draining_ && fd_ >= 0) {
        uint8_t buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {}
        const bool finished = n == 0 || (n < 0 && !wouldBlock(errno));
        if (!finished && nowMs < drainDeadline_) return false;
    }
    net::closeSocket(fd_);
    return true;
}

TcpServerLink::ReadResult TcpServerLink::read(std::size_t& bytes, std::size_t most) {
    uint8_t buffer[64 * 1024];
    const std::size_t asked = std::min(sizeof buffer, most);
    ssize_t n = ::recv(fd_, buffer, asked, MSG_DONTWAIT);
    if (n < 0) return wouldBlock(errno) ? ReadResult::Idle : ReadResult::Failed;
    if (n == 0) return ReadResult::PeerClosed;
    bytes += static_cast<std::size_t>(n);
    reader_.feed(buffer, static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n) < asked ? ReadResult::DataDrained : ReadResult::Data;
}

// ---------------------------------------------------------------------- the server's TCP side

void WireServer::acceptTcp(int64_t now, std::vector<PendingCall>&) {
    while (tcpListener_ >= 0) {
        net::Address remote;
        remote.length = sizeof remote.storage;
        int fd = ::accept4(tcpListener_, reinterpret_cast<sockaddr*>(&remote.storage), &remote.length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (static_cast<int>(connections_.size()) >= config_.maxConnections) {
            net::closeSocket(fd);  // full: the peer sees its connection closed at once
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->id = nextId_++;
        c->protocol = ExitGames::Photon::ConnectionProtocol::Tcp;
        c->link.reset(new TcpServerLink(fd));
        c->remote = remote;
        c->remoteText = remote.text();
        c->openedMs = now;
        c->lastReceiveMs = now;
        watch(fd, c->id);
        connections_.emplace(c->id, std::move(c));
    }
}

bool WireServer::readTcp(Connection& c, int64_t now, std::vector<PendingCall>& calls) {
    TcpServerLink& link = c.tcp();
    std::size_t bytes = 0;
    int messages = 0;
    Bytes& message = tcpMessage_;  // each frame in turn, in one buffer kept between steps
    // A short read emptied the socket: what comes later wakes the next step, so the loop ends
    // without a read that would find nothing.
    bool drained = false;
    for (;;) {
        // What was read before is handled first, up to the step's message budget.
        while (!c.closed) {
            if (messages >= config_.messagesPerStep) return true;
            auto result = link.reader().next(message);
            if (result == FrameReader::Result::NeedMore) break;
            if (result == FrameReader::Result::Error) {
                protocolError(c, calls);  // a length of 0 or over the limit
                return false;
            }
            ++messages;
            handleMessage(c, message.data(), message.size(), 0, now, calls);
        }
        if (c.closed || !link.open()) return false;
        // A frame still incomplete that is already larger than an untrusted peer may send.
        if (!c.trusted && link.reader().buffered() > config_.maxUntrustedMessageSize + 4) {
            protocolError(c, calls);
            return false;
        }
        if (drained) return false;
        if (bytes >= config_.bytesPerStep) return true;
        switch (link.read(bytes, config_.bytesPerStep - bytes)) {
            case TcpServerLink::ReadResult::Idle:
                return false;
            case TcpServerLink::ReadResult::Failed:
                close(c, CloseCause::TransportError, calls);
                return false;
            case TcpServerLink::ReadResult::PeerClosed:
                close(c, CloseCause::ClientDisconnect, calls);
                return false;
            case TcpServerLink::ReadResult::DataDrained:
                drained = true;
                c.lastReceiveMs = now;
                break;
            case TcpServerLink::ReadResult::Data:
                c.lastReceiveMs = now;
                break;
        }
    }
}

}  // namespace realtime
