/*
 * Builds printf-style strings: format() gathers its arguments for vformat(), which prints into a
 * stack buffer and prints again into a heap string when the text needs 512 bytes or more.
 */
#include "foundation/Format.h"

#include <cstdio>

namespace foundation {

std::string vformat(const char* format, va_list args) {
    char buffer[512];
    va_list copy;
    // The first print uses up the copy, so args is still unread for the second.
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

}  // namespace foundation
