// Feeds arbitrary bytes as a zip archive to FileUtils::Uncompress, into a fresh folder each time,
// and checks that nothing appears beside that folder.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "App/FileUtils.h"
#include "testsupport/TempDir.h"

namespace {

// The number of names in a folder, "." and ".." aside.
int entriesIn(const std::string& dir) {
    int n = 0;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") ++n;
        }
        ::closedir(d);
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testsupport::TempDir work{"unzip-fuzz"};
    const std::string zip = work.file("in.zip");
    const std::string dest = work.file("out");
    FILE* f = std::fopen(zip.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (::mkdir(dest.c_str(), 0755) != 0) std::abort();

    FileUtils::Uncompress(zip, dest);

    // Only the archive and the destination may exist beside what was unpacked.
    if (entriesIn(work.path()) != 2) std::abort();
    return 0;
}
