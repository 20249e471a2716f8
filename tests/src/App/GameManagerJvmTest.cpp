// The game manager's cross-app status against the Java side stand-in: the sibling app installed,
// installed once and gone since, never installed, and no sibling app configured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/GameManager.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "JavaSideFixture.h"
#include "engine/Singleton.h"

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

}  // namespace
