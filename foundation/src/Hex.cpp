/*
 * Converts between bytes and hex text, high nibble first; both directions rest on the single-digit
 * helpers, and decoding accepts either letter case.
 */
#include "foundation/Hex.h"

namespace foundation {

char hexDigit(unsigned value, bool upper) {
    static const char kLower[] = "0123456789abcdef";
    static const char kUpper[] = "0123456789ABCDEF";
    return (upper ? kUpper : kLower)[value & 0x0F];
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string toHex(const void* data, size_t size, bool upper) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += hexDigit(bytes[i] >> 4, upper);
        out += hexDigit(bytes[i], upper);
    }
    return out;
}

// A bad digit stops the loop midway, so the bytes before it are already in out when this returns
// false.
bool fromHex(const std::string& hex, uint8_t* out, size_t size) {
    if (hex.size() != size * 2) return false;
    for (size_t i = 0; i < size; ++i) {
        const int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return true;
}

// An odd length leaves out untouched, while a bad digit leaves it resized and partly filled.
bool fromHex(const std::string& hex, std::vector<uint8_t>& out) {
    if (hex.size() % 2 != 0) return false;
    out.resize(hex.size() / 2);
    return fromHex(hex, out.data(), out.size());
}

}  // namespace foundation
