// The account, user and notification controllers in memory: every action's request (method, URL,
// exact body), the refusals that send nothing, and the reply steps on replies made here.
#include <gtest/gtest.h>

#include <jansson.h>

#include <cstdint>
#include <string>
#include <vector>

#include "App/HttpUtils.h"
#include "App/LoginManager.h"
#include "ControllerRequestTest.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Platform/android/PlatformSettings.h"
#include "Web/AccountWebController.h"
#include "Web/NotificationWebController.h"
#include "Web/UserWebController.h"
#include "Web/WebFrame.h"
#include "Web/WebSettings.h"
#include "engine/Array.h"
#include "engine/FileUtils.h"
#include "engine/HttpRequest.h"
#include "engine/NotificationCenter.h"
#include "engine/RefPtr.h"
#include "engine/Values.h"
#include "engine/standin/Log.h"

namespace {

using engine::HttpRequest;

// What a caller heard, one line per callback.
class Listener : public engine::Object {
public:
    // The response is noted as present or null and the record is copied into the line, so nothing
    // is kept from the reply after the callback. A full record reads "T response 77/np/Ann/2/99";
    // without a record the line ends after the second word.
    void onLogin(bool ok, json_t* response, AccountWebController::AccountInfo* info) {
        std::string line = flag(ok) + (response ? " response" : " null");
        if (info)
            line += " " + std::to_string(info->id) + "/" + info->pass + "/" + info->displayName + "/" +
                    std::to_string(info->device) + "/" + std::to_string(info->dateCreated);
        heard.push_back(line);
    }
    void onPlayerId(bool ok, json_t*, const char* playerId) { heard.push_back(flag(ok) + " " + text(playerId)); }
    void onCode(bool ok, const char* code, int expire) {
        heard.push_back(flag(ok) + " " + text(code) + " " + std::to_string(expire));
    }
    void onLoad(bool ok, uint64_t oldUser, uint64_t newUser, const char* pass) {
        heard.push_back(flag(ok) + " " + std::to_string(oldUser) + " " + std::to_string(newUser) + " " + text(pass));
    }
    // The other account is written as id/pass/name/level, for example "T 88/q/Bo/12", and a
    // missing one as "null".
    void onFacebook(bool ok, AccountWebController::AccountInfo_Short* other) {
        heard.push_back(flag(ok) + (other ? " " + std::to_string(other->id) + "/" + other->pass + "/" +
                                                other->displayName + "/" + std::to_string(other->level)
                                          : " null"));
    }
    void onFlag(bool ok) { heard.push_back(flag(ok)); }
    void onText(bool ok, const char* value) { heard.push_back(flag(ok) + " " + text(value)); }
    void onToken(bool ok, const char* id, const char* token) {
        heard.push_back(flag(ok) + " " + text(id) + " " + text(token));
    }
    // Counted apart from the callbacks, so that a notice does not disturb the expected list in
    // heard.
    void onNotice(engine::Object*) { ++notices; }

    std::vector<std::string> heard;
    int notices = 0;

private:
    static std::string flag(bool ok) { return ok ? "T" : "F"; }
    // A std::string must not be built from a null pointer, so null is spelled out. An empty text
    // stays empty, which keeps the two apart in the expected lines.
    static std::string text(const char* value) { return value ? value : "null"; }
};

engine::Array* texts(const std::vector<std::string>& values) {
    engine::Array* array = engine::Array::create();
    for (const std::string& value : values) array->addObject(engine::String::create(value));
    return array;
}

class AccountUserControllersTest : public webtest::ControllerRequestTest {
protected:
    // adopt takes over the reference that new already holds, so resetting the pointer in TearDown
    // gives back that one. The time zone is encoded with HttpUtils because the requests carry it
    // in encoded form.
    void SetUp() override {
        ControllerRequestTest::SetUp();
        listener = engine::RefPtr<Listener>::adopt(new Listener());
        timezone = HttpUtils::urlencode(PlatformSettings::TimeZone());
    }
    void TearDown() override {
        // The observers go before the listener is released, so that no registration outlives the
        // object it points to. This also covers a test that ended early on a failed assertion.
        engine::NotificationCenter::getInstance()->removeAllObservers(listener.get());
        listener = nullptr;
        ControllerRequestTest::TearDown();
    }

