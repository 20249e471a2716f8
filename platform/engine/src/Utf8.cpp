/*
 * Splits UTF-8 text into code points, each with its byte offset and length, by calling the
 * foundation decoder until the text is used up.
 */
#include "Utf8.h"

#include "foundation/Utf8.h"

namespace engine {
namespace detail {

std::vector<Utf8Char> decodeUtf8(const std::string& text) {
    std::vector<Utf8Char> out;
    decodeUtf8(text, out);
    return out;
}

void decodeUtf8(const std::string& text, std::vector<Utf8Char>& out) {
    out.clear();
    // Each character takes at least one byte, so this is enough room for the whole loop.
    out.reserve(text.size());
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    for (const unsigned char* p = begin; p < end;) {
        const unsigned char* start = p;
        // Moves p past the bytes it used, which gives the length.
        const char32_t code = foundation::decodeUtf8(p, end);
        out.push_back(
            Utf8Char{static_cast<uint32_t>(code), static_cast<size_t>(start - begin), static_cast<size_t>(p - start)});
    }
}

}  // namespace detail
}  // namespace engine
