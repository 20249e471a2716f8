/*
 * Checks that a file is replaced whole or not at all, in both the synced and the reproducible
 * form, and that temporaries do not pile up. A crash is simulated by a hook that receives the
 * temporary and target paths and, by returning true, makes the write stop before its rename. The
 * hook is shared by all writes in the process, so each test that sets it clears it again before
 * the writes that must succeed. Counting the entries of the folder then shows whether anything was
 * left beside the target.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/AtomicFile.h"
#include "testsupport/TempDir.h"

namespace {

// Subfolders and hidden files count too; a folder that cannot be opened gives 0, like an empty
// one.
int entriesIn(const std::string& dir) {
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") ++n;
        }
        closedir(d);
    }
    return n;
}

TEST(AtomicFile, WritesAndReplacesWholeFiles) {
    testsupport::TempDir dir;
    std::string path = dir.file("data.xml");
    ASSERT_TRUE(foundation::AtomicFile::write(path, std::string("first")));
    EXPECT_EQ(dir.read("data.xml"), "first");
    ASSERT_TRUE(foundation::AtomicFile::write(path, std::string("second, longer")));
    EXPECT_EQ(dir.read("data.xml"), "second, longer");
    // Empty content is a valid write: the file stays and has length zero.
    ASSERT_TRUE(foundation::AtomicFile::write(path, std::string()));
    EXPECT_EQ(dir.read("data.xml"), "");
    EXPECT_EQ(entriesIn(dir.path()), 1) << "no temporary file may stay behind";
}

TEST(AtomicFile, CrashBeforeRenameLeavesOldFile) {
    testsupport::TempDir dir;
    std::string path = dir.write("UserDefault.xml", "old contents");
    std::string seenTemp;
    foundation::AtomicFile::setCrashHookForTests([&](const std::string& temp, const std::string& target) {
        seenTemp = temp;
        EXPECT_EQ(target, path);
        return true;
    });
    EXPECT_FALSE(foundation::AtomicFile::write(path, std::string("new contents")));
    // The hook holds references to this test's locals, so it must not outlive them; while set, it
    // would also stop the next write.
    foundation::AtomicFile::setCrashHookForTests(nullptr);

    EXPECT_EQ(dir.read("UserDefault.xml"), "old contents");
    ASSERT_FALSE(seenTemp.empty());
    // With start position 0, rfind can match only at the beginning, which makes this a prefix
    // test. The folder matters because a rename is atomic only within one file system.
    EXPECT_EQ(seenTemp.rfind(dir.path(), 0), 0u) << "temporary file must be in the same folder";

    // The next write after the "crash" goes through.
    EXPECT_TRUE(foundation::AtomicFile::write(path, std::string("new contents")));
    EXPECT_EQ(dir.read("UserDefault.xml"), "new contents");
}

// The unsynced form for files that can be made again keeps the rest of the contract: the file is
// replaced whole through a temporary file beside it, a crash before the rename leaves the old one,
// and a failed write leaves nothing behind.
TEST(AtomicFile, TheReproducibleFormReplacesWholeFilesTheSameWay) {
    testsupport::TempDir dir;
    std::string path = dir.write("LevelData.xml", "old contents");
    ASSERT_TRUE(foundation::AtomicFile::writeReproducible(path, std::string("new, longer contents")));
    EXPECT_EQ(dir.read("LevelData.xml"), "new, longer contents");
    ASSERT_TRUE(foundation::AtomicFile::writeReproducible(path, std::string("short")));
    EXPECT_EQ(dir.read("LevelData.xml"), "short");

    foundation::AtomicFile::setCrashHookForTests([&](const std::string& temp, const std::string& target) {
        EXPECT_EQ(target, path);
        EXPECT_EQ(temp.rfind(dir.path(), 0), 0u);
        return true;
    });
    EXPECT_FALSE(foundation::AtomicFile::writeReproducible(path, std::string("lost")));
    foundation::AtomicFile::setCrashHookForTests(nullptr);
    EXPECT_EQ(dir.read("LevelData.xml"), "short");

    // Two targets that cannot be written: one in a folder that does not exist, one that ends in a
    // slash and so names no file. Neither may add an entry to the folder, which the count at the
    // end confirms.
    EXPECT_FALSE(foundation::AtomicFile::writeReproducible(dir.file("missing/LevelData.xml"), std::string("x")));
    EXPECT_FALSE(foundation::AtomicFile::writeReproducible(dir.path() + "/", std::string("x")));
    ASSERT_TRUE(foundation::AtomicFile::writeReproducible(path, std::string("again")));
    EXPECT_EQ(dir.read("LevelData.xml"), "again");
    EXPECT_EQ(entriesIn(dir.path()), 1) << "the next write removed the crash's temporary file";
}

TEST(AtomicFile, RefusesUnwritablePlaces) {
    testsupport::TempDir dir;
    EXPECT_FALSE(foundation::AtomicFile::write(dir.file("missing/sub/file.txt"), std::string("x")));
    EXPECT_FALSE(foundation::AtomicFile::write("", std::string("x")));
    EXPECT_FALSE(foundation::AtomicFile::write(dir.path() + "/", std::string("x")));
    EXPECT_EQ(entriesIn(dir.path()), 0);
}

}  // namespace

namespace {

TEST(AtomicFile, TheNextWriteRemovesTemporariesACrashLeftButNotALiveWritersOrOtherFiles) {
    testsupport::TempDir dir;
    std::string path = dir.write("players.json", "v1");
    // Collects the temporary path of each stopped write. The second write may already clear away
    // the first one's file, so the paths are checked only after the later, complete write.
    std::vector<std::string> crashed;
    foundation::AtomicFile::setCrashHookForTests([&](const std::string& temp, const std::string&) {
        crashed.push_back(temp);
        return true;
    });
    EXPECT_FALSE(foundation::AtomicFile::write(path, std::string("lost 1")));
    EXPECT_FALSE(foundation::AtomicFile::write(path, std::string("lost 2")));
    foundation::AtomicFile::setCrashHookForTests(nullptr);
    ASSERT_EQ(crashed.size(), 2u);

    // Files that only look alike, and a writer still at work on the same target.
    dir.write("players.json.tmp-notes", "keep");  // longer than the pattern
    dir.write("other.json.tmp-abcdef", "keep");   // another target's
    dir.write("players.json.tmp", "keep");
    // Opened before the next write and committed after it, so its temporary file is present while
    // that write cleans up. Being declared after dir, the writer is also destroyed before the
    // folder is.
    foundation::AtomicFileWriter live(path);
    ASSERT_TRUE(live.good());
    ASSERT_TRUE(live.append("live", 4));

    ASSERT_TRUE(foundation::AtomicFile::write(path, std::string("v2")));
    for (const std::string& temp : crashed) EXPECT_NE(access(temp.c_str(), F_OK), 0) << temp << " was left";
    EXPECT_EQ(dir.read("players.json"), "v2");
    EXPECT_EQ(dir.read("players.json.tmp-notes"), "keep");
    EXPECT_EQ(dir.read("other.json.tmp-abcdef"), "keep");
    EXPECT_EQ(dir.read("players.json.tmp"), "keep");

    // Committing replaces the "v2" written in between: the last commit decides the contents, not
    // the order in which writers were opened.
    ASSERT_TRUE(live.commit()) << "the live writer's temporary file survived the other write";
    EXPECT_EQ(dir.read("players.json"), "live");
    // The target and the three look-alikes; the live temporary has become the target.
    EXPECT_EQ(entriesIn(dir.path()), 4);
}

}  // namespace
