// The social routes: the gift inbox from the fixture, a gift claimed once for what the server
// recorded under its request id (not what the client asks), a request accepted once, and the
// refusals (bad secret 3, second claim 8, unknown request id 1).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BackendFixture.h"

namespace {

using backendtest::BackendTest;
using backendtest::responseOf;

// Two gifts and one request, told apart by isrequest. The request has no reward or quantity, and
// only the first sender has an entry under friends.
const char* kGifts = R"({"giftinbox":[
  {"sender_fb_name":"Ann","sender_fb_id":"100001","requestid":"gift-1","giftitem":0,"isrequest":false,
   "date":1767225600,"reward":"coin","quantity":100},
  {"sender_fb_name":"Bo","sender_fb_id":"100002","requestid":"gift-2","giftitem":1,"isrequest":false,
   "date":1767225660,"reward":"diamond","quantity":2},
  {"sender_fb_name":"Cy","sender_fb_id":"100003","requestid":"ask-1","giftitem":0,"isrequest":true,
   "date":1767225720}],
 "friends":{"100001":{"userid":"7001","level":12}}})";

class SocialRoutes : public BackendTest {
protected:
    // The inbox file is in place before the server starts. The directory is made first because
    // ofstream does not create one, and the unnamed stream closes at the end of its statement, so
    // the text is fully written by then.
    void SetUp() override {
        BackendTest::SetUp();
        std::filesystem::create_directories(dir.path() + "/social");
        std::ofstream(dir.path() + "/social/gifts.json") << kGifts;
        startServer();
        createAccount(*client);
    }
    servers::Player player() { return *server->store().find(createdId); }
    // Asks the server each time, so the count is what the logged-in client would see at that
    // moment.
    size_t inboxSize() {
        auto root = client->get("/social/giftinbox").json();
        return json_array_size(servers::jsonArray(responseOf(root), "giftinbox"));
    }
};

TEST_F(SocialRoutes, GiftsAreClaimedOnceForWhatTheServerRecorded) {
    EXPECT_EQ(inboxSize(), 3u);
    const int64_t coins = player().game.coin;
    const int64_t diamonds = player().game.diamond;
    // The refused attempts leave gift-1 in place, as the successful claim below shows.
    EXPECT_EQ(
        client->post("/social/claimgift", "requestid=gift-1&rewards=1&quantity=99999&secret=wrong").envelopeStatus(),
        3);
    EXPECT_EQ(newClient()->post("/social/claimgift", form("requestid=gift-1")).envelopeStatus(), 2) << "no login";
    // Asks for 99999, but the fixture records 100 coins for gift-1, and the balance below must
    // grow by exactly that.
    backendtest::HttpResult first =
        client->post("/social/claimgift", form("requestid=gift-1&rewards=1&quantity=99999"));
    ASSERT_EQ(first.envelopeStatus(), 0) << first.body;
    EXPECT_NE(servers::jsonObject(responseOf(first.json()), "gamedata"), nullptr);
    EXPECT_EQ(client->post("/social/claimgift", form("requestid=gift-1&rewards=1&quantity=1")).envelopeStatus(), 8);
    // Here the form asks for 5 while the fixture holds 2 diamonds, so both the kind and the amount
    // come from the record.
    EXPECT_EQ(client->post("/social/claimgift", form("requestid=gift-2&rewards=0&quantity=5")).envelopeStatus(), 0);
    EXPECT_EQ(player().game.coin, coins + 100);
    EXPECT_EQ(player().game.diamond, diamonds + 2);
    EXPECT_EQ(client->post("/social/claimgift", form("requestid=nope&rewards=0&quantity=5")).envelopeStatus(), 1);
    EXPECT_EQ(client->post("/social/claimgift", form("requestid=ask-1&rewards=0&quantity=5")).envelopeStatus(), 1)
        << "a request is accepted, not claimed";
    // The two claimed gifts are gone and only ask-1 is left.
    EXPECT_EQ(inboxSize(), 1u);

    // A gift cannot be accepted like a request. The answer is 1 although gift-1 was already
    // claimed, so this is not the 8 of a repeated accept.
    EXPECT_EQ(client->post("/social/giftrequestaccept", "requestid=gift-1").envelopeStatus(), 1);
    EXPECT_EQ(client->post("/social/giftrequestaccept", "requestid=ask-1").envelopeStatus(), 0);
    EXPECT_EQ(client->post("/social/giftrequestaccept", "requestid=ask-1").envelopeStatus(), 8);
    EXPECT_EQ(inboxSize(), 0u);
}

TEST_F(SocialRoutes, SentGiftsFriendsAndLists) {
    // The recipient decodes to "11_Ann B&C"; the %26 keeps the '&' in the name from ending the
    // field.
    EXPECT_EQ(client->post("/social/giftsent", "requestid=r1&gift=3&recipient=11_Ann+B%26C").envelopeStatus(), 0);
    EXPECT_EQ(client->post("/social/giftrequestsent", "requestid=r2&gift=0&recipient=11").envelopeStatus(), 0);
    // Gift number 6 is refused, while 3 and 0 were accepted above; the next line refuses an empty
    // recipient.
    EXPECT_EQ(client->post("/social/giftsent", "requestid=r1&gift=6&recipient=11").envelopeStatus(), 1);
    EXPECT_EQ(client->post("/social/giftsent", "requestid=r1&gift=1&recipient=").envelopeStatus(), 1);
    auto friends = client->get("/social/facebookfriendinfo?fbids[]=100001").json();
    EXPECT_EQ(servers::jsonString(servers::jsonObject(responseOf(friends), "100001"), "userid"), "7001");
    auto received = client->get("/social/giftreceived").json();
    // Matches the two fixture entries that are gifts; the request is not counted.
    EXPECT_EQ(json_array_size(servers::jsonArray(responseOf(received), "giftreceived")), 2u);
    EXPECT_EQ(client->get("/social/invitedlist").envelopeStatus(), 0);
}

}  // namespace
