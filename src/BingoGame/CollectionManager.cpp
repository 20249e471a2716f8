/*
 * Decides which collectible a player finds, which rewards a find triggers, reports finds to the
 * backend and shows them on screen. Each room has a bucket with the copies still to be drawn in
 * the current cycle; it is derived from the player's counts and the room's tier settings, and
 * draws yield nothing until resetAllCollectibleBuckets has made the buckets. Finds go into a queue
 * that sends one request at a time, and the player's counts change when the backend's answer is
 * applied, not when a find is queued. Until then rewarded_ remembers finds whose rewards were
 * already worked out, so that later finds count on from them.
 */
#include "BingoGame/CollectionManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "App/AppLog.h"
#include "App/AssetPaths.h"
#include "App/GameManager.h"
#include "App/HttpUtils.h"
#include "App/PositionUtils.h"
#include "App/RandomUtils.h"
#include "App/SpriteUtils.h"
#include "BingoGame/CollectionReward.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "UI/AnimationHelper.h"
#include "Web/BonusWebController.h"
#include "Web/WebFrame.h"
#include "Web/WebRequestFields.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/HttpRequest.h"
#include "engine/Node.h"
#include "engine/Singleton.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Values.h"

namespace {

engine::Singleton<CollectionManager> gCollectionManager("CollectionManager");

constexpr int kItems = CollectionConfig::kCollectiblesPerRoom;
// The tag of a collection/add request; its reply is recognised by its first character.
constexpr const char* kAddTag = "1";

// Guards the fixed arrays of kItems entries, which are indexed without a further check once an
// index has passed here.
bool validIndex(int index) { return index >= 0 && index < kItems; }

// Reads an entry without failing: a null array, an index past the end and an object that is not an
// Integer all give 0. Callers that must tell a real count of 0 from a missing entry pass present.
int integerAt(engine::Array* array, unsigned index, bool* present = nullptr) {
    auto* value =
        array && index < array->count() ? dynamic_cast<engine::Integer*>(array->objectAtIndex(index)) : nullptr;
    if (present) *present = value != nullptr;
    return value ? value->getValue() : 0;
}

engine::Array* integers(const std::array<int, kItems>& values) {
    engine::Array* array = engine::Array::createWithCapacity(kItems);
    for (int value : values) array->addObject(engine::Integer::create(value));
    return array;
}

// Adds up in 64 bits and clamps to the int range, so large entries cannot wrap to a negative
// total, which the draw would take for an empty bucket.
int bucketSum(engine::Array* bucket) {
    int64_t sum = 0;
    for (unsigned i = 0; i < bucket->count(); ++i) sum += integerAt(bucket, i);
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(sum, INT_MAX)));
}

void setEntry(engine::Array* bucket, unsigned index, int value) {
    bucket->replaceObjectAtIndex(index, engine::Integer::create(value));
}

// A copy of the room's reward of a type with the collectible that triggered it; null when the
// room has none of that type.
CollectionReward* rewardCopy(int room, int type, int collectible) {
    RoomData* data = RoomsData::getRoomData(room);
    CollectionReward* source = data ? data->getCollectionRewards(type) : nullptr;
    if (!source) return nullptr;
    // The collectible is set on a copy because the source belongs to the room's data; setting it
    // there would change the reward for later lookups too.
    CollectionReward* reward = CollectionReward::copy(source);
    reward->setCollectionID(collectible);
    return reward;
}

}  // namespace

CollectionManager* CollectionManager::getInstance() {
    return gCollectionManager.getOrMake([] { return new CollectionManager(); });
}

CollectionManager::CollectionManager() = default;

CollectionManager::~CollectionManager() = default;

// ------------------------------------------------------------------------------------ buckets

void CollectionManager::resetAllCollectibleBuckets() {
    int rooms = RoomsData::getNumRooms();
    collectibleBuckets_ = engine::Array::createWithCapacity(rooms > 0 ? unsigned(rooms) : 0u);
    // The slots must all exist before the second loop, since resetCollectibleBucket replaces a
    // slot and returns early for a room that has none. Room n lives in slot n - 1.
    for (int room = 1; room <= rooms; ++room) collectibleBuckets_->addObject(engine::Array::create());
    for (int room = 1; room <= rooms; ++room) resetCollectibleBucket(room);
}

