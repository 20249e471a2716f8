// The social controller in memory: every action's request (method, URL, exact body), the reply
// handed to the caller's own target, and the parsers of the social lists.
#include <gtest/gtest.h>

#include <jansson.h>

#include <functional>
#include <string>
#include <vector>

#include "App/HttpUtils.h"
#include "App/LoginManager.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Data/testing/UserDataTesting.h"
#include "Data/testing/UserTesting.h"
#include "Social/FacebookUser.h"
#include "Web/SocialWebController.h"
#include "Web/WebFrame.h"
#include "Web/WebSettings.h"
#include "Web/testing/WebFrameTesting.h"
#include "engine/Array.h"
#include "engine/FileUtils.h"
#include "engine/HttpRequest.h"
#include "engine/RefPtr.h"
#include "engine/Values.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTest.h"
#include "testsupport/TempDir.h"

namespace {

using engine::HttpRequest;

// Social replies reach the caller as the raw HTTP response, so this target has the signature of an
// HTTP handler and stores the bytes without parsing them.
class Caller : public engine::Object {
public:
    void onReply(engine::HttpClient*, engine::HttpResponse* response) {
        // The text is built from the buffer's range, so its length comes from the buffer and not
        // from a terminating zero.
        heard.emplace_back(response->getResponseData()->begin(), response->getResponseData()->end());
        // The user data travels on the request, so it is reached through the response, and a
        // response without a request yields null.
        userData = response->getHttpRequest() ? response->getHttpRequest()->getUserData() : nullptr;
    }
    std::vector<std::string> heard;
    void* userData = nullptr;
};

// An empty list gives an empty array and not null, so the recipient tests can treat the two as
// separate cases.
engine::Array* texts(const std::vector<const char*>& values) {
    engine::Array* array = engine::Array::create();
    for (const char* value : values) array->addObject(engine::String::create(value));
    return array;
}

class SocialWebControllerTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Files written under the writable path during a test land in its own temporary directory.
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(dir.path() + "/");
        kWebServerHost.set("backend.test");
        // The claim rows below repeat this value in their expected bodies, so the two must change
        // together.
        kWebApiSecret.set("0123456789abcdef0123456789abcdef");
        // The hook takes requests in place of a real send. Storing each in a RefPtr keeps it alive
        // after the controller returns, so that it can be inspected later.
        webframe::setSendHookForTesting([this](HttpRequest* request) { sent.emplace_back(request); });
        caller = engine::RefPtr<Caller>::adopt(new Caller());
    }
    void TearDown() override {
        // The hook captures this fixture, so it is removed before anything it uses is taken apart.
        webframe::setSendHookForTesting(nullptr);
        sent.clear();
        caller = nullptr;
        // The settings are globals that outlive the fixture; without the reset, the next test
        // would start with these values.
        kWebServerHost.reset();
        kWebApiSecret.reset();
        // The user singletons are purged while the engine is still up, so no player state carries
        // over into the next test.
        UserTesting::purge();
        UserDataTesting::purge();
        EngineTest::TearDown();
    }

    std::string lastRequest() const {
        // Calling back() on an empty vector is undefined. This text gives a readable mismatch
        // instead.
        if (sent.empty()) return "(none)";
        const HttpRequest* request = sent.back().get();
        // The body is built from pointer and size, and an empty one leaves a trailing space, as
        // the GET rows below expect.
        return std::string(request->getRequestType() == HttpRequest::Type::Get ? "GET" : "POST") + " " +
               request->getUrl() + " " + std::string(request->getRequestData(), request->getRequestDataSize());
    }

    // Declared first and therefore destroyed last, after the requests and the caller.
    testsupport::TempDir dir{"web-social"};
    std::vector<engine::RefPtr<HttpRequest>> sent;
    engine::RefPtr<Caller> caller;
    engine::LogCapture quiet;
};

const std::string kBase = "https://backend.test/social/";

