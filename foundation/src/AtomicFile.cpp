#include "foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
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

AtomicFileWriter::AtomicFileWriter(const std::string& path) : AtomicFileWriter(path, ~0u) {}

AtomicFileWriter::AtomicFileWriter(const std::string& path, unsigned forcedMode) : path_(path) {
    if (path.empty() || path.back() == '/') return;
    // The temporary file sits beside the target; a name too long for a suffix gets a short one.
    size_t slash = path.rfind('/');
    size_t leaf = slash == std::string::npos ? path.size() : path.size() - slash - 1;
    std::string tmpl = leaf + 11 <= NAME_MAX
                           ? path + ".tmp-XXXXXX"
                           : path.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".tmp-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) return;
    tempPath_ = name.data();

    // Keep the permissions an existing file had (unless the caller names them); new files get the
    // usual 0644.
    struct stat st {};
    mode_t mode = forcedMode != ~0u                          ? static_cast<mode_t>(forcedMode & 07777)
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
    if (!writeAll(fd_, static_cast<const char*>(data), size)) failed_ = true;
    return !failed_;
}

bool AtomicFileWriter::commit() {
    if (fd_ < 0) return false;
    bool ok = !failed_ && ::fsync(fd_) == 0;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (!ok) {
        ::unlink(tempPath_.c_str());
        return false;
    }

    AtomicFile::CrashHook h;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        h = hook();
    }
    if (h && h(tempPath_, path_)) return false;  // simulated crash: temp file stays, target untouched

    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        ::unlink(tempPath_.c_str());
        return false;
    }
    return true;
}

void AtomicFile::setCrashHookForTests(CrashHook h) {
    std::lock_guard<std::mutex> lock(hookMutex());
    hook() = std::move(h);
}

}  // namespace foundation
