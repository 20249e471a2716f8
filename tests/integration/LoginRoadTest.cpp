// The road of a first launch against the web backend stand-in serving the repository's backend
// fixtures, on a fresh writable folder and with no Java side: the login creates an account (without an advertising id, once its wait is over),
// logs in and synchronises the player, the start-up information announces newer data files and
// they are downloaded and applied. A second launch on the same folder logs in again with the
// stored account and downloads nothing. An account with an A/B test gets its group's variants.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "App/GameManager.h"
#include "App/LoginManager.h"
#include "App/UpdateManager.h"
#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "InProcessServers.h"
#include "Shop/AppRatingManager.h"
#include "UI/HudLabel.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTesting.h"
#include "engine/testing/ManualClockTest.h"
#include "servers/backend/BackendServer.h"
#include "testsupport/TempDir.h"

namespace {

class LoginRoadTest : public engine::testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The repository's backend fixtures: each data file newer than the shipped one, and test
        // 1 group 1's variants.
        config.webApiSecret = "00112233445566778899aabbccddeeff";
        config.fixturesDir = BINGO_BACKEND_FIXTURES_DIR;
        config.caBundlePath = writable.file("gd_bundle.crt");
        config.newPlayer.coin = 1234;
    }
    void TearDown() override {
        engine::testing::endLife();
        servers.stop();
        engine::EngineFileUtils::getInstance()->clearOverrides();
        ManualClockTest::TearDown();
    }

    // The web backend of the servers fixture (no realtime server) with the configuration.
    void startServer() {
        servertest::ServersOptions options;
        options.realtime = false;
        options.backend = true;
        options.backendConfig = config;
        std::string error;
        ASSERT_TRUE(servers.start(options, &error)) << error;
        server = servers.backend();
    }

    // What the start-up does for the login road: folders, the backend's address, the first scene,
    // then the login and the start-up information request.
    void launch() {
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(writable.path() + "/");
        servers.pointClient();  // the backend's address and secret, the life's HTTP client's CA file
        engine::testing::setUpWindow(480, 320);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Common/common.plist");
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::Layer::create());
        engine::Director::getInstance()->runWithScene(scene);
        engine::testing::runFrames(1);
        GameConfigs::getInstance();
        LevelsData::getInstance();
        RoomsData::getInstance();
        LoginManager::getInstance()->login(scene, 0, nullptr, false);
        UpdateManager::getInstance()->requestUpdateInfo(false);
    }

    // Frames until done() or the limit of game time, each settled as the host settles its frames
    // (every web request answered before the clock moves; the next frame hands a reply out).
    bool runUntil(const std::function<bool()>& done, double seconds = 60) {
        for (double t = 0; t < seconds; t += engine::testing::kFrame) {
            if (done()) return true;
            servers.settle();
            engine::testing::runFrames(1);
        }
        return done();
    }
    // Lets every outstanding request be answered and handed out.
    void settle() {
        engine::HttpClient* http = engine::HttpClient::getInstance();
        for (int i = 0; i < 50; ++i) {
            servers.settle();
            engine::testing::runFrames(2);
            if (http->getReadyResponseCount() == 0 && http->waitUntilIdle(0)) break;
        }
    }
    size_t recorded(const std::string& path) const { return server->recordedFor(path).size(); }
    static std::string fixture(const std::string& name) {
        std::ifstream in(std::string(BINGO_BACKEND_FIXTURES_DIR) + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The "fileVersion" a fixture announces.
    static float served(const std::string& name) {
        const std::string body = fixture(name);
        const size_t at = body.find("<fileVersion>");
        return at == std::string::npos ? 0.0f : std::strtof(body.c_str() + at + 13, nullptr);
    }
    static bool allNewer(float game, float level, float room) {
        return GameConfigs::getInstance()->getCurrentDataFileVersion() == game &&
               LevelsData::getInstance()->getCurrentDataFileVersion() == level &&
               RoomsData::getInstance()->getCurrentDataFileVersion() == room;
    }

    testsupport::TempDir writable{"login-road"};
    servers::backend::BackendConfig config;
    servertest::InProcessServers servers;
    servers::backend::BackendServer* server = nullptr;
    engine::LogCapture quiet;
};

TEST_F(LoginRoadTest, AFirstLaunchCreatesLogsInAndUpdatesTheSecondOnlyLogsIn) {
    startServer();
    launch();
    // No Java side answers the advertising id: the account is created once the wait is over.
    engine::testing::advance(LoginManager::kAdvertisingIdWaitSeconds + 0.1f);
    const float game = served("GameConfigs.xml"), level = served("LevelData.xml"), room = served("RoomData.xml");
    ASSERT_GT(game, GameConfigs::getInstance()->getDefaultDataFileVersion());
    ASSERT_GT(level, LevelsData::getInstance()->getDefaultDataFileVersion());
    ASSERT_GT(room, RoomsData::getInstance()->getDefaultDataFileVersion());
    ASSERT_TRUE(runUntil([&] { return User::getCurrentUser()->getID() != 0 && allNewer(game, level, room); }))
        << "id " << User::getCurrentUser()->getID() << ", versions "
        << GameConfigs::getInstance()->getCurrentDataFileVersion() << " "
        << LevelsData::getInstance()->getCurrentDataFileVersion() << " "
        << RoomsData::getInstance()->getCurrentDataFileVersion();
    settle();
    const uint64_t id = User::getCurrentUser()->getID();
    EXPECT_EQ(recorded("/account/create"), 1u);
    EXPECT_EQ(recorded("/account/relogin"), 0u);
    EXPECT_EQ(User::getCurrentUser()->getCoins(), 1234) << "the login reply synchronised the player";
    EXPECT_TRUE(GameManager::getInstance()->isDataReady());
    EXPECT_EQ(recorded("/info/gameconfig"), 1u);
    EXPECT_EQ(recorded("/info/levelconfig"), 1u);
    EXPECT_EQ(recorded("/info/roomconfig"), 1u);
    for (const char* name : {"GameConfigs.xml", "LevelData.xml", "RoomData.xml"}) {
        const std::string text = fixture(name);
        const std::string version =
            text.substr(text.find("<fileVersion>"), text.find("</fileVersion>") - text.find("<fileVersion>"));
        EXPECT_NE(writable.read(name).find(version), std::string::npos) << name << " is the server's copy";
    }
    EXPECT_FALSE(HudLabel::isGlobalLabelShowing());
    EXPECT_FALSE(LoginManager::getInstance()->isErrorDialogPending());

    engine::testing::endLife();

    // --- The second launch on the same folder.
    launch();
    EXPECT_FALSE(LoginManager::getInstance()->isCreatingAccount());
    ASSERT_TRUE(runUntil([this] { return recorded("/account/relogin") == 1 && recorded("/info/mobilestart") == 2; }));
    settle();
    EXPECT_EQ(User::getCurrentUser()->getID(), id);
    EXPECT_EQ(recorded("/account/create"), 1u);
    EXPECT_TRUE(allNewer(game, level, room)) << "the downloaded files were kept";
    EXPECT_EQ(recorded("/info/gameconfig"), 1u) << "nothing newer: nothing downloaded";
    EXPECT_EQ(recorded("/info/levelconfig"), 1u);
    EXPECT_EQ(recorded("/info/roomconfig"), 1u);
    EXPECT_FALSE(LoginManager::getInstance()->isErrorDialogPending());
}

TEST_F(LoginRoadTest, AnAccountInATestGroupGetsTheGroupsVariants) {
    config.newPlayerABTests = {{1, 1, 1, "groupB", true, true, false}};
    const float game = served("GameConfigs_1_1.xml"), level = served("LevelData.xml"),
                room = served("RoomData_1_1.xml");
    ASSERT_GT(game, served("GameConfigs.xml"));
    ASSERT_GT(room, served("RoomData.xml"));
    startServer();
    launch();
    engine::testing::advance(LoginManager::kAdvertisingIdWaitSeconds + 0.1f);
    ASSERT_TRUE(runUntil([&] { return allNewer(game, level, room); }))
        << GameConfigs::getInstance()->getCurrentDataFileVersion() << " "
        << RoomsData::getInstance()->getCurrentDataFileVersion();
    settle();
    EXPECT_EQ(recorded("/info/gameconfig/tid/1/gid/1"), 1u);
    EXPECT_EQ(recorded("/info/roomconfig/tid/1/gid/1"), 1u);
    EXPECT_TRUE(allNewer(game, level, room)) << "the variants are applied last";
    EXPECT_EQ(AppRatingManager::getInstance()->getDaysUntilPrompt(), 7) << "the variant's rating settings";
}

}  // namespace