// Rebuilds a room's bucket from what the player owns, so it needs no saved state of its own.
// Calling it discards the effect of draws whose finds are not in the player's counts.
void CollectionManager::resetCollectibleBucket(int room) {
    if (!collectibleBuckets_ || room < 1 || room > RoomsData::getNumRooms() ||
        unsigned(room - 1) >= collectibleBuckets_->count())
        return;
    engine::Array* bucket = engine::Array::createWithCapacity(kItems);
    // The new bucket is put in place while still empty: a room without a collection configuration
    // keeps an empty one, from which draws return kNone.
    collectibleBuckets_->replaceObjectAtIndex(unsigned(room - 1), bucket);

    int count = 0;
    const _CollectionConfigStruct* collectibles = CollectionConfig::getCollections(room, count);
    if (!collectibles) return;

    User* player = User::getCurrentUser();
    int64_t owned[kItems] = {};
    int64_t perCycle[kItems] = {};
    int64_t cycles = INT64_MAX;
    for (int i = 0; i < count && i < kItems; ++i) {
        owned[i] = player->getCollection(room, static_cast<short>(i));
        perCycle[i] = RoomsData::getCollectibleBucketCount(room, collectibles[i].tier);
        // The collectible that lags furthest behind sets the number of finished cycles. With 10
        // and 4 copies per cycle and 25 and 5 owned, the quotients are 2 and 1, so one cycle is
        // finished. A tier with no copies per cycle is left out, which also avoids a division by
        // zero.
        if (perCycle[i] != 0) cycles = std::min(cycles, owned[i] / perCycle[i]);
    }
    if (cycles == INT64_MAX) cycles = 0;
    for (int i = 0; i < count && i < kItems; ++i) {
        // What is missing to reach the end of the running cycle. Continuing the numbers above, the
        // targets are 20 and 8: the second collectible has 8 - 5 = 3 left, while the first gives
        // 20 - 25 = -5, which the next line raises to 0, so it is not drawn again until the others
        // have caught up.
        int64_t left = perCycle[i] == 0 ? 0 : (cycles + 1) * perCycle[i] - owned[i];
        left = std::max<int64_t>(0, std::min<int64_t>(left, INT_MAX));
        bucket->addObject(engine::Integer::create(static_cast<int>(left)));
    }
}

// Starts a fresh cycle with the full number of copies per collectible, without looking at what the
// player owns; resetCollectibleBucket is the one that does. It is used when draws or decrements
// have emptied the bucket, and leaves the old bucket in place if the room has no collectibles.
void CollectionManager::refillCollectibleBucket(int room) {
    if (!collectibleBuckets_ || room < 1 || room > RoomsData::getNumRooms() ||
        unsigned(room - 1) >= collectibleBuckets_->count())
        return;
    int count = 0;
    const _CollectionConfigStruct* collectibles = CollectionConfig::getCollections(room, count);
    if (!collectibles || count == 0) return;
    engine::Array* bucket = engine::Array::createWithCapacity(kItems);
    for (int i = 0; i < count && i < kItems; ++i)
        bucket->addObject(
            engine::Integer::create(std::max(0, RoomsData::getCollectibleBucketCount(room, collectibles[i].tier))));
    collectibleBuckets_->replaceObjectAtIndex(unsigned(room - 1), bucket);
}

engine::Array* CollectionManager::getCollectibleBucket(int room) const {
    // Null for a room without a bucket, including when the buckets have not been made yet; callers
    // have to check.
    if (!collectibleBuckets_ || room < 1 || unsigned(room - 1) >= collectibleBuckets_->count()) return nullptr;
    return dynamic_cast<engine::Array*>(collectibleBuckets_->objectAtIndex(unsigned(room - 1)));
}

// -------------------------------------------------------------------------------------- draws

