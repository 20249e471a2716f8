#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// Crash-safe whole-file replacement: the bytes go to a temporary file in the same folder, are
// flushed to disk, and the temporary file is renamed over the target. A crash or a full disk at
// any point leaves either the old file or the new one, never a mix.
class AtomicFile {
public:
    // Writes data to path. On failure the old file is untouched, no temporary file is left
    // behind, and false is returned.
    static bool write(const std::string& path, const void* data, size_t size);
    static bool write(const std::string& path, const std::string& text) {
        return write(path, text.data(), text.size());
    }

    // Test hook: called with the temporary file's path once it is complete, just before the
    // rename. Returning true simulates a crash at that moment: the rename is skipped, the
    // temporary file stays where it is, and write() returns false. Pass nullptr to clear.
    using CrashHook = std::function<bool(const std::string& tempPath, const std::string& target)>;
    static void setCrashHookForTests(CrashHook hook);
};

}  // namespace engine
