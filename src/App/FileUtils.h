#pragma once

#include <string>

// File-system tests and zip extraction of the game's own (the engine's file utilities are
// engine::EngineFileUtils). Safe to call from any thread: a download's worker thread checks and
// unpacks its files here.
class FileUtils {
public:
    // Whether the file system reports anything at the path.
    static bool FileExists(const std::string& path);
    // Whether the path exists and is a directory.
    static bool DirectoryExists(const std::string& path);
    static bool RenameFile(const std::string& from, const std::string& to);
    static bool RenameFile(const char* from, const char* to);
    // Creates one directory (0777 less the process's mask); mkdir's result, 0 on success.
    static int MakeDirectory(const std::string& path);

    // Unpacks every entry of the zip archive into the existing directory dest, in archive order.
    // Folders are created as needed (an existing one is fine), so a pack can be unpacked again
    // over an earlier copy. Each file is written under a temporary name and renamed into place,
    // so a file is either the old one or the new one, never half written. An entry whose name is
    // absolute, holds a ".." segment (backslashes count as slashes) or that is a link is
    // refused, and nothing is ever written outside dest. True when every entry was extracted;
    // on failure what was extracted before the failing entry stays.
    static bool Uncompress(const std::string& zipPath, const std::string& dest);
};
