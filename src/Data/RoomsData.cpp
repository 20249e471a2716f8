/*
 * Builds the table of rooms from the "Rooms" dictionary of the data file and answers lookups on it
 * by fixed id or by lobby position. processData replaces the table in one pass: it empties the old
 * one, resets the collection configuration, reads the rooms one after another and then has the
 * collection manager reset its buckets. The rooms, the lobby order and the room count are shared
 * state that the lookups check together. Lookups by room number first turn the number into an id;
 * the name, sprite and title helpers build on the id lookup.
 */
#include "Data/RoomsData.h"
#include "Data/testing/RoomsDataTesting.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "App/AppLog.h"
#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/RoomAssetsManager.h"
#include "BingoGame/CollectionConfig.h"
#include "BingoGame/CollectionManager.h"
#include "BingoGame/CollectionReward.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "engine/BitmapLabel.h"
#include "engine/Sprite.h"
#include "engine/Values.h"

namespace {

engine::Singleton<RoomsData> gInstance("RoomsData");

// The reward types in order, as the room table's keys name them.
const char* const kRewardTypeNames[RoomData::kNumCollectionRewards] = {"t1", "t2", "t3", "same3", "complete"};
// The position in this list is the tier index of RoomData::getBucketCount, so tier 0 is read from
// the key "t1_bucketCount".
const char* const kTierNames[RoomData::kNumTiers] = {"t1", "t2", "t3"};

// "<prefix>_<field>" in a buffer reused for every key of a room.
class JoinedKey {
public:
    // The returned pointer aims into key_ and holds until the next call on the same object, so two
    // keys from one JoinedKey cannot be in use at once.
    const char* operator()(const char* prefix, const char* field) {
        key_.assign(prefix);
        key_ += '_';
        key_ += field;
        return key_.c_str();
    }

private:
    std::string key_;
};

// The placement shared by collectibles and background parts: "x", "y", "z" and "s".
template <class Entry>
void readPlacement(const engine::Dictionary* item, Entry& entry) {
    entry.position =
        engine::Point(GameData::getFloatFromDictionary(item, "x"), GameData::getFloatFromDictionary(item, "y"));
    entry.zOrder = GameData::getIntegerFromDictionary(item, "z");
    entry.scale = GameData::getFloatFromDictionary(item, "s");
}

}  // namespace

// --- RoomData ---

RoomData* RoomData::create(int id) { return created(new RoomData(), &RoomData::initWithInfo, id); }

bool RoomData::initWithInfo(int id) {
    id_ = id;
    return true;
}

RoomData::~RoomData() = default;

void RoomData::setCollectionRewards(engine::Array* rewards) { collectionRewards_ = rewards; }

// The negative check comes before the conversion to unsigned, where -1 would become a huge index.
// The array's own count is tested too, because setCollectionRewards accepts an array of whatever
// length.
CollectionReward* RoomData::getCollectionRewards(int rewardType) const {
    if (!collectionRewards_ || rewardType < 0 || rewardType >= kNumCollectionRewards ||
        unsigned(rewardType) >= collectionRewards_->count())
        return nullptr;
    return dynamic_cast<CollectionReward*>(collectionRewards_->objectAtIndex(unsigned(rewardType)));
}

int RoomData::getAutoDaubCost(int cards) const {
    if (cards == 1) return autoDaubCost_;
    // The product is taken in 64 bits, since two large int values could overflow; the result is
    // clamped back into the int range at the end.
    int64_t x = static_cast<int64_t>(cards) * oneCardCost_;
    // What lies above 4 counts half: 2 cards at 1 give x = 2 and cost 2, 4 cards at 3 give x = 12
    // and cost 4 + 8 / 2 = 8, and x = 7 gives 4 + 3 / 2 = 5.
    int64_t cost = x <= 4 ? x : 4 + (x - 4) / 2;
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(cost, INT_MAX)));
}

int RoomData::getBucketCount(int tier) const { return tier >= 0 && tier < kNumTiers ? bucketCounts_[tier] : 0; }

void RoomData::setBucketCount(int tier, int count) {
    if (tier >= 0 && tier < kNumTiers) bucketCounts_[tier] = count;
}

// --- Boost lists ---

