/*
 * Runs the settings store against a real file in a temporary folder. The usual path is to set
 * values, flush them, drop the instance in memory and load a new one to see what the file kept.
 * The store and the engine's file utilities are both shared instances, so the fixture points them
 * at its own folder before each test and resets them after it. Besides plain round trips, the
 * tests feed in damaged files, interrupt a flush, offer keys and text that XML cannot hold, and
 * take the folder away.
 */
#include "engine/SettingsFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/FileUtils.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTesting.h"
#include "foundation/AtomicFile.h"
#include "testsupport/TempDir.h"

namespace {

using engine::SettingsFile;

// Gives each test its own folder and a store that has not been loaded yet, so a test can put a
// file in place before its first getInstance.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is set before the old instance is dropped, so the next one finds its file
        // there.
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(dir.path() + "/");
        SettingsFile::purgeForTests();
    }
    void TearDown() override {
        // The instance goes first, while its folder is still set; the folder itself is deleted
        // later, with the fixture.
        SettingsFile::purgeForTests();
        engine::EngineFileUtils::getInstance()->clearOverrides();
    }

    // What a new run of the game would read.
    SettingsFile* reload() {
        // Whatever was not flushed is lost here, just as at a real exit. Use the returned pointer
        // from now on, not an earlier one.
        SettingsFile::purgeForTests();
        return SettingsFile::getInstance();
    }

    // Has to run before the instance is created, or be followed by reload: the store reads the
    // file when it loads.
    void writeFile(const std::string& text) { dir.write(SettingsFile::kFileName, text); }
    std::string fileText() const { return dir.read(SettingsFile::kFileName); }

    testsupport::TempDir dir{"settings"};
    // Catches the log messages these tests provoke on purpose, and lets a test search them.
    engine::LogCapture quiet;
};

TEST_F(SettingsFileTest, MissingFileIsCreatedHoldingOnlyTheRoot) {
    SettingsFile* settings = SettingsFile::getInstance();
    // Getting the instance is enough to create the file; no flush is needed.
    EXPECT_EQ(settings->getFilePath(), dir.file("UserDefault.xml"));
    EXPECT_NE(fileText().find("<userDefaultRoot/>"), std::string::npos) << fileText();
    EXPECT_EQ(settings->getIntegerForKey("coins", 5), 5);
    EXPECT_EQ(settings->getStringForKey("name", "none"), "none");
    EXPECT_TRUE(settings->getBoolForKey("sound", true));
}

TEST_F(SettingsFileTest, ValuesRoundTripThroughFlushAndANewRun) {
    // Each text is one that careless escaping or parsing would change. A text already holding
    // &amp; must be escaped once more and unescaped only once, outer spaces must not be trimmed,
    // and a bare \r\n would be turned into \n by an XML parser.
    const std::string texts[] = {
        "a & b < c > d \"quoted\" 'single'",
        "&amp; is not an entity here; neither is &lt;",
        "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80",  // two-, three- and four-byte UTF-8
        "  padded  ",
        "two\nlines\r\nand a tab\t",
        "<userDefaultRoot><x>1</x></userDefaultRoot>",
    };
    SettingsFile* settings = SettingsFile::getInstance();
    // Keys become element names, which cannot start with a digit, hence text0 and not just 0.
    for (size_t i = 0; i < std::size(texts); ++i)
        settings->setStringForKey(("text" + std::to_string(i)).c_str(), texts[i]);
    settings->setBoolForKey("on", true);
    settings->setBoolForKey("off", false);
    settings->setIntegerForKey("negative", -7);
    settings->setIntegerForKey("largest", INT_MAX);
    settings->setFloatForKey("float", 0.1234567f);
    settings->setDoubleForKey("double", -2.5);
    ASSERT_TRUE(settings->flush());

    // Run on the live instance and on the reloaded one, so both must agree. The float is therefore
    // already rounded to 0.123457 before any file is read.
    auto expectValues = [&](SettingsFile* s) {
        for (size_t i = 0; i < std::size(texts); ++i)
            EXPECT_EQ(s->getStringForKey(("text" + std::to_string(i)).c_str()), texts[i]);
        // The defaults are the opposite of the stored values, so a missing key cannot pass for a
        // stored one.
        EXPECT_TRUE(s->getBoolForKey("on", false));
        EXPECT_FALSE(s->getBoolForKey("off", true));
        EXPECT_EQ(s->getIntegerForKey("negative"), -7);
        EXPECT_EQ(s->getIntegerForKey("largest"), INT_MAX);
        EXPECT_FLOAT_EQ(s->getFloatForKey("float"), 0.123457f);  // "%f" keeps six decimals
        EXPECT_DOUBLE_EQ(s->getDoubleForKey("double"), -2.5);
    };
    {
        SCOPED_TRACE("in memory");
        expectValues(settings);
    }
    SCOPED_TRACE("read back from the file");
    expectValues(reload());
}

