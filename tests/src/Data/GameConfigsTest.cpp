// The game configuration: what each reading fills, the lookups over its records, and the
// replacement of its containers by the next reading.
#include "Data/GameConfigs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "BingoGame/MagicBoost.h"
#include "BingoGame/RewardType.h"
#include "Data/User.h"
#include "DataTestSupport.h"
#include "Network/NetworkLogic.h"
#include "Web/WebSettings.h"
#include "engine/Clock.h"
#include "engine/RefPtr.h"
#include "engine/Values.h"

namespace {

using datatest::dataFile;
using datatest::DataTest;

// A stored configuration at the program's version (so it is kept) with the given elements.
std::string configFile(const std::string& body) { return dataFile("<fileVersion>20.3</fileVersion>" + body); }

// The value goes in as raw markup, so the caller must escape it: "Hot &amp;amp; new" is written
// escaped and later read back as "Hot &amp; new". The same property lets a value hold further
// elements.
std::string element(const std::string& key, const std::string& value) {
    return "<" + key + ">" + value + "</" + key + ">";
}

// Chosen for plain int arguments, including a literal 0. Times held in 64 bits are turned into
// text by the callers instead, so they take the other overload and are never narrowed to int.
std::string element(const std::string& key, int value) { return element(key, std::to_string(value)); }

// Two ways lead into the configuration. load() goes through the stored file and the first
// getInstance() call, while reload() hands text to the existing object. Tests about values that
// are kept or replaced need the second, because it works on an object that already holds a first
// reading.
class GameConfigsTest : public DataTest {
protected:
    // The configuration read from a stored file with these elements.
    GameConfigs* load(const std::string& body) {
        // The file has to be in place before getInstance(), since the singleton reads it when it
        // is created. SetUp has forgotten the tables, so the first load() in a test gets a new
        // object. A test that calls load() again must call forgetTables() in between, or it would
        // get the object already made.
        storeFile("GameConfigs.xml", configFile(body));
        return GameConfigs::getInstance();
    }
    // The configuration read again from the server's text.
    void reload(const std::string& body) {
        // ASSERT_TRUE returns from this helper alone. If the update is refused, the failure is
        // recorded here and the calling test goes on with the values of the reading before.
        ASSERT_TRUE(GameConfigs::getInstance()->updateFromServer(configFile(body)));
    }

    // Trophy thresholds for the six stages, stage n in room n.
    static std::string eventStages(const std::vector<int>& trophies) {
        // Element i of the vector describes stage i + 1. For {10, 20} the result holds
        // Event_Stage1_Trophy 10 with Event_Stage1_RoomID 1, then Event_Stage2_Trophy 20 with
        // Event_Stage2_RoomID 2. Because room and stage numbers agree, a test can tell from roomID
        // that it got the right stage.
        std::string body;
        for (size_t i = 0; i < trophies.size(); ++i) {
            const std::string stem = "Event_Stage" + std::to_string(i + 1) + "_";
            body += element(stem + "Trophy", trophies[i]) + element(stem + "RoomID", int(i + 1));
        }
        return body;
    }
    // Builds the invitation stages for a key prefix, "Invite" or "Joined". The reward number is
    // ten times the stage number, so stage 4 gives 40 and a reward read from the wrong stage shows
    // up at once. The reward type is 2 throughout.
    static std::string inviteStages(const std::string& prefix, const std::vector<int>& friends) {
        std::string body;
        for (size_t i = 0; i < friends.size(); ++i) {
            const std::string stem = prefix + "_Stage" + std::to_string(i + 1) + "_";
            body += element(stem + "Friends", friends[i]) + element(stem + "Rewards_Type", 2) +
                    element(stem + "Rewards_Num", int(10 * (i + 1)));
        }
        return body;
    }
};

// Gives -999 for a null dictionary, a missing key or a value that is not an Integer. A plain 0
// would not do as the fallback, because 0 is the real default of the integer purchase keys.
int intEntry(engine::Dictionary* dictionary, const std::string& key) {
    auto* value = dictionary ? dynamic_cast<engine::Integer*>(dictionary->objectForKey(key)) : nullptr;
    return value ? value->getValue() : -999;
}

std::string textEntry(engine::Dictionary* dictionary, const std::string& key) {
    auto* value = dictionary ? dynamic_cast<engine::String*>(dictionary->objectForKey(key)) : nullptr;
    return value ? value->getString() : "<none>";
}

// --- A file with nothing but its version ---

TEST_F(GameConfigsTest, EmptyFileHoldsEveryPurchaseKeyAtItsDefault) {
    // Nothing but the version element is stored, so the values seen below come from the defaults
    // that the reading fills in, not from the file.
    GameConfigs* configs = load("");
    engine::Dictionary* purchases = configs->getPurchaseData();
    ASSERT_NE(purchases, nullptr);
    EXPECT_EQ(purchases->count(), 299u);
    // Entries are counted by type, and an entry that is neither Integer nor String is counted
    // nowhere. Since 239 + 60 = 299, the two totals together show that no such entry exists.
    int integers = 0, texts = 0;
    for (const engine::DictElement& entry : *purchases) {
        if (auto* value = dynamic_cast<engine::Integer*>(entry.getObject())) {
            ++integers;
            EXPECT_EQ(value->getValue(), 0) << entry.getStrKey();
        } else if (auto* text = dynamic_cast<engine::String*>(entry.getObject())) {
            ++texts;
            EXPECT_EQ(text->getString(), "") << entry.getStrKey();
        }
    }
    EXPECT_EQ(integers, 239);
    EXPECT_EQ(texts, 60);
    EXPECT_EQ(textEntry(purchases, "Purchase_Ruby_Pile_SKU"), "");
    EXPECT_EQ(intEntry(purchases, "Purchase_Ruby_Pile_Quantity"), 0);
    // The boost sizes do not all carry the same keys. InGame has no BetterBoost entry, not even a
    // default one, so a lookup gives null, while Vault has the entry although the file says
    // nothing about it.
    EXPECT_EQ(purchases->objectForKey("Purchase_Boost_InGame_BetterBoost"), nullptr);
    EXPECT_NE(purchases->objectForKey("Purchase_Boost_Vault_BetterBoost"), nullptr);
}

TEST_F(GameConfigsTest, EmptyFileGivesZeroWheelJackpotsAndNoDiamondGifts) {
    GameConfigs* configs = load("");
    ASSERT_NE(configs->getSpinData(), nullptr);
    // The wheel has its twelve slots even when the file names none, so code that indexes slots 0
    // to 11 finds an object in each.
    ASSERT_EQ(configs->getSpinData()->count(), 12u);
    for (engine::Object* object : *configs->getSpinData()) {
        // The cast checks that the array holds the expected record type. The assertion after it
        // has to stop the test on null, because the next lines dereference the result.
        auto* slot = dynamic_cast<SpinConfig*>(object);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getSpinItem(), 0);
        EXPECT_EQ(slot->getItemAmount(), 0);
        EXPECT_EQ(slot->getItemProp(), 0);
    }
    ASSERT_NE(configs->getJackpotData(), nullptr);
    ASSERT_EQ(configs->getJackpotData()->count(), 3u);
    for (engine::Object* object : *configs->getJackpotData()) {
        auto* jackpot = dynamic_cast<JackpotConfig*>(object);
        ASSERT_NE(jackpot, nullptr);
        EXPECT_EQ(jackpot->getRewardType(), 0);
        EXPECT_EQ(jackpot->getJackpotAmount(), 0);
        EXPECT_EQ(jackpot->getJackpotProp(), 0);
    }
    ASSERT_NE(configs->getMysteryGiftData(), nullptr);
    EXPECT_EQ(configs->getMysteryGiftData()->count(), 0u);
    // The two gift lists differ when absent from the file: the mystery list is an empty array, the
    // diamond list is a null pointer. A caller has to check the diamond list for null before
    // walking it.
    EXPECT_EQ(configs->getDiamondGiftData(), nullptr);
    ASSERT_NE(configs->getMagicEggData(), nullptr);
    EXPECT_EQ(configs->getMagicEggData()->getCoinsPerBoost(), 0);
    EXPECT_EQ(configs->getMagicEggData()->getCollectionProp(), 0);
    EXPECT_EQ(configs->skuList, nullptr) << "no \"Sku_List\": no list";
}

// With no dictionary in the file, the flag is false and the level is 1. The getter is checked as
// well as the fields because it combines the flag with the player's level.
TEST_F(GameConfigsTest, EmptyFileTurnsDailyChallengesOffAtLevelOne) {
    GameConfigs* configs = load("");
    EXPECT_FALSE(configs->dailychallengeEnabled);
    EXPECT_EQ(configs->dailychallengeLevel, 1);
    EXPECT_FALSE(configs->getDailychallengeEnable());
}

