// The process's life twice in one process: create, frames, a web request, a realtime connection
// and a round (the purchase, a claim and the reward claim, through the round scene and the result
// screen), shutdown, create again. Nothing of the first life may reach the second: no engine
// object alive, no worker thread left, no pointer into torn-down instances (ASan and TSan run this
// suite), and every singleton, setting and piece of module state a round makes built afresh. Both
// servers are the in-process servers fixture, its frames settled as the host settles them.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "App/GameManager.h"
#include "App/SceneUtils.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/GameResultScene.h"
#include "BingoGame/InGameScene.h"
#include "BingoGameRoomSupport.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "ExitGames/Photon.h"
#include "InProcessServers.h"
#include "Network/BingoGameRoom.h"
#include "Network/NetworkLogic.h"
#include "UI/PopUpLayer.h"
#include "Web/WebFrame.h"
#include "Web/WebSettings.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/LayoutReader.h"
#include "engine/Scene.h"
#include "engine/Singleton.h"
#include "engine/SpriteFrame.h"
#include "engine/Values.h"
#include "engine/testing/EngineTesting.h"
#include "engine/testing/ManualClockTest.h"
#include "servers/PlayerStore.h"
#include "servers/backend/BackendServer.h"
#include "servers/realtime/BingoRounds.h"
#include "servers/realtime/RealtimeServer.h"
#include "testsupport/TempDir.h"

namespace {

using BingoGameNetwork::BingoGameRoom;

constexpr int kLevel = 1;
constexpr int kIntervalMs = 3000;

// Both cards: column c holds 15c + 1 to 15c + 5 from the top, and the ball order calls the top
// row first, so the auto-daubed card claims its bingo at the fifth ball.
servers::rt::FixedRound topRowRound() {
    std::vector<uint8_t> numbers;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column) numbers.push_back(static_cast<uint8_t>(15 * column + 1 + row));
    servers::rt::FixedRound round;
    round.cards = {{numbers, 0}, {numbers, 0}};
    round.balls = {1, 16, 31, 46, 61};
    for (int b = 1; b <= 75; ++b)
        if (std::find(round.balls.begin(), round.balls.end(), b) == round.balls.end())
            round.balls.push_back(static_cast<uint8_t>(b));
    return round;
}

