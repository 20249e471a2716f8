/*
 * Holds the process-wide settings of the Photon peers: transport factory, pinned server key and
 * unpinned permission. Callers reach one shared object through instance(). Each accessor copies
 * its value in or out under mutex_, so threads may change settings while peers are being made.
 */
#include "ExitGames/Photon/PeerEnvironment.h"

namespace ExitGames {
namespace Photon {

PeerEnvironment& PeerEnvironment::instance() {
    // Never destroyed: peers in static objects may still read it at exit.
    static PeerEnvironment* environment = new PeerEnvironment();
    return *environment;
}

void PeerEnvironment::reset() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        factory_ = nullptr;
        pinned_ = false;
        pin_.fill(0);
        allowUnpinned_ = false;
    }
    // Runs after mutex_ is released, so the settings and the faults are not cleared as one step.
    faults_.reset();
}

TransportFactory PeerEnvironment::transportFactory() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return factory_;
}

void PeerEnvironment::setTransportFactory(TransportFactory factory) {
    std::lock_guard<std::mutex> lock(mutex_);
    factory_ = std::move(factory);
}

void PeerEnvironment::setPinnedServerKey(bool pinned, const std::array<uint8_t, 32>& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    pinned_ = pinned;
    // Unpinning also zeroes the stored bytes, so no old key stays behind.
    pin_ = pinned ? key : std::array<uint8_t, 32>{};
}

bool PeerEnvironment::pinnedServerKey(std::array<uint8_t, 32>& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without a pin the caller's key is left untouched; read it only after a true result.
    if (!pinned_) return false;
    key = pin_;
    return true;
}

void PeerEnvironment::setAllowUnpinned(bool allow) {
    std::lock_guard<std::mutex> lock(mutex_);
    allowUnpinned_ = allow;
}

bool PeerEnvironment::allowUnpinned() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return allowUnpinned_;
}

}  // namespace Photon
}  // namespace ExitGames