TEST_F(GameConfigsTest, EmptyFileGivesSixEmptyStagesAndEightPlusEightInvitationStages) {
    GameConfigs* configs = load("");
    ASSERT_NE(configs->eventInfo.stages, nullptr);
    ASSERT_EQ(configs->eventInfo.stages->count(), 6u);
    for (int n = 1; n <= 6; ++n) {
        // Stages are looked up by number, starting at 1, not by array index. The same numbering is
        // stored in stageNum, which is compared here to show that lookup and record agree.
        EventStage* stage = configs->getEventStage(n);
        ASSERT_NE(stage, nullptr) << n;
        EXPECT_EQ(stage->stageNum, n);
        EXPECT_EQ(stage->trophy, 0);
        EXPECT_EQ(stage->roomID, 1);
    }
    // All six thresholds are 0, so a count of 0 has already reached every one of them and the
    // lookup lands on the last stage. An unfilled event therefore reads as stage 6, not as stage
    // 1.
    for (int count : {0, 1, 50, 1000}) EXPECT_EQ(EventStage::getStageByTrophyCount(count), 6) << count;
    // These defaults are not 0: a missing room ID becomes 1, and a missing rank requirement
    // becomes 5.
    EXPECT_EQ(configs->eventInfo.unlockRoomID, 1);
    EXPECT_EQ(configs->eventInfo.trophyRankRequirement, 5);
    EXPECT_EQ(configs->simpleEventInfo.roomID, 1);

    ASSERT_NE(configs->inviteEventInfo.invitedStages, nullptr);
    ASSERT_NE(configs->inviteEventInfo.joinedStages, nullptr);
    EXPECT_EQ(configs->inviteEventInfo.invitedStages->count(), 8u);
    EXPECT_EQ(configs->inviteEventInfo.joinedStages->count(), 8u);
    for (int n = 1; n <= 8; ++n) {
        ASSERT_NE(configs->getFriendInvitedStage(n), nullptr);
        ASSERT_NE(configs->getFriendJoinedStage(n), nullptr);
        EXPECT_EQ(configs->getFriendInvitedStage(n)->stageNum, n);
        EXPECT_EQ(configs->getFriendJoinedStage(n)->stageNum, n);
    }
    // The static counts must agree with the lengths of the lists built by the reading, since
    // callers may loop from 1 to the count and look up each stage by number.
    EXPECT_EQ(GameConfigs::getNumEventStages(), 6);
    EXPECT_EQ(GameConfigs::getNumFriendInvitedStages(), 8);
    EXPECT_EQ(GameConfigs::getNumFriendJoinedStages(), 8);
}

// --- Keys and order ---

TEST_F(GameConfigsTest, PurchaseKeysComeInFamilyOrder) {
    // Walking the dictionary gives the keys in the order they were added, so fixed positions can
    // be checked. Adding or removing a key in one family moves the positions of all later keys,
    // and the numbers below must then move with it.
    engine::Dictionary* purchases = load("")->getPurchaseData();
    std::vector<std::string> keys;
    for (const engine::DictElement& entry : *purchases) keys.push_back(entry.getStrKey());
    ASSERT_EQ(keys.size(), 299u);
    EXPECT_EQ(keys[0], "Purchase_Ruby_Pile_Quantity");
    EXPECT_EQ(keys[2], "Purchase_Ruby_Pile_SKU");
    // Eleven sizes with five keys each fill positions 0 to 54, so the ruby family ends here and
    // the coin family starts at 55.
    EXPECT_EQ(keys[54], "Purchase_Ruby_Vault_Promo_Discount") << "eleven ruby sizes";
    EXPECT_EQ(keys[55], "Purchase_Coin_Pile_Quantity");
    EXPECT_EQ(keys[145], "Purchase_Boost_InGame_Quantity");
    EXPECT_EQ(keys[150], "Purchase_Boost_Direct_BetterBoost");
    // The Starter bundle runs from position 156 to 165, which makes ten keys. The bundles as a
    // whole end at 255, a hundred keys after they began.
    EXPECT_EQ(keys[156], "Purchase_Combo_Starter_Coin_Quantity");
    EXPECT_EQ(keys[165], "Purchase_Combo_Starter_SKU_Android");
    EXPECT_EQ(keys[255], "Purchase_Combo_Diamond_Promo_SKU_Android");
    EXPECT_EQ(keys[256], "First_Promo_1_Discount_SKU_Android");
    EXPECT_EQ(keys[257], "First_Promo_2_Discount_SKU_Android");
    EXPECT_EQ(keys[258], "Purchase_First_Promo_3_Bronze_Coin_Quantity");
    EXPECT_EQ(keys[298], "Combo_ShowBestValue");
    // Putting the keys into a set would drop repeats, so a size of 299 shows that no key comes up
    // twice in the walk.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 299u);
}

TEST_F(GameConfigsTest, ScalarKeysAndPurchaseValuesAreRead) {
    // One file sets values of several kinds: integers, a decimal number, text with an escaped
    // character, booleans in two spellings and keys that end up in lookup tables. Keys left out on
    // purpose, such as the terms path, are checked for their defaults further down.
    GameConfigs* configs = load(
        element("Cost_1_Scissor", 150) + element("Boost_Drain_Duration", "12.5") + element("ExtraNumSpin", 3) +
        element("ExtraSpinCost", 20) + element("Facebook_IncreasedConnectRewards", 90) +
        element("LegendJackpot", 4000) + element("Featured_RoomID", 3) + element("Featured_Room_EndTime", 1800000000) +
        element("Featured_Room_Msg", "Hot &amp; new") + element("WebImageCachePath", "cdn.example.net") +
        element("FbInvite_Enable", "true") + element("SendGift_Enable", "TRUE") +
        element("ResendGiftRequest_Hour", 12) + element("Purchase_Ruby_Pile_SKU", "ruby.pile") +
        element("Purchase_Ruby_Pile_Quantity", 10) + element("Combo_ShowBestValue", 1) +
        element("Privacy_Path", "https://example.net/p") + element("Show_Policy", "true") +
        element("Privacy_Terms_Version", 4) + element("Unlock_MagicBoost_Egg", 7) + element("MagicBoost_Prop_Egg", 11) +
        element("MagicEgg_Prop_Collection", 9));
    EXPECT_EQ(configs->getCostOneScissor(), 150);
    EXPECT_FLOAT_EQ(configs->getBoostDrainDuration(), 12.5f);
    EXPECT_EQ(configs->getExtraNumSpin(), 3);
    EXPECT_EQ(configs->getExtraSpinCost(), 20);
    EXPECT_EQ(configs->getFacebookIncreasedConnectRewards(), 90);
    EXPECT_EQ(configs->getLegendJackpot(), 4000);
    EXPECT_EQ(configs->featuredRoomID, 3);
    EXPECT_EQ(configs->featuredRoomEndTime, 1800000000);
    EXPECT_EQ(configs->featuredRoomMsg, "Hot & new");
    EXPECT_EQ(configs->webImageCachePath, "cdn.example.net");
    EXPECT_TRUE(configs->getFbInviteEnable());
    // The comparison with "true" is case-sensitive, so "TRUE" turns the feature off. The same goes
    // for a missing key, as the new user bonus shows below.
    EXPECT_FALSE(configs->getSendGiftEnable()) << "only \"true\" is true";
    EXPECT_EQ(configs->getResendGiftRequestHour(), 12);
    EXPECT_FALSE(configs->getNewUserBonusEnable());
    EXPECT_EQ(textEntry(configs->getPurchaseData(), "Purchase_Ruby_Pile_SKU"), "ruby.pile");
    EXPECT_EQ(intEntry(configs->getPurchaseData(), "Purchase_Ruby_Pile_Quantity"), 10);
    EXPECT_EQ(intEntry(configs->getPurchaseData(), "Combo_ShowBestValue"), 1);
    EXPECT_EQ(configs->getPrivacyPath(), "https://example.net/p");
    EXPECT_EQ(configs->getTermsPath(), "");
    EXPECT_TRUE(configs->getShowPolicy());
    EXPECT_EQ(configs->getPrivacyTermsVersion(), 4);
    EXPECT_EQ(configs->getMagicEggData()->getCollectionProp(), 9);

    // The lookups take a boost ID and turn it into the key name, so the value 7 stored under
    // "Unlock_MagicBoost_Egg" comes back for the egg's ID.
    EXPECT_EQ(configs->getBoostUnlockLevel(kMagicBoostMagicEgg), 7);
    EXPECT_EQ(configs->getBoostProp(kMagicBoostMagicEgg), 11);
    // Two ways lead to 0. The bomb has a key that this file does not mention, while the scissors
    // have no key at all. A result of 0 therefore does not tell a caller which of the two
    // happened.
    EXPECT_EQ(configs->getBoostUnlockLevel(kMagicBoostBomb), 0);
    EXPECT_EQ(configs->getBoostUnlockLevel(kMagicBoostToolScissors), 0);
    EXPECT_EQ(configs->getBoostProp(kMagicBoostToolScissors), 0);
    // The tables hold an entry for each of the eight boosts with a key, although this file names
    // the egg alone.
    EXPECT_EQ(configs->getBoostUnlockData()->count(), 8u);
    EXPECT_EQ(configs->getBoostPropData()->count(), 8u);
}

