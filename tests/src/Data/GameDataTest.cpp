/*
 * Checks how a GameData table picks its file at start-up, takes text from a server and reads typed
 * values from dictionaries. A small Table subclass reads one value, so its text tells which file
 * won: "shipped", "stored" or "server". The tests prepare the shipped and stored copies first,
 * then call Table::create(), which loads the file and fills the table before it returns. Later
 * tests count file writes through the engine's crash hook and drain the autorelease pool to
 * destroy tables at a chosen moment.
 */
#include "Data/GameData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DataTestSupport.h"
#include "engine/Dictionary.h"
#include "engine/RefPtr.h"
#include "engine/Values.h"
#include "engine/standin/Create.h"
#include "engine/testing/EngineTesting.h"

namespace {

using datatest::DataTest;

// A data file of the smallest kind: built-in version 2.2, one value read into its table.
class Table : public GameData {
public:
    static Table* create() {
        auto* table = new Table();
        // init() runs on the finished object, so this class's overrides for file name, version and
        // processData are in force. When it returns with success, builds is 1 and the autorelease
        // pool owns the table.
        return engine::createAutoreleased(table, table->init());
    }
    const char* getDataFileName() override { return "Table.xml"; }
    // Equal to the version in the copy that the fixture ships. The stored versions in the tests,
    // such as 2.1 and 3, are picked to lie on either side of it.
    float getDefaultDataFileVersion() override { return 2.2f; }
    void processData() override {
        ++builds;
        value = getDataFile()->getStringForKey("value", "");
    }

