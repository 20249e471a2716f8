/*
 * Drives the key-value store through its settings file and compares what a getter answers, what
 * the settings layer underneath holds and what text lies on disk. The fixture lays its files
 * before the store is first asked for, because the first getInstance is where the shipped defaults
 * are copied in or left out. A value goes from a setter into the cache and the settings layer, and
 * reaches the disk on flush. Tests of persistence therefore flush and then call nextRun, so that
 * the later reads come from the file and not from the cache.
 */
#include "Data/UserData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "DataTestSupport.h"
#include "engine/SettingsFile.h"
#include "engine/Values.h"
#include "engine/testing/EngineTesting.h"
#include "foundation/AtomicFile.h"

namespace {

using datatest::DataTest;

const char* kSettings = "UserDefault.xml";

std::string settingsFile(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>" + body + "</userDefaultRoot>\n";
}

class UserDataTest : public DataTest {
protected:
    // room takes a name, an id and a place counted from 0, so id 2 with place 0 opens the lobby. A
    // test that needs other files replaces these before its first getInstance call.
    void SetUp() override {
        DataTest::SetUp();
        // Lobby order: position 1 holds room 2, position 2 room 3, position 3 room 1.
        storeRooms(room("a", 1, 2) + room("b", 2, 0) + room("c", 3, 1));
        // A settings file from an earlier run: the first-run copy is done.
        storeFile(kSettings, settingsFile("<gameLoadFirstTime>false</gameLoadFirstTime>"));
    }

    // The store as the next run of the game finds it.
    UserData* nextRun() {
        // Without this step the cache would answer and the reads would prove nothing about the
        // file. Unflushed changes do not survive it, so callers flush first and go on with the
        // returned pointer.
        forgetTables();
        return UserData::getInstance();
    }
};

TEST_F(UserDataTest, RoomNumbersScopeKeysByTheRoomsId) {
    struct Case {
        int roomNum;
        const char* key;
    };
    // -1 leaves the key unscoped. 1 to 3 are lobby positions turned into room ids, and numbers
    // outside the lobby, here 0, 4 and -5, fall back to room 1.
    const Case cases[] = {
        {-1, "numGoalFinish"},      {1, "Room2_numGoalFinish"}, {2, "Room3_numGoalFinish"},  {3, "Room1_numGoalFinish"},
        {0, "Room1_numGoalFinish"}, {4, "Room1_numGoalFinish"}, {-5, "Room1_numGoalFinish"},
    };
    UserData* store = UserData::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roomNum);
        EXPECT_EQ(UserData::roomKey("numGoalFinish", c.roomNum), c.key);
    }
    // Setters take the value before the room, getters the room before the default. The 4 lands
    // under Room2_numGoalFinish and the 9 under the plain key, so position 2 (Room3_) still
    // answers with its default.
    store->setIntForKey("numGoalFinish", 4, 1);
    store->setIntForKey("numGoalFinish", 9, -1);
    EXPECT_EQ(engine::SettingsFile::getInstance()->getIntegerForKey("Room2_numGoalFinish", 0), 4);
    EXPECT_EQ(store->getIntForKey("numGoalFinish", 1, 0), 4);
    EXPECT_EQ(store->getIntForKey("numGoalFinish", -1, 0), 9);
    EXPECT_EQ(store->getIntForKey("numGoalFinish", 2, 0), 0);
}

TEST_F(UserDataTest, RoomKeysAreCutTo49Characters) {
    // Uncut, the key would have 6 + 60 = 66 characters. The cut comes off the end, so the room
    // prefix and 43 of the k's remain.
    std::string longKey(60, 'k');
    std::string final = UserData::roomKey(longKey.c_str(), 1);
    EXPECT_EQ(final.size(), 49u);
    EXPECT_EQ(final.substr(0, 6), "Room2_");
}

TEST_F(UserDataTest, SixtyFourBitValuesSurviveFlushAndANewRun) {
    // None of these fits 32 bits, and INT64_MAX would not survive a detour through double.
    const int64_t values[] = {INT64_C(5000000000), INT64_C(-5000000000), INT64_MAX, INT64_MIN, INT64_C(1700000000123)};
    UserData* store = UserData::getInstance();
    for (size_t i = 0; i < std::size(values); ++i)
        store->setLongForKey(("long" + std::to_string(i)).c_str(), values[i]);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(store->getLongForKey(("long" + std::to_string(i)).c_str(), -1, 0), values[i]);
    ASSERT_TRUE(store->flush());

    UserData* again = nextRun();
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(again->getLongForKey(("long" + std::to_string(i)).c_str(), -1, 0), values[i]);
    EXPECT_NE(storedText(kSettings).find("<long3>-9223372036854775808</long3>"), std::string::npos);
}

TEST_F(UserDataTest, CacheKeepsTheValuesAsStoredForTheirType) {
    UserData* store = UserData::getInstance();
    // The cache holds the rounded 0.123457, not the float passed in. The two lie further apart
    // than the 4 ULPs EXPECT_FLOAT_EQ allows, so an unrounded value would fail.
    store->setFloatForKey("volume", 0.1234567f);
    EXPECT_FLOAT_EQ(store->getFloatForKey("volume", -1, 0), 0.123457f);

    store->addToCache("flag", engine::Integer::create(2));
    EXPECT_FALSE(store->getBoolForKey("flag", -1, true)) << "only the integer 1 is true";
    store->addToCache("flag", engine::Integer::create(1));
    EXPECT_TRUE(store->getBoolForKey("flag", -1, false));

    // A default read from the file is cached, so a later read with another default keeps it.
    EXPECT_EQ(store->getIntForKey("absent", -1, 3), 3);
    EXPECT_EQ(store->getIntForKey("absent", -1, 8), 3);

    // The cache answers before the file.
    engine::SettingsFile::getInstance()->setIntegerForKey("coins", 50);
    store->setIntForKey("coins", 10);
    // This bypasses the store, so its cache (10) and the settings layer (99) disagree until
    // getIntFromFile reads the key.
    engine::SettingsFile::getInstance()->setIntegerForKey("coins", 99);
    EXPECT_EQ(store->getIntForKey("coins", -1, 0), 10);
    EXPECT_EQ(store->getIntFromFile("coins", 0), 99);
    EXPECT_EQ(store->getIntForKey("coins", -1, 0), 99) << "a file read refreshes the cache";
}