TEST_F(GameConfigsTest, BoostKeysAreNamedAfterTheBoostTable) {
    EXPECT_STREQ(magicBoostUnlockKey(kMagicBoostMagicEgg), "Unlock_MagicBoost_Egg");
    EXPECT_STREQ(magicBoostPropKey(kMagicBoostMagicEgg), "MagicBoost_Prop_Egg");
    EXPECT_STREQ(magicBoostUnlockKey(kMagicBoostDiamond), "Unlock_MagicBoost_Diamond");
    EXPECT_STREQ(magicBoostPropKey(kMagicBoostFreeDaub), "MagicBoost_Prop_FreeDaub");
    // An ID without a key gives a null pointer, both for a named ID such as the scissors and for
    // the number 8, which lies just past the eight keyed boosts. Code that uses the result as text
    // has to check it first.
    EXPECT_EQ(magicBoostUnlockKey(kMagicBoostToolScissors), nullptr);
    EXPECT_EQ(magicBoostPropKey(_MagicBoostID(8)), nullptr);
}

TEST_F(GameConfigsTest, SkuListTakesEveryTextInOrderAndStaysWhenMissing) {
    // The child names a, b and c have no meaning to the list; their texts are taken in file order.
    GameConfigs* configs = load("<Sku_List><a>sku.one</a><b>sku.two</b><c>sku.three</c></Sku_List>");
    ASSERT_NE(configs->skuList, nullptr);
    std::vector<std::string> skus;
    for (engine::Object* object : *configs->skuList) skus.push_back(static_cast<engine::String*>(object)->getString());
    EXPECT_EQ(skus, (std::vector<std::string>{"sku.one", "sku.two", "sku.three"}));

    // The address is kept, not a copy of the texts, so the comparison after the reload shows that
    // the list object itself stayed in place and was not rebuilt with equal contents.
    engine::Array* first = configs->skuList;
    reload("");
    EXPECT_EQ(configs->skuList.get(), first) << "a file without the list keeps the previous one";
}

// --- Dictionaries ---

TEST_F(GameConfigsTest, AndroidMigrateOverTwoReadings) {
    const std::string full =
        "<Android_Migrate><enabled>true</enabled><enabled2>true</enabled2><level>12</level>"
        "<appid>com.example.next</appid><url>https://example.net/next</url>"
        "<announcement1><msg>Move over</msg><button>Go</button><allowclose>true</allowclose>"
        "<ruby><xpos>12.5</xpos><ypos>-4</ypos></ruby></announcement1>"
        "<announcement2><msg>Last call</msg><button>Now</button><allowclose>false</allowclose>"
        "</announcement2></Android_Migrate>";
    // The first reading sets all values to something other than their defaults where the default
    // matters, so the later readings can show which values are reset and which survive.
    GameConfigs* configs = load(full);
    EXPECT_TRUE(configs->getAndroidMigrateDetectApp());
    EXPECT_TRUE(configs->getAndroidMigrateSwitchApp());
    EXPECT_EQ(configs->getAndroidMigrateLevel(), 12);
    EXPECT_EQ(configs->getAndroidMigrateAppID(), "com.example.next");
    EXPECT_EQ(configs->getAndroidMigrateUrl(), "https://example.net/next");
    EXPECT_EQ(configs->getAndroidMigrateAnnouncement(), "Move over");
    EXPECT_EQ(configs->getAndroidMigrateButton(), "Go");
    EXPECT_TRUE(configs->getAndroidMigrateCloseButton());
    // There is no separate switch for the marker: it is on because the "ruby" element is present
    // inside the first announcement. Its position is read as decimals and may be negative, here
    // 12.5 and -4.
    EXPECT_TRUE(configs->getAndroidMigrateRuby());
    EXPECT_FLOAT_EQ(configs->getAndroidMigrateRubyPos().x, 12.5f);
    EXPECT_FLOAT_EQ(configs->getAndroidMigrateRubyPos().y, -4.0f);
    EXPECT_EQ(configs->getAndroidMigrateAnnouncement2(), "Last call");
    EXPECT_EQ(configs->getAndroidMigrateButton2(), "Now");
    EXPECT_FALSE(configs->getAndroidMigrateCloseButton2());

    // The first announcement without its ruby marker: the marker goes, the rest is read.
    reload(
        "<Android_Migrate><level>3</level><announcement1><msg>Again</msg><button>Ok</button>"
        "</announcement1></Android_Migrate>");
    // The dictionary is there but has no "enabled" or "enabled2", and a missing switch reads as
    // false. The close button follows the same rule through its missing "allowclose".
    EXPECT_FALSE(configs->getAndroidMigrateDetectApp());
    EXPECT_FALSE(configs->getAndroidMigrateSwitchApp());
    EXPECT_EQ(configs->getAndroidMigrateLevel(), 3);
    EXPECT_EQ(configs->getAndroidMigrateAnnouncement(), "Again");
    EXPECT_FALSE(configs->getAndroidMigrateCloseButton());
    EXPECT_FALSE(configs->getAndroidMigrateRuby());
    EXPECT_EQ(configs->getAndroidMigrateAnnouncement2(), "Last call") << "missing: kept";

    // No dictionary at all: only the two switches are reset.
    reload(full);
    // The full text was just read again, so the marker and the first announcement are set when
    // this empty reading comes. The marker is removed only when a first announcement arrives
    // without it, which is why it stays on here.
    reload("");
    EXPECT_FALSE(configs->getAndroidMigrateDetectApp());
    EXPECT_FALSE(configs->getAndroidMigrateSwitchApp());
    EXPECT_TRUE(configs->getAndroidMigrateRuby());
    EXPECT_EQ(configs->getAndroidMigrateAppID(), "com.example.next");
    EXPECT_EQ(configs->getAndroidMigrateAnnouncement(), "Move over");
}

TEST_F(GameConfigsTest, DailychallengeDictionaryReplacesTheDefaults) {
    GameConfigs* configs = load("<Dailychallenge><enabled>true</enabled><level>7</level></Dailychallenge>");
    EXPECT_TRUE(configs->dailychallengeEnabled);
    EXPECT_EQ(configs->dailychallengeLevel, 7);
    // "yes" is not "true", so the flag goes off, but the level from the same dictionary is still
    // taken. The two fields are read independently.
    reload("<Dailychallenge><enabled>yes</enabled><level>2</level></Dailychallenge>");
    EXPECT_FALSE(configs->dailychallengeEnabled);
    EXPECT_EQ(configs->dailychallengeLevel, 2);
    // Leaving the dictionary out brings back the defaults, off and level 1. This differs from the
    // migration settings, where a missing dictionary leaves most values as they were.
    reload("");
    EXPECT_FALSE(configs->dailychallengeEnabled);
    EXPECT_EQ(configs->dailychallengeLevel, 1);
}

// --- Stages ---

TEST_F(GameConfigsTest, TrophyStagesAroundEachThreshold) {
    load(eventStages({10, 20, 30, 40, 50, 60}));
    struct Case {
        int count, stage;
    };
    // The stage is one more than the number of thresholds reached, held at 6. A count of 29
    // reaches 10 and 20 and gives stage 3; 30 reaches a third and gives 4. At 60 all six are
    // reached, and the result stays 6. The cases take both sides of each threshold, plus a
    // negative count.
    for (const Case& c : std::vector<Case>{{-5, 1},
                                           {0, 1},
                                           {9, 1},
                                           {10, 2},
                                           {19, 2},
                                           {20, 3},
                                           {29, 3},
                                           {30, 4},
                                           {39, 4},
                                           {40, 5},
                                           {49, 5},
                                           {50, 6},
                                           {59, 6},
                                           {60, 6},
                                           {75, 6}}) {
        EXPECT_EQ(EventStage::getStageByTrophyCount(c.count), c.stage) << c.count;
        EventStage* stage = EventStage::getEventStageByTrophyCount(c.count);
        ASSERT_NE(stage, nullptr) << c.count;
        EXPECT_EQ(stage->stageNum, c.stage);
        // eventStages() put stage n in room n, so the room number confirms that the record
        // returned is the one for that stage and not just one with a matching number.
        EXPECT_EQ(stage->roomID, c.stage);
    }
    GameConfigs* configs = GameConfigs::getInstance();
    // Valid stage numbers are 1 to 6. Zero, negative numbers and 7 give null and not the nearest
    // stage.
    EXPECT_EQ(configs->getEventStage(0), nullptr);
    EXPECT_EQ(configs->getEventStage(-1), nullptr);
    EXPECT_EQ(configs->getEventStage(7), nullptr);
    ASSERT_NE(configs->getEventStage(6), nullptr);
    EXPECT_EQ(configs->getEventStage(6)->trophy, 60);
}

