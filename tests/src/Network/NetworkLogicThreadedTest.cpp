// The background service mode: the connection logic's thread services the room client while the
// main-thread run step is stopped.
#include <gtest/gtest.h>

#include <thread>

#include "GameLoopbackFixture.h"
#include "NetworkLogicSupport.h"

namespace nettest {
namespace {

using BingoGameNetwork::BingoGameRoom;

class BackgroundModeTest : public NetworkLogicTest {};

TEST_F(BackgroundModeTest, StatesRecordedMeanwhileAreReplayedInOrderWhenItStops) {
    BingoGameRoom room(*logic);
    RecordingGameListener game;
    room.registerForCallback(&game);
    logic->getStateAccessor().initState(kNetConnected);
    room.setState(BingoGameRoom::kGameInLobby);

    logic->startBackgroundBasicPing();
    logic->startBackgroundBasicPing();
    EXPECT_TRUE(logic->isBackgroundBasicPing());
    EXPECT_EQ(logic->backgroundThreadsStarted(), 1) << "a second start makes no second thread";
    logic->connectionErrorReturn(1043);  // as a dispatch during the mode would
    logic->getStateAccessor().setState(kNetDisconnecting);
    logic->getStateAccessor().setState(kNetDisconnected);
    EXPECT_EQ(logic->getState(), kNetConnected) << "the old state until the queue is replayed";
    EXPECT_TRUE(recorder.states.empty());
    EXPECT_TRUE(game.calls.empty());

    logic->stopBackgroundBasicPing();
    EXPECT_FALSE(logic->isBackgroundBasicPing());
    EXPECT_EQ(recorder.states, (std::vector<int>{9, 8, 9}));
    EXPECT_EQ(logic->getState(), kNetDisconnected);
    EXPECT_EQ(joined(game.calls), "onDisconnect 1043");
    EXPECT_EQ(room.getState(), BingoGameRoom::kGameOffline);
}

TEST_F(BackgroundModeTest, StoppingWhenNothingHappenedReplaysNothing) {
    logic->getStateAccessor().initState(kNetJoined);
    logic->stopBackgroundBasicPing();
    logic->startBackgroundBasicPing();
    while (logic->backgroundServiceCalls() < 2) std::this_thread::yield();
    logic->stopBackgroundBasicPing();
    EXPECT_TRUE(recorder.states.empty());
    EXPECT_EQ(logic->getState(), kNetJoined);
    // A new mode is a new thread.
    logic->startBackgroundBasicPing();
    logic->stopBackgroundBasicPing();
    EXPECT_EQ(logic->backgroundThreadsStarted(), 2);
}

// The server on a thread of its own, answering in real time while the connection logic's thread
// services the client: what this suite tests is the threads, so it keeps real time.
class BackgroundLoopbackTest : public GameLoopbackTest {
protected:
    void SetUp() override {
        GameLoopbackTest::SetUp();
        ASSERT_TRUE(servers.runOnItsOwnThread());
    }
};

INSTANTIATE_TEST_SUITE_P(BothTransports, BackgroundLoopbackTest,
                         ::testing::Values(ExitGames::Photon::ConnectionProtocol::Tcp,
                                           ExitGames::Photon::ConnectionProtocol::Udp),
                         gameTransportName);

TEST_P(BackgroundLoopbackTest, TheServiceThreadKeepsTheRoomWhileTheMainLoopIsStopped) {
    toRoom(3);
    logic->startBackgroundBasicPing();
    const int before = logic->backgroundServiceCalls();
    while (logic->backgroundServiceCalls() < before + 3) std::this_thread::yield();
    logic->stopBackgroundBasicPing();
    EXPECT_EQ(logic->getState(), kNetJoined);
    game.calls.clear();
    EXPECT_TRUE(room->reloadUserGameData());
    ASSERT_TRUE(pump([&] { return game.hasPrefix("reloadUserGameDataReturn"); }));
}

}  // namespace
}  // namespace nettest