engine::Array* parseBoostList(const std::string& text) {
    if (text.empty()) return nullptr;
    engine::Array* list = engine::Array::create();
    size_t start = 0;
    while (start < text.size()) {
        // Two separators in a row enclose an empty token, which is skipped. For "3, 5,,7" the
        // tokens start at 0, 2, 3, 5 and 6; those at 2 and 5 are empty, and the list becomes 3, 5,
        // 7.
        size_t end = text.find_first_of(" ,", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            std::string token = text.substr(start, end - start);
            list->addObject(engine::Integer::create(engine::String::create(token)->intValue()));
        }
        start = end + 1;
    }
    // A text of separators alone also ends as null, so a caller never receives an empty list.
    return list->count() > 0 ? list : nullptr;
}

// --- RoomsData ---

RoomsData* RoomsData::getInstance() { return singleton(gInstance); }

void RoomsDataTesting::purge() { gInstance.destroy(); }

RoomsData::~RoomsData() = default;

// Dropping rooms_ releases the table's hold on its rooms, so a RoomData pointer kept from an
// earlier lookup may no longer be valid after a reload.
void RoomsData::clearTable() {
    rooms_ = nullptr;
    lobbyOrder_.clear();
    numRooms_ = 0;
}

void RoomsData::processData() {
    clearTable();
    DataStorage* store = getDataFile();
    engine::Dictionary* rooms = store ? store->getDictionaryForKey("Rooms") : nullptr;
    if (!rooms || rooms->count() == 0) {
        // No rooms: the collections of the previous table go with it.
        CollectionConfig::resetCollectionConfig(0);
        CollectionConfig::resetCollectionBaseConfig(0);
        CollectionManager::getInstance()->resetAllCollectibleBuckets();
        return;
    }

    // The count includes entries that are skipped below, and it is also the highest id allowed.
    // With 3 entries of which one has id 7, at least one id from 1 to 3 stays without a room.
    const int count = static_cast<int>(rooms->count());
    numRooms_ = count;
    rooms_ = engine::Array::createWithCapacity(unsigned(count));
    // Zero marks a lobby position that no room has taken; getRoomIDByRoomNum answers 1 for it.
    lobbyOrder_.assign(size_t(count), 0);
    // Both resets come before the loop, because processRoomCollectionData writes into these
    // configurations room by room and a later reset would drop what it stored.
    CollectionConfig::resetCollectionConfig(count);
    CollectionConfig::resetCollectionBaseConfig(count);
    // Ids that no room takes keep an empty placeholder, which lookups treat as no room.
    for (int i = 0; i < count; ++i) {
        // A plain Object fails the cast to RoomData in getRoomData and so comes out as null.
        // Filling the array first also lets the loop below place rooms by id in whatever order
        // they arrive.
        rooms_->addObject(engine::RefPtr<engine::Object>::adopt(new engine::Object()));
    }

    for (const engine::DictElement& element : *rooms) {
        auto* subtree = dynamic_cast<engine::Dictionary*>(element.getObject());
        if (!subtree || subtree->count() == 0) continue;
        int id = getIntegerFromDictionary(subtree, "id");
        if (id < 1 || id > count) {
            AppLog::warning("RoomsData: room \"%s\" has id %d outside 1 to %d; skipped", element.getStrKey().c_str(),
                            id, count);
            continue;
        }
        RoomData* room = RoomData::create(id);
        if (subtree->objectForKey("name")) room->setName(getStringFromDictionary(subtree, "name"));
        if (engine::Dictionary* display = getDictionaryFromDictionary(subtree, "display")) {
            // A display without a title reads as the empty text.
            room->setDisplayName(getStringFromDictionary(display, "title"));
            room->setDisplayNameSize1(getFloatFromDictionary(display, "s1"));
            room->setDisplayNamePos1(
                engine::Point(getFloatFromDictionary(display, "x1"), getFloatFromDictionary(display, "y1")));
            room->setDisplayNameSize2(getFloatFromDictionary(display, "s2"));
            room->setDisplayNamePos2(
                engine::Point(getFloatFromDictionary(display, "x2"), getFloatFromDictionary(display, "y2")));
        }
        room->setArtAssetDownloadable(getBoolFromDictionary(subtree, "artdownload"));
        room->setMusicDownloadable(getBoolFromDictionary(subtree, "musicdownload"));
        room->setPayoutRank(getFloatFromDictionary(subtree, "payoutRank"));
        room->setPayoutMinNumDiamond(getIntegerFromDictionary(subtree, "payoutMinNumDiamond"));
        room->setPayoutMaxNumDiamond(getIntegerFromDictionary(subtree, "payoutMaxNumDiamond"));
        room->setPayoutMinNumCoin(getIntegerFromDictionary(subtree, "payoutMinNumCoin"));
        room->setPayoutMaxNumCoin(getIntegerFromDictionary(subtree, "payoutMaxNumCoin"));
        room->setOneCardCost(getIntegerFromDictionary(subtree, "oneCardCost"));
        room->setSpecialPattern(getIntegerFromDictionary(subtree, "specialPattern"));
        room->setLevelToUnlock(getIntegerFromDictionary(subtree, "levelToUnlock"));
        room->setMultiRoomDecor(getBoolFromDictionary(subtree, "multiRoomDecor"));
        room->setNumCoinsPerBoost(getIntegerFromDictionary(subtree, "numCoinsPerBoost"));
        room->setNumDiamondsPerBoost(getIntegerFromDictionary(subtree, "numDiamondsPerBoost"));
        room->setNumXPPerDaub(getIntegerFromDictionary(subtree, "numXPPerDaub"));
        room->setMaxItemsPerEgg(getIntegerFromDictionary(subtree, "maxItemsPerEgg"));
        room->setAutoDaubCost(getIntegerFromDictionary(subtree, "autoDaubCost"));
        room->setBallInterval(getIntegerFromDictionary(subtree, "ballInterval"));
        room->setBlackout(getBoolFromDictionary(subtree, "blackout"));
        processRoomCollectionData(room, subtree);
        // When two subtrees share an id, the later one replaces the earlier room.
        rooms_->replaceObjectAtIndex(unsigned(id - 1), room);

        int order = getIntegerFromDictionary(subtree, "order");
        // Order counts from 0 and room numbers from 1, so order 0 is room number 1. If two rooms
        // claim one position the later one keeps it, and getRoomOrderByID then reports 1 for the
        // other.
        if (order >= 0 && order < count) lobbyOrder_[size_t(order)] = id;
    }

    // Runs after the loop, so that the new rooms' bucket counts and collectibles are in place when
    // the manager rebuilds its buckets.
    CollectionManager::getInstance()->resetAllCollectibleBuckets();
}

