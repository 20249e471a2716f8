#include "BingoGame/CollectionManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "BingoGame/CollectionConfig.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "engine/Values.h"
#include "engine/Singleton.h"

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
    if (!collectibleBuckets_ || room < 1 || unsigned(room - 1) >= collectibleBuckets_->count())
        return nullptr;
    return dynamic_cast<engine::Array*>(collectibleBuckets_->objectAtIndex(unsigned(room - 1)));
}