TEST_F(GameConfigsTest, TrophyStageCompleted) {
    load(eventStages({10, 20, 30, 40, 50, 60}));
    struct Case {
        int from, to, completed;
    };
    // The answer is the stage that was in progress at "from", provided "to" reaches its threshold,
    // and 0 otherwise. From 9 to 35 passes 10, 20 and 30 but reports stage 1, the first of them.
    // From 10 to 10 gives 0, because that threshold was already reached before the step, and a
    // falling count gives 0 too.
    for (const Case& c : std::vector<Case>{{9, 10, 1},
                                           {9, 35, 1},
                                           {0, 9, 0},
                                           {10, 10, 0},
                                           {12, 11, 0},
                                           {19, 20, 2},
                                           {49, 50, 5},
                                           {55, 60, 6},
                                           {59, 100, 6},
                                           {60, 70, 0},
                                           {50, 59, 0}}) {
        EXPECT_EQ(EventStage::getStageCompleted(c.from, c.to), c.completed) << c.from << " -> " << c.to;
    }
}

TEST_F(GameConfigsTest, InvitationStagesAroundEachThreshold) {
    const std::vector<int> thresholds{1, 3, 5, 10, 15, 20, 30, 50};
    // The two lists get different thresholds, so values from one would be noticed if they turned
    // up in the other.
    GameConfigs* configs = load(element("Invite_Resend_In_Days", 7) + inviteStages("Invite", thresholds) +
                                inviteStages("Joined", {2, 4, 6, 8, 10, 12, 14, 16}));
    EXPECT_EQ(configs->inviteEventInfo.resendInDays, 7);
    // This is a plain pointer into the configuration. It stays usable here because the test does
    // no second reading, which would put a new list in its place.
    Stages* invited = configs->inviteEventInfo.invitedStages;
    struct Case {
        int score, stage;
    };
    // The rule is the one used for trophies, with eight stages. A score of 9 reaches 1, 3 and 5
    // and gives stage 4; 10 gives stage 5. Scores of 30 and 50 both give 8, since the number
    // cannot go past the last stage.
    for (const Case& c : std::vector<Case>{{0, 1},
                                           {1, 2},
                                           {2, 2},
                                           {3, 3},
                                           {4, 3},
                                           {5, 4},
                                           {9, 4},
                                           {10, 5},
                                           {14, 5},
                                           {15, 6},
                                           {19, 6},
                                           {20, 7},
                                           {29, 7},
                                           {30, 8},
                                           {49, 8},
                                           {50, 8},
                                           {80, 8}}) {
        EXPECT_EQ(invited->getStageNumByScore(c.score), c.stage) << c.score;
        ASSERT_NE(invited->getStageByScore(c.score), nullptr);
        EXPECT_EQ(invited->getStageByScore(c.score)->stageNum, c.stage);
    }
    // Stage 4 is the fourth threshold, 10 friends, and its reward is 10 * 4 = 40. The lookups by
    // number are bounded at both ends, as the null results for 0 and 9 show.
    EXPECT_EQ(configs->getFriendInvitedStage(4)->friends, 10);
    EXPECT_EQ(configs->getFriendInvitedStage(4)->rewardsNum, 40);
    EXPECT_EQ(configs->getFriendJoinedStage(8)->friends, 16);
    EXPECT_EQ(configs->getFriendInvitedStage(0), nullptr);
    EXPECT_EQ(configs->getFriendJoinedStage(9), nullptr);
}

TEST_F(GameConfigsTest, InvitationStageCompletedAndAllCompleted) {
    GameConfigs* configs = load(inviteStages("Invite", {1, 3, 5, 10, 15, 20, 30, 50}));
    Stages* invited = configs->inviteEventInfo.invitedStages;
    struct Completed {
        int from, to, stage;
    };
    // A jump over several thresholds reports the first one: from 0 to 12 passes 1, 3, 5 and 10 and
    // gives stage 1. From 3 to 4 gives 0, because stage 3 needs 5 friends. From 50 on there is
    // nothing left to complete.
    for (const Completed& c : std::vector<Completed>{{0, 1, 1},
                                                     {0, 12, 1},
                                                     {2, 3, 2},
                                                     {3, 3, 0},
                                                     {4, 3, 0},
                                                     {3, 4, 0},
                                                     {29, 30, 7},
                                                     {40, 50, 8},
                                                     {49, 80, 8},
                                                     {50, 60, 0}}) {
        EXPECT_EQ(invited->getStageCompleted(c.from, c.to), c.stage) << c.from << " -> " << c.to;
    }
    struct All {
        int score;
        bool done;
    };
    // The stage number cannot answer this question, as it is 8 for 30 and for 50 alike. Everything
    // is completed only when the last threshold, 50, has been reached.
    for (const All& c : std::vector<All>{{0, false}, {30, false}, {49, false}, {50, true}, {80, true}})
        EXPECT_EQ(invited->hasCompletedAllStages(c.score), c.done) << c.score;
}

// --- Wheel, jackpots, gifts ---

TEST_F(GameConfigsTest, WheelAndJackpotsKeepSlotOrder) {
    GameConfigs* configs =
        load(element("Spin_1_Item", 2) + element("Spin_1_Amount", 500) + element("Spin_1_Prop", 20) +
             element("Spin_12_Item", 8) + element("Spin_12_Prop", 1) + element("Jackpot_3_Reward_Type", 3) +
             element("Jackpot_3_Amount", 25) + element("Jackpot_3_Prop", 5));
    // The keys count from 1 and the arrays from 0, so Spin_1 is index 0, Spin_12 is index 11 and
    // Jackpot_3 is index 2. The slots between keep their defaults and still take up their places.
    auto* first = dynamic_cast<SpinConfig*>(configs->getSpinData()->objectAtIndex(0));
    auto* last = dynamic_cast<SpinConfig*>(configs->getSpinData()->objectAtIndex(11));
    ASSERT_TRUE(first && last);
    // The item numbers in the file are the enum values themselves: 2 reads as the coin and, in the
    // last slot, 8 as the golden apple.
    EXPECT_EQ(first->getSpinItem(), kSpinItemCoin);
    EXPECT_EQ(first->getItemAmount(), 500);
    EXPECT_EQ(first->getItemProp(), 20);
    EXPECT_EQ(last->getSpinItem(), kSpinItemGoldApple);
    EXPECT_EQ(last->getItemProp(), 1);
    auto* jackpot = dynamic_cast<JackpotConfig*>(configs->getJackpotData()->objectAtIndex(2));
    ASSERT_NE(jackpot, nullptr);
    EXPECT_EQ(jackpot->getRewardType(), kJackpotRewardRuby);
    EXPECT_EQ(jackpot->getJackpotAmount(), 25);
    EXPECT_EQ(jackpot->getJackpotProp(), 5);
}

std::string gift(const std::string& name, const std::string& fields) {
    return "<" + name + ">" + fields + "</" + name + ">";
}

// The three fields a gift entry needs. Tests that want an incomplete entry build it by hand from
// element() calls.
std::string giftFields(int reward, int quantity, int prop) {
    return element("Reward", reward) + element("Quantity", quantity) + element("Prop", prop);
}

// The values of one gift entry, copied out so that whole lists can be compared in one check.
// Comparing the list objects directly would compare addresses and not contents.
struct GiftValues {
    int item, amount, prop;
    bool operator==(const GiftValues& o) const { return item == o.item && amount == o.amount && prop == o.prop; }
};

// A null list and an empty one both give an empty vector. Tests that care about the difference
// check the pointer itself first.
std::vector<GiftValues> gifts(engine::Array* list) {
    std::vector<GiftValues> values;
    if (!list) return values;
    for (engine::Object* object : *list) {
        auto* entry = dynamic_cast<GiftConfig*>(object);
        // An entry of another type becomes {-1, -1, -1} and keeps its place, so the comparison
        // fails with a readable difference and nothing is dereferenced through null.
        values.push_back(entry ? GiftValues{entry->getGiftItem(), entry->getGiftAmount(), entry->getGiftProp()}
                               : GiftValues{-1, -1, -1});
    }
    return values;
}

TEST_F(GameConfigsTest, GiftEntriesOutOfRangeAreDroppedAndTheRestKeepOrder) {
    GameConfigs* configs =
        load("<Gifting>" + gift("a", giftFields(1, 200, 40)) + gift("b", giftFields(17, 5, 10)) +
             gift("c", giftFields(2, 0, 10)) + gift("d", element("Reward", 4) + element("Quantity", 1)) +
             gift("e", giftFields(0, 3, 3)) + gift("f", giftFields(16, 1, 1)) + gift("g", giftFields(5, 2, 0)) +
             element("h", "stray text") + gift("i", giftFields(15, 1, 10)) + "</Gifting>" + "<DiamondGifting>" +
             gift("a", giftFields(2, 1, 60)) + gift("b", giftFields(2, -1, 60)) + gift("c", giftFields(2, 5, 10)) +
             "</DiamondGifting>");
    // Entries a, f and i remain. Dropped are b with reward 17 and e with reward 0, both outside 1
    // to 16, c with no quantity, d without a Prop, g with a Prop of 0, and h, which is text and
    // not a dictionary. Reward 16 is kept, which fixes the upper bound as inclusive.
    EXPECT_EQ(gifts(configs->getMysteryGiftData()), (std::vector<GiftValues>{{1, 200, 40}, {16, 1, 1}, {15, 1, 10}}));
    // The diamond list follows the same rules: the middle entry goes because its quantity is
    // negative, and the others keep their order.
    EXPECT_EQ(gifts(configs->getDiamondGiftData()), (std::vector<GiftValues>{{2, 1, 60}, {2, 5, 10}}));
}