void RoomsData::processRoomCollectionData(RoomData* room, const engine::Dictionary* subtree) {
    if (!room || !subtree) return;
    const int id = room->getID();

    engine::Array* rewards = engine::Array::createWithCapacity(RoomData::kNumCollectionRewards);
    JoinedKey key;
    for (int type = 0; type < RoomData::kNumCollectionRewards; ++type) {
        const char* prefix = kRewardTypeNames[type];
        CollectionReward* reward = CollectionReward::create();
        reward->setNumCoins(getIntegerFromDictionary(subtree, key(prefix, "collectionCoin")));
        reward->setNumDiamonds(getIntegerFromDictionary(subtree, key(prefix, "collectionDiamond")));
        reward->setNumRuby(getIntegerFromDictionary(subtree, key(prefix, "collectionRuby")));
        reward->setBonusIncrease(getIntegerFromDictionary(subtree, key(prefix, "collectionBonus")));
        reward->setRewardType(type);
        const char* boostKey = key(prefix, "collectionBoost");
        if (subtree->objectForKey(boostKey))
            reward->setBoosts(parseBoostList(getStringFromDictionary(subtree, boostKey)));
        // Appended in type order, so that the array index equals the reward type that
        // getCollectionRewards(int) looks up.
        rewards->addObject(reward);
    }
    room->setCollectionRewards(rewards);

    for (int tier = 0; tier < RoomData::kNumTiers; ++tier)
        room->setBucketCount(tier, getIntegerFromDictionary(subtree, key(kTierNames[tier], "bucketCount")));

    if (engine::Dictionary* collections = getDictionaryFromDictionary(subtree, "collections")) {
        int index = 0;
        for (const engine::DictElement& element : *collections) {
            if (auto* item = dynamic_cast<engine::Dictionary*>(element.getObject())) {
                _CollectionConfigStruct entry;
                entry.tier = getIntegerFromDictionary(item, "t");
                entry.name = getStringFromDictionary(item, "name");
                entry.image = getStringFromDictionary(item, "img");
                entry.icon = item->objectForKey("icon") ? getStringFromDictionary(item, "icon") : entry.image;
                readPlacement(item, entry);
                CollectionConfig::setCollectionConfig(id, index, entry);
            }
            // The index moves on for a skipped entry too: if the second of three entries is not a
            // dictionary, the others are stored at 0 and 2.
            ++index;
        }
    }

    bool defaultBackground = getBoolFromDictionary(subtree, "collection_default_bg");
    if (engine::Dictionary* parts = getDictionaryFromDictionary(subtree, "collection_bg")) {
        // The count is handed over before the parts and includes entries the loop skips, so it
        // stays one above the highest index that can be stored here.
        CollectionConfig::setCollectionBaseConfigCount(id, static_cast<int>(parts->count()), defaultBackground);
        int index = 0;
        for (const engine::DictElement& element : *parts) {
            if (auto* item = dynamic_cast<engine::Dictionary*>(element.getObject())) {
                _CollectionBaseSetupConfigStruct entry;
                entry.image = getStringFromDictionary(item, "img");
                readPlacement(item, entry);
                CollectionConfig::setCollectionBaseConfig(id, index, entry);
            }
            ++index;
        }
    }
}

