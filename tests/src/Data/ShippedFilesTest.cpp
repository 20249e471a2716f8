// The data files that ship with the app: they load, carry the program's versions and describe a
// playable game.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "BingoGame/CollectionConfig.h"
#include "BingoGame/CollectionReward.h"
#include "DataTestSupport.h"
#include "engine/SettingsFile.h"

namespace {

using datatest::DataTest;

// These tests store no room text of their own, so the checks run against the shipped data.
class ShippedFilesTest : public DataTest {};

// The versions are pinned exactly, so shipping a data file with a new version means changing the
// number here as well.
TEST_F(ShippedFilesTest, FirstStartInstallsEveryShippedFile) {
    EXPECT_FLOAT_EQ(RoomsData::getInstance()->getCurrentDataFileVersion(), 8.8f);
    EXPECT_FLOAT_EQ(LevelsData::getInstance()->getCurrentDataFileVersion(), 2.2f);
    EXPECT_FLOAT_EQ(GameConfigs::getInstance()->getCurrentDataFileVersion(), 20.3f);
    for (const char* name : {"RoomData.xml", "LevelData.xml", "GameConfigs.xml"})
        EXPECT_TRUE(writable.exists(name)) << name;

    UserData* settings = UserData::getInstance();
    // The last argument is the fallback for a missing key, and each one would fail its check: 0 is
    // below 1, 0 is not above 0, and true is not false. The settings must really have been
    // written.
    EXPECT_GE(settings->getIntForKey("CurrLevel", -1, 0), 1);
    EXPECT_GT(settings->getIntForKey("NumCoins", -1, 0), 0);
    EXPECT_FALSE(settings->getBoolForKey("gameLoadFirstTime", -1, true));
}

// Walks the ids from 1 to the room count, so a gap in the ids fails at the null check. Positions
// and names are gathered in sets, where a duplicate disappears: if two of eight rooms shared a
// position, the set would hold seven.
TEST_F(ShippedFilesTest, RoomTableDescribesEightPlayableRooms) {
    const int rooms = RoomsData::getNumRooms();
    ASSERT_GE(rooms, 8);
    std::set<int> positions;
    std::set<std::string> names;
    for (int id = 1; id <= rooms; ++id) {
        SCOPED_TRACE(id);
        RoomData* room = RoomsData::getRoomData(id);
        ASSERT_NE(room, nullptr);
        positions.insert(RoomsData::getRoomOrderByID(id));
        names.insert(room->getName());
        EXPECT_FALSE(room->getDisplayName().empty());
        // The size is counted in bytes and includes the line breaks of the title.
        EXPECT_LE(room->getDisplayName().size(), 49u);
        EXPECT_GE(room->getBallInterval(), 3000) << "the server never calls faster than 3 s";
        EXPECT_GE(room->getOneCardCost(), 1);
        EXPECT_GE(room->getLevelToUnlock(), 1);
        EXPECT_LE(room->getPayoutMinNumCoin(), room->getPayoutMaxNumCoin());
        EXPECT_LE(room->getPayoutMinNumDiamond(), room->getPayoutMaxNumDiamond());
        EXPECT_GT(room->getSpecialPattern(), 0);
        EXPECT_LT(room->getSpecialPattern(), 1 << 25);
        ASSERT_NE(room->getCollectionRewards(kCollectionRewardComplete), nullptr);
        EXPECT_GT(room->getCollectionRewards(kCollectionRewardComplete)->getNumCoins(), 0);
        int count = 0;
        const _CollectionConfigStruct* items = CollectionConfig::getCollections(id, count);
        ASSERT_EQ(count, 12);
        // Twelve slots come back even for a room with fewer collectibles, so the names have to be
        // checked to know that every slot is filled.
        for (int i = 0; i < count; ++i) EXPECT_FALSE(items[i].name.empty()) << i;
        for (int tier = 0; tier < 3; ++tier) EXPECT_GT(RoomsData::getCollectibleBucketCount(id, tier), 0);
    }
    EXPECT_EQ(positions.size(), size_t(rooms)) << "every room has its own lobby position";
    EXPECT_EQ(names.size(), size_t(rooms));
    // If no room held position 1, the lookup would fall back to id 1, which the loop has shown to
    // exist, so the pointer is not null here.
    EXPECT_EQ(RoomsData::getRoomDataByRoomNum(1)->getLevelToUnlock(), 1) << "a new player can play";
}

// Levels count from 1 and the XP limit must rise strictly. Because previousXP starts at 0, the
// first level also needs a limit above 0. A level may give no boosts, but its list must exist, and
// the table as a whole has to give at least one.
TEST_F(ShippedFilesTest, LevelTableHasThirtyLevelsOrMoreThatGrow) {
    const int levels = LevelsData::getNumLevels();
    ASSERT_GE(levels, 30);
    int previousXP = 0;
    int boosts = 0;
    for (int n = 1; n <= levels; ++n) {
        SCOPED_TRACE(n);
        LevelData* level = LevelsData::getLevelData(n);
        ASSERT_NE(level, nullptr);
        EXPECT_GT(level->getMaxXP(), previousXP);
        previousXP = level->getMaxXP();
        EXPECT_GE(level->getCardLimit(), 2);
        EXPECT_LE(level->getCardLimit(), 8);
        boosts += static_cast<int>(level->getBoostReward()->count());
    }
    EXPECT_GT(boosts, 0);
}

// The fallbacks 0 and empty text would fail these checks, so a missing key cannot pass as a
// configured value.
TEST_F(ShippedFilesTest, GameConfigurationCarriesItsTuning) {
    DataStorage* config = GameConfigs::getInstance()->getDataFile();
    EXPECT_GT(config->getIntegerForKey("Network_PingInterval", 0), 0);
    EXPECT_EQ(config->getIntegerForKey("RatePrompt2_Day", 0), 5);
    EXPECT_FALSE(config->getStringForKey("Purchase_Ruby_Pile_SKU", "").empty());
    EXPECT_NE(config->getDictionaryForKey("Dailychallenge"), nullptr);
    EXPECT_NE(config->getDictionaryForKey("Gifting"), nullptr);
}

}  // namespace
