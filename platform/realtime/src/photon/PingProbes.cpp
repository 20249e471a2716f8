/*
 * Measures round trips to servers without a connection. start() opens a socket for one address and
 * sends its first ping; later service() calls match answers by sequence number, give up on late
 * ones and send the next ping. A probe has at most one ping outstanding and is removed after its
 * last one is answered or lost, so progress depends on service() being called regularly.
 */
#include "PingProbes.h"

#include <sys/socket.h>

#include <algorithm>

#include "engine/Clock.h"
#include "realtime/Framing.h"
#include "realtime/Messages.h"
#include "realtime/Sockets.h"

namespace ExitGames {
namespace Photon {

using realtime::Bytes;
using realtime::CommandType;
namespace net = realtime::net;

namespace {
constexpr int64_t kPingServerTimeoutMs = 2000;

// Keeps the low 32 bits: 4294967301 becomes 5.
uint32_t wireTime(int64_t ms) { return static_cast<uint32_t>(static_cast<uint64_t>(ms)); }
}  // namespace

PingProbes::~PingProbes() {
    for (auto& p : probes_) net::closeSocket(p.fd);
}

bool PingProbes::start(const Common::JString& address, unsigned int attempts) {
    if (attempts == 0) return false;
    net::Address target;
    if (net::resolve(address.toUtf8(), SOCK_DGRAM, target) != net::ResolveResult::Ok) return false;
    Probe probe;
    probe.address = address;
    probe.remaining = attempts;
    probe.fd = net::openSocket(target.family(), SOCK_DGRAM);
    if (probe.fd < 0) return false;
    // Connecting a UDP socket sends nothing; it fixes the target, so send() needs no address and
    // datagrams from other senders are not delivered.
    if (::connect(probe.fd, target.sockaddrPtr(), target.length) != 0) {
        net::closeSocket(probe.fd);
        return false;
    }
    probes_.push_back(probe);
    // Sends the first ping at once. True means the probe was started, not that a server answered.
    service();
    return true;
}

void PingProbes::service() {
    if (probes_.empty()) return;
    // One time for the whole pass, so a result includes the delay until service() reads it: sent
    // at 1000 and read by the pass at 1060 gives 60.
    const int64_t now = foundation::monotonicMs();
    for (auto& probe : probes_) {
        uint8_t buffer[2048];
        while (probe.fd >= 0) {
            ssize_t n = ::recv(probe.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0) break;
            realtime::Datagram datagram;
            if (realtime::parseDatagram(buffer, static_cast<std::size_t>(n), datagram) !=
                    realtime::DatagramResult::Ok ||
                datagram.peerId != realtime::kConnectionlessPeerId || datagram.commands.size() != 1)
                continue;
            const auto& c = datagram.commands[0];
            realtime::PongMessage pong;
            if (c.type != CommandType::Ping || !realtime::decode(c.payload, c.payloadSize, pong)) continue;
            // A late answer to an earlier ping has an older sequence, and a duplicate finds
            // awaiting already false, so a ping is reported at most once.
            if (probe.awaiting && c.sequence == probe.sequence) {
                probe.awaiting = false;
                ctx_.queuePingResult(probe.address, static_cast<unsigned int>(now - probe.sentMs));
            }
        }
        if (probe.awaiting && now - probe.sentMs >= kPingServerTimeoutMs) probe.awaiting = false;  // lost: no callback
        if (!probe.awaiting && probe.fd >= 0) {
            // remaining counts pings not yet sent, so the socket closes only after the last one is
            // settled.
            if (probe.remaining == 0) {
                net::closeSocket(probe.fd);
                continue;
            }
            --probe.remaining;
            ++probe.sequence;
            // Set whether or not the send below succeeds: a failed send simply runs into the
            // timeout.
            probe.awaiting = true;
            probe.sentMs = now;
            realtime::DatagramBuilder builder(realtime::kConnectionlessPeerId, wireTime(now), false);
            const Bytes ping = realtime::encode(realtime::PingMessage{wireTime(now)});
            builder.add(CommandType::Ping, 0, probe.sequence, ping.data(), ping.size());
            const Bytes datagram = builder.finish();
            (void)::send(probe.fd, datagram.data(), datagram.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
    }
    // Removed after the loop, as erasing inside it would invalidate its iterators.
    probes_.erase(std::remove_if(probes_.begin(), probes_.end(), [](const Probe& p) { return p.fd < 0; }),
                  probes_.end());
}

}  // namespace Photon
}  // namespace ExitGames
