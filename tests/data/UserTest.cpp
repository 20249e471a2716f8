// The player's account id, level, platform player ids and bought amounts: read from the settings
// store when the player is first asked for, written through by the setters.
#include <gtest/gtest.h>

#include "Data/User.h"
#include "DataTestSupport.h"

namespace {

// The suite adds nothing of its own to the shared data fixture; it only gives these tests their
// name.
class UserTest : public datatest::DataTest {};

TEST_F(UserTest, FreshStoreGivesTheDefaults) {
    User* user = User::getCurrentUser();
    EXPECT_EQ(user->getID(), 0u);
    // The level is the one number here that does not start at 0.
    EXPECT_EQ(user->getLevel(), 1) << "the shipped first-run settings start at level 1";
    EXPECT_EQ(user->getPlatformPlayerID(), "");
    EXPECT_EQ(user->getPlatformPlayerID_Ignore(), "");
    EXPECT_EQ(user->getRubyBought(), 0);
    EXPECT_EQ(user->getCoinBought(), 0);
    EXPECT_EQ(user->getDiamondBought(), 0);
    EXPECT_EQ(user->getBoostBought(), 0);
}

TEST_F(UserTest, StoredValuesAreReadOnFirstUse) {
    UserData* data = UserData::getInstance();
    // This is the largest unsigned 64-bit number. It does not fit a signed one, so the id is
    // stored as text and must be parsed as unsigned.
    data->setStringForKey("UserID", "18446744073709551615");
    data->setIntForKey("CurrLevel", 12);
    data->setStringForKey("PlatformPlayerID", "a@example.com");
    data->setStringForKey("PlatformPlayerID_Ignore", "b@example.com");
    data->setIntForKey("TrackCoinBought", 30);
    // The player is asked for only after the values are stored; asking earlier would read the
    // store without them.
    User* user = User::getCurrentUser();
    EXPECT_EQ(user->getID(), UINT64_MAX);
    EXPECT_EQ(user->getLevel(), 12);
    EXPECT_EQ(user->getPlatformPlayerID(), "a@example.com");
    EXPECT_EQ(user->getPlatformPlayerID_Ignore(), "b@example.com");
    EXPECT_EQ(user->getCoinBought(), 30);
}

TEST_F(UserTest, SettersWriteThroughAsDecimalText) {
    User* user = User::getCurrentUser();
    // This is 2^53 + 1, the first whole number a double cannot hold. An id that passed through one
    // would come out ending in 992 instead of 993.
    user->setID(9007199254740993ull);
    user->setPlatformPlayerID("p@example.com");
    user->setPlatformPlayerID_Ignore("q@example.com");
    UserData* data = UserData::getInstance();
    // The setters reach the store at once, before any save.
    EXPECT_EQ(data->getStringForKey("UserID"), "9007199254740993");
    EXPECT_EQ(data->getStringForKey("PlatformPlayerID"), "p@example.com");
    EXPECT_EQ(data->getStringForKey("PlatformPlayerID_Ignore"), "q@example.com");
    // The file's text is checked next, so the store has to be written out first.
    user->saveFile();
    EXPECT_NE(storedText("UserDefault.xml").find("9007199254740993"), std::string::npos);
}

// Each counter runs the same steps: 0 + 40 - 15 gives 25, and 25 - 100 would be -75 but stops at
// 0.
TEST_F(UserTest, BoughtAmountsFloorAtZeroAndIgnoreAZeroDelta) {
    // Pairs each counter's methods with its store key, so one loop covers them all and a method
    // tied to the wrong key shows up.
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
        // Saving first makes the check meaningful: a key that had been written but not yet saved
        // would be missing from the file too.
        user->saveFile();
        // Earlier rounds have stored their own keys by now, but none of those contains this one.
        EXPECT_EQ(storedText("UserDefault.xml").find(c.key), std::string::npos)
            << "a delta of 0 writes nothing";
        (user->*c.add)(40);
        (user->*c.add)(-15);
        EXPECT_EQ((user->*c.get)(), 25);
        (user->*c.add)(-100);
        EXPECT_EQ((user->*c.get)(), 0);
        // The stored amount must be floored as well, or the negative one would come back when the
        // store is next read.
        EXPECT_EQ(data->getIntForKey(c.key), 0);
    }
}

}  // namespace
