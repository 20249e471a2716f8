#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BingoGameRoomSupport.h"
#include "NetTestSupport.h"

namespace nettest {
namespace {

using BingoGameNetwork::_GameResult;
using BingoGameNetwork::BingoGameRoom;
namespace WinType = BingoGameNetwork::BingoWinType;

// --- the state machine

struct FsmCase {
    int state, command, connection, phase;
    int wantState;
    const char* wantCalls;
    bool wantResult;
    int wantInput;
    int wantCommandAfter;
    int wantOp;  // the game operation sent, 0 none
};

class BingoGameRoomFsmTest : public BingoGameRoomTest, public ::testing::WithParamInterface<FsmCase> {};

TEST_P(BingoGameRoomFsmTest, OneStep) {
    const FsmCase& c = GetParam();
    logic->connectionErrorReturn(1043);  // the last error that onDisconnect reports
    inRoom(static_cast<BingoGameRoom::_GameState>(c.state));
    logic->setLastInput(kInputNone);
    listener.calls.clear();
    room->buyCard(0, 0, 1);  // dropped at once: leaves every stored argument alone
    if (c.command == BingoGameRoom::kCmdBuyCard || c.command == BingoGameRoom::kCmdWinGame ||
        c.command == BingoGameRoom::kCmdConsumeBoosts) {
        // The arguments a real command would have stored.
        const uint8_t boosts[8] = {1, 0, 0, 0, 0, 0, 0, 0};
        room->setState(BingoGameRoom::kGameOffline);
        room->buyCard(2, 0, 1);
        room->winGame(7, WinType::kWinNormal);
        room->consumeBoosts(boosts);
        room->setState(static_cast<BingoGameRoom::_GameState>(c.state));
        listener.calls.clear();
        logic->setLastInput(kInputNone);
        script->clearCalls();
    }
    const bool result = room->runStateMachine(c.command, c.connection, c.phase);
    EXPECT_EQ(room->getState(), c.wantState);
    EXPECT_EQ(joined(listener.calls), c.wantCalls);
    EXPECT_EQ(result, c.wantResult);
    EXPECT_EQ(logic->getLastInput(), c.wantInput);
    EXPECT_EQ(room->getPendingCommand(), c.wantCommandAfter);
    EXPECT_EQ(room->getLastConnectionState(), -1);
    EXPECT_EQ(room->getRoundPhase() == 0, true);
    if (c.wantOp)
        EXPECT_NE(sent(static_cast<uint8_t>(c.wantOp)), nullptr) << "operation " << c.wantOp;
    else
        EXPECT_TRUE(script->operations().empty());
}

// state, command, last connection state, phase -> state, calls, result, input, command after, op
INSTANTIATE_TEST_SUITE_P(
    Steps, BingoGameRoomFsmTest,
    ::testing::Values(
        // 1. disconnect, exit A
        FsmCase{2, 3, -1, 0, 2, "", true, kInputDisconnect, 0, 0},
        FsmCase{8, 3, -1, 0, 8, "", true, kInputDisconnect, 0, 0}, FsmCase{0, 3, -1, 0, 0, "", false, kInputNone, 0, 0},
        // 2. room lost while the master connection stayed, exit B keeps the command
        FsmCase{5, 5, 3, 0, 2, "reconnectLobby", true, kInputNone, 5, 0},
        FsmCase{4, 0, 3, 0, 2, "reconnectLobby", true, kInputNone, 0, 0},
        // 3. connection lost in the lobby or a room, exit B
        FsmCase{2, 0, 9, 0, 0, "onDisconnect 1043", true, kInputNone, 0, 0},
        FsmCase{8, 5, 9, 0, 0, "onDisconnect 1043", true, kInputNone, 5, 0},
        // 4. leave the room for the lobby
        FsmCase{6, 1, -1, 0, 1, "ping 10", true, kInputLeaveGame, 0, 0},
        // 5, 6. reload and flush: whether sent
        FsmCase{4, 8, -1, 0, 4, "", true, kInputNone, 0, 5}, FsmCase{8, 9, -1, 0, 8, "", true, kInputNone, 0, 6},
        // 7. by state, exit C
        FsmCase{0, 1, -1, 0, 1, "ping 10", true, kInputConnect, 0, 0},
        FsmCase{1, 0, 9, 0, 0, "ping 100|connectLobbyReturn -1", false, kInputNone, 0, 0},
        FsmCase{1, 0, 3, 0, 2, "ping 100|connectLobbyReturn 0", false, kInputNone, 0, 0},
        FsmCase{1, 1, -1, 0, 1, "ping 10", true, kInputConnect, 0, 0},
        FsmCase{2, 1, -1, 0, 2, "", false, kInputNone, 0, 0},
        FsmCase{2, 10, -1, 0, 2, "", true, kInputSwitchUser, 0, 0},
        FsmCase{2, 2, -1, 0, 3, "ping 10", true, kInputJoinCreateRandomGame, 0, 0},
        FsmCase{3, 2, -1, 0, 3, "", false, kInputNone, 0, 0},
        FsmCase{3, 0, 3, 0, 2, "ping 100|connectGameReturn -1|reconnectLobby", false, kInputNone, 0, 0},
        FsmCase{3, 0, 9, 0, 0, "ping 100|connectGameReturn -1", false, kInputNone, 0, 0},
        FsmCase{4, 4, -1, 0, 5, "", true, kInputNone, 0, 1}, FsmCase{4, 5, -1, 0, 4, "", false, kInputNone, 0, 0},
        FsmCase{4, 11, -1, 0, 4, "", true, kInputNone, 0, 7}, FsmCase{4, 12, -1, 0, 4, "", true, kInputNone, 0, 8},
        FsmCase{5, 4, -1, 0, 5, "", false, kInputNone, 0, 0}, FsmCase{6, 0, -1, 2, 8, "", false, kInputNone, 0, 0},
        FsmCase{6, 0, -1, 1, 7, "", false, kInputNone, 0, 0}, FsmCase{6, 0, -1, 3, 6, "", false, kInputNone, 0, 0},
        FsmCase{7, 0, -1, 2, 8, "", false, kInputNone, 0, 0}, FsmCase{7, 0, -1, 3, 7, "", false, kInputNone, 0, 0},
        FsmCase{8, 5, -1, 0, 8, "", true, kInputNone, 0, 2}, FsmCase{8, 12, -1, 3, 4, "", true, kInputNone, 0, 8},
        FsmCase{8, 0, -1, 3, 4, "", false, kInputNone, 0, 0}, FsmCase{4, 0, 5, 0, 4, "", false, kInputNone, 0, 0}));

// --- commands and their requests

TEST_F(BingoGameRoomTest, BuyCountOfZeroStoresAndRunsNothing) {
    inRoom();
    EXPECT_TRUE(room->buyCard(2, 1, 3));
    EXPECT_EQ(text(sent(1)->parameters), text(params({{1, k(2)}, {18, k(1)}, {23, k(3)}})));
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameBuyingCards);
    room->setState(BingoGameRoom::kGameInRoom);
    script->clearCalls();
    EXPECT_FALSE(room->buyCard(0, 5, 7));
    EXPECT_TRUE(script->operations().empty());
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameInRoom);
    EXPECT_EQ(text(room->buyCardParameters()), text(params({{1, k(0)}, {23, k(3)}})))
        << "the bet multiplier stays, the auto-daub count went back to 0 when the buy was sent";
}

