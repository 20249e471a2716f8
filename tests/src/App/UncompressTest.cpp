/*
 * Unpacks archives made for each test and compares what lands on disk with what the entries ask
 * for. The tests go from ordinary names to names and links that lead out of the destination,
 * clashes between files and folders, and damaged archives. A refusal is judged both by the
 * returned false and by the tree left behind, which the listing helpers turn into sets of paths
 * that can be compared whole. The last test covers the simpler file calls alone.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "App/FileUtils.h"
#include "ZipBuilder.h"
#include "testsupport/TempDir.h"

namespace {

using apptest::ZipEntry;

// Every path below dir (folders end in "/"), relative to dir, without following links.
void listTree(const std::string& dir, const std::string& prefix, std::set<std::string>& out) {
    DIR* d = opendir(dir.c_str());
    // A folder that can't be opened lists as empty.
    if (d == nullptr) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // Following these two would climb out of dir and go round in circles.
        if (name == "." || name == "..") continue;
        std::string full = dir + "/" + name;
        struct stat st {};
        // lstat describes a link itself where stat would describe its target. A link to a folder
        // is therefore listed like a file and not entered, which keeps the sibling's files out of
        // the destination's listing.
        if (lstat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            out.insert(prefix + name + "/");
            listTree(full, prefix + name + "/", out);
        } else {
            out.insert(prefix + name);
        }
    }
    closedir(d);
}

std::set<std::string> tree(const std::string& dir) {
    std::set<std::string> out;
    listTree(dir, "", out);
    return out;
}

std::string readFile(const std::string& path) {
    // A file that does not exist reads as an empty string, just as an empty file does, so a test
    // that has to tell them apart also looks at the tree.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The unnamed stream is closed at the end of this statement, so the bytes are written out
    // before anything opens the file again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A scratch area: the destination "b" and its sibling "bc" (same prefix) side by side, with the
// archives kept in a folder of their own.
class UncompressTest : public ::testing::Test {
protected:
    void SetUp() override {
        dest = area.file("b");
        // A check that compared path text without the separator would take bc/x for something
        // inside b.
        sibling = area.file("bc");
        ASSERT_TRUE(testsupport::makeDirs(dest));
        ASSERT_TRUE(testsupport::makeDirs(sibling));
        area.write("bc/keep.txt", "sibling");
    }

    std::string zip(const std::vector<ZipEntry>& entries) {
        // The counter gives each archive of a test its own name, so a later one does not overwrite
        // an earlier one.
        std::string path = archives.file("pack" + std::to_string(++count) + ".zip");
        // ASSERT works only in functions that return void, hence EXPECT here.
        EXPECT_TRUE(apptest::writeZip(path, entries));
        return path;
    }

    // Everything in the scratch area outside the destination.
    std::set<std::string> outside() const {
        std::set<std::string> all = tree(area.path()), out;
        for (const auto& p : all) {
            // Folders are listed with a slash at the end, so this leaves out b itself and what is
            // in it, while bc/ does not match and stays.
            if (p.compare(0, 2, "b/") != 0) out.insert(p);
        }
        return out;
    }

    testsupport::TempDir area{"unzip-area"};
    testsupport::TempDir archives{"unzip-archives"};
    std::string dest, sibling;
    int count = 0;
};

TEST_F(UncompressTest, UnpacksFilesAndFoldersUnderTheirNames) {
    std::string big;
    // 7919 and 26 have no common factor, so the letters repeat every 26 bytes and deflate to very
    // little. big.bin holds them deflated, and stored.bin holds the same bytes uncompressed.
    for (int i = 0; i < 40000; ++i) big += static_cast<char>('a' + (i * 7919) % 26);
    // The name comes to 606 bytes, while each part stays below the 255 that common file systems
    // allow for one name.
    std::string longName = std::string(200, 'p') + "/" + std::string(200, 'q') + "/" + std::string(200, 'r') +
                           ".txt";                 // beyond 512 bytes, never cut off
    std::string longLeaf = std::string(250, 's');  // no room for a suffixed temporary name
    std::string path = zip({{"a.png", "A"},
                            {"dir/", ""},
                            {"dir/b.png", "B"},
                            {"deep/er/c.txt", "C"},  // no folder entries: parents are made
                            {"./d.txt", "D"},
                            {"x/./y.txt", "Y"},
                            {"name..with..dots.png", "N"},
                            {"..hidden", "H"},
                            {"win\\path.txt", "W"},
                            {"a//b.txt", "AB"},
                            {"sp ace \xC3\xA9.txt", "U"},
                            {"empty.txt", ""},
                            {"big.bin", big},
                            {"stored.bin", big, false, true},
                            {longName, "L"},
                            {longLeaf, "S"}});
    ASSERT_TRUE(FileUtils::Uncompress(path, dest));

    // Names are tidied on the way: backslashes become slashes, and "." parts and doubled slashes
    // disappear. Dots that are only part of a name, as in ..hidden, stay.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a.png", "A"},         {"dir/b.png", "B"},
        {"deep/er/c.txt", "C"}, {"d.txt", "D"},
        {"x/y.txt", "Y"},       {"name..with..dots.png", "N"},
        {"..hidden", "H"},      {"win/path.txt", "W"},
        {"a/b.txt", "AB"},      {"sp ace \xC3\xA9.txt", "U"},
        {"empty.txt", ""},      {"big.bin", big},
        {"stored.bin", big},    {longName, "L"},
        {longLeaf, "S"}};
    for (const auto& [name, contents] : expected) {
        EXPECT_EQ(readFile(dest + "/" + name), contents) << name;
    }
    std::set<std::string> files;
    for (const auto& p : tree(dest)) {
        if (p.back() != '/') files.insert(p);
    }
    // This count also proves that empty.txt was made, because the content check above would pass
    // without it.
    EXPECT_EQ(files.size(), expected.size()) << "no temporary or stray files";
    EXPECT_TRUE(FileUtils::DirectoryExists(dest + "/dir"));
}

TEST_F(UncompressTest, UnpacksAgainOverAnEarlierCopy) {
    ASSERT_TRUE(FileUtils::Uncompress(zip({{"room/", ""}, {"room/bg.png", "old"}, {"m.ogg", "1"}}), dest));
    // New files usually get wider permissions than 0600, so finding this mode again afterwards
    // shows that it was carried over to the new content.
    ASSERT_EQ(chmod((dest + "/room/bg.png").c_str(), 0600), 0);

    // The second archive has no m.ogg, and the earlier one must survive: unpacking adds and
    // replaces, but does not clear the destination.
    ASSERT_TRUE(FileUtils::Uncompress(zip({{"room/", ""}, {"room/bg.png", "new"}}), dest));
    EXPECT_EQ(readFile(dest + "/room/bg.png"), "new");
    EXPECT_EQ(readFile(dest + "/m.ogg"), "1");
    struct stat st {};
    ASSERT_EQ(stat((dest + "/room/bg.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a replaced file keeps its permissions";
}

TEST_F(UncompressTest, EmptyArchiveSucceeds) {
    EXPECT_TRUE(FileUtils::Uncompress(zip({}), dest));
    EXPECT_TRUE(tree(dest).empty());
}

TEST_F(UncompressTest, DestinationMustBeAnExistingFolder) {
    std::string path = zip({{"a.txt", "A"}});
    // The destination is not created on demand. A plain file in its place and an empty path are
    // refused in the same way.
    EXPECT_FALSE(FileUtils::Uncompress(path, area.file("missing")));
    area.write("plain.txt", "x");
    EXPECT_FALSE(FileUtils::Uncompress(path, area.file("plain.txt")));
    EXPECT_FALSE(FileUtils::Uncompress(path, ""));
}

struct HostileCase {
    const char* label;
    // A function and not a ready entry, because two of the cases need the scratch area's absolute
    // path, which is known only when the test runs.
    std::function<ZipEntry(const std::string& area)> entry;
};

TEST_F(UncompressTest, RefusesEntriesThatWouldLeaveTheDestination) {
    // Backslashes count as separators, so the climbing and absolute names come in both spellings.
    // "sub/.." leads no further than the destination itself and is refused all the same.
    const std::vector<HostileCase> cases = {
        {"parent",
         [](const std::string&) {
             return ZipEntry{"../x", "evil"};
         }},
        {"absolute",
         [](const std::string&) {
             return ZipEntry{"/abs/x", "evil"};
         }},
        {"absolute into the sibling",
         [](const std::string& a) {
             return ZipEntry{a + "/bc/abs.txt", "evil"};
         }},
        {"nested parent",
         [](const std::string&) {
             return ZipEntry{"a/../../x", "evil"};
         }},
        {"backslash parent",
         [](const std::string&) {
             return ZipEntry{"..\\x", "evil"};
         }},
        {"backslash nested",
         [](const std::string&) {
             return ZipEntry{"a\\..\\..\\x", "evil"};
         }},
        {"backslash absolute",
         [](const std::string&) {
             return ZipEntry{"\\abs\\x", "evil"};
         }},
        {"folder parent",
         [](const std::string&) {
             return ZipEntry{"../d/", ""};
         }},
        {"folder absolute",
         [](const std::string& a) {
             return ZipEntry{a + "/newdir/", ""};
         }},
        {"sibling prefix",
         [](const std::string&) {
             return ZipEntry{"../bc/x", "evil"};
         }},
        {"bare parent",
         [](const std::string&) {
             return ZipEntry{"..", "evil"};
         }},
        {"trailing parent",
         [](const std::string&) {
             return ZipEntry{"sub/..", "evil"};
         }},
        {"symlink file",
         [](const std::string&) {
             return ZipEntry{"link", "../bc", true};
         }},
        {"symlink folder",
         [](const std::string&) {
             return ZipEntry{"linkdir/", "../bc", true};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets an empty destination, so files from the case before can't affect the
        // exact tree check below.
        testsupport::removeTree(dest);
        ASSERT_TRUE(testsupport::makeDirs(dest));
        const std::set<std::string> before = outside();

        // first.txt shows that unpacking had begun, and after.txt that it stops at the refusal.
        // Had one of the link cases been allowed to make "link", link/x would be written through
        // it into bc.
        std::string path = zip({{"first.txt", "1"}, c.entry(area.path()), {"link/x", "evil"}, {"after.txt", "2"}});
        EXPECT_FALSE(FileUtils::Uncompress(path, dest));
        EXPECT_EQ(outside(), before);
        EXPECT_EQ(readFile(dest + "/first.txt"), "1") << "what came before stays";
        // The exact tree also shows that no folder was made on the way to a refused name, such as
        // "a" for a/../../x.
        EXPECT_EQ(tree(dest), std::set<std::string>{"first.txt"});
        EXPECT_EQ(readFile(sibling + "/keep.txt"), "sibling");
        // outside() sees only the scratch area, so the absolute name needs a check of its own.
        EXPECT_FALSE(FileUtils::FileExists("/abs/x"));
    }
}

TEST_F(UncompressTest, PlantedLinkLeadingOutIsNotFollowed) {
    // A link placed in the destination by someone else, pointing at the sibling "bc": its path
    // starts with the destination's characters but lies outside it.
    ASSERT_EQ(symlink(sibling.c_str(), (dest + "/out").c_str()), 0);
    const std::set<std::string> before = outside();
    EXPECT_FALSE(FileUtils::Uncompress(zip({{"out/x.txt", "evil"}}), dest));
    EXPECT_FALSE(FileUtils::Uncompress(zip({{"out/sub/", ""}}), dest));
    EXPECT_EQ(outside(), before);

    // A link that stays inside the destination is fine.
    ASSERT_TRUE(testsupport::makeDirs(dest + "/real"));
    ASSERT_EQ(symlink((dest + "/real").c_str(), (dest + "/in").c_str()), 0);
    EXPECT_TRUE(FileUtils::Uncompress(zip({{"in/x.txt", "ok"}}), dest));
    // Finding the file in real shows that the link was followed and not replaced by a folder.
    EXPECT_EQ(readFile(dest + "/real/x.txt"), "ok");

    // A planted link at a file's own name is replaced by the file, not written through.
    ASSERT_EQ(symlink((sibling + "/keep.txt").c_str(), (dest + "/f.txt").c_str()), 0);
    EXPECT_TRUE(FileUtils::Uncompress(zip({{"f.txt", "mine"}}), dest));
    EXPECT_EQ(readFile(sibling + "/keep.txt"), "sibling");
    EXPECT_EQ(readFile(dest + "/f.txt"), "mine");
}

TEST_F(UncompressTest, FilesAndFoldersDoNotReplaceEachOther) {
    area.write("b/taken", "file");
    // "taken" is a file, so it can become neither a folder of that name nor the parent of x.txt.
    EXPECT_FALSE(FileUtils::Uncompress(zip({{"taken/", ""}}), dest));
    EXPECT_FALSE(FileUtils::Uncompress(zip({{"taken/x.txt", "x"}}), dest));
    EXPECT_EQ(readFile(dest + "/taken"), "file");

    area.write("b/folder/inner.txt", "inner");
    EXPECT_FALSE(FileUtils::Uncompress(zip({{"folder", "x"}}), dest));
    EXPECT_EQ(readFile(dest + "/folder/inner.txt"), "inner");
    // The extra parentheses are needed because the macro would otherwise split the braced list at
    // its commas.
    EXPECT_EQ(tree(dest), (std::set<std::string>{"taken", "folder/", "folder/inner.txt"}));
}

TEST_F(UncompressTest, DamagedArchivesFailAndKeepTheOldFiles) {
    area.write("b/bg.png", "old picture");
    std::string payload;  // incompressible, so the deflated data is long enough to damage
    unsigned x = 12345;
    // The fixed seed gives the same bytes on every run, and unsigned arithmetic may wrap. The top
    // byte is used because the low bits of such a generator repeat in short cycles.
    for (int i = 0; i < 20000; ++i) payload += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);

    // The entry's data damaged after writing: the CRC (stored) or the inflater (deflated) trips.
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored" : "deflated");
        std::string path = zip({{"bg.png", payload, false, stored}});
        std::string bytes = readFile(path);
        // Stored data can be found by its own first bytes, but deflated data can't. Offset 100
        // lies past the entry's header, which is 30 bytes plus the name, and well inside the data.
        size_t at = stored ? bytes.find(payload.substr(0, 64)) : 100;
        ASSERT_NE(at, std::string::npos);
        // XOR with a value other than zero changes each of these 30 bytes for certain, whatever
        // they were.
        for (size_t i = at + 10; i < at + 40; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        writeFile(path, bytes);

        EXPECT_FALSE(FileUtils::Uncompress(path, dest));
        // The old content survives only if new bytes reach the final name after they have been
        // read and checked in full.
        EXPECT_EQ(readFile(dest + "/bg.png"), "old picture");
        EXPECT_EQ(tree(dest), std::set<std::string>{"bg.png"}) << "no temporary file left";
    }

    // Records that announce more bytes than the compressed stream holds: the stream ends early,
    // the CRC is never checked, and the file would be unpacked short.
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored, announced larger" : "deflated, announced larger");
        std::string path = zip({{"bg.png", payload, false, stored}});
        std::string bytes = readFile(path);
        // The size is changed in the bytes held in memory, so they have to be written back before
        // the archive is unpacked.
        ASSERT_TRUE(apptest::announceLargerSize(bytes, "bg.png", 1000));
        writeFile(path, bytes);
        EXPECT_FALSE(FileUtils::Uncompress(path, dest));
        EXPECT_EQ(readFile(dest + "/bg.png"), "old picture");
        EXPECT_EQ(tree(dest), std::set<std::string>{"bg.png"}) << "no temporary file left";
    }

    std::string good = readFile(zip({{"bg.png", payload}}));
    std::string truncated = archives.file("truncated.zip");
    // A ZIP keeps its central directory at the end, so the first half has entry data but no
    // directory to find it by.
    writeFile(truncated, good.substr(0, good.size() / 2));
    EXPECT_FALSE(FileUtils::Uncompress(truncated, dest));

    std::string garbage = archives.file("garbage.zip");
    // The text begins with a real entry signature, so looking at the first four bytes would not be
    // enough to refuse it.
    writeFile(garbage, "PK\x03\x04 this is not an archive");
    EXPECT_FALSE(FileUtils::Uncompress(garbage, dest));
    EXPECT_FALSE(FileUtils::Uncompress(archives.file("missing.zip"), dest));
    EXPECT_EQ(readFile(dest + "/bg.png"), "old picture");
}

TEST(FileUtilsBasics, ExistenceRenameAndFolders) {
    testsupport::TempDir dir;
    std::string file = dir.write("f.txt", "x");
    EXPECT_TRUE(FileUtils::FileExists(file));
    // FileExists is true for a folder too; DirectoryExists is the call that tells them apart.
    EXPECT_TRUE(FileUtils::FileExists(dir.path()));
    EXPECT_FALSE(FileUtils::FileExists(dir.file("none")));
    EXPECT_FALSE(FileUtils::FileExists(""));
    EXPECT_TRUE(FileUtils::DirectoryExists(dir.path()));
    EXPECT_FALSE(FileUtils::DirectoryExists(file));

    // Success is 0 here, as with mkdir, unlike the bool results of the calls around it.
    EXPECT_EQ(FileUtils::MakeDirectory(dir.file("sub")), 0);
    EXPECT_NE(FileUtils::MakeDirectory(dir.file("sub")), 0) << "one folder, existing is an error";
    EXPECT_NE(FileUtils::MakeDirectory(dir.file("a/b")), 0) << "no parents";

    EXPECT_TRUE(FileUtils::RenameFile(file, dir.file("sub/g.txt")));
    EXPECT_EQ(dir.read("sub/g.txt"), "x");
    // The first rename moved the file away, so the same source no longer exists.
    EXPECT_FALSE(FileUtils::RenameFile(file, dir.file("h.txt")));
    EXPECT_FALSE(FileUtils::RenameFile(nullptr, "x"));
}

}  // namespace
