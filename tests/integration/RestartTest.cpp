// The process's life twice in one process: create, frames, a web request and a realtime
// connection, shutdown, create again. Nothing of the first life may reach the second: no engine
// object alive, no worker thread left, no pointer into torn-down instances (ASan and TSan run this
// suite), and every singleton and setting built afresh.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "App/GameManager.h"
#include "Data/UserData.h"
#include "ExitGames/Photon.h"
#include "Network/ConnectivityCheck.h"
#include "Network/LoadBalancing/RealtimeSettings.h"
#include "Network/NetworkLogic.h"
#include "Web/WebFrame.h"
#include "Web/WebSettings.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/LayoutReader.h"
#include "engine/Scene.h"
#include "engine/Singleton.h"
#include "engine/testing/EngineTesting.h"
#include "engine/testing/ManualClockTest.h"
#include "servers/PlayerStore.h"
#include "servers/backend/BackendServer.h"
#include "servers/realtime/RealtimeServer.h"
#include "testsupport/TempDir.h"

namespace {

namespace LB = ExitGames::LoadBalancing;

// Engine objects of the test, counted so that a survivor shows without touching it.
struct Counted : engine::Node {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;

// Hears one web reply.
struct Receiver : engine::Object {
    static int alive;
    Receiver() { ++alive; }
    ~Receiver() override { --alive; }
    void onReply(engine::HttpClient*, engine::HttpResponse* response) {
        ++replies;
        lastCode = response->getResponseCode();
    }
    int replies = 0;
    int lastCode = 0;
};
int Receiver::alive = 0;

// The names of the process's threads (for a failure message).
std::string threadNames() {
    std::string names;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            std::string comm = "/proc/self/task/" + std::string(entry->d_name) + "/comm";
            if (FILE* f = std::fopen(comm.c_str(), "r")) {
                char name[64] = {};
                if (std::fgets(name, sizeof name, f)) names += std::string(name, std::strcspn(name, "\n")) + ";";
                std::fclose(f);
            }
        }
        closedir(tasks);
    }
    return names;
}

int threadCount() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

// Waits (bounded) until the process runs `count` threads or fewer.
bool threadsDropTo(int count) {
    for (int i = 0; i < 500 && threadCount() > count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return threadCount() <= count;
}

class RestartTest : public engine::testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        servers::backend::BackendConfig webConfig;
        webConfig.webApiSecret = "00112233445566778899aabbccddeeff";
        webConfig.caBundlePath = dir.file("gd_bundle.crt");
        caFile = webConfig.caBundlePath;
        web = std::make_unique<servers::backend::BackendServer>(webConfig);
        ASSERT_TRUE(web->start()) << web->lastError();

        store = std::make_shared<servers::PlayerStore>();
        player = store->create([](servers::Player& p) { p.account.displayName = "Ann"; });
        servers::rt::RealtimeConfig config;
        config.applicationId = "bingo-75-restart";
        realtime = std::make_unique<servers::rt::RealtimeServer>(config, servers::rt::playerStoreVerifier(store));
        ASSERT_TRUE(realtime->open()) << realtime->lastError();
    }
    void TearDown() override {
        engine::testing::endLife();
        realtime.reset();
        web->stop();
        ExitGames::Photon::PeerEnvironment::instance().reset();
        ManualClockTest::TearDown();
    }

    // What the host does at start-up: folders, settings, window, first scene, managers.
    void startLife() {
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(dir.path() + "/");
        engine::HttpClient::getInstance()->setSSLCAFile(caFile);
        kWebServerHost.set(web->hostAndPort());
        LB::RealtimeSettings::setApplicationID(L"bingo-75-restart");
        LB::RealtimeSettings::setMasterServerAddress(ExitGames::Common::JString(realtime->masterAddress().c_str()));
        ExitGames::Photon::PeerSettings::setPinnedServerKey(
            ExitGames::Common::JString(realtime->identityPublicKeyHex().c_str()));
        ConnectivityCheck::setResolver([](const std::string&) { return true; });
        engine::testing::setUpWindow(480, 320);
        engine::Scene* scene = engine::Scene::create();
        auto counted = engine::RefPtr<Counted>::adopt(new Counted());
        scene->addChild(counted);  // the scene holds the only other reference
        engine::Director::getInstance()->runWithScene(scene);
        GameManager::getInstance();
        engine::testing::runFrames(3);
    }

    // One web request answered through the frames.
    void webRequest() {
        auto* receiver = new Receiver();
        auto* request = new engine::HttpRequest();
        request->setUrl((web->baseUrl() + "/info/mobilestart").c_str());
        request->setResponseCallback(receiver, engine::handler(&Receiver::onReply));
        engine::HttpClient::getInstance()->send(request);
        request->release();
        ASSERT_TRUE(engine::HttpClient::getInstance()->waitForReadyResponses(1, 10));
        engine::testing::runFrames(1);
        EXPECT_EQ(receiver->replies, 1);
        EXPECT_NE(receiver->lastCode, 0);  // the backend answered
        receiver->release();
    }

    // The connection logic up to the master server's lobby.
    void realtimeConnection() {
        NetworkLogic* logic = NetworkLogic::getInstance();
        ASSERT_EQ(logic->getState(), kNetDisconnected);  // a fresh one every life
        logic->setUserLoginInfo(player.account.id, ExitGames::Common::JString(player.account.passCode.c_str()));
        logic->setDeviceID(77);
        logic->connect();
        for (int i = 0; i < 5000 && logic->getState() != kNetConnected; ++i) {
            realtime->step(1);
            logic->run();
        }
        ASSERT_EQ(logic->getState(), kNetConnected);
    }

    testsupport::TempDir dir{"restart"};
    std::string caFile;
    std::unique_ptr<servers::backend::BackendServer> web;
    std::shared_ptr<servers::PlayerStore> store;
    servers::Player player;
    std::unique_ptr<servers::rt::RealtimeServer> realtime;
};