TEST_F(GameConfigsTest, DiamondGiftsWaitForMysteryGifts) {
    const std::string diamonds =
        "<DiamondGifting>" + gift("a", giftFields(2, 1, 60)) + gift("b", giftFields(2, 5, 10)) + "</DiamondGifting>";
    // The diamond entries are valid in themselves, but they are read only when mystery gifts are
    // there as well. On a first reading this leaves the pointer null.
    GameConfigs* configs = load(diamonds);
    EXPECT_EQ(configs->getDiamondGiftData(), nullptr) << "no \"Gifting\" on the first reading";
    ASSERT_NE(configs->getMysteryGiftData(), nullptr);
    EXPECT_EQ(configs->getMysteryGiftData()->count(), 0u);

    reload("<Gifting>" + gift("a", giftFields(1, 100, 1)) + gift("b", giftFields(4, 1, 1)) + "</Gifting>" + diamonds);
    EXPECT_EQ(gifts(configs->getMysteryGiftData()).size(), 2u);
    EXPECT_EQ(gifts(configs->getDiamondGiftData()).size(), 2u);

    // Without mystery gifts again, the diamond gifts keep what they had.
    engine::Array* kept = configs->getDiamondGiftData();
    // The new diamond entry is ignored because "Gifting" is missing again. The mystery list is
    // emptied by the same reading, so after it the two lists come from different files.
    reload("<DiamondGifting>" + gift("a", giftFields(2, 9, 9)) + "</DiamondGifting>");
    EXPECT_EQ(configs->getMysteryGiftData()->count(), 0u);
    // The address is compared because equal contents could also come from a rebuilt list. An
    // unchanged pointer shows that the reading did not touch it.
    EXPECT_EQ(configs->getDiamondGiftData(), kept);
    EXPECT_EQ(gifts(kept).size(), 2u);
}

// --- Replacement of the containers ---

TEST_F(GameConfigsTest, SecondReadingReplacesEveryContainerWhileHoldersKeepTheOld) {
    // One number drives all values, so a single look tells which reading a value came from. The
    // thresholds start at v and rise by one, for example 5 to 10 for the six trophy stages when v
    // is 5.
    auto body = [](int v) {
        return element("Purchase_Coin_Box_Quantity", v) + element("Unlock_MagicBoost_Bomb", v) +
               element("MagicBoost_Prop_Bomb", v) + element("Spin_1_Amount", v) + element("Jackpot_1_Amount", v) +
               element("MagicEgg_CoinsPerBoost", v) + "<Gifting>" + gift("a", giftFields(1, v, 1)) + "<z/></Gifting>" +
               "<DiamondGifting>" + gift("a", giftFields(2, v, 1)) + "<z/></DiamondGifting>" + "<Sku_List><a>sku." +
               std::to_string(v) + "</a><b>x</b></Sku_List>" + eventStages({v, v + 1, v + 2, v + 3, v + 4, v + 5}) +
               inviteStages("Invite", {v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6, v + 7}) +
               inviteStages("Joined", {v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6, v + 7});
    };
    GameConfigs* configs = load(body(5));

    // These references must be taken before the reload. They keep the old objects alive, and they
    // also keep the address comparisons meaningful: a freed object's memory could be given to its
    // replacement, and two different containers would then have the same address.
    engine::RefPtr<engine::Dictionary> purchases = configs->getPurchaseData();
    engine::RefPtr<engine::Dictionary> unlocks = configs->getBoostUnlockData();
    engine::RefPtr<engine::Dictionary> props = configs->getBoostPropData();
    engine::RefPtr<engine::Array> wheel = configs->getSpinData();
    engine::RefPtr<engine::Array> jackpots = configs->getJackpotData();
    engine::RefPtr<engine::Array> mystery = configs->getMysteryGiftData();
    engine::RefPtr<engine::Array> diamonds = configs->getDiamondGiftData();
    engine::RefPtr<MagicEggData> egg = configs->getMagicEggData();
    engine::RefPtr<engine::Array> skus = configs->skuList;
    engine::RefPtr<engine::Array> stages = configs->eventInfo.stages;
    engine::RefPtr<Stages> invited = configs->inviteEventInfo.invitedStages;
    engine::RefPtr<Stages> joined = configs->inviteEventInfo.joinedStages;
    // One stage is held on its own, apart from its list, to cover a holder that kept a single
    // record.
    engine::RefPtr<EventStage> firstStage = configs->getEventStage(1);

    reload(body(9));
    // Objects waiting in the autorelease pool are let go here. What is still readable afterwards
    // lives because of the references above and not because the pool had not yet been emptied.
    engine::AutoreleasePool::current()->drain();

    EXPECT_NE(configs->getPurchaseData(), purchases.get());
    EXPECT_NE(configs->getBoostUnlockData(), unlocks.get());
    EXPECT_NE(configs->getBoostPropData(), props.get());
    EXPECT_NE(configs->getSpinData(), wheel.get());
    EXPECT_NE(configs->getJackpotData(), jackpots.get());
    EXPECT_NE(configs->getMysteryGiftData(), mystery.get());
    EXPECT_NE(configs->getDiamondGiftData(), diamonds.get());
    EXPECT_NE(configs->getMagicEggData(), egg.get());
    EXPECT_NE(configs->skuList.get(), skus.get());
    EXPECT_NE(configs->eventInfo.stages.get(), stages.get());
    EXPECT_NE(configs->inviteEventInfo.invitedStages.get(), invited.get());
    EXPECT_NE(configs->inviteEventInfo.joinedStages.get(), joined.get());

    // The new values...
    EXPECT_EQ(intEntry(configs->getPurchaseData(), "Purchase_Coin_Box_Quantity"), 9);
    // Asked by boost ID, so this also shows that the lookup goes to the new table and not to the
    // one still held by the test.
    EXPECT_EQ(configs->getBoostUnlockLevel(kMagicBoostBomb), 9);
    EXPECT_EQ(configs->getMagicEggData()->getCoinsPerBoost(), 9);
    EXPECT_EQ(configs->getEventStage(1)->trophy, 9);
    // ...and the old ones, whole, in the hands of whoever kept them.
    EXPECT_EQ(purchases->count(), 299u);
    EXPECT_EQ(intEntry(purchases, "Purchase_Coin_Box_Quantity"), 5);
    EXPECT_EQ(intEntry(unlocks, "Unlock_MagicBoost_Bomb"), 5);
    EXPECT_EQ(intEntry(props, "MagicBoost_Prop_Bomb"), 5);
    EXPECT_EQ(static_cast<SpinConfig*>(wheel->objectAtIndex(0))->getItemAmount(), 5);
    EXPECT_EQ(static_cast<JackpotConfig*>(jackpots->objectAtIndex(0))->getJackpotAmount(), 5);
    // The empty z element in the gift lists adds no entry, so the one valid gift is all that is
    // left.
    EXPECT_EQ(gifts(mystery), (std::vector<GiftValues>{{1, 5, 1}}));
    EXPECT_EQ(gifts(diamonds), (std::vector<GiftValues>{{2, 5, 1}}));
    EXPECT_EQ(egg->getCoinsPerBoost(), 5);
    EXPECT_EQ(static_cast<engine::String*>(skus->objectAtIndex(0))->getString(), "sku.5");
    EXPECT_EQ(stages->count(), 6u);
    EXPECT_EQ(firstStage->trophy, 5);
    // Index 5 is stage 6, with the threshold 5 + 5 = 10 from the first reading.
    EXPECT_EQ(static_cast<EventStage*>(stages->objectAtIndex(5))->trophy, 10);
    // The old list starts at 5 friends, so a score of 5 has passed its first stage and gives 2. In
    // the new list, which starts at 9, the same score would still be in stage 1.
    EXPECT_EQ(invited->getStageNumByScore(5), 2);
    EXPECT_EQ(joined->count(), 8u);
}

TEST_F(GameConfigsTest, ReadingTheSameFileTwiceGivesEqualValues) {
    GameConfigs* configs = load(eventStages({3, 6, 9, 12, 15, 18}) + element("Spin_4_Prop", 7) +
                                element("Purchase_Combo_Gold_SKU", "combo.gold"));
    // With thresholds 3, 6, 9 and so on, a count of 7 has reached two of them and is in stage 3.
    // The value is kept before the reload because the second reading builds new stage records.
    const int stageBefore = EventStage::getStageByTrophyCount(7);
    reload(eventStages({3, 6, 9, 12, 15, 18}) + element("Spin_4_Prop", 7) +
           element("Purchase_Combo_Gold_SKU", "combo.gold"));
    EXPECT_EQ(EventStage::getStageByTrophyCount(7), stageBefore);
    EXPECT_EQ(static_cast<SpinConfig*>(configs->getSpinData()->objectAtIndex(3))->getItemProp(), 7);
    EXPECT_EQ(textEntry(configs->getPurchaseData(), "Purchase_Combo_Gold_SKU"), "combo.gold");
    EXPECT_EQ(configs->getPurchaseData()->count(), 299u);
}

