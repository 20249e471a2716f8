/*
 * Checks where the file utilities look for files and which folders they report, using real files
 * in temporary directories. All tests share one EngineFileUtils instance, so SetUp puts every
 * setting used here back to a known start before each of them. A test then writes files, changes a
 * folder, search path or art folder, and asks again, so the order of settings and expectations
 * within a test matters.
 */
#include <gtest/gtest.h>

#include "engine/FileUtils.h"
#include "testsupport/TempDir.h"

namespace {

using engine::EngineFileUtils;

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fu = EngineFileUtils::getInstance();
        fu->clearOverrides();
        fu->setPlatformFolders({});
        fu->setAssetsRoot(assets.path());
        fu->setSearchPaths({});
        fu->setArtFolder("");
    }
    testsupport::TempDir assets{"assets"};
    EngineFileUtils* fu = nullptr;
};

// The stages build on each other: nothing set gives empty paths, then platform answers, then
// overrides that win over them, and last platform functions without an answer.
TEST_F(FileUtilsTest, FoldersComeFromOverridesThenPlatformElseEmpty) {
    EXPECT_EQ(fu->getWriteablePath(), "");
    EXPECT_EQ(fu->getOldWriteablePath(), "");
    EXPECT_EQ(fu->getCachePath(), "");

    // A closing slash is added only where it is missing: "/files" becomes "/files/", while
    // "/cache/" stays as it is. The third function gives the package name, from which the old
    // writable path is built.
    fu->setPlatformFolders({[] { return std::string("/files"); }, [] { return std::string("/cache/"); },
                            [] { return std::string("com.quenbrix.bingo"); }});
    EXPECT_EQ(fu->getWriteablePath(), "/files/");
    EXPECT_EQ(fu->getCachePath(), "/cache/");
    EXPECT_EQ(fu->getOldWriteablePath(), "/data/data/com.quenbrix.bingo/");

    fu->setWriteablePathOverride("/tmp/w");
    fu->setCachePathOverride("/tmp/c/");
    fu->setPackageNameOverride("pkg");
    EXPECT_EQ(fu->getWriteablePath(), "/tmp/w/");
    EXPECT_EQ(fu->getCachePath(), "/tmp/c/");
    EXPECT_EQ(fu->getOldWriteablePath(), "/data/data/pkg/");
    // The package name override "pkg" is still set, so this shows that a complete path wins over
    // one built from a name.
    fu->setOldWriteablePathOverride("/tmp/old");
    EXPECT_EQ(fu->getOldWriteablePath(), "/tmp/old/");

    // An empty answer and a null function both have to give an empty path, not a lone "/" or
    // "/data/data//" that would look usable to a caller.
    fu->setPlatformFolders({[] { return std::string(); }, nullptr, [] { return std::string(); }});
    fu->clearOverrides();
    EXPECT_EQ(fu->getWriteablePath(), "");
    EXPECT_EQ(fu->getCachePath(), "");
    EXPECT_EQ(fu->getOldWriteablePath(), "");
}

TEST_F(FileUtilsTest, ArtFolderIsSearchedBeforeTheRoot) {
    assets.write("Images/a.png", "root");
    assets.write("hd/Images/a.png", "hd");
    assets.write("Images/b.png", "root-b");

    EXPECT_EQ(fu->fullPath("Images/a.png"), assets.file("Images/a.png"));
    fu->setArtFolder("hd");
    EXPECT_EQ(fu->fullPath("Images/a.png"), assets.file("hd/Images/a.png"));
    EXPECT_EQ(fu->fullPath("Images/b.png"), assets.file("Images/b.png"));
    // A name found nowhere comes back unchanged, and so does an absolute one, so a result from
    // fullPath is no proof that the file exists.
    EXPECT_EQ(fu->fullPath("Images/none.png"), "Images/none.png");
    EXPECT_EQ(fu->fullPath("/abs/x.png"), "/abs/x.png");
    EXPECT_EQ(fu->readText("Images/a.png"), "hd");
    EXPECT_EQ(fu->readText("Images/none.png"), "");
}

TEST_F(FileUtilsTest, SearchPathsInOrderWithAbsoluteEntries) {
    testsupport::TempDir writable{"writable"};
    writable.write("Images/BingoGame/room.png", "downloaded");
    assets.write("Images/BingoGame/room.png", "shipped");
    assets.write("extra/only.png", "extra");

    // Both directories hold room.png, so the text that is read shows which entry won: the writable
    // directory comes first.
    fu->setSearchPaths({writable.path(), ""});
    EXPECT_EQ(fu->readText("Images/BingoGame/room.png"), "downloaded");
    // A relative entry is taken from the assets root, so "only.png" resolves to extra/only.png in
    // there. The empty entry counts too, which makes three.
    fu->addSearchPath("extra");
    EXPECT_EQ(fu->readText("only.png"), "extra");
    EXPECT_EQ(fu->getSearchPaths().size(), 3u);
}

TEST_F(FileUtilsTest, IsFileExistsFollowsTheAssetRule) {
    assets.write("xml/UserData.xml", "<x/>");
    assets.write("hd/Images/only-hd.png", "x");
    testsupport::TempDir other;
    std::string abs = other.write("f.txt", "x");

    EXPECT_FALSE(fu->isFileExists(nullptr));
    EXPECT_FALSE(fu->isFileExists(""));
    EXPECT_TRUE(fu->isFileExists(abs));
    EXPECT_FALSE(fu->isFileExists(other.file("missing")));
    EXPECT_TRUE(fu->isFileExists("xml/UserData.xml"));
    // The file exists only below hd, so the same question changes its answer once the art folder
    // is set.
    EXPECT_FALSE(fu->isFileExists("Images/only-hd.png"));
    fu->setArtFolder("hd");
    EXPECT_TRUE(fu->isFileExists("Images/only-hd.png"));
    EXPECT_TRUE(fu->isFileExists("xml/UserData.xml"));
}

TEST_F(FileUtilsTest, ReadIntoTellsEmptyFromMissing) {
    assets.write("empty.txt", "");
    // The old content shows that a successful read replaces the string even when the file is
    // empty. Only the returned bool tells an empty file from a missing one.
    std::string out = "junk";
    EXPECT_TRUE(fu->readInto("empty.txt", out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(fu->readInto("missing.txt", out));
    EXPECT_TRUE(fu->readBytes("missing.txt").empty());

    testsupport::TempDir w;
    // The text mixes markup characters with a two-byte UTF-8 letter: the bytes must reach the disk
    // unescaped and unconverted.
    ASSERT_TRUE(fu->writeStringToFile("a&b<c>\xC3\xA9", w.file("out.txt")));
    EXPECT_EQ(w.read("out.txt"), "a&b<c>\xC3\xA9");
}

}  // namespace
