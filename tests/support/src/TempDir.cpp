/*
 * Gives a test its own directory and file helpers that work on names relative to it. The
 * constructor creates the directory under a unique name, and the destructor deletes it with
 * everything inside. Writing creates missing parent directories first, so nested names such as
 * "a/b.txt" work directly.
 */
#include "testsupport/TempDir.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    // A nonzero return would stop the nftw walk, so a failed removal does not keep the remaining
    // entries from being visited.
    return 0;
}

}  // namespace

void removeTree(const std::string& path) {
    // FTW_DEPTH visits a directory after its contents, since remove needs it empty; FTW_PHYS keeps
    // the walk from following symbolic links out of the tree.
    if (path.empty()) return;
    ::nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool makeDirs(const std::string& path) {
    if (path.empty()) return false;
    std::string current;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading slash: "/a/b" yields "/a", then "/a/b" once find
        // returns npos.
        pos = path.find('/', pos + 1);
        current = path.substr(0, pos);
        if (current.empty()) continue;
        if (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

TempDir::TempDir(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() { removeTree(path_); }

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::string TempDir::write(const std::string& name, const std::string& contents) const {
    std::string full = file(name);
    auto slash = full.rfind('/');
    if (slash != std::string::npos) makeDirs(full.substr(0, slash));
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << contents;
    return full;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    // A file that cannot be opened reads as an empty string, just like an empty file; exists()
    // tells a missing one apart.
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::exists(const std::string& name) const {
    struct stat st {};
    return ::stat(file(name).c_str(), &st) == 0;
}

}  // namespace testsupport
