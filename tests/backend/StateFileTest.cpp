/*
 * Checks what the backend keeps in its state file across a restart, and when it refuses to start.
 * The fixture only names the file in the configuration; each test starts its own server, so it can
 * first damage the file, supply a shared store or clear the secret.
 */
#include <gtest/gtest.h>

#include "BackendFixture.h"

namespace {

using backendtest::BackendTest;
using backendtest::responseOf;

class StateFile : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        config.stateFile = dir.file("players.json");
    }

    // Uses the account created last, so call it before another createAccount replaces createdId
    // and createdPass.
    std::string relogin() const {
        return "id=" + std::to_string(createdId) + "&pass=" + createdPass + "&device=1&timezone=UTC";
    }
};

TEST_F(StateFile, AccountsAndGameDataSurviveARestart) {
    startServer();
    createAccount(*client, "Keeper");
    client->post("/user/updateadvertisingid", "userid=" + std::to_string(createdId) + "&advertiseid=ad-9");
    // The coins are set directly in the store, without a request, so the restart must also keep
    // changes made this way.
    server->store().modify(createdId, [](servers::Player& p) { p.game.coin = 4321; });
    std::string code;
    {
        servers::JsonPtr root = client
                                    ->post("/account/linkaccountbycode",
                                           form("userid=" + std::to_string(createdId)))
                                    .json();
        // The code is issued before the restart and redeemed after it by another account.
        code = servers::jsonString(responseOf(root), "code");
    }

    restartServer();
    // Status 2 means the login is unknown. The value "x" must not be stored either: the check of
    // the advertising id below still expects "ad-9".
    EXPECT_EQ(client->post("/user/updateadvertisingid", "userid=" + std::to_string(createdId) +
                                                            "&advertiseid=x")
                  .envelopeStatus(),
              2)
        << "logins do not survive a restart";
    backendtest::HttpResult login = client->post("/account/relogin", relogin());
    ASSERT_EQ(login.envelopeStatus(), 0) << login.body;
    servers::JsonPtr root = login.json();
    EXPECT_EQ(servers::jsonString(responseOf(root), "displayname"), "Keeper");
    EXPECT_EQ(servers::jsonInt(servers::jsonObject(responseOf(root), "gamedata"), "coin"), 4321);
    EXPECT_EQ(server->store().find(createdId)->account.advertisingId, "ad-9");

    // Creating the next account overwrites createdId, so the first id is saved for the two
    // comparisons below.
    uint64_t first = createdId;
    auto other = newClient();
    createAccount(*other, "Next");
    EXPECT_GT(createdId, first) << "no id is handed out twice across restarts";
    servers::JsonPtr loaded = other->post("/account/loadaccountbycode", form("code=" + code)).json();
    // Redeeming the code from the second account must lead back to the first one.
    EXPECT_EQ(servers::jsonInt(responseOf(loaded), "newuser"), static_cast<int64_t>(first))
        << "an issued transfer code survives too";
}

TEST_F(StateFile, ADamagedStateFileStopsTheStartAndStaysAsItIs) {
    // The JSON breaks off inside the first player, so it cannot be parsed.
    dir.write("players.json", "{\"format\":\"bingo-player-store\",\"players\":[{\"acc");
    // A separate server object is used because this start is meant to fail.
    servers::backend::BackendServer refused(config);
    EXPECT_FALSE(refused.start());
    EXPECT_NE(refused.lastError().find("players.json"), std::string::npos) << refused.lastError();
    EXPECT_FALSE(refused.running());
    // The same bytes must still be there: a refused start may not replace the file with an empty
    // store, or the players in it would be lost.
    EXPECT_EQ(dir.read("players.json"), "{\"format\":\"bingo-player-store\",\"players\":[{\"acc");
}

TEST_F(StateFile, ASharedStoreIsUsedAsItIs) {
    auto shared = std::make_shared<servers::PlayerStore>();
    // The account is made before any server exists, so a login to it can succeed only through the
    // shared store.
    uint64_t id = shared->create([](servers::Player& p) { p.account.displayName = "Shared"; }).account.id;
    config.store = shared;
    startServer();
    EXPECT_EQ(server->sharedStore(), shared);
    std::string pass = shared->find(id)->account.passCode;
    servers::JsonPtr root =
        client->post("/account/relogin", "id=" + std::to_string(id) + "&pass=" + pass + "&device=1")
            .json();
    EXPECT_EQ(servers::jsonString(responseOf(root), "displayname"), "Shared");
    // The configuration still names players.json from SetUp, yet with a shared store no such file
    // appears.
    EXPECT_FALSE(dir.exists("players.json")) << "the owner of a shared store decides about files";
}

TEST_F(StateFile, StartNeedsASecret) {
    config.webApiSecret.clear();
    servers::backend::BackendServer refused(config);
    EXPECT_FALSE(refused.start());
    // The error has to name the missing setting, not just report a failure.
    EXPECT_NE(refused.lastError().find("secret"), std::string::npos);
}

}  // namespace
