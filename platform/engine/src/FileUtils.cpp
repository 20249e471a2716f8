#include "engine/FileUtils.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/Singleton.h"
#include "foundation/AtomicFile.h"

#ifndef BINGO_DEFAULT_ASSETS_DIR
#define BINGO_DEFAULT_ASSETS_DIR "assets"
#endif

namespace engine {

namespace {

bool pathExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool regularFileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string join(const std::string& dir, const std::string& name) {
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
    assetsRoot_ = (env && *env) ? env : BINGO_DEFAULT_ASSETS_DIR;
}

std::string EngineFileUtils::withSlash(const std::string& dir) {
    if (dir.empty()) return dir;
    return dir.back() == '/' ? dir : dir + "/";
}

std::string EngineFileUtils::getWriteablePath() const {
    std::function<std::string()> source;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!writeableOverride_.empty()) return writeableOverride_;
        source = platform_.filesDirectory;
    }
    return withSlash(call(source));
}

std::string EngineFileUtils::getOldWriteablePath() const {
    std::function<std::string()> source;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!oldWriteableOverride_.empty()) return oldWriteableOverride_;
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
}

std::string EngineFileUtils::getAssetsRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return assetsRoot_;
}

void EngineFileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = paths;
}

void EngineFileUtils::addSearchPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.push_back(path);
}

std::vector<std::string> EngineFileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void EngineFileUtils::setArtFolder(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    artFolder_ = name;
}

std::string EngineFileUtils::getArtFolder() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return artFolder_;
}

std::string EngineFileUtils::fullPath(const std::string& name) const {
    if (name.empty() || isAbsolutePath(name)) return name;
    std::vector<std::string> roots;
    std::string art;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        art = artFolder_;
        if (searchPaths_.empty()) {
            roots.push_back(assetsRoot_);
        } else {
            for (const auto& p : searchPaths_) {
                roots.push_back(isAbsolutePath(p) ? p : join(assetsRoot_, p));
            }
        }
    }
    for (const auto& root : roots) {
        if (!art.empty()) {
            std::string candidate = join(join(root, art), name);
            if (regularFileExists(candidate)) return candidate;
        }
        std::string candidate = join(root, name);
        if (regularFileExists(candidate)) return candidate;
    }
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
    std::string full = fullPath(path);
    if (!regularFileExists(full)) return false;
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string EngineFileUtils::readText(const std::string& path) const {
    std::string out;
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
