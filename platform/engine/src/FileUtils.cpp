/*
 * Finds asset files by relative name, supplies the writable, old writable and cache folders, and
 * reads and writes whole files. Settings are guarded by mutex_ and copied out before the disk is
 * searched or a platform callback runs. A change of assets root, search paths or art folder raises
 * resolutionGeneration_, which tells each thread to drop the lookups it kept during a
 * ResolutionScope. Folder overrides win over the platform's callbacks.
 */
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

#include <cstdlib>

#include "engine/Singleton.h"
#include "foundation/AtomicFile.h"

#ifndef BINGO_DEFAULT_ASSETS_DIR
#define BINGO_DEFAULT_ASSETS_DIR "assets"
#endif

namespace engine {

namespace {

// Directories count here; for regularFileExists, which resolve uses, they do not.
bool pathExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool regularFileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string join(const std::string& dir, const std::string& name) {
    // Without this, an empty folder would turn "a.png" into the absolute path "/a.png".
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string call(const std::function<std::string()>& f) { return f ? f() : std::string(); }

}  // namespace

namespace {
Singleton<EngineFileUtils> gFileUtils("EngineFileUtils");
}  // namespace

EngineFileUtils* EngineFileUtils::getInstance() { return gFileUtils.get(); }

EngineFileUtils::EngineFileUtils() {
    const char* env = std::getenv("BINGO_ASSETS_DIR");
    // A variable that is set but empty counts as unset, so the built-in default applies.
    assetsRoot_ = (env && *env) ? env : BINGO_DEFAULT_ASSETS_DIR;
}

std::string EngineFileUtils::withSlash(const std::string& dir) {
    // Empty means "no folder" and has to stay empty; a slash added here would name the filesystem
    // root.
    if (dir.empty()) return dir;
    return dir.back() == '/' ? dir : dir + "/";
}

std::string EngineFileUtils::getWriteablePath() const {
    std::function<std::string()> source;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!writeableOverride_.empty()) return writeableOverride_;
        // The callback is copied under the lock and called after its release, so one that calls
        // back into this object does not deadlock on mutex_.
        source = platform_.filesDirectory;
    }
    return withSlash(call(source));
}

std::string EngineFileUtils::getOldWriteablePath() const {
    std::function<std::string()> source;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!oldWriteableOverride_.empty()) return oldWriteableOverride_;
        // Second in order, after the folder override and before the platform's package name: "a.b"
        // gives "/data/data/a.b/".
        if (!packageOverride_.empty()) return "/data/data/" + packageOverride_ + "/";
        source = platform_.packageName;
    }
    std::string package = call(source);
    return package.empty() ? std::string() : "/data/data/" + package + "/";
}

std::string EngineFileUtils::getCachePath() const {
    std::function<std::string()> source;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!cacheOverride_.empty()) return cacheOverride_;
        source = platform_.cacheDirectory;
    }
    return withSlash(call(source));
}

void EngineFileUtils::setPlatformFolders(PlatformFolders folders) {
    std::lock_guard<std::mutex> lock(mutex_);
    platform_ = std::move(folders);
}

void EngineFileUtils::setWriteablePathOverride(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The slash is added on storing, so the getter can return the override as it is. An empty dir
    // removes the override.
    writeableOverride_ = withSlash(dir);
}

void EngineFileUtils::setOldWriteablePathOverride(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    oldWriteableOverride_ = withSlash(dir);
}

void EngineFileUtils::setCachePathOverride(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    cacheOverride_ = withSlash(dir);
}

void EngineFileUtils::setPackageNameOverride(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    packageOverride_ = name;
}

void EngineFileUtils::clearOverrides() {
    std::lock_guard<std::mutex> lock(mutex_);
    writeableOverride_.clear();
    oldWriteableOverride_.clear();
    cacheOverride_.clear();
    packageOverride_.clear();
}

void EngineFileUtils::setAssetsRoot(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    assetsRoot_ = dir;
    // Raised after the new value is in place and still under the lock, so a thread that sees the
    // new number also resolves with the new setting.
    ++resolutionGeneration_;
}

std::string EngineFileUtils::getAssetsRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return assetsRoot_;
}

void EngineFileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = paths;
    ++resolutionGeneration_;
}

void EngineFileUtils::addSearchPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.push_back(path);
    ++resolutionGeneration_;
}

std::vector<std::string> EngineFileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void EngineFileUtils::setArtFolder(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    artFolder_ = name;
    ++resolutionGeneration_;
}

std::string EngineFileUtils::getArtFolder() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return artFolder_;
}

namespace {

// One thread's lookups, all made under one generation; being thread-local, they need no lock. The
// depth counts the scopes open on that thread.
struct RememberedPaths {
    int depth = 0;
    uint64_t generation = 0;
    std::unordered_map<std::string, std::string> paths;
};
thread_local RememberedPaths tRemembered;

}  // namespace

