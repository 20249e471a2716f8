/*
 * Builds zip archives for tests with minizip and can falsify the size an entry claims. Entries are
 * written in order as files, folders or symbolic links, with Unix modes. The falsifying step works
 * on the bytes of a finished archive, not on its path, and changes the local header and the
 * central directory alike, so the two still agree.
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
        // A link wins over a trailing slash in the name.
        unsigned long mode = e.link ? (S_IFLNK | 0777) : folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
        // The Unix mode belongs in the upper 16 bits: a plain file's 0100644 is 0x81A4 and becomes
        // 0x81A40000.
        info.external_fa = mode << 16;
        // The high byte 3 means Unix and tells readers to take the upper attribute bits as a mode;
        // without it a link could pass for a plain file. The low byte 20 is format version 2.0.
        const unsigned long madeByUnix = (3ul << 8) | 20;
        if (zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.stored ? 0 : Z_DEFLATED,
                                 e.stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                 nullptr, 0, madeByUnix, 0) != ZIP_OK) {
            ok = false;
            break;
        }
        if (!e.data.empty() &&
            zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) != ZIP_OK) {
            ok = false;
        }
        // The entry is closed even after a failed write.
        if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
        if (!ok) break;
    }
    // Runs after a failure too, since it also releases the archive handle.
    if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
    return ok;
}

namespace {

// The bytes go through unsigned char, because a signed 0xFF would spread ones over the higher
// bits.
uint32_t readLe32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint16_t readLe16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

void writeLe32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// Adds extra to the uncompressed-size field of every record with the given signature whose
// name (at nameAt, length at lengthAt) is name. Returns how many records were changed.
int patchRecords(std::string& b, const std::string& signature, size_t sizeAt, size_t lengthAt, size_t nameAt,
                 const std::string& name, uint32_t extra) {
    int changed = 0;
    for (size_t at = b.find(signature); at != std::string::npos; at = b.find(signature, at + 4)) {
        // A signature too near the end has no room for a full header, so the search stops.
        if (at + nameAt > b.size()) break;
        size_t length = readLe16(b, at + lengthAt);
        // The signature bytes can also turn up inside packed data; requiring the exact name
        // filters such hits out.
        if (b.compare(at + nameAt, length, name) != 0 || length != name.size()) continue;
        writeLe32(b, at + sizeAt, readLe32(b, at + sizeAt) + extra);
        ++changed;
    }
    return changed;
}

}  // namespace

// Succeeds only if the name occurs once in each place. The archive may already be changed when
// this returns false.
bool announceLargerSize(std::string& archive, const std::string& name, uint32_t extra) {
    int local = patchRecords(archive, std::string("PK\x03\x04", 4), 22, 26, 30, name, extra);
    int central = patchRecords(archive, std::string("PK\x01\x02", 4), 24, 28, 46, name, extra);
    return local == 1 && central == 1;
}

}  // namespace apptest
