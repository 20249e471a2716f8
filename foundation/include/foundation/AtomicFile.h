#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace foundation {

// Crash-safe whole-file replacement: the bytes go to a temporary file in the same folder
// ("<name>.tmp-XXXXXX", or ".tmp-XXXXXX" for names too long for the suffix), are flushed to
// disk, the temporary file is renamed over the target and the folder is synced, so the new name
// survives a power cut too. A crash or a full disk at any point leaves either the old file or the
// new one, never a mix. Temporary files of this pattern that a crashed writer left are removed
// by the next writer of the same target; a live writer's are not (it holds a lock on its file).
class AtomicFile {
public:
    // Writes data to path. On failure the old file is untouched, no temporary file is left
    // behind, and false is returned.
    static bool write(const std::string& path, const void* data, size_t size);
    static bool write(const std::string& path, const std::string& text) {
        return write(path, text.data(), text.size());
    }
    // The same, with the file's permissions set to mode whatever the old file had (0600 for a
    // file only its user may read).
    static bool write(const std::string& path, const void* data, size_t size, unsigned mode);
    // For a file that can be made again from what the program ships (never for one that holds
    // anything a user or a server gave): the same temporary file and rename, so readers and a
    // crash of the process see the old file or the new one whole, but nothing is flushed to disk.
    // After a power cut the file may be the old one, missing, short or unreadable; its owner must
    // tell that at the next start and make it again.
    static bool writeReproducible(const std::string& path, const void* data, size_t size);
    static bool writeReproducible(const std::string& path, const std::string& text) {
        return writeReproducible(path, text.data(), text.size());
    }

    // Test hook: called with the temporary file's path once it is complete, just before the
    // rename. Returning true simulates a crash at that moment: the rename is skipped, the
    // temporary file stays where it is, and write() returns false. Pass nullptr to clear.
    using CrashHook = std::function<bool(const std::string& tempPath, const std::string& target)>;
    static void setCrashHookForTests(CrashHook hook);
};

// The streaming form of AtomicFile::write, for bytes that arrive in pieces (an entry unpacked
// from an archive): append the pieces, then commit. The target is untouched until commit
// succeeds; a writer that goes away uncommitted removes its temporary file.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path);
    // The file gets the given permissions, whatever the old file had.
    AtomicFileWriter(const std::string& path, unsigned mode);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False once anything failed, including making the temporary file.
    bool good() const { return fd_ >= 0 && !failed_; }
    bool append(const void* data, size_t size);
    // Flushes the bytes to disk and renames them over the target; false on any failure.
    bool commit();
    // Renames without flushing anything (see AtomicFile::writeReproducible).
    bool commitWithoutSync();

private:
    bool finish(bool sync);

    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    bool failed_ = false;
    // Bytes appended, and how many of them the disk was asked to start writing.
    uint64_t written_ = 0;
    uint64_t writeBackStarted_ = 0;
};

}  // namespace foundation
