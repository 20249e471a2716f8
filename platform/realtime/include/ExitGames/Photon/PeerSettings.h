#pragma once

#include <array>
#include <cstdint>

#include "ExitGames/Common/JString.h"

namespace ExitGames {
namespace Photon {

// Process-wide settings that every peer reads when it establishes encryption. They live in
// PeerEnvironment and go back to their defaults with PeerEnvironment::reset().
class PeerSettings {
public:
    // The realtime servers' Ed25519 identity public key as 64 hex digits. The application sets
    // it at start-up from its settings. Text that is not 64 hex digits clears the pin (and the
    // next key exchange then fails). Returns whether a pin is now set.
    static bool setPinnedServerKey(const Common::JString& hexEd25519PublicKey);
    // Tests only: accept a server whose signature cannot be checked because no pin is set.
    static void setAllowUnpinned(bool allow);

    static bool getPinnedServerKey(std::array<uint8_t, 32>& key);
    static bool getAllowUnpinned();
};

}  // namespace Photon
}  // namespace ExitGames