    // Runs of processData: 1 after create(), 2 once a server text has been accepted. A refused
    // text must leave it at 1.
    int builds = 0;
    std::string value;
};

// An empty version leaves the whole fileVersion element out, while "2.1" and "stored" give
// <fileVersion>2.1</fileVersion><value>stored</value> inside the data file's frame. Both strings
// go in unescaped, so they must not contain markup characters.
std::string tableFile(const std::string& version, const std::string& value) {
    std::string body = version.empty() ? "" : "<fileVersion>" + version + "</fileVersion>";
    return datatest::dataFile(body + "<value>" + value + "</value>");
}

class GameDataTest : public DataTest {
protected:
    // Runs before each test, so a test that deletes the shipped copy does not affect the next one.
    // The override hides the base version, which therefore has to be called here.
    void SetUp() override {
        DataTest::SetUp();
        shipFile("Table.xml", tableFile("2.2", "shipped"));
    }
};

// A stored file stays only if its version can be read and is at least 2.2. A missing or unreadable
// version counts as older, so "two" is replaced while "3" is kept.
TEST_F(GameDataTest, StartUpLaysTheShippedCopyOverAnOlderFile) {
    struct Case {
        const char* name;
        const char* stored;  // null: no file
        bool replaced;
    };
    const Case cases[] = {
        {"no file", nullptr, true}, {"lower", "2.1", true},        {"equal", "2.2", false},
        {"higher", "3", false},     {"missing version", "", true}, {"unparsable version", "two", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the previous case is still on disk, so the case without a file has to remove
        // it.
        if (c.stored)
            storeFile("Table.xml", tableFile(c.stored, "stored"));
        else
            testsupport::removeTree(writable.file("Table.xml"));
        Table* table = Table::create();
        EXPECT_EQ(table->value, c.replaced ? "shipped" : "stored");
        EXPECT_EQ(table->builds, 1);
        if (c.replaced) {
            EXPECT_FLOAT_EQ(table->getCurrentDataFileVersion(), 2.2f);
            // The installed copy ends in a line feed that tableFile() does not add. Files written
            // by storeFile() lack it, which lets the text comparison tell an installed file from
            // an untouched one.
            EXPECT_EQ(storedText("Table.xml"), tableFile("2.2", "shipped") + "\n");
        }
    }
}

TEST_F(GameDataTest, DamagedStoredFileIsReplacedAtStartUp) {
    storeFile("Table.xml", "\x01\x02 not a document");
    EXPECT_EQ(Table::create()->value, "shipped");
}

// Version 1.0 is below the built-in 2.2, yet with nothing to install the old file is used, and the
// table reports that file's version rather than the built-in one.
TEST_F(GameDataTest, MissingShippedCopyLeavesTheStoredFile) {
    testsupport::removeTree(assets.file("xml/Table.xml"));
    storeFile("Table.xml", tableFile("1.0", "stored"));
    Table* table = Table::create();
    EXPECT_EQ(table->value, "stored");
    EXPECT_FLOAT_EQ(table->getCurrentDataFileVersion(), 1.0f);
}

// Version plays no part here: 1.5 is accepted over the stored 2.2 as long as the text parses. A
// refused text must change neither the table in memory nor the file on disk.
TEST_F(GameDataTest, ServerTextIsTakenOnlyWhenItParses) {
    struct Case {
        const char* name;
        std::string text;
        bool taken;
    };
    const Case cases[] = {
        {"well-formed", tableFile("9.0", "server"), true},
        {"well-formed, older than the program", tableFile("1.5", "older"), true},
        {"truncated", tableFile("9.0", "server").substr(0, 60), false},
        {"not XML", "Service Unavailable", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeFile("Table.xml", tableFile("2.2", "stored"));
        Table* table = Table::create();
        EXPECT_EQ(table->updateFromServer(c.text), c.taken);
        EXPECT_EQ(table->builds, c.taken ? 2 : 1);
        // For accepted text the expected value is read from the data file the table now holds,
        // which shows that processData ran again after the file was swapped.
        EXPECT_EQ(table->value, c.taken ? table->getDataFile()->getStringForKey("value", "") : "stored");
        if (!c.taken) {
            EXPECT_FLOAT_EQ(table->getCurrentDataFileVersion(), 2.2f);
            EXPECT_EQ(storedText("Table.xml"), tableFile("2.2", "stored"));
        }
    }
}

// The version check skipped by an update happens at the next start: 9.0 is above 2.2 and stays,
// 1.5 is below it and is replaced. No pool is drained in between, so the update itself must have
// stored the text.
TEST_F(GameDataTest, ServerFileStandsUntilTheProgramShipsANewerVersion) {
    storeFile("Table.xml", tableFile("2.2", "stored"));
    ASSERT_TRUE(Table::create()->updateFromServer(tableFile("9.0", "server")));
    EXPECT_EQ(Table::create()->value, "server") << "next start keeps the newer server file";

    ASSERT_TRUE(Table::create()->updateFromServer(tableFile("1.5", "older")));
    Table* next = Table::create();
    EXPECT_FLOAT_EQ(next->getCurrentDataFileVersion(), 2.2f);
    EXPECT_EQ(next->value, "shipped") << "an older server file gives way at the next start";
}

// Bool matching is case-sensitive, integers take the leading digits ("12abc" gives 12), and
// 8589934592 is 2 to the power 33, which a 32-bit value could not hold. A null dictionary, key or
// object yields zero, false or an empty string.
TEST_F(GameDataTest, DictionaryReadersDecodeStringsOnly) {
    engine::Dictionary* d = engine::Dictionary::create();
    d->setObject(engine::String::create("true"), "yes");
    d->setObject(engine::String::create("TRUE"), "shout");
    d->setObject(engine::String::create("12abc"), "int");
    d->setObject(engine::String::create("8589934592"), "long");
    d->setObject(engine::String::create("8.8"), "float");
    d->setObject(engine::Dictionary::create(), "tree");

    EXPECT_TRUE(GameData::getBoolFromDictionary(d, "yes"));
    EXPECT_FALSE(GameData::getBoolFromDictionary(d, "shout"));
    EXPECT_EQ(GameData::getIntegerFromDictionary(d, "int"), 12);
    EXPECT_EQ(GameData::getIntegerFromDictionary(d, "missing"), 0);
    EXPECT_EQ(GameData::getLongFromDictionary(d, "long"), INT64_C(8589934592));
    EXPECT_EQ(GameData::getFloatFromDictionary(d, "float"), 8.8f);
    EXPECT_EQ(GameData::getStringFromDictionary(d, "tree"), "") << "a subtree is not a string";
    EXPECT_EQ(GameData::getIntegerFromDictionary(nullptr, "int"), 0);
    EXPECT_EQ(GameData::getStringFromDictionary(d, nullptr), "");
    EXPECT_EQ(GameData::convertToInteger(nullptr), 0);
    EXPECT_FALSE(GameData::convertToBool(nullptr));
}

}  // namespace

// Every crash-safe file write of the test, by file name.
class WriteCounter {
public:
    WriteCounter() {
        // The hook keeps a raw pointer to this object, so a counter must stay at one address and
        // must not be copied while it is in use.
        engine::testing::setCrashHook([this](const std::string&, const std::string& target) {
            // Keeps the part after the last slash. Without a slash, rfind gives npos and adding 1
            // wraps to 0, so the whole name is used.
            ++writes[target.substr(target.rfind('/') + 1)];
            return false;  // no crash: the write goes through
        });
    }
    // Removes the hook before the map goes away; a later write would otherwise call into a
    // destroyed counter.
    ~WriteCounter() { engine::testing::setCrashHook(nullptr); }
    std::map<std::string, int> writes;
};

TEST_F(GameDataTest, EachStartWritesTheFileOnlyWhenItTakesTheShippedCopy) {
    struct Case {
        const char* name;
        const char* stored;  // null: no file
        int writes;
    };
    const Case cases[] = {
        {"first start", nullptr, 1},  // the shipped copy, written once
        {"older file", "2.1", 1},
        {"current file", "2.2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            storeFile("Table.xml", tableFile(c.stored, "stored"));
        else
            testsupport::removeTree(writable.file("Table.xml"));
        // Created after the stored file is prepared, so the count covers only what the table does.
        WriteCounter counter;
        {
            // The RefPtr keeps the table alive through the drain below, which drops the pool's
            // reference. The table is then destroyed at the closing brace, while the counter still
            // listens.
            engine::RefPtr<Table> table = Table::create();
            engine::AutoreleasePool::current()->drain();
            EXPECT_EQ(table->value, c.stored && std::string(c.stored) == "2.2" ? "stored" : "shipped");
            EXPECT_EQ(counter.writes["Table.xml"], c.writes) << "at start";
        }
        engine::AutoreleasePool::current()->drain();
        EXPECT_EQ(counter.writes["Table.xml"], c.writes) << "releasing the unchanged table writes nothing";
    }
}

// Relies on the fixture starting without a stored Table.xml. With neither copy present the table
// is still created, its value falls back to the default, and an empty root is written once.
TEST_F(GameDataTest, FirstStartWithoutAShippedCopyStillLeavesAnEmptyFile) {
    testsupport::removeTree(assets.file("xml/Table.xml"));
    WriteCounter counter;
    Table* table = Table::create();
    EXPECT_EQ(table->value, "");
    EXPECT_EQ(counter.writes["Table.xml"], 1);
    EXPECT_NE(storedText("Table.xml").find("<dataRoot/>"), std::string::npos) << storedText("Table.xml");
}

// The shipped copy is installed without waiting for the disk; what a power cut can leave of it
// (the old file, no file, an empty file, part of the text, or blocks the disk never filled) is
// found at the next start and the copy is installed again, even when the part kept holds the
// current version.
TEST_F(GameDataTest, AnInstallCutShortByAPowerCutIsRepairedAtTheNextStart) {
    const std::string shipped = tableFile("2.2", "shipped");
    const size_t cut = shipped.find("</value>");
    // With npos, substr would keep the whole text and the cut cases would no longer be damaged
    // files.
    ASSERT_NE(cut, std::string::npos);
    struct Case {
        const char* name;
        std::string left;
        // Tells a missing file from an empty one, since left is "" in both cases.
        bool present;
    };
    const Case cases[] = {
        {"the name never reached the disk", "", false},
        {"no bytes reached the disk", "", true},
        {"the text up to the last value", shipped.substr(0, cut), true},
        {"the text up to the root's end tag", shipped.substr(0, shipped.rfind("</dataRoot>")), true},
        {"the whole length in zero bytes", std::string(shipped.size(), '\0'), true},
        {"the head, then zero bytes", shipped.substr(0, cut) + std::string(shipped.size() - cut, '\0'), true},
        {"the older file the install replaced", tableFile("2.1", "older"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.present)
            storeFile("Table.xml", c.left);
        else
            testsupport::removeTree(writable.file("Table.xml"));
        {
            engine::RefPtr<Table> table = Table::create();
            EXPECT_EQ(table->value, "shipped");
            EXPECT_FLOAT_EQ(table->getCurrentDataFileVersion(), 2.2f);
            EXPECT_EQ(storedText("Table.xml"), shipped + "\n");
        }
        // The pool held the last reference, so the table is destroyed here, and the next line sees
        // the file as that release leaves it.
        engine::AutoreleasePool::current()->drain();
        EXPECT_EQ(storedText("Table.xml"), shipped + "\n") << "the release keeps the installed copy";
        EXPECT_EQ(Table::create()->value, "shipped") << "the start after takes the repaired file as it is";
    }
}
