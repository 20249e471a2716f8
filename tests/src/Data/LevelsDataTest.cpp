/*
 * Checks how LevelsData turns the flat keys of LevelData.xml into one record per level, and how a
 * server file replaces those records. Each test stores a file first and then uses the static
 * getters, which answer from a shared table built from that file. ListSize alone decides how many
 * levels exist; the level keys only fill them in.
 */
#include "Data/LevelsData.h"

#include <gtest/gtest.h>

#include <string>

#include "DataTestSupport.h"
#include "engine/Values.h"

namespace {

using datatest::DataTest;

std::string levelsFile(const std::string& body) { return datatest::dataFile("<fileVersion>2.2</fileVersion>" + body); }

// Entries are keyed by the kind as decimal text, so kind 2 is looked up under "2". A result of -1
// means no integer entry exists, which keeps a missing entry apart from a stored 0.
int boostCount(LevelData* level, int kind) {
    auto* count = dynamic_cast<engine::Integer*>(level->getBoostReward()->objectForKey(std::to_string(kind)));
    return count ? count->getValue() : -1;
}

class LevelsDataTest : public DataTest {};

// Of the five boost keys of level 12, three become entries: kinds 2, 5 and 7. The Diamond count is
// 0, and MagicEgg is not the name expected for kind 2, so its 9 must not replace the 1 from Egg.
TEST_F(LevelsDataTest, LevelsAreReadFromTheirKeys) {
    storeFile("LevelData.xml", levelsFile("<ListSize>12</ListSize>"
                                          "<Level1_maxXP>100</Level1_maxXP><Level1_coinReward>150</Level1_coinReward>"
                                          "<Level1_diamondReward>5</Level1_diamondReward>"
                                          "<Level1_bonusAmtIncrease>1</Level1_bonusAmtIncrease>"
                                          "<Level1_cardLimit>2</Level1_cardLimit>"
                                          "<Level12_maxXP>5000</Level12_maxXP>"
                                          "<Level12_boostReward_2_Egg>1</Level12_boostReward_2_Egg>"
                                          "<Level12_boostReward_5_Bomb>3</Level12_boostReward_5_Bomb>"
                                          "<Level12_boostReward_0_Diamond>0</Level12_boostReward_0_Diamond>"
                                          "<Level12_boostReward_7_FreeDaub>2</Level12_boostReward_7_FreeDaub>"
                                          "<Level12_boostReward_2_MagicEgg>9</Level12_boostReward_2_MagicEgg>"));
    ASSERT_EQ(LevelsData::getNumLevels(), 12);
    LevelData* first = LevelsData::getLevelData(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getMaxXP(), 100);
    EXPECT_EQ(first->getCoinReward(), 150);
    EXPECT_EQ(first->getDiamondReward(), 5);
    EXPECT_EQ(first->getBonusAmountIncrease(), 1);
    EXPECT_EQ(first->getCardLimit(), 2);
    // Level 12's keys also begin with "Level1", so this shows that they do not leak into level 1.
    EXPECT_EQ(first->getBoostReward()->count(), 0u);

    LevelData* twelfth = LevelsData::getLevelData(12);
    ASSERT_NE(twelfth, nullptr);
    EXPECT_EQ(twelfth->getMaxXP(), 5000);
    EXPECT_EQ(boostCount(twelfth, 2), 1) << "the egg's name in the keys is \"Egg\"";
    EXPECT_EQ(boostCount(twelfth, 5), 3);
    EXPECT_EQ(boostCount(twelfth, 7), 2);
    EXPECT_EQ(boostCount(twelfth, 0), -1) << "a count of 0 adds no entry";
    EXPECT_EQ(twelfth->getBoostReward()->count(), 3u);

    LevelData* missing = LevelsData::getLevelData(5);
    ASSERT_NE(missing, nullptr) << "a level without keys is there with zeros";
    EXPECT_EQ(missing->getMaxXP(), 0);
    // Levels are numbered from 1 to ListSize inclusive, so with 12 levels both 0 and 13 give null.
    EXPECT_EQ(LevelsData::getLevelData(0), nullptr);
    EXPECT_EQ(LevelsData::getLevelData(13), nullptr);
}

// The Level1_maxXP key is present in each case, yet it creates no level without a positive
// ListSize.
TEST_F(LevelsDataTest, NoListSizeMeansNoLevels) {
    for (const char* body : {"", "<ListSize>0</ListSize>", "<ListSize>-3</ListSize>"}) {
        SCOPED_TRACE(body);
        // The getters share one table, so the one built for the previous body has to go before the
        // next file can be read.
        forgetTables();
        storeFile("LevelData.xml", levelsFile(std::string(body) + "<Level1_maxXP>9</Level1_maxXP>"));
        EXPECT_EQ(LevelsData::getNumLevels(), 0);
        EXPECT_EQ(LevelsData::getLevelData(1), nullptr);
    }
}

TEST_F(LevelsDataTest, ServerFileRebuildsTheTable) {
    storeFile("LevelData.xml", levelsFile("<ListSize>3</ListSize><Level3_maxXP>30</Level3_maxXP>"));
    LevelData* kept = LevelsData::getLevelData(3);
    // The update drops the table's old records, so this extra reference is what keeps the level 3
    // record valid until the release at the end.
    kept->retain();
    ASSERT_TRUE(LevelsData::getInstance()->updateFromServer(
        datatest::dataFile("<fileVersion>2.3</fileVersion><ListSize>2</ListSize>"
                           "<Level2_cardLimit>4</Level2_cardLimit>")));
    EXPECT_EQ(LevelsData::getNumLevels(), 2);
    EXPECT_EQ(LevelsData::getLevelData(2)->getCardLimit(), 4);
    EXPECT_EQ(LevelsData::getLevelData(3), nullptr);
    EXPECT_EQ(kept->getMaxXP(), 30) << "a record kept by its holder stays valid";
    kept->release();
}

// 2000000000 still fits a signed 32-bit integer, so the result of 1000 comes from the upper limit
// and not from a failed number conversion.
TEST_F(LevelsDataTest, AbsurdListSizeIsCut) {
    storeFile("LevelData.xml", levelsFile("<ListSize>2000000000</ListSize>"));
    EXPECT_EQ(LevelsData::getNumLevels(), 1000);
}

}  // namespace
