// Stand-alone driver for fuzz targets when no fuzzing engine is linked: runs every file named on
// the command line (folders are walked one level deep) through LLVMFuzzerTestOneInput, plus a
// few fixed inputs, so the targets and their seeds are exercised by every build. A path that
// does not exist, a folder that cannot be listed to its end or a file that cannot be read fails
// the run: replaying only the fixed inputs would pass without testing the seeds.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool fail(const std::string& path, const char* what, int error) {
    std::fprintf(stderr, "replay: %s: %s: %s\n", path.c_str(), what, std::strerror(error));
    return false;
}

bool runFile(const std::string& path, int& count) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(path, "cannot open", errno);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail(path, "cannot read", errno);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++count;
    return true;
}

bool runFolder(const std::string& path, int& count) {
    DIR* d = opendir(path.c_str());
    if (d == nullptr) return fail(path, "cannot list", errno);
    std::vector<std::string> files;
    bool listed = true;
    for (;;) {
        errno = 0;
        dirent* e = readdir(d);
        if (e == nullptr) {
            // The end of the folder, or an entry that could not be read (a 32-bit readdir without
            // large-file offsets, for instance, gives up with EOVERFLOW).
            if (errno != 0) listed = fail(path, "cannot list", errno);
            break;
        }
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        files.push_back(path + "/" + name);
    }
    closedir(d);
    bool ok = listed;
    for (const std::string& full : files) {
        struct stat st {};
        if (stat(full.c_str(), &st) != 0) {
            ok = fail(full, "cannot stat", errno);
        } else if (S_ISREG(st.st_mode) && !runFile(full, count)) {
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 0;
    const std::vector<std::string> fixed = {"",  std::string(1, '\0'), "{",
                                            "<", "PK\x03\x04",         std::string(4096, '\xff')};
    for (const auto& input : fixed) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        ++count;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) {
            ok = fail(path, "no such corpus", errno);
        } else if (S_ISDIR(st.st_mode)) {
            ok = runFolder(path, count) && ok;
        } else {
            ok = runFile(path, count) && ok;
        }
    }
    std::printf("replayed %d inputs\n", count);
    return ok ? 0 : 1;
}
