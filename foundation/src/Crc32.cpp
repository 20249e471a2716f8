/*
 * Checksums a buffer with zlib, carrying the running value from one piece to the next; a size of 0
 * skips the loop and returns zlib's starting value.
 */
#include "foundation/Crc32.h"

#include <zlib.h>

#include <algorithm>

namespace foundation {

uint32_t crc32(const void* data, size_t size) {
    const auto* bytes = static_cast<const Bytef*>(data);
    uLong crc = ::crc32(0L, Z_NULL, 0);
    while (size > 0) {  // zlib takes the length as a uInt
        const uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = ::crc32(crc, bytes, piece);
        bytes += piece;
        size -= piece;
    }
    return static_cast<uint32_t>(crc);
}

}  // namespace foundation
