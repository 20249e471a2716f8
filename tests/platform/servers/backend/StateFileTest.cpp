/*
 * Checks what the backend keeps across a restart and what it does when its state cannot be read or
 * written. The fixture names a state file but leaves starting the server to each test, so a test
 * can first damage the file, swap the store or clear the secret. Most tests change an account over
 * HTTP or directly in the store, restart the server and log in again with the saved id and pass
 * code. The account helper's createdId and createdPass are shared state: a later account replaces
 * them, so tests save the values they still need.
 */
#include <gtest/gtest.h>

#include "BackendFixture.h"
#include "foundation/AtomicFile.h"

namespace {

using backendtest::BackendTest;
using backendtest::responseOf;

class StateFile : public BackendTest {
protected:
    // Set before any start, because each test starts its server from this configuration.
    void SetUp() override {
        BackendTest::SetUp();
        config.stateFile = dir.file("players.json");
    }

    // Builds the login body from the current createdId and createdPass, so these must belong to
    // the wanted account when it is called.
    std::string relogin() const {
        return "id=" + std::to_string(createdId) + "&pass=" + createdPass + "&device=1&timezone=UTC";
    }
};

TEST_F(StateFile, AccountsAndGameDataSurviveARestart) {
    startServer();
    createAccount(*client, "Keeper");
    client->post("/user/updateadvertisingid", "userid=" + std::to_string(createdId) + "&advertiseid=ad-9");
    // Changes the balance in the store without a route, so the restart also has to keep changes
    // made this way.
    server->store().modify(createdId, [](servers::Player& p) { p.game.coin = 4321; });
    std::string code;
    {
        servers::JsonPtr root =
            client->post("/account/linkaccountbycode", form("userid=" + std::to_string(createdId))).json();
        code = servers::jsonString(responseOf(root), "code");
    }

    restartServer();
    // The client still uses its login from before the restart, and the server answers 2 as for no
    // login; the account itself is still there, as the relogin shows.
    EXPECT_EQ(client->post("/user/updateadvertisingid", "userid=" + std::to_string(createdId) + "&advertiseid=x")
                  .envelopeStatus(),
              2)
        << "logins do not survive a restart";
    backendtest::HttpResult login = client->post("/account/relogin", relogin());
    ASSERT_EQ(login.envelopeStatus(), 0) << login.body;
    servers::JsonPtr root = login.json();
    EXPECT_EQ(servers::jsonString(responseOf(root), "displayname"), "Keeper");
    EXPECT_EQ(servers::jsonInt(servers::jsonObject(responseOf(root), "gamedata"), "coin"), 4321);
    EXPECT_EQ(server->store().find(createdId)->account.advertisingId, "ad-9");

    // Saved because creating the next account overwrites createdId.
    uint64_t first = createdId;
    auto other = newClient();
    createAccount(*other, "Next");
    EXPECT_GT(createdId, first) << "no id is handed out twice across restarts";
    // A different account redeems the code issued before the restart, and the reply must name the
    // first account.
    servers::JsonPtr loaded = other->post("/account/loadaccountbycode", form("code=" + code)).json();
    EXPECT_EQ(servers::jsonInt(responseOf(loaded), "newuser"), static_cast<int64_t>(first))
        << "an issued transfer code survives too";
}

TEST_F(StateFile, ADamagedStateFileStopsTheStartAndStaysAsItIs) {
    // The JSON breaks off in the middle of a player, as after an interrupted write.
    dir.write("players.json", "{\"format\":\"bingo-player-store\",\"players\":[{\"acc");
    servers::backend::BackendServer refused(config);
    EXPECT_FALSE(refused.start());
    EXPECT_NE(refused.lastError().find("players.json"), std::string::npos) << refused.lastError();
    EXPECT_FALSE(refused.running());
    // The bytes must be unchanged: a failed start may not replace the damaged file with an empty
    // store.
    EXPECT_EQ(dir.read("players.json"), "{\"format\":\"bingo-player-store\",\"players\":[{\"acc");
}

TEST_F(StateFile, ASharedStoreIsUsedAsItIs) {
    auto shared = std::make_shared<servers::PlayerStore>();
    uint64_t id = shared->create([](servers::Player& p) { p.account.displayName = "Shared"; }).account.id;
    // The state file from SetUp stays configured, so its absence at the end shows that the shared
    // store takes precedence over it.
    config.store = shared;
    startServer();
    // Compares the pointers, so the server has to use this very store and not a copy.
    EXPECT_EQ(server->sharedStore(), shared);
    std::string pass = shared->find(id)->account.passCode;
    servers::JsonPtr root =
        client->post("/account/relogin", "id=" + std::to_string(id) + "&pass=" + pass + "&device=1").json();
    EXPECT_EQ(servers::jsonString(responseOf(root), "displayname"), "Shared");
    EXPECT_FALSE(dir.exists("players.json")) << "the owner of a shared store decides about files";
}

// Everything else in the configuration is as in the tests that start, so the missing secret is the
// reason for the refusal.
TEST_F(StateFile, StartNeedsASecret) {
    config.webApiSecret.clear();
    servers::backend::BackendServer refused(config);
    EXPECT_FALSE(refused.start());
    EXPECT_NE(refused.lastError().find("secret"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(StateFile, NulAndBrokenUtf8InFormFieldsAreStoredCleanAndTheStoreStillOpens) {
    startServer();
    // Decodes to a NUL, the byte FF, which UTF-8 never uses, and C3, a lead byte followed by z
    // instead of a continuation byte.
    const std::string hostile = "x%00y%FF%C3z";
    ASSERT_EQ(client
                  ->post("/account/create", "playername=" + hostile + "&playerid=" + hostile +
                                                "&advertiseid=" + hostile + "&" + form("timezone=" + hostile))
                  .envelopeStatus(),
              0);
    // This account was made with a direct request, so its id and, further down, its pass code are
    // taken from the store for relogin().
    createdId = server->store().ids().back();
    const std::string user = "userid=" + std::to_string(createdId);
    // Each entry is a path and a field name joined by '?'. They are split below, and the field
    // goes into the form body, not the query.
    for (const std::string request :
         {"/user/updatedeviceidentifier?identifier", "/user/updateappsflyer?appsflyerid",
          "/user/updateappsflyer?media_source", "/user/updateappsflyer?campaign", "/user/uploadinfo?emails"}) {
        size_t q = request.find('?');
        backendtest::HttpResult reply =
            client->post(request.substr(0, q), user + "&" + request.substr(q + 1) + "=" + hostile);
        EXPECT_EQ(reply.envelopeStatus(), 0) << request << ": " << reply.body;
    }
    createdPass = server->store().find(createdId)->account.passCode;

    restartServer();
    backendtest::HttpResult login = client->post("/account/relogin", relogin());
    ASSERT_EQ(login.envelopeStatus(), 0) << login.body;
    servers::Player p = *server->store().find(createdId);
    // Each of the three bad bytes becomes one U+FFFD, written EF BF BD. The y and z can follow the
    // escapes directly because they are not hex digits.
    const std::string clean = "x\xEF\xBF\xBDy\xEF\xBF\xBD\xEF\xBF\xBDz";
    // The pointers refer to members of p, the local copy, which outlives the loop.
    for (const std::string* text :
         {&p.account.displayName, &p.account.platformPlayerId, &p.account.advertisingId, &p.account.deviceIdentifier,
          &p.account.appsflyerId, &p.account.mediaSource, &p.account.campaign, &p.account.emails.at(0)})
        EXPECT_EQ(*text, clean);
    // The hostile zone sent at creation is gone because relogin() sends timezone=UTC.
    EXPECT_EQ(p.account.timezone, "UTC") << "the relogin's own time zone";
}

TEST_F(StateFile, AChangeIsAcknowledgedOnlyOnceStoredAndIdsAreNotReused) {
    startServer();
    ASSERT_EQ(createAccount(*client, "Kept").envelopeStatus(), 0);
    // Kept aside because the accounts created later change createdId and createdPass.
    const uint64_t kept = createdId;
    const std::string keptPass = createdPass;
    {
        // The disk is full: every write of the state file fails.
        foundation::AtomicFile::setCrashHookForTests([](const std::string&, const std::string&) { return true; });
        auto other = newClient();
        backendtest::HttpResult created = createAccount(*other, "Lost");
        // The failure shows in the HTTP status itself, not in the envelope status that the other
        // refusals use.
        EXPECT_EQ(created.status, 500) << created.body;
        EXPECT_EQ(other->cookie("sid"), "") << "no login for an account that was not stored";
        backendtest::HttpResult changed =
            client->post("/user/updateadvertisingid", "userid=" + std::to_string(kept) + "&advertiseid=never");
        EXPECT_EQ(changed.status, 500) << changed.body;
        // The hook is static, so it must be cleared here or the later writes would fail as well.
        foundation::AtomicFile::setCrashHookForTests(nullptr);
    }
    // The account that could not be stored is gone from memory too; only the first one remains.
    EXPECT_EQ(server->store().size(), 1u);
    EXPECT_EQ(server->store().find(kept)->account.advertisingId, "ad-1") << "memory agrees with the file";

    auto late = newClient();
    ASSERT_EQ(createAccount(*late, "Later").envelopeStatus(), 0);
    const uint64_t later = createdId;
    // The id after kept went to the lost account. It is skipped and not given out again, so the
    // new id is at least kept + 2.
    EXPECT_GT(later, kept + 1);

    restartServer();
    EXPECT_TRUE(server->store().exists(kept));
    EXPECT_TRUE(server->store().exists(later));
    // Points relogin() back at the first account, whose login must still work after the failed
    // writes and the restart.
    createdId = kept;
    createdPass = keptPass;
    EXPECT_EQ(client->post("/account/relogin", relogin()).envelopeStatus(), 0);
    ASSERT_EQ(createAccount(*client, "Next").envelopeStatus(), 0);
    EXPECT_GT(createdId, later) << "no acknowledged id is handed out again after a restart";
}

}  // namespace
