/*
 * Checks how DataStorage reads, changes and writes its XML document, comparing keyed reads with
 * the raw text of the file. A test starts from a file stored by open() or from none, uses the
 * getters and setters, and flushes. reopen() then makes a second store, so that the checks see the
 * file and not the first store's memory. Failed writes are produced by a crash hook, which has to
 * be cleared before a write that should succeed. The release tests let the store be destroyed and
 * compare the file's text to learn whether it was written.
 */
#include "Data/DataStorage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "DataTestSupport.h"
#include "engine/Dictionary.h"
#include "engine/RefPtr.h"
#include "engine/Values.h"
#include "engine/testing/EngineTesting.h"
#include "foundation/AtomicFile.h"

namespace {

using datatest::DataTest;

class DataStorageTest : public DataTest {
protected:
    // The file is stored before create() reads it. Each call replaces the earlier content, so
    // cases in a table start from the same text.
    DataStorage* open(const std::string& text) {
        storeFile("Store.xml", text);
        return DataStorage::create("Store.xml");
    }
    // What a new run reads from the file.
    DataStorage* reopen() { return DataStorage::create("Store.xml"); }

    // A null or an object of another type becomes a marker text, so a wrong conversion fails the
    // comparison instead of crashing the test.
    static std::string text(engine::Object* object) {
        auto* string = dynamic_cast<engine::String*>(object);
        return string ? string->getString() : "<not a string>";
    }
};

// create() alone puts the file on disk, with no flush, and its root is written as an empty
// element. Reads of an unknown key give back the caller's default, or null for a dictionary.
TEST_F(DataStorageTest, MissingFileIsCreatedWithAnEmptyRootAndReadsDefaults) {
    DataStorage* store = DataStorage::create("Fresh.xml");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getXMLFilePath(), writable.file("Fresh.xml"));
    EXPECT_TRUE(store->isXMLFileExist());
    EXPECT_NE(storedText("Fresh.xml").find("<dataRoot/>"), std::string::npos) << storedText("Fresh.xml");
    EXPECT_EQ(store->getIntegerForKey("anything", 7), 7);
    EXPECT_EQ(store->getStringForKey("anything", "none"), "none");
    EXPECT_EQ(store->getDictionaryForKey("anything"), nullptr);
}

TEST_F(DataStorageTest, TypedValuesDecodeAsStoredAndTheFirstNamesakeWins) {
    DataStorage* store =
        open(datatest::dataFile("<flag>true</flag><capital>True</capital><one>1</one><yes>yes</yes>"
                                "<n>-42</n><n>99</n><huge>99999999999</huge><big>-9007199254740993</big>"
                                "<f>2.5</f><d>0.125</d><s>a <b>bold</b> word</s><empty></empty>"));
    EXPECT_TRUE(store->getBoolForKey("flag", false));
    // The default is true here, so the false can only come from the stored text. Of the values
    // tried, only lower-case "true" counts as true.
    for (const char* key : {"capital", "one", "yes"}) EXPECT_FALSE(store->getBoolForKey(key, true)) << key;
    EXPECT_EQ(store->getIntegerForKey("n", 0), -42);
    EXPECT_EQ(store->getIntegerForKey("huge", 0), INT_MAX);  // clamps instead of wrapping
    // This is one past 2^53 in size, which a double cannot hold. A read that went through a double
    // would end in 992 instead of 993.
    EXPECT_EQ(store->getLongForKey("big", 0), INT64_C(-9007199254740993));
    EXPECT_FLOAT_EQ(store->getFloatForKey("f", 0), 2.5f);
    EXPECT_DOUBLE_EQ(store->getDoubleForKey("d", 0), 0.125);
    EXPECT_EQ(store->getStringForKey("s", ""), "a bold word");  // text of the descendants too
    // An empty element counts as having no value, so the default 5 comes back and not 0.
    EXPECT_EQ(store->getIntegerForKey("empty", 5), 5);

    store->setIntegerForKey("n", 7);
    // The float is stored as text with six decimals, so 0.1234567 becomes 0.123457 and the last
    // digit is lost.
    store->setFloatForKey("f", 0.1234567f);
    EXPECT_EQ(store->getIntegerForKey("n", 0), 7);
    EXPECT_EQ(store->getStringForKey("f", ""), "0.123457");
    ASSERT_TRUE(store->flush());
    // Setting n changed only the first of the two elements, the same one that reads use. The
    // second stays in the file untouched.
    EXPECT_NE(storedText("Store.xml").find("<n>99</n>"), std::string::npos) << "later namesake kept";
}

