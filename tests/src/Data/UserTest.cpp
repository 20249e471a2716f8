// The player: every field's key, default and setter rule, the constructor, the first-time
// markers, and the progress operations (level, experience, currencies, boosts, stages,
// collections).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "App/FileLog.h"
#include "App/testing/FileLogTesting.h"
#include "BingoGame/MagicBoost.h"
#include "Data/CredentialStore.h"
#include "Data/User.h"
#include "Data/UserSettings.h"
#include "Data/testing/UserTesting.h"
#include "DataTestSupport.h"
#include "Network/NetworkLogic.h"
#include "UserFields.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Values.h"

namespace {

// 1 March 2024, 00:00:00 UTC.
constexpr int64_t kNow = 1709251200;

// What checkRow expects of a row. Floor turns negatives into 0, Always writes even an unchanged
// value, Memory has no settings key, and Secret gets only its default checked. Same, Custom and
// IdText go through the same checks: written through, not rewritten when equal, and -5 kept where
// the type allows it, apart from Level and MusicVolume, which checkRow picks out by name.
enum class Rule { Floor, Same, Always, Custom, IdText, Secret, Memory };

// A settings-store value of the field's type, read or written behind the player's back.
template <class T>
struct Stored;
// The primary template has no body, so a field of a new type does not compile until it gets a
// specialisation here.
template <>
struct Stored<int> {
    // The odd fallback -12345 makes an absent key show up as a mismatch instead of passing for a
    // written 0.
    static int get(const char* key) { return UserData::getInstance()->getIntForKey(key, -1, -12345); }
    static void put(const char* key, int v) { UserData::getInstance()->setIntForKey(key, v); }
};
template <>
struct Stored<int64_t> {
    static int64_t get(const char* key) { return UserData::getInstance()->getLongForKey(key, -1, -12345); }
    static void put(const char* key, int64_t v) { UserData::getInstance()->setLongForKey(key, v); }
};
template <>
struct Stored<bool> {
    // A bool has no spare value to stand for an absent key, so this read cannot tell a missing key
    // from one holding the fallback.
    static bool get(const char* key) { return UserData::getInstance()->getBoolForKey(key); }
    static void put(const char* key, bool v) { UserData::getInstance()->setBoolForKey(key, v); }
};
template <>
struct Stored<float> {
    static float get(const char* key) { return UserData::getInstance()->getFloatForKey(key, -1, -1.0f); }
    static void put(const char* key, float v) { UserData::getInstance()->setFloatForKey(key, v); }
};
template <>
struct Stored<std::string> {
    static std::string get(const char* key) { return UserData::getInstance()->getStringForKey(key, -1, "<none>"); }
    static void put(const char* key, const std::string& v) { UserData::getInstance()->setStringForKey(key, v); }
};
template <>
struct Stored<uint64_t> {
    // Ids are stored as decimal text. Text without leading digits reads as 0, because strtoull
    // returns 0 when it converts nothing.
    static uint64_t get(const char* key) {
        return std::strtoull(UserData::getInstance()->getStringForKey(key).c_str(), nullptr, 10);
    }
    static void put(const char* key, uint64_t v) { UserData::getInstance()->setStringForKey(key, std::to_string(v)); }
};
// Enums are stored as plain ints, so they share the int path and its -12345 fallback. A new enum
// field needs only an empty specialisation deriving from this.
template <class E>
struct StoredEnum {
    static E get(const char* key) { return static_cast<E>(Stored<int>::get(key)); }
    static void put(const char* key, E v) { Stored<int>::put(key, static_cast<int>(v)); }
};
template <>
struct Stored<_FirstPromoID> : StoredEnum<_FirstPromoID> {};
template <>
struct Stored<_EventTab> : StoredEnum<_EventTab> {};
template <>
struct Stored<_InviteTab> : StoredEnum<_InviteTab> {};
template <>
struct Stored<_MagicBoostID> : StoredEnum<_MagicBoostID> {};

// Two values of the type that differ from each other and from the default.
template <class T>
T sample(T def, int n) {
    if constexpr (std::is_same<T, bool>::value) {
        // A bool has only two values, so the second sample is the default itself; what checkRow
        // relies on is that the two samples differ.
        return n == 0 ? !def : def;
    } else if constexpr (std::is_same<T, std::string>::value) {
        return n == 0 ? "first" : "second";
    } else if constexpr (std::is_same<T, float>::value) {
        // Both values are exact in binary, so they survive storage and can be compared with plain
        // equality.
        return n == 0 ? 0.25f : 0.75f;
    } else if constexpr (std::is_enum<T>::value) {
        return static_cast<T>(n == 0 ? 2 : 3);
    } else if constexpr (std::is_same<T, int64_t>::value) {
        // Both values need more than 32 bits, so a setter or store that passes them through an int
        // loses the upper part and fails.
        return n == 0 ? (int64_t(1) << 40) + 7 : (int64_t(1) << 41) + 9;
    } else if constexpr (std::is_same<T, uint64_t>::value) {
        // The first is 2^53 + 1, which a double cannot hold; the second is above the largest
        // signed 64-bit value. A detour through either type changes the number.
        return n == 0 ? 9007199254740993ull : 18446744073709551000ull;
    } else {
        return static_cast<T>(n == 0 ? 7 : 11);
    }
}

// Turns a value of any field type into text, so that one comparison serves them all and a failure
// prints readable values, enums as their number.
template <class T>
std::string show(const T& v) {
    if constexpr (std::is_same<T, std::string>::value) {
        return v;
    } else if constexpr (std::is_enum<T>::value) {
        return std::to_string(static_cast<int>(v));
    } else {
        return std::to_string(v);
    }
}

// Fixture on a hand-driven clock that starts at kNow. Tests put their settings and tables in place
// before the first User::getCurrentUser(), because the player takes its starting values from them.
class UserTest : public datatest::DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        // Time moves only when a test calls advance(), so level-up and cleanup times can be
        // compared to the second.
        clock = engine::ManualClock::install(kNow);
    }
    void TearDown() override {
        // The player goes first, while the base fixture's surroundings still stand, and the clock
        // is put back last, so nothing torn down earlier loses its time source.
        UserTesting::purge();
        DataTest::TearDown();
        engine::Clock::set(nullptr);
    }

    // A level table with the given maxXP and card limit per level (1-based).
    void storeLevels(const std::vector<std::pair<int, int>>& levels) {
        // For {{100, 0}, {200, 3}} this gives ListSize 2, Level1_maxXP 100, Level1_cardLimit 0,
        // Level2_maxXP 200 and Level2_cardLimit 3. ListSize comes from the vector, so it cannot
        // disagree with the records.
        std::string body = "<fileVersion>2.2</fileVersion><ListSize>" + std::to_string(levels.size()) + "</ListSize>";
        for (size_t i = 0; i < levels.size(); ++i) {
            std::string n = std::to_string(i + 1);
            body += "<Level" + n + "_maxXP>" + std::to_string(levels[i].first) + "</Level" + n + "_maxXP>";
            body += "<Level" + n + "_cardLimit>" + std::to_string(levels[i].second) + "</Level" + n + "_cardLimit>";
        }
        storeFile("LevelData.xml", datatest::dataFile(body));
    }

    // The next run: the player and the settings read anew from the file.
    static void restart() {
        // Settings meant to survive have to be in the file by now, which is why tests call
        // saveFile() or flush() first. Callers then fetch the player again instead of using the
        // pointer they held.
        UserTesting::purge();
        forgetTables();
    }

    std::shared_ptr<engine::ManualClock> clock;
};

