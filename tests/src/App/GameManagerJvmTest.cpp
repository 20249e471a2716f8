// The game manager against the Java side stand-in: the cross-app status (the sibling app
// installed, installed once and gone since, never installed, and no sibling app configured), and
// the web client it sets up at its creation, whose requests carry the app's user agent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/GameManager.h"
#include "App/UpdateManager.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "JavaSideFixture.h"
#include "Web/UserWebController.h"
#include "Web/WebSettings.h"
#include "engine/HttpClient.h"
#include "engine/Singleton.h"
#include "servers/Crypto.h"
#include "servers/backend/BackendServer.h"

namespace {

class GameManagerJvmTest : public javaside::JavaSideTest {
protected:
    void TearDown() override {
        engine::Lifecycle::shutdown();
        JavaSideTest::TearDown();
    }
    // The status calls of the last check.
    std::vector<std::string> statusCalls() {
        std::vector<std::string> out;
        for (const std::string& call : takeCalls())
            if (call.find("setCrossAppStatus") != std::string::npos ||
                call.find("isApplicationInstalled") != std::string::npos)
                out.push_back(call);
        return out;
    }
};

TEST_F(GameManagerJvmTest, TheCrossAppStatusFollowsTheSiblingAppAndWhatThePlayerHadBefore) {
    GameConfigs::getInstance()->crossPromo.appID = "com.example.sibling";
    User* player = User::getCurrentUser();
    const struct {
        const char* installed;  // the Java side's installed packages
        bool wasInstalled;
        const char* status;
        bool installedAfter;
    } rows[] = {
        {"com.example.sibling", false, "Tesmir_Installed", true},
        {"", true, "Tesmir_Uninstalled", true},
        {"", false, "Regular", false},
        {"com.example.other", false, "Regular", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        script("installed", row.installed);
        player->setCrossAppInstalled(row.wasInstalled);
        takeCalls();
        GameManager::checkCrossAppStatus();
        EXPECT_EQ(statusCalls(),
                  (std::vector<std::string>{"PlatformHelper.isApplicationInstalled(\"com.example.sibling\")",
                                            "EventLogging.setCrossAppStatus(\"" + std::string(row.status) + "\")"}));
        EXPECT_EQ(player->getCrossAppInstalled(), row.installedAfter);
    }

    GameConfigs::getInstance()->crossPromo.appID = "";
    takeCalls();
    GameManager::checkCrossAppStatus();
    EXPECT_TRUE(statusCalls().empty());
}

TEST_F(GameManagerJvmTest, WebRequestsCarryTheAppsUserAgentFromTheManagersCreation) {
    servers::backend::BackendConfig config;
    config.webApiSecret = servers::randomHex(16);
    config.caBundlePath = dir.path() + "/gd_bundle.crt";  // the writable folder's bundle
    servers::backend::BackendServer backend(config);
    ASSERT_TRUE(backend.start()) << backend.lastError();
    kWebServerHost.set(backend.hostAndPort());
    kWebApiSecret.set(config.webApiSecret);

    GameManager::getInstance();                              // the start-up makes it before its first web request
    UpdateManager::getInstance()->requestUpdateInfo(false);  // a GET
    UserWebController::UpdateAppsflyer(5, "af-1", "media", nullptr);  // a POST
    EXPECT_TRUE(engine::HttpClient::getInstance()->waitUntilIdle(20));

    for (const char* path : {"/info/mobilestart", "/user/updateappsflyer"}) {
        const std::vector<servers::Recorded> received = backend.recordedFor(path);
        ASSERT_EQ(received.size(), 1u) << path;
        EXPECT_EQ(received[0].userAgent, "BingoHost/2.5.0") << received[0].method << " " << path;
    }
    engine::Lifecycle::shutdown();  // the HTTP worker joined while the backend still answers
    backend.stop();
    kWebServerHost.reset();
    kWebApiSecret.reset();
}

}  // namespace
