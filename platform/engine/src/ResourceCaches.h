#pragma once

#include <set>
#include <string>

namespace engine {
namespace detail {

// Registers, once per director, the director purge hook that empties the resource caches of everything no
// live node holds: animations, bitmap fonts, sprite frames, then textures (in that order, so a
// texture freed by a dropped frame goes in the same purge).
void ensureCachePurger();

// Maps of names to RefPtr (the caches and the loader library): drops the entries nothing else
// holds.
template <class Map>
void eraseUnused(Map& map) {
    for (auto it = map.begin(); it != map.end();) {
        if (it->second->retainCount() == 1)
            it = map.erase(it);
        else
            ++it;
    }
}

// True the first time a name is seen in the set; for "log once per name" messages.
inline bool firstTime(std::set<std::string>& seen, const std::string& name) { return seen.insert(name).second; }

// The largest sheet, font or layout document read (a guard against runaway files).
constexpr size_t kMaxDocumentSize = 16 * 1024 * 1024;

// Reads at most `limit` bytes of a regular file (a name resolved through the file utilities).
// False for a missing file, a folder or a device (nothing that could block or never end), and
// for a file longer than the limit unless `truncate` is set.
bool readResourceFile(const std::string& path, std::string& out, size_t limit, bool truncate = false);

// The folder part of a path, with its trailing "/" ("" for a bare name).
std::string folderOf(const std::string& path);

}  // namespace detail
}  // namespace engine
