#include "App/FileUtils.h"

#include <sys/stat.h>
#include <unzip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/AtomicFile.h"

namespace {

// Entries are streamed through one buffer of this size.
constexpr unsigned kChunkSize = 8192;

bool isDirectoryAt(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The canonical form of an existing path (links resolved); "" when it cannot be resolved.
std::string canonical(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::string();
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// Whether the canonical path p is root or lies below it. A path that merely shares root's
// characters ("/a/bc" against "/a/b") is outside.
bool isInside(const std::string& root, const std::string& p) {
    if (p == root) return true;
    if (p.size() <= root.size() || p.compare(0, root.size(), root) != 0) return false;
    return root.back() == '/' || p[root.size()] == '/';
}

// Splits an entry name into the folders and the file it names. Backslashes count as slashes;
// empty and "." segments are dropped. False for a name that must not be unpacked: empty, with a
// NUL byte, absolute, or with a ".." segment.
bool splitEntryName(std::string name, std::vector<std::string>& segments, bool& isFolder) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    if (name[0] == '/') return false;
    isFolder = name.back() == '/';
    segments.clear();
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string segment = name.substr(start, end - start);
        if (segment == "..") return false;
        if (!segment.empty() && segment != ".") segments.push_back(segment);
        start = end + 1;
    }
    return isFolder || !segments.empty();
}

bool isLink(const unz_file_info& info) { return ((info.external_fa >> 16) & S_IFMT) == S_IFLNK; }

// Steps from the canonical folder current into its child folder name, creating it when missing.
// The child must resolve to a folder inside root (a link planted in the destination that leads
// elsewhere is refused). On success current is the child's canonical path.
bool enterFolder(const std::string& root, std::string& current, const std::string& name) {
    std::string next = current + "/" + name;
    if (::mkdir(next.c_str(), 0777) != 0 && errno != EEXIST) return false;
    std::string resolved = canonical(next);
    if (resolved.empty() || !isInside(root, resolved) || !isDirectoryAt(resolved)) return false;
    current = resolved;
    return true;
}

// Streams the archive's current entry into folder/leaf through a temporary file that is renamed
// over the target, so the target is never left half written.
bool extractCurrentFile(unzFile zip, const unz_file_info& info, const std::string& folder, const std::string& leaf,
                        std::vector<char>& buffer) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
    foundation::AtomicFileWriter out(folder + "/" + leaf);
    bool ok = out.good();
    uLong total = 0;
    while (ok) {
        int n = unzReadCurrentFile(zip, buffer.data(), kChunkSize);
        if (n == 0) break;
        ok = n > 0 && out.append(buffer.data(), static_cast<size_t>(n));
        if (ok) total += static_cast<uLong>(n);
    }
    // Closing the entry checks its CRC, but only when it was read to the end: a compressed
    // stream that stops short of the announced size would otherwise pass as a shorter file.
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    if (total != info.uncompressed_size) ok = false;
    return ok && out.commit();
}

// Unpacks the archive's current entry below root. False when the entry is refused or fails.
bool extractCurrentEntry(unzFile zip, const std::string& root, std::vector<char>& buffer) {
    unz_file_info info{};
    if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return false;
    }
    // The whole name, however long: a cut-off name would name another file.
    std::vector<char> rawName(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo(zip, &info, rawName.data(), static_cast<uLong>(rawName.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        return false;
    }
    if (isLink(info)) return false;

    std::vector<std::string> segments;
    bool isFolder = false;
    if (!splitEntryName(std::string(rawName.data(), info.size_filename), segments, isFolder)) {
        return false;
    }

    std::string current = root;
    size_t folders = isFolder ? segments.size() : segments.size() - 1;
    for (size_t i = 0; i < folders; ++i) {
        if (!enterFolder(root, current, segments[i])) return false;
    }
    if (isFolder) return true;
    return extractCurrentFile(zip, info, current, segments.back(), buffer);
}

// Whether the file is a well-formed archive with no entries: nothing but the end record (and its
// comment). The zip reader cannot open one, as it never finds an end record at offset 0.
bool isEmptyArchive(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    unsigned char record[22];
    bool whole = std::fread(record, 1, sizeof record, f) == sizeof record;
    long size = (std::fseek(f, 0, SEEK_END) == 0) ? std::ftell(f) : -1;
    std::fclose(f);
    if (!whole || record[0] != 'P' || record[1] != 'K' || record[2] != 5 || record[3] != 6) {
        return false;
    }
    for (int i = 4; i < 20; ++i) {
        if (record[i] != 0) return false;  // disks, entry counts, directory size and offset
    }
    const long commentLength = record[20] | (record[21] << 8);
    return size == 22 + commentLength;
}

}  // namespace

bool FileUtils::FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool FileUtils::DirectoryExists(const std::string& path) { return !path.empty() && isDirectoryAt(path); }

bool FileUtils::RenameFile(const std::string& from, const std::string& to) {
    return RenameFile(from.c_str(), to.c_str());
}

bool FileUtils::RenameFile(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) return false;
    return std::rename(from, to) == 0;
}

int FileUtils::MakeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777); }

bool FileUtils::Uncompress(const std::string& zipPath, const std::string& dest) {
    if (!DirectoryExists(dest)) return false;
    std::string root = canonical(dest);
    if (root.empty()) return false;

    unzFile zip = unzOpen(zipPath.c_str());
    if (zip == nullptr) return isEmptyArchive(zipPath);

    bool ok = true;
    unz_global_info global{};
    if (unzGetGlobalInfo(zip, &global) != UNZ_OK) {
        ok = false;
    } else if (global.number_entry > 0) {
        std::vector<char> buffer(kChunkSize);
        int rc = unzGoToFirstFile(zip);
        while (ok && rc == UNZ_OK) {
            ok = extractCurrentEntry(zip, root, buffer);
            if (ok) rc = unzGoToNextFile(zip);
        }
        if (ok && rc != UNZ_END_OF_LIST_OF_FILE) ok = false;
    }
    unzClose(zip);
    return ok;
}