    // The last request sent, with "{tz}" for the encoded time zone.
    std::string lastRequestWithZone() const {
        // The zone depends on the machine that runs the tests, so it is replaced to let the
        // expected texts be fixed. A request without a zone comes back unchanged.
        std::string request = lastRequest();
        const std::string zone = "timezone=" + timezone;
        const size_t at = request.find(zone);
        if (at != std::string::npos) request.replace(at, zone.size(), "timezone={tz}");
        return request;
    }

    // The raw pointer handed to the controllers comes from here, so the listener lives until
    // TearDown.
    engine::RefPtr<Listener> listener;
    std::string timezone;
};

// A table of actions, each compared as one whole string. A changed method, a field out of order, a
// missing field or an unencoded value therefore shows up as a mismatch.
TEST_F(AccountUserControllersTest, EveryActionSendsItsFieldsInOrderWithEveryValueEncoded) {
    Listener* l = listener.get();
    const std::string account = "https://backend.test/account/";
    const std::string user = "https://backend.test/user/";
    const std::string secret = std::string("secret=") + kTestSecret;
    struct Case {
        const char* name;
        // Held back as a function so that the loop can note the number of requests before the
        // action runs. The lambdas capture local variables by reference and must run before this
        // test returns.
        std::function<void()> send;
        std::string expected;
    };
    // Optional fields vary by action: create leaves out empty ids, but linkplayerid sends an empty
    // "playerid=". A false flag is left out and a true one is sent as 1. The id 9007199254740993
    // is 2^53 + 1, which a double cannot hold, so its last digit would change if it passed through
    // one. In the typed code "x&userid=7" the "&" and "=" are encoded, so it cannot add a field of
    // its own.
    const std::vector<Case> cases = {
        {"create, empty ids", [&] { AccountWebController::Create("", "", "ad-1", l, &Listener::onLogin); },
         "POST " + account + "create advertiseid=ad-1&" + secret + "&timezone={tz}"},
        {"create, a name with space and ampersand",
         [&] { AccountWebController::Create("g:7", "Ann B&C", nullptr, l, &Listener::onLogin); },
         "POST " + account + "create playerid=g%3a7&playername=Ann+B%26C&" + secret + "&timezone={tz}"},
        {"login", [&] { AccountWebController::Login(12, "tok", 3, true, l, &Listener::onLogin); },
         "POST " + account + "login accesstoken=tok&purchasesync=1&userid=12&device=3&timezone={tz}"},
        {"login without token or sync", [&] { AccountWebController::Login(12, "", 0, false, l, &Listener::onLogin); },
         "POST " + account + "login userid=12&device=0&timezone={tz}"},
        {"relogin, both flags false",
         [&] { AccountWebController::Relogin(9007199254740993ull, "p/w", 2, false, false, l, &Listener::onLogin); },
         "POST " + account + "relogin id=9007199254740993&pass=p%2fw&device=2&timezone={tz}"},
        {"relogin, both flags true",
         [&] { AccountWebController::Relogin(5, "pw", 1, true, true, l, &Listener::onLogin); },
         "POST " + account + "relogin id=5&pass=pw&device=1&timezone={tz}&purchasesync=1&fblink=1"},
        {"link player id, empty id and no name",
         [&] { AccountWebController::LinkPlayerID(5, "", nullptr, l, &Listener::onPlayerId); },
         "POST " + account + "linkplayerid id=5&playerid="},
        {"link player id", [&] { AccountWebController::LinkPlayerID(5, "g1", "Zoë", l, &Listener::onPlayerId); },
         "POST " + account + "linkplayerid id=5&playerid=g1&playername=Zo%c3%ab"},
        {"link by code", [&] { AccountWebController::LinkAccountByCode(5, l, &Listener::onCode); },
         "POST " + account + "linkaccountbycode userid=5&" + secret},
        {"a typed code stays one value",
         [&] { AccountWebController::LoadAccountByCode("x&userid=7", l, &Listener::onLoad); },
         "POST " + account + "loadaccountbycode code=x%26userid%3d7&" + secret},
        {"link by facebook",
         [&] { AccountWebController::LinkAccountByFacebook(5, "EAA+b=", "1001", l, &Listener::onFacebook); },
         "POST " + account + "linkaccountbyfacebook userid=5&" + secret + "&fb_token=EAA%2bb%3d&fb_id=1001"},
        {"advertising id", [&] { UserWebController::UpdateAdvertisingId(5, "ad-9", l, &Listener::onText); },
         "POST " + user + "updateadvertisingid userid=5&advertiseid=ad-9"},
        {"two e-mails",
         [&] {
             // The addresses are joined with a comma first and encoded afterwards, so the comma
             // arrives as %2c. The plus sign becomes %2b, since a bare "+" would be read as a
             // space.
             UserWebController::UploadInfo(5, texts({"a@x.org", "b+c@y.org"}), l, &Listener::onFlag);
         },
         "POST " + user + "uploadinfo userid=5&emails=a%40x.org%2cb%2bc%40y.org"},
        {"device identifier", [&] { UserWebController::UpdateDeviceIdentifier(5, "dev", l, &Listener::onFlag); },
         "POST " + user + "updatedeviceidentifier userid=5&identifier=dev"},
        {"consent 3, version 0", [&] { UserWebController::AcceptConsent(5, 3, 0, true); },
         "POST " + user + "acceptconsent userid=5&acceptance=1&consenttype=terms_privacy"},
        {"consent 1, version 4, refused", [&] { UserWebController::AcceptConsent(5, 1, 4, false); },
         "POST " + user + "acceptconsent userid=5&acceptance=0&consenttype=GDPR_Ad&version=4"},
        {"consent 2", [&] { UserWebController::AcceptConsent(5, 2, 1, true); },
         "POST " + user + "acceptconsent userid=5&acceptance=1&consenttype=CCPA_Ad&version=1"},
        {"attribution texts, one missing",
         [&] { UserWebController::UpdateAppsflyer(5, "af-1", nullptr, "spring&sale=1"); },
         "POST " + user + "updateappsflyer userid=5&appsflyerid=af-1&campaign=spring%26sale%3d1"},
        {"icon click", [&] { UserWebController::UpdateTesmirIconClick(5); },
         "POST " + user + "updatetesmiriconclick userid=5"},
        {"download click", [&] { UserWebController::UpdateTesmirDownloadClick(5); },
         "POST " + user + "updatetesmirdownloadclick userid=5"},
        {"migrate click", [&] { UserWebController::UpdateAndroidMigrateDownloadClick(5); },
         "POST " + user + "updateandroidmigratedownloadclick userid=5"},
        {"push token", [&] { NotificationWebController::UpdateToken("os-1", "tok/en", l, &Listener::onToken); },
         "POST https://backend.test/notification/updatetoken push_id=os-1&token=tok%2fen&newformat=1"},
    };
    for (const Case& c : cases) {
        const size_t before = sent.size();
        c.send();
        // Stops the test if the action sent nothing or sent twice, as the comparison below would
        // otherwise look at the wrong request.
        ASSERT_EQ(sent.size(), before + 1) << c.name;
        EXPECT_EQ(lastRequestWithZone(), c.expected) << c.name;
    }
}

// Covers a null list, an empty list, and the consent types 0 and 4 on either side of the accepted
// 1 to 3.
TEST_F(AccountUserControllersTest, RefusedArgumentsSendNothing) {
    UserWebController::UploadInfo(5, nullptr, listener.get(), &Listener::onFlag);
    UserWebController::UploadInfo(5, engine::Array::create(), listener.get(), &Listener::onFlag);
    UserWebController::AcceptConsent(5, 4, 1, true);
    UserWebController::AcceptConsent(5, 0, 1, true);
    EXPECT_TRUE(sent.empty());
    // A refusal is silent: the caller is not told with a false flag either, so it must not wait
    // for an answer.
    EXPECT_TRUE(listener->heard.empty());

    // The e-mails end at the first element that is not a text.
    engine::Array* emails = texts({"a@x.org"});
    // The number in the middle ends the list instead of being skipped, so the valid address after
    // it is lost as well.
    emails->addObject(engine::Integer::create(1));
    emails->addObject(engine::String::create("late@x.org"));
    EXPECT_EQ(UserWebController::joinEmails(emails), "a@x.org");
}

// Sends four logins in turn and answers each before the next, so that the lines in heard stand in
// the order of the replies.
TEST_F(AccountUserControllersTest, LoginRepliesCarryTheAccountRecord) {
    AccountWebController::Relogin(5, "pw", 1, false, false, listener.get(), &Listener::onLogin);
    reply(200, R"({"status":0,"response":{"id":77,"pass":"np","displayname":"Ann","device":2,"datecreated":99}})");
    AccountWebController::Create("", "", nullptr, listener.get(), &Listener::onLogin);
    // Success without a response object: the flag is true, but the caller gets a null response and
    // no record. A caller has to test for both.
    reply(200, R"({"status":0})");
    AccountWebController::Login(5, nullptr, 1, false, listener.get(), &Listener::onLogin);
    // The types are wrong on purpose, a text for the id and a number for the pass. They are read
    // as 0 and an empty text, not converted, and the record is still handed over although the
    // status is a failure.
    reply(200, R"({"status":1,"response":{"id":"77","pass":3}})");
    AccountWebController::Relogin(5, "pw", 1, false, false, listener.get(), &Listener::onLogin);
    // The body is not JSON, so there is no response to pass on.
    reply(500, "oops");
    // In "0///0/0" the pass and the name are the two empty texts between the slashes, and the id,
    // device and creation date are zero.
    EXPECT_EQ(listener->heard,
              (std::vector<std::string>{"T response 77/np/Ann/2/99", "T null", "F response 0///0/0", "F null"}));
}

// Numbers that are missing from a reply arrive as 0 and texts as null. The flag depends on the
// status alone: a reply with status 0 and no response still gives "T null 0".
TEST_F(AccountUserControllersTest, CodeAndPlayerIdRepliesReadTheirKeysOrGiveNullAndZero) {
    AccountWebController::LinkAccountByCode(5, listener.get(), &Listener::onCode);
    reply(200, R"({"status":0,"response":{"code":"AB12","expire":600}})");
    AccountWebController::LinkAccountByCode(5, listener.get(), &Listener::onCode);
    reply(200, R"({"status":0})");
    AccountWebController::LoadAccountByCode("AB12", listener.get(), &Listener::onLoad);
    reply(200, R"({"status":0,"response":{"olduser":5,"newuser":9,"pass":"p"}})");
    AccountWebController::LoadAccountByCode("AB12", listener.get(), &Listener::onLoad);
    // An empty response object is treated like an absent one: both user ids are 0 and the pass is
    // null.
    reply(200, R"({"status":3,"response":{}})");
    AccountWebController::LinkPlayerID(5, "g1", nullptr, listener.get(), &Listener::onPlayerId);
    reply(200, R"({"status":0,"response":{"playerid":"g1"}})");
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"T AB12 600", "T null 0", "T 5 9 p", "F 0 0 null", "T g1"}));
}

