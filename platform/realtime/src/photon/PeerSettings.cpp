/*
 * Static front for the key settings in PeerEnvironment: it turns a hex key into 32 bytes before
 * storing it and passes the other calls straight through, so it keeps no state of its own.
 */
#include "ExitGames/Photon/PeerSettings.h"

#include "ExitGames/Photon/PeerEnvironment.h"

namespace ExitGames {
namespace Photon {

namespace {
int hexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}
}  // namespace

bool PeerSettings::setPinnedServerKey(const Common::JString& hexEd25519PublicKey) {
    Common::JString text = hexEd25519PublicKey.trim();
    std::array<uint8_t, 32> key{};
    // Surrounding whitespace is trimmed first; what remains must be exactly two digits per byte.
    // "1f" gives 1 * 16 + 15 = 31.
    bool ok = text.length() == 64;
    for (int i = 0; ok && i < 32; ++i) {
        int hi = hexValue(text.charAt(2 * i));
        int lo = hexValue(text.charAt(2 * i + 1));
        if (hi < 0 || lo < 0)
            ok = false;
        else
            key[static_cast<std::size_t>(i)] = static_cast<uint8_t>(hi * 16 + lo);
    }
    // Called for a rejected text too: ok is false then, which removes an earlier pin.
    PeerEnvironment::instance().setPinnedServerKey(ok, key);
    return ok;
}

void PeerSettings::setAllowUnpinned(bool allow) { PeerEnvironment::instance().setAllowUnpinned(allow); }

bool PeerSettings::getPinnedServerKey(std::array<uint8_t, 32>& key) {
    return PeerEnvironment::instance().pinnedServerKey(key);
}

bool PeerSettings::getAllowUnpinned() { return PeerEnvironment::instance().allowUnpinned(); }

}  // namespace Photon
}  // namespace ExitGames
