#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// Reads a zip archive entry by entry, in the archive's directory order, over minizip.
// A damaged archive gives false and an error text, never a crash. Names are returned as stored:
// checking them before they become paths is the caller's job.
//
//   ZipReader zip;
//   if (zip.open(path))
//       for (bool more = zip.goToFirstEntry(); more; more = zip.goToNextEntry())
//           zip.readCurrentEntry([](const char* data, size_t size) { ...; return true; });
class ZipReader {
public:
    struct Entry {
        std::string name;
        uint64_t compressedSize = 0;
        uint64_t uncompressedSize = 0;
        uint32_t crc32 = 0;
        bool isDirectory() const { return !name.empty() && name.back() == '/'; }
    };

    static constexpr size_t kChunkSize = 8192;

    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens the archive (closing any open one); false when it is missing or not a zip archive.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return zip_ != nullptr || empty_; }

    // Number of entries the archive's directory lists.
    uint64_t getEntryCount() const { return entryCount_; }

    // Move to the first / next entry and read its directory record. False at the end (error()
    // empty) or when the record cannot be read (error() says why).
    bool goToFirstEntry();
    bool goToNextEntry();
    // The record of the current entry (valid after a true goTo...).
    const Entry& currentEntry() const { return current_; }

    // Streams the current entry's bytes to sink in chunks of at most chunkSize bytes. Stops when
    // sink returns false. False when the entry cannot be opened, its data is damaged or its
    // checksum does not match (bytes already passed to sink may then be wrong: discard them).
    bool readCurrentEntry(const std::function<bool(const char* data, size_t size)>& sink,
                          size_t chunkSize = kChunkSize);

    // What went wrong last; "" after success.
    const std::string& error() const { return error_; }

private:
    bool loadCurrentEntry(int moveResult);
    bool fail(const std::string& message);

    void* zip_ = nullptr;  // unzFile
    bool empty_ = false;   // an archive without entries (minizip does not open those)
    uint64_t entryCount_ = 0;
    Entry current_;
    std::string error_;
};

}  // namespace engine