TEST_F(SettingsFileTest, ReadsAndWritesTheFirstElementOfAKey) {
    // The key level appears twice, coins has letters after its number, and vip holds a word that
    // is neither true nor false.
    writeFile(
        "<?xml version=\"1.0\"?>\n<userDefaultRoot><level>3</level><level>9</level>"
        "<coins>12abc</coins><vip>yes</vip></userDefaultRoot>\n");
    SettingsFile* settings = SettingsFile::getInstance();
    EXPECT_EQ(settings->getIntegerForKey("level"), 3);
    EXPECT_EQ(settings->getIntegerForKey("coins"), 12);
    EXPECT_FALSE(settings->getBoolForKey("vip", true));  // only "true" is true
    // Changes the first level only; the 9 stays behind it in the file.
    settings->setIntegerForKey("level", 4);
    settings->setIntegerForKey("gems", 1);
    ASSERT_TRUE(settings->flush());
    std::string text = fileText();
    EXPECT_LT(text.find("<level>4</level>"), text.find("<level>9</level>"));
    EXPECT_LT(text.find("<vip>yes</vip>"), text.find("<gems>1</gems>"));  // new keys go last
    EXPECT_EQ(reload()->getIntegerForKey("level"), 4);
}

TEST_F(SettingsFileTest, TruncatedFileKeepsWhatItHoldsThroughTheNextFlush) {
    // The file breaks off inside level. The complete elements before it must load and also survive
    // a flush, which writes the whole file anew.
    writeFile(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n"
        "  <coins>1200</coins>\n  <name>Ann &amp; Bo</name>\n  <level>1");
    SettingsFile* settings = SettingsFile::getInstance();
    EXPECT_EQ(settings->getIntegerForKey("coins"), 1200);
    EXPECT_EQ(settings->getStringForKey("name"), "Ann & Bo");
    settings->setIntegerForKey("gems", 30);
    ASSERT_TRUE(settings->flush());

    SettingsFile* again = reload();
    EXPECT_EQ(again->getIntegerForKey("coins"), 1200);
    EXPECT_EQ(again->getStringForKey("name"), "Ann & Bo");
    EXPECT_EQ(again->getIntegerForKey("gems"), 30);
}

TEST_F(SettingsFileTest, UnreadableFileReadsAsEmptyAndIsReplacedOnlyByAFlush) {
    // The length of 12 is given because the text starts with a zero byte and would otherwise end
    // up empty.
    const std::string contents[] = {
        "",
        std::string("\0\x01\x02garbage\xff\xfe", 12),
        "not xml at all",
        "<?xml version=\"1.0\"?>",
        "<userDefaultRoot",
        "<<<>>>&&&",
    };
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        writeFile(content);
        SettingsFile* settings = reload();
        // The default comes back, so nothing was read from the damaged content.
        EXPECT_EQ(settings->getIntegerForKey("coins", -1), -1);
        EXPECT_EQ(fileText(), content);  // loading alone leaves the file as it was
        settings->setIntegerForKey("coins", 7);
        ASSERT_TRUE(settings->flush());
        EXPECT_EQ(reload()->getIntegerForKey("coins", -1), 7);
    }
}