// Every row of the field list: the default on an empty store, the write-through, the floor of
// the ≥0 rows, and that a value equal to the field writes nothing (except the "always" rows).
template <class T>
void checkRow(User* user, const char* name, T (User::*get)() const, void (User::*set)(User::In<T>), const char* key,
              T def, Rule rule) {
    SCOPED_TRACE(name);
    // This has to come before any setter call, as the field still holds its default only now.
    EXPECT_EQ((user->*get)(), def) << "default";
    if (rule == Rule::Secret) return;  // the pass code has tests of its own
    const T a = sample(def, 0), b = sample(def, 1);
    (user->*set)(a);
    EXPECT_EQ((user->*get)(), a);
    // A memory row has a null key, so the store checks below would have nothing to look up.
    if (rule == Rule::Memory) {
        EXPECT_EQ(key, nullptr);
        return;
    }
    // Fatal, because the reads and writes below need a real key.
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(Stored<T>::get(key), a) << key << " written through";

    // The same value again: only the "always" rows write it.
    Stored<T>::put(key, b);
    (user->*set)(a);
    // The store was changed to b behind the player while the field still holds a. A setter that
    // writes puts a back; one that skips equal values leaves b. For an int row with samples 7 and
    // 11, an Always row reads 7 here and the others read 11.
    if (rule == Rule::Always) {
        EXPECT_EQ(Stored<T>::get(key), a) << key << " written although unchanged";
    } else {
        EXPECT_EQ(show(Stored<T>::get(key)), show(b)) << key << " rewritten although unchanged";
    }

    // Only signed numbers can take -5; bool, text and unsigned ids have no negative to try.
    if constexpr (std::is_arithmetic<T>::value && !std::is_same<T, bool>::value && std::is_signed<T>::value) {
        // Volumes out of range are neither floored nor kept, so EdgeValuesOfTheSetters covers
        // them.
        if (std::strcmp(name, "MusicVolume") == 0) return;
        (user->*set)(T(-5));
        // Level is floored at 0 whatever rule its row carries.
        bool floored = rule == Rule::Floor || std::strcmp(name, "Level") == 0;
        EXPECT_EQ((user->*get)(), floored ? T(0) : T(-5)) << "-5";
        EXPECT_EQ(Stored<T>::get(key), floored ? T(0) : T(-5)) << key << " after -5";
    } else if constexpr (std::is_enum<T>::value) {
        (user->*set)(static_cast<T>(-5));
        bool floored = rule == Rule::Floor;
        // Compared as ints, since -5 need not be a named enumerator.
        EXPECT_EQ(static_cast<int>((user->*get)()), floored ? 0 : -5) << "-5";
    }
}

