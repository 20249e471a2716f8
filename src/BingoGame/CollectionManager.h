#pragma once

#include <jansson.h>

#include "engine/Array.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

// The rooms' collectible buckets: per room (index room id - 1) an array of twelve engine
// integers, the copies of each collectible still to be drawn in the room's current cycle.
// Main thread only.
class CollectionManager : public engine::Object {
public:
    static CollectionManager* getInstance();

    // Makes one bucket per room of the room table and rebuilds each from the room's
    // collectibles, their tiers' bucket counts and the player's collection counts.
    void resetAllCollectibleBuckets();
    // Rebuilds one room's bucket: each collectible gets what it still lacks to reach one cycle
    // beyond the cycles that every drawable collectible has completed. Nothing for a room out of
    // range.
    void resetCollectibleBucket(int room);

    // The backend's collections (the login reply's "collect" array): every room's counters of the
    // player go to 0, then each element ({"roomid", "total", "items": {"0".."11": {"c"}}}) writes
    // its room's completed sets and item counts; the player is saved and the buckets rebuilt.
    // Anything but an array does nothing.
    void updateAllCollections(json_t* collections);

    // The room's bucket; null out of range or before the first rebuild.
    engine::Array* getCollectibleBucket(int room) const;

    ~CollectionManager() override;

private:
    CollectionManager() = default;

    engine::RefPtr<engine::Array> collectibleBuckets_;
};
