// The game from its first surface to the lobby, on the manual clock, against the web backend and
// the realtime server in-process on loopback (the servers fixture serving what the host serves:
// configuration files one version above the shipped ones, rounds by the shipped room table), with
// frames settled as the host settles them, without the Java side: a first launch (account
// creation, the downloads, the master connection), a stop and start, and a kick for a login
// elsewhere.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "App/GameManager.h"
#include "App/SceneUtils.h"
#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "InProcessServers.h"
#include "Lobby/LobbyScene.h"
#include "Network/BingoGameRoom.h"
#include "Network/NetworkLogic.h"
#include "Platform/android/RendererNatives.h"
#include "UI/DialogBox.h"
#include "UI/Scale9Button.h"
#include "engine/Engine.h"
#include "engine/HttpClient.h"
#include "engine/testing/EngineTesting.h"
#include "engine/testing/ManualClockTest.h"
#include "testsupport/TempDir.h"

namespace {

using BingoGameNetwork::BingoGameRoom;

// The servers the frames settle, for the game manager's waits between its service rounds.
servertest::InProcessServers* settledServers = nullptr;

void settle() { settledServers->settle(&NetworkLogic::getInstance()->getConnectivityCheck()); }

// The service rounds of the leave step: each settled as a frame, then the manual clock moved as
// the real wait would.
void advanceRound(int ms) {
    settle();
    engine::testing::advance(ms / 1000.0);
}

class FirstLaunchTest : public engine::testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // As the host serves: rounds in every room of the shipped room table, and the app's own
        // configuration files one version above the shipped ones.
        ASSERT_TRUE(testsupport::makeDirs(dir.file("files")) && testsupport::makeDirs(dir.file("cache")) &&
                    testsupport::makeDirs(dir.file("served")));
        servertest::ServersOptions options;
        std::string error;
        ASSERT_TRUE(
            servertest::servedAsTheHostServes(options, dir.file("served"), dir.file("files/gd_bundle.crt"), 1, &error))
            << error;
        engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
        files->setWriteablePathOverride(dir.path() + "/files/");
        files->setCachePathOverride(dir.path() + "/cache/");
        ASSERT_TRUE(servers.start(options, &error)) << error;
        players = servers.store();
        realtime = servers.realtime();
        backend = servers.backend();
        settledServers = &servers;
        GameManager::setRoundSleeper(advanceRound);
    }
    void TearDown() override {
        GameManager::setRoundSleeper(nullptr);
        engine::testing::endLife();
        settledServers = nullptr;
        servers.stop();
        engine::EngineFileUtils::getInstance()->clearOverrides();
        ManualClockTest::TearDown();
    }

    // Frames of 1/60 s until done (at most `limit` frames), each settled as the host settles its
    // frames before the clock moves.
    bool runUntil(const std::function<bool()>& done, int limit = 3000) {
        engine::Director* director = engine::Director::getInstance();
        for (int frame = 0; frame < limit; ++frame) {
            director->mainLoop();
            if (done()) return true;
            settle();
            engine::testing::advance(1.0 / 60);
        }
        return done();
    }
    static bool inLobby() {
        return dynamic_cast<LobbyScene*>(SceneUtils::getCurrentRunningSceneLayer()) &&
               User::getCurrentUser()->getID() != 0 && GameManager::getInstance()->isDataReady() &&
               BingoGameRoom::getInstance()->getState() == BingoGameRoom::kGameInLobby;
    }
    void launch() {
        Java_com_quenbrix_bingo_lib_BingoRenderer_nativeInit(nullptr, nullptr, 1280, 720);
        ASSERT_TRUE(runUntil(inLobby)) << "room state " << BingoGameRoom::getInstance()->getState();
    }
    size_t requestsTo(const std::string& path, const char* query = nullptr, const char* value = nullptr) const {
        size_t n = 0;
        for (const auto& r : backend->recordedFor(path)) {
            if (!query) {
                ++n;
            } else if (const std::string* v = r.queryValue(query)) {
                if (*v == value) ++n;
            }
        }
        return n;
    }

    testsupport::TempDir dir{"first-launch"};
    servertest::InProcessServers servers;
    std::shared_ptr<servers::PlayerStore> players;
    servers::rt::RealtimeServer* realtime = nullptr;
    servers::backend::BackendServer* backend = nullptr;
};

TEST_F(FirstLaunchTest, AFirstLaunchReachesTheLobbyLoggedInWithTheServedConfigurationAndTheMasterConnected) {
    launch();
    EXPECT_EQ(requestsTo("/account/create"), 1u);
    EXPECT_TRUE(players->find(User::getCurrentUser()->getID()).has_value());
    // The served files (one version up) replaced the shipped ones.
    EXPECT_FLOAT_EQ(GameConfigs::getInstance()->getCurrentDataFileVersion(), 21.3f);
    EXPECT_FLOAT_EQ(RoomsData::getInstance()->getCurrentDataFileVersion(), 9.8f);
    EXPECT_EQ(NetworkLogic::getInstance()->getState(), kNetConnected);
    EXPECT_TRUE(dir.exists("files/gd_bundle.crt"));
}

TEST_F(FirstLaunchTest, StopDisconnectsWithinTheLeaveStepAndStartConnectsTheLobbyAgain) {
    launch();
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnPause(nullptr, nullptr);
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnStop(nullptr, nullptr);
    // The disconnection was reported inside the leave step's rounds.
    EXPECT_EQ(NetworkLogic::getInstance()->getState(), kNetDisconnected);
    EXPECT_NE(BingoGameRoom::getInstance()->getState(), BingoGameRoom::kGameInLobby);
    EXPECT_FALSE(GameManager::getInstance()->isDataReady());
    EXPECT_FALSE(GameManager::getInstance()->isExiting());

    const size_t syncsBefore = requestsTo("/info/mobilestart", "sync", "1");
    engine::testing::advance(60);
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnStart(nullptr, nullptr);
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnResume(nullptr, nullptr);
    ASSERT_TRUE(runUntil(inLobby));
    EXPECT_EQ(requestsTo("/info/mobilestart", "sync", "1"), syncsBefore + 1);
    EXPECT_EQ(requestsTo("/account/create"), 1u);
}

TEST_F(FirstLaunchTest, AKickForALoginElsewhereShowsMaintenanceAndReconnectReturnsToTheLobby) {
    launch();
    ASSERT_TRUE(realtime->kickPlayer(std::to_string(User::getCurrentUser()->getID()), 4));
    DialogBox* dialog = nullptr;
    ASSERT_TRUE(runUntil([&] {
        engine::Layer* layer = SceneUtils::getCurrentRunningSceneLayer();
        for (unsigned i = 0; layer && i < layer->getChildrenCount(); ++i)
            if (auto* d = dynamic_cast<DialogBox*>(layer->getChildren()->objectAtIndex(i)))
                if (d->getTag() == GameManager::kMaintenanceDialogTag && d->getDelegate() == GameManager::getInstance())
                    dialog = d;
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->getMessage(), "Server maintenance or\nyou have connected\nfrom another device.");
    EXPECT_FALSE(GameManager::getInstance()->isDataReady());
    engine::Scene* kickedScene = engine::Director::getInstance()->getRunningScene();

    runUntil([] { return false; }, 60);  // the dialog has scaled in
    engine::testing::tap(dialog->getButton()->convertToWorldSpaceAR(engine::Point()));
    ASSERT_TRUE(runUntil([&] { return engine::Director::getInstance()->getRunningScene() != kickedScene; }, 10));
    ASSERT_TRUE(runUntil(inLobby));
}

}  // namespace