// A fresh install's level-up time is the moment it starts.
template <class T>
T expectedDefault(const char* name, T def) {
    // The branch has to be decided at compile time: kNow does not convert to std::string, so a
    // plain if would not compile for the text rows.
    if constexpr (std::is_same<T, int64_t>::value) {
        if (std::strcmp(name, "LevelUpTime") == 0) return kNow;
    }
    return def;
}

// An accessor name with its settings key.
struct NamedKey {
    const char* name;
    const char* key;
};

TEST_F(UserTest, EveryFieldHasItsKeyDefaultAndRule) {
    // The player's own table holds the expected values, in order, under their keys: nothing
    // missing, nothing more.
#define NAMED_KEY(Type, Name, Key, Default, R) NamedKey{#Name, Key},
    // The same macro unfolds both lists, keeping only name and key, so they can be compared row by
    // row.
    const std::vector<NamedKey> expected = {EXPECTED_USER_FIELDS(NAMED_KEY)};
    const std::vector<NamedKey> table = {BINGO_USER_FIELDS(NAMED_KEY)};
#undef NAMED_KEY
    // Fatal, so the loop below cannot index past the end of a shorter table.
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_STREQ(table[i].name, expected[i].name) << "row " << i + 1;
        // EXPECT_STREQ takes two null pointers as equal, so memory rows without a key match, while
        // null against a text fails.
        EXPECT_STREQ(table[i].key, expected[i].key) << expected[i].name;
    }

    useOwnAssets();  // no shipped first-run settings: the defaults of the empty store
    User* user = User::getCurrentUser();
// One player serves all the rows in list order. A setter that also changes another field therefore
// affects the default check of rows further down, which matters when rows are added or moved.
#define ROW(Type, Name, Key, Default, R)                                 \
    checkRow<Type>(user, #Name, &User::get##Name, &User::set##Name, Key, \
                   expectedDefault(#Name, static_cast<Type>(Default)), Rule::R);
    EXPECTED_USER_FIELDS(ROW)
#undef ROW
}

TEST_F(UserTest, EdgeValuesOfTheSetters) {
    useOwnAssets();
    User* user = User::getCurrentUser();
    UserData* data = UserData::getInstance();
    user->setCoins(-5);
    EXPECT_EQ(user->getCoins(), 0);
    // The fallback 99 proves that a 0 was really written and not just read from a missing key.
    EXPECT_EQ(data->getIntForKey("NumCoins", -1, 99), 0) << "-5 coins write 0";
    user->setNextSpinTime(-5);
    // A spin time has no floor, unlike the coins above.
    EXPECT_EQ(user->getNextSpinTime(), -5);

    // Volumes from 0 to 1 are kept, both ends included. Anything outside becomes 0.5, not the
    // nearest end: 1.5 gives 0.5 rather than 1, and -0.1 gives 0.5 rather than 0.
    struct {
        float in;
        float out;
    } volumes[] = {{1.5f, 0.5f}, {0.0f, 0.0f}, {-0.1f, 0.5f}, {1.0f, 1.0f}, {0.3f, 0.3f}};
    for (const auto& v : volumes) {
        SCOPED_TRACE(v.in);
        user->setMusicVolume(v.in);
        EXPECT_FLOAT_EQ(user->getMusicVolume(), v.out);
        EXPECT_FLOAT_EQ(data->getFloatForKey("MusicVolume"), v.out);
        // The setter also passes the corrected volume on to the audio engine, so field, store and
        // sound agree.
        EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->getBackgroundMusicVolume(), v.out);
    }

    // The ids are decimal text.
    user->setID(9007199254740993ull);
    // 2^53 + 1 would lose its last digit in a double, so the exact text shows the id was not
    // converted through one.
    EXPECT_EQ(data->getStringForKey("UserID"), "9007199254740993");
    user->setCardLimit(5);
    user->saveFile();
    // Finding the id proves that the file was written, which gives the missing card limit below
    // its meaning.
    EXPECT_NE(storedText("UserDefault.xml").find("9007199254740993"), std::string::npos);
    EXPECT_EQ(storedText("UserDefault.xml").find("CardLimit"), std::string::npos) << "the card limit is not kept";
}