// The bingo game room's calls, and the round scene as the waiting room makes it: built in the
// purchase reply from the reply's cards (which live only for the call), shown at the start.
struct RoundPlayer : nettest::RecordingGameListener {
    void buyCardReturn(int e, int count, BingoGameNetwork::_GameCard* c, BingoGameNetwork::_GameDetails d, bool stop,
                       int extendCost) override {
        RecordingGameListener::buyCardReturn(e, count, c, d, stop, extendCost);
        if (e != 0 || count == 0) return;
        round = dynamic_cast<InGameScene*>(SceneUtils::loadNodeFromCCB("BingoGame/InGameScene.ccbi"));
        if (!round) return;
        round->setCardNumRows(5);
        round->setCardNumCols(5);
        round->setIsMultiBingo(false);
        round->setRoomNum(RoomsData::getRoomOrderByID(kLevel));
        round->setFreeDaubIndex(12);
        round->setIsBlackout(d.isBlackout);
        round->setWinningPatterns(BingoCard::createWinningPatterns(d.isBlackout));
        round->setBallInterval(static_cast<float>(d.ballIntervalMs) / 1000);
        round->setTotalBalls(d.totalBalls);
        engine::Array* order = engine::Array::create();
        for (int k = 0; k < d.totalBalls; ++k) order->addObject(engine::Integer::create(d.balls[k]));
        round->setBingoBallNums(order);
        round->prepareScene(count, c, 1, false, extendCost);
    }
    void onEvent_GameStart(int bingos, int players, int ms) override {
        RecordingGameListener::onEvent_GameStart(bingos, players, ms);
        if (!round || holder) return;
        round->prepareScene(bingos, players, ms);
        holder = engine::Scene::create();
        holder->addChild(round.get());
        engine::Director::getInstance()->replaceScene(holder.get());
    }
    // The result screen the round handed over to, once it runs.
    static GameResultScene* resultScreen() {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        if (!running || !running->getChildren()) return nullptr;
        for (engine::Object* o : *running->getChildren())
            if (auto* r = dynamic_cast<GameResultScene*>(o)) return r;
        return nullptr;
    }
    engine::RefPtr<InGameScene> round;
    engine::RefPtr<engine::Scene> holder;
};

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
        player = servers.store()->create([](servers::Player& p) {
            p.account.displayName = "Ann";
            p.game.diamond = 100;
            p.game.ruby = 20;
        });
        servertest::ServersOptions options;
        options.backend = true;
        options.backendConfig.webApiSecret = "00112233445566778899aabbccddeeff";
        options.backendConfig.caBundlePath = dir.file("gd_bundle.crt");
        options.realtimeConfig.applicationId = "bingo-75-restart";
        servers::rt::RoundSettings rounds;
        rounds.countdownMs = 1000;
        rounds.bots = 0;
        rounds.bingosPerRound = 1;  // the auto-daubed card's bingo ends the round
        for (auto& room : rounds.rooms) room.ballIntervalMs = kIntervalMs;
        rounds.faults->fixRound(topRowRound());
        options.rounds = rounds;
        std::string error;
        ASSERT_TRUE(servers.start(options, &error)) << error;
        web = servers.backend();
    }
    void TearDown() override {
        engine::testing::endLife();
        servers.stop();
        ExitGames::Photon::PeerEnvironment::instance().reset();
        ManualClockTest::TearDown();
    }

    // What the host does at start-up: folders, settings, window, first scene, managers.
    void startLife() {
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(dir.path() + "/");
        servers.pointClient();
        engine::testing::setUpWindow(480, 320);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Common/common.plist");
        engine::Scene* scene = engine::Scene::create();
        auto counted = engine::RefPtr<Counted>::adopt(new Counted());
        scene->addChild(counted);  // the scene holds the only other reference
        engine::Director::getInstance()->runWithScene(scene);
        GameManager::getInstance();
        engine::testing::runFrames(3);
    }

    // One frame as the host runs it: settled (the web replies in, the reachability test answered,
    // the realtime server stepped), the connection logic's run step, then the engine's frame.
    void frame() {
        servers.settle(&NetworkLogic::getInstance()->getConnectivityCheck());
        NetworkLogic::getInstance()->run();
        engine::testing::runFrames(1);
    }
    // Frames until done, for up to that much game time.
    bool frames(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += engine::testing::kFrame) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    // One web request answered through the frames.
    void webRequest() {
        auto* receiver = new Receiver();
        auto* request = new engine::HttpRequest();
        request->setUrl((web->baseUrl() + "/info/mobilestart").c_str());
        request->setResponseCallback(receiver, engine::handler(&Receiver::onReply));
        engine::HttpClient::getInstance()->send(request);
        request->release();
        ASSERT_TRUE(frames([&] { return receiver->replies > 0; }, 1));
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
        ASSERT_TRUE(frames([&] { return logic->getState() == kNetConnected; }, 30)) << "state " << logic->getState();
    }

    // A round in the room of kLevel: two cards bought (one daubing itself), the round scene built
    // from the purchase reply, the auto-daubed card's claim at the fifth ball, the round's end and
    // its extra balls declined, the result screen's reward claim. Afterwards the player holds what
    // the servers' store holds, and the result screen's scene runs.
    void playRound() {
        RoundPlayer play;
        BingoGameRoom* room = BingoGameRoom::getInstance();
        room->registerForCallback(&play);
        const servers::GameData before = servers.store()->find(player.account.id)->game;
        User* user = User::getCurrentUser();  // as a login sets it
        user->setLevel(static_cast<int>(before.level));
        user->setXP(static_cast<int>(before.xp));
        user->setCoins(static_cast<int>(before.coin));
        user->setDiamonds(static_cast<int>(before.diamond));
        user->setRuby(static_cast<int>(before.ruby));
        ASSERT_TRUE(room->connectLobby());
        ASSERT_TRUE(frames([&] { return room->getState() == BingoGameRoom::kGameInLobby; }, 30))
            << "room " << room->getState();
        ASSERT_TRUE(room->connectGame(kLevel, 12));
        ASSERT_TRUE(frames([&] { return room->getState() == BingoGameRoom::kGameInRoom; }, 30))
            << "room " << room->getState();
        ASSERT_TRUE(room->buyCard(2, 1, 1));
        ASSERT_TRUE(frames([&] { return play.hasPrefix("buyCardReturn"); }, 10));
        ASSERT_EQ(play.last("buyCardReturn").rfind("buyCardReturn 0 2 cards", 0), 0u) << play.last("buyCardReturn");
        ASSERT_NE(play.round, nullptr);
        const servers::GameData bought = servers.store()->find(player.account.id)->game;
        EXPECT_EQ(bought.diamond, before.diamond - 2) << "two cards at 1 diamond";
        EXPECT_EQ(bought.ruby, before.ruby - 1) << "one of them daubing itself";

        ASSERT_TRUE(frames([&] { return play.holder != nullptr; }, 5)) << "the round starts";
        ASSERT_TRUE(frames([&] { return play.hasPrefix("winGameReturn"); }, 1.5 + 5.0 * kIntervalMs / 1000))
            << nettest::joined(play.calls);
        EXPECT_EQ(play.last("winGameReturn").rfind("winGameReturn 0 ", 0), 0u) << play.last("winGameReturn");
        ASSERT_TRUE(frames(
            [&] {
                if (auto* offer =
                        dynamic_cast<PopUpLayer*>(play.round->getChildByTag(InGameScene::kExtraBallsOfferTag)))
                    if (offer->getParent()) offer->close();
                return RoundPlayer::resultScreen() != nullptr;
            },
            30))
            << nettest::joined(play.calls);
        engine::RefPtr<GameResultScene> result(RoundPlayer::resultScreen());
        ASSERT_TRUE(frames([&] { return play.hasPrefix("claimRewardsReturn"); }, 5));
        EXPECT_EQ(play.last("claimRewardsReturn"), "claimRewardsReturn 0 props");
        EXPECT_TRUE(result->getRewardsClaimed());

        const servers::GameData held = servers.store()->find(player.account.id)->game;
        EXPECT_EQ(user->getCoins(), held.coin);
        EXPECT_EQ(user->getDiamonds(), held.diamond);
        EXPECT_EQ(user->getRuby(), held.ruby);
        EXPECT_EQ(user->getXP(), held.xp);
        EXPECT_GT(held.coin, before.coin) << "the bingo paid";
        room->unregisterForCallback(&play);
        // The scene the round left running holds the life's counted object now (the first scene
        // went when the round's replaced it).
        engine::Director::getInstance()->getRunningScene()->addChild(engine::RefPtr<Counted>::adopt(new Counted()));
    }

    testsupport::TempDir dir{"restart"};
    servertest::InProcessServers servers;
    servers::Player player;
    servers::backend::BackendServer* web = nullptr;
};

TEST_F(RestartTest, SecondLifeInTheSameProcessStartsFromNothing) {
    Counted::alive = 0;
    Receiver::alive = 0;

    // --- the first life, which changes what it can
    startLife();
    ASSERT_EQ(Counted::alive, 1);
    webRequest();
    realtimeConnection();
    playRound();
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
    playRound();
    EXPECT_EQ(Counted::alive, 1);

    // The second life ends as the first did: nothing accumulates from one life to the next (a
    // detached helper such as the connectivity check may take a moment to leave).
    engine::testing::endLife();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_TRUE(engine::Lifecycle::live().empty());
    EXPECT_TRUE(threadsDropTo(threadsBetweenTheLives)) << threadNames();
}

}  // namespace