TEST_F(BingoGameRoomTest, OperationRequestsCarryTheirKeysOnlyWhenSet) {
    inRoom();
    room->buyCard(40000, 0, 1);
    EXPECT_EQ(text(sent(1)->parameters), text(params({{1, k(32767)}}))) << "narrowed by saturation";
    EXPECT_TRUE(sent(1)->reliable);
    EXPECT_FALSE(sent(1)->encrypt);
    EXPECT_EQ(sent(1)->channel, 0);

    inRoom(BingoGameRoom::kGameRoundRunning);
    EXPECT_FALSE(room->winGame(-1, WinType::kWinNormal)) << "a negative card id is not sent";
    EXPECT_EQ(sent(2), nullptr);
    EXPECT_TRUE(room->winGame(12, WinType::kWinSpecialPattern));
    EXPECT_EQ(text(sent(2)->parameters), text(params({{7, i(12)}, {19, b(1)}})));

    inRoom();
    _GameResult reward;
    reward.numXP = 5;
    reward.numRuby = -3;
    reward.numBoosts[2] = 1;
    EXPECT_TRUE(room->claimRewards(reward, 0, 2));
    EXPECT_EQ(text(sent(3)->parameters),
              text(params({{1, h(table({{b(0), k(5)}, {b(5), k(-3)}}))}, {2, h(table({{b(2), b(1)}}))}, {6, b(2)}})));
    EXPECT_TRUE(room->claimRewards(_GameResult(), 0, 0));
    EXPECT_EQ(text(sent(3)->parameters), text(ParameterTable())) << "no empty tables";

    _GameResult eggs;
    eggs.numCoins = 100;
    EXPECT_TRUE(room->claimEggs(eggs, 300, 40000));
    EXPECT_EQ(text(sent(4)->parameters), text(params({{1, h(table({{b(1), k(100)}}))}, {3, b(255)}, {4, k(32767)}})))
        << "40000 coins spent go as 32767, not as a negative number";

    const uint8_t none[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(room->consumeBoosts(none));
    EXPECT_EQ(sent(8), nullptr);
    const uint8_t used[8] = {0, 2, 0, 0, 0, 0, 0, 1};
    EXPECT_TRUE(room->consumeBoosts(used));
    EXPECT_EQ(text(sent(8)->parameters), text(params({{14, array<uint8_t>({0, 2, 0, 0, 0, 0, 0, 1})}})));

    EXPECT_TRUE(room->extendGame());
    EXPECT_EQ(text(sent(7)->parameters), text(ParameterTable()));
}

TEST_F(BingoGameRoomTest, OperationsAreRefusedOutsideAJoinedConnection) {
    inRoom();
    logic->getStateAccessor().initState(kNetConnected);
    EXPECT_FALSE(room->buyCard(1, 0, 1));
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameBuyingCards) << "the buy state is taken whether or not it was sent";
    room->setState(BingoGameRoom::kGameInRoom);
    EXPECT_FALSE(room->reloadUserGameData());
    EXPECT_FALSE(room->flushUserGameData());
    EXPECT_TRUE(script->operations().empty());
    logic->getStateAccessor().initState(kNetJoined);
    EXPECT_TRUE(room->reloadUserGameData());
    EXPECT_TRUE(room->flushUserGameData());
}

