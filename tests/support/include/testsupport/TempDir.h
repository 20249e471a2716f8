#pragma once

#include <string>

namespace testsupport {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "bingo-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing slash.
    const std::string& path() const { return path_; }
    // path() + "/" + name.
    std::string file(const std::string& name) const;

    // Writes a file below the folder (creating parent folders) and returns its full path.
    std::string write(const std::string& name, const std::string& contents) const;
    // Reads a file below the folder; "" when missing.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::string path_;
};

// Removes a file or a folder tree; no error when it is missing.
void removeTree(const std::string& path);
// Creates a folder and its parents.
bool makeDirs(const std::string& path);

}  // namespace testsupport
