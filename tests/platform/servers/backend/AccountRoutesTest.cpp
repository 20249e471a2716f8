/*
 * Drives the account routes of a real backend over HTTPS and checks both the JSON envelope and
 * what ends up in the player store. Each test starts its own server through the fixture, makes
 * accounts with one or more clients, and lets each client's cookie jar stand for one logged-in
 * device. Outcomes are read from the envelope status: 0 is success, 2 no login, 3 a bad secret, 4
 * an account other than the login's, 5 refused credentials and 6 an unusable transfer code.
 * createAccount() overwrites createdId and createdPass, so tests with several accounts must copy
 * these before making the next one.
 */
#include <gtest/gtest.h>

#include <regex>

#include "BackendFixture.h"

namespace {

using backendtest::BackendTest;
using backendtest::HttpResult;
using backendtest::responseOf;
using servers::jsonInt;
using servers::jsonObject;
using servers::jsonString;

class AccountRoutes : public BackendTest {
protected:
    // The two Facebook identities go into the config before startServer(), so the server has them
    // from its first request. Each entry is id, token and display name; the tests depend on
    // token-ann belonging to fb-100 and token-bob to fb-200.
    void SetUp() override {
        BackendTest::SetUp();
        config.facebookUsers.push_back({"fb-100", "token-ann", "Ann Facebook"});
        config.facebookUsers.push_back({"fb-200", "token-bob", "Bob Facebook"});
        startServer();
    }

