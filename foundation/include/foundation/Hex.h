#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace foundation {

// Hexadecimal digits of bytes and back, and the single digits percent-encoding needs.

// The digit of a value 0-15 ('0'-'9', then 'a'-'f', or 'A'-'F' when upper).
char hexDigit(unsigned value, bool upper = false);
// The value of one digit (either case), or -1 when c is not a hexadecimal digit.
int hexValue(char c);

// Two digits per byte, high nibble first.
std::string toHex(const void* data, size_t size, bool upper = false);
inline std::string toHex(const std::vector<uint8_t>& bytes, bool upper = false) {
    return toHex(bytes.data(), bytes.size(), upper);
}

// Exactly size bytes from exactly 2 × size digits (either case); false for anything else, with out
// left in an unspecified state.
bool fromHex(const std::string& hex, uint8_t* out, size_t size);
// Any even number of digits; false for an odd length or a non-digit.
bool fromHex(const std::string& hex, std::vector<uint8_t>& out);

}  // namespace foundation
