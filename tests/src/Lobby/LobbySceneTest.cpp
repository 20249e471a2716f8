// The lobby as scene loading makes it: a new scene holding the lobby from its document, the live
// lobby while it exists, its nine observers (each logging once until the lobby answers them),
// and what happens when the lobby goes away or its document is missing.
#include <gtest/gtest.h>

#include <string>

#include "App/GameManager.h"
#include "App/SceneUtils.h"
#include "Lobby/LobbyScene.h"
#include "engine/Engine.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTest.h"
#include "testsupport/TempDir.h"

namespace {

using engine::Director;
using engine::NotificationCenter;
using engine::Scene;
using engine::testing::runFrames;

const struct {
    const char* notification;
    const char* handler;
} kObserved[] = {
    {"BingoNotification_applicationEnterBackground", "applicationEnterBackground"},
    {"BingoNotification_applicationEnterForeground", "applicationEnterForeground"},
    {"BingoNotification_LoginTokenRenewed", "userTokenRenew"},
    {"BingoNotification_ConfigUpdate", "gameConfigUpdated"},
    {"BingoNotification_DataReady", "dataReady"},
    {"BingoNotification_UserLogin", "userLoggedIn"},
    {"BingoNotification_GameDataUpdate", "gameDataUpdated"},
    {"BingoNotification_PriceInitialized", "priceInitialized"},
    {"BingoNotification_FirstTimeFacebook", "showFirstTimeFacebookRewards"},
};

size_t linesWith(const engine::LogCapture& log, const std::string& text) {
    size_t n = 0;
    for (const std::string& line : log.lines())
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

class LobbySceneTest : public engine::testing::RunningSceneTest {
protected:
    LobbyScene* lobbyOf(Scene* holder) {
        if (!holder || holder->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<LobbyScene*>(holder->getChildren()->objectAtIndex(0));
    }
    void show(Scene* next) {
        Director::getInstance()->replaceScene(next);
        runFrames(1);
    }
};

TEST_F(LobbySceneTest, LoadSceneGivesANewSceneHoldingTheLiveLobby) {
    EXPECT_EQ(nullptr, LobbyScene::sharedScene());
    engine::LogCapture log;
    Scene* loaded = LobbyScene::loadScene(false, -1);
    LobbyScene* lobby = lobbyOf(loaded);
    ASSERT_NE(nullptr, lobby);
    EXPECT_EQ(1u, loaded->getChildrenCount());
    EXPECT_EQ(lobby, LobbyScene::sharedScene());
    EXPECT_FALSE(lobby->getReturnedFromRoom());
    EXPECT_NE(nullptr, lobby->getChildByTag(LobbyScene::kRoomCarouselHolderTag));

    show(loaded);
    EXPECT_EQ(lobby, SceneUtils::getCurrentRunningSceneLayer());

    // Coming back from a room: a second, separate lobby that knows it.
    Scene* back = LobbyScene::loadScene(true, 3);
    LobbyScene* second = lobbyOf(back);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(lobby, second);
    EXPECT_TRUE(second->getReturnedFromRoom());
    EXPECT_EQ(second, LobbyScene::sharedScene());
    EXPECT_EQ(1u, linesWith(log, "room carousel")) << "the missing carousel is told once";
}

TEST_F(LobbySceneTest, TheNineObserversEachLogOnce) {
    show(LobbyScene::loadScene(false, -1));
    LobbyScene* lobby = LobbyScene::sharedScene();
    ASSERT_NE(nullptr, lobby);
    NotificationCenter* center = NotificationCenter::getInstance();

    engine::LogCapture log;
    for (int round = 0; round < 3; ++round)
        for (const auto& o : kObserved) center->postNotification(o.notification);
    // A login's reaction is the lobby connection (its own tests below): it logs nothing.
    for (const auto& o : kObserved) {
        EXPECT_TRUE(center->hasObserver(lobby, o.notification)) << o.notification;
        if (std::string(o.handler) == "userLoggedIn") continue;
        EXPECT_EQ(1u, linesWith(log, std::string("LobbyScene: ") + o.handler + " ")) << o.handler;
    }
    EXPECT_EQ(8u, linesWith(log, "LobbyScene: "));
}

TEST_F(LobbySceneTest, AReplacedLobbyStopsObservingAndIsNoLongerLive) {
    show(LobbyScene::loadScene(false, -1));
    LobbyScene* lobby = LobbyScene::sharedScene();
    ASSERT_NE(nullptr, lobby);
    lobby->retain();  // kept past the replacement, to see that it was cleaned up
    show(Scene::create());
    runFrames(1);
    EXPECT_EQ(lobby, LobbyScene::sharedScene()) << "still live while someone holds it";
    for (const auto& o : kObserved)
        EXPECT_FALSE(NotificationCenter::getInstance()->hasObserver(lobby, o.notification)) << o.notification;
    engine::LogCapture log;
    for (const auto& o : kObserved) NotificationCenter::getInstance()->postNotification(o.notification);
    EXPECT_EQ(0u, linesWith(log, "LobbyScene: "));
    lobby->release();
    EXPECT_EQ(nullptr, LobbyScene::sharedScene());
}

TEST_F(LobbySceneTest, ALobbyThatNeverRanLeavesNoObserverBehind) {
    // Loaded, then dropped with the pool without ever being run or cleaned up.
    // Whatever the managers a lobby reaches observe is not the lobby's: a first lobby makes them.
    GameManager::getInstance();
    lobbyOf(LobbyScene::loadScene(false, -1));
    engine::AutoreleasePool::current()->drain();
    const size_t before = NotificationCenter::getInstance()->observerCount();
    ASSERT_NE(nullptr, lobbyOf(LobbyScene::loadScene(false, -1)));
    EXPECT_EQ(before + 9, NotificationCenter::getInstance()->observerCount());
    engine::AutoreleasePool::current()->drain();
    EXPECT_EQ(nullptr, LobbyScene::sharedScene());
    EXPECT_EQ(before, NotificationCenter::getInstance()->observerCount());
    // Under ASan a dangling observer would be a use after free here.
    for (const auto& o : kObserved) NotificationCenter::getInstance()->postNotification(o.notification);
}

TEST_F(LobbySceneTest, AMissingDocumentGivesAnEmptySceneAndALoggedError) {
    testsupport::TempDir noAssets{"no-lobby"};
    engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
    const std::string assets = files->getAssetsRoot();
    files->setAssetsRoot(noAssets.path());
    engine::LogCapture log;
    Scene* empty = LobbyScene::loadScene(false, -1);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, empty->getChildrenCount());
    EXPECT_EQ(nullptr, LobbyScene::sharedScene());
    EXPECT_TRUE(log.contains("Lobby/LobbyScene.ccbi"));
    show(empty);
    EXPECT_EQ(nullptr, SceneUtils::getCurrentRunningSceneLayer());
    files->setAssetsRoot(assets);
}

TEST_F(LobbySceneTest, AShutdownForgetsWhatWasTold) {
    {
        engine::LogCapture quiet;
        show(LobbyScene::loadScene(false, -1));
        NotificationCenter::getInstance()->postNotification("BingoNotification_DataReady");
    }
    engine::Lifecycle::shutdown();
    EXPECT_EQ(nullptr, LobbyScene::sharedScene());

    // The next life tells it again, once.
    engine::LogCapture log;
    engine::testing::setUpWindow(480, 320);
    show(LobbyScene::loadScene(false, -1));
    for (int i = 0; i < 2; ++i) NotificationCenter::getInstance()->postNotification("BingoNotification_DataReady");
    EXPECT_EQ(1u, linesWith(log, "LobbyScene: dataReady "));
    EXPECT_EQ(1u, linesWith(log, "room carousel"));
}

}  // namespace
