#include <errno.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include "Connection.h"
#include "ServerLink.h"
#include "engine/Clock.h"
#include "realtime/Messages.h"

namespace realtime {

namespace {

constexpr int kMaxDatagramsPerStep = 4096;
// Datagrams of one connection handled per step; what it sends beyond is dropped (the reliable
// part comes again), so a flood from one peer leaves the step to the others.
constexpr int kDatagramsPerConnectionPerStep = 64;

uint32_t wireTime(int64_t ms) { return static_cast<uint32_t>(static_cast<uint64_t>(ms)); }

}  // namespace

void UdpServerLink::queue(Bytes message, bool reliable, uint8_t channel, CommandType type) {
    if (reliable)
        session_.sendReliable(channel, std::move(message), type);
    else
        session_.sendUnreliable(channel, std::move(message), type);
}

bool UdpServerLink::flush(int64_t now, bool silent) {
    if (socket_ < 0) return true;
    std::vector<Bytes>& datagrams = flushing_;
    std::vector<Bytes>& out = sending_;
    datagrams.clear();
    out.clear();
    session_.flush(now, datagrams);
    if (silent) {
        session_.recycle(datagrams);
        return true;
    }
    for (auto& d : datagrams) faults_.apply(std::move(d), out);
    for (const auto& d : out)
        (void)::sendto(socket_, d.data(), d.size(), MSG_DONTWAIT, remote_.sockaddrPtr(), remote_.length);
    session_.recycle(out);
    return true;
}

// ---------------------------------------------------------------------- the server's UDP side

void WireServer::readUdp(int64_t now, std::vector<PendingCall>& calls) {
    if (udpSocket_ < 0) return;
    ++udpReads_;  // starts every connection's count of this step afresh
    // Each datagram's commands and what each one completes, in lists reused.
    Datagram& datagram = udpDatagram_;
    std::vector<DeliveredMessage>& delivered = udpDelivered_;
    // One datagram; what is not a known peer's, or a new peer's hello, is dropped.
    auto take = [&](const net::Address& from, const uint8_t* data, std::size_t size) {
        if (parseDatagram(data, size, datagram) != DatagramResult::Ok) return;
        if (datagram.peerId == kConnectionlessPeerId) {
            answerConnectionlessPing(from, data, size);
            return;
        }
        Connection* c = nullptr;
        // Most datagrams come from the peer of the one before: that connection is asked first
        // (an open UDP connection is always the one its address maps to).
        Connection* last = lastUdpPeer_ != 0 ? find(lastUdpPeer_) : nullptr;
        auto known = udpPeers_.end();
        if (last && last->protocol == ExitGames::Photon::ConnectionProtocol::Udp && last->remote.sameAs(from)) {
            c = last;
        } else {
            known = udpPeers_.find(from.key());
        }
        if (c || known != udpPeers_.end()) {
            if (!c) c = find(known->second);
            if (c && !acceptPeerId(*c, datagram.peerId)) return;  // not this peer's datagram
        } else {
            if (datagram.peerId != 0) return;  // a peer id nobody was given from this address
            bool hello = false;
            for (const auto& command : datagram.commands) hello = hello || command.type == CommandType::Connect;
            if (!hello || !listening_ || static_cast<int>(connections_.size()) >= config_.maxConnections) return;
            auto fresh = std::make_unique<Connection>();
            fresh->id = nextId_++;
            fresh->protocol = ExitGames::Photon::ConnectionProtocol::Udp;
            fresh->remote = from;
            fresh->remoteText = from.text();
            fresh->openedMs = now;
            fresh->lastReceiveMs = now;
            UdpSessionConfig config;
            config.sentCountAllowance = config_.sentCountAllowance;
            // Until trusted a peer may not make the server hold much for it.
            config.maxBufferedBytes = 4 * config_.maxUntrustedMessageSize;
            config.deliverViews = true;  // each datagram's messages are handled before the next is read
            fresh->link.reset(new UdpServerLink(udpSocket_, from, config, faults_));
            c = fresh.get();
            udpPeers_[from.key()] = fresh->id;
            connections_.emplace(fresh->id, std::move(fresh));
        }
        if (!c || c->closed) return;
        lastUdpPeer_ = c->id;
        if (c->udpReadCounted != udpReads_) {
            c->udpReadCounted = udpReads_;
            c->datagramsThisStep = 0;
        }
        if (++c->datagramsThisStep > kDatagramsPerConnectionPerStep) return;
        UdpSession& session = c->udp().session();
        session.config().crc = (datagram.flags & kDatagramFlagCrc) != 0;  // answer in kind
        delivered.clear();
        auto result = session.receive(datagram, now, delivered);
        if (result == UdpSession::ReceiveResult::Discarded || result == UdpSession::ReceiveResult::CrcMismatch) return;
        c->lastReceiveMs = now;
        for (const auto& m : delivered) {
            if (c->closed) break;
            handleMessage(*c, m.data(), m.size(), m.channel, now, calls);
        }
        if (result == UdpSession::ReceiveResult::ProtocolError && !c->closed) protocolError(*c, calls);
        if (!c->closed) markActive(*c);  // acknowledgements go with the step's other output
    };

    // Datagrams come in batches; a batch that is not full means the socket is empty (what arrives
    // later wakes the next step), so a lone request costs one call, not a second that finds nothing.
    // The batch is set up once for the server; the senders' addresses are left as the system
    // writes them (an address and its length) and copied out one at a time.
    if (!udpBatch_) udpBatch_.reset(new net::DatagramBatch(true));
    net::DatagramBatch& batch = *udpBatch_;
    net::Address from;
    for (int taken = 0; taken < kMaxDatagramsPerStep;) {
        const int got = batch.read(udpSocket_, MSG_DONTWAIT);
        if (got < 0) {
            // A peer's port unreachable (an ICMP answer to an earlier send) says nothing of the rest.
            if (errno == EINTR || errno == ECONNREFUSED) {
                ++taken;
                continue;
            }
            return;
        }
        for (int i = 0; i < got; ++i) {
            if (!from.assign(batch.senders[i], batch.headers[i].msg_hdr.msg_namelen)) continue;
            take(from, batch.buffers[i], batch.headers[i].msg_len);
        }
        taken += got;
        if (got < net::DatagramBatch::kSize) return;
    }
}

bool WireServer::acceptPeerId(Connection& c, uint16_t peerId) {
    // Until the client has used the id its connect ack gave, it may still send with 0 (a resent
    // connect, or datagrams sent before the ack arrived); from then on only that id.
    if (c.peerId != 0 && peerId == c.peerId) {
        c.peerIdConfirmed = true;
        return true;
    }
    return peerId == 0 && !c.peerIdConfirmed;
}

void WireServer::answerConnectionlessPing(const net::Address& from, const uint8_t* data, std::size_t size) {
    Datagram datagram;
    if (silentAll_ || parseDatagram(data, size, datagram) != DatagramResult::Ok || datagram.commands.size() != 1)
        return;
    const Command& c = datagram.commands[0];
    PingMessage ping;
    if (c.type != CommandType::Ping || !decode(c.payload, c.payloadSize, ping)) return;
    ++pings_;
    const int64_t now = foundation::monotonicMs();
    // Answered in kind: with a CRC when the ping carried one.
    DatagramBuilder builder(kConnectionlessPeerId, wireTime(now), (datagram.flags & kDatagramFlagCrc) != 0);
    const Bytes pong = encode(PongMessage{ping.clientTime, wireTime(now)});
    builder.add(CommandType::Ping, 0, c.sequence, pong.data(), pong.size());
    std::vector<Bytes> out;
    faults_.apply(builder.finish(), out);
    for (const auto& d : out)
        (void)::sendto(udpSocket_, d.data(), d.size(), MSG_DONTWAIT, from.sockaddrPtr(), from.length);
}

}  // namespace realtime
