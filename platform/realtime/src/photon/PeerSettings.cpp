#include "ExitGames/Photon/PeerSettings.h"

#include <mutex>

namespace ExitGames {
namespace Photon {

namespace {
std::mutex g_mutex;
bool g_pinned = false;
std::array<uint8_t, 32> g_pin{};
bool g_allowUnpinned = false;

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
    bool ok = text.length() == 64;
    for (int i = 0; ok && i < 32; ++i) {
        int hi = hexValue(text.charAt(2 * i));
        int lo = hexValue(text.charAt(2 * i + 1));
        if (hi < 0 || lo < 0) ok = false;
        else key[static_cast<std::size_t>(i)] = static_cast<uint8_t>(hi * 16 + lo);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pinned = ok;
    g_pin = ok ? key : std::array<uint8_t, 32>{};
    return ok;
}

void PeerSettings::setAllowUnpinned(bool allow) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_allowUnpinned = allow;
}

bool PeerSettings::getPinnedServerKey(std::array<uint8_t, 32>& key) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_pinned) return false;
    key = g_pin;
    return true;
}

bool PeerSettings::getAllowUnpinned() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_allowUnpinned;
}

}  // namespace Photon
}  // namespace ExitGames