TEST_F(RestartTest, SecondLifeInTheSameProcessStartsFromNothing) {
    Counted::alive = 0;
    Receiver::alive = 0;

    // --- the first life, which changes what it can
    startLife();
    ASSERT_EQ(Counted::alive, 1);
    webRequest();
    realtimeConnection();
    GameManager::getInstance()->setIsGameActive(true);
    engine::LayoutReader::setResolutionScale(2);
    UserData::getInstance()->setIntForKey("restart_probe", 7, UserData::kGlobal);  // not flushed
    webframe::ReloginRule::loginInvalid();
    ASSERT_TRUE(webframe::ReloginRule::isLoginOutstanding());
    const uint64_t framesOfTheFirstLife = engine::Director::getInstance()->getTotalFrames();
    EXPECT_TRUE(engine::HttpClient::getInstance()->isWorkerRunning());
    const int threadsDuringTheFirstLife = threadCount();

    engine::testing::endLife();

    // --- between the lives: nothing left
    EXPECT_TRUE(engine::Lifecycle::live().empty());
    EXPECT_EQ(Counted::alive, 0);   // the scene and its children went with the director
    EXPECT_EQ(Receiver::alive, 0);  // and the reply's target with the HTTP client
    // The HTTP worker and the SDK's threads are joined (the servers keep their own). A joined
    // thread can still be listed for a moment after the join returns (user-mode emulation, as in
    // the arm32 configuration, wakes the joiner before the thread is gone): a bounded wait.
    EXPECT_TRUE(threadsDropTo(threadsDuringTheFirstLife - 1)) << threadNames();
    const int threadsBetweenTheLives = threadCount();
    EXPECT_LT(threadsBetweenTheLives, threadsDuringTheFirstLife) << threadNames();
    EXPECT_EQ(kWebServerHost.get(), web->hostAndPort());  // the host's own configuration stays

    // --- the second life: everything built again
    startLife();
    EXPECT_FALSE(GameManager::getInstance()->getIsGameActive());
    EXPECT_EQ(engine::LayoutReader::getResolutionScale(), 1);
    EXPECT_EQ(UserData::getInstance()->getIntForKey("restart_probe", UserData::kGlobal, -1), -1);
    EXPECT_FALSE(webframe::ReloginRule::isLoginOutstanding());
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), 3u);
    EXPECT_LT(engine::Director::getInstance()->getTotalFrames(), framesOfTheFirstLife);
    EXPECT_FALSE(engine::HttpClient::getInstance()->isWorkerRunning());  // starts with the first send
    webRequest();
    realtimeConnection();
    EXPECT_EQ(Counted::alive, 1);

    // The second life ends as the first did: nothing accumulates from one life to the next (a
    // detached helper such as the connectivity check may take a moment to leave).
    engine::testing::endLife();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_TRUE(engine::Lifecycle::live().empty());
    EXPECT_TRUE(threadsDropTo(threadsBetweenTheLives)) << threadNames();
}

}  // namespace
