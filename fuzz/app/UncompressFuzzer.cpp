// Feeds arbitrary bytes as a zip archive to FileUtils::Uncompress, into a fresh folder each time,
// and checks that nothing appears beside that folder.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "App/FileUtils.h"

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    return 0;
}

void removeTree(const std::string& path) { ::nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

const std::string& workFolder() {
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/unzip-fuzz-XXXXXX";
        if (::mkdtemp(&tmpl[0]) == nullptr) std::abort();
        std::atexit([] { removeTree(workFolder()); });
        return tmpl;
    }();
    return folder;
}

// The names in the work folder other than "." and "..".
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
    const std::string& work = workFolder();
    const std::string zip = work + "/in.zip";
    const std::string dest = work + "/out";
    if (FILE* f = std::fopen(zip.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    if (::mkdir(dest.c_str(), 0755) != 0) std::abort();

    FileUtils::Uncompress(zip, dest);

    // Only the archive and the destination may exist in the work folder.
    if (entriesIn(work) != 2) std::abort();
    removeTree(dest);
    return 0;
}
