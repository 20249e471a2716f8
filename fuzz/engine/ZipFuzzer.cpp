// Feeds arbitrary bytes to the zip reader as an archive file: every entry is walked and read in
// small chunks. A damaged archive must give an error, never a crash, and never more bytes than
// the entry's directory record announces.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/ZipReader.h"
#include "testsupport/TempDir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TempDir work{"zip-fuzz"};
    const std::string path = work.file("in.zip");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    engine::ZipReader zip;
    if (!zip.open(path)) return 0;
    int entries = 0;
    for (bool more = zip.goToFirstEntry(); more && entries < 64; more = zip.goToNextEntry()) {
        ++entries;
        const uint64_t announced = zip.currentEntry().uncompressedSize;
        uint64_t total = 0;
        bool ok = zip.readCurrentEntry(
            [&](const char*, size_t n) {
                total += n;
                return total <= (1u << 20);  // a bomb stops here
            },
            512);
        if (ok && total != announced) std::abort();
    }
    zip.close();
    return 0;
}
