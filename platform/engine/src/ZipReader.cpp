/*
 * Reads a zip archive entry by entry through minizip. After open, goToFirstEntry and goToNextEntry
 * move the position and load the entry's record into current_, and readCurrentEntry then streams
 * that entry's data to a callback. Failures return false with a message in error_, while the end
 * of the list returns false with error_ empty, so callers can tell the two apart. An archive
 * without entries has no minizip handle and is marked by empty_ instead.
 */
#include "engine/ZipReader.h"

#include <unzip.h>

#include <fstream>
#include <vector>

namespace engine {

namespace {

// minizip cannot open an archive without entries (its end record at offset 0 is never found), so
// such an archive is recognised here: one end-of-central-directory record listing no entries,
// followed only by its comment.
bool isEmptyArchive(const std::string& path) {
    // Opened at the end, so the read position gives the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    // The record takes 22 bytes, and its 16-bit comment length allows at most 65535 more.
    if (size < 22 || size > 22 + 65535) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(&bytes[0], size)) return false;
    if (bytes.size() < 22 || bytes.compare(0, 4, "PK\x05\x06") != 0) return false;
    // Reads a little-endian 16-bit number: bytes 34 12 (hex) give 0x1234. Going through unsigned
    // char keeps bytes of 0x80 and above from being sign-extended.
    auto u16 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    // Both entry counts must be 0 and the comment must reach exactly to the end of the file: a
    // comment of 5 bytes needs a file of 27.
    return u16(8) == 0 && u16(10) == 0 && 22 + u16(20) == bytes.size();
}

}  // namespace

ZipReader::~ZipReader() { close(); }

// Returns false so that callers can record the message and leave in one statement.
bool ZipReader::fail(const std::string& message) {
    error_ = message;
    return false;
}

// Closes an archive that is still open first, so one reader can be used for several files in turn.
// zip_ is set only once the directory information has been read; a failed open leaves the reader
// closed.
bool ZipReader::open(const std::string& path) {
    close();
    error_.clear();
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) {
        if (isEmptyArchive(path)) {
            empty_ = true;
            return true;
        }
        return fail("cannot open " + path + " as a zip archive");
    }
    unz_global_info64 info{};
    if (unzGetGlobalInfo64(zip, &info) != UNZ_OK) {
        // The handle is not in zip_ yet, so close() would not release it.
        unzClose(zip);
        return fail("cannot read the directory of " + path);
    }
    zip_ = zip;
    entryCount_ = info.number_entry;
    return true;
}

// Can be called repeatedly, as the handle is reset after closing. error_ is left as it is.
void ZipReader::close() {
    if (zip_) unzClose(static_cast<unzFile>(zip_));
    zip_ = nullptr;
    empty_ = false;
    entryCount_ = 0;
    current_ = Entry();
}

bool ZipReader::goToFirstEntry() {
    // Takes the same path as running off the end of a list: the current entry is cleared and no
    // error is set.
    if (empty_) return loadCurrentEntry(UNZ_END_OF_LIST_OF_FILE);
    if (!zip_) return fail("no archive is open");
    return loadCurrentEntry(unzGoToFirstFile(static_cast<unzFile>(zip_)));
}

bool ZipReader::goToNextEntry() {
    if (empty_) return loadCurrentEntry(UNZ_END_OF_LIST_OF_FILE);
    if (!zip_) return fail("no archive is open");
    return loadCurrentEntry(unzGoToNextFile(static_cast<unzFile>(zip_)));
}

// Turns the result of a minizip move into the reader's state. The old entry is cleared first, so a
// failed move does not leave the previous entry's name and sizes behind.
bool ZipReader::loadCurrentEntry(int moveResult) {
    current_ = Entry();
    error_.clear();
    if (moveResult == UNZ_END_OF_LIST_OF_FILE) return false;
    if (moveResult != UNZ_OK) return fail("damaged archive directory");
    unzFile zip = static_cast<unzFile>(zip_);
    unz_file_info64 info{};
    // This first call asks for the record without the name, to learn how long the name is; the
    // second call fetches it.
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return fail("damaged entry record");
    // The name's own length from the record, so long names are read whole.
    std::vector<char> name(static_cast<size_t>(info.size_filename) + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr,
                                0, nullptr, 0) != UNZ_OK)
        return fail("damaged entry record");
    current_.name.assign(name.data(), static_cast<size_t>(info.size_filename));
    current_.compressedSize = info.compressed_size;
    current_.uncompressedSize = info.uncompressed_size;
    current_.crc32 = static_cast<uint32_t>(info.crc);
    return true;
}

// Passes the entry to sink in pieces of at most chunkSize bytes; 0 selects the default size. A
// sink that returns false ends the reading early, which counts as success.
bool ZipReader::readCurrentEntry(const std::function<bool(const char*, size_t)>& sink,
                                 size_t chunkSize) {
    error_.clear();
    if (!zip_) return fail("no archive is open");
    if (chunkSize == 0) chunkSize = kChunkSize;
    // minizip returns the byte count as an int, so a chunk must stay within its positive range.
    if (chunkSize > (1u << 30)) chunkSize = 1u << 30;
    unzFile zip = static_cast<unzFile>(zip_);
    if (unzOpenCurrentFile(zip) != UNZ_OK) return fail("cannot open entry " + current_.name);
    std::vector<char> buffer(chunkSize);
    bool ok = true;
    bool stopped = false;
    uint64_t total = 0;
    for (;;) {
        int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            ok = fail("damaged data in entry " + current_.name);
            break;
        }
        if (n == 0) break;
        total += static_cast<uint64_t>(n);
        if (!sink(buffer.data(), static_cast<size_t>(n))) {
            stopped = true;
            break;
        }
    }
    // Closing checks the checksum, but only once the whole entry has been read: a compressed
    // stream that ends before the size its record announces would pass unchecked.
    int closed = unzCloseCurrentFile(zip);
    // An early stop skips the size comparison, since the total is then expected to be short, but
    // an error from closing still counts. After a read failure ok is already false, so the first
    // message is kept.
    if (ok && !stopped && total != current_.uncompressedSize)
        ok = fail("entry " + current_.name + " ends before the size its record announces");
    else if (ok && closed == UNZ_CRCERROR) ok = fail("checksum mismatch in entry " + current_.name);
    else if (ok && closed != UNZ_OK) ok = fail("cannot close entry " + current_.name);
    return ok;
}

}  // namespace engine