TEST_F(UserTest, FreshInstallStartsItsFirstLevelNowAndTellsTheRoomOnlyTheDevice) {
    // Without useOwnAssets() the shipped first-run settings apply, so the level, coins and boosts
    // below are theirs and not the field defaults.
    User* user = User::getCurrentUser();
    EXPECT_EQ(user->getID(), 0u);
    EXPECT_EQ(user->getLevel(), 1) << "the shipped first-run settings start at level 1";
    EXPECT_EQ(user->getCoins(), 1000);
    EXPECT_EQ(user->getLevelUpTime(), kNow);
    // The start time is written to the store as well, not just held in the field.
    EXPECT_EQ(UserData::getInstance()->getLongForKey("LevelUp_Time"), kNow);
    EXPECT_EQ(user->getTotalBoostCount(), 2 + 2 + 1 + 0 + 1 + 1 + 0 + 1) << "the shipped boost counts";
    EXPECT_EQ(user->getCardLimit(), 2);
    // Creating the player is what fills in the login data. With id 0 the login user is empty text
    // and not "0", while the device id is sent even at 0.
    const auto& login = NetworkLogic::getInstance()->getClient().getLoginData();
    EXPECT_EQ(login.getLoginUser(), ExitGames::Common::JString(""));
    EXPECT_EQ(login.getDeviceID(), ExitGames::Common::JString("0"));
}

TEST_F(UserTest, StoredAccountLogsTheRoomIn) {
    // All of this is stored before the player is first asked for, so it is there when the player
    // starts up.
    UserData* data = UserData::getInstance();
    data->setStringForKey("UserID", "4242");
    data->setLongForKey("LevelUp_Time", 1000);
    data->setIntForKey("DeviceID", 3);
    CredentialStore::get()->storePassCode("secret-pass");
    User* user = User::getCurrentUser();
    EXPECT_EQ(user->getID(), 4242u);
    EXPECT_EQ(user->getLevelUpTime(), 1000) << "a stored account keeps its level-up time";
    EXPECT_EQ(user->getPassCode(), "secret-pass");
    EXPECT_EQ(user->getDeviceID(), 3);
    // A reference and not a copy, so the device change further down is visible through it.
    const auto& login = NetworkLogic::getInstance()->getClient().getLoginData();
    EXPECT_EQ(login.getLoginUser(), ExitGames::Common::JString("4242"));
    EXPECT_EQ(login.getLoginPassword(), ExitGames::Common::JString("secret-pass"));
    EXPECT_EQ(login.getDeviceID(), ExitGames::Common::JString("3"));

    user->setDeviceID(3);
    user->setDeviceID(8);
    EXPECT_EQ(data->getIntForKey("DeviceID"), 8);
    EXPECT_EQ(login.getDeviceID(), ExitGames::Common::JString("8"));
}

TEST_F(UserTest, LastRoomAndFirstTimeMarkers) {
    // Two rooms, so the last-room ids accepted below are 1 and 2; a stored 0 or 3 is read back as
    // room 1.
    storeRooms(room("a", 1, 1) + room("b", 2, 2));
    User* user = User::getCurrentUser();
    UserData* data = UserData::getInstance();
    EXPECT_EQ(user->getLastPlayRooomID(), RoomsData::highestUnlockRoomID(false, true));
    EXPECT_EQ(data->getIntForKey("LastPlayRmID", -1, 77), -1) << "the answer is not written";
    user->setLastPlayRooomID(0);
    EXPECT_EQ(user->getLastPlayRooomID(), 1);
    user->setLastPlayRooomID(2);
    EXPECT_EQ(data->getIntForKey("LastPlayRmID"), 2);
    user->setLastPlayRooomID(3);
    EXPECT_EQ(user->getLastPlayRooomID(), 1) << "beyond the room count";

    // With false the call only asks and leaves no mark, so the next call still answers true. That
    // one passes true and marks the key, which makes the third answer false.
    EXPECT_TRUE(user->isFirstTime("EnterCollectionFirstTime", false));
    EXPECT_TRUE(user->isFirstTime("EnterCollectionFirstTime", true));
    EXPECT_FALSE(user->isFirstTime("EnterCollectionFirstTime", true));
    // No saveFile() comes before this, so marking a key must reach the file by itself.
    EXPECT_NE(storedText("UserDefault.xml").find("EnterCollectionFirstTime"), std::string::npos) << "flushed";
    user->setLevel(1);
    // At level 1 the answer is false and yet the key is marked, so it stays false at level 2. The
    // other key, first asked about at level 2, answers true.
    EXPECT_FALSE(user->isFirstTimeAfterUpdate("showBetterBoostInfoFirstTime", true));
    user->setLevel(2);
    EXPECT_FALSE(user->isFirstTimeAfterUpdate("showBetterBoostInfoFirstTime", true)) << "marked at level 1";
    EXPECT_TRUE(user->isFirstTimeAfterUpdate("ShowCollectionDetailFirstTime", true));
}

