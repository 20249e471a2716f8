#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace detail {

// One decoded character: its code point and where its bytes are in the text.
struct Utf8Char {
    uint32_t code;
    size_t offset;
    size_t length;
};

// Decodes UTF-8; a byte that does not start a well-formed sequence decodes as U+FFFD on its own.
std::vector<Utf8Char> decodeUtf8(const std::string& text);
// The same into `out` (emptied first), for callers that keep one buffer between texts.
void decodeUtf8(const std::string& text, std::vector<Utf8Char>& out);

}  // namespace detail
}  // namespace engine
