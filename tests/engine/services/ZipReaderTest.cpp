/*
 * Packs small archives into a temporary folder, reads them back through ZipReader and checks both
 * contents and error reporting. The shared walk opens nothing itself: a test opens the archive,
 * and the walk then goes from the first entry to the next, streaming the bytes of each through a
 * callback. Because that walk stops in the same way at the end of the archive and on a failure,
 * the tests look at the reader's error text afterwards. Damaged archives are made by editing the
 * bytes of a good one in memory.
 */
#include "engine/ZipReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZipBuilder.h"
#include "testsupport/TempDir.h"

namespace {

using engine::ZipReader;

// The numbers run 0,919,838,757 and so on, and 7919 shares no factor with 1000, so the text
// repeats only after 1000 numbers (3890 characters). The loop may overshoot, and the resize cuts
// the last number to give exactly the size asked for.
std::string pattern(size_t size) {
    std::string text;
    for (size_t i = 0; text.size() < size; ++i) text += std::to_string(i * 7919 % 1000) + ",";
    text.resize(size);
    return text;
}

// Every entry with its bytes, read in chunks no larger than chunkSize.
struct ReadEntry {
    std::string name;
    bool directory;
    std::string data;
    bool ok;
};

// Goes on after an entry that fails, keeping the bytes delivered so far with ok false.
// largestChunk is only ever raised, so the caller must set it to 0 first.
std::vector<ReadEntry> readAll(ZipReader& zip, size_t chunkSize, size_t* largestChunk) {
    std::vector<ReadEntry> entries;
    for (bool more = zip.goToFirstEntry(); more; more = zip.goToNextEntry()) {
        ReadEntry entry{zip.currentEntry().name, zip.currentEntry().isDirectory(), "", false};
        entry.ok = zip.readCurrentEntry(
            [&](const char* data, size_t size) {
                entry.data.append(data, size);
                if (size > *largestChunk) *largestChunk = size;
                return true;
            },
            chunkSize);
        entries.push_back(entry);
    }
    return entries;
}

class ZipReaderTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"zip-reader"};
};

TEST_F(ZipReaderTest, EntriesComeInDirectoryOrderAndStreamInChunks) {
    const std::string big = pattern(40000);
    // The explicit length 8 is needed: without it the string would end at the leading zero byte
    // and be empty.
    const std::string binary("\0\x01\xff\0tail", 8);
    const std::string longName = "art/" + std::string(600, 'n') + ".png";
    const std::string path = dir.file("pack.zip");
    ASSERT_TRUE(apptest::writeZip(path, {{"z-first.txt", big},
                                         {"art/", ""},
                                         {"art/ball.bin", binary, false, true},
                                         {longName, "x"}}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(path)) << zip.error();
    EXPECT_EQ(zip.getEntryCount(), 4u);
    size_t largest = 0;
    std::vector<ReadEntry> entries = readAll(zip, ZipReader::kChunkSize, &largest);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(zip.error(), "");
    EXPECT_EQ(entries[0].name, "z-first.txt");
    EXPECT_EQ(entries[0].data, big);
    EXPECT_EQ(entries[1].name, "art/");
    EXPECT_TRUE(entries[1].directory);
    EXPECT_EQ(entries[1].data, "");
    EXPECT_EQ(entries[2].data, binary);
    EXPECT_EQ(entries[3].name, longName);
    for (const ReadEntry& e : entries) EXPECT_TRUE(e.ok) << e.name;
    EXPECT_LE(largest, ZipReader::kChunkSize);

    // A sink can stop early; that is not an error, and the next entry still reads.
    ASSERT_TRUE(zip.goToFirstEntry());
    size_t calls = 0;
    // The sink accepts the first chunk and refuses the second. The entry's 40000 bytes would need
    // at least 40 calls at 1024 bytes each, so a count of 2 shows that reading stopped.
    EXPECT_TRUE(zip.readCurrentEntry([&](const char*, size_t) { return ++calls < 2; }, 1024));
    EXPECT_EQ(calls, 2u);
    ASSERT_TRUE(zip.goToNextEntry());
    EXPECT_EQ(zip.currentEntry().name, "art/");
    zip.close();
    EXPECT_FALSE(zip.isOpen());
    EXPECT_FALSE(zip.goToFirstEntry());
}

TEST_F(ZipReaderTest, EmptyArchiveHasNoEntriesAndNoError) {
    const std::string path = dir.file("empty.zip");
    ASSERT_TRUE(apptest::writeZip(path, {}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(path)) << zip.error();
    EXPECT_EQ(zip.getEntryCount(), 0u);
    // False here means there is nothing to visit; only the empty error text tells this from a
    // failure.
    EXPECT_FALSE(zip.goToFirstEntry());
    EXPECT_EQ(zip.error(), "");
}

TEST_F(ZipReaderTest, DamagedArchivesGiveErrorsNeverCrashes) {
    const std::string good = dir.file("good.zip");
    const std::string stored = pattern(3000);
    ASSERT_TRUE(apptest::writeZip(good, {{"stored.txt", stored, false, true},
                                         {"packed.txt", pattern(50000)}}));
    const std::string bytes = dir.read("good.zip");
    // The search works because this entry is written uncompressed, so its text stands in the
    // archive byte for byte.
    const size_t storedAt = bytes.find(stored);
    ASSERT_NE(storedAt, std::string::npos);

    std::string flippedStored = bytes;
    flippedStored[storedAt + 100] ^= 0x55;  // the checksum no longer matches
    std::string garbledPacked = bytes;
    // The next entry's local header takes 30 fixed bytes plus 10 for its name, so skipping 80
    // lands beyond it. The 320 bytes overwritten leave the archive's length and offsets as they
    // were.
    for (size_t i = storedAt + stored.size() + 80; i < storedAt + stored.size() + 400; ++i)
        garbledPacked[i] = static_cast<char>(i * 31);  // inside the deflate stream
    std::string longerThanData = bytes;  // the deflate stream ends before the announced size
    ASSERT_TRUE(apptest::announceLargerSize(longerThanData, "packed.txt", 700));
    std::string badDirectory = bytes;
    // Searching from the back finds the last directory record, so the record of the first entry
    // stays intact.
    badDirectory.replace(bytes.rfind("PK\x01\x02"), 4, "XXXX");

    // The 22 bytes kept for "end record only" are the size of a ZIP end record without a comment;
    // the directory it points to is gone.
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"garbage", std::string(512, '\x7f')},
        {"cut in half", bytes.substr(0, bytes.size() / 2)},
        {"end record only", bytes.substr(bytes.size() - 22)},
        {"bad directory record", badDirectory},
        {"flipped stored byte", flippedStored},
        {"garbled deflate data", garbledPacked},
        {"records announce more than the data holds", longerThanData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(std::string(c.name) + ".zip", c.content);
        ZipReader zip;
        // Damage may be noticed on opening or only while reading. A refusal to open is enough,
        // provided it comes with a message.
        if (!zip.open(path)) {
            EXPECT_NE(zip.error(), "");
            continue;
        }
        size_t largest = 0;
        std::vector<ReadEntry> entries = readAll(zip, 4096, &largest);
        bool failed = !zip.error().empty();
        for (const ReadEntry& e : entries) failed = failed || !e.ok;
        EXPECT_TRUE(failed) << "damage went unnoticed";
    }

    ZipReader missing;
    EXPECT_FALSE(missing.open(dir.file("no-such.zip")));
    EXPECT_NE(missing.error(), "");
}

}  // namespace