TEST_F(SocialWebControllerTest, EveryActionSendsItsMethodUrlAndEncodedFields) {
    Caller* c = caller.get();
    // One handler serves every row, because the requests in this table are inspected and not
    // answered.
    const engine::HttpHandler h = engine::handler(&Caller::onReply);
    engine::Array* ids = texts({"11", "22"});
    // The names hold a space, an ampersand and an equals sign, which would break the form body if
    // they were sent raw.
    engine::Array* names = texts({"Ann B&C", "Bo=Bo"});
    engine::Array* friends = engine::Array::create();
    friends->addObject(FacebookUser::create("101", "Ann"));
    friends->addObject(FacebookUser::create("10&2", "Bo"));
    // The copy has its own list of entries, so the insertion below leaves friends at two while cut
    // holds friend, text, friend.
    engine::Array* cut = engine::Array::createWithArray(friends);
    cut->insertObject(engine::String::create("not a friend"), 1);
    // The letter r needs no encoding, so all 3000 characters must appear in the body exactly as
    // they are.
    const std::string longID(3000, 'r');
    struct Case {
        const char* what;
        std::function<void()> send;
        std::string expected;
    };
    // The lambdas copy pointers, not arrays, so the rows share the same lists. In the last row the
    // valid friend after the text entry is dropped too, because the URL stops at the first entry
    // that is no friend.
    for (const Case& k : std::vector<Case>{
             {"gift sent, a name with & and =",
              [=] { SocialWebController::GiftSent("req&1", 3, ids, names, nullptr, c, h); },
              "POST " + kBase + "giftsent requestid=req%261&gift=3&recipient=11_Ann+B%26C%2c22_Bo%3dBo"},
             {"gift request sent", [=] { SocialWebController::GiftRequestSent("r2", 0, ids, nullptr, nullptr, c, h); },
              "POST " + kBase + "giftrequestsent requestid=r2&gift=0&recipient=11%2c22"},
             {"claim", [=] { SocialWebController::ClaimGift(2, 5, "r=3", c, h); },
              "POST " + kBase +
                  "claimgift requestid=r%3d3&rewards=2&quantity=5&secret=0123456789abcdef0123456789abcdef"},
             {"claim with a long id, nothing cut", [=] { SocialWebController::ClaimGift(1, 1, longID, c, h); },
              "POST " + kBase + "claimgift requestid=" + longID +
                  "&rewards=1&quantity=1&secret=0123456789abcdef0123456789abcdef"},
             {"accept", [=] { SocialWebController::GiftRequestAccept("a&b=c", c, h); },
              "POST " + kBase + "giftrequestaccept requestid=a%26b%3dc"},
             {"inbox", [=] { SocialWebController::GiftInbox(c, h); }, "GET " + kBase + "giftinbox "},
             {"invited", [=] { SocialWebController::InvitedList(c, h); }, "GET " + kBase + "invitedlist "},
             {"received", [=] { SocialWebController::GiftReceived(c, h); }, "GET " + kBase + "giftreceived "},
             {"friend info", [=] { SocialWebController::FacebookFriendInfo(friends, c, h); },
              "GET " + kBase + "facebookfriendinfo?fbids[]=101&fbids[]=10%262 "},
             {"friend info up to the first entry that is no friend",
              [=] { SocialWebController::FacebookFriendInfo(cut, c, h); },
              "GET " + kBase + "facebookfriendinfo?fbids[]=101 "},
         }) {
        SCOPED_TRACE(k.what);
        const size_t before = sent.size();
        k.send();
        // Ends the test if nothing was sent; otherwise the checks below would look at the previous
        // row's request.
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(lastRequest(), k.expected);
        EXPECT_EQ(sent.back()->getTarget(), c) << "answered to the caller's own target";
    }
    // The encoded recipient field reads back as the one list, whatever the names held.
    EXPECT_EQ(HttpUtils::urlencode(SocialWebController::constructRecipientList(ids, names)),
              "11_Ann+B%26C%2c22_Bo%3dBo");
}