TEST_F(BingoGameRoomTest, EndGameAndGettersFollowTheState) {
    room->setState(BingoGameRoom::kGameRoundRunning);
    room->customEventHandler(-1, 104, table({{b(51), k(3)}, {b(53), k(40)}, {b(52), k(9)}}));
    EXPECT_EQ(room->getTotalBingo(), 3);
    EXPECT_EQ(room->getTotalCard(), 40);
    EXPECT_EQ(room->getTotalPlayer(), 9);
    EXPECT_EQ(room->getGameLevel(), 1);
    EXPECT_TRUE(room->endGame());
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameInRoom);
    EXPECT_FALSE(room->endGame());
    for (int state = 0; state < 4; ++state) {
        room->setState(static_cast<BingoGameRoom::_GameState>(state));
        EXPECT_EQ(room->getTotalBingo() + room->getTotalCard() + room->getTotalPlayer() + room->getGameLevel(), 0);
    }
}

TEST_F(BingoGameRoomTest, JoinResultsAskForTheNormalIntervalAndReport) {
    room->setState(BingoGameRoom::kGameJoiningRoom);
    room->joinRoomReturn(0, Hashtable());
    EXPECT_EQ(joined(listener.calls), "ping 100|connectGameReturn 0");
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameInRoom);
    listener.calls.clear();
    room->setState(BingoGameRoom::kGameJoiningRoom);
    room->joinRoomReturn(32758, Hashtable());
    EXPECT_EQ(joined(listener.calls), "ping 100|connectGameReturn 32758|reconnectLobby");
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameInLobby);
}

// --- fan-out

TEST_F(BingoGameRoomTest, AListenerAddedDuringAFanOutHearsThatCallAndTwiceRegisteredHearsTwice) {
    RecordingGameListener late;
    listener.onCall = [&](const std::string& call) {
        if (call == "reload") room->registerForCallback(&late);
    };
    room->customEventHandler(-1, 105, Hashtable());
    EXPECT_EQ(late.calls, std::vector<std::string>{"reload"});

    RecordingGameListener twice;
    room->registerForCallback(&twice);
    room->registerForCallback(&twice);
    room->registerForCallback(nullptr);
    listener.onCall = nullptr;
    room->customEventHandler(0, 105, Hashtable());
    EXPECT_EQ(twice.calls.size(), 2u);
    room->unregisterForCallback(&twice);
    room->unregisterForCallback(nullptr);
    room->customEventHandler(-1, 105, Hashtable());
    EXPECT_EQ(twice.calls.size(), 3u) << "one registration left";
}

TEST_F(BingoGameRoomTest, ACommandFromInsideAFanOutRunsItsOwnStep) {
    // The lobby connection completes and the listener at once asks for a room.
    room->setState(BingoGameRoom::kGameConnectingLobby);
    listener.onCall = [&](const std::string& call) {
        if (call == "connectLobbyReturn 0") {
            EXPECT_TRUE(room->connectGame(7, 12));
        }
    };
    room->stateUpdate(kNetConnected);
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameJoiningRoom);
    EXPECT_EQ(logic->getLastInput(), kInputJoinCreateRandomGame);
    EXPECT_EQ(room->getPendingCommand(), 0);
}

}  // namespace
}  // namespace nettest