short CollectionManager::getRandomCollection(int room, bool take) {
    engine::Array* bucket = getCollectibleBucket(room);
    if (!bucket || bucket->count() == 0) return kNone;
    // The draw is weighted by the copies left. With entries 3, 0, 2 the sum is 5: r of 0 to 2
    // picks index 0, and r of 3 or 4 picks index 2. An entry of 0 cannot be picked, as it does not
    // move the running total past r.
    const int sum = bucketSum(bucket);
    if (sum <= 0) return kNone;
    const int64_t r = static_cast<int64_t>(randrange(static_cast<size_t>(sum)));
    int64_t running = 0;
    for (unsigned i = 0; i < bucket->count(); ++i) {
        const int entry = integerAt(bucket, i);
        running += std::max(0, entry);
        if (running <= r) continue;
        // Without take the bucket stays as it was, so a caller can look at a possible draw without
        // using up a copy.
        if (take) {
            setEntry(bucket, i, std::max(0, entry - 1));
            // A sum of 1 before the draw means this was the last copy, so the next cycle is set up
            // at once and the next draw does not meet an empty bucket.
            if (sum == 1) refillCollectibleBucket(room);
        }
        return static_cast<short>(i);
    }
    return kNone;
}

// Takes one copy out for a collectible that was chosen by other means than the weighted draw,
// keeping later draws in step with it. An entry already at 0 stays there, and a bucket that ends
// up empty is refilled.
void CollectionManager::decrementCollectible(int room, short index) {
    engine::Array* bucket = getCollectibleBucket(room);
    // Only the twelve collectibles: a negative index is no collectible.
    if (!bucket || !validIndex(index) || unsigned(index) >= bucket->count()) return;
    setEntry(bucket, unsigned(index), std::max(0, integerAt(bucket, unsigned(index)) - 1));
    if (bucketSum(bucket) <= 0) refillCollectibleBucket(room);
}

// Each draw takes its copy out before the next one, so the same collectible can come up twice only
// while copies of it remain or after a refill in between. The result is shorter than n, down to
// empty, if the room has nothing to draw.
engine::Array* CollectionManager::getRandomCollections(int room, int n) {
    engine::Array* drawn = engine::Array::create();
    for (int i = 0; i < n; ++i) {
        const short index = getRandomCollection(room, true);
        if (index != kNone) drawn->addObject(engine::Integer::create(index));
    }
    return drawn;
}

// Gives a Super Rare, preferring the one with the most copies left in the bucket, which is the one
// the player is furthest from completing in this cycle. If they all have the same number left, one
// is picked at random.
short CollectionManager::getNewSuperRare(int room) {
    engine::Array* bucket = getCollectibleBucket(room);
    if (!bucket || bucket->count() == 0) return kNone;
    std::vector<short> superRares;
    for (unsigned i = 0; i < bucket->count() && validIndex(int(i)); ++i)
        if (CollectionConfig::checkCollectibleTier(room, int(i)) == kTierSuperRare) superRares.push_back(short(i));
    // A room without a Super Rare has none to give.
    if (superRares.empty()) return kNone;
    short best = superRares.front();
    int most = integerAt(bucket, unsigned(best));
    bool allEqual = true;
    // Finds the highest entry and whether the entries differ in one pass. With 2, 5, 5 left the
    // result is the third: the >= lets a later tie replace an earlier one. With 4, 4, 4 allEqual
    // stays true and the random choice below applies.
    for (short index : superRares) {
        const int left = integerAt(bucket, unsigned(index));
        if (left != most && index != superRares.front()) allEqual = false;
        if (left >= most) {
            if (left != most) allEqual = false;
            most = left;
            best = index;
        }
    }
    const short chosen = most > 0 && !allEqual ? best : superRares[randrange(superRares.size())];
    // The copy is taken out here, so the caller must not decrement the same find again. This may
    // also refill the bucket.
    decrementCollectible(room, chosen);
    return chosen;
}

// ------------------------------------------------------------------------------------ counters

int CollectionManager::getCollectionCompletionCount(int room) {
    return User::getCurrentUser()->getCollectionCount(room);
}

int CollectionManager::getCollectionCount(int room, short index) {
    return User::getCurrentUser()->getCollection(room, index);
}

int CollectionManager::getCollectionLastVisitCount(int room) {
    return User::getCurrentUser()->getCollectionLastVisitCount(room);
}

void CollectionManager::setCollectionLastVisitCount(int room) {
    User::getCurrentUser()->setCollectionLastVisitCount(room);
}

