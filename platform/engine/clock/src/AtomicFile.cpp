/*
 * Replaces a file through a uniquely named sibling, reaching the rename only after write, fsync
 * and close have all succeeded. The hook consulted just before the rename is process-wide state
 * guarded by one mutex.
 */
#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

AtomicFile::CrashHook& hook() {
    static AtomicFile::CrashHook h;
    return h;
}

// Loops because a write may be short: with n = 10 and w = 4, p moves on 4 bytes and 6 remain.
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

}  // namespace

bool AtomicFile::write(const std::string& path, const void* data, size_t size) {
    if (path.empty() || path.back() == '/') return false;
    std::string tmpl = path + ".tmp-XXXXXX";
    // mkstemp replaces the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    std::string tempPath(name.data());

    // Keep the permissions an existing file had; new files get the usual 0644.
    struct stat st {};
    mode_t mode = (::stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);

    bool ok = writeAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    // close comes first in the expression so the descriptor is released even after a failed write.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }

    // Copied under the lock but called outside it, so a hook may call setCrashHookForTests without
    // deadlocking.
    CrashHook h;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        h = hook();
    }
    if (h && h(tempPath, path)) return false;  // simulated crash: temp file stays, target untouched

    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return false;
    }
    return true;
}

void AtomicFile::setCrashHookForTests(CrashHook h) {
    std::lock_guard<std::mutex> lock(hookMutex());
    hook() = std::move(h);
}

}  // namespace engine
