// The folders as the game relies on them (the Java side's answers, relative names in the
// package), on top of the search rules FileUtilsTest checks.
#include <gtest/gtest.h>

#include "engine/FileUtils.h"
#include "testsupport/TempDir.h"

namespace {

using engine::EngineFileUtils;

// The file utilities outlive the fixture and its temporary directories, so settings are reset both
// before and after each test. The art folder is "medium" throughout.
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        fu = EngineFileUtils::getInstance();
        fu->clearOverrides();
        fu->setPlatformFolders({});
        fu->setAssetsRoot(assets.path());
        fu->setArtFolder("medium");
    }
    // A test may hand over functions that refer to its local variables. They are dropped here so
    // that no later call reaches variables that are gone.
    void TearDown() override {
        fu->clearOverrides();
        fu->setPlatformFolders({});
        fu->setArtFolder("");
    }
    testsupport::TempDir assets{"assets"};
    testsupport::TempDir files{"files"};
    EngineFileUtils* fu = nullptr;
};

TEST_F(FoldersTest, FoldersFollowTheJavaSidesAnswersEachTime) {
    // The functions below capture this string by reference. Clearing it later changes the next
    // answer, which proves that the folder is asked for on each call and not remembered.
    std::string answer = files.path();
    fu->setPlatformFolders(
        {[&] { return answer; }, [&] { return answer + "/cache"; }, [] { return std::string("com.quenbrix.bingo"); }});
    EXPECT_EQ(fu->getWriteablePath(), files.path() + "/");
    EXPECT_EQ(fu->getCachePath(), files.path() + "/cache/");
    EXPECT_EQ(fu->getOldWriteablePath(), "/data/data/com.quenbrix.bingo/");
    answer.clear();  // the Java side has nothing to say any more
    EXPECT_EQ(fu->getWriteablePath(), "");
}

TEST_F(FoldersTest, FileExistsLooksInThePackageForRelativeNames) {
    files.write("UserDefault.xml", "<userDefaultRoot/>");
    fu->setWriteablePathOverride(files.path());
    assets.write("medium/Images/room.png", "m");
    assets.write("xml/GameConfigs.xml", "<dataRoot/>");

    EXPECT_TRUE(fu->isFileExists(files.file("UserDefault.xml")));
    EXPECT_TRUE(fu->isFileExists(files.path())) << "anything the file system reports";
    EXPECT_FALSE(fu->isFileExists("UserDefault.xml")) << "relative names never mean the writable folder";
    // This one is found as medium/Images/room.png through the art folder, while the next has no
    // copy there and is found directly below the assets root.
    EXPECT_TRUE(fu->isFileExists("Images/room.png"));
    EXPECT_TRUE(fu->isFileExists("xml/GameConfigs.xml"));
    EXPECT_FALSE(fu->isFileExists("Images/other.png"));
}

}  // namespace
