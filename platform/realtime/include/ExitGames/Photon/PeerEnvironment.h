#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "ExitGames/Photon/PeerTransport.h"
#include "realtime/Sockets.h"

namespace ExitGames {
namespace Photon {

// What every peer of the process shares, in the one object that owns it: the transport factory
// (PhotonPeer::setTransportFactory), the pinned server key and the tests' unpinned switch
// (PeerSettings), and the faults the client peers' UDP datagrams go through (tests only).
//
// reset() puts all of it back as a fresh process has it: the network transport, no pin, unpinned
// servers refused, no datagram faults. The application's stop path calls it with the rest of
// its shutdown (and test fixtures in their tear-down), so a restart in the same process starts
// from nothing. Peers still alive keep the transport they were made with. Thread-safe.
class PeerEnvironment {
public:
    static PeerEnvironment& instance();

    void reset();

    TransportFactory transportFactory() const;
    void setTransportFactory(TransportFactory factory);

    void setPinnedServerKey(bool pinned, const std::array<uint8_t, 32>& key);
    bool pinnedServerKey(std::array<uint8_t, 32>& key) const;
    void setAllowUnpinned(bool allow);
    bool allowUnpinned() const;

    realtime::net::DatagramFaults& datagramFaults() { return faults_; }

private:
    PeerEnvironment() = default;

    mutable std::mutex mutex_;
    TransportFactory factory_;
    bool pinned_ = false;
    std::array<uint8_t, 32> pin_{};
    bool allowUnpinned_ = false;
    realtime::net::DatagramFaults faults_;
};

}  // namespace Photon
}  // namespace ExitGames