// --- The invitation message ---

class InviteMessageTest : public GameConfigsTest {
protected:
    // An ID of 0 means that nobody is logged in, and this puts it back so that the next test does
    // not build messages for this one's player. The base class then clears the tables.
    void TearDown() override {
        User::getCurrentUser()->setID(0);
        GameConfigsTest::TearDown();
    }
    static std::string invite(const std::string& text, const std::string& url) {
        return "<InviteMsg>" + element("text", text) + element("url", url) + "</InviteMsg>";
    }
};

TEST_F(InviteMessageTest, BuiltFromTextAndUrlWithThePlayersId) {
    struct Case {
        const char* what;
        std::string body;
        // Player IDs need 64 bits: 1234567890123 in one of the cases does not fit into 32.
        uint64_t id;
        std::string message;
    };
    // The message is the text, a line break and the address, with the first "[ID]" replaced by the
    // player's ID. A second "[ID]" stays as it is, and an address without one is used unchanged.
    // If the text or the address is empty, or the dictionary is missing, the message stays empty.
    for (const Case& c : std::vector<Case>{
             {"one [ID]", invite("Play with me!", "https://x.example/i?ref=[ID]"), 42,
              "Play with me!\nhttps://x.example/i?ref=42"},
             {"[ID] twice", invite("Hi", "https://x.example/[ID]/r?ref=[ID]"), 1234567890123ull,
              "Hi\nhttps://x.example/1234567890123/r?ref=[ID]"},
             {"no [ID]", invite("Hi", "https://x.example/join"), 42, "Hi\nhttps://x.example/join"},
             {"empty text", invite("", "https://x.example/[ID]"), 42, ""},
             {"empty url", invite("Hi", ""), 42, ""},
             {"no dictionary", "", 42, ""},
         }) {
        SCOPED_TRACE(c.what);
        // Without this, load() would return the object from the previous case. Its message would
        // then survive the cases that expect none, since a reading that builds no message keeps
        // the old one.
        forgetTables();
        // The ID is set before the load because the message is built during the reading when a
        // player is known.
        User::getCurrentUser()->setID(c.id);
        GameConfigs* configs = load(c.body);
        // The field is checked before the getter, because the getter may build the message itself
        // and would hide that the reading had not.
        EXPECT_EQ(configs->inviteMessage, c.message);
        EXPECT_EQ(configs->getInviteMessage(), c.message);
    }
}

TEST_F(InviteMessageTest, NoPlayerAtReadingTimeLeavesItToTheFirstAsk) {
    User::getCurrentUser()->setID(0);
    GameConfigs* configs = load(invite("Hi", "https://x.example/i?ref=[ID]"));
    // This check has to come before the first getInviteMessage() call, which is what fills the
    // field once a player is there.
    EXPECT_EQ(configs->inviteMessage, "") << "nobody logged in: not built";
    User::getCurrentUser()->setID(77);
    EXPECT_EQ(configs->getInviteMessage(), "Hi\nhttps://x.example/i?ref=77");
    EXPECT_EQ(configs->inviteMessage, "Hi\nhttps://x.example/i?ref=77") << "kept once built";
    User::getCurrentUser()->setID(78);
    // The message was stored for player 77, and the getter returns it as it stands. Changing the
    // player to 78 does not rebuild it; that takes another reading.
    EXPECT_EQ(configs->getInviteMessage(), "Hi\nhttps://x.example/i?ref=77");
}

TEST_F(InviteMessageTest, ReadingWithoutAPlayerKeepsTheOldMessage) {
    User::getCurrentUser()->setID(5);
    GameConfigs* configs = load(invite("Hi", "https://x.example/[ID]"));
    ASSERT_EQ(configs->inviteMessage, "Hi\nhttps://x.example/5");
    User::getCurrentUser()->setID(0);
    // With nobody logged in, the new text is not turned into a message, so the one for player 5
    // stays. The next reading brings the same text with player 6 present and replaces it.
    reload(invite("Changed", "https://x.example/other/[ID]"));
    EXPECT_EQ(configs->inviteMessage, "Hi\nhttps://x.example/5");
    User::getCurrentUser()->setID(6);
    reload(invite("Changed", "https://x.example/other/[ID]"));
    EXPECT_EQ(configs->inviteMessage, "Changed\nhttps://x.example/other/6");
    // This time a player is there but the dictionary is not, which also leaves the message alone.
    // Both conditions are needed to replace it.
    reload("");
    EXPECT_EQ(configs->inviteMessage, "Changed\nhttps://x.example/other/6") << "no dictionary: kept";
}

TEST_F(GameConfigsTest, DailyChallengesNeedThePlayersLevel) {
    // The level is taken from the current user and not assumed, so the test works relative to it:
    // the player's own level is enough, and one level higher is not.
    const int level = User::getCurrentUser()->getLevel();
    auto daily = [](const char* enabled, int at) {
        return "<Dailychallenge>" + element("enabled", enabled) + element("level", at) + "</Dailychallenge>";
    };
    EXPECT_TRUE(load(daily("true", level))->getDailychallengeEnable());
    reload(daily("true", level + 1));
    EXPECT_FALSE(GameConfigs::getInstance()->getDailychallengeEnable());
    // The level condition is set to 0 so that it cannot be the reason for the result; the switch
    // alone turns the feature off here.
    reload(daily("false", 0));
    EXPECT_FALSE(GameConfigs::getInstance()->getDailychallengeEnable());
}

// --- Realtime tuning ---

TEST_F(GameConfigsTest, TuningKeysChangeOnlyTheRoomClientSettingsAboveZero) {
    // The client belongs to NetworkLogic, which forgetTables() does not purge, so the same
    // reference is used for all cases and its settings carry over from one to the next.
    ExitGames::LoadBalancing::Client& client = NetworkLogic::getInstance()->getClient();
    struct Case {
        const char* what;
        std::string body;  // "" = the key is missing
        int ping, count, timeout;
    };
    // The starting values that a case must leave in place. They are given as the expected result
    // wherever a key is missing, 0 or negative.
    const int kPing = 4000, kCount = 6, kTimeout = 12000;
    // A key changes its setting only when its value is above 0. The last case gives just the
    // count, which becomes 3 while the ping interval and the timeout stay at 4000 and 12000, so
    // the three keys act independently.
    for (const Case& c : std::vector<Case>{
             {"missing", "", kPing, kCount, kTimeout},
             {"zero",
              element("Network_PingInterval", 0) + element("Network_SentCountAllowance", 0) +
                  element("Network_SentTimeAllowance", 0),
              kPing, kCount, kTimeout},
             {"negative",
              element("Network_PingInterval", -1) + element("Network_SentCountAllowance", -7) +
                  element("Network_SentTimeAllowance", -15000),
              kPing, kCount, kTimeout},
             {"positive",
              element("Network_PingInterval", 2500) + element("Network_SentCountAllowance", 9) +
                  element("Network_SentTimeAllowance", 20000),
              2500, 9, 20000},
             {"equal",
              element("Network_PingInterval", kPing) + element("Network_SentCountAllowance", kCount) +
                  element("Network_SentTimeAllowance", kTimeout),
              kPing, kCount, kTimeout},
             {"one of three", element("Network_SentCountAllowance", 3), kPing, 3, kTimeout},
         }) {
        SCOPED_TRACE(c.what);
        // The settings are put back before each load, because the client remembers them. Otherwise
        // the 2500 from the "positive" case would still be there in later cases. The tables are
        // forgotten too, so that load() really reads the file and applies the keys.
        client.setTimePingInterval(kPing);
        client.setSentCountAllowance(kCount);
        client.setDisconnectTimeout(kTimeout);
        forgetTables();
        load(c.body);
        EXPECT_EQ(client.getTimePingInterval(), c.ping);
        EXPECT_EQ(client.getSentCountAllowance(), c.count);
        EXPECT_EQ(client.getDisconnectTimeout(), c.timeout);
    }
}

// --- Image base address ---

class WebImagePathTest : public GameConfigsTest {
protected:
    // The art folder, host and scheme are kept outside the tables and would reach into later
    // tests, so they are undone here before the base class cleans up.
    void TearDown() override {
        engine::EngineFileUtils::getInstance()->setArtFolder("");
        kWebServerHost.reset();
        kWebImageScheme.reset();
        GameConfigsTest::TearDown();
    }
};

