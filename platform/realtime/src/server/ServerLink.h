#pragma once

#include <cstdint>
#include <memory>

#include "realtime/Bytes.h"
#include "realtime/Framing.h"
#include "realtime/Sockets.h"
#include "realtime/UdpSession.h"
#include "realtime/WireServer.h"

namespace realtime {

// How the messages of one server connection travel: TcpServerLink (frames on the connection's
// own socket) or UdpServerLink (commands in datagrams on the server's one UDP socket).
class ServerLink {
public:
    virtual ~ServerLink() = default;
    virtual void queue(Bytes message, bool reliable, uint8_t channel, CommandType type) = 0;
    // Sends what is due now; silent: what is due is thrown away instead. False: the link broke
    // (or its peer stopped reading) and the connection must close.
    virtual bool flush(int64_t nowMs, bool silent) = 0;
    // Whether the timers should flush it (output waiting for the socket, or resends to time).
    virtual bool wantsFlush() const = 0;
    // The socket step() waits on; -1: none of its own.
    virtual int pollFd() const { return -1; }
    // The connection closes for this cause.
    virtual void close(CloseCause cause, int64_t nowMs, bool silent) = 0;
    // Asked by the sweep once the connection is closed: false while the link still has work (a
    // kicked TCP peer is drained so that the close does not turn into a reset).
    virtual bool closeFinished(int64_t /*nowMs*/) { return true; }
    virtual bool resendsExhausted() const { return false; }
    virtual void setPeerId(uint16_t /*peerId*/) {}
};

class TcpServerLink : public ServerLink {
public:
    // DataDrained: data, and the read took less than it could, so the socket held no more.
    enum class ReadResult { Data, DataDrained, Idle, PeerClosed, Failed };

    explicit TcpServerLink(int fd) : fd_(fd) {}
    ~TcpServerLink() override { net::closeSocket(fd_); }

    void queue(Bytes message, bool reliable, uint8_t channel, CommandType type) override;
    bool flush(int64_t nowMs, bool silent) override;
    bool wantsFlush() const override { return outPos_ < out_.size(); }
    int pollFd() const override { return fd_; }
    void close(CloseCause cause, int64_t nowMs, bool silent) override;
    bool closeFinished(int64_t nowMs) override;

    // One read of at most `most` bytes from the socket into the frame reader; `bytes` counts
    // what was read.
    ReadResult read(std::size_t& bytes, std::size_t most);
    FrameReader& reader() { return reader_; }
    bool open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    FrameReader reader_;
    Bytes out_;
    std::size_t outPos_ = 0;
    bool draining_ = false;
    int64_t drainDeadline_ = 0;
};

class UdpServerLink : public ServerLink {
public:
    // `socket` is the server's UDP socket (it outlives the link); `faults` apply to every datagram.
    UdpServerLink(const int& socket, const net::Address& remote, const UdpSessionConfig& config,
                  net::DatagramFaults& faults)
        : socket_(socket), remote_(remote), session_(config), faults_(faults) {}

    void queue(Bytes message, bool reliable, uint8_t channel, CommandType type) override;
    bool flush(int64_t nowMs, bool silent) override;
    bool wantsFlush() const override { return !session_.idle(); }
    void close(CloseCause, int64_t, bool) override {}
    bool resendsExhausted() const override { return session_.resendsExhausted(); }
    void setPeerId(uint16_t peerId) override { session_.setPeerId(peerId); }

    UdpSession& session() { return session_; }

private:
    const int& socket_;
    net::Address remote_;
    UdpSession session_;
    net::DatagramFaults& faults_;
    std::vector<Bytes> flushing_, sending_;  // what a flush makes and sends (capacity reused)
};

}  // namespace realtime
