/*
 * Drives the error log through its static log call on a manual clock, a temporary folder and a
 * store that records what it is told. The log object is made on first use; that is when it
 * compares the clock with the stored removal time, removes a file that is 30 days old and opens
 * the file for appending. Clock, folder and store must therefore be set before the first log call
 * of a run. Destroying the instance stands for the end of a run, which lets one test go through
 * several starts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "App/FileLog.h"
#include "App/testing/FileLogTesting.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "testsupport/TempDir.h"

namespace {

// 5 March 2024, 14:07:09.004211 UTC.
constexpr int64_t kNow = 1709647629;
// Passed beside the seconds, and short on purpose: 4211 has to print as 004211, with six digits.
constexpr int64_t kNowMicros = 4211;

// Holds the removal time in memory and counts the saves, so a test can tell a time that was only
// set from one that was also written out.
class RecordingStore : public FileLog::CleanupTimeStore {
public:
    int64_t getFileLogLastCleanupTime() const override { return value; }
    void setFileLogLastCleanupTime(int64_t seconds) override { value = seconds; }
    void saveFile() override { ++saves; }

    // Zero means that no removal was ever recorded. It is not taken as a date in 1970, which would
    // make every existing log old enough to remove.
    int64_t value = 0;
    int saves = 0;
};

// Reads the raw bytes. A missing file gives an empty string, so callers that must tell it from an
// empty file check for existence themselves.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test starts without a log instance and with a zero removal time, on its own empty folder.
class FileLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = engine::ManualClock::install(kNow);
        // The install takes whole seconds only; this adds the microseconds that the stamps show.
        clock->setWallTime(kNow, kNowMicros);
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(writable.path());
        FileLog::setCleanupTimeStore(&store);
    }
    void TearDown() override {
        // The instance goes first, while the store, folder and clock it was made with still stand.
        // The store is a member of this fixture, so its pointer must be taken back before the
        // fixture dies.
        FileLogTesting::destroyInstance();
        FileLog::setCleanupTimeStore(nullptr);
        engine::EngineFileUtils::getInstance()->clearOverrides();
        engine::Clock::set(nullptr);
    }

    std::string logPath() const { return writable.file("error.log"); }

    testsupport::TempDir writable{"filelog"};
    RecordingStore store;
    std::shared_ptr<engine::ManualClock> clock;
};

TEST_F(FileLogTest, LinesCarryAUtcStampAndAreOnDiskAtOnce) {
    FileLog::log("Game launched");
    // The month has no leading zero but the day has one: 5 March prints as 3-05. The file is read
    // while the log still has it open.
    EXPECT_EQ(readFile(logPath()), "2024-3-05 14:07:09,004211 Game launched\n") << "flushed before log returns";

    // 995789 fills the 4211 microseconds up to 1000000, so the fraction returns to zero and
    // carries one second on top of the hour.
    clock->advanceMicros(3600LL * 1000000 + 995789);  // 15:07:10.000000
    FileLog::log("Bingo logged in (%lld)", 1234567890123LL);
    FileLog::log("%d%% done, %s", 50, "100% sure %s %n");  // outside text as a "%s" argument
    const std::string expected =
        "2024-3-05 14:07:09,004211 Game launched\n"
        "2024-3-05 15:07:10,000000 Bingo logged in (1234567890123)\n"
        "2024-3-05 15:07:10,000000 50% done, 100% sure %s %n\n";
    EXPECT_EQ(readFile(logPath()), expected);
    EXPECT_EQ(FileLog::getInstance()->readLogFromFile(), expected);
    EXPECT_EQ(FileLog::getInstance()->getLogFilePath(), writable.path() + "/error.log");
}

// Each half is 100003 characters long. The "end" at the tail of both would be lost if the line
// were cut to a fixed buffer.
TEST_F(FileLogTest, LongMessagesAreWrittenWhole) {
    std::string text(100000, 'x');
    text += "end";
    FileLog::log("%s|%s", text.c_str(), text.c_str());
    EXPECT_EQ(readFile(logPath()), "2024-3-05 14:07:09,004211 " + text + "|" + text + "\n");
}

// With no recorded time the age of the file is unknown, so the file is kept and the 30 days begin
// now. The earlier line staying in front shows that the log appends.
TEST_F(FileLogTest, FirstUseEverCountsAsARemoval) {
    writable.write("error.log", "from an earlier build\n");
    FileLog::log("Game launched");
    EXPECT_EQ(store.value, kNow);
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(readFile(logPath()), "from an earlier build\n2024-3-05 14:07:09,004211 Game launched\n");
}

// The limit is 30 * 86400 = 2592000 seconds and is inclusive. The time is moved and saved only
// when a file was really removed.
TEST_F(FileLogTest, RemovedAfterThirtyDaysToTheSecond) {
    struct Case {
        int64_t age;
        bool fileThere;
        bool removed;
    };
    const Case cases[] = {
        {2592000, true, true},  // 30 days exactly
        {2592000 + 86400, true, true},
        {2591999, true, false},   // one second less
        {2592000, false, false},  // nothing to remove: the time stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        // The age is checked when the instance is made, so the old one has to go before the file
        // and the store are set for the next row.
        FileLogTesting::destroyInstance();  // a new run
        ::unlink(logPath().c_str());
        if (c.fileThere) writable.write("error.log", "old line\n");
        store.value = kNow - c.age;
        store.saves = 0;

        FileLog::log("Game launched");
        const std::string line = "2024-3-05 14:07:09,004211 Game launched\n";
        if (c.removed) {
            EXPECT_EQ(readFile(logPath()), line);
            EXPECT_EQ(store.value, kNow);
            EXPECT_EQ(store.saves, 1);
        } else {
            EXPECT_EQ(readFile(logPath()), (c.fileThere ? "old line\n" : "") + line);
            EXPECT_EQ(store.value, kNow - c.age);
            EXPECT_EQ(store.saves, 0);
        }
    }
}

TEST_F(FileLogTest, RemovalKeepsWorkingPast2038) {
    // 30 days after a removal on 2038-01-01 lies past the last second of a 32-bit time_t.
    constexpr int64_t kJan1st2038 = 2145916800;
    struct Case {
        int64_t last, now;
        bool removed;
        const char* stamp;
    };
    // The first sum is 2145916800 + 2592000 = 2148508800, above the 32-bit limit of 2147483647.
    // The third row starts 647 seconds below that limit, and in the last row the stored time is
    // above it as well.
    const Case cases[] = {
        {kJan1st2038, kJan1st2038 + 2592000, true, "2038-1-31 00:00:00,004211 "},
        {kJan1st2038, kJan1st2038 + 2591999, false, "2038-1-30 23:59:59,004211 "},
        {2147483000, 2147483000 + 2 * 2592000LL, true, "2038-3-20 03:03:20,004211 "},
        {4102444799 - 2592000, 4102444799, true, "2099-12-31 23:59:59,004211 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        FileLogTesting::destroyInstance();  // a new run
        // Replaces what the previous row left, so each row starts from this one line.
        writable.write("error.log", "old line\n");
        clock->setWallTime(c.now, kNowMicros);
        store.value = c.last;

        FileLog::log("Game launched");
        const std::string line = std::string(c.stamp) + "Game launched\n";
        EXPECT_EQ(readFile(logPath()), c.removed ? line : "old line\n" + line);
        EXPECT_EQ(store.value, c.removed ? c.now : c.last);
    }
}

TEST_F(FileLogTest, RemovalHappensOnlyWhenTheLogIsCreated) {
    store.value = kNow;
    FileLog::log("first");
    // Ten days over the limit, but the instance lives on and the age is not looked at again.
    clock->advance(40.0 * 86400);
    FileLog::log("second");
    EXPECT_NE(readFile(logPath()).find("first"), std::string::npos) << "a long run keeps appending to the old file";
    EXPECT_EQ(store.value, kNow);
}

TEST_F(FileLogTest, LogThatCannotBeOpenedDropsLines) {
    // A folder that does not exist, so the file cannot be opened. It has to be set before the
    // first log call, which opens the file.
    engine::EngineFileUtils::getInstance()->setWriteablePathOverride(writable.file("gone"));
    FileLog::log("Game paused");
    EXPECT_FALSE(FileLog::getInstance()->readLogFromFile().has_value());
    EXPECT_EQ(store.value, kNow) << "the removal time is still kept";
}

// With an empty folder path the name error.log would be relative and land in the working
// directory. The test therefore moves into an empty folder of its own, where such a file would
// show.
TEST_F(FileLogTest, NoWritableFolderMeansNoFile) {
    testsupport::TempDir cwd{"filelog-cwd"};
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(cwd.path().c_str()), 0);
    engine::EngineFileUtils::getInstance()->clearOverrides();

    FileLog::log("Game resumed");
    // These checks are EXPECTs, which do not leave the test, so the way back to the previous
    // directory is reached even when one fails.
    EXPECT_FALSE(FileLog::getInstance()->readLogFromFile().has_value());
    EXPECT_FALSE(cwd.exists("error.log"));
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(FileLogTest, WithoutAPlayerStoreTheTimeIsKeptInMemoryAndSaidOnce) {
    FileLog::setCleanupTimeStore(nullptr);
    writable.write("error.log", "old line\n");
    // The capture spans both runs, because the message may come only once although the log is
    // created twice.
    testing::internal::CaptureStderr();
    FileLog::log("one");
    FileLogTesting::destroyInstance();
    clock->advance(31.0 * 86400);
    FileLog::log("two");
    std::string said = testing::internal::GetCapturedStderr();

    size_t first = said.find("FileLog_LastCleanup");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(said.find("FileLog_LastCleanup", first + 1), std::string::npos) << said;
    // The in-memory time lives for the run: 31 days after the first creation the log goes.
    EXPECT_EQ(readFile(logPath()).find("old line"), std::string::npos);
    EXPECT_NE(readFile(logPath()).find("two"), std::string::npos);
}

}  // namespace