TEST_F(WebImagePathTest, PerTierAndScheme) {
    // The address falls back to this host when the file has no image host of its own.
    kWebServerHost.set("backend.example.org");
    struct Case {
        const char* folder;
        const char* cache;
        const char* scheme;
        const char* expected;
    };
    // The address is scheme, host, "/assets/images/", size folder and a closing slash. An empty
    // art folder gives "small", and "large/" gives the same address as "large", with no doubled
    // slash. A host in the file replaces the server's, and "http" replaces the usual "https".
    for (const Case& c : std::vector<Case>{
             {"", "", nullptr, "https://backend.example.org/assets/images/small/"},
             {"medium", "", nullptr, "https://backend.example.org/assets/images/medium/"},
             {"large", "", nullptr, "https://backend.example.org/assets/images/large/"},
             {"large/", "", nullptr, "https://backend.example.org/assets/images/large/"},
             {"", "img.example.net", nullptr, "https://img.example.net/assets/images/small/"},
             {"medium", "img.example.net", "http", "http://img.example.net/assets/images/medium/"},
             {"", "", "http", "http://backend.example.org/assets/images/small/"},
         }) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.cache);
        forgetTables();
        engine::EngineFileUtils::getInstance()->setArtFolder(c.folder);
        if (c.scheme) {
            kWebImageScheme.set(c.scheme);
        } else {
            // A null scheme means the setting is left at its default. It has to be reset, since an
            // earlier case may have set it.
            kWebImageScheme.reset();
        }
        // Looks at the first character, so an empty host leaves the key out of the file altogether
        // and does not write an empty element.
        GameConfigs* configs = load(*c.cache ? element("WebImageCachePath", c.cache) : std::string());
        EXPECT_STREQ(configs->getWebImagePath(), c.expected);
    }
}

// --- Trophy event validity ---

class EventValidTest : public GameConfigsTest {
protected:
    // The fixed present of these tests. Events are placed around it, so the results do not depend
    // on the day they are run.
    static constexpr int64_t kNow = 1798000000;

    void SetUp() override {
        // The base class goes first because it sets the writable folder and forgets the tables;
        // the rooms stored below must land in that folder.
        GameConfigsTest::SetUp();
        clock = engine::ManualClock::install(kNow);
        // An event needs its stage rooms and its unlock room to exist. Rooms 1 to 3 do, which
        // leaves 0, 4 and 9 free for the cases with a missing room.
        storeRooms(room("a", 1, 0) + room("b", 2, 1) + room("c", 3, 2));
    }
    void TearDown() override {
        // Takes the manual clock away again, so that later tests do not run at a frozen time.
        engine::Clock::set(nullptr);
        GameConfigsTest::TearDown();
    }

    // A live event with stage rooms 1 to 3, changed by the test's elements (a data file's first
    // element of a name is the one read).
    static std::string event(const std::string& change = "") {
        // By default the event began an hour ago and ends in an hour. Because the change comes
        // first, a test replaces one condition and leaves the others fulfilled, without having to
        // remove the default element.
        return change + element("Event_StartTime", std::to_string(kNow - 3600)) +
               element("Event_EndTime", std::to_string(kNow + 3600)) + element("Event_Type", 2) +
               element("Event_Tag", "Downloadable") + element("Event_Unlock_RoomID", 2) +
               element("Event_Stage1_RoomID", 1) + element("Event_Stage2_RoomID", 2) +
               element("Event_Stage3_RoomID", 3) + element("Event_Stage4_RoomID", 3) +
               element("Event_Stage5_RoomID", 2) + element("Event_Stage6_RoomID", 1);
    }

    std::shared_ptr<engine::ManualClock> clock;
};

TEST_F(EventValidTest, LiveEventOfEveryType) {
    // Types 1 to 4 are accepted, whatever the default in event(), since the element given here is
    // read before it. The types 0 and 5 on either side are covered by the failing cases.
    for (int type = 1; type <= 4; ++type) {
        forgetTables();
        EXPECT_TRUE(load(event(element("Event_Type", type)))->eventInfo.Valid()) << type;
    }
}

TEST_F(EventValidTest, EachFailingTestAloneMakesTheEventNotLive) {
    struct Case {
        const char* what;
        std::string change;
    };
    const std::string now = std::to_string(kNow);
    // Each case breaks one condition of an otherwise live event. The bad rooms sit in stages 4 and
    // 6, so a check that stopped after the first stages would miss them. The end counts as already
    // over when it equals now, and the tag must match in case as well.
    for (const Case& c : std::vector<Case>{
             {"a stage in a missing room", element("Event_Stage4_RoomID", 9)},
             {"the last stage in room 0", element("Event_Stage6_RoomID", 0)},
             {"no start", element("Event_StartTime", 0)},
             {"a negative start", element("Event_StartTime", -5)},
             {"a start after now", element("Event_StartTime", std::to_string(kNow + 1))},
             {"an end at now", element("Event_EndTime", now)},
             {"an end before now", element("Event_EndTime", std::to_string(kNow - 1))},
             {"a missing unlock room", element("Event_Unlock_RoomID", 4)},
             {"another tag", element("Event_Tag", "downloadable")},
             {"no tag", element("Event_Tag", "")},
             {"type 0", element("Event_Type", 0)},
             {"type 5", element("Event_Type", 5)},
         }) {
        SCOPED_TRACE(c.what);
        forgetTables();
        storeRooms(room("a", 1, 0) + room("b", 2, 1) + room("c", 3, 2));
        EXPECT_FALSE(load(event(c.change))->eventInfo.Valid());
    }
}

// The start second belongs to the event and the end second does not. The end is at kNow + 3600:
// after 3599 seconds one second is left, and after one more the time equals the end. The same
// object is asked throughout, so validity is worked out from the clock on each call.
TEST_F(EventValidTest, StartAtNowIsLiveAndTheWindowCloses) {
    GameConfigs* configs = load(event(element("Event_StartTime", std::to_string(kNow))));
    EXPECT_TRUE(configs->eventInfo.Valid());
    clock->advance(3599);
    EXPECT_TRUE(configs->eventInfo.Valid());
    clock->advance(1);
    EXPECT_FALSE(configs->eventInfo.Valid());
}

// The default rooms are all 1, and room 1 exists here, so the missing rooms are not what makes
// this event fail. The start, end, tag and type have to do it.
TEST_F(EventValidTest, AFileWithoutAnEventIsNotLive) { EXPECT_FALSE(load("")->eventInfo.Valid()); }

// --- The shipped file ---

class ShippedGameConfigsTest : public GameConfigsTest {
protected:
    // Undoes the manual clock that one of the tests installs, and does nothing of note for the
    // others.
    void TearDown() override {
        engine::Clock::set(nullptr);
        GameConfigsTest::TearDown();
    }
};

TEST_F(ShippedGameConfigsTest, EveryPurchaseKeyIsInTheFileWithABelievableValue) {
    // No file is stored first. The writable folder is new and empty, so the reading falls back to
    // the file in the app's assets.
    GameConfigs* configs = GameConfigs::getInstance();
    DataStorage* file = configs->getDataFile();
    ASSERT_NE(file, nullptr);
    engine::Dictionary* purchases = configs->getPurchaseData();
    ASSERT_EQ(purchases->count(), 299u);
    for (const engine::DictElement& entry : *purchases) {
        const std::string& key = entry.getStrKey();
        SCOPED_TRACE(key);
        // The purchase table fills in defaults for absent keys and cannot show that one is
        // missing. The file itself is asked, with a marker text as the fallback, to tell an absent
        // key from one that holds 0.
        EXPECT_NE(file->getStringForKey(key.c_str(), "<missing>"), "<missing>");
        if (auto* text = dynamic_cast<engine::String*>(entry.getObject())) {
            EXPECT_FALSE(text->getString().empty());
            continue;
        }
        // Texts have been dealt with above, and the table holds only texts and integers, so the
        // cast needs no check of its own.
        const int value = static_cast<engine::Integer*>(entry.getObject())->getValue();
        EXPECT_GE(value, 0);
        const bool bundle = key.find("Combo_") != std::string::npos || key.find("First_Promo_3") != std::string::npos;
        const bool amount = key.find("_Quantity") != std::string::npos;
        // Bundles may leave out rubies; every other amount grants something.
        if (amount && (!bundle || key.find("Ruby") == std::string::npos)) {
            // A bundle may have 0 rubies, but "Purchase_First_Promo_3_Bronze_Coin_Quantity" names
            // no ruby and must be above 0, and so must any quantity outside the bundles.
            EXPECT_GT(value, 0);
        }
    }
    // The loop above lets other integers be 0. The boost costs are therefore checked separately,
    // so that no boost size is given away.
    for (const char* size : {"Direct", "Few", "Bag", "Sack", "Box", "Vault", "InGame"}) {
        SCOPED_TRACE(size);
        EXPECT_GT(intEntry(purchases, std::string("Purchase_Boost_") + size + "_Cost"), 0);
    }
}

