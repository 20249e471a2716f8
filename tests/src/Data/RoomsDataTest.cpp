/*
 * Checks the room table from XML text to the values, titles, sprites and collection settings that
 * callers get back. Each table test first passes room text to storeRooms, which replaces the table
 * behind the static RoomsData lookups, so a lookup means nothing until that call is made. Loading
 * the same text also fills CollectionConfig, and CollectionManager's buckets are checked against
 * both. Ids and lobby positions are separate numberings that both start at 1, while the position
 * written in the room text starts at 0. Many checks pin what a bad id, a missing key or an empty
 * file gives, because callers depend on those fallbacks.
 */
#include "Data/RoomsData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BingoGame/CollectionConfig.h"
#include "BingoGame/CollectionManager.h"
#include "BingoGame/CollectionReward.h"
#include "DataTestSupport.h"
#include "engine/BitmapLabel.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Values.h"

namespace {

using datatest::DataTest;

// Copies an engine array into a vector so that a whole list can be compared in one check. A null
// array gives an empty vector, so a test that must tell null from empty has to check the pointer
// itself. An element that is not an Integer becomes -999, which keeps its place in the list and
// makes the comparison fail visibly.
std::vector<int> integers(engine::Array* array) {
    std::vector<int> values;
    if (!array) return values;
    for (engine::Object* object : *array) {
        auto* value = dynamic_cast<engine::Integer*>(object);
        values.push_back(value ? value->getValue() : -999);
    }
    return values;
}

// Adds nothing to DataTest; it gives these tests their own suite name.
class RoomsDataTest : public DataTest {};

// The third argument of room is the lobby position counted from 0, and lookups count from 1. Room
// 1 is stored with 2 and so stands at position 3, room 2 with 0 at position 1, and room 3 with 1
// at position 2. No id equals its position, so a lookup that mixed up the two would fail here.
TEST_F(RoomsDataTest, LobbyOrderMapsPositionsAndIdsBothWays) {
    storeRooms(room("first", 1, 2, "<name>beach</name>") + room("second", 2, 0, "<name>farm</name>") +
               room("third", 3, 1, "<name>candy</name>"));
    // An assertion and not an expectation: the lines below dereference a room pointer, so the test
    // has to stop if the table did not load.
    ASSERT_EQ(RoomsData::getNumRooms(), 3);
    EXPECT_EQ(RoomsData::getRoomIDByRoomNum(1), 2);
    EXPECT_EQ(RoomsData::getRoomIDByRoomNum(2), 3);
    EXPECT_EQ(RoomsData::getRoomIDByRoomNum(3), 1);
    EXPECT_EQ(RoomsData::getRoomOrderByID(2), 1);
    EXPECT_EQ(RoomsData::getRoomOrderByID(1), 3);
    EXPECT_EQ(RoomsData::getRoomNameByRoomNum(1), "farm");
    EXPECT_EQ(RoomsData::getRoomDataByRoomNum(2)->getName(), "candy");
    // Position 3 leads to id 1, whose name is beach, and that name becomes the folder in front of
    // the file name. An empty file name gives an empty result, not a bare folder.
    EXPECT_EQ(RoomsData::getSpriteNameByRoomNum(3, "cardDecor1.png"), "beach/cardDecor1.png");
    EXPECT_EQ(RoomsData::getSpriteNameByRoomNum(3, ""), "");

    // These are zero, a negative number and one past the last of three rooms. Id and position
    // lookups answer 1 for them, whereas lookups by id give null or empty text. An answer of 1
    // therefore does not prove that the number asked for was valid.
    for (int outside : {0, -2, 4}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(RoomsData::getRoomIDByRoomNum(outside), 1);
        EXPECT_EQ(RoomsData::getRoomOrderByID(outside), 1);
        EXPECT_EQ(RoomsData::getRoomData(outside), nullptr);
        EXPECT_EQ(RoomsData::getRoomName(outside), "");
        EXPECT_EQ(RoomsData::getRoomDisplayName(outside), "");
    }
    EXPECT_EQ(RoomsData::getRoomDataByRoomNum(0)->getID(), 1) << "position 0 falls back to room 1";
}

// Gives nearly every key a value of its own, so a getter that reads a neighbouring key is likely
// to be caught. The title and its sizes and offsets sit inside the nested display element, the
// other values directly in the room.
TEST_F(RoomsDataTest, RoomValuesAreReadFromTheirKeys) {
    storeRooms(room("r", 1, 0,
                    "<name>pirate</name>"
                    "<display>\n<title>Pirate\nCove</title><s1>34</s1><x1>1.5</x1><y1>16</y1>"
                    "<s2>19</s2><x2>-2</x2><y2>-14</y2>\n</display>"
                    "<artdownload>true</artdownload><musicdownload>TRUE</musicdownload>"
                    "<payoutRank>1.6</payoutRank><payoutMinNumDiamond>2</payoutMinNumDiamond>"
                    "<payoutMaxNumDiamond>6</payoutMaxNumDiamond><payoutMinNumCoin>120</payoutMinNumCoin>"
                    "<payoutMaxNumCoin>340</payoutMaxNumCoin><oneCardCost>4</oneCardCost>"
                    "<specialPattern>4329604</specialPattern><levelToUnlock>10</levelToUnlock>"
                    "<multiRoomDecor>true</multiRoomDecor><numCoinsPerBoost>50</numCoinsPerBoost>"
                    "<numDiamondsPerBoost>2</numDiamondsPerBoost><numXPPerDaub>3</numXPPerDaub>"
                    "<maxItemsPerEgg>4</maxItemsPerEgg><autoDaubCost>3</autoDaubCost>"
                    "<ballInterval>4500</ballInterval><blackout>true</blackout>"));
    RoomData* r = RoomsData::getRoomData(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getName(), "pirate");
    EXPECT_EQ(r->getDisplayName(), "Pirate\nCove");
    // The stored title keeps its line break, which separates the lines of the title node. This
    // variant puts a space in its place for text that has to stay on one line.
    EXPECT_EQ(RoomsData::getRoomDisplayNameNoNewLine(1), "Pirate Cove");
    EXPECT_FLOAT_EQ(r->getDisplayNameSize1(), 34);
    EXPECT_FLOAT_EQ(r->getDisplayNamePos1().x, 1.5f);
    EXPECT_FLOAT_EQ(r->getDisplayNameSize2(), 19);
    EXPECT_FLOAT_EQ(r->getDisplayNamePos2().y, -14);
    EXPECT_TRUE(r->getArtAssetDownloadable());
    EXPECT_FALSE(r->getMusicDownloadable()) << "only \"true\" is true";
    EXPECT_FLOAT_EQ(r->getPayoutRank(), 1.6f);
    EXPECT_EQ(r->getPayoutMinNumDiamond(), 2);
    EXPECT_EQ(r->getPayoutMaxNumDiamond(), 6);
    EXPECT_EQ(r->getPayoutMinNumCoin(), 120);
    EXPECT_EQ(r->getPayoutMaxNumCoin(), 340);
    EXPECT_EQ(r->getOneCardCost(), 4);
    EXPECT_EQ(r->getSpecialPattern(), 4329604);
    EXPECT_EQ(r->getLevelToUnlock(), 10);
    EXPECT_TRUE(r->getMultiRoomDecor());
    EXPECT_EQ(r->getNumCoinsPerBoost(), 50);
    EXPECT_EQ(r->getNumDiamondsPerBoost(), 2);
    EXPECT_EQ(r->getNumXPPerDaub(), 3);
    EXPECT_EQ(r->getMaxItemsPerEgg(), 4);
    // With one card the price is the stored autoDaubCost itself. The card formula applies to other
    // card counts.
    EXPECT_EQ(r->getAutoDaubCost(1), 3);
    EXPECT_EQ(r->getBallInterval(), 4500);
    EXPECT_TRUE(r->getBlackout());
}

// For one card the cost is the stored value, here 9, whatever the card costs. Otherwise it is card
// cost times cards up to 4, and above 4 only half of the excess is added. For 5 x 2 the product is
// 10, so the cost is 4 + 6 / 2 = 7; for 11 x 2 it is 22, giving 4 + 18 / 2 = 13. No cards cost 0.
// Each product above 4 in the table is even, so the rounding of an odd excess is not pinned.
TEST_F(RoomsDataTest, AutoDaubCostGrowsHalfAsFastAboveFour) {
    RoomData* room = RoomData::create(1);
    room->setAutoDaubCost(9);
    struct Case {
        int oneCardCost, cards, cost;
    };
    const Case cases[] = {
        {2, 1, 9}, {100, 1, 9}, {2, 2, 4},   {2, 4, 6}, {1, 3, 3}, {1, 4, 4},
        {5, 2, 7}, {11, 1, 9},  {11, 2, 13}, {3, 4, 8}, {1, 0, 0}, {1, 8, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.oneCardCost << " x " << c.cards);
        room->setOneCardCost(c.oneCardCost);
        EXPECT_EQ(room->getAutoDaubCost(c.cards), c.cost);
    }
    // Two to the power 30 times 8 is 2 to the power 33, which does not fit in a 32-bit int, and
    // half of it does not fit either. Only the sign is checked, so the exact capped value stays
    // open.
    room->setOneCardCost(1 << 30);
    EXPECT_GT(room->getAutoDaubCost(8), 0) << "a huge cost does not wrap";
}

// A run of spaces and commas counts as one separator, so "2, 2,5" gives three numbers and no empty
// ones between them. Order and duplicates are kept, and a piece that is not a number reads as 0.
TEST_F(RoomsDataTest, BoostListsSplitAtSpacesAndCommas) {
    struct Case {
        const char* text;
        std::vector<int> boosts;
        // True where the parser must return null and not an empty array. It needs a field of its
        // own because integers turns both into an empty vector.
        bool null;
    };
    const Case cases[] = {
        {"2, 2,5", {2, 2, 5}, false},
        {"7", {7}, false},
        {"1 3  4", {1, 3, 4}, false},
        {",,", {}, true},
        {" , ", {}, true},
        {"", {}, true},
        {"x,3", {0, 3}, false},
        {"-1,12", {-1, 12}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::Array* list = parseBoostList(c.text);
        EXPECT_EQ(list == nullptr, c.null);
        EXPECT_EQ(integers(list), c.boosts);
    }
}

// The number of rooms listed sets the table size, so four rooms allow the ids 1 to 4. Ids 0, 7 and
// -1 fall outside and are dropped, but they still count in getNumRooms. Code that walks the ids up
// to that count must therefore expect null rooms.
TEST_F(RoomsDataTest, RoomWithAnIdOutsideTheTableIsSkipped) {
    storeRooms(room("zero", 0, 0, "<name>zero</name>") + room("good", 2, 1, "<name>good</name>") +
               room("far", 7, 2, "<name>far</name>") + room("neg", -1, 3));
    ASSERT_EQ(RoomsData::getNumRooms(), 4);
    EXPECT_EQ(RoomsData::getRoomName(2), "good");
    EXPECT_EQ(RoomsData::getRoomData(1), nullptr) << "no room took id 1";
    EXPECT_EQ(RoomsData::getRoomData(4), nullptr);
    EXPECT_EQ(RoomsData::getRoomIDByRoomNum(2), 2);
    EXPECT_EQ(RoomsData::getRoomIDByRoomNum(1), 1) << "a position no room took";
    // The room that asked for position 3 was dropped, so the position falls back to id 1. No room
    // has that id either, and the result is null, which means the fallback does not guarantee a
    // room.
    EXPECT_EQ(RoomsData::getRoomDataByRoomNum(3), nullptr);
    EXPECT_EQ(RoomsData::highestUnlockRoomNum(false, false), 1);
    EXPECT_EQ(CollectionConfig::getCollectionBackground(1), "default_collection_background");
    EXPECT_EQ(quiet.contains("has id 7 outside 1 to 4"), true);
}

// Two rooms are listed, so id 99 is out of range. The update still succeeds, the new version is
// recorded and the valid room is usable: one bad entry does not reject the whole file.
TEST_F(RoomsDataTest, ServerRoomTableWithABadIdIsTakenWithoutThatRoom) {
    storeRooms(room("a", 1, 0));
    ASSERT_EQ(RoomsData::getNumRooms(), 1);
    EXPECT_TRUE(RoomsData::getInstance()->updateFromServer(
        datatest::dataFile("<fileVersion>9.0</fileVersion><Rooms>" + room("a", 1, 1, "<name>a</name>") +
                           room("b", 99, 0, "<name>b</name>") + "</Rooms>")));
    EXPECT_FLOAT_EQ(RoomsData::getInstance()->getCurrentDataFileVersion(), 9.0f);
    EXPECT_EQ(RoomsData::getNumRooms(), 2);
    EXPECT_EQ(RoomsData::getRoomName(1), "a");
    EXPECT_EQ(RoomsData::getRoomData(2), nullptr);
}

// A display element may carry sizes without a title. The missing title reads as empty text and
// does not stop the size beside it from being read.
TEST_F(RoomsDataTest, DisplayWithoutTitleReadsAsEmptyText) {
    storeRooms(room("a", 1, 0, "<display>\n<s1>30</s1>\n</display>"));
    EXPECT_EQ(RoomsData::getRoomDisplayName(1), "");
    EXPECT_FLOAT_EQ(RoomsData::getRoomData(1)->getDisplayNameSize1(), 30);
}

// One room's text feeds three places: the rewards and bucket counts in RoomData, the collectibles
// and background parts in CollectionConfig, and the buckets that CollectionManager builds from
// both. Room b leaves out nearly all of it to show the defaults.
TEST_F(RoomsDataTest, CollectionsFillTheRoomAndTheCollectionConfiguration) {
    storeRooms(room("a", 1, 0,
                    "<name>farm</name>"
                    "<t1_collectionCoin>300</t1_collectionCoin><t1_collectionBoost>1, 1</t1_collectionBoost>"
                    "<t3_collectionRuby>2</t3_collectionRuby>"
                    "<complete_collectionDiamond>60</complete_collectionDiamond>"
                    "<complete_collectionBonus>2</complete_collectionBonus>"
                    "<complete_collectionBoost>,</complete_collectionBoost>"
                    "<t1_bucketCount>3</t1_bucketCount><t2_bucketCount>2</t2_bucketCount>"
                    "<t3_bucketCount>1</t3_bucketCount>"
                    "<collections>\n"
                    "<c0><t>0</t><name>Egg</name><img>egg.png</img><x>10</x><y>20</y><z>3</z><s>0.5</s></c0>\n"
                    "<c1><t>1</t><name>Corn</name><img>corn.png</img><icon>corn_icon.png</icon></c1>\n"
                    "<c2><t>2</t><name>Old</name></c2>\n"
                    "<c2><t>2</t><name>Golden Egg</name></c2>\n"
                    "</collections>"
                    "<collection_default_bg>false</collection_default_bg>"
                    "<collection_bg>\n<p0><img>sky.png</img><x>480</x><y>320</y><z>1</z><s>2</s></p0>\n"
                    "<p1>\n<x>5</x>\n</p1>\n</collection_bg>") +
               room("b", 2, 1, "<name>candy</name><collection_default_bg>false</collection_default_bg>"));

    RoomData* a = RoomsData::getRoomData(1);
    ASSERT_NE(a->getCollectionRewards(), nullptr);
    // There are five rewards even though the text gives values for only three of them. A reward
    // without keys still exists, so callers can index it by kind.
    EXPECT_EQ(a->getCollectionRewards()->count(), 5u);
    CollectionReward* t1 = a->getCollectionRewards(kCollectionRewardT1);
    EXPECT_EQ(t1->getRewardType(), 0);
    EXPECT_EQ(t1->getNumCoins(), 300);
    EXPECT_EQ(integers(t1->getBoosts()), (std::vector<int>{1, 1}));
    EXPECT_EQ(t1->getCollectionID(), -1);
    EXPECT_EQ(a->getCollectionRewards(kCollectionRewardT3)->getNumRuby(), 2);
    CollectionReward* complete = a->getCollectionRewards(kCollectionRewardComplete);
    EXPECT_EQ(complete->getRewardType(), 4);
    EXPECT_EQ(complete->getNumDiamonds(), 60);
    EXPECT_EQ(complete->getBonusIncrease(), 2);
    // The text for this list is a lone comma, which holds no number, so the list is null just as
    // it is for a reward without the key.
    EXPECT_EQ(complete->getBoosts(), nullptr);
    EXPECT_EQ(a->getCollectionRewards(kCollectionRewardSame3)->getBoosts(), nullptr);
    EXPECT_EQ(a->getCollectionRewards(5), nullptr);
    EXPECT_EQ(a->getCollectionRewards(-1), nullptr);
    // The second argument is the tier counted from 0, while the keys count from 1: tier 0 reads
    // t1_bucketCount and tier 2 reads t3_bucketCount. An unknown tier or room gives 0.
    EXPECT_EQ(RoomsData::getCollectibleBucketCount(1, 0), 3);
    EXPECT_EQ(RoomsData::getCollectibleBucketCount(1, 2), 1);
    EXPECT_EQ(RoomsData::getCollectibleBucketCount(1, 3), 0);
    EXPECT_EQ(RoomsData::getCollectibleBucketCount(9, 0), 0);

    int count = 0;
    const _CollectionConfigStruct* items = CollectionConfig::getCollections(1, count);
    ASSERT_NE(items, nullptr);
    // The count is the fixed number of slots in a room, not the number of collectibles in the
    // text. Only three slots are filled here, so a caller has to recognise an unused slot by its
    // empty name.
    ASSERT_EQ(count, 12);
    EXPECT_EQ(items[0].name, "Egg");
    EXPECT_EQ(items[0].icon, "egg.png") << "the icon falls back to the image";
    EXPECT_FLOAT_EQ(items[0].position.y, 20);
    EXPECT_EQ(items[0].zOrder, 3);
    EXPECT_FLOAT_EQ(items[0].scale, 0.5f);
    EXPECT_EQ(items[1].icon, "corn_icon.png");
    EXPECT_FLOAT_EQ(items[1].scale, 0) << "no \"s\": scale 0";
    EXPECT_EQ(items[2].name, "Golden Egg") << "a namesake replaces the earlier collectible";
    EXPECT_EQ(items[3].name, "") << "and the room has one collectible fewer";
    // A slot that was never filled keeps the default scale of 1, unlike a collectible that was
    // read without a scale, which gets 0.
    EXPECT_FLOAT_EQ(items[3].scale, 1.0f);

    const _CollectionBaseSetupConfigStruct* parts = CollectionConfig::getCollectionBaseSetup(1, count);
    // Here the count does follow the text: two parts are listed and two come back. A part without
    // an image still takes its slot.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(parts[0].image, "sky.png");
    EXPECT_FLOAT_EQ(parts[0].scale, 2);
    EXPECT_EQ(parts[1].image, "");
    EXPECT_FLOAT_EQ(parts[1].position.x, 5);
    EXPECT_FALSE(CollectionConfig::isCollectionBackgroundDefault(1));
    EXPECT_EQ(CollectionConfig::getCollectionBackground(1), "farm_collection_background");
    // Without "collection_bg" the flag is not used: room 2 keeps the default background.
    EXPECT_TRUE(CollectionConfig::isCollectionBackgroundDefault(2));
    EXPECT_EQ(CollectionConfig::getCollectionBackground(2), "default_collection_background");
    // Room 3 does not exist, so the flag is false, although the background name for a missing room
    // is the default one. The flag alone cannot tell a custom background from a missing room.
    EXPECT_FALSE(CollectionConfig::isCollectionBackgroundDefault(3));
    EXPECT_EQ(CollectionConfig::getCollectionBackground(0), "default_collection_background");

    // Nothing owned yet: each collectible is in the bucket its tier's count of times.
    EXPECT_EQ(integers(CollectionManager::getInstance()->getCollectibleBucket(1)),
              (std::vector<int>{3, 2, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
    // Room 2 exists but sets no bucket counts, so its twelve entries are 0. Null is kept for a
    // room that is not in the table. In room 1 the unused slots have tier 0, which is why they
    // show 3 like the first collectible.
    EXPECT_EQ(integers(CollectionManager::getInstance()->getCollectibleBucket(2)), std::vector<int>(12, 0));
    EXPECT_EQ(CollectionManager::getInstance()->getCollectibleBucket(3), nullptr);
}

// Works on CollectionConfig directly, without room text. Both resets size it for two rooms, which
// makes rooms 1 and 2 and slots 0 to 11 valid. The writes to rooms 0 and 3 and to slots 12 and -1
// must be dropped without touching a neighbour.
TEST_F(RoomsDataTest, CollectionConfigurationIgnoresSlotsOutOfRange) {
    CollectionConfig::resetCollectionConfig(2);
    CollectionConfig::resetCollectionBaseConfig(2);
    _CollectionConfigStruct entry;
    entry.name = "x";
    // An untouched slot has tier 0, so a tier of 2 shows whether a write went through.
    entry.tier = 2;
    CollectionConfig::setCollectionConfig(0, 0, entry);
    CollectionConfig::setCollectionConfig(3, 0, entry);
    CollectionConfig::setCollectionConfig(1, 12, entry);
    CollectionConfig::setCollectionConfig(1, -1, entry);
    CollectionConfig::setCollectionConfig(2, 11, entry);
    EXPECT_EQ(CollectionConfig::checkCollectibleTier(2, 11), 2);
    EXPECT_EQ(CollectionConfig::checkCollectibleTier(1, 0), 0);
    EXPECT_EQ(CollectionConfig::checkCollectibleTier(3, 0), 0);

    // A count of zero or less is ignored together with its flag, so room 1 keeps the default
    // background although false is passed.
    CollectionConfig::setCollectionBaseConfigCount(1, 0, false);
    CollectionConfig::setCollectionBaseConfigCount(1, -4, false);
    EXPECT_TRUE(CollectionConfig::isCollectionBackgroundDefault(1));
    // The count comes before the parts because it decides which part indexes are valid. With a
    // count of 1, index 1 is dropped and index 0 is stored.
    CollectionConfig::setCollectionBaseConfigCount(2, 1, false);
    _CollectionBaseSetupConfigStruct part;
    part.image = "p.png";
    CollectionConfig::setCollectionBaseConfig(2, 1, part);
    CollectionConfig::setCollectionBaseConfig(2, 0, part);
    int count = 0;
    const _CollectionBaseSetupConfigStruct* parts = CollectionConfig::getCollectionBaseSetup(2, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(parts[0].image, "p.png");
}

// Rooms 1 and 2 need level 0 and are open, while room 3 needs level 5, so the highest open
// position is 2. With the second argument true, a room whose art has to be downloaded counts only
// when that art is present, which moves the answer back to 1.
TEST_F(RoomsDataTest, HighestUnlockedRoomFollowsTheLevelAndTheAssets) {
    // No level is stored: the player's level reads 0.
    storeRooms(room("a", 1, 0, "<levelToUnlock>0</levelToUnlock>") +
               room("b", 2, 1, "<levelToUnlock>0</levelToUnlock><artdownload>true</artdownload>") +
               room("c", 3, 2, "<levelToUnlock>5</levelToUnlock>"));
    EXPECT_EQ(RoomsData::highestUnlockRoomNum(false, false), 2);
    EXPECT_EQ(RoomsData::highestUnlockRoomNum(false, true), 1) << "room 2's art is not there";
    EXPECT_EQ(RoomsData::highestUnlockRoomNum(true, false), 2) << "no event is live";
    EXPECT_EQ(RoomsData::highestUnlockRoomID(false, false), 2);
}

// Position 1 is returned even though its room is locked too, so the result does not prove that the
// player may enter.
TEST_F(RoomsDataTest, AllRoomsLockedGivesTheFirstPosition) {
    storeRooms(room("a", 1, 0, "<levelToUnlock>5</levelToUnlock>") +
               room("b", 2, 1, "<levelToUnlock>5</levelToUnlock>"));
    EXPECT_EQ(RoomsData::highestUnlockRoomNum(false, false), 1);
}

// An update without a Rooms element is accepted and clears the earlier table and its collections;
// old rooms do not linger. The id and position lookups still answer 1, so the room pointer has to
// be checked before use.
TEST_F(RoomsDataTest, FileWithoutRoomsGivesAnEmptyTable) {
    storeRooms(room("a", 1, 0, "<name>a</name>"));
    ASSERT_EQ(RoomsData::getNumRooms(), 1);
    ASSERT_TRUE(RoomsData::getInstance()->updateFromServer(datatest::dataFile("<fileVersion>9.0</fileVersion>")));
    EXPECT_EQ(RoomsData::getNumRooms(), 0);
    EXPECT_EQ(RoomsData::getRoomIDByRoomNum(1), 1);
    EXPECT_EQ(RoomsData::getRoomOrderByID(1), 1);
    EXPECT_EQ(RoomsData::getRoomData(1), nullptr);
    EXPECT_EQ(RoomsData::highestUnlockRoomNum(false, false), 1);
    int count = -1;
    EXPECT_EQ(CollectionConfig::getCollections(1, count), nullptr);
    EXPECT_EQ(CollectionManager::getInstance()->getCollectibleBucket(1), nullptr);
}

}  // namespace

namespace {

// Returns the label of one title line, or null if that child is another kind of node. The title
// must not be null and the index must be below its child count, so the tests assert both first.
engine::BitmapLabel* titleLine(engine::Node* title, unsigned index) {
    return dynamic_cast<engine::BitmapLabel*>(title->getChildren()->objectAtIndex(index));
}

// The title is split at its line breaks, one label for each line. The first line uses s1, x1 and
// y1; all later lines share s2, x2 and y2, so the second and third get the same size and position.
TEST_F(RoomsDataTest, TitleNodeHasOneLabelPerLineInTheFontOfItsSize) {
    storeRooms(room("a", 1, 0,
                    "<display>\n<title>Winter\nWonder\nLand</title><s1>20</s1><x1>0</x1><y1>16</y1>"
                    "<s2>19</s2><x2>3</x2><y2>-14</y2>\n</display>") +
               room("b", 2, 1, "<display>\n<title>Beach</title><s1>39</s1>\n</display>"));
    engine::Node* title = RoomsData::getRoomDisplayNameSprite(1);
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->getChildrenCount(), 3u);
    engine::BitmapLabel* first = titleLine(title, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getString(), "Winter");
    EXPECT_EQ(first->getFntFile(), "fonts/Grobold39-whiteOutline.fnt");
    // Size 20 is drawn with the 39 font scaled down to 20 / 39, about 0.51. Sizes 19 and 39 match
    // a font exactly and keep scale 1.
    EXPECT_FLOAT_EQ(first->getScale(), 20.0f / 39.0f);
    EXPECT_FLOAT_EQ(first->getPosition().y, 16);
    for (unsigned line : {1u, 2u}) {
        engine::BitmapLabel* later = titleLine(title, line);
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(later->getFntFile(), "fonts/Grobold19-whiteOutline.fnt");
        EXPECT_FLOAT_EQ(later->getScale(), 1.0f);
        EXPECT_FLOAT_EQ(later->getPosition().x, 3);
        EXPECT_FLOAT_EQ(later->getPosition().y, -14);
    }
    EXPECT_EQ(titleLine(title, 2)->getString(), "Land");

    engine::Node* single = RoomsData::getRoomDisplayNameSprite(2);
    ASSERT_NE(single, nullptr);
    ASSERT_EQ(single->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(titleLine(single, 0)->getScale(), 1.0f);

    // With two rooms, 0 and 3 are outside the table. The result is null and not the title of room
    // 1, unlike the room lookup by position.
    EXPECT_EQ(RoomsData::getRoomDisplayNameSprite(0), nullptr);
    EXPECT_EQ(RoomsData::getRoomDisplayNameSprite(3), nullptr);
}

// A sprite is found through the frame cache under the room name, a slash and the file name, so the
// frame has to be registered under that full name before the lookups. A missing frame, an unnamed
// room or a null file name gives null or empty text instead of a sprite from another room.
TEST_F(RoomsDataTest, RoomSpritesComeFromTheRoomsFrames) {
    storeRooms(room("a", 1, 0, "<name>beach</name>") + room("b", 2, 1));
    engine::SpriteFrame* frame = engine::SpriteFrame::create("Images/Common/empty.png", engine::Rect(0, 0, 2, 2));
    ASSERT_NE(frame, nullptr);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, "beach/cardDecor1.png");
    EXPECT_NE(RoomsData::getSpriteByRoomNum(1, "cardDecor1.png"), nullptr);
    EXPECT_NE(RoomsData::getSpriteByRoomName("beach", "cardDecor1.png"), nullptr);
    EXPECT_EQ(RoomsData::getSpriteByRoomNum(1, "no_such_frame.png"), nullptr);
    EXPECT_EQ(RoomsData::getSpriteByRoomNum(2, "cardDecor1.png"), nullptr) << "a room without a name";
    EXPECT_EQ(RoomsData::getSpriteNameByRoomName("", "x.png"), "");
    EXPECT_EQ(RoomsData::getSpriteNameByRoomName("beach", nullptr), "");
}

}  // namespace