EngineFileUtils::ResolutionScope::ResolutionScope() { ++tRemembered.depth; }

EngineFileUtils::ResolutionScope::~ResolutionScope() {
    // Scopes may nest, and only the end of the outermost one clears the map. A scope must end on
    // the thread that opened it, as the count belongs to that thread.
    if (--tRemembered.depth == 0) tRemembered.paths.clear();
}

std::string EngineFileUtils::fullPath(const std::string& name) const {
    // Outside a scope the answer is made fresh: handed out as it is, not through the kept copy.
    if (tRemembered.depth == 0 && !name.empty() && !isAbsolutePath(name)) return resolve(name);
    return fullPathRef(name);
}

// How long the returned reference lasts depends on the case. For an empty or absolute name it is
// the argument itself, so a temporary must not be passed and the result kept. Outside a scope it
// holds until this thread's next such lookup. Inside one it holds until the outermost scope ends
// or a lookup notices a new generation.
const std::string& EngineFileUtils::fullPathRef(const std::string& name) const {
    if (name.empty() || isAbsolutePath(name)) return name;
    if (tRemembered.depth == 0) {
        thread_local std::string last;
        last = resolve(name);
        return last;
    }
    // Read before resolving: if a setter runs in between, the result is filed under the older
    // number and dropped at the next lookup.
    const uint64_t generation = resolutionGeneration_.load();
    if (tRemembered.generation != generation) {
        tRemembered.paths.clear();
        tRemembered.generation = generation;
    }
    auto found = tRemembered.paths.find(name);
    if (found != tRemembered.paths.end()) return found->second;
    // Growing an unordered_map does not move its elements, so references given out earlier survive
    // this insert. A name that was not found is kept too, so a file created later in the scope
    // goes unnoticed.
    return tRemembered.paths.emplace(name, resolve(name)).first->second;
}

std::string EngineFileUtils::resolve(const std::string& name) const {
    std::vector<std::string> roots;
    std::string art;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        art = artFolder_;
        // The bare assets root is searched only while there are no search paths; once some are
        // set, it has to be listed among them to be tried.
        if (searchPaths_.empty()) {
            roots.push_back(assetsRoot_);
        } else {
            for (const auto& p : searchPaths_) {
                roots.push_back(isAbsolutePath(p) ? p : join(assetsRoot_, p));
            }
        }
    }
    for (const auto& root : roots) {
        // The art folder comes first within each root, but root order weighs more. With root
        // "assets/ui" and art folder "hd", "a.png" is tried as "assets/ui/hd/a.png", then
        // "assets/ui/a.png", then under the next root.
        if (!art.empty()) {
            std::string candidate = join(join(root, art), name);
            if (regularFileExists(candidate)) return candidate;
        }
        std::string candidate = join(root, name);
        if (regularFileExists(candidate)) return candidate;
    }
    // A name found nowhere comes back unchanged, so readInto opens it relative to the working
    // directory.
    return name;
}

bool EngineFileUtils::isFileExists(const char* path) const {
    if (path == nullptr) return false;
    std::string p(path);
    if (isAbsolutePath(p)) return pathExists(p);
    if (p.empty()) return false;
    std::string root, art;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        root = assetsRoot_;
        art = artFolder_;
    }
    if (!art.empty() && pathExists(join(join(root, art), p))) return true;
    return pathExists(join(root, p));
}

bool EngineFileUtils::readInto(const std::string& path, std::string& out) const {
    const std::string full = fullPath(path);
    if (full.empty()) return false;
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Checks the opened descriptor, not the path, so the file checked is the one read. Opening a
    // directory for reading succeeds, hence the test for a regular file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The whole file in one read where it can be had; a file that grows meanwhile is read on.
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    bool ok = true;
    for (;;) {
        // A read into zero bytes would return 0 and look like the end of the file, so there must
        // be room. A 10-byte file fills the buffer, which grows to 4106; the next read returns 0
        // and the loop ends.
        if (got == out.size()) out.resize(got + 4096);
        const ssize_t n = ::read(fd, &out[got], out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // Cuts the unused tail. After a read error the bytes received so far remain, and both callers
    // discard them.
    out.resize(got);
    return ok;
}

std::string EngineFileUtils::readText(const std::string& path) const {
    std::string out;
    // Callers get the whole text or nothing; an empty result does not tell a failed read from an
    // empty file.
    if (!readInto(path, out)) out.clear();
    return out;
}

std::vector<unsigned char> EngineFileUtils::readBytes(const std::string& path) const {
    std::string out;
    if (!readInto(path, out)) return {};
    return std::vector<unsigned char>(out.begin(), out.end());
}

bool EngineFileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
    return foundation::AtomicFile::write(path, text);
}

}  // namespace engine
