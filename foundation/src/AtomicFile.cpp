#include "foundation/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace foundation {

namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

AtomicFile::CrashHook& hook() {
    static AtomicFile::CrashHook h;
    return h;
}

bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

constexpr const char kTempSuffix[] = ".tmp-";
constexpr size_t kTempRandom = 6;  // the XXXXXX of mkstemp

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Removes the temporary files a writer of this pattern left when its process died: names of
// `prefix` plus mkstemp's six characters, in `folder`. A live writer holds an exclusive lock on
// its temporary file from creation until after the rename, so a file whose lock can be taken is
// nobody's any more.
void removeStaleTemporaries(const std::string& folder, const std::string& prefix, const std::string& own) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        size_t length = std::strlen(name);
        if (length != prefix.size() + kTempRandom || std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        std::string path = folder + "/" + name;
        if (path == own) continue;
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat opened {
        }, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

// Makes the rename itself durable: the folder's entry is flushed too. Filesystems that cannot
// sync a folder say so with EINVAL; that is not a failure of the write.
bool syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return ok;
}

}  // namespace

bool AtomicFile::write(const std::string& path, const void* data, size_t size) {
    if (path.empty() || path.back() == '/') return false;
    AtomicFileWriter writer(path);
    return writer.append(data, size) && writer.commit();
}

bool AtomicFile::write(const std::string& path, const void* data, size_t size, unsigned mode) {
    if (path.empty() || path.back() == '/') return false;
    AtomicFileWriter writer(path, mode);
    return writer.append(data, size) && writer.commit();
}

bool AtomicFile::writeReproducible(const std::string& path, const void* data, size_t size) {
    if (path.empty() || path.back() == '/') return false;
    AtomicFileWriter writer(path);
    return writer.append(data, size) && writer.commitWithoutSync();
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : AtomicFileWriter(path, ~0u) {}

AtomicFileWriter::AtomicFileWriter(const std::string& path, unsigned forcedMode) : path_(path) {
    if (path.empty() || path.back() == '/') return;
    // The temporary file sits beside the target; a name too long for a suffix gets a short one.
    size_t slash = path.rfind('/');
    size_t leaf = slash == std::string::npos ? path.size() : path.size() - slash - 1;
    const bool shortName = leaf + sizeof(kTempSuffix) - 1 + kTempRandom > NAME_MAX;
    std::string prefix =
        (shortName ? std::string() : path.substr(slash == std::string::npos ? 0 : slash + 1)) + kTempSuffix;
    std::string folder = folderOf(path);
    std::string tmpl = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + prefix + "XXXXXX";
    for (int attempt = 0; attempt < 4 && fd_ < 0; ++attempt) {
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        int fd = ::mkstemp(name.data());
        if (fd < 0) return;
        // Locked for as long as this writer lives, so that no other writer takes it for stale.
        // One that did in the moment before the lock has unlinked it: start again.
        struct stat st {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        tempPath_ = name.data();
    }
    if (fd_ < 0) return;
    removeStaleTemporaries(slash == std::string::npos ? "." : folder, prefix,
                           slash == std::string::npos ? "./" + tempPath_ : tempPath_);

    // Keep the permissions an existing file had (unless the caller names them); new files get the
    // usual 0644.
    struct stat st {};
    mode_t mode = forcedMode != ~0u                  ? static_cast<mode_t>(forcedMode & 07777)
                  : (::stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777)
                                                     : 0644;
    ::fchmod(fd_, mode);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(tempPath_.c_str());
    }
}

bool AtomicFileWriter::append(const void* data, size_t size) {
    if (!good()) return false;
    if (!writeAll(fd_, static_cast<const char*>(data), size)) {
        failed_ = true;
        return false;
    }
    written_ += size;
#ifdef __linux__
    // A long file (a download) has the disk start on each few megabytes as they come, so the
    // sync at commit waits for the tail only and the page cache holds few dirty pages. Advice:
    // a refusal changes nothing.
    constexpr uint64_t kWriteBackChunk = 8u << 20;
    if (written_ - writeBackStarted_ >= kWriteBackChunk) {
        (void)::sync_file_range(fd_, static_cast<off64_t>(writeBackStarted_),
                                static_cast<off64_t>(written_ - writeBackStarted_), SYNC_FILE_RANGE_WRITE);
        writeBackStarted_ = written_;
    }
#endif
    return true;
}

bool AtomicFileWriter::commit() { return finish(true); }

bool AtomicFileWriter::commitWithoutSync() { return finish(false); }

bool AtomicFileWriter::finish(bool sync) {
    if (fd_ < 0) return false;
    // The file stays open (and locked) until it has its final name.
    const int fd = fd_;
    fd_ = -1;
    if (failed_ || (sync && ::fsync(fd) != 0)) {
        ::unlink(tempPath_.c_str());
        ::close(fd);
        return false;
    }

    AtomicFile::CrashHook h;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        h = hook();
    }
    if (h && h(tempPath_, path_)) {  // simulated crash: temp file stays, target untouched
        ::close(fd);
        return false;
    }

    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        ::unlink(tempPath_.c_str());
        ::close(fd);
        return false;
    }
    ::close(fd);  // the bytes were synced above; the name is what is left to make durable
    return !sync || syncFolder(folderOf(path_));
}

void AtomicFile::setCrashHookForTests(CrashHook h) {
    std::lock_guard<std::mutex> lock(hookMutex());
    hook() = std::move(h);
}

}  // namespace foundation
