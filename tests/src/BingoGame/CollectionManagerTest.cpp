// The collection manager's tables: buckets, draws, the Super Rare choice, the rewards a find
// triggers (also for finds that wait behind a request in flight), and the backend's counts.
#include <gtest/gtest.h>

#include <jansson.h>

#include <numeric>
#include <string>
#include <vector>

#include "App/testing/RandomUtilsTesting.h"
#include "BingoGame/CollectionReward.h"
#include "CollectionTestSupport.h"
#include "Web/WebFrame.h"
#include "Web/testing/WebFrameTesting.h"
#include "engine/HttpRequest.h"
#include "engine/RefPtr.h"

namespace collectiontest {
namespace {

int sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); }

// "type:collectionID:coins" per reward.
std::vector<std::string> describe(engine::Array* rewards) {
    std::vector<std::string> out;
    // A null array and an empty one both give an empty list. A test that has to tell them apart
    // must check the pointer itself.
    if (!rewards) return out;
    for (engine::Object* object : *rewards) {
        auto* r = dynamic_cast<CollectionReward*>(object);
        // For example "0:5:100" is the reward of type 0, triggered by collectible 5, worth 100
        // coins. The order of the strings is the order of the rewards.
        out.push_back(std::to_string(r->getRewardType()) + ":" + std::to_string(r->getCollectionID()) + ":" +
                      std::to_string(r->getNumCoins()));
    }
    return out;
}

using Names = std::vector<std::string>;

class CollectionManagerTest : public CollectionTest {};

