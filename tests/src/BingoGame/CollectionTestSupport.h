#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/GameManager.h"
#include "App/RandomUtils.h"
#include "App/testing/RandomUtilsTesting.h"
#include "BingoGame/CollectionManager.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Data/testing/RoomsDataTesting.h"
#include "Data/testing/UserDataTesting.h"
#include "Data/testing/UserTesting.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrame.h"
#include "engine/Values.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTest.h"
#include "testsupport/TempDir.h"

namespace collectiontest {

// A room's collection in the room table: tiers per collectible (in index order) and the five
// rewards, each a little different so a test can tell them apart by their coins.
inline std::string roomXml(const std::string& element, int id, int order, const std::string& name,
                           const std::vector<int>& tiers, int bonus = 2, int levelToUnlock = 1,
                           const std::string& extra = "") {
    std::string xml = "<" + element + "><id>" + std::to_string(id) + "</id><order>" + std::to_string(order) +
                      "</order><name>" + name + "</name><display><title>" + name + "\nRoom</title></display>" +
                      "<levelToUnlock>" + std::to_string(levelToUnlock) + "</levelToUnlock>" +
                      "<t1_bucketCount>3</t1_bucketCount><t2_bucketCount>2</t2_bucketCount>"
                      "<t3_bucketCount>1</t3_bucketCount>"
                      "<t1_collectionCoin>100</t1_collectionCoin><t1_collectionBoost>1, 1</t1_collectionBoost>"
                      "<t2_collectionCoin>200</t2_collectionCoin><t2_collectionDiamond>6</t2_collectionDiamond>"
                      "<t3_collectionCoin>300</t3_collectionCoin><t3_collectionRuby>2</t3_collectionRuby>"
                      "<same3_collectionCoin>30</same3_collectionCoin><same3_collectionBoost>4</same3_collectionBoost>"
                      "<complete_collectionCoin>1000</complete_collectionCoin>"
                      "<complete_collectionDiamond>55</complete_collectionDiamond>"
                      "<complete_collectionBonus>" +
                      std::to_string(bonus) + "</complete_collectionBonus><collections>";
    for (size_t i = 0; i < tiers.size(); ++i) {
        const std::string n = std::to_string(i);
        xml += "<c" + n + "><t>" + std::to_string(tiers[i]) + "</t><name>Item " + n + "</name><img>" + name + "_" + n +
               ".png</img><icon>" + name + "_" + n + "_icon.png</icon><x>" + std::to_string(40 * i) +
               "</x><y>100</y><z>" + n + "</z><s>1</s></c" + n + ">";
    }
    return xml + "</collections>" + extra + "</" + element + ">";
}

// Six Common, four Rare and two Super Rare collectibles.
inline std::vector<int> standardTiers() { return {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2}; }

inline std::string roomTable(const std::string& rooms) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dataRoot><fileVersion>8.8</fileVersion><Rooms>" + rooms +
           "</Rooms></dataRoot>";
}

// Two rooms: "beach" (room 1, lobby position 1, the standard tiers) and "farm" (room 2, lobby
// position 2, twelve Commons and no Super Rare, unlocked at level 5).
inline std::string twoRooms() {
    return roomXml("r1", 1, 0, "beach", standardTiers()) + roomXml("r2", 2, 1, "farm", std::vector<int>(12, 0), 0, 5);
}

inline std::vector<int> values(engine::Array* array) {
    std::vector<int> out;
    if (!array) return out;
    for (engine::Object* object : *array) {
        auto* value = dynamic_cast<engine::Integer*>(object);
        out.push_back(value ? value->getValue() : -999);
    }
    return out;
}

inline engine::Array* array(const std::vector<int>& values) {
    engine::Array* out = engine::Array::create();
    for (int v : values) out->addObject(engine::Integer::create(v));
    return out;
}

// A running scene on the manual clock with a fresh writable folder holding the room table, a
// fresh player and an active game (so sounds play); the random generator seeded.
class CollectionTest : public engine::testing::RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(writable.path() + "/");
        UserDataTesting::purge();
        UserTesting::purge();
        RoomsDataTesting::purge();
        randseed(7);
        GameManager::getInstance()->setIsGameActive(true);
        engine::AudioEngine::getInstance()->takeLog();
        useRooms(twoRooms());
    }
    void TearDown() override {
        setRandSourceForTests(nullptr);
        UserTesting::purge();
        RoomsDataTesting::purge();
        UserDataTesting::purge();
        engine::EngineFileUtils::getInstance()->clearOverrides();
        RunningSceneTest::TearDown();
    }

    // The room table of the next lookup, processed at once (which rebuilds the buckets).
    void useRooms(const std::string& rooms) {
        writable.write("RoomData.xml", roomTable(rooms));
        RoomsDataTesting::purge();
        ASSERT_GT(RoomsData::getNumRooms(), 0);
    }
    CollectionManager* manager() { return CollectionManager::getInstance(); }
    User* player() { return User::getCurrentUser(); }
    // Stores the player's counts of a room (and the distinct count), then rebuilds its bucket.
    void own(int room, const std::vector<int>& counts) {
        int distinct = 0;
        for (size_t i = 0; i < counts.size(); ++i) {
            player()->setCollection(room, static_cast<short>(i), counts[i]);
            distinct += counts[i] > 0;
        }
        player()->setCollectionCount(room, distinct);
        manager()->resetCollectibleBucket(room);
    }
    static int effectsPlayed(const std::string& name) {
        int count = 0;
        for (const auto& call : engine::AudioEngine::getInstance()->takeLog())
            if (call.operation == "playEffect" && call.file == name + ".ogg") ++count;
        return count;
    }

    testsupport::TempDir writable{"collections"};
    engine::LogCapture quiet;
};

}  // namespace collectiontest