// A milestone counts when it lies above the old level and not above the new one. 2 to 12 passes
// both 3 and 10 but reports only the lower. Leaving level 1 reports level 3 only with the tutorial
// flag set, and a step down reports nothing.
TEST_F(UserTest, LevelMilestones) {
    struct {
        int from, to;
        bool tutorial;
        const char* event;
    } cases[] = {
        {1, 3, false, nullptr},
        {1, 3, true, "fv_level3_achieved"},
        {2, 3, false, "fv_level3_achieved"},
        {2, 12, false, "fv_level3_achieved"},
        {29, 31, false, "fv_level30_achieved"},
        {34, 35, false, "fv_level35_achieved"},
        {36, 40, false, nullptr},
        {5, 4, true, nullptr},
        {9, 10, true, "fv_level10_achieved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
        const char* event = User::levelMilestoneEvent(c.from, c.to, c.tutorial);
        EXPECT_STREQ(event ? event : "", c.event ? c.event : "");
    }
}

TEST_F(UserTest, LevelUpTimeRestartsOnASingleStepOnlyAndTheCardLimitFollowsTheTable) {
    // A card limit of 0 means the level sets none, and the nearest lower level that has one
    // decides.
    storeLevels({{100, 0}, {200, 3}, {300, 0}, {400, 0}, {500, 4}, {600, 0}});
    // With an account id in place the stored level-up time is kept; a fresh install would start it
    // at kNow.
    UserData::getInstance()->setStringForKey("UserID", "5");
    UserData::getInstance()->setLongForKey("LevelUp_Time", kNow - 50);
    UserData::getInstance()->setIntForKey("CurrLevel", 1);
    User* user = User::getCurrentUser();
    EXPECT_EQ(user->getCardLimit(), 2) << "no level up to 1 has a card limit";
    // Moving the clock before each step makes a restarted time differ from a kept one.
    clock->advance(10);
    user->setLevel(2);
    EXPECT_EQ(user->getLevelUpTime(), kNow + 10);
    EXPECT_EQ(user->getCardLimit(), 3);
    clock->advance(10);
    user->setLevel(4);
    EXPECT_EQ(user->getLevelUpTime(), kNow + 10) << "a jump of two keeps the time";
    EXPECT_EQ(user->getCardLimit(), 3) << "levels 4 and 3 have none: level 2's";
    user->setLevel(3);
    EXPECT_EQ(user->getLevelUpTime(), kNow + 10) << "downwards keeps the time";
    user->setLevel(6);
    // Level 6 has no limit of its own, so level 5's 4 applies.
    EXPECT_EQ(user->getCardLimit(), 4);
    user->setLevel(-3);
    // The setter floors -3 to 0 before it is stored.
    EXPECT_EQ(user->getLevel(), 0);
    EXPECT_EQ(user->getCardLimit(), 4) << "level 0 has no record: the limit stays";
    EXPECT_EQ(UserData::getInstance()->getIntForKey("CurrLevel", -1, 9), 0);
}

TEST_F(UserTest, ExperienceCarriesOverAndIsCappedAtTheLastLevel) {
    // Level 2 is the last level here, so its 200 is also the experience cap.
    storeLevels({{100, 2}, {200, 2}});
    struct {
        int add, xp, level;
        int newXP, newLevel;
    } cases[] = {
        {100, 0, 1, 0, 2},   {350, 0, 1, 200, 2}, {99, 0, 1, 99, 1}, {150, 60, 1, 110, 2},
        {500, 0, 2, 200, 2}, {10, 5, 0, 15, 0},   {10, 5, 3, 15, 3}, {-20, 5, 1, -15, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.add) + " on " + std::to_string(c.xp) + " at " + std::to_string(c.level));
        // No case expects -1, so an output the function leaves unset fails.
        int xp = -1, level = -1;
        User::getXPStatsAfterAdd(c.add, c.xp, c.level, xp, level);
        EXPECT_EQ(xp, c.newXP);
        EXPECT_EQ(level, c.newLevel);
    }

    UserData::getInstance()->setIntForKey("CurrLevel", 1);
    UserData::getInstance()->setIntForKey("CurrXP", 50);
    User* user = User::getCurrentUser();
    // 50 + 80 makes 130; level 1 takes 100, which leaves 30 at level 2.
    user->incrementXP(80);
    EXPECT_EQ(user->getLevel(), 2);
    EXPECT_EQ(user->getXP(), 30);
    EXPECT_EQ(UserData::getInstance()->getIntForKey("CurrLevel"), 2);
    EXPECT_EQ(UserData::getInstance()->getIntForKey("CurrXP"), 30);
}