TEST_F(CollectionManagerTest, BucketsHoldWhatEachCollectibleLacksForTheNextCycle) {
    struct Case {
        const char* name;
        std::vector<int> owned;
        std::vector<int> bucket;
    };
    // A bucket holds the copies per cycle (3 Commons, 2 Rares, 1 Super Rare) times the cycle being
    // filled, less the copies owned, and at least 0. In the second case the first cycle is still
    // open, so 4 owned Commons give 0. In the third all have completed it, so the target is 6 and
    // 6 - 4 = 2 remain.
    const Case cases[] = {
        {"nothing owned", std::vector<int>(12, 0), {3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1}},
        {"a Common owned 4 times, the rest not",
         {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 3, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1}},
        {"every collectible through one cycle, one Common 4 times",
         {4, 3, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1},
         {2, 3, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        own(1, c.owned);
        EXPECT_EQ(values(manager()->getCollectibleBucket(1)), c.bucket);
    }
    // Room out of range: nothing.
    manager()->resetCollectibleBucket(0);
    // With two rooms in the table, 0 and 3 are the numbers just outside the range on either side.
    // Resetting them must not create a bucket.
    manager()->resetCollectibleBucket(3);
    EXPECT_EQ(manager()->getCollectibleBucket(3), nullptr);
}

TEST_F(CollectionManagerTest, DrawingEveryCopyEmptiesTheBucketAndRefillsIt) {
    const std::vector<int> full = values(manager()->getCollectibleBucket(1));
    // Six Commons with 3 copies, four Rares with 2 and two Super Rares with 1: 18 + 8 + 2 = 28.
    ASSERT_EQ(sum(full), 28);
    std::vector<int> drawnPerIndex(12, 0);
    // Exactly as many draws as there are copies. Random order does not matter, since a full cycle
    // has to hand out each copy once; one draw more would start on the refilled bucket.
    for (int k = 0; k < 28; ++k) {
        const short index = manager()->getRandomCollection(1, true);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 12);
        ++drawnPerIndex[size_t(index)];
    }
    EXPECT_EQ(drawnPerIndex, full) << "every copy once per cycle";
    EXPECT_EQ(values(manager()->getCollectibleBucket(1)), full) << "refilled once empty";

    // A peek leaves the bucket alone; decrementCollectible takes the copy.
    const short peeked = manager()->getRandomCollection(1, false);
    EXPECT_EQ(values(manager()->getCollectibleBucket(1)), full);
    manager()->decrementCollectible(1, peeked);
    // One copy fewer than the full 28, whichever index the peek returned.
    EXPECT_EQ(sum(values(manager()->getCollectibleBucket(1))), 27);
    // Indices outside 0 to 11 (also -1, which a short index below the length would let in).
    for (short outside : {short(-1), short(12), short(0x7FFF)}) manager()->decrementCollectible(1, outside);
    EXPECT_EQ(sum(values(manager()->getCollectibleBucket(1))), 27);

    EXPECT_EQ(values(manager()->getRandomCollections(1, 5)).size(), 5u);
    // For a room that does not exist, a single draw gives kNone and a list of draws gives no
    // entries.
    EXPECT_EQ(manager()->getRandomCollection(7, true), CollectionManager::kNone);
    EXPECT_TRUE(values(manager()->getRandomCollections(7, 3)).empty());
}

TEST_F(CollectionManagerTest, ACollectibleOfATierWithBucketCount0IsNeverDrawn) {
    // Swaps the third tier's count of 1 for 0 in the room's XML. 17 is the length of the text
    // being replaced, and the position is found in a second string built from the same arguments,
    // so the two must stay identical.
    useRooms(
        roomXml("r1", 1, 0, "beach", standardTiers())
            .replace(roomXml("r1", 1, 0, "beach", standardTiers()).find("<t3_bucketCount>1"), 17, "<t3_bucketCount>0"));
    // Commons and Rares have completed one cycle while the Super Rares are at 0. If a tier with
    // count 0 were still waited for, the first cycle would stay open and the bucket would be all
    // zeros.
    own(1, {3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 0, 0});
    EXPECT_EQ(values(manager()->getCollectibleBucket(1)), (std::vector<int>{3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 0, 0}))
        << "the Super Rares do not hold back the cycle";
    // 40 draws are more than the 26 copies in the bucket, so the refill is covered too.
    for (int k = 0; k < 40; ++k) EXPECT_LT(manager()->getRandomCollection(1, true), 10);
}

TEST_F(CollectionManagerTest, TheNewSuperRareIsTheOneWithMostCopiesLeftElseRandom) {
    // Room 1's Super Rares are 10 and 11, one copy each per cycle.
    own(1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});  // 10 has 0 left, 11 has 1
    EXPECT_EQ(manager()->getNewSuperRare(1), 11);
    EXPECT_EQ(values(manager()->getCollectibleBucket(1))[11], 0) << "taken out of the bucket";

    struct Case {
        const char* name;
        std::vector<int> owned;
        int draw;  // the random source's answer
        short expected;
    };
    // All three cases are ties. The lowest possible draw picks the first Super Rare, index 10, and
    // the highest picks the last, index 11, which also shows that the largest int does not lead
    // past the end.
    const Case cases[] = {
        {"equal counts: random, low draw", std::vector<int>(12, 0), 0, 10},
        {"equal counts: random, high draw", std::vector<int>(12, 0), 0x7FFFFFFF, 11},
        {"both 0 left (a cycle complete), random", {3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1}, 0x7FFFFFFF, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        own(1, c.owned);
        setRandSourceForTests([&c] { return c.draw; });
        EXPECT_EQ(manager()->getNewSuperRare(1), c.expected);
    }
    // The replaced source refers to an element of the local cases, so it has to be taken out
    // before the test ends.
    setRandSourceForTests(nullptr);
    EXPECT_EQ(manager()->getNewSuperRare(2), CollectionManager::kNone) << "a room without a Super Rare";
    EXPECT_EQ(manager()->getNewSuperRare(9), CollectionManager::kNone);
}

TEST_F(CollectionManagerTest, RewardsOfOneFind) {
    struct Case {
        const char* name;
        // Copies owned before the find; the find at index is added on top.
        std::vector<int> counts;
        short index;
        Names rewards;
    };
    std::vector<int> allButFirst(12, 1);
    allButFirst[0] = 0;
    std::vector<int> commonsButFirst = {0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    // Three of a kind is paid when the new count is a multiple of three: 2 + 1 = 3 and 5 + 1 = 6
    // pay, 3 + 1 = 4 does not. A tier is paid when the find is the first copy of its last missing
    // collectible, however many copies the others have. If the room is complete as well, the
    // tier's reward comes first and the full collection's second.
    const Case cases[] = {
        {"first copy of a collectible", std::vector<int>(12, 0), 0, {}},
        {"second copy", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {}},
        {"third copy: three of a kind", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {"3:0:30"}},
        {"sixth copy: again", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {"3:0:30"}},
        {"fourth copy: nothing", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {}},
        {"last Common", commonsButFirst, 0, {"0:0:100"}},
        {"last Rare", {0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0}, 7, {"1:7:200"}},
        {"last Super Rare", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}, 10, {"2:10:300"}},
        {"last of the room: tier then full collection", allButFirst, 0, {"0:0:100", "4:0:1000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(manager()->getRewardsTriggered(array(c.counts), c.index, 1)), c.rewards);
    }
    // Counts that do not reach the index give a null pointer, not an empty array.
    EXPECT_EQ(manager()->getRewardsTriggered(array({1, 2}), 5, 1), nullptr) << "no count at the index";
    // The copies are the room's rewards with their own boosts.
    engine::Array* rewards = manager()->getRewardsTriggered(array(allButFirst), 0, 1);
    auto* tier = dynamic_cast<CollectionReward*>(rewards->objectAtIndex(0));
    EXPECT_EQ(values(tier->getBoosts()), (std::vector<int>{1, 1}));
    // The boosts must be equal in value but not the same array as in the room table, so that
    // handling a reward cannot change the table for later ones.
    EXPECT_NE(tier->getBoosts(), RoomsData::getRoomData(1)->getCollectionRewards(0)->getBoosts());
    EXPECT_EQ(dynamic_cast<CollectionReward*>(rewards->objectAtIndex(1))->getBonusIncrease(), 2);
}

TEST_F(CollectionManagerTest, RewardsOfAListCountEachFindOnceFromTheStoredCounts) {
    // Five of the six Commons are owned, so collectible 5 is the one that completes the tier.
    own(1, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    // The same new collectible twice: the tier reward once (first copy), no three of a kind.
    EXPECT_EQ(describe(manager()->getRewardsTriggered(array({5, 5}), 1)), (Names{"0:5:100"}));
    // The finds are remembered apart from the stored counts. That is why the next call, for the
    // same collectible, starts from two copies and not from none.
    EXPECT_EQ(values(manager()->getCollectionsCount(1)), (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}))
        << "stored counts untouched";
    // Collectible 5 is now owed twice: a third copy makes three of a kind, not a second set.
    EXPECT_EQ(describe(manager()->getRewardsTriggered(array({5}), 1)), (Names{"3:5:30"}));
    EXPECT_EQ(describe(manager()->getRewardsTriggered(array({0, 0}), 1)), (Names{"3:0:30"}))
        << "owned once, two more: three of a kind on the second";
    // Indices outside 0 to 11 are skipped and trigger nothing.
    EXPECT_TRUE(describe(manager()->getRewardsTriggered(array({-1, 12}), 1)).empty());
}

// Requests go to the fixture instead of the HTTP client.
class CollectionRequestTest : public CollectionTest {
protected:
    void SetUp() override {
        CollectionTest::SetUp();
        // Keeps each outgoing request in order of sending. Nothing is answered until a test calls
        // reply(), so a request stays in flight as long as the test wants.
        webframe::setSendHookForTesting([this](engine::HttpRequest* r) { sent.emplace_back(r); });
    }
    void TearDown() override {
        // The hook captures this fixture, so it is removed before the fixture goes away.
        webframe::setSendHookForTesting(nullptr);
        sent.clear();
        CollectionTest::TearDown();
    }
    // Takes the length from the request, so the data does not need a terminating null.
    std::string body(size_t i) const { return std::string(sent[i]->getRequestData(), sent[i]->getRequestDataSize()); }
    // Answers request i with an HTTP 200 body.
    void reply(size_t i, const std::string& text) {
        engine::RefPtr<engine::HttpResponse> response =
            engine::RefPtr<engine::HttpResponse>::adopt(new engine::HttpResponse(sent[i].get()));
        // Transport and HTTP status are always good here; whether a reply is applied depends on
        // its body alone.
        response->setSucceed(true);
        response->setResponseCode(200);
        response->getResponseData()->assign(text.begin(), text.end());
        // Held in a local pointer because the handler may send the next queued request, which
        // appends to sent while this call is still running.
        engine::HttpRequest* request = sent[i].get();
        (request->getTarget()->*request->getHandler())(nullptr, response.get());
    }
    std::vector<engine::RefPtr<engine::HttpRequest>> sent;
};

// Several of these share one log, so a test sees who was answered and in which order. The log is
// not owned and must outlive the object.
class Heard : public engine::Object {
public:
    explicit Heard(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void onAdded(engine::Node*, void* ok) { log_->push_back(name_ + (*static_cast<bool*>(ok) ? " ok" : " failed")); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

TEST_F(CollectionRequestTest, TheRequestCarriesTheFindsEncoded) {
    // Indices 12 and -1 are dropped while the valid finds still go out, so a list with some bad
    // entries is not refused as a whole.
    ASSERT_TRUE(manager()->addCollections(1, array({2, 2, 7, 12, -1}), nullptr, nullptr));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::string(sent[0]->getUrl()), webframe::baseUrl(true) + "/collection/add");
    EXPECT_EQ(std::string(sent[0]->getTag()), "1");
    // The items are {"2":{"c":2},"7":{"c":1}} percent-encoded. The bonus of 2 equals the increase
    // that room 1's full collection reward carries.
    EXPECT_EQ(body(0), "id=1&items=%7b%222%22%3a%7b%22c%22%3a2%7d%2c%227%22%3a%7b%22c%22%3a1%7d%7d&bonus=2");
    // Refused: no find, a room out of range.
    EXPECT_FALSE(manager()->addCollections(1, array({12, -3}), nullptr, nullptr));
    EXPECT_FALSE(manager()->addCollections(3, array({1}), nullptr, nullptr));
    // A list of counts that are all 0 has no find in it either, so no request is made.
    EXPECT_FALSE(manager()->addCollectionsByCountList(1, array(std::vector<int>(12, 0)), nullptr, nullptr));
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(CollectionRequestTest, OnlyStatus0AppliesTheReply) {
    std::vector<std::string> log;
    auto heard = engine::RefPtr<Heard>::adopt(new Heard("a", &log));
    own(1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char* name;
        std::string body;
        bool applied;
    };
    // Each failing body breaks one condition: a status other than 0, a response that is an array,
    // a missing status, text that is no JSON. The success stands last because it changes the
    // counts that the failing cases expect to find untouched.
    const Case cases[] = {
        {"refusal with a response object", R"({"status":1,"response":{"roomid":1,"total":12,"items":{}}})", false},
        {"response not an object", R"({"status":0,"response":[1]})", false},
        {"no status", R"({"response":{"roomid":1,"total":3,"items":{}}})", false},
        {"not JSON", "<html>", false},
        {"success", R"({"status":0,"response":{"roomid":1,"total":2,"items":{"0":{"c":1},"4":{"c":2}}}})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Empties the earlier case's request, so index 0 is again the one being answered.
        sent.clear();
        ASSERT_TRUE(manager()->addCollections(1, array({4, 4}), heard.get(), engine::handler(&Heard::onAdded)));
        manager()->decrementCollectible(1, 0);  // a draw the failed reply must undo
        ASSERT_EQ(sent.size(), 1u);
        reply(0, c.body);
        EXPECT_EQ(log, (std::vector<std::string>{c.applied ? "a ok" : "a failed"}));
        EXPECT_FALSE(manager()->isRequestPending());
        if (c.applied) {
            EXPECT_EQ(values(manager()->getCollectionsCount(1)),
                      (std::vector<int>{1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
            EXPECT_EQ(manager()->getCollectionCompletionCount(1), 2);
        } else {
            EXPECT_EQ(values(manager()->getCollectionsCount(1)),
                      (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
            EXPECT_EQ(manager()->getCollectionCompletionCount(1), 1);
        }
        // One copy of index 0 is owned in every case, so the rebuilt bucket holds 3 - 1 = 2.
        // Without the rebuild the draw above would have left 1.
        EXPECT_EQ(values(manager()->getCollectibleBucket(1))[0], 2) << "the bucket rebuilt from the counts";
    }
}

TEST_F(CollectionRequestTest, FindsWhileARequestIsInFlightAreQueuedAndSentInOrder) {
    std::vector<std::string> log;
    auto a = engine::RefPtr<Heard>::adopt(new Heard("a", &log));
    auto b = engine::RefPtr<Heard>::adopt(new Heard("b", &log));
    own(1, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(manager()->addCollections(1, array({5}), a.get(), engine::handler(&Heard::onAdded)));
    // Sending a find does not yet count it for the rewards. Asking for them does, so this first
    // call still sees collectible 5 as a first copy that completes the Commons.
    EXPECT_EQ(describe(manager()->getRewardsTriggered(array({5}), 1)), (Names{"0:5:100"}));
    // Returns true although nothing goes out yet: true means that the finds were accepted, either
    // sent or queued.
    ASSERT_TRUE(manager()->addCollections(1, array({5}), b.get(), engine::handler(&Heard::onAdded)));
    // The second find of the same collectible is not its first copy any more.
    EXPECT_TRUE(describe(manager()->getRewardsTriggered(array({5}), 1)).empty());
    EXPECT_EQ(sent.size(), 1u) << "one request at a time";
    EXPECT_EQ(manager()->queuedRequests(), 1u);

    // The first reply confirms collectible 5 once. The queued find is not part of these counts and
    // has to stay owed when they replace the stored ones.
    reply(0, R"({"status":0,"response":{"roomid":1,"total":6,"items":{"0":{"c":1},"1":{"c":1},"2":{"c":1},)"
             R"("3":{"c":1},"4":{"c":1},"5":{"c":1}}}})");
    EXPECT_EQ(log, (std::vector<std::string>{"a ok"}));
    ASSERT_EQ(sent.size(), 2u) << "the queued finds go after the reply";
    // The second body holds one copy of 5 only, so the finds of the first request are not sent
    // again.
    EXPECT_NE(body(1).find("items=%7b%225%22%3a%7b%22c%22%3a1%7d%7d"), std::string::npos) << body(1);
    // A third copy of 5 while the second is in flight: three of a kind, counted once.
    EXPECT_EQ(describe(manager()->getRewardsTriggered(array({5}), 1)), (Names{"3:5:30"}));
    reply(1, R"({"status":3})");
    // The failure reaches the caller whose finds were refused, and a is not called a second time.
    EXPECT_EQ(log, (std::vector<std::string>{"a ok", "b failed"}));
    EXPECT_FALSE(manager()->isRequestPending());
}

TEST_F(CollectionManagerTest, TheBackendsCountsReplaceThePlayers) {
    own(1, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Parses the text, hands it over and releases it at once. The manager has to take what it
    // needs during the call.
    auto apply = [&](const char* text, bool rebuild) {
        json_t* json = json_loads(text, 0, nullptr);
        manager()->updateSingleRoomCollection(json, rebuild);
        json_decref(json);
    };
    apply(R"({"roomid":1,"total":5})", true);
    EXPECT_EQ(manager()->getCollectionCompletionCount(1), 5);
    EXPECT_EQ(manager()->getCollectionCount(1, 2), 3) << "without items the counts stay";
    // An items object that is present but empty clears all counts, in contrast to the missing one
    // above.
    apply(R"({"roomid":1,"items":{}})", true);
    EXPECT_EQ(values(manager()->getCollectionsCount(1)), std::vector<int>(12, 0));
    // Only "3" is usable. The others are a key that is no number, an index past 11, a value that
    // is no object and an object without a count; each is skipped without spoiling the rest.
    apply(R"({"roomid":1,"items":{"3":{"c":4},"x":{"c":1},"12":{"c":1},"2":5,"1":{}}})", true);
    EXPECT_EQ(values(manager()->getCollectionsCount(1)), (std::vector<int>{0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(values(manager()->getCollectibleBucket(1))[3], 0) << "4 owned, the first cycle needs 3";
    apply(R"({"total":9})", true);
    apply(R"({"roomid":9,"total":9})", true);
    // Still the 5 from the first update: the one without a room and the one for unknown room 9 are
    // ignored, and the updates without a total leave it alone.
    EXPECT_EQ(manager()->getCollectionCompletionCount(1), 5);

    json_t* all = json_loads(R"([{"roomid":2,"total":1,"items":{"0":{"c":2}}}])", 0, nullptr);
    manager()->updateAllCollections(all);
    json_decref(all);
    EXPECT_EQ(values(manager()->getCollectionsCount(1)), std::vector<int>(12, 0)) << "rooms not listed are reset";
    EXPECT_EQ(manager()->getCollectionCompletionCount(1), 0);
    EXPECT_EQ(manager()->getCollectionCount(2, 0), 2);
    // Two copies are owned and the cycle asks for 3, so 1 is left. The full update rebuilds the
    // buckets as well as the counts.
    EXPECT_EQ(values(manager()->getCollectibleBucket(2))[0], 1);
    json_t* notArray = json_loads(R"({"roomid":2})", 0, nullptr);
    // Anything but an array is ignored as a whole, so the reset of rooms that are not listed does
    // not happen either.
    manager()->updateAllCollections(notArray);
    json_decref(notArray);
    EXPECT_EQ(manager()->getCollectionCount(2, 0), 2);
}

TEST_F(CollectionManagerTest, RevealsFollowEachOtherEvery3Seconds) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Common/common.plist");
    engine::Node* parent = engine::Node::create();
    scene->addChild(parent);
    struct Target : engine::Node {
        void done(engine::Node*) { ++calls; }
        int calls = 0;
    };
    auto target = engine::RefPtr<Target>::adopt(new Target());
    // The arguments start at second 0 with three finds, one of each tier. The returned time is
    // when the last reveal ends, 0 + 3 * 3 = 9, so a caller can schedule what follows.
    const float end = manager()->showCollectibles(parent, array({0, 6, 10}), 0, target.get(),
                                                  engine::handler(&Target::done), 1, false, engine::Point(5, 6));
    EXPECT_FLOAT_EQ(end, 9);
    // All three nodes are added at once; the later ones wait for their turn.
    EXPECT_EQ(parent->getChildrenCount(), 3u);
    engine::testing::advance(0.1f);
    EXPECT_EQ(effectsPlayed("Audio/Effects/spinReward"), 1);
    // Now at 3.1 s: the first reveal has ended and removed itself, and the second has played its
    // sound. The count starts anew after each reading, hence 1 and not 2.
    engine::testing::advance(3.0f);
    EXPECT_EQ(effectsPlayed("Audio/Effects/spinReward"), 1);
    EXPECT_EQ(parent->getChildrenCount(), 2u) << "the first reveal is gone after 3 s";
    // At 9.1 s all reveals are over. The callback comes once for the whole list, not once per
    // collectible.
    engine::testing::advance(6.0f);
    EXPECT_EQ(target->calls, 1);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // With nothing to show, the start time of 2.5 comes back unchanged, and a null target is
    // accepted.
    EXPECT_FLOAT_EQ(manager()->showCollectibles(parent, array({}), 2.5f, nullptr, nullptr, 1, false, {}), 2.5f);
    EXPECT_STREQ(CollectionManager::tierName(2), "SUPER RARE");
}

}  // namespace
}  // namespace collectiontest