// --- Lookups ---

int RoomsData::getNumRooms() { return getInstance()->numRooms_; }

RoomData* RoomsData::getRoomData(int id) {
    RoomsData* table = getInstance();
    if (!table->rooms_ || id <= 0 || id > table->numRooms_ || unsigned(id - 1) >= table->rooms_->count())
        return nullptr;
    return dynamic_cast<RoomData*>(table->rooms_->objectAtIndex(unsigned(id - 1)));
}

RoomData* RoomsData::getRoomDataByRoomNum(int roomNum) { return getRoomData(getRoomIDByRoomNum(roomNum)); }

int RoomsData::getRoomIDByRoomNum(int roomNum) {
    RoomsData* table = getInstance();
    if (roomNum <= 0 || roomNum > table->numRooms_ || size_t(roomNum) > table->lobbyOrder_.size()) return 1;
    // With the order {3, 1, 2}, room number 1 is id 3; getRoomOrderByID(3) goes the other way and
    // gives 1.
    int id = table->lobbyOrder_[size_t(roomNum - 1)];
    return id >= 1 ? id : 1;
}

int RoomsData::getRoomOrderByID(int id) {
    RoomsData* table = getInstance();
    if (id <= 0 || id > table->numRooms_) return 1;
    // The id is known to be 1 or more here, so the search cannot stop at a zero that marks a free
    // position.
    auto found = std::find(table->lobbyOrder_.begin(), table->lobbyOrder_.end(), id);
    if (found == table->lobbyOrder_.end()) return 1;
    return static_cast<int>(found - table->lobbyOrder_.begin()) + 1;
}

std::string RoomsData::getRoomName(int id) {
    RoomData* room = getRoomData(id);
    return room ? room->getName() : std::string();
}

std::string RoomsData::getRoomNameByRoomNum(int roomNum) { return getRoomName(getRoomIDByRoomNum(roomNum)); }

std::string RoomsData::getRoomDisplayName(int id) {
    RoomData* room = getRoomData(id);
    return room ? room->getDisplayName() : std::string();
}

std::string RoomsData::getRoomDisplayNameByRoomNum(int roomNum) {
    return getRoomDisplayName(getRoomIDByRoomNum(roomNum));
}

std::string RoomsData::getRoomDisplayNameNoNewLine(int id) {
    std::string name = getRoomDisplayName(id);
    std::replace(name.begin(), name.end(), '\n', ' ');
    return name;
}

std::string RoomsData::getRoomDisplayNameNoNewLineByRoomNum(int roomNum) {
    return getRoomDisplayNameNoNewLine(getRoomIDByRoomNum(roomNum));
}

// For the name "room" and the frame "icon" the result is "room/icon". The empty text stands for no
// frame, and getSpriteByRoomName turns it into null before asking for a sprite.
std::string RoomsData::getSpriteNameByRoomName(const std::string& name, const char* frame) {
    if (name.empty() || !frame || !*frame) return std::string();
    return name + "/" + frame;
}

