#pragma once

#include <cstdarg>
#include <string>

namespace foundation {

// printf-style formatting into a string of any length. Formats are literals of the caller's; outside
// text goes in as an argument of "%s", never as the format.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace foundation
