#pragma once

#include <cstdint>
#include <vector>

#include "ExitGames/Photon/PeerTransport.h"

namespace ExitGames {
namespace Photon {

// The pingServer calls of one peer: each a short-lived UDP socket that sends its connectionless
// pings one after the other and reports each answer to the peer's queue. An answer missing after
// 2 s is lost (no callback).
class PingProbes {
public:
    explicit PingProbes(PeerContext& context) : ctx_(context) {}
    ~PingProbes();
    PingProbes(const PingProbes&) = delete;
    PingProbes& operator=(const PingProbes&) = delete;

    bool start(const Common::JString& address, unsigned int attempts);
    // Reads the answers, gives up on late ones and sends the next pings.
    void service();

private:
    struct Probe {
        Common::JString address;
        int fd = -1;
        unsigned int remaining = 0;
        bool awaiting = false;
        uint32_t sequence = 0;
        int64_t sentMs = 0;
    };

    PeerContext& ctx_;
    std::vector<Probe> probes_;
};

}  // namespace Photon
}  // namespace ExitGames