// A new array with the player's counts as they stand. Finds still waiting for the backend's reply
// are not included.
engine::Array* CollectionManager::getCollectionsCount(int room) {
    std::array<int, kItems> counts{};
    User* player = User::getCurrentUser();
    for (int i = 0; i < kItems; ++i) counts[size_t(i)] = player->getCollection(room, static_cast<short>(i));
    return integers(counts);
}

// ------------------------------------------------------------------------------------- rewards

engine::Array* CollectionManager::getRewardsTriggered(engine::Array* counts, short index, int room) {
    // counts must hold the state before this find, so c is the number of copies owned without it.
    // Null means that index has no entry in counts; an empty array means the find is valid but
    // triggers nothing.
    bool present = false;
    if (index < 0) return nullptr;
    const int c = integerAt(counts, unsigned(index), &present);
    if (!present) return nullptr;
    engine::Array* rewards = engine::Array::create();
    auto add = [&](int type) {
        if (CollectionReward* reward = rewardCopy(room, type, index)) rewards->addObject(reward);
    };
    // True for the 3rd, 6th, 9th copy and so on: with c = 2 the sum is 3, with c = 5 it is 6. The
    // sum is made in 64 bits so that the largest int does not overflow.
    if ((int64_t(c) + 1) % 3 == 0) add(kCollectionRewardSame3);
    // Tier and room rewards depend on a collectible being owned for the first time, so a further
    // copy cannot trigger them again.
    if (c != 0) return rewards;

    // The first copy: does it complete its tier, and the whole room?
    const int tier = CollectionConfig::checkCollectibleTier(room, index);
    bool tierComplete = true;
    bool roomComplete = true;
    for (unsigned i = 0; i < counts->count(); ++i) {
        bool here = false;
        const int other = integerAt(counts, i, &here);
        if (!here) break;
        // The find itself still has 0 in counts but is about to be owned, so it must not count as
        // missing.
        if (int(i) == index) continue;
        if (other >= 1) continue;
        roomComplete = false;
        if (CollectionConfig::checkCollectibleTier(room, int(i)) == tier) tierComplete = false;
    }
    if (!tierComplete) return rewards;
    add(tier == kTierSuperRare ? kCollectionRewardT3 : tier == kTierRare ? kCollectionRewardT2 : kCollectionRewardT1);
    // A complete room implies a complete tier, so the last missing collectible yields both
    // rewards, the tier's first.
    if (roomComplete) add(kCollectionRewardComplete);
    return rewards;
}

// Works through several finds in order, with each one seeing those before it. Three copies of an
// unowned collectible in one list are judged with counts of 0, 1 and 2, so the third triggers the
// three-of-a-kind reward. A call also records its finds in rewarded_, so calling it twice for the
// same finds would count them twice. Entries that are not valid collectibles are skipped.
engine::Array* CollectionManager::getRewardsTriggered(engine::Array* found, int room) {
    engine::Array* rewards = engine::Array::create();
    std::array<int, kItems> working{};
    User* player = User::getCurrentUser();
    auto& rewarded = rewarded_[room];
    // The player's counts lag behind while requests are waiting. Adding the finds already rewarded
    // stops a second batch from earning the same first-copy or set reward again.
    for (int i = 0; i < kItems; ++i)
        working[size_t(i)] = player->getCollection(room, static_cast<short>(i)) + rewarded[size_t(i)];
    if (!found) return rewards;
    for (unsigned f = 0; f < found->count(); ++f) {
        bool present = false;
        const int index = integerAt(found, f, &present);
        if (!present || !validIndex(index)) continue;
        engine::Array* counts = integers(working);
        if (engine::Array* more = getRewardsTriggered(counts, static_cast<short>(index), room))
            for (unsigned k = 0; k < more->count(); ++k) rewards->addObject(more->objectAtIndex(k));
        // Raised after the rewards are worked out, because the other overload expects the counts
        // without the current find.
        ++working[size_t(index)];
        ++rewarded[size_t(index)];
    }
    return rewards;
}

// Takes the finds of an answered request out of rewarded_. The floor of 0 is needed because finds
// can be sent without having gone through getRewardsTriggered, and a negative value would make
// later finds look like earlier copies.
void CollectionManager::releaseRewarded(int room, const std::array<int, kItems>& counts) {
    auto it = rewarded_.find(room);
    if (it == rewarded_.end()) return;
    for (int i = 0; i < kItems; ++i) it->second[size_t(i)] = std::max(0, it->second[size_t(i)] - counts[size_t(i)]);
}

