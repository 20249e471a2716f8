// The collection manager against the backend stand-in over HTTPS: finds accepted up to the
// allowance the rounds recorded, the counts and the rewards the backend decides, the refusals and
// faults as the caller hears them, and the login reply carrying the counts back.
#include <gtest/gtest.h>

#include <jansson.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BingoGame/CollectionManager.h"
#include "CollectionTestSupport.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Data/testing/RoomsDataTesting.h"
#include "Data/testing/UserTesting.h"
#include "WebBackendFixture.h"
#include "engine/RefPtr.h"
#include "servers/PlayerStore.h"

namespace collectiontest {
namespace {

// Target for the manager's callback. The answer arrives as a pointer to a bool, which is read
// during the call and kept as text, so tests can compare the whole sequence.
class Heard : public engine::Object {
public:
    void onAdded(engine::Node*, void* ok) { said.push_back(*static_cast<bool*>(ok) ? "ok" : "failed"); }
    std::vector<std::string> said;
};

class CollectionBackendTest : public webtest::WebBackendTest {
protected:
    void SetUp() override {
        WebBackendTest::SetUp();
        // The same table goes to the client's directory and to the server, so both sides agree on
        // rooms, tiers and rewards. A test that changes one has to change the other.
        const std::string table = roomTable(twoRooms());
        dir.write("RoomData.xml", table);
        server->faults().xml("RoomData.xml", table);
        // The cached user and rooms go before anything reads them, so the room count asserted
        // below comes from the table just written.
        UserTesting::purge();
        RoomsDataTesting::purge();
        ASSERT_EQ(RoomsData::getNumRooms(), 2);
        createAccount();
        id = std::stoull(accountId);
        // The client's user takes the ID of the account just created, the same ID under which the
        // tests look the player up in the server's store.
        User::getCurrentUser()->setID(id);
        heard = engine::RefPtr<Heard>::adopt(new Heard());
    }
    void TearDown() override {
        heard = nullptr;
        UserTesting::purge();
        RoomsDataTesting::purge();
        WebBackendTest::TearDown();
    }
    CollectionManager* manager() { return CollectionManager::getInstance(); }
    servers::Player stored() { return *server->store().find(id); }
    // Writes the allowance straight into the server's store, in place of a played round. It
    // replaces what the room had and does not add to it.
    void allow(int room, int finds, int superRare = 0) {
        server->store().modify(id, [&](servers::Player& p) {
            p.collectibleAllowance[room] = servers::CollectibleAllowance{finds, superRare};
        });
    }
    // Sends the finds and waits for the callback.
    void add(int room, const std::vector<int>& found) {
        // Waits for one more answer than before, whether it is ok or failed, so callers still
        // check last(). A failed ASSERT in here leaves only this helper; the test itself goes on.
        const size_t before = heard->said.size();
        ASSERT_TRUE(manager()->addCollections(room, array(found), heard.get(), engine::handler(&Heard::onAdded)));
        ASSERT_TRUE(runUntil([&] { return heard->said.size() > before; }));
    }
    std::string last() const { return heard->said.empty() ? "" : heard->said.back(); }

