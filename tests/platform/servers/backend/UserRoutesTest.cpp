/*
 * Exercises the /user/ routes and the push token route over HTTPS against a running backend. Each
 * test posts forms as the logged-in account, then checks the status in the reply's envelope and
 * the Player in the server's store, so a route that answers well but stores nothing is caught too.
 * The fixture starts the server before it creates the account, because the account is made through
 * the client, whose cookie then carries the login for the later posts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "BackendFixture.h"

namespace {

using backendtest::BackendTest;
using servers::Player;

class UserRoutes : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        startServer();
        createAccount(*client);
        // createAccount() fills createdId, so this has to come after it; built earlier, it would
        // read "userid=0".
        user = "userid=" + std::to_string(createdId);
    }
    std::string user;
};

struct StoredFact {
    const char* action;
    const char* fields;  // after "userid=<id>&"
    std::function<bool(const Player&)> stored;
};

TEST_F(UserRoutes, EachActionStoresWhatItSends) {
    // The rows run in order on one account, so what they store adds up. The two acceptconsent rows
    // use different consent types and therefore leave two separate entries.
    const StoredFact facts[] = {
        {"updateadvertisingid", "advertiseid=ad-2", [](const Player& p) { return p.account.advertisingId == "ad-2"; }},
        {"uploadinfo", "emails=a%40x.org%2Cb%40y.org",
         [](const Player& p) {
             return p.account.emails == std::vector<std::string>{"a@x.org", "b@y.org"};
         }},
        {"updatedeviceidentifier", "identifier=dev-1",
         [](const Player& p) { return p.account.deviceIdentifier == "dev-1"; }},
        {"acceptconsent", "acceptance=1&consenttype=terms_privacy&version=3",
         [](const Player& p) {
             auto it = p.consents.find("terms_privacy");
             return it != p.consents.end() && it->second.accepted && it->second.version == 3;
         }},
        {"acceptconsent", "acceptance=0&consenttype=GDPR_Ad",
         [](const Player& p) {
             // A refused consent is still stored, with accepted false. The form sends no version,
             // which reads back as 0.
             auto it = p.consents.find("GDPR_Ad");
             return it != p.consents.end() && !it->second.accepted && it->second.version == 0;
         }},
        {"updateappsflyer", "appsflyerid=af-1&media_source=ads&campaign=spring+sale",
         [](const Player& p) {
             return p.account.appsflyerId == "af-1" && p.account.mediaSource == "ads" &&
                    p.account.campaign == "spring sale";
         }},
        {"updatetesmiriconclick", "",
         [](const Player& p) { return p.account.clicks.at("updatetesmiriconclick") == 1; }},
        {"updatetesmirdownloadclick", "",
         [](const Player& p) { return p.account.clicks.at("updatetesmirdownloadclick") == 1; }},
        {"updateandroidmigratedownloadclick", "",
         [](const Player& p) { return p.account.clicks.at("updateandroidmigratedownloadclick") == 1; }},
    };
    for (const auto& fact : facts) {
        // The click rows have no fields, and their body is then just "userid=<id>" without a
        // trailing "&".
        std::string body = user + (*fact.fields ? "&" : "") + fact.fields;
        backendtest::HttpResult reply = client->post(std::string("/user/") + fact.action, body);
        EXPECT_EQ(reply.status, 200) << fact.action;
        EXPECT_EQ(reply.envelopeStatus(), 0) << fact.action << ": " << reply.body;
        // The click rows read with at(), which throws when the counter is missing, so the rows
        // after such a failure do not run.
        EXPECT_TRUE(fact.stored(*server->store().find(createdId))) << fact.action;
    }
}

TEST_F(UserRoutes, RefusesOtherAccountsMissingLoginsAndUnknownConsents) {
    // Status 4 answers a user id that is not the logged-in one, whether it is another number or no
    // number at all, as in "1x".
    std::string other = "userid=" + std::to_string(createdId + 1);
    EXPECT_EQ(client->post("/user/updateadvertisingid", other + "&advertiseid=x").envelopeStatus(), 4);
    EXPECT_EQ(client->post("/user/updateadvertisingid", "userid=1x&advertiseid=x").envelopeStatus(), 4);
    // The user id is right here, but a new client holds no login cookie, so the answer is 2
    // instead of 4.
    EXPECT_EQ(newClient()->post("/user/updateadvertisingid", user + "&advertiseid=x").envelopeStatus(), 2);
    // "ad-1" is the value createAccount() sent when it registered the player.
    EXPECT_EQ(server->store().find(createdId)->account.advertisingId, "ad-1") << "unchanged";

    // An unknown consent type, an acceptance that is not a number and a version that is not a
    // number each give 1, and none may leave an entry behind.
    for (std::string fields : {"&acceptance=1&consenttype=other", "&acceptance=yes&consenttype=CCPA_Ad",
                               "&acceptance=1&consenttype=CCPA_Ad&version=v2"}) {
        EXPECT_EQ(client->post("/user/acceptconsent", user + fields).envelopeStatus(), 1) << fields;
    }
    EXPECT_TRUE(server->store().find(createdId)->consents.empty());
    EXPECT_EQ(client->get("/user/updateadvertisingid").status, 404) << "POST only";
}

}  // namespace

namespace {

TEST_F(UserRoutes, PushTokenIsStoredAndRefusedWithoutBothIds) {
    // This form names no user: the player is found through the login cookie. In the token, %2F
    // decodes to "/".
    backendtest::HttpResult reply = client->post("/notification/updatetoken", "push_id=os-1&token=t%2F1&newformat=1");
    EXPECT_EQ(reply.envelopeStatus(), 0) << reply.body;
    const std::optional<Player> player = server->store().find(createdId);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->account.pushId, "os-1");
    EXPECT_EQ(player->account.pushToken, "t/1");

    // With the token missing, the new push_id must not be stored on its own, so "os-1" stays.
    reply = client->post("/notification/updatetoken", "push_id=os-2&newformat=1");
    EXPECT_EQ(reply.envelopeStatus(), 1) << reply.body;
    EXPECT_EQ(server->store().find(createdId)->account.pushId, "os-1");
}

}  // namespace