std::string RoomsData::getSpriteNameByRoomNum(int roomNum, const char* frame) {
    return getSpriteNameByRoomName(getRoomNameByRoomNum(roomNum), frame);
}

engine::Sprite* RoomsData::getSpriteByRoomName(const std::string& name, const char* frame) {
    std::string frameName = getSpriteNameByRoomName(name, frame);
    return frameName.empty() ? nullptr : engine::Sprite::createWithSpriteFrameName(frameName);
}

engine::Sprite* RoomsData::getSpriteByRoomNum(int roomNum, const char* frame) {
    return getSpriteByRoomName(getRoomNameByRoomNum(roomNum), frame);
}

engine::Node* RoomsData::getRoomDisplayNameSprite(int id) {
    RoomData* room = getRoomData(id);
    if (!room) return nullptr;
    engine::Sprite* title = engine::Sprite::create(assets::kEmptyPicture);
    if (!title) return nullptr;
    const std::string& name = room->getDisplayName();
    size_t start = 0;
    // The test is <= so that an empty name still gives one empty label and a trailing line break
    // gives an empty last line. For "A\nB" start runs through 0, 2 and 4; 4 exceeds the size 3 and
    // ends the loop.
    for (int line = 0; start <= name.size(); ++line) {
        size_t end = name.find('\n', start);
        if (end == std::string::npos) end = name.size();
        const float size = line == 0 ? room->getDisplayNameSize1() : room->getDisplayNameSize2();
        const engine::Point& position = line == 0 ? room->getDisplayNamePos1() : room->getDisplayNamePos2();
        // Sizes above 19 use the larger font: size 26 is drawn at scale 26 / 39, about 0.67, while
        // size 19 uses the smaller font at scale 1.
        const bool large = size > 19;
        engine::BitmapLabel* label =
            engine::BitmapLabel::create(name.substr(start, end - start),
                                        large ? "fonts/Grobold39-whiteOutline.fnt" : "fonts/Grobold19-whiteOutline.fnt",
                                        0, engine::TextAlignment::Center);
        if (label) {
            label->setScale(size / (large ? 39.0f : 19.0f));
            label->setPosition(position);
            title->addChild(label);
        } else {
            AppLog::warning("RoomsData: no title font for room %d", id);
        }
        start = end + 1;
    }
    return title;
}

int RoomsData::getCollectibleBucketCount(int id, int tier) {
    RoomData* room = getRoomData(id);
    return room ? room->getBucketCount(tier) : 0;
}

int RoomsData::highestUnlockRoomNum(bool duringBlackoutEvent, bool assetsAvailable) {
    RoomsData* table = getInstance();
    const int level = User::getCurrentUser()->getLevel();
    // Walks down from the last lobby position, so the first room that passes the tests is the
    // highest. A room that fails a test is passed over, while a position without a room ends the
    // search with 1.
    for (int n = table->numRooms_; n >= 1; --n) {
        int id = size_t(n) <= table->lobbyOrder_.size() ? table->lobbyOrder_[size_t(n - 1)] : 0;
        if (id < 1 || !table->rooms_ || unsigned(id) > table->rooms_->count()) return 1;
        auto* room = dynamic_cast<RoomData*>(table->rooms_->objectAtIndex(unsigned(id - 1)));
        if (!room) return 1;
        if (level < room->getLevelToUnlock()) continue;
        if (duringBlackoutEvent) {
            const EventInfo& event = GameConfigs::getInstance()->eventInfo;
            // The blackout filter applies just while the configured event is valid and of the
            // blackout type; otherwise duringBlackoutEvent changes nothing.
            if (event.Valid() && event.type == EventInfo::kBlackoutEvent && !room->getBlackout()) continue;
        }
        if (assetsAvailable && !RoomAssetsManager::getInstance()->roomAssetsAvailable(id)) continue;
        return n;
    }
    return 1;
}

// When no room qualifies, position 1 is still turned into an id, so the answer is the room at the
// first lobby position, or 1 if that is free.
int RoomsData::highestUnlockRoomID(bool duringBlackoutEvent, bool assetsAvailable) {
    return getRoomIDByRoomNum(highestUnlockRoomNum(duringBlackoutEvent, assetsAvailable));
}
