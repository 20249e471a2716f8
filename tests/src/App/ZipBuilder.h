#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace apptest {

// One entry of a test archive. A name ending in "/" is a folder; a link entry stores its target
// as its data and carries the Unix symlink mode in its external attributes.
struct ZipEntry {
    std::string name;
    std::string data;
    bool link = false;
    bool stored = false;  // no compression, so a test can find and damage the bytes
};

// Writes the entries, in order, as a zip archive at path.
bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

// Damages archive bytes so that the named entry's local and central records both announce
// `extra` more uncompressed bytes than its data holds: the records stay consistent, the CRC is
// never reached, and only a reader that counts what it got notices. False when the entry's
// records are not found.
bool announceLargerSize(std::string& archive, const std::string& name, uint32_t extra);

}  // namespace apptest
