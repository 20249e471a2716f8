/*
 * Writes test archives with minizip entry by entry, giving each one Unix type and permission bits,
 * and stops at the first entry that fails.
 */
#include "ZipBuilder.h"

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

namespace apptest {

bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) return false;
    bool ok = true;
    for (const ZipEntry& e : entries) {
        zip_fileinfo info{};
        bool folder = !e.name.empty() && e.name.back() == '/';
        // A link entry stays a link even when its name ends in "/".
        unsigned long mode = e.link ? (S_IFLNK | 0777) : folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
        // Zip keeps the Unix mode in the upper 16 bits: 0100644 octal is 0x81A4, stored as
        // 0x81A40000.
        info.external_fa = mode << 16;
        // The high byte, 3, marks the entry as made on Unix, which tells readers to look for that
        // mode.
        const unsigned long madeByUnix = (3ul << 8) | 20;
        if (zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                 e.stored ? 0 : Z_DEFLATED, e.stored ? 0 : Z_DEFAULT_COMPRESSION, 0,
                                 -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                 madeByUnix, 0) != ZIP_OK) {
            ok = false;
            break;
        }
        if (!e.data.empty() &&
            zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) != ZIP_OK) {
            // No break here: the opened entry is still closed before the loop ends.
            ok = false;
        }
        if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
        if (!ok) break;
    }
    // Closing also runs after a failure, and the incomplete file stays at path.
    if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
    return ok;
}

}  // namespace apptest