TEST_F(SettingsFileTest, FlushThatCrashesBeforeTheRenameLeavesTheOldFile) {
    SettingsFile* settings = SettingsFile::getInstance();
    settings->setIntegerForKey("coins", 100);
    ASSERT_TRUE(settings->flush());
    const std::string before = fileText();

    settings->setIntegerForKey("coins", 999);
    // A hook that returns true makes the write stop before the rename, so flush reports failure
    // and the old file keeps its name and content.
    engine::testing::setCrashHook([](const std::string&, const std::string&) { return true; });
    EXPECT_FALSE(settings->flush());
    engine::testing::setCrashHook(nullptr);
    EXPECT_EQ(fileText(), before);
    // The 999 was only in memory and is gone; 100 is the last value that reached the file.
    EXPECT_EQ(reload()->getIntegerForKey("coins"), 100);
}

// A test that ends (or fails) with the hook still installed leaves nothing behind: the hook goes
// with the life, as the test programs end one after every case.
TEST_F(SettingsFileTest, CrashHookLeftInstalledIsGoneAfterTheLifeEnds) {
    engine::testing::setCrashHook([](const std::string&, const std::string&) { return true; });
    SettingsFile::getInstance()->setIntegerForKey("coins", 5);
    EXPECT_FALSE(SettingsFile::getInstance()->flush());

    engine::testing::endLife();
    // Ending the life also resets the folder, so it has to be set again before the store is used.
    engine::EngineFileUtils::getInstance()->setWriteablePathOverride(dir.path() + "/");
    SettingsFile::getInstance()->setIntegerForKey("coins", 6);
    EXPECT_TRUE(SettingsFile::getInstance()->flush());
    EXPECT_EQ(reload()->getIntegerForKey("coins"), 6);

    // Installed again in the new life, it is cleared again at the next shutdown.
    engine::testing::setCrashHook([](const std::string&, const std::string&) { return true; });
    engine::testing::endLife();
    // Written through AtomicFile directly: the hook acts on that level, and no settings folder is
    // set at this point.
    EXPECT_TRUE(foundation::AtomicFile::write(dir.path() + "/probe.txt", std::string("x")));
}

TEST_F(SettingsFileTest, KeysAndTextTheFileCannotCarryAreRefusedWithoutSpoilingIt) {
    SettingsFile* settings = SettingsFile::getInstance();
    settings->setIntegerForKey("before", 1);
    // A space, a leading digit, no name at all, a markup character, and null. The cast gives the
    // list a single element type, which a bare nullptr would prevent.
    for (const char* key : {"two words", "1st", "", "a<b", static_cast<const char*>(nullptr)})
        settings->setIntegerForKey(key, 5);
    // XML 1.0 has no way to hold this control character, not even escaped.
    settings->setStringForKey("control", std::string("bell\x07"));
    // The byte \xc3 announces a two-byte character, but a parenthesis cannot be its second byte.
    settings->setStringForKey("broken", "\xc3(");  // not UTF-8
    settings->setIntegerForKey("after", 2);
    // Still succeeds: refused entries are left out, and the good ones set before and after them
    // are written.
    ASSERT_TRUE(settings->flush());
    EXPECT_EQ(settings->getIntegerForKey(nullptr, -1), -1);
    EXPECT_EQ(settings->getIntegerForKey("two words", -1), -1);

    SettingsFile* again = reload();
    EXPECT_EQ(again->getIntegerForKey("before"), 1);
    EXPECT_EQ(again->getIntegerForKey("after"), 2);
    EXPECT_EQ(again->getStringForKey("control", "unset"), "unset");
    EXPECT_EQ(again->getStringForKey("broken", "unset"), "unset");
    EXPECT_TRUE(quiet.contains("not stored"));
}

TEST_F(SettingsFileTest, WithoutAWritableFolderSettingsLiveInMemoryOnly) {
    // Undoes the folder set in SetUp. The store must be reloaded afterwards, because the path is
    // taken from the folder known at that time.
    engine::EngineFileUtils::getInstance()->clearOverrides();
    SettingsFile* settings = reload();
    EXPECT_EQ(settings->getFilePath(), "");
    settings->setIntegerForKey("coins", 3);
    EXPECT_EQ(settings->getIntegerForKey("coins"), 3);
    // With no path there is nowhere to write, so flush returns false while the value stays
    // readable in memory.
    EXPECT_FALSE(settings->flush());
}

}  // namespace
