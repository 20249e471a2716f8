#pragma once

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

}  // namespace apptest
