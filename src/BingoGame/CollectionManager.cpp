#include "BingoGame/CollectionManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "BingoGame/CollectionConfig.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "engine/Singleton.h"
#include "engine/Values.h"

namespace {
engine::Singleton<CollectionManager> gCollectionManager("CollectionManager");
}  // namespace

CollectionManager* CollectionManager::getInstance() {
    return gCollectionManager.getOrMake([] { return new CollectionManager(); });
}

CollectionManager::~CollectionManager() = default;

void CollectionManager::resetAllCollectibleBuckets() {
    int rooms = RoomsData::getNumRooms();
    collectibleBuckets_ = engine::Array::createWithCapacity(rooms > 0 ? unsigned(rooms) : 0u);
    for (int room = 1; room <= rooms; ++room) collectibleBuckets_->addObject(engine::Array::create());
    for (int room = 1; room <= rooms; ++room) resetCollectibleBucket(room);
}

void CollectionManager::resetCollectibleBucket(int room) {
    if (!collectibleBuckets_ || room < 1 || room > RoomsData::getNumRooms() ||
        unsigned(room - 1) >= collectibleBuckets_->count())
        return;
    engine::Array* bucket = engine::Array::createWithCapacity(CollectionConfig::kCollectiblesPerRoom);
    collectibleBuckets_->replaceObjectAtIndex(unsigned(room - 1), bucket);

    int count = 0;
    const _CollectionConfigStruct* collectibles = CollectionConfig::getCollections(room, count);
    if (!collectibles) return;

    User* player = User::getCurrentUser();
    int64_t owned[CollectionConfig::kCollectiblesPerRoom] = {};
    int64_t perCycle[CollectionConfig::kCollectiblesPerRoom] = {};
    int64_t cycles = INT64_MAX;
    for (int i = 0; i < count && i < CollectionConfig::kCollectiblesPerRoom; ++i) {
        owned[i] = player->getCollection(room, static_cast<short>(i));
        perCycle[i] = RoomsData::getCollectibleBucketCount(room, collectibles[i].tier);
        if (perCycle[i] != 0) cycles = std::min(cycles, owned[i] / perCycle[i]);
    }
    if (cycles == INT64_MAX) cycles = 0;
    for (int i = 0; i < count && i < CollectionConfig::kCollectiblesPerRoom; ++i) {
        int64_t left = perCycle[i] == 0 ? 0 : (cycles + 1) * perCycle[i] - owned[i];
        left = std::max<int64_t>(0, std::min<int64_t>(left, INT_MAX));
        bucket->addObject(engine::Integer::create(static_cast<int>(left)));
    }
}

engine::Array* CollectionManager::getCollectibleBucket(int room) const {
    if (!collectibleBuckets_ || room < 1 || unsigned(room - 1) >= collectibleBuckets_->count()) return nullptr;
    return dynamic_cast<engine::Array*>(collectibleBuckets_->objectAtIndex(unsigned(room - 1)));
}

void CollectionManager::updateAllCollections(json_t* collections) {
    if (!json_is_array(collections)) return;
    User* player = User::getCurrentUser();
    const int rooms = RoomsData::getNumRooms();
    for (int room = 1; room <= rooms; ++room) {
        player->setCollectionCount(room, 0);
        for (int item = 0; item < CollectionConfig::kCollectiblesPerRoom; ++item)
            player->setCollection(room, static_cast<short>(item), 0);
    }
    size_t i;
    json_t* element;
    json_array_foreach(collections, i, element) {
        json_t* roomID = json_object_get(element, "roomid");
        if (!json_is_integer(roomID)) continue;
        const int room = static_cast<int>(json_integer_value(roomID));
        json_t* total = json_object_get(element, "total");
        player->setCollectionCount(room, json_is_integer(total) ? static_cast<int>(json_integer_value(total)) : 0);
        json_t* items = json_object_get(element, "items");
        if (!json_is_object(items)) continue;
        const char* key;
        json_t* entry;
        json_object_foreach(items, key, entry) {
            char* end = nullptr;
            long item = std::strtol(key, &end, 10);
            if (end == key || *end != '\0' || item < 0 || item >= CollectionConfig::kCollectiblesPerRoom) continue;
            json_t* count = json_object_get(entry, "c");
            player->setCollection(room, static_cast<short>(item),
                                  json_is_integer(count) ? static_cast<int>(json_integer_value(count)) : 0);
        }
    }
    player->saveFile();
    resetAllCollectibleBuckets();
}