TEST_F(UserTest, CurrenciesAndCountersKeepTheirFloors) {
    useOwnAssets();
    User* user = User::getCurrentUser();
    user->incrementCoins(30);
    // The result is floored, not the amount: 30 - 50 would be -20 and ends at 0.
    user->incrementCoins(-50);
    EXPECT_EQ(user->getCoins(), 0);
    user->incrementDiamonds(5);
    user->incrementRuby(2);
    user->incrementScissors(-1);
    user->incrementBonusAmount(4);
    user->incrementSpinLeft(-2);
    EXPECT_EQ(user->getDiamonds(), 5);
    EXPECT_EQ(user->getRuby(), 2);
    EXPECT_EQ(user->getScissors(), 0);
    EXPECT_EQ(user->getBonusAmount(), 4);
    EXPECT_EQ(user->getSpinLeft(), 0);
    user->decrementBoostTips();
    user->decrementVideoBonusTips();
    EXPECT_EQ(user->getBoostTipsLeft(), 0);
    // A single decrement leaves 1, so the tips on an empty store start at 2.
    EXPECT_EQ(user->getVideoBonusTipsLeft(), 1);

    user->addAdShownCount(0);
    // Saving first makes the missing key below a real finding and not just a file not yet written.
    user->saveFile();
    EXPECT_EQ(storedText("UserDefault.xml").find("AdDailyShownCount"), std::string::npos) << "0 changes nothing";
    user->addAdShownCount(2);
    user->addAdShownCount(1);
    EXPECT_EQ(user->getAdDailyShownCount(), 3);
    // One call raises both the daily and the session counter: 2 + 1 gives 3 in each.
    EXPECT_EQ(user->getAdSessionShownCount(), 3);

    // An id outside the known promos yields -1 as its end time, and the none id counts as already
    // shown.
    EXPECT_EQ(user->getFirstPromoEndTime(static_cast<_FirstPromoID>(4)), -1);
    EXPECT_TRUE(user->getFirstPromoShown(kFirstPromoNone));
    user->setFirstPromoEndTime(kFirstPromo2, -9);
    // The accessors by id and the ones named after a promo share the same field, so a value set
    // through one is read through the other, floor included.
    EXPECT_EQ(user->getFirstPromo2EndTime(), 0);
    user->setFirstPromoEndTime(kFirstPromo3, 77);
    EXPECT_EQ(user->getFirstPromoEndTime(kFirstPromo3), 77);
    user->setFirstPromoShown(kFirstPromo1, true);
    EXPECT_TRUE(user->getFirstPromo1Shown());
}

TEST_F(UserTest, BoostCountsAndTheirTotal) {
    useOwnAssets();
    User* user = User::getCurrentUser();
    EXPECT_STREQ(magicBoostKey(kMagicBoostMagicEgg), "MagicBoost_Egg");
    EXPECT_STREQ(magicBoostKey(kMagicBoostFreeDaub), "MagicBoost_FreeDaub");
    // A boost without a key has no stored count: setting it further down is ignored, its count
    // reads 0 and the total does not move.
    EXPECT_EQ(magicBoostKey(kMagicBoostToolScissors), nullptr);

    user->setBoostCount(kMagicBoostBomb, 2);
    user->setBoostCount(kMagicBoostCoin, 4);
    // The total follows each change by the difference: 2 + 4 is 6, taking 5 from the 2 bombs
    // leaves 4, three eggs make 7, and coins going from 4 to 1 bring it back to 4.
    EXPECT_EQ(user->getTotalBoostCount(), 6);
    user->decrementBoostCount(kMagicBoostBomb, 5);
    EXPECT_EQ(user->getBoostCount(kMagicBoostBomb), 0);
    EXPECT_EQ(user->getTotalBoostCount(), 4) << "the total loses only what there was";
    user->incrementBoostCount(kMagicBoostMagicEgg, 3);
    EXPECT_EQ(UserData::getInstance()->getIntForKey("MagicBoost_Egg"), 3);
    EXPECT_EQ(user->getTotalBoostCount(), 7);
    user->setBoostCount(kMagicBoostCoin, 1);
    EXPECT_EQ(user->getTotalBoostCount(), 4);
    user->setBoostCount(kMagicBoostToolScissors, 9);
    EXPECT_EQ(user->getBoostCount(kMagicBoostToolScissors), 0);
    EXPECT_EQ(user->getTotalBoostCount(), 4);

    user->saveFile();
    restart();
    EXPECT_EQ(User::getCurrentUser()->getTotalBoostCount(), 4) << "the total is rebuilt from the stored counts";
}

