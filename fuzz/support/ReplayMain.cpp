// Stand-alone driver for fuzz targets when no fuzzing engine is linked: runs every file named on
// the command line (folders are walked one level deep) through LLVMFuzzerTestOneInput, plus a
// few fixed inputs, so the targets and their seeds are exercised by every build.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void runFile(const std::string& path, int& count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++count;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 0;
    const std::vector<std::string> fixed = {"", std::string(1, '\0'), "{", "<", "PK\x03\x04",
                                            std::string(4096, '\xff')};
    for (const auto& input : fixed) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        ++count;
    }
    for (int i = 1; i < argc; ++i) {
        struct stat st {};
        if (stat(argv[i], &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (DIR* d = opendir(argv[i])) {
                while (dirent* e = readdir(d)) {
                    std::string name = e->d_name;
                    if (name == "." || name == "..") continue;
                    std::string full = std::string(argv[i]) + "/" + name;
                    struct stat fst {};
                    if (stat(full.c_str(), &fst) == 0 && S_ISREG(fst.st_mode)) runFile(full, count);
                }
                closedir(d);
            }
        } else {
            runFile(argv[i], count);
        }
    }
    std::printf("replayed %d inputs\n", count);
    return 0;
}
