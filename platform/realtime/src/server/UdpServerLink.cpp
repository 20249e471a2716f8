#include <errno.h>
#include <sys/socket.h>

#include <map>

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

void UdpServerLink::queue(const Bytes& message, bool reliable, uint8_t channel, CommandType type) {
    if (reliable)
        session_.sendReliable(channel, message, type);
    else
        session_.sendUnreliable(channel, message, type);
}

bool UdpServerLink::flush(int64_t now, bool silent) {
    if (socket_ < 0) return true;
    std::vector<Bytes> datagrams;
    session_.flush(now, datagrams);
    if (silent) return true;
    std::vector<Bytes> out;
    for (auto& d : datagrams) faults_.apply(std::move(d), out);
    for (const auto& d : out)
        (void)::sendto(socket_, d.data(), d.size(), MSG_DONTWAIT, remote_.sockaddrPtr(), remote_.length);
    return true;
}

// ---------------------------------------------------------------------- the server's UDP side

void WireServer::readUdp(int64_t now, std::vector<PendingCall>& calls) {
    if (udpSocket_ < 0) return;
    uint8_t buffer[2048];
    std::map<ConnectionId, int> handled;
    for (int i = 0; i < kMaxDatagramsPerStep; ++i) {
        net::Address from;
        from.length = sizeof from.storage;
        ssize_t n = ::recvfrom(udpSocket_, buffer, sizeof buffer, MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from.storage), &from.length);
        if (n < 0) {
            if (errno == EINTR || errno == ECONNREFUSED) continue;
            return;
        }
        Datagram datagram;
        if (parseDatagram(buffer, static_cast<std::size_t>(n), datagram) != DatagramResult::Ok) continue;
        if (datagram.peerId == kConnectionlessPeerId) {
            answerConnectionlessPing(from, buffer, static_cast<std::size_t>(n));
            continue;
        }
        Connection* c = nullptr;
        auto known = udpPeers_.find(from.key());
        if (known != udpPeers_.end()) {
            c = find(known->second);
            if (c && !acceptPeerId(*c, datagram.peerId)) continue;  // not this peer's datagram
        } else {
            if (datagram.peerId != 0) continue;  // a peer id nobody was given from this address
            bool hello = false;
            for (const auto& command : datagram.commands) hello = hello || command.type == CommandType::Connect;
            if (!hello || !listening_ || static_cast<int>(connections_.size()) >= config_.maxConnections) continue;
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
            fresh->link.reset(new UdpServerLink(udpSocket_, from, config, faults_));
            c = fresh.get();
            udpPeers_[from.key()] = fresh->id;
            connections_.emplace(fresh->id, std::move(fresh));
        }
        if (!c || c->closed) continue;
        if (++handled[c->id] > kDatagramsPerConnectionPerStep) continue;
        UdpSession& session = c->udp().session();
        session.config().crc = (datagram.flags & kDatagramFlagCrc) != 0;  // answer in kind
        std::vector<DeliveredMessage> delivered;
        auto result = session.receive(datagram, now, delivered);
        if (result == UdpSession::ReceiveResult::Discarded || result == UdpSession::ReceiveResult::CrcMismatch) continue;
        c->lastReceiveMs = now;
        for (const auto& m : delivered) {
            if (c->closed) break;
            handleMessage(*c, m.message.data(), m.message.size(), m.channel, now, calls);
        }
        if (result == UdpSession::ReceiveResult::ProtocolError && !c->closed) protocolError(*c, calls);
        if (!c->closed) active_.insert(c->id);  // acknowledgements go with the step's other output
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
    if (silentAll_ || parseDatagram(data, size, datagram) != DatagramResult::Ok || datagram.commands.size() != 1) return;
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