TEST_F(UserDataTest, AddIntFloorsAtZero) {
    UserData* store = UserData::getInstance();
    store->setIntForKey("count", 3, 2);
    store->addIntForKey("count", 4, 2);
    EXPECT_EQ(store->getIntForKey("count", 2, 0), 7);
    // 7 - 10 = -3 is stored as 0. The default of -1 tells a stored 0 from a missing key.
    store->addIntForKey("count", -10, 2);
    EXPECT_EQ(store->getIntForKey("count", 2, -1), 0);
    // A missing key counts as 0, and 0 - 1 is floored, so a 0 is written.
    store->addIntForKey("fresh", -1);
    EXPECT_EQ(store->getIntForKey("fresh", -1, -1), 0);
}

TEST_F(UserDataTest, StringsWithMarkupAndNonAsciiTextRoundTrip) {
    // The ampersand and the less-than sign must be escaped in XML, and the trailing bytes are a
    // two-byte and a three-byte UTF-8 character.
    const std::string name = "Tom & Jerry <3 \xc3\xbc\xe2\x82\xac";
    UserData::getInstance()->setStringForKey("NickName", name);
    ASSERT_TRUE(UserData::getInstance()->flush());
    EXPECT_EQ(nextRun()->getStringForKey("NickName", -1, ""), name);
}

TEST_F(UserDataTest, FirstRunLaysTheShippedDefaultsOnce) {
    // The fixture's file carries the flag that stops the copy, so it has to go before the first
    // getInstance.
    testsupport::removeTree(writable.file(kSettings));
    shipFile("UserData.xml", settingsFile("<NumCoins>1000</NumCoins><CurrLevel>1</CurrLevel>"));

    UserData* store = UserData::getInstance();
    EXPECT_EQ(store->getIntForKey("NumCoins", -1, 0), 1000);
    EXPECT_FALSE(store->getBoolForKey("gameLoadFirstTime", -1, true));
    const std::string text = storedText(kSettings);
    EXPECT_NE(text.find("<NumCoins>1000</NumCoins>"), std::string::npos) << text;
    EXPECT_NE(text.find("<gameLoadFirstTime>false</gameLoadFirstTime>\n</userDefaultRoot>"), std::string::npos)
        << "the flag is appended last: " << text;

    store->setIntForKey("NumCoins", 250);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(nextRun()->getIntForKey("NumCoins", -1, 0), 250) << "the copy is not made again";
}

TEST_F(UserDataTest, EarlierInstallWithoutTheFlagGetsTheDefaultsOnce) {
    // Replaces the fixture's file with one that lacks the flag, so the stored 5 gives way to the
    // shipped 1000.
    storeFile(kSettings, settingsFile("<NumCoins>5</NumCoins>"));
    shipFile("UserData.xml", settingsFile("<NumCoins>1000</NumCoins>"));
    EXPECT_EQ(UserData::getInstance()->getIntForKey("NumCoins", -1, 0), 1000);
}

TEST_F(UserDataTest, MissingShippedDefaultsKeepTheSettings) {
    storeFile(kSettings, settingsFile("<NumCoins>5</NumCoins>"));
    useOwnAssets();  // no xml/UserData.xml
    UserData* store = UserData::getInstance();
    EXPECT_EQ(store->getIntForKey("NumCoins", -1, 0), 5);
    // With a default of true, reading false shows that the flag was stored even though there was
    // nothing to copy.
    EXPECT_FALSE(nextRun()->getBoolForKey("gameLoadFirstTime", -1, true));
}

TEST_F(UserDataTest, InterruptedSettingsWriteLeavesTheOldFileReadable) {
    UserData* store = UserData::getInstance();
    store->setIntForKey("NumCoins", 100);
    ASSERT_TRUE(store->flush());

    // While the hook is set, flush fails and the 200 never replaces the 100 on disk. The check
    // before its removal is an EXPECT, so a failure there cannot leave the hook installed for
    // later tests.
    engine::testing::setCrashHook([](const std::string&, const std::string&) { return true; });
    store->setIntForKey("NumCoins", 200);
    EXPECT_FALSE(store->flush());
    engine::testing::setCrashHook(nullptr);

    EXPECT_EQ(nextRun()->getIntForKey("NumCoins", -1, 0), 100);
}

TEST_F(UserDataTest, SettingsFileReloadDropsUnflushedChanges) {
    engine::SettingsFile* settings = engine::SettingsFile::getInstance();
    settings->setLongForKey("big", INT64_C(8000000000));
    ASSERT_TRUE(settings->flush());
    // Not flushed, so the reload puts the stored 8000000000 back. A null key, below, just yields
    // the default.
    settings->setLongForKey("big", 1);
    settings->reloadFromFile();
    EXPECT_EQ(settings->getLongForKey("big", 0), INT64_C(8000000000));
    EXPECT_EQ(settings->getLongForKey(nullptr, 42), 42);
}

}  // namespace