// ------------------------------------------------------------------------------------- backend

bool CollectionManager::addCollections(int room, engine::Array* found, engine::Object* target,
                                       engine::CallFuncNDHandler selector) {
    // Turns the list of indices into copies per collectible: 4, 4, 7 becomes 2 at index 4 and 1 at
    // index 7. Duplicates therefore add up, and a null list gives all zeros, which the call below
    // turns down.
    std::array<int, kItems> counts{};
    if (found) {
        for (unsigned f = 0; f < found->count(); ++f) {
            bool present = false;
            const int index = integerAt(found, f, &present);
            if (present && validIndex(index)) ++counts[size_t(index)];
        }
    }
    return addCollectionsByCountList(room, integers(counts), target, selector);
}

// Queues one request for a room. False means nothing was queued, because the room is out of range
// or no count is at least 1, and the selector will not be called. True means only that the request
// is queued; the outcome comes through the selector.
bool CollectionManager::addCollectionsByCountList(int room, engine::Array* counts, engine::Object* target,
                                                  engine::CallFuncNDHandler selector) {
    if (room < 1 || room > RoomsData::getNumRooms() || !counts) return false;
    Request request;
    request.room = room;
    bool any = false;
    for (int i = 0; i < kItems; ++i) {
        const int count = integerAt(counts, unsigned(i));
        request.counts[size_t(i)] = std::max(0, count);
        any = any || count >= 1;
    }
    if (!any) return false;
    if (target && selector) {
        request.target = target;
        request.selector = selector;
    }
    requests_.push_back(std::move(request));
    // Sends at once only if nothing else is waiting. Otherwise the reply to the request in front
    // starts the next one, which keeps requests in order and one at a time.
    if (requests_.size() == 1) sendFront();
    return true;
}

// Sends the request at the front but leaves it in the queue until its reply arrives. Calling it
// again meanwhile does nothing, thanks to the sent mark.
void CollectionManager::sendFront() {
    if (requests_.empty() || requests_.front().sent) return;
    Request& front = requests_.front();
    // Builds an object keyed by collectible index, with collectibles without a find left out: two
    // copies of index 4 become {"4":{"c":2}}. The _new setters hand the inner values over to their
    // parent, so the single json_decref on items releases them all, while the dumped text has to
    // be freed separately.
    json_t* items = json_object();
    for (int i = 0; i < kItems; ++i) {
        if (front.counts[size_t(i)] < 1) continue;
        json_t* entry = json_object();
        json_object_set_new(entry, "c", json_integer(front.counts[size_t(i)]));
        json_object_set_new(items, std::to_string(i).c_str(), entry);
    }
    char* text = json_dumps(items, JSON_COMPACT);
    const std::string itemsText = text ? text : "{}";
    std::free(text);
    json_decref(items);

    RoomData* data = RoomsData::getRoomData(front.room);
    CollectionReward* complete = data ? data->getCollectionRewards(kCollectionRewardComplete) : nullptr;
    const int bonus = complete ? complete->getBonusIncrease() : 0;

    auto* request = new engine::HttpRequest();
    request->setUrl((webframe::baseUrl(true) + "/collection/add").c_str());
    request->setRequestType(engine::HttpRequest::Type::Post);
    request->setTag(kAddTag);
    // Every value goes URL-encoded: the JSON text carries '{', '"' and ':'.
    WebRequestFields::addPostData(request, "id", std::to_string(front.room));
    WebRequestFields::addPostData(request, "items", itemsText);
    WebRequestFields::addPostData(request, "bonus", std::to_string(bonus));
    request->setUserObject(engine::Integer::create(front.room));
    request->setResponseCallback(this, engine::handler(&CollectionManager::onHttpRequestCompleted));
    // Must be set before the request goes out, since the completion handler ignores a reply as
    // long as the front is not marked as sent.
    front.sent = true;
    webframe::sendRequest(request);
}