    // Builds a relogin body without URL-encoding the pass, which is fine for the hex codes used
    // here but not for text holding & or +. The device defaults to 1, the number a newly created
    // account is given.
    std::string relogin(uint64_t id, const std::string& pass, int device = 1) {
        return "id=" + std::to_string(id) + "&pass=" + pass + "&device=" + std::to_string(device) + "&timezone=UTC";
    }
};

TEST_F(AccountRoutes, CreateAnswersTheAccountAndGameDataAndSetsTheLoginCookie) {
    // The name exercises form decoding: + becomes a space, %26 becomes & and %2b, in lower-case
    // hex, becomes a literal +, so "Ann+B%26C%2b" must come back as "Ann B&C+".
    HttpResult reply = client->post(
        "/account/create", "playerid=g-7&playername=Ann+B%26C%2b&advertiseid=ad-1&" + form("timezone=Europe%2FParis"));
    ASSERT_EQ(reply.code, CURLE_OK);
    ASSERT_EQ(reply.envelopeStatus(), 0) << reply.body;
    servers::JsonPtr root = reply.json();
    // This pointer reaches into the tree held by root, so root has to stay in scope for as long as
    // response or game is used.
    json_t* response = responseOf(root);
    // The login keys first, in the order the client reads them.
    const char* first[] = {"id", "pass", "displayname", "device", "datecreated"};
    // Jansson iterates in insertion order, so walking the object shows the order in which the
    // server wrote the keys. Past the last key the iterator is null and so is its key, which makes
    // a response that is too short fail at the ASSERT_NE instead of crashing.
    const char* key = json_object_iter_key(json_object_iter(response));
    for (const char* expected : first) {
        ASSERT_NE(key, nullptr);
        EXPECT_STREQ(key, expected);
        key = json_object_iter_key(json_object_iter_next(response, json_object_key_to_iter(key)));
    }
    uint64_t id = static_cast<uint64_t>(jsonInt(response, "id"));
    EXPECT_GE(id, servers::PlayerStore::kFirstId);
    EXPECT_TRUE(std::regex_match(jsonString(response, "pass"), std::regex("[0-9a-f]{32}")));
    EXPECT_EQ(jsonString(response, "displayname"), "Ann B&C+");
    EXPECT_EQ(jsonInt(response, "device"), 1);
    EXPECT_EQ(jsonInt(response, "datecreated"), clock->wallSeconds());
    EXPECT_EQ(jsonString(response, "platformplayer_id"), "g-7");
    json_t* game = jsonObject(response, "gamedata");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(jsonInt(game, "diamond"), config.newPlayer.diamond);
    EXPECT_EQ(json_array_size(json_object_get(game, "boost")), 8u);

    std::string cookie = reply.header("Set-Cookie");
    // regex_match must cover the entire header value, so a missing, extra or reordered cookie
    // attribute fails the test.
    EXPECT_TRUE(std::regex_match(cookie, std::regex("sid=[0-9a-f]{32}; Path=/; Secure; HttpOnly"))) << cookie;
    auto stored = server->store().find(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->account.advertisingId, "ad-1");
    EXPECT_EQ(stored->account.timezone, "Europe/Paris");

    // The cookie is the login: an action that needs one now works.
    EXPECT_EQ(client->post("/user/updatetesmiriconclick", "userid=" + std::to_string(id)).envelopeStatus(), 0);
}

TEST_F(AccountRoutes, CreateWithoutNameOrWithBadSecretIsHandledSafely) {
    HttpResult unnamed = client->post("/account/create", form("advertiseid=&timezone=UTC"));
    ASSERT_EQ(unnamed.envelopeStatus(), 0);
    servers::JsonPtr root = unnamed.json();
    uint64_t id = static_cast<uint64_t>(jsonInt(responseOf(root), "id"));
    // With no playername the server builds one from the new id, so id 123 would be shown as
    // "Player123".
    EXPECT_EQ(jsonString(responseOf(root), "displayname"), "Player" + std::to_string(id));

    // Counted after the unnamed account was made, so any growth by the end of the test comes from
    // the refused requests.
    size_t accounts = server->store().size();
    // The three bodies carry a wrong secret, none at all, and the right one without its first
    // character, which catches a comparison that accepts a partial match.
    for (const std::string& body :
         {std::string("playername=X&secret=wrong&timezone=UTC"), std::string("playername=X&timezone=UTC"),
          "playername=X&secret=" + secret.substr(1) + "&timezone=UTC"}) {
        HttpResult refused =
            backendtest::HttpsClient(server->baseUrl(), config.caBundlePath).post("/account/create", body);
        // Refusals still travel as HTTP 200; the error is in the envelope, so checking the HTTP
        // status alone would miss it.
        EXPECT_EQ(refused.status, 200);
        EXPECT_EQ(refused.envelopeStatus(), 3) << body;
        EXPECT_TRUE(refused.header("Set-Cookie").empty());
    }
    EXPECT_EQ(server->store().size(), accounts) << "no account made with a bad secret";
}

TEST_F(AccountRoutes, ReloginChecksThePassCodeAndCountsNewDevices) {
    createAccount(*client);
    auto other = newClient();
    HttpResult ok = other->post("/account/relogin", relogin(createdId, createdPass) + "&purchasesync=1");
    ASSERT_EQ(ok.envelopeStatus(), 0) << ok.body;
    EXPECT_FALSE(other->cookie("sid").empty());
    EXPECT_NE(other->cookie("sid"), client->cookie("sid")) << "every login gets its own cookie";
    servers::JsonPtr root = ok.json();
    EXPECT_EQ(jsonString(responseOf(root), "pass"), createdPass);
    // Device 1 is already known to the account, so logging in from it keeps the number and does
    // not count a new device.
    EXPECT_EQ(jsonInt(responseOf(root), "device"), 1);

    // Device 0 is a device the account was never on: it gets the next number.
    servers::JsonPtr moved = other->post("/account/relogin", relogin(createdId, createdPass, 0)).json();
    EXPECT_EQ(jsonInt(responseOf(moved), "device"), 2);

    // In order: a well-formed but wrong pass, an empty pass, the right pass with another id, an id
    // that is not a number, and no id. All must give the same status, so the answer does not
    // reveal which part was wrong.
    struct Refusal {
        std::string body;
    } refusals[] = {
        {relogin(createdId, std::string(32, '0'))},
        {relogin(createdId, "")},
        {relogin(createdId + 100, createdPass)},
        {"id=abc&pass=" + createdPass + "&device=1&timezone=UTC"},
        {"pass=" + createdPass},
    };
    for (const auto& refusal : refusals) {
        // A new client per case starts with an empty cookie jar, so a sid found afterwards could
        // only have come from this refused login.
        auto fresh = newClient();
        HttpResult refused = fresh->post("/account/relogin", refusal.body);
        EXPECT_EQ(refused.envelopeStatus(), 5) << refusal.body;
        EXPECT_TRUE(fresh->cookie("sid").empty()) << refusal.body;
    }
}

TEST_F(AccountRoutes, FacebookLoginNeedsATokenOfTheLinkedIdentity) {
    createAccount(*client);
    // The link has to come first: the login below succeeds because this account is now tied to
    // fb-100, whose token is token-ann.
    ASSERT_EQ(client
                  ->post("/account/linkaccountbyfacebook",
                         "userid=" + std::to_string(createdId) + "&" + form("fb_token=token-ann&fb_id=fb-100"))
                  .envelopeStatus(),
              0);
    std::string ok =
        "accesstoken=token-ann&purchasesync=1&userid=" + std::to_string(createdId) + "&device=1&timezone=UTC";
    auto other = newClient();
    HttpResult login = other->post("/account/login", ok);
    ASSERT_EQ(login.envelopeStatus(), 0) << login.body;
    EXPECT_FALSE(other->cookie("sid").empty());
    servers::JsonPtr root = login.json();
    EXPECT_EQ(jsonString(responseOf(root), "fb_id"), "fb-100");

    // A user id alone, another identity's token, or an unknown token log nobody in.
    for (std::string body : {"userid=" + std::to_string(createdId) + "&device=1&timezone=UTC",
                             "accesstoken=token-bob&userid=" + std::to_string(createdId),
                             "accesstoken=forged&userid=" + std::to_string(createdId)}) {
        // token-bob is a valid token, but for fb-200, so this shows that the token's identity is
        // compared with the linked one and not merely looked up.
        EXPECT_EQ(newClient()->post("/account/login", body).envelopeStatus(), 5) << body;
    }
}

TEST_F(AccountRoutes, LinkPlayerIdStoresThePlatformIdOfTheLoggedInAccountOnly) {
    createAccount(*client);
    std::string id = std::to_string(createdId);
    HttpResult linked = client->post("/account/linkplayerid", "id=" + id + "&playerid=g-42&playername=A+B");
    ASSERT_EQ(linked.envelopeStatus(), 0);
    servers::JsonPtr root = linked.json();
    EXPECT_EQ(jsonString(responseOf(root), "playerid"), "g-42");
    EXPECT_EQ(server->store().find(createdId)->account.platformPlayerId, "g-42");

    // The login is valid here but the id is not its own, giving 4; the next request has no login
    // at all, giving 2. The stored g-42 must survive both.
    EXPECT_EQ(client->post("/account/linkplayerid", "id=" + std::to_string(createdId + 1) + "&playerid=g-43")
                  .envelopeStatus(),
              4);
    EXPECT_EQ(newClient()->post("/account/linkplayerid", "id=" + id + "&playerid=g-44").envelopeStatus(), 2);
    EXPECT_EQ(server->store().find(createdId)->account.platformPlayerId, "g-42");
}

TEST_F(AccountRoutes, TransferByCodeHandsTheAccountToAnotherDeviceOnce) {
    createAccount(*client, "Old");
    // Saved now because creating the second account replaces createdId and createdPass.
    uint64_t oldId = createdId;
    std::string oldPass = createdPass;
    auto newDevice = newClient();
    createAccount(*newDevice, "New");
    uint64_t newDeviceAccount = createdId;

    HttpResult linked = client->post("/account/linkaccountbycode", form("userid=" + std::to_string(oldId)));
    ASSERT_EQ(linked.envelopeStatus(), 0) << linked.body;
    servers::JsonPtr root = linked.json();
    std::string code = jsonString(responseOf(root), "code");
    // The code alphabet leaves out the digits 0 and 1.
    EXPECT_TRUE(std::regex_match(code, std::regex("[A-Z2-9]{8}"))) << code;
    EXPECT_EQ(jsonInt(responseOf(root), "expire"), 30);

    HttpResult loaded = newDevice->post("/account/loadaccountbycode", form("code=" + code));
    ASSERT_EQ(loaded.envelopeStatus(), 0) << loaded.body;
    servers::JsonPtr load = loaded.json();
    // The request names no user: olduser is the account newDevice was logged in to, and newuser is
    // the one the code was issued for.
    EXPECT_EQ(jsonInt(responseOf(load), "olduser"), static_cast<int64_t>(newDeviceAccount));
    EXPECT_EQ(jsonInt(responseOf(load), "newuser"), static_cast<int64_t>(oldId));
    EXPECT_EQ(jsonString(responseOf(load), "pass"), oldPass);

    EXPECT_EQ(newDevice->post("/account/loadaccountbycode", form("code=" + code)).envelopeStatus(), 6)
        << "a code works once";
    // This code fits the issued pattern, so its format alone cannot be the reason for the refusal.
    EXPECT_EQ(newDevice->post("/account/loadaccountbycode", form("code=ZZZZZZZZ")).envelopeStatus(), 6);
    // The code is already used up, yet the answer is 3 and not 6, so the secret is checked before
    // the code.
    EXPECT_EQ(newDevice->post("/account/loadaccountbycode", "code=" + code + "&secret=bad").envelopeStatus(), 3);
    EXPECT_EQ(
        client->post("/account/linkaccountbycode", form("userid=" + std::to_string(newDeviceAccount))).envelopeStatus(),
        4)
        << "a code only for the account of the login";
}

TEST_F(AccountRoutes, TransferCodeExpiresAfterThirtyMinutesOfTheClock) {
    createAccount(*client);
    servers::JsonPtr root =
        client->post("/account/linkaccountbycode", form("userid=" + std::to_string(createdId))).json();
    std::string code = jsonString(responseOf(root), "code");
    // Moves the clock by exactly 1800 seconds, which pins the boundary: a code is already expired
    // at thirty minutes, not just after. The second account is created afterwards, so its login is
    // fresh and the code is the only thing that has aged.
    clock->advance(30 * 60);
    auto other = newClient();
    createAccount(*other, "Other");
    EXPECT_EQ(other->post("/account/loadaccountbycode", form("code=" + code)).envelopeStatus(), 6);
}

TEST_F(AccountRoutes, FacebookLinkFirstLinksThenPointsToTheOwningAccount) {
    createAccount(*client, "Ann");
    uint64_t ann = createdId;
    std::string annPass = createdPass;
    std::string link = "&fb_token=token-ann&fb_id=fb-100";
    HttpResult first = client->post("/account/linkaccountbyfacebook", form("userid=" + std::to_string(ann)) + link);
    ASSERT_EQ(first.envelopeStatus(), 0) << first.body;
    servers::JsonPtr firstRoot = first.json();
    json_t* response = responseOf(firstRoot);
    EXPECT_NE(jsonObject(response, "gamedata"), nullptr);
    // Linking replaces the name "Ann" given at creation with the one from the Facebook identity.
    EXPECT_EQ(jsonString(response, "displayname"), "Ann Facebook");
    EXPECT_EQ(jsonString(response, "fb_id"), "fb-100");
    // The "account" object appears only when the identity already belongs to another account, so
    // its absence marks a real link.
    EXPECT_EQ(jsonObject(response, "account"), nullptr);

    auto second = newClient();
    createAccount(*second, "Second");
    HttpResult owned =
        second->post("/account/linkaccountbyfacebook", form("userid=" + std::to_string(createdId)) + link);
    ASSERT_EQ(owned.envelopeStatus(), 0);
    servers::JsonPtr ownedRoot = owned.json();
    // Still status 0, but nothing is linked: the reply carries the id and pass of Ann's account,
    // enough for the client to switch to it by relogin.
    json_t* account = jsonObject(responseOf(ownedRoot), "account");
    ASSERT_NE(account, nullptr) << owned.body;
    EXPECT_EQ(jsonInt(account, "id"), static_cast<int64_t>(ann));
    EXPECT_EQ(jsonString(account, "pass"), annPass);
    EXPECT_EQ(jsonString(account, "displayname"), "Ann Facebook");
    EXPECT_EQ(jsonInt(account, "level"), 1);
    EXPECT_EQ(server->store().find(createdId)->account.facebookId, "") << "not linked";

    std::string id = std::to_string(createdId);
    EXPECT_EQ(second->post("/account/linkaccountbyfacebook", form("userid=" + id) + "&fb_token=token-bob&fb_id=fb-100")
                  .envelopeStatus(),
              5)
        << "the token must be the identity's";
    // token-bob and fb-200 match and this test has linked them to nobody, so the bad secret is the
    // one reason left for a refusal.
    EXPECT_EQ(
        second->post("/account/linkaccountbyfacebook", "userid=" + id + "&secret=x&fb_token=token-bob&fb_id=fb-200")
            .envelopeStatus(),
        3);
}

}  // namespace
