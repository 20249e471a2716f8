#pragma once

#include <cstddef>
#include <cstdint>

namespace foundation {

// The CRC-32 of zip, PNG and Ethernet (zlib's crc32), over size bytes.
uint32_t crc32(const void* data, size_t size);

}  // namespace foundation
