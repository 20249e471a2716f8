// The login and update managers with the Java side stand-in answering: account creation takes the
// advertising id the Java side gives, the attribution upload its attribution id when it has one,
// and the update prompt's "ok" opens the update URL there.
#include <string>
#include <vector>

#include "App/LoginManager.h"
#include "App/UpdateManager.h"
#include "JavaSideFixture.h"
#include "Platform/PlatformPlayer.h"
#include "Platform/android/GoogleSignIn.h"
#include "Web/WebFrame.h"
#include "Web/WebSettings.h"
#include "Web/testing/WebFrameTesting.h"
#include "engine/HttpRequest.h"
#include "engine/NotificationCenter.h"
#include "engine/RefPtr.h"
#include "engine/Singleton.h"

namespace {

class LoginJvmTest : public javaside::JavaSideTest {
protected:
    void SetUp() override {
        javaside::JavaSideTest::SetUp();
        kWebServerHost.set("backend.test");
        webframe::setSendHookForTesting([this](engine::HttpRequest* request) { sent.emplace_back(request); });
        takeCalls();
    }
    void TearDown() override {
        webframe::setSendHookForTesting(nullptr);
        sent.clear();
        kWebServerHost.reset();
        engine::Lifecycle::shutdown();
        javaside::JavaSideTest::TearDown();
    }
    // The last request sent to the path, or null.
    engine::HttpRequest* lastTo(const std::string& path) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (std::string((*it)->getUrl()).find(path) != std::string::npos) return it->get();
        return nullptr;
    }
    // Answers the last request sent (or the last one to the path) with a body, as the HTTP client
    // would.
    void reply(const std::string& body, const std::string& path = "") {
        ASSERT_FALSE(sent.empty());
        engine::HttpRequest* request = path.empty() ? sent.back().get() : lastTo(path);
        ASSERT_NE(request, nullptr) << path;
        auto response = engine::RefPtr<engine::HttpResponse>::adopt(new engine::HttpResponse(request));
        response->getResponseData()->assign(body.begin(), body.end());
        response->setResponseCode(200);
        response->setSucceed(true);
        (request->getTarget()->*request->getHandler())(nullptr, response.get());
    }
    static bool hasCall(const std::vector<std::string>& calls, const std::string& prefix) {
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }

    std::vector<engine::RefPtr<engine::HttpRequest>> sent;
};

TEST_F(LoginJvmTest, AccountCreationTakesTheJavaSidesAdvertisingId) {
    script("PlatformHelper.getAdvertisingID", "ad-77");
    LoginManager::getInstance();  // made at start-up by the first login, before the sign-in answers
    engine::NotificationCenter::getInstance()->postNotification(GoogleSignIn::kPlatformPlayerLoginNotification,
                                                                PlatformPlayer::create("ann@example.com", "", true));
    EXPECT_TRUE(hasCall(takeCalls(), "PlatformHelper.getAdvertisingID("));
    EXPECT_TRUE(sent.empty()) << "the create waits for the answer";
    drain();
    ASSERT_EQ(sent.size(), 1u);
    const std::string body(sent[0]->getRequestData(), sent[0]->getRequestDataSize());
    EXPECT_NE(std::string(sent[0]->getUrl()).find("/account/create"), std::string::npos);
    EXPECT_NE(body.find("playerid=ann%40example.com"), std::string::npos) << body;
    EXPECT_NE(body.find("advertiseid=ad-77"), std::string::npos) << body;
}

TEST_F(LoginJvmTest, TheAttributionUploadCarriesTheAttributionIdOnlyWhenTheJavaSideHasOne) {
    const struct {
        const char* answer;  // the Java side's getAppsFlyerUID
        const char* field;   // in both uploads, before "media_source"; "" when left out
    } rows[] = {{"af-9", "appsflyerid=af-9&"}, {"", ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        script("AppsFlyer.getAppsFlyerUID", row.answer);
        LoginManager* manager = LoginManager::getInstance();
        // Campaign data from before the first login goes right after it.
        manager->setAppsflyerCampaignInfo("facebook_ads", nullptr);
        manager->login(nullptr, 0, nullptr, false);
        drain();  // the advertising id the account creation waits for
        reply(R"({"status":0,"response":{"id":77,"pass":"pw","displayname":"Ann","device":2,"datecreated":7}})",
              "/account/create");
        auto upload = [this]() -> std::string {
            engine::HttpRequest* request = lastTo("/user/updateappsflyer");
            return request ? std::string(request->getRequestData(), request->getRequestDataSize()) : "(none)";
        };
        EXPECT_EQ(upload(), std::string("userid=77&") + row.field + "media_source=facebook_ads");
        // Logged in, it goes at once.
        manager->setAppsflyerCampaignInfo("google", "spring");
        EXPECT_EQ(upload(), std::string("userid=77&") + row.field + "media_source=google&campaign=spring");
        sent.clear();
        engine::Lifecycle::shutdown();
    }
}

TEST_F(LoginJvmTest, TheUpdatePromptsOkOpensTheUpdateUrl) {
    UpdateManager* updates = UpdateManager::getInstance();
    updates->requestUpdateInfo(false);
    reply(R"({"status":0,"response":{"update":true,"update_req":true,"update_url":"https://store.test/bingo"}})");
    ASSERT_TRUE(updates->isUpdatePromptPending());
    takeCalls();
    updates->buttonPressed(nullptr);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"PlatformHelper.gotoURL(\"https://store.test/bingo\")"});
}

}  // namespace