    uint64_t id = 0;
    engine::RefPtr<Heard> heard;
};

TEST_F(CollectionBackendTest, FindsWithinTheAllowanceAreCountedByTheBackend) {
    allow(1, 3);
    // Three finds use up the allowance of 3 exactly, which is why the room's entry is gone
    // afterwards.
    add(1, {2, 2, 7});
    EXPECT_EQ(last(), "ok");
    const auto recorded = server->recordedFor("/collection/add");
    ASSERT_EQ(recorded.size(), 1u);
    // This is {"2":{"c":2},"7":{"c":1}} percent-encoded: the finds are grouped by index with a
    // count, not sent one by one.
    EXPECT_NE(recorded[0].body.find("items=%7b%222%22%3a%7b%22c%22%3a2%7d%2c%227%22%3a%7b%22c%22%3a1%7d%7d"),
              std::string::npos)
        << recorded[0].body;
    EXPECT_EQ(stored().collections.at(1).items[2], 2);
    // The total counts different collectibles and not copies: two of index 2 and one of index 7
    // make 2.
    EXPECT_EQ(stored().collections.at(1).total, 2);
    EXPECT_EQ(stored().collectibleAllowance.count(1), 0u) << "the allowance is used up";
    EXPECT_EQ(manager()->getCollectionCount(1, 2), 2) << "the reply's totals reach the player";
    EXPECT_EQ(manager()->getCollectionCompletionCount(1), 2);

    // Beyond the allowance: refused, nothing changes on either side.
    add(1, {3});
    // The manager accepted and sent this find, as add() asserts; the refusal comes from the
    // backend and reaches the caller through the callback.
    EXPECT_EQ(last(), "failed");
    EXPECT_EQ(stored().collections.at(1).items[3], 0);
    EXPECT_EQ(manager()->getCollectionCount(1, 3), 0);
}

TEST_F(CollectionBackendTest, BadRequestsAreRefusedWithNothingChanged) {
    // Both rooms have finds to spare, so a refusal can only come from the form itself.
    allow(1, 5);
    allow(2, 5);
    using Form = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        Form form;
    };
    const Case cases[] = {
        {"unknown room", {{"id", "9"}, {"items", R"({"0":{"c":1}})"}, {"bonus", "0"}}},
        {"room 0", {{"id", "0"}, {"items", R"({"0":{"c":1}})"}, {"bonus", "0"}}},
        {"index 12", {{"id", "1"}, {"items", R"({"12":{"c":1}})"}, {"bonus", "0"}}},
        {"index -1", {{"id", "1"}, {"items", R"({"-1":{"c":1}})"}, {"bonus", "0"}}},
        {"count 0", {{"id", "1"}, {"items", R"({"0":{"c":0}})"}, {"bonus", "0"}}},
        {"count not a number", {{"id", "1"}, {"items", R"({"0":{"c":"1"}})"}, {"bonus", "0"}}},
        {"one good, one bad", {{"id", "1"}, {"items", R"({"0":{"c":1},"x":{"c":1}})"}, {"bonus", "0"}}},
        {"items not JSON", {{"id", "1"}, {"items", "zzz"}, {"bonus", "0"}}},
        {"no items", {{"id", "1"}, {"bonus", "0"}}},
        {"empty items", {{"id", "1"}, {"items", "{}"}, {"bonus", "0"}}},
        {"bonus not a number", {{"id", "1"}, {"items", R"({"0":{"c":1}})"}, {"bonus", "x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = answers.size();
        // Posts the form directly, because the manager would drop indices such as 12 or -1 before
        // sending and the backend would not see them.
        post("collection", "add", c.form);
        waitForAnswers(before + 1);
        EXPECT_FALSE(answers.back().ok);
        EXPECT_NE(answers.back().status, 0);
    }
    // Covers all cases at once. In particular, the good entry next to a bad one must not be
    // counted, and no refusal may use up the allowance.
    EXPECT_TRUE(stored().collections.empty());
    EXPECT_EQ(stored().collectibleAllowance.at(1).finds, 5);
}

TEST_F(CollectionBackendTest, TwoFindsInARowAreBothSentAndBothHeard) {
    allow(1, 2);
    ASSERT_TRUE(manager()->addCollections(1, array({0}), heard.get(), engine::handler(&Heard::onAdded)));
    // Called before the first reply has been processed. It still returns true, and the two finds
    // stay two requests with a callback each; they are not merged.
    ASSERT_TRUE(manager()->addCollections(1, array({0}), heard.get(), engine::handler(&Heard::onAdded)));
    ASSERT_TRUE(runUntil([&] { return heard->said.size() >= 2; }));
    EXPECT_EQ(heard->said, (std::vector<std::string>{"ok", "ok"}));
    EXPECT_EQ(server->recordedFor("/collection/add").size(), 2u);
    EXPECT_EQ(manager()->getCollectionCount(1, 0), 2);
}

TEST_F(CollectionBackendTest, FaultsChangeNoCounter) {
    // Far more than the test needs, so no failure below can be blamed on the allowance.
    allow(1, 10);
    add(1, {1});
    ASSERT_EQ(manager()->getCollectionCount(1, 1), 1);
    struct Case {
        const char* name;
        // Sets the fault on the server just before the request that is to meet it.
        std::function<void()> arm;
        const char* heard;
    };
    const Case cases[] = {
        {"status 1 with a response object", [&] { server->faults().envelopeStatus("/collection/add", 1, true); },
         "failed"},
        {"response not an object", [&] { server->faults().body("/collection/add", R"({"status":0,"response":7})"); },
         "failed"},
        {"dropped connection", [&] { server->faults().dropConnection("/collection/add"); }, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arm();
        add(1, {1});
        EXPECT_EQ(last(), c.heard);
        EXPECT_EQ(manager()->getCollectionCount(1, 1), 1);
    }
    // A delay only holds the reply back: the find waits in flight, then counts.
    server->faults().delay("/collection/add", 2000);
    const size_t before = heard->said.size();
    ASSERT_TRUE(manager()->addCollections(1, array({1}), heard.get(), engine::handler(&Heard::onAdded)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits in real time until the server holds the reply, with the deadline as a limit. Checking
    // for the pending request any earlier would not show that the find had reached the server.
    while (server->heldReplies() != 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(server->heldReplies(), 1);
    EXPECT_TRUE(manager()->isRequestPending());
    // Time moves on by the 2000 ms of the delay first, and only then is the server stepped, so the
    // held reply is due when it looks.
    engine::testing::advance(2.0);
    server->step();
    ASSERT_TRUE(runUntil([&] { return heard->said.size() > before; }));
    EXPECT_EQ(last(), "ok");
    // One find from the start and this one make 2. The backend's totals come with the reply, so
    // this also shows that none of the three faulty tries was counted.
    EXPECT_EQ(manager()->getCollectionCount(1, 1), 2);
}

TEST_F(CollectionBackendTest, ACompletedSetIsPaidByTheBackendAndComesBackWithTheLogin) {
    // Everything of room 1 but the last Super Rare, which comes from a legend jackpot.
    server->store().modify(id, [&](servers::Player& p) {
        servers::Collection c;
        c.items = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
        c.total = 11;
        p.collections[1] = c;
        // No ordinary finds and one Super Rare: index 11 is covered by the second number alone.
        p.collectibleAllowance[1] = servers::CollectibleAllowance{0, 1};
    });
    const servers::GameData before = stored().game;
    // The client's figure of the bonus is no claim: the table's 2 is what counts.
    const size_t n = answers.size();
    post("collection", "add", {{"id", "1"}, {"items", R"({"11":{"c":1}})"}, {"bonus", "40"}});
    waitForAnswers(n + 1);
    ASSERT_TRUE(answers.back().ok) << answers.back().json;
    json_t* added = json_loads(answers.back().json.c_str(), 0, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(json_integer_value(json_object_get(added, "roomid")), 1);
    EXPECT_EQ(json_integer_value(json_object_get(added, "total")), 12);
    EXPECT_EQ(json_object_size(json_object_get(added, "items")), 12u);
    EXPECT_EQ(json_integer_value(json_object_get(json_object_get(json_object_get(added, "items"), "11"), "c")), 1);
    // json_object_get returns borrowed references, so this one call releases the whole reply. It
    // has to come after the last read from it.
    json_decref(added);
    const servers::Player after = stored();
    EXPECT_EQ(after.game.coin - before.coin, 300 + 1000) << "the Super Rare set and the full collection";
    EXPECT_EQ(after.game.diamond - before.diamond, 55);
    EXPECT_EQ(after.game.ruby - before.ruby, 2);
    ASSERT_TRUE(after.dailyBonus.has_value());
    // The bonus increase from the room table, not the 40 that the request claimed.
    EXPECT_EQ(after.dailyBonus->collection, 2);
    // Taking the flag also clears it, so the second call returns false and the reload is announced
    // once per payment.
    EXPECT_TRUE(server->store().takeGameDataReload(id)) << "the realtime server tells the player";
    EXPECT_FALSE(server->store().takeGameDataReload(id));

    // The same find again is no second payment: the allowance is spent.
    post("collection", "add", {{"id", "1"}, {"items", R"({"11":{"c":1}})"}, {"bonus", "2"}});
    waitForAnswers(n + 2);
    EXPECT_FALSE(answers.back().ok);
    EXPECT_EQ(stored().game.coin, after.game.coin);

    // The login reply hands every room's counts over; the daily info shows the raised bonus.
    post("account", "relogin", {{"id", accountId}, {"pass", passCode}, {"device", "0"}, {"timezone", "UTC"}});
    waitForAnswers(n + 3);
    ASSERT_TRUE(answers.back().ok);
    json_t* reply = json_loads(answers.back().json.c_str(), 0, nullptr);
    ASSERT_NE(reply, nullptr);
    manager()->updateAllCollections(json_object_get(reply, "collect"));
    json_decref(reply);
    EXPECT_EQ(manager()->getCollectionCompletionCount(1), 12);
    EXPECT_EQ(manager()->getCollectionCount(1, 11), 1);
    // One copy of each is owned and the cycle asks for 3 Commons, 2 Rares and 1 Super Rare each,
    // which leaves 2, 1 and 0 to draw.
    EXPECT_EQ(values(manager()->getCollectibleBucket(1)), (std::vector<int>{2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0}))
        << "the bucket rebuilt from the login's counts";
    get("bonus", "dailyinfo");
    waitForAnswers(n + 4);
    // The raised bonus must also be what the backend reports by itself, not only what its store
    // holds.
    EXPECT_NE(answers.back().json.find("\"collection\":2"), std::string::npos) << answers.back().json;
}

}  // namespace
}  // namespace collectiontest