TEST_F(DataStorageTest, ValuesRoundTripExactlyThroughTheFile) {
    // Markup characters, text that already looks like an entity, UTF-8 sequences of two, three and
    // four bytes, and a line break. The second text needs its own ampersands escaped: if "&amp;"
    // were written unchanged, it would come back as "&".
    const std::string texts[] = {
        "Fish & Chips <Deluxe>",
        "&amp; stays as typed; so does &lt;",
        "caf\xc3\xa9 \xe2\x98\x85 \xf0\x9f\x8e\xb2",
        "two\nlines",
    };
    DataStorage* store = DataStorage::create("Store.xml");
    for (size_t i = 0; i < std::size(texts); ++i)
        store->setStringForKey(("text" + std::to_string(i)).c_str(), texts[i]);
    // Five billion does not fit in 32 bits. INT64_MIN has no positive counterpart, so reading its
    // digits first and negating afterwards would not work.
    store->setLongForKey("long", INT64_C(5000000000));
    store->setLongForKey("min", INT64_MIN);
    store->setBoolForKey("flag", true);
    ASSERT_TRUE(store->flush());

    DataStorage* again = reopen();
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(again->getStringForKey(("text" + std::to_string(i)).c_str(), ""), texts[i]);
    EXPECT_EQ(again->getLongForKey("long", 0), INT64_C(5000000000));
    EXPECT_EQ(again->getLongForKey("min", 0), INT64_MIN);
    EXPECT_TRUE(again->getBoolForKey("flag", false));
}

TEST_F(DataStorageTest, KeysAndValuesThatWouldSpoilTheFileAreRefused) {
    DataStorage* store = DataStorage::create("Store.xml");
    EXPECT_FALSE(store->setValueForKey("two words", "x"));
    EXPECT_FALSE(store->setValueForKey("1st", "x"));
    EXPECT_FALSE(store->setValueForKey("bad", "\xff\xfe"));
    EXPECT_FALSE(store->setValueForKey("ctrl", "a\x01z"));
    EXPECT_FALSE(store->setValueForKey(nullptr, "x"));
    store->setStringForKey("good", "fine");
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(reopen()->getStringForKey("good", ""), "fine");
}