TEST_F(ShippedGameConfigsTest, EveryRecordIsFilled) {
    GameConfigs* configs = GameConfigs::getInstance();
    EXPECT_FLOAT_EQ(configs->getCurrentDataFileVersion(), 20.3f);
    for (int value : {configs->getCostOneScissor(), configs->getExtraBallWait(), configs->getExtraSpinCost(),
                      configs->getExtraNumSpin(), configs->getFacebookConnectRewards(),
                      configs->getFacebookIncreasedConnectRewards(), configs->getFreeBoostUnlockLevel(),
                      configs->getMegaUpgradeUnlockLevel(), configs->getLegendUpgradeUnlockLevel(),
                      configs->getLegendJackpot(), configs->getResendGiftHour(), configs->getResendGiftRequestHour(),
                      configs->getPrivacyTermsVersion(), configs->featuredRoomID, configs->getAndroidMigrateLevel()})
        EXPECT_GT(value, 0);
    EXPECT_GT(configs->getBoostDrainDuration(), 0);
    EXPECT_GT(configs->getBoostDrainIncrement(), 0);
    // Order matters here beyond being above 0: the mega upgrade has to open before the legend
    // upgrade, and the increased connect reward has to beat the ordinary one.
    EXPECT_LT(configs->getMegaUpgradeUnlockLevel(), configs->getLegendUpgradeUnlockLevel());
    EXPECT_GT(configs->getFacebookIncreasedConnectRewards(), configs->getFacebookConnectRewards());
    EXPECT_LT(configs->featuredRoomStartTime, configs->featuredRoomEndTime);
    // The room is looked up in the room table, so the featured room and the rooms of the events
    // must change together with that table.
    EXPECT_NE(RoomsData::getRoomData(configs->featuredRoomID), nullptr);
    EXPECT_FALSE(configs->featuredRoomMsg.empty());
    EXPECT_TRUE(configs->getFbInviteEnable());
    EXPECT_TRUE(configs->getSendGiftEnable());
    EXPECT_FALSE(configs->getTermsPath().empty());
    EXPECT_FALSE(configs->getPrivacyPath().empty());
    EXPECT_TRUE(configs->getShowPolicy());
    EXPECT_FALSE(configs->getAndroidMigrateAppID().empty());
    EXPECT_FALSE(configs->getAndroidMigrateUrl().empty());
    EXPECT_FALSE(configs->getAndroidMigrateAnnouncement().empty());
    EXPECT_FALSE(configs->getAndroidMigrateAnnouncement2().empty());
    EXPECT_FALSE(configs->getAndroidMigrateButton().empty());
    EXPECT_FALSE(configs->getAndroidMigrateButton2().empty());
    EXPECT_TRUE(configs->getAndroidMigrateRuby());
    EXPECT_FALSE(configs->getAndroidMigrateDetectApp()) << "the migration stays switched off";
    EXPECT_TRUE(configs->dailychallengeEnabled);
    EXPECT_GE(configs->dailychallengeLevel, 1);
    // A built message has a line break between its text and its address, so finding one shows that
    // there was something to build it from.
    EXPECT_NE(configs->getInviteMessage().find("\n"), std::string::npos);

    // The mini event and the trophy event: windows, texts, six rising stages in rooms of the table.
    const SimpleEventInfo& mini = configs->simpleEventInfo;
    EXPECT_LT(mini.startTime, mini.endTime);
    EXPECT_NE(RoomsData::getRoomData(mini.roomID), nullptr);
    EXPECT_FALSE(mini.title.empty());
    EXPECT_FALSE(mini.story.empty());
    EXPECT_GE(mini.rewardType, kRewardTypeFirst);
    const EventInfo& event = configs->eventInfo;
    EXPECT_GT(event.startTime, 0);
    EXPECT_LT(event.startTime, event.endTime);
    EXPECT_EQ(event.tag, "Downloadable");
    for (const std::string* text : {&event.poster, &event.story1, &event.story2, &event.title, &event.bronzeJackpot})
        EXPECT_FALSE(text->empty());
    EXPECT_GT(event.rewardExpireDays, 0);
    EXPECT_NE(RoomsData::getRoomData(event.unlockRoomID), nullptr);
    // Starting from 0 makes the first stage need at least one trophy, and the strict comparison
    // rules out two equal thresholds, which would make a stage impossible to be in.
    int previous = 0;
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EventStage* stage = configs->getEventStage(n);
        ASSERT_NE(stage, nullptr);
        EXPECT_GT(stage->trophy, previous);
        previous = stage->trophy;
        EXPECT_FALSE(stage->rule.empty());
        EXPECT_GE(stage->rewardsType, kRewardTypeFirst);
        EXPECT_LE(stage->rewardsType, kRewardTypeLast);
        EXPECT_GT(stage->rewardsNum, 0);
        EXPECT_NE(RoomsData::getRoomData(stage->roomID), nullptr);
    }
    for (Stages* list : {configs->inviteEventInfo.invitedStages.get(), configs->inviteEventInfo.joinedStages.get()}) {
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 8u);
        // Set back for each list, as the invited and the joined stages rise independently of each
        // other.
        previous = 0;
        for (engine::Object* object : *list) {
            auto* stage = static_cast<Stage*>(object);
            EXPECT_GT(stage->friends, previous) << stage->stageNum;
            previous = stage->friends;
            EXPECT_GE(stage->rewardsType, kRewardTypeFirst);
            EXPECT_GT(stage->rewardsNum, 0);
        }
    }
    EXPECT_GT(configs->inviteEventInfo.resendInDays, 0);

    // Wheel, jackpots, gifts, egg, boosts, SKUs.
    ASSERT_EQ(configs->getSpinData()->count(), 12u);
    for (engine::Object* object : *configs->getSpinData()) {
        auto* slot = static_cast<SpinConfig*>(object);
        EXPECT_GE(slot->getSpinItem(), kSpinItemDiamond);
        EXPECT_LE(slot->getSpinItem(), kSpinItemGoldApple);
        EXPECT_GT(slot->getItemAmount(), 0);
        EXPECT_GT(slot->getItemProp(), 0);
    }
    // Gathers the kinds in a set, so the order of the jackpots in the file does not matter. With
    // three jackpots and three different kinds expected, a repeated kind would leave the set too
    // small.
    std::set<int> jackpotKinds;
    for (engine::Object* object : *configs->getJackpotData()) {
        auto* jackpot = static_cast<JackpotConfig*>(object);
        jackpotKinds.insert(jackpot->getRewardType());
        EXPECT_GT(jackpot->getJackpotAmount(), 0);
        EXPECT_GT(jackpot->getJackpotProp(), 0);
    }
    EXPECT_EQ(jackpotKinds, (std::set<int>{kJackpotRewardDiamond, kJackpotRewardCoin, kJackpotRewardRuby}));
    ASSERT_NE(configs->getMysteryGiftData(), nullptr);
    ASSERT_NE(configs->getDiamondGiftData(), nullptr);
    EXPECT_GE(configs->getMysteryGiftData()->count(), 3u);
    EXPECT_GE(configs->getDiamondGiftData()->count(), 2u);
    for (engine::Object* object : *configs->getDiamondGiftData())
        EXPECT_EQ(static_cast<GiftConfig*>(object)->getGiftItem(), kRewardTypeDiamond);
    MagicEggData* egg = configs->getMagicEggData();
    for (int value :
         {egg->getCoinsPerBoost(), egg->getDiamondsPerBoost(), egg->getXPPerBoost(), egg->getCoinProp(),
          egg->getDiamondProp(), egg->getXPProp(), egg->getBombProp(), egg->getInstantWinProp(), egg->getElectricProp(),
          egg->getDoublePayoutProp(), egg->getFreeDaubProp(), egg->getCollectionProp()})
        EXPECT_GT(value, 0);
    // The IDs 0 to 7 are the boosts that have keys. An unlock level of 0 would mean that the key
    // is missing or empty, so at least 1 is required.
    for (int kind = 0; kind < 8; ++kind) {
        EXPECT_GE(configs->getBoostUnlockLevel(_MagicBoostID(kind)), 1) << kind;
        EXPECT_GT(configs->getBoostProp(_MagicBoostID(kind)), 0) << kind;
    }
    ASSERT_NE(configs->skuList, nullptr);
    EXPECT_GE(configs->skuList->count(), 1u);

    // The realtime tuning keys are there and above 0.
    DataStorage* file = configs->getDataFile();
    // Values of 0 or less are ignored when the settings are applied, so the shipped keys have to
    // be above 0 to have any effect.
    for (const char* key : {"Network_PingInterval", "Network_SentCountAllowance", "Network_SentTimeAllowance"})
        EXPECT_GT(file->getIntegerForKey(key, 0), 0) << key;
}

TEST_F(ShippedGameConfigsTest, ShippedEventIsLiveInsideItsWindowOnly) {
    // The clock starts at 0 and is then moved to times taken from the event itself, so the test
    // keeps working when the shipped dates change.
    auto clock = engine::ManualClock::install(0);
    const EventInfo& event = GameConfigs::getInstance()->eventInfo;
    clock->setWallTime(event.startTime);
    EXPECT_TRUE(event.Valid());
    // The last second before the end still counts, and the end itself does not. With the second
    // before the start checked below, both edges of the window are fixed.
    clock->setWallTime(event.endTime - 1);
    EXPECT_TRUE(event.Valid());
    clock->setWallTime(event.endTime);
    EXPECT_FALSE(event.Valid());
    clock->setWallTime(event.startTime - 1);
    EXPECT_FALSE(event.Valid());
}

}  // namespace