// The reply is applied to the current user before the caller's flag is judged by its status. The
// test looks at both sides, the user's fields and the lines in heard.
TEST_F(AccountUserControllersTest, FacebookLinkAppliesGameDataWhateverTheStatus) {
    // The handler is a member of Listener, while the centre takes the general handler type, hence
    // the cast. It is valid because the observer passed along with it is a Listener.
    engine::NotificationCenter::getInstance()->addObserver(
        listener.get(), static_cast<engine::NotificationHandler>(&Listener::onNotice),
        "BingoNotification_FirstTimeFacebook", nullptr);
    User* user = User::getCurrentUser();
    // Gives the name a known other value, so that "Ann" below can come only from the reply.
    user->setNickName("Old");

    const std::string linked =
        R"({"status":1,"response":{"displayname":"Ann","fb_id":"1001","gamedata":{"level":3,"coin":4321}}})";
    AccountWebController::LinkAccountByFacebook(5, "t", "1001", listener.get(), &Listener::onFacebook);
    // Status 1 is a failure to the caller, who hears "F null", yet the name, the Facebook id and
    // the coins are taken over.
    reply(200, linked);
    EXPECT_EQ(user->getNickName(), "Ann");
    EXPECT_EQ(user->getFacebookID(), "1001");
    EXPECT_EQ(user->getCoins(), 4321);
    EXPECT_EQ(listener->notices, 1);

    // The same game data again changes nothing: no notice.
    AccountWebController::LinkAccountByFacebook(5, "t", "1001", listener.get(), &Listener::onFacebook);
    reply(200, linked);
    EXPECT_EQ(listener->notices, 1);

    AccountWebController::LinkAccountByFacebook(5, "t", "1001", listener.get(), &Listener::onFacebook);
    // This response holds another account under "account". It is handed to the caller as a short
    // record, which is why the third line reads "T 88/q/Bo/12".
    reply(200, R"({"status":0,"response":{"account":{"id":88,"pass":"q","displayname":"Bo","level":12}}})");
    AccountWebController::LinkAccountByFacebook(5, "t", "1001", listener.get(), &Listener::onFacebook);
    // Success with no other account: the flag is true and the record null, so null alone does not
    // mean failure.
    reply(200, R"({"status":0,"response":{}})");
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"F null", "F null", "T 88/q/Bo/12", "T null"}));

    // Without a caller nothing of the reply is applied.
    AccountWebController::LinkAccountByFacebook(5, "t", "1001", nullptr, nullptr);
    reply(200, R"({"status":0,"response":{"displayname":"Cy","gamedata":{"coin":1}}})");
    // The name "Cy" and the single coin of the last reply are ignored, so the values of the first
    // reply still stand.
    EXPECT_EQ(user->getNickName(), "Ann");
    EXPECT_EQ(user->getCoins(), 4321);
}

