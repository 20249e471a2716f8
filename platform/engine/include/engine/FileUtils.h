#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Singleton.h"

namespace engine {

// The engine's file utilities: the app's folders, the assets root with its search paths and art
// folder, path resolution and whole-file reads and writes. Safe to use from any thread (the HTTP
// worker and the download threads ask for the writable folder).
class EngineFileUtils {
public:
    static EngineFileUtils* getInstance();

    // --- Folders. Each answer ends with "/" or is empty. ---
    // The app's files folder; every data file of the game lives here.
    std::string getWriteablePath() const;
    // "/data/data/" + package name + "/": the writable folder of earlier builds.
    std::string getOldWriteablePath() const;
    // The app's cache folder.
    std::string getCachePath() const;

    // Where the folders come from when no override is set: the Java side's answers. Each function
    // returns the folder (or package name) without a trailing slash, or "" when unknown.
    struct PlatformFolders {
        std::function<std::string()> filesDirectory;
        std::function<std::string()> cacheDirectory;
        std::function<std::string()> packageName;
    };
    void setPlatformFolders(PlatformFolders folders);

    // Overrides set by the host or a test; they win over the platform's answers. "" clears one.
    void setWriteablePathOverride(const std::string& dir);
    void setOldWriteablePathOverride(const std::string& dir);
    void setCachePathOverride(const std::string& dir);
    void setPackageNameOverride(const std::string& name);
    void clearOverrides();

    // --- Assets and search paths. ---
    // The folder that plays the app package's "assets/". Default: $BINGO_ASSETS_DIR, else the
    // repository's assets folder.
    void setAssetsRoot(const std::string& dir);
    std::string getAssetsRoot() const;

    // Folders searched for relative names, in order; relative entries are taken inside the assets
    // root, absolute ones as they are. Empty list = the assets root alone.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    std::vector<std::string> getSearchPaths() const;

    // The art tier's folder, searched before the root of each search path ("" for none).
    void setArtFolder(const std::string& name);
    std::string getArtFolder() const;

    // Absolute name -> itself. Otherwise the first existing of <search path>/<art folder>/name and
    // <search path>/name over the search paths; otherwise the name unchanged.
    // Inside a ResolutionScope on the calling thread, each name is resolved once and remembered.
    std::string fullPath(const std::string& name) const;
    // The same answer without a copy, for lookups: good until the next call on this thread (or
    // the end of the outermost ResolutionScope); for an empty or absolute name it is `name`.
    const std::string& fullPathRef(const std::string& name) const;

    // While one lives, fullPath on this thread resolves each name once and answers it again from
    // memory, so a document that names the same sheet, font or image many times looks it up on
    // disk once (the resource caches share what it remembers). Scopes nest and share the outer
    // one; a change of the assets root, search paths or art folder drops what was remembered.
    // What is remembered goes with the outermost scope, so files that appear later are found.
    class ResolutionScope {
    public:
        ResolutionScope();
        ~ResolutionScope();
        ResolutionScope(const ResolutionScope&) = delete;
        ResolutionScope& operator=(const ResolutionScope&) = delete;
    };

    // False for null. "/"-absolute: whether the file system has the path. Otherwise whether the
    // assets hold <art folder>/path or path.
    bool isFileExists(const char* path) const;
    bool isFileExists(const std::string& path) const { return isFileExists(path.c_str()); }

    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

    // Whole-file reads of a name resolved with fullPath. Missing or unreadable files give ""/empty;
    // readInto tells the two cases apart.
    std::string readText(const std::string& path) const;
    std::vector<unsigned char> readBytes(const std::string& path) const;
    bool readInto(const std::string& path, std::string& out) const;

    // Crash-safe whole-file write (temporary file + rename) to an absolute path.
    bool writeStringToFile(const std::string& text, const std::string& path) const;

private:
    friend class Singleton<EngineFileUtils>;
    EngineFileUtils();

    static std::string withSlash(const std::string& dir);
    std::string resolve(const std::string& name) const;

    mutable std::mutex mutex_;
    PlatformFolders platform_;
    std::string writeableOverride_, oldWriteableOverride_, cacheOverride_, packageOverride_;
    std::string assetsRoot_;
    std::vector<std::string> searchPaths_;
    std::string artFolder_;
    // Raised by every change that can change what fullPath answers.
    std::atomic<uint64_t> resolutionGeneration_{0};
};

}  // namespace engine
