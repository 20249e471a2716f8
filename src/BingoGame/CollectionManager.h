#pragma once

#include <jansson.h>

#include <array>
#include <deque>
#include <map>
#include <string>

#include "BingoGame/CollectionConfig.h"
#include "engine/Array.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

namespace engine {
class HttpClient;
class HttpResponse;
class Node;
class Sprite;
}  // namespace engine

// The rooms' collections as the player sees them: the collectible buckets the finds are drawn
// from (per room, index room id - 1, an array of twelve engine integers: the copies of each
// collectible still to be drawn in the room's current cycle), the rewards a find triggers, the
// finds sent to the backend ("collection/add") and the backend's counts applied to the player,
// and the reveal of a found collectible. The backend decides the counts and pays the rewards; the
// client keeps a copy of the counts in the player's settings. Main thread only.
class CollectionManager : public engine::Object {
public:
    static constexpr short kNone = static_cast<short>(0xFFFF);

    static CollectionManager* getInstance();

    // --- Buckets
    // Makes one bucket per room of the room table and rebuilds each from the room's
    // collectibles, their tiers' bucket counts and the player's collection counts.
    void resetAllCollectibleBuckets();
    // Rebuilds one room's bucket: each collectible gets what it still lacks to reach one cycle
    // beyond the cycles that every drawable collectible has completed. Nothing for a room out of
    // range.
    void resetCollectibleBucket(int room);
    // Replaces the room's bucket by one full cycle (each collectible its tier's bucket count); a
    // room without collectibles keeps its bucket.
    void refillCollectibleBucket(int room);
    // The room's bucket; null out of range or before the first rebuild.
    engine::Array* getCollectibleBucket(int room) const;

    // --- Draws
    // A collectible drawn with the bucket's counts as weights; kNone for a missing, empty or
    // out-of-range bucket. With take, the copy leaves the bucket (an emptied bucket is refilled).
    short getRandomCollection(int room, bool take);
    // Takes one copy of the collectible out of the bucket (refilling an emptied one); indices
    // outside 0 to 11 and missing buckets are ignored.
    void decrementCollectible(int room, short index);
    // n draws with take; the indices drawn, in order (none are left out).
    engine::Array* getRandomCollections(int room, int n);
    // The room's Super Rare with the most copies left (taken out of the bucket), or a random one
    // when they are all equal; kNone when the bucket is missing or the room has no Super Rare.
    short getNewSuperRare(int room);

    // --- The player's counters
    int getCollectionCompletionCount(int room);
    int getCollectionCount(int room, short index);
    int getCollectionLastVisitCount(int room);
    void setCollectionLastVisitCount(int room);
    // A new array of the player's twelve counts of the room, in index order.
    engine::Array* getCollectionsCount(int room);

    // --- Rewards
    // The rewards finding collectible index triggers when the room's counts before the find are
    // counts (an array of engine integers): three of a kind, the tier set, the full collection,
    // in that order, each a copy of the room's reward with its collectionID set. Null when
    // counts has no integer at index.
    engine::Array* getRewardsTriggered(engine::Array* counts, short index, int room);
    // The rewards of a list of finds, in order. It counts from the stored counts plus the finds
    // whose rewards were already worked out and whose reply has not been applied yet, and
    // remembers these finds, so a collectible never triggers a reward twice however the finds
    // and replies interleave.
    engine::Array* getRewardsTriggered(engine::Array* found, int room);

    // --- The backend
    // Sends the finds (indices 0 to 11; others are ignored) of a room to "collection/add". While
    // a request is in flight the finds wait their turn and go in order after its reply, each
    // with its own callback. True when sent or queued; false, sending nothing, for a room out of
    // range or no find. The callback (target's selector with (null, bool* applied): the manager
    // is no node) says whether the backend's reply was applied.
    bool addCollections(int room, engine::Array* found, engine::Object* target, engine::CallFuncNDHandler selector);
    // The same with twelve counts (an array of engine integers) in place of a list of finds.
    bool addCollectionsByCountList(int room, engine::Array* counts, engine::Object* target,
                                   engine::CallFuncNDHandler selector);
    // A request is in flight.
    bool isRequestPending() const { return !requests_.empty() && requests_.front().sent; }
    // Finds waiting behind the request in flight.
    size_t queuedRequests() const { return requests_.empty() ? 0 : requests_.size() - (isRequestPending() ? 1 : 0); }

    // Applies one room's counts from the backend ({"roomid", "total", "items": {"0".."11":
    // {"c"}}}): "total" is the room's distinct count; when "items" is present every count of the
    // room is set from it (missing ones to 0). With rebuildBucket the room's bucket is rebuilt.
    // Nothing without an integer "roomid" or for a room out of range.
    void updateSingleRoomCollection(json_t* roomJson, bool rebuildBucket);
    // The backend's collections (the login reply's "collect" array): every room's counters of the
    // player go to 0, then each element is applied; the player is saved and the buckets rebuilt.
    // Anything but an array does nothing.
    void updateAllCollections(json_t* collections);
    // Every room's counters of the player go to 0.
    void resetAllCollection();
    // The first reward with a daily-bonus increase asks the backend for the daily bonus again,
    // once; nothing when none has one.
    void updateCollectibleLoginBonus(engine::Array* rewards);

    // --- The reveal
    // Shows each found collectible in turn at position in parent (3 s each: it grows in, stays
    // and fades), starting after delay; then, with a target and a selector, calls the selector with
    // parent. Returns the delay after the last reveal (delay itself for no indices).
    float showCollectibles(engine::Node* parent, engine::Array* indices, float delay, engine::Node* target,
                           engine::CallFuncNHandler selector, int room, bool withRoomName,
                           const engine::Point& position);
    // The reveal node of one collectible: its icon with a shadow, the title with the tier's name
    // (or the room's name) and the collectible's name. Only the empty base when the icon's frame
    // is not loaded.
    engine::Node* constructCollectible(const char* icon, const char* name, _TierID tier, int room, bool withRoomName);
    void claimCollectibleSound();
    // The icon of a room's collectible as the collection screens show it: with a shadow when the
    // player owns it, else a black silhouette of the given opacity; fitted into maxWidth x
    // maxHeight (never enlarged). Null when the icon's frame is not loaded. ownedOut: the count.
    engine::Sprite* createCollectibleIcon(int room, int index, unsigned char missingOpacity, float maxWidth,
                                          float maxHeight, int* ownedOut = nullptr);
    // "COMMON", "RARE", "SUPER RARE"; "" for another tier.
    static const char* tierName(int tier);

    ~CollectionManager() override;

private:
    CollectionManager();

    struct Request {
        int room = 0;
        std::array<int, CollectionConfig::kCollectiblesPerRoom> counts{};
        engine::RefPtr<engine::Object> target;
        engine::CallFuncNDHandler selector = nullptr;
        bool sent = false;
    };

    void sendFront();
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    // The finds of the room whose rewards were worked out and whose reply is still to come.
    void releaseRewarded(int room, const std::array<int, CollectionConfig::kCollectiblesPerRoom>& counts);

    engine::RefPtr<engine::Array> collectibleBuckets_;
    std::deque<Request> requests_;  // the front one is in flight once sent
    std::map<int, std::array<int, CollectionConfig::kCollectiblesPerRoom>> rewarded_;
};