// Finishes the request at the front. The order matters: counts are updated, then the finds leave
// rewarded_, then the bucket is rebuilt, and only then is the caller told, so its selector sees a
// consistent state.
void CollectionManager::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (requests_.empty() || !requests_.front().sent) return;
    // Taken off the queue before the selector runs, so the selector may queue new finds. If the
    // queue is then empty, the new request is sent straight away and the sendFront at the end
    // finds it already marked.
    Request done = std::move(requests_.front());
    requests_.pop_front();

    bool ok = false;
    engine::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    auto* carried = request ? dynamic_cast<engine::Integer*>(request->getUserObject()) : nullptr;
    const int room = carried ? carried->getValue() : done.room;
    if (response && response->isSucceed() && request && request->getTag()[0] == kAddTag[0]) {
        // Only a success applies: a refusal (any other status) changes no counter.
        const int status = HttpUtils::parseStatus(response);
        json_t* reply = status == 0 ? HttpUtils::parseResponse(response) : nullptr;
        if (reply) {
            updateSingleRoomCollection(reply, true);
            User::getCurrentUser()->saveFile();
            ok = true;
        } else {
            AppLog::warning("CollectionManager: collection/add of room %d refused (status %d)", room, status);
        }
    }
    // Applied or not, these finds are no longer waiting: they are in the counts now, or they
    // were refused and never happened.
    releaseRewarded(done.room, done.counts);
    if (request) request->setUserObject(nullptr);
    // Also done after a refusal: the draws had taken copies out of the bucket, and rebuilding it
    // from the unchanged counts puts them back.
    resetCollectibleBucket(room);

    // The selector gets no node and a pointer to the result. That pointer refers to a local
    // variable, so it must be read during the call and not kept.
    if (done.target && done.selector) (done.target.get()->*done.selector)(nullptr, &ok);
    // Runs after success and failure alike; without it the requests queued behind this one would
    // stay unsent.
    sendFront();
}

// Applies the backend's state of one room to the player without saving it; the callers save the
// file. Data without an integer room number in range is ignored.
void CollectionManager::updateSingleRoomCollection(json_t* roomJson, bool rebuildBucket) {
    json_t* roomID = json_object_get(roomJson, "roomid");
    if (!json_is_object(roomJson) || !json_is_integer(roomID)) return;
    const json_int_t roomValue = json_integer_value(roomID);
    if (roomValue < 1 || roomValue > RoomsData::getNumRooms()) return;
    const int room = static_cast<int>(roomValue);
    User* player = User::getCurrentUser();
    json_t* total = json_object_get(roomJson, "total");
    if (json_is_integer(total)) player->setCollectionCount(room, static_cast<int>(json_integer_value(total)));
    json_t* items = json_object_get(roomJson, "items");
    if (items) {
        // The items are a full list, not a difference, so the counts are cleared first and a
        // collectible that is not listed ends at 0. If there is no items entry at all, the old
        // counts stay.
        for (int i = 0; i < kItems; ++i) player->setCollection(room, static_cast<short>(i), 0);
        const char* key;
        json_t* entry;
        json_object_foreach(items, key, entry) {
            if (!json_is_object(entry)) continue;
            char* end = nullptr;
            const long item = std::strtol(key, &end, 10);
            // The whole key has to be a number: "4" is accepted, while "4x" leaves text behind the
            // digits and is skipped.
            if (end == key || *end != '\0' || !validIndex(int(item))) continue;
            json_t* count = json_object_get(entry, "c");
            player->setCollection(room, static_cast<short>(item),
                                  json_is_integer(count) ? static_cast<int>(json_integer_value(count)) : 0);
        }
    }
    // Callers that update many rooms pass false and rebuild the buckets once at the end.
    if (rebuildBucket) resetCollectibleBucket(room);
}

// Clears the player's counts for the rooms without saving and without touching the buckets, which
// still reflect the old counts until they are rebuilt.
void CollectionManager::resetAllCollection() {
    User* player = User::getCurrentUser();
    const int rooms = RoomsData::getNumRooms();
    for (int room = 1; room <= rooms; ++room) {
        player->setCollectionCount(room, 0);
        for (int item = 0; item < kItems; ++item) player->setCollection(room, static_cast<short>(item), 0);
    }
}

