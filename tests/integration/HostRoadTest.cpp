// The main job's scripted player on its road from the lobby, against the servers fixture serving
// what the host serves, its frames settled as the host settles them: with the game's own waiting room
// the road reaches the lobby again; a waiting room that does not do its part (no join, a card
// choice that sends nothing, no hand-over to the round) or answers with a dialog the player
// cannot go on from ends the road at once, with that part named. The player never stands in for
// a screen.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "App/GameManager.h"
#include "App/GameNodeLoaders.h"
#include "App/SceneUtils.h"
#include "BingoGame/WaitingRoomScene.h"
#include "Data/User.h"
#include "HostPlayer.h"
#include "InProcessServers.h"
#include "Lobby/LobbyScene.h"
#include "Network/BingoGameRoom.h"
#include "Network/NetworkLogic.h"
#include "Platform/android/RendererNatives.h"
#include "engine/Engine.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTesting.h"
#include "engine/testing/ManualClockTest.h"
#include "testsupport/TempDir.h"

namespace {

using BingoGameNetwork::BingoGameRoom;

// Waiting rooms that leave out one part of the game's.
class WaitingRoomWithoutJoin : public WaitingRoomScene {
public:
    // The layer's own entry without the waiting room's (which sends the join).
    void onEnter() override { engine::Layer::onEnter(); }  // NOLINT(bugprone-parent-virtual-call)
};

class WaitingRoomWithoutPurchase : public WaitingRoomScene {
public:
    engine::MenuHandler onResolveMenuItemSelector(engine::Object* target, const char* name) override {
        if (target == this && name && std::strcmp(name, "buyCards") == 0)
            return engine::handler(&WaitingRoomWithoutPurchase::ignoreTap);
        return WaitingRoomScene::onResolveMenuItemSelector(target, name);
    }
    void ignoreTap(engine::Object*) {}
};

class WaitingRoomWithoutHandOver : public WaitingRoomScene {
public:
    void onEvent_GameStart(int, int, int) override {}
};

template <class Room>
class LoaderOf : public GameNodeLoader<LoaderOf<Room>, engine::LayerLoader, Room> {};

using Registration = void (*)();
template <class Room>
void useWaitingRoom() {
    GameManager::getInstance()->getNodeLoaderLibrary()->registerNodeLoader("WaitingRoomScene",
                                                                           LoaderOf<Room>::create());
}

struct RoadCase {
    const char* name;
    Registration waitingRoom;  // null: the game's own
    int cards;
    const char* stop;  // in the failure; null: the road is done
};

std::ostream& operator<<(std::ostream& out, const RoadCase& c) { return out << c.name; }

std::shared_ptr<engine::ManualClock> gClock;
servertest::InProcessServers* gServers = nullptr;

// A frame's wait as the host's: the web replies, the reachability test, the realtime server.
void settle() { gServers->settle(&NetworkLogic::getInstance()->getConnectivityCheck()); }

// The game manager's waits between its service rounds, on game time.
void sleepRound(int ms) {
    settle();
    gClock->advance(ms / 1000.0);
}

class HostRoadTest : public engine::testing::ManualClockTest, public ::testing::WithParamInterface<RoadCase> {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        gClock = clock;
        // The servers as the host serves them, its realtime server stepped between frames.
        ASSERT_TRUE(testsupport::makeDirs(dir.file("files")) && testsupport::makeDirs(dir.file("cache")) &&
                    testsupport::makeDirs(dir.file("served")));
        servertest::ServersOptions options;
        std::string error;
        ASSERT_TRUE(
            servertest::servedAsTheHostServes(options, dir.file("served"), dir.file("files/gd_bundle.crt"), 3, &error))
            << error;
        engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
        files->setWriteablePathOverride(dir.path() + "/files/");
        files->setCachePathOverride(dir.path() + "/cache/");
        ASSERT_TRUE(servers.start(options, &error)) << error;
        gServers = &servers;
        GameManager::setRoundSleeper(sleepRound);
    }
    void TearDown() override {
        if (player) player->detach();
        GameManager::setRoundSleeper(nullptr);
        engine::testing::endLife();
        gServers = nullptr;
        servers.stop();
        gClock.reset();
        engine::EngineFileUtils::getInstance()->clearOverrides();
        ManualClockTest::TearDown();
    }

    static bool inLobby() {
        return dynamic_cast<LobbyScene*>(SceneUtils::getCurrentRunningSceneLayer()) &&
               User::getCurrentUser()->getID() != 0 && GameManager::getInstance()->isDataReady() &&
               BingoGameRoom::getInstance()->getState() == BingoGameRoom::kGameInLobby;
    }

    // One frame as the host runs it: the main loop, the player's look, then the servers answer
    // before game time moves on.
    void frame(double now) {
        engine::Director::getInstance()->mainLoop();
        if (player && player->started()) player->frame(now);
        settle();
        clock->advance(1.0 / 60);
    }

    // The first launch to the lobby, then the player's road until it is done or has stopped (at
    // most `limit` seconds of game time). The game time the road took.
    double road(const host::PlayerChoices& choices, double limit = 3600) {
        Java_com_quenbrix_bingo_lib_BingoRenderer_nativeInit(nullptr, nullptr, 480, 320);
        double now = 0;
        for (; now < 120 && !inLobby(); now += 1.0 / 60) frame(now);
        EXPECT_TRUE(inLobby()) << "the first launch did not reach the lobby";
        if (GetParam().waitingRoom) GetParam().waitingRoom();
        player = std::make_unique<host::HostPlayer>(choices, nullptr);
        player->start(now);
        const double start = now;
        for (; now - start < limit && !player->done() && !player->failed(); now += 1.0 / 60) frame(now);
        return now - start;
    }

    testsupport::TempDir dir{"host-road"};
    servertest::InProcessServers servers;
    std::unique_ptr<host::HostPlayer> player;
    engine::LogCapture quiet;
};

TEST_P(HostRoadTest, TheRoadGoesOnlyAsFarAsTheScreensTakeIt) {
    const RoadCase& c = GetParam();
    host::PlayerChoices choices;
    choices.cards = c.cards;
    const double took = road(choices);
    if (!c.stop) {
        EXPECT_TRUE(player->done()) << player->stalledAt();
        EXPECT_TRUE(player->returnedToLobby());
        return;
    }
    ASSERT_TRUE(player->failed()) << "the road went on: " << player->summary();
    EXPECT_NE(player->stalledAt().find(c.stop), std::string::npos) << player->stalledAt();
    // Named at once, not at the stage's limit of game time (60 s, and minutes for the round).
    EXPECT_LT(took, 30) << player->stalledAt();
}

const RoadCase kRoads[] = {
    {"the game's waiting room", nullptr, 2, nullptr},
    {"no join", &useWaitingRoom<WaitingRoomWithoutJoin>, 2, "the waiting room of room 1 sends no join"},
    {"a card choice that sends nothing", &useWaitingRoom<WaitingRoomWithoutPurchase>, 2,
     "the waiting room's 2-card choice sends no purchase"},
    {"no hand-over", &useWaitingRoom<WaitingRoomWithoutHandOver>, 2,
     "the waiting room does not hand over to the running round"},
    // Level 1 holds two cards: the choice shows the unlock dialog and sends nothing.
    {"eight cards at level 1", nullptr, 8,
     "the waiting room shows the dialog \"Unlock more cards / in level 3\" for the 8-card choice"},
};

INSTANTIATE_TEST_SUITE_P(Roads, HostRoadTest, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<RoadCase>& row) {
                             std::string name;
                             for (const char* p = row.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