// The replies hold nothing but a status, so the id and token heard by the caller must have been
// kept from the request.
TEST_F(AccountUserControllersTest, UserAndNotificationRepliesHandBackWhatWasSent) {
    UserWebController::UpdateAdvertisingId(5, "ad-9", listener.get(), &Listener::onText);
    reply(200, R"({"status":0})");
    UserWebController::UploadInfo(5, texts({"a@x.org"}), listener.get(), &Listener::onFlag);
    reply(200, R"({"status":4})");
    UserWebController::UpdateDeviceIdentifier(5, "dev", listener.get(), &Listener::onFlag);
    reply(200, R"({"status":0})");
    NotificationWebController::UpdateToken("os-1", "tok", listener.get(), &Listener::onToken);
    reply(200, R"({"status":0})");
    NotificationWebController::UpdateToken("os-1", "tok", listener.get(), &Listener::onToken);
    // A failed request hands back the id and the token too, so the caller can tell which one was
    // not accepted.
    reply(404, "");
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"T ad-9", "F", "T", "T os-1 tok", "F os-1 tok"}));

    // Without a caller there is no copy to hand back, and nobody is called.
    UserWebController::UpdateAdvertisingId(5, "ad-9", nullptr, nullptr);
    reply(200, R"({"status":0})");
    NotificationWebController::UpdateToken("os-1", "tok", nullptr, nullptr);
    reply(200, R"({"status":0})");
    // The count is still that of the five answered calls above.
    EXPECT_EQ(listener->heard.size(), 5u);
}

// Status 2 makes the client log in again. Actions whose reply has no target cannot notice it,
// which the first half shows by their null target.
TEST_F(AccountUserControllersTest, StatusTwoStartsOneLoginExceptOnFireAndForgetActions) {
    engine::LogCapture quiet;
    LoginManager* login = LoginManager::getInstance();
    // The manager is a single instance shared by the tests, so the count is compared with its
    // value at the start and not with zero.
    const int before = login->getLoginCallCount();

    UserWebController::UpdateTesmirIconClick(5);
    EXPECT_EQ(sent.back()->getTarget(), nullptr);  // nobody reads the reply
    UserWebController::AcceptConsent(5, 3, 2, true);
    EXPECT_EQ(sent.back()->getTarget(), nullptr);
    EXPECT_EQ(login->getLoginCallCount(), before);

    UserWebController::UpdateDeviceIdentifier(5, "dev", listener.get(), &Listener::onFlag);
    reply(200, R"({"status":2})");
    // One reply leads to one login, and the caller still hears a failure for the request that met
    // it. The action is not reported as done.
    EXPECT_EQ(login->getLoginCallCount(), before + 1);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"F"}));
}

}  // namespace