// Replaces the collections of all rooms. Anything but an array is ignored before the clearing
// starts, so a bad reply does not wipe the counts; a room that is not in the array ends at 0. The
// buckets are rebuilt last because they are derived from the new counts.
void CollectionManager::updateAllCollections(json_t* collections) {
    if (!json_is_array(collections)) return;
    resetAllCollection();
    size_t i;
    json_t* element;
    json_array_foreach(collections, i, element) updateSingleRoomCollection(element, false);
    User::getCurrentUser()->saveFile();
    // The backend's counts hold every find it accepted; with nothing in flight no reward is owed
    // to a find still to come.
    if (requests_.empty()) rewarded_.clear();
    resetAllCollectibleBuckets();
}

// Asks for the daily bonus to be updated if at least one reward raises it. One call is enough
// however many rewards do, hence the return after the first.
void CollectionManager::updateCollectibleLoginBonus(engine::Array* rewards) {
    if (!rewards) return;
    for (unsigned i = 0; i < rewards->count(); ++i) {
        auto* reward = dynamic_cast<CollectionReward*>(rewards->objectAtIndex(i));
        if (!reward) break;
        if (reward->getBonusIncrease() == 0) continue;
        BonusWebController::UpdateDailyBonus();
        return;
    }
}

// -------------------------------------------------------------------------------------- reveal

const char* CollectionManager::tierName(int tier) {
    static const char* const kNames[] = {"COMMON", "RARE", "SUPER RARE"};
    return tier >= 0 && tier < 3 ? kNames[tier] : "";
}

// Shows the collectibles one after another and returns the time at which the last has gone, for
// the caller to chain further animation. With a delay of 0.5 and two collectibles they start at
// 0.5 and 3.5, and the result is 6.5. If there is nothing to show, the delay comes back unchanged
// and the selector is not scheduled.
float CollectionManager::showCollectibles(engine::Node* parent, engine::Array* indices, float delay,
                                          engine::Node* target, engine::CallFuncNHandler selector, int room,
                                          bool withRoomName, const engine::Point& position) {
    if (!parent || !indices || indices->count() == 0) return delay;
    int count = 0;
    const _CollectionConfigStruct* collectibles = CollectionConfig::getCollections(room, count);
    float d = delay;
    for (unsigned k = 0; k < indices->count(); ++k) {
        bool present = false;
        const int index = integerAt(indices, k, &present);
        _CollectionConfigStruct entry;
        // An index without a collectible keeps the default entry. It still gets a node and its
        // time slot, so the timing depends on the length of the list alone.
        if (collectibles && present && validIndex(index) && index < count) entry = collectibles[index];
        engine::Node* node = constructCollectible(entry.icon.c_str(), entry.name.c_str(),
                                                  static_cast<_TierID>(entry.tier), room, withRoomName);
        // Keeps the node invisible during its delay; the first ScaleTo then makes it pop up.
        node->setScale(0);
        parent->addChild(node, 100);
        node->setPosition(position);
        node->runAction(engine::Sequence::create(
            engine::DelayTime::create(d),
            engine::CallFunc::create(this, engine::handler(&CollectionManager::claimCollectibleSound)),
            engine::ScaleTo::create(0.15f, 1.1f), engine::ScaleTo::create(0.15f, 0.95f),
            engine::ScaleTo::create(0.15f, 1.02f), engine::ScaleTo::create(0.2f, 1.0f),
            engine::DelayTime::create(2.15f), engine::FadeOut::create(0.2f),
            engine::CallFuncN::create(AnimationHelper::getInstance(),
                                      engine::handler(&AnimationHelper::removeSpriteCallback)),
            nullptr));
        // Matches the length of the sequence above: 0.15 three times, 0.2, 2.15 and 0.2 add up to
        // 3 seconds. If a step there changes, this must follow, or collectibles overlap or leave
        // gaps.
        d += 3;
    }
    if (target && selector) {
        // Runs on the parent, not on a collectible's node, so it does not depend on those nodes,
        // whose own sequences end with the removal callback.
        parent->runAction(engine::Sequence::create(engine::DelayTime::create(d),
                                                   engine::CallFuncN::create(target, selector), nullptr));
    }
    return d;
}