TEST_F(SocialWebControllerTest, TheReplyGoesToTheCallerAsItArrivedWithTheUserDataAndStartsNoLogin) {
    // Just the address matters: it must come back unchanged through the request.
    int token = 7;
    SocialWebController::GiftSent("r1", 1, texts({"11"}), nullptr, &token, caller.get(),
                                  engine::handler(&Caller::onReply));
    ASSERT_EQ(sent.size(), 1u);
    HttpRequest* request = sent.back().get();
    // The response is tied to the sent request, which is how the caller finds the user data again.
    auto response = engine::RefPtr<engine::HttpResponse>::adopt(new engine::HttpResponse(request));
    // Status 2 starts a login in the bonus controller, so it is the reply that would expose a
    // login started here.
    const std::string body = R"({"status":2,"response":{}})";
    response->getResponseData()->assign(body.begin(), body.end());
    response->setResponseCode(200);
    response->setSucceed(true);
    // Read after the send and before the reply, so a change in the count can come from the reply
    // alone.
    const int loginsBefore = LoginManager::getInstance()->getLoginCallCount();
    (request->getTarget()->*request->getHandler())(nullptr, response.get());
    // Gives work put off to the next frame a chance to run before the checks.
    engine::testing::runFrames(1);
    ASSERT_EQ(caller->heard, std::vector<std::string>{body});
    EXPECT_EQ(caller->userData, &token);
    EXPECT_EQ(LoginManager::getInstance()->getLoginCallCount(), loginsBefore) << "social replies start no login";
}

TEST_F(SocialWebControllerTest, RecipientList) {
    // The longer list sets the number of entries. A missing id becomes 0 and a missing name drops
    // the underscore: ids 11, 22 with the single name Ann give "11_Ann,22".
    struct Case {
        std::vector<const char*> ids, names;
        const char* expected;
    };
    for (const Case& k : std::vector<Case>{
             {{"11", "22"}, {"Ann"}, "11_Ann,22"},
             {{}, {"Ann", "Bo"}, "0_Ann,0_Bo"},
             {{}, {}, ""},
             {{"5"}, {"A&B=C"}, "5_A&B=C"},
         }) {
        SCOPED_TRACE(k.expected);
        // The result is still raw text, so "A&B=C" comes back untouched; encoding belongs to the
        // step that builds the request.
        EXPECT_EQ(SocialWebController::constructRecipientList(texts(k.ids), texts(k.names)), k.expected);
    }
    // Null lists count as empty ones and give an empty string.
    EXPECT_EQ(SocialWebController::constructRecipientList(nullptr, nullptr), "");
}

json_t* parse(const char* text) {
    json_t* json = json_loads(text, 0, nullptr);
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // a pointer does not allow. The caller owns the result and must release it.
    EXPECT_NE(json, nullptr) << text;
    return json;
}

// "requestid:kind:date:flag" of each entry, or "null".
std::string describeGifts(engine::Array* list, bool inbox) {
    // Null and an empty array get different words, since the parsers return null when there is
    // nothing to read and an empty array when every entry was dropped.
    if (!list) return "null";
    std::string out;
    for (unsigned i = 0; i < list->count(); ++i) {
        auto* gift = dynamic_cast<SocialWebController::Gift_Receive*>(list->objectAtIndex(i));
        if (!gift) return "wrong type";
        if (!out.empty()) out += " ";
        // The sender comes first, so a full entry reads "Ann/11:r1:5:100", with ":ask" or ":offer"
        // added for the inbox.
        out += gift->senderName + "/" + gift->senderID + ":" + gift->requestID + ":" + std::to_string(gift->gift) +
               ":" + std::to_string(gift->date);
        // The flag exists on the inbox type alone, so received gifts are not cast to it.
        if (inbox) {
            auto* item = dynamic_cast<SocialWebController::Gift_InboxItemReceive*>(gift);
            if (!item) return "wrong type";
            out += item->isRequest ? ":ask" : ":offer";
        }
    }
    return out.empty() ? "empty" : out;
}