TEST_F(UserTest, CollectionCountersOfKnownRoomsOnly) {
    // Rooms 1 and 2 exist. Room 3 is unknown, so its counters are dropped; in room 2, number 11 is
    // accepted and 12 is not.
    storeRooms(room("a", 1, 1) + room("b", 2, 2));
    User* user = User::getCurrentUser();
    user->setCollectionCount(2, 3);
    user->setCollection(2, 11, 5);
    user->setCollection(2, 12, 6);
    user->setCollectionCount(3, 1);
    EXPECT_EQ(UserData::getInstance()->getIntForKey("Room2_collectionCount"), 3);
    EXPECT_EQ(UserData::getInstance()->getIntForKey("Room2_collection_11"), 5);
    EXPECT_EQ(user->getCollection(2, 12), 0);
    EXPECT_EQ(user->getCollectionCount(3), 0);
    user->saveFile();
    // The refused counters must be absent from the file too, not merely read back as 0.
    EXPECT_EQ(storedText("UserDefault.xml").find("Room2_collection_12"), std::string::npos);
    EXPECT_EQ(storedText("UserDefault.xml").find("Room3_"), std::string::npos);
    user->setCollectionLastVisitCount(2);
    // The call takes no number: it remembers the room's current collection count, which is 3.
    EXPECT_EQ(user->getCollectionLastVisitCount(2), 3);
}

