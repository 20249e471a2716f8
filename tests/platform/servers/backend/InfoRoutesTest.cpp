/*
 * Checks the information routes: start-up announcements, configuration downloads and the
 * notification switch. Most tests serve small generated files whose version and marker text reveal
 * which file was chosen, while the last fixture serves the shipped files and compares them byte
 * for byte. Player data is written straight into the store and read back through start-up replies,
 * so the tests cover how stored fields become JSON keys. Parsed replies own their trees, and the
 * json_t pointers taken from them are valid only as long as the owner lives.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "BackendFixture.h"

namespace {

using backendtest::BackendTest;
using backendtest::HttpResult;
using backendtest::responseOf;
using servers::jsonInt;
using servers::jsonObject;

// The version is placed in the text as given, so "20.400000" keeps its trailing zeros in the file.
// The marker tells apart files that carry the same version.
std::string dataFile(const std::string& version, const std::string& marker = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dataRoot>\n  <fileVersion>" + version +
           "</fileVersion>\n  <marker>" + marker + "</marker>\n</dataRoot>\n";
}

class InfoRoutes : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        dir.write("GameConfigs.xml", dataFile("20.400000", "base"));
        // A variant is picked by file name: tid 3 and gid 4 select this file. The level and room
        // files get no variant, so requests for one fall back to the plain file.
        dir.write("GameConfigs_3_4.xml", dataFile("20.400000", "variant"));
        dir.write("LevelData.xml", dataFile("3"));
        dir.write("RoomData.xml", dataFile("8.8", "rooms"));
        startServer();
    }
};

TEST_F(InfoRoutes, StartUpAnnouncesServedVersionsAndTransportWithoutALogin) {
    HttpResult reply = client->get("/info/mobilestart?sync=1&device=0");
    ASSERT_EQ(reply.envelopeStatus(), 0) << reply.body;
    // Both searches must hit the same place, which shows that the first gameconfigs key is
    // directly followed by a number written as 20.4 and not as a long binary fraction.
    EXPECT_EQ(reply.body.find("\"gameconfigs\":20.4"), reply.body.find("\"gameconfigs\""));
    servers::JsonPtr root = reply.json();
    json_t* response = responseOf(root);
    EXPECT_DOUBLE_EQ(servers::jsonNumber(response, "gameconfigs"), 20.4);
    // A whole version such as 3 is sent as a JSON integer, a fractional one such as 8.8 as a real.
    EXPECT_TRUE(json_is_integer(json_object_get(response, "levelconfigs")));
    EXPECT_EQ(jsonInt(response, "levelconfigs"), 3);
    EXPECT_DOUBLE_EQ(servers::jsonNumber(response, "roomconfigs"), 8.8);
    EXPECT_TRUE(json_is_false(json_object_get(response, "network_tcp")));
    // Keys that do not apply are left out altogether; a JSON null would fail these checks, because
    // the lookup would return a non-null value.
    EXPECT_EQ(json_object_get(response, "id"), nullptr) << "no login, no id";
    EXPECT_EQ(json_object_get(response, "gamedata"), nullptr);
    EXPECT_EQ(json_object_get(response, "update"), nullptr);
}

TEST_F(InfoRoutes, StartUpWithLoginCarriesIdAndSyncKeysOnlyWithSync) {
    createAccount(*client);
    // Fills the optional parts of the player so that each key in the list below has something to
    // report. 1704067200 is the time the fixture's clock shows, so offsets from it come back as
    // intervals.
    server->store().modify(createdId, [](servers::Player& p) {
        p.adSettings = R"({"enable":true,"daily_frequency":3})";
        p.superBonus = servers::SuperBonus{true, 1704153600, 1704067200, 25};
        servers::DailyChallenge challenge;
        challenge.endTime = 1704153600;
        challenge.rewards["2"] = 10;
        challenge.tasks = {{4, 10, 2}};
        p.dailyChallenge = challenge;
        p.collections[5].items[3] = 2;
        p.collections[5].total = 1;
        p.dailyBonus = servers::DailyBonus{1704067200 + 3600, 40, 5};
        p.hasPurchased = true;
        p.boostUnlock = true;
        p.account.facebookId = "fb-1";
        p.invited = {{"Bob", "fb-2", 1704067200}};
        p.giftSent = {{"Cy", "", 1704067100}};
        p.giftRequestSent = {{"Di", "fb-4", 1704067000}};
        p.boostPromoPack = "pack1";
        p.tesmirCrossPromo = false;
        p.abTests = {{7, 2, 1, "groupB", true, false, false}};
        p.game.nextSpinTime = 1704067200 + 90;
    });
    HttpResult withSync = client->get("/info/mobilestart?sync=1&device=1&purchasesync=1");
    servers::JsonPtr root = withSync.json();
    json_t* r = responseOf(root);
    ASSERT_NE(r, nullptr) << withSync.body;
    EXPECT_EQ(jsonInt(r, "id"), static_cast<int64_t>(createdId));
    const char* keys[] = {"adsettings",       "superbonus", "dailychallenge",  "collect",
                          "dailybonus",       "purchase",   "boostunlock",     "fb_id",
                          "invited",          "giftsent",   "giftrequestsent", "boostpromo",
                          "tesmircrosspromo", "gamedata",   "abtests"};
    // Presence is checked for the whole list first; the lines after it check chosen values.
    for (const char* key : keys) EXPECT_NE(json_object_get(r, key), nullptr) << key;
    EXPECT_EQ(json_object_get(r, "notification"), nullptr) << "no switch stored yet";
    EXPECT_EQ(jsonInt(jsonObject(r, "adsettings"), "daily_frequency"), 3);
    // End times are stored as absolute seconds but sent as the time left: 1704067200 + 3600
    // becomes 3600 here, and the spin time of + 90 becomes 90.
    EXPECT_EQ(jsonInt(jsonObject(r, "dailybonus"), "interval"), 3600);
    EXPECT_EQ(jsonInt(jsonObject(r, "gamedata"), "spin_interval"), 90);
    json_t* challenge = jsonObject(r, "dailychallenge");
    EXPECT_EQ(jsonInt(jsonObject(challenge, "rewards"), "2"), 10);
    json_t* task = json_array_get(json_object_get(challenge, "tasks"), 0);
    EXPECT_EQ(jsonInt(task, "id"), 4);
    // The task was stored as {4, 10, 2}; its first number comes back as the id and its last as the
    // count.
    EXPECT_EQ(jsonInt(task, "count"), 2);
    json_t* collect = json_array_get(json_object_get(r, "collect"), 0);
    EXPECT_EQ(jsonInt(collect, "roomid"), 5);
    // Only item 3 was stored, yet the reply lists twelve items for the room.
    EXPECT_EQ(json_object_size(jsonObject(collect, "items")), 12u);
    EXPECT_EQ(jsonInt(jsonObject(jsonObject(collect, "items"), "3"), "c"), 2);
    // Dates differ by list: an invitation carries formatted text, while a sent gift carries the
    // plain number of seconds.
    EXPECT_EQ(servers::jsonString(json_array_get(json_object_get(r, "invited"), 0), "date"), "2024-01-01 00:00:00");
    EXPECT_EQ(jsonInt(json_array_get(json_object_get(r, "giftsent"), 0), "date"), 1704067100);
    EXPECT_EQ(servers::jsonString(json_array_get(json_object_get(r, "giftrequestsent"), 0), "fb_id"), "fb-4");
    json_t* test = json_array_get(json_object_get(r, "abtests"), 0);
    EXPECT_EQ(servers::jsonString(test, "cd_value"), "groupB");
    EXPECT_TRUE(json_is_true(json_object_get(test, "gameconfig")));

    // The login still shows through the id; only the synchronised data is dropped.
    HttpResult withoutSync = client->get("/info/mobilestart?sync=0&device=1");
    servers::JsonPtr plain = withoutSync.json();
    EXPECT_EQ(jsonInt(responseOf(plain), "id"), static_cast<int64_t>(createdId));
    EXPECT_EQ(json_object_get(responseOf(plain), "gamedata"), nullptr);
    EXPECT_EQ(json_object_get(responseOf(plain), "adsettings"), nullptr);

    // The login reply carries the same keys.
    auto other = newClient();
    // A fresh client has no login of its own, so the keys must come from signing in with the
    // stored id and password.
    servers::JsonPtr login = other
                                 ->post("/account/relogin", "id=" + std::to_string(createdId) + "&pass=" + createdPass +
                                                                "&device=1&timezone=UTC")
                                 .json();
    for (const char* key : keys) EXPECT_NE(json_object_get(responseOf(login), key), nullptr) << key;
}

TEST_F(InfoRoutes, ConfigurationDownloadsServeWholeFilesAndTheirVariants) {
    // An expected status of 200 also requires the marker text; for 404 the marker is unused. A
    // valid pair without a file of its own, such as 3 and 5, gets the base file, while a part that
    // is not a number is refused.
    struct Download {
        const char* path;
        long status;
        const char* marker;
    } downloads[] = {
        {"/info/gameconfig", 200, "<marker>base</marker>"},
        {"/info/gameconfig/tid/3/gid/4", 200, "<marker>variant</marker>"},
        {"/info/gameconfig/tid/3/gid/5", 200, "<marker>base</marker>"},
        {"/info/gameconfig/tid/3/gid/x", 404, ""},
        {"/info/gameconfig/tid/..%2F..%2Fetc/gid/4", 404, ""},
        {"/info/levelconfig", 200, "<fileVersion>3</fileVersion>"},
        {"/info/levelconfig/tid/3/gid/4", 200, "<fileVersion>3</fileVersion>"},
        {"/info/roomconfig", 200, "<marker>rooms</marker>"},
        {"/info/roomconfig/tid/3/gid/4", 200, "<marker>rooms</marker>"},
    };
    for (const auto& download : downloads) {
        HttpResult reply = client->get(download.path);
        EXPECT_EQ(reply.status, download.status) << download.path;
        if (download.status == 200) {
            EXPECT_NE(reply.body.find(download.marker), std::string::npos) << download.path;
            // Searching backwards from position 0 can only match at the very start, so this is a
            // starts-with test.
            EXPECT_EQ(reply.body.rfind("<?xml", 0), 0u) << "the file itself, no envelope";
        }
    }
    // The file is removed while the server runs, and the next request already reflects it, so
    // neither the content nor the announced version may be kept from earlier.
    testsupport::removeTree(dir.file("RoomData.xml"));
    EXPECT_EQ(client->get("/info/roomconfig").status, 404);
    servers::JsonPtr root = client->get("/info/mobilestart?sync=0&device=0").json();
    EXPECT_EQ(jsonInt(responseOf(root), "roomconfigs"), 0) << "nothing served, version 0";
}

TEST_F(InfoRoutes, NotificationSwitchIsStoredForTheLogin) {
    // Without a login the reply is status 2; with one, a missing or unreadable value gives status
    // 1.
    EXPECT_EQ(client->post("/info/notificationupdate?enabled=1", "").envelopeStatus(), 2);
    createAccount(*client);
    HttpResult on = client->post("/info/notificationupdate?enabled=1", "");
    EXPECT_EQ(on.envelopeStatus(), 0) << on.body;
    EXPECT_EQ(server->store().find(createdId)->pushEnabled, true);
    // Switching off must still produce the key with the value false, unlike a switch that was
    // never stored, which has no key.
    client->post("/info/notificationupdate?enabled=0", "");
    servers::JsonPtr root = client->get("/info/mobilestart?sync=1&device=1").json();
    EXPECT_TRUE(json_is_false(json_object_get(responseOf(root), "notification")));
    EXPECT_EQ(client->post("/info/notificationupdate?enabled=maybe", "").envelopeStatus(), 1);
    EXPECT_EQ(client->post("/info/notificationupdate", "").envelopeStatus(), 1);
}

}  // namespace

// The backend serves the app's own configuration files from the shipped "xml/" folder: the same
// bytes, announced at the version the app carries, so a fresh install downloads nothing.
class ShippedConfiguration : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        const char* assets = std::getenv("BINGO_ASSETS_DIR");
        // A fatal failure in SetUp keeps the test body from running, so it never works with an
        // unset folder.
        ASSERT_NE(assets, nullptr);
        shipped = std::string(assets) + "/xml";
        // Has to be set before the start, so that the server reads the shipped folder and not the
        // temporary one.
        config.fixturesDir = shipped;
        startServer();
    }
    // Reads in binary so that line endings stay as they are. A file that cannot be opened gives an
    // empty string.
    std::string shippedText(const std::string& name) const {
        std::ifstream in(shipped + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string shipped;
};

TEST_F(ShippedConfiguration, ServesTheShippedFilesAtTheirVersions) {
    const std::string gameConfigs = shippedText("GameConfigs.xml");
    // Guards the comparisons below against an unreadable folder, where empty text would be
    // compared.
    ASSERT_FALSE(gameConfigs.empty());
    EXPECT_EQ(client->get("/info/gameconfig").body, gameConfigs);
    EXPECT_EQ(client->get("/info/gameconfig/tid/2/gid/7").body, gameConfigs) << "no variant";
    EXPECT_EQ(client->get("/info/roomconfig").body, shippedText("RoomData.xml"));
    EXPECT_EQ(client->get("/info/levelconfig").body, shippedText("LevelData.xml"));
    servers::JsonPtr root = client->get("/info/mobilestart?device=0").json();
    json_t* response = responseOf(root);
    // The versions pass through floating point, so they are compared with a small tolerance.
    EXPECT_NEAR(servers::jsonNumber(response, "gameconfigs"), 20.3, 1e-9);
    EXPECT_NEAR(servers::jsonNumber(response, "roomconfigs"), 8.8, 1e-9);
    EXPECT_NEAR(servers::jsonNumber(response, "levelconfigs"), 2.2, 1e-9);
}