TEST_F(SocialWebControllerTest, GiftInboxAndReceivedParsers) {
    // The closing brace is left off so that a row can either add "isrequest" or close the object
    // as it is.
    const char* kGood = R"({"sender_fb_name":"Ann","sender_fb_id":"11","requestid":"r1","giftitem":5,"date":100)";
    struct Case {
        // The body is an owned string because several rows are joined from pieces, and a pointer
        // into such a temporary would dangle.
        std::string body;
        const char* inbox;
        const char* received;
    };
    // A missing list and an empty one both give null. The flag counts when it is JSON true, so a 1
    // reads as an offer. The last row shows that kind 0 is valid and that a missing request id
    // becomes empty text.
    for (const Case& k : std::vector<Case>{
             {"{}", "null", "null"},
             {R"({"giftinbox":[],"giftreceived":[]})", "null", "null"},
             {R"({"giftinbox":[)" + std::string(kGood) + R"(,"isrequest":true}],"giftreceived":[)" + kGood + "}]}",
              "Ann/11:r1:5:100:ask", "Ann/11:r1:5:100"},
             {R"({"giftinbox":[)" + std::string(kGood) + R"(,"isrequest":1}]})", "Ann/11:r1:5:100:offer", "null"},
             // Kind 6, a negative kind, date 0, a name that is no string, an element that is no
             // object: all dropped, which leaves an empty array, not null.
             {R"({"giftinbox":[{"sender_fb_name":"A","sender_fb_id":"1","giftitem":6,"date":5},
                               {"sender_fb_name":"A","sender_fb_id":"1","giftitem":-1,"date":5},
                               {"sender_fb_name":"A","sender_fb_id":"1","giftitem":2,"date":0},
                               {"sender_fb_name":3,"sender_fb_id":"1","giftitem":2,"date":5}, 7],
                 "giftreceived":[{"sender_fb_name":"A","sender_fb_id":"1","giftitem":6,"date":5}]})",
              "empty", "empty"},
             {R"({"giftinbox":[{"sender_fb_name":"A","sender_fb_id":"1","giftitem":0,"date":9}]})", "A/1::0:9:offer",
              "null"},
         }) {
        SCOPED_TRACE(k.body);
        json_t* json = parse(k.body.c_str());
        EXPECT_EQ(describeGifts(SocialWebController::getGiftInboxList(json), true), k.inbox);
        EXPECT_EQ(describeGifts(SocialWebController::getGiftReceivedList(json), false), k.received);
        // Both lists have been turned into text by now, so the tree can go.
        json_decref(json);
    }
    EXPECT_EQ(SocialWebController::getGiftInboxList(nullptr), nullptr);
}

TEST_F(SocialWebControllerTest, FriendInformationParser) {
    struct Case {
        const char* body;
        const char* expected;
    };
    // The object's key becomes the friend's id. Level 0, a numeric user id and a value that is no
    // object are dropped, which leaves 11 and 55. An empty object gives null, but one whose
    // entries are all dropped gives an empty dictionary.
    for (const Case& k : std::vector<Case>{
             {"{}", "null"},
             {R"({"11":{"userid":"u1","level":4},"22":{"userid":"u2","level":0},"33":{"userid":5,"level":3},
                  "44":"no object","55":{"userid":"u5","level":1}})",
              "11=u1@4 55=u5@1"},
             {R"({"22":{"userid":"u2"}})", "empty"},
         }) {
        SCOPED_TRACE(k.body);
        json_t* json = parse(k.body);
        engine::Dictionary* friends = SocialWebController::getFbFriendInfoList(json);
        std::string out = friends ? "" : "null";
        // A fixed order of ids keeps the text independent of the order inside the dictionary.
        for (const char* id : {"11", "22", "33", "44", "55"}) {
            // The dictionary may be null, and an id that was dropped yields null here and is
            // skipped.
            auto* info =
                friends ? dynamic_cast<SocialWebController::FbFriendInfo*>(friends->objectForKey(id)) : nullptr;
            if (!info) continue;
            if (!out.empty()) out += " ";
            out += info->fbID + "=" + info->userID + "@" + std::to_string(info->level);
        }
        // Without this an empty dictionary would read as an empty string. The count also catches
        // an entry stored under an id that the loop does not ask for.
        if (friends && friends->count() == 0) out = "empty";
        EXPECT_EQ(out, k.expected);
        json_decref(json);
    }
    EXPECT_EQ(SocialWebController::getFbFriendInfoList(nullptr), nullptr);
}

}  // namespace