// Builds the node as an empty base with picture, heading and name as children, so scaling the base
// moves them as one. If the picture's frame is not in the sprite frame cache, the bare base is
// returned, without texts, so the caller still has a node to animate.
engine::Node* CollectionManager::constructCollectible(const char* icon, const char* name, _TierID tier, int room,
                                                      bool withRoomName) {
    engine::Sprite* base = engine::Sprite::create(assets::kEmptyPicture);
    if (!base) base = engine::Sprite::create();
    const std::string frame = CollectionConfig::getCollectionFullPath(room, icon);
    if (frame.empty() || !engine::SpriteFrameCache::getInstance()->spriteFrameByName(frame)) return base;
    const float s = PositionUtils::getResolutionScale();

    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frame);
    const engine::Size size = picture->getContentSize();
    // Shrinks to fit 200 by 80 scaled units and keeps the proportions by taking the smaller
    // factor; smaller pictures are not enlarged. At s = 1 a picture of 300 by 100 gives 0.8 and
    // 0.667, so it is drawn at about 200 by 67.
    if ((size.width > 200 * s || size.height > 80 * s) && size.width > 0 && size.height > 0)
        picture->setScale(std::min(80 * s / size.height, 200 * s / size.width));
    SpriteUtils::createShadowWithSpriteFrameName(picture, frame.c_str(), 60, engine::Point(s, -2 * s));
    base->addChild(picture, 1);

    char title[512];
    if (withRoomName)
        std::snprintf(title, sizeof title, "%s\n%s Collectible!", RoomsData::getRoomDisplayNameNoNewLine(room).c_str(),
                      tierName(tier));
    else
        std::snprintf(title, sizeof title, "You found a\n%s Collectible!", tierName(tier));
    engine::BitmapLabel* heading = engine::BitmapLabel::create(title, assets::kGrobold21PinkFont);
    if (heading) {
        heading->setAlignment(engine::TextAlignment::Center);
        heading->setPosition(engine::Point(0, 72 * s));
        base->addChild(heading);
    }
    engine::BitmapLabel* label = engine::BitmapLabel::create(name ? name : "", assets::kGrobold13WhiteOutlineFont);
    if (label) {
        label->setScale(1.2f);
        label->setPosition(engine::Point(0, -64 * s));
        base->addChild(label);
    }
    return base;
}

void CollectionManager::claimCollectibleSound() {
    GameManager::getInstance()->playEffect("Audio/Effects/spinReward", false);
}

// Makes the icon for a collection view: with a shadow if owned, otherwise as a black shape with
// the given opacity. Returns null for an index without a collectible or a frame that is not in the
// cache, and ownedOut is then left unwritten, so callers should set it beforehand.
engine::Sprite* CollectionManager::createCollectibleIcon(int room, int index, unsigned char missingOpacity,
                                                         float maxWidth, float maxHeight, int* ownedOut) {
    int count = 0;
    const _CollectionConfigStruct* collectibles = CollectionConfig::getCollections(room, count);
    if (!collectibles || !validIndex(index) || index >= count) return nullptr;
    const std::string frame = CollectionConfig::getCollectionFullPath(room, collectibles[index].icon.c_str());
    if (frame.empty() || !engine::SpriteFrameCache::getInstance()->spriteFrameByName(frame)) return nullptr;
    const float s = PositionUtils::getResolutionScale();
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(frame);
    const int owned = getCollectionCount(room, static_cast<short>(index));
    if (ownedOut) *ownedOut = owned;
    if (owned != 0) {
        SpriteUtils::createShadowWithSpriteFrameName(icon, frame.c_str(), 60, engine::Point(s, -2 * s));
    } else {
        icon->setColor(engine::Color3B::BLACK);
        icon->setOpacity(missingOpacity);
    }
    const engine::Size size = icon->getContentSize();
    // Only shrinks, keeping the proportions: 90 by 80 in a space of 60 by 40 gives factors 0.667
    // and 0.5, and 0.5 is used. The size check also keeps an empty frame from causing a division
    // by zero.
    if ((size.width > maxWidth || size.height > maxHeight) && size.width > 0 && size.height > 0)
        icon->setScale(std::min(maxHeight / size.height, maxWidth / size.width));
    icon->setAnchorPoint(engine::Point(0.5f, 0.5f));
    return icon;
}