TEST_F(UserTest, ARestartKeepsEveryField) {
    useOwnAssets();
    User* user = User::getCurrentUser();
// Memory rows are left out because they are not stored and cannot survive a restart.
#define SET(Type, Name, Key, Default, R) \
    if (Rule::R != Rule::Memory) user->set##Name(sample(static_cast<Type>(Default), 0));
    EXPECTED_USER_FIELDS(SET)
#undef SET
    user->setDeviceID(6);
    // Set after the rows of the table, so that no row's setter can change these values afterwards.
    user->setLastPlayRooomID(1);
    user->setBoostCount(kMagicBoostElectric, 4);
    user->addCoinBought(12);
    user->saveFile();

    restart();
    user = User::getCurrentUser();
// Each field must still hold its own sample after all the other setters have run, so a setter that
// disturbs another row's field fails here as well.
#define CHECK(Type, Name, Key, Default, R)                                                        \
    if (Rule::R != Rule::Memory) {                                                                \
        EXPECT_EQ(show(user->get##Name()), show(sample(static_cast<Type>(Default), 0))) << #Name; \
    }
    EXPECTED_USER_FIELDS(CHECK)
#undef CHECK
    EXPECT_EQ(user->getDeviceID(), 6);
    EXPECT_EQ(user->getLastPlayRooomID(), 1);
    EXPECT_EQ(user->getBoostCount(kMagicBoostElectric), 4);
    EXPECT_EQ(user->getTotalBoostCount(), 4);
    EXPECT_EQ(user->getCoinBought(), 12);
}

// The old "UserPass" form moves into the credential store once: 32 characters are unscrambled
// with the offsets setting, other lengths are taken as they are; "UserPass" is blanked, and the
// next run reads the same code from the store, which only the user can read.
TEST_F(UserTest, OldPassCodeMovesIntoTheCredentialStore) {
    // Offsets 1, 2, 3, ... 32.
    std::string offsets;
    // Two hex digits per character, 64 in all: "01", "02", up to "0a" for 10 and "20" for 32.
    for (int i = 1; i <= 32; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", i);
        offsets += pair;
    }
    kLegacyPassCodeOffsets.set(offsets);
    const std::string plain32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    std::string scrambled32 = plain32;
    // Scrambling adds the offset to each character, so A + 1 is B, B + 2 is D and C + 3 is F. The
    // highest result is Z + 26, which is 116 and still plain ASCII.
    for (size_t i = 0; i < 32; ++i) scrambled32[i] = static_cast<char>(static_cast<unsigned char>(plain32[i]) + i + 1);
    // Checks the test's own scrambling before anything depends on it.
    ASSERT_EQ(scrambled32.substr(0, 3), "BDF");
    // One character either side of 32, the only length that is unscrambled.
    const std::string plain31(31, 'q'), plain33(33, 'r');

    struct {
        std::string stored, expected;
    } cases[] = {{plain31, plain31}, {scrambled32, plain32}, {plain33, plain33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.size());
        // Removes the code kept by the previous case, so each case starts with only the old form
        // to go by.
        std::remove(FileCredentialStore::path().c_str());
        UserData::getInstance()->setStringForKey("UserPass", c.stored);
        // The restart reads from the file, so the old form has to be there first.
        UserData::getInstance()->flush();
        restart();
        EXPECT_EQ(User::getCurrentUser()->getPassCode(), c.expected);
        EXPECT_EQ(UserData::getInstance()->getStringForKey("UserPass", -1, "<none>"), "");
        EXPECT_EQ(storedText("UserDefault.xml").find(c.expected), std::string::npos) << "not in the settings file";
        struct stat st {};
        ASSERT_EQ(::stat(FileCredentialStore::path().c_str(), &st), 0);
        // The mask drops the file type bits and keeps the permissions; 0600 lets only the owner
        // read and write.
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        // The old form is blank by now, so this time the code can come only from the credential
        // store.
        restart();
        EXPECT_EQ(User::getCurrentUser()->getPassCode(), c.expected) << "the next run";
    }
    // Puts the offsets setting back so that later tests do not inherit this one.
    kLegacyPassCodeOffsets.reset();

    User* user = User::getCurrentUser();
    user->setPassCode("changed");
    // No save comes between the change and the restart, so setPassCode() must have stored the code
    // itself.
    restart();
    EXPECT_EQ(User::getCurrentUser()->getPassCode(), "changed");
    User::getCurrentUser()->saveFile();
    EXPECT_EQ(storedText("UserDefault.xml").find("changed"), std::string::npos) << "never in the settings file";
}

// The player keeps the error log's last removal time; a log opened before the player existed is
// judged again by the stored time once the player plugs itself in.
TEST_F(UserTest, ThePlayerKeepsTheErrorLogsCleanupTime) {
    // Exactly one interval ago, which tests the boundary: a cleanup is due once the full interval
    // has passed, not only after it.
    UserData::getInstance()->setLongForKey("FileLog_LastCleanup", kNow - FileLog::kCleanupInterval);
    UserData::getInstance()->flush();
    storeFile("error.log", "old line\n");
    // This opens the log while no player exists to supply the stored time, so the old content is
    // kept for now.
    FileLog::log("before the player");
    EXPECT_NE(storedText("error.log").find("old line"), std::string::npos) << "no stored time known yet";

    User* user = User::getCurrentUser();
    // Creating the player was enough to trigger the removal, as nothing has been logged since; the
    // new time is the clock's kNow.
    EXPECT_EQ(user->getFileLogLastCleanupTime(), kNow) << "removed: 30 days to the second";
    FileLog::log("after the player");
    EXPECT_EQ(storedText("error.log").find("old line"), std::string::npos);
    EXPECT_NE(storedText("error.log").find("after the player"), std::string::npos);
    EXPECT_NE(storedText("UserDefault.xml").find(std::to_string(kNow)), std::string::npos) << "saved";
    // Drops the log opened here so that the next test does not start with it.
    FileLogTesting::destroyInstance();
}

TEST_F(UserTest, BoughtAmountsFloorAtZeroAndIgnoreAZeroDelta) {
    // Each case pairs an adder with its getter and key, so all four amounts go through the same
    // steps.
    struct Case {
        void (User::*add)(int);
        int (User::*get)() const;
        const char* key;
    } cases[] = {
        {&User::addRubyBought, &User::getRubyBought, "TrackRubyBought"},
        {&User::addCoinBought, &User::getCoinBought, "TrackCoinBought"},
        {&User::addDiamondBought, &User::getDiamondBought, "TrackDiamondBought"},
        {&User::addBoostBought, &User::getBoostBought, "TrackBoostBought"},
    };
    User* user = User::getCurrentUser();
    UserData* data = UserData::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        (user->*c.add)(0);
        user->saveFile();
        // Each case has its own key, so the writes of earlier cases cannot disturb this check.
        EXPECT_EQ(storedText("UserDefault.xml").find(c.key), std::string::npos) << "a delta of 0 writes nothing";
        (user->*c.add)(40);
        (user->*c.add)(-15);
        // 40 - 15 leaves 25; taking another 100 would give -75 and is floored to 0, in the field
        // and in the store.
        EXPECT_EQ((user->*c.get)(), 25);
        (user->*c.add)(-100);
        EXPECT_EQ((user->*c.get)(), 0);
        EXPECT_EQ(data->getIntForKey(c.key), 0);
    }
}

}  // namespace