TEST_F(DataStorageTest, DictionaryConversionFollowsTheShapeOfTheTree) {
    // The line breaks and indents are part of the test, because whitespace between elements makes
    // text nodes, and these decide whether an element becomes a dictionary or a plain text.
    DataStorage* store =
        open(datatest::dataFile("<tree>\n"
                                "  <b>2</b>\n"
                                "  <a>1</a>\n"
                                "  <inner>\n    <x>10</x>\n    <y>20</y>\n  </inner>\n"
                                "  <tight><only>7</only></tight>\n"
                                "  <blank></blank>\n"
                                "  <emptyTree>\n  </emptyTree>\n"
                                "  <b>3</b>\n"
                                "</tree>"
                                "<textOnly>just text</textOnly><commentOnly><!-- note --></commentOnly><none/>"));

    engine::Dictionary* tree = store->getDictionaryForKey("tree");
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> order;
    // Iteration follows the order of insertion. The first b is taken out when the second arrives,
    // so b ends up last with the value 3.
    for (const auto& element : *tree) order.push_back(element.getStrKey());
    // A repeated name replaces the earlier value and moves last; an empty element adds nothing.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "inner", "tight", "emptyTree", "b"}));
    EXPECT_EQ(text(tree->objectForKey("b")), "3");
    auto* inner = dynamic_cast<engine::Dictionary*>(tree->objectForKey("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(text(inner->objectForKey("y")), "20");
    // One child node and no whitespace around it: read as the concatenated text.
    EXPECT_EQ(text(tree->objectForKey("tight")), "7");
    // Whitespace alone is one text node: read as that text.
    EXPECT_EQ(text(tree->objectForKey("emptyTree")), "\n  ");

    // An element with some content but no child elements gives an empty dictionary, whether it
    // holds text or a comment. One with no content at all gives null, just like an absent key. The
    // null checks come first because count() is called through the pointer.
    ASSERT_NE(store->getDictionaryForKey("textOnly"), nullptr);
    EXPECT_EQ(store->getDictionaryForKey("textOnly")->count(), 0u);
    ASSERT_NE(store->getDictionaryForKey("commentOnly"), nullptr);
    EXPECT_EQ(store->getDictionaryForKey("commentOnly")->count(), 0u);
    EXPECT_EQ(store->getDictionaryForKey("none"), nullptr);
    EXPECT_EQ(store->getDictionaryForKey("absent"), nullptr);
}

// Both the document in memory and the file must move together: a taken text replaces the two, a
// refused one leaves the two as they were.
TEST_F(DataStorageTest, OverwriteTakesOnlyWellFormedText) {
    const std::string old = datatest::dataFile("<v>old</v>");
    struct Case {
        const char* name;
        std::string text;
        bool taken;
    };
    // The refused texts fail in different ways: tags left open, no markup, nothing at all, or a
    // second root where XML allows one. The HTML page is refused with its html tag still open.
    const Case cases[] = {
        {"well-formed", datatest::dataFile("<v>new &amp; better</v>"), true},
        {"truncated", "<?xml version=\"1.0\"?><dataRoot><v>new</v><w>", false},
        {"not XML", "{\"status\":0,\"response\":{}}", false},
        {"empty", "", false},
        {"html error page", "<html><body>502 Bad Gateway</body>", false},
        {"two roots", "<dataRoot><v>a</v></dataRoot><dataRoot/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old file is stored afresh for each case, so a text taken earlier cannot affect the
        // next one.
        DataStorage* store = open(old);
        EXPECT_EQ(store->overwriteDataFile(c.text), c.taken);
        EXPECT_EQ(store->getStringForKey("v", ""), c.taken ? "new & better" : "old");
        if (c.taken) {
            EXPECT_EQ(storedText("Store.xml"), c.text + "\n") << "the text and one newline";
        } else {
            EXPECT_EQ(storedText("Store.xml"), old);
        }
    }
}

TEST_F(DataStorageTest, InterruptedWriteLeavesTheOldFileReadable) {
    DataStorage* store = open(datatest::dataFile("<v>old</v>"));
    // From here on writes are cut short as if the program had died in the middle. The hook is
    // global, so it is cleared before the test ends.
    engine::testing::setCrashHook([](const std::string&, const std::string&) { return true; });

    EXPECT_FALSE(store->overwriteDataFile(datatest::dataFile("<v>server</v>")));
    EXPECT_EQ(store->getStringForKey("v", ""), "old") << "the document is not replaced either";
    // The edit changes the document in memory, but its flush fails too, so a new store still reads
    // "old" from the file.
    store->setStringForKey("v", "edited");
    EXPECT_FALSE(store->flush());

    engine::testing::setCrashHook(nullptr);
    EXPECT_EQ(DataStorage::create("Store.xml")->getStringForKey("v", ""), "old");
}

TEST_F(DataStorageTest, ShippedDefaultReplacesTheFileAndAMissingOneKeepsIt) {
    DataStorage* store = open(datatest::dataFile("<v>stored</v>"));
    // Switches to assets of the test's own, where no Store.xml exists until shipFile() adds one.
    // The first load therefore finds no default and must leave the stored value alone.
    useOwnAssets();
    EXPECT_FALSE(store->loadDefaultDataFile("Store.xml"));
    EXPECT_EQ(store->getStringForKey("v", ""), "stored");

    const std::string shipped = datatest::dataFile("<v>shipped</v>");
    shipFile("Store.xml", shipped);
    EXPECT_TRUE(store->loadDefaultDataFile("Store.xml"));
    EXPECT_EQ(store->getStringForKey("v", ""), "shipped");
    // The default is also written to the file at once, with one newline added, and not just loaded
    // into memory.
    EXPECT_EQ(storedText("Store.xml"), shipped + "\n");
}

// Opening is lenient and reloading is strict. With c left open, create() still recovers a and b,
// but reloadFromFile() rejects the same text and leaves the store without a document, so reads
// fall back to their defaults.
TEST_F(DataStorageTest, DamagedFileKeepsWhatRecoveryFindsAndStrictReloadDropsIt) {
    DataStorage* store = open("<?xml version=\"1.0\"?><dataRoot><a>1</a><b>2</b><c>");
    EXPECT_EQ(store->getIntegerForKey("a", 0), 1);
    store->reloadFromFile();
    EXPECT_FALSE(store->hasDocument());
    EXPECT_EQ(store->getIntegerForKey("a", 0), 0);
    EXPECT_EQ(store->getDictionaryForKey("a"), nullptr);
    store->setStringForKey("a", "ignored");  // no document: nothing to change, no crash
    EXPECT_FALSE(store->flush());
}

}  // namespace

namespace {

// Releasing a store writes its file only when the file does not hold the document.
class DataStorageReleaseTest : public DataStorageTest {
protected:
    // Opens the stored text, lets `use` read and write, releases the store; whether the file was
    // replaced (the crash-safe writer renames a new file into place).
    bool releaseRewrites(const std::string& stored, const std::function<void(DataStorage*)>& use) {
        storeFile("Store.xml", stored);
        {
            engine::RefPtr<DataStorage> store = DataStorage::create("Store.xml");
            // Drops the pool's reference, leaving the RefPtr as the only owner. Without this the
            // store would live on past the block and the file would be compared before the release
            // had written it.
            engine::AutoreleasePool::current()->drain();
            use(store);
        }
        // A rewrite is noticed only if it changes the text, so the stored text must be one that
        // the writer would lay out differently.
        return storedText("Store.xml") != stored;
    }
};

TEST_F(DataStorageReleaseTest, OnlyAChangedDocumentIsWrittenBack) {
    // Hand-made layout that a rewrite would reformat.
    const std::string stored = datatest::dataFile("<a>1</a>  <b>two</b><tree><x>1</x></tree>");
    struct Case {
        const char* name;
        std::function<void(DataStorage*)> use;
        bool rewrites;
    };
    // Storing an equal value, flushing with nothing to write and having a key refused all leave
    // the document unchanged, so the release must not touch the file. A changed value or a new key
    // must reach it without an explicit flush.
    const Case cases[] = {
        {"read only",
         [](DataStorage* s) {
             EXPECT_EQ(s->getIntegerForKey("a", 0), 1);
             EXPECT_NE(s->getDictionaryForKey("tree"), nullptr);
         },
         false},
        {"same value stored again", [](DataStorage* s) { s->setStringForKey("b", "two"); }, false},
        {"flushed without a change", [](DataStorage* s) { EXPECT_TRUE(s->flush()); }, false},
        {"changed value", [](DataStorage* s) { s->setIntegerForKey("a", 2); }, true},
        {"new key", [](DataStorage* s) { s->setBoolForKey("c", true); }, true},
        {"refused key", [](DataStorage* s) { s->setValueForKey("not a name", "x"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(releaseRewrites(stored, c.use), c.rewrites);
    }
}

TEST_F(DataStorageReleaseTest, AChangeFlushedIsNotWrittenAgainAndALaterOneIs) {
    DataStorage* store = open(datatest::dataFile("<a>1</a>"));
    // The dirty flag is followed through two edits: a successful flush clears it, and the next
    // edit sets it again.
    store->setIntegerForKey("a", 2);
    EXPECT_TRUE(store->isDirty());
    ASSERT_TRUE(store->flush());
    EXPECT_FALSE(store->isDirty());
    store->setIntegerForKey("a", 3);
    EXPECT_TRUE(store->isDirty());
    // A failed write keeps the change waiting for the next one.
    engine::testing::setCrashHook([](const std::string&, const std::string&) { return true; });
    // The flag must survive the failed write; if it were cleared here, the second flush would have
    // nothing to do and the value 3 would never reach the file.
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(store->isDirty());
    engine::testing::setCrashHook(nullptr);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(reopen()->getIntegerForKey("a", 0), 3);
}

// A recovered document differs from its file from the start, so the store is dirty on opening,
// before any setter is called, and the release repairs the file.
TEST_F(DataStorageReleaseTest, ARecoveredDamagedFileIsWrittenBackWhole) {
    // Recovery keeps what it can; the file then holds the recovered document, well-formed.
    EXPECT_TRUE(releaseRewrites("<?xml version=\"1.0\"?><dataRoot><a>1</a><b>2</b><c>", [](DataStorage* s) {
        EXPECT_TRUE(s->isDirty());
        EXPECT_EQ(s->getIntegerForKey("b", 0), 2);
    }));
    // A clean second store shows that the file now parses without recovery.
    DataStorage* again = reopen();
    EXPECT_FALSE(again->isDirty());
    EXPECT_EQ(again->getIntegerForKey("a", 0), 1);
}

// Lookups must follow the document as it changes: a key added after loading is found, and setting
// it again updates that same entry.
TEST_F(DataStorageReleaseTest, KeyedReadsFollowReplacedDocumentsAndNewKeys) {
    DataStorage* store = open(datatest::dataFile("<k>stored</k><k>later</k>"));
    EXPECT_EQ(store->getStringForKey("k", ""), "stored");
    store->setStringForKey("fresh", "1");
    EXPECT_EQ(store->getStringForKey("fresh", ""), "1");
    store->setStringForKey("fresh", "2");
    EXPECT_EQ(store->getStringForKey("fresh", ""), "2");
    // The replacement is written to the file straight away, so the store is clean afterwards.
    // Whatever the store remembered of the old document has to go, including the fresh key that
    // was never flushed; otherwise reads could return entries of a document that no longer exists.
    ASSERT_TRUE(store->overwriteDataFile(datatest::dataFile("<k>server</k>")));
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(store->getStringForKey("k", ""), "server");
    EXPECT_EQ(store->getStringForKey("fresh", "gone"), "gone");
    store->reloadFromFile();
    EXPECT_EQ(store->getStringForKey("k", ""), "server");
}

// Adds far more keys than the file began with, then checks that the stored key and every new one
// are still found. key300 is the first name not added, so it must give the default and not a
// neighbour's value.
TEST_F(DataStorageReleaseTest, ManyNewKeysStayFoundAsTheIndexGrows) {
    DataStorage* store = open(datatest::dataFile("<k>stored</k>"));
    for (int i = 0; i < 300; ++i) store->setIntegerForKey(("key" + std::to_string(i)).c_str(), i);
    EXPECT_EQ(store->getStringForKey("k", ""), "stored");
    for (int i = 0; i < 300; ++i) EXPECT_EQ(store->getIntegerForKey(("key" + std::to_string(i)).c_str(), -1), i) << i;
    EXPECT_EQ(store->getIntegerForKey("key300", -1), -1);
    ASSERT_TRUE(store->flush());
    DataStorage* again = reopen();
    // A sample is enough for the file: steps of 37 read nine keys, from key0 to key296.
    for (int i = 0; i < 300; i += 37)
        EXPECT_EQ(again->getIntegerForKey(("key" + std::to_string(i)).c_str(), -1), i) << i;
}

}  // namespace
