/*
 * Drives a game room from the caller's side and checks four results: the state it ends in, the
 * listener callbacks, the input given to the connection logic and the operations sent. A table
 * runs the state machine one step at a time; the tests after it go through the public commands,
 * the join result and the listener list. The listener records each callback as a short text,
 * joined with "|" for comparison, so the order of callbacks is checked too. Requests are looked up
 * by operation code and compared by the text of their parameters. Many tests set the state by hand
 * first, because the same command is accepted in one state and refused in another.
 */
#include <gtest/gtest.h>

#include <ostream>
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

using Room = BingoGameRoom;

// The table names the states, commands and round phases; the game numbers them so (the round
// scene's hand-over waits for state 8, the commands 1 to 12, the phases of server events 100 to
// 102).
static_assert(Room::kGameOffline == 0 && Room::kGameConnectingLobby == 1 && Room::kGameInLobby == 2 &&
              Room::kGameJoiningRoom == 3 && Room::kGameInRoom == 4 && Room::kGameBuyingCards == 5 &&
              Room::kGameCardsBought == 6 && Room::kGameRoundPreparing == 7 && Room::kGameRoundRunning == 8);
static_assert(Room::kCmdNone == 0 && Room::kCmdConnectLobby == 1 && Room::kCmdConnectGame == 2 &&
              Room::kCmdDisconnect == 3 && Room::kCmdBuyCard == 4 && Room::kCmdWinGame == 5 &&
              Room::kCmdClaimRewards == 6 && Room::kCmdClaimEggs == 7 && Room::kCmdReloadUserGameData == 8 &&
              Room::kCmdFlushUserGameData == 9 && Room::kCmdSwitchUser == 10 && Room::kCmdExtendGame == 11 &&
              Room::kCmdConsumeBoosts == 12);
// Phase n belongs to server event 99 + n: 100 is the countdown, 101 the start, 102 the finish.
static_assert(Room::kPhaseNone == 0 && Room::kPhaseCountdown == 1 && Room::kPhaseStarted == 2 &&
              Room::kPhaseFinished == 3);

// The connection logic reported no state with the step.
constexpr int kNoConnectionState = -1;

// The game's operations by their codes on the wire, written out here independently of the
// room's own names for them.
enum WireOperation : uint8_t {
    // Not a code that is sent: in a table row it demands that the step sent no operation.
    kNoOperation = 0,
    kOpBuyCards = 1,
    kOpWinGame = 2,
    kOpClaimRewards = 3,
    kOpClaimEggs = 4,
    kOpReloadGameData = 5,
    kOpFlushGameData = 6,
    kOpExtendGame = 7,
    kOpConsumeBoosts = 8,
};

// The first four fields are the situation and the argument of the step, the rest what it must
// leave behind. An empty wantCalls means that no listener was called. wantCommandAfter differs
// from kCmdNone only where a lost connection ended the step before the command was handled, so
// that the command stays pending.
struct FsmCase {
    Room::_GameState state;
    Room::Command command;
    int connection;  // the connection logic's state (_State), or kNoConnectionState
    Room::RoundPhase phase;
    Room::_GameState wantState;
    const char* wantCalls;
    bool wantResult;
    _Input wantInput;
    Room::Command wantCommandAfter;
    // Apart from wantResult, because a step can return true without an operation: a disconnect
    // gives the connection logic an input and sends nothing.
    WireOperation wantOp;  // the game operation sent
};

// A failing row names its step.
void PrintTo(const FsmCase& c, std::ostream* out) {
    *out << "state " << c.state << ", command " << c.command << ", connection " << c.connection << ", phase "
         << c.phase;
}

class BingoGameRoomFsmTest : public BingoGameRoomTest, public ::testing::WithParamInterface<FsmCase> {};

// One row is one call of runStateMachine. For example, a running round with a pending
// kCmdConsumeBoosts and phase kPhaseFinished ends in kGameInRoom and still sends operation 8, so
// the phase is applied as well as the command. A buying room with kCmdWinGame and connection
// kNetConnected drops to the lobby instead, calls reconnectLobby, sends nothing and keeps the
// command.
TEST_P(BingoGameRoomFsmTest, OneStep) {
    const FsmCase& c = GetParam();
    logic->connectionErrorReturn(1043);  // the last error that onDisconnect reports
    inRoom(c.state);
    // The setup may have left an input and callbacks behind. They are wiped here so that a row
    // wanting kInputNone or no calls judges the step alone.
    logic->setLastInput(kInputNone);
    listener.calls.clear();
    room->buyCard(0, 0, 1);  // dropped at once: leaves every stored argument alone
    // These three commands take what they send from arguments stored earlier by their public
    // methods. Running the step alone would find nothing to send, so the arguments are put in
    // place first.
    if (c.command == BingoGameRoom::kCmdBuyCard || c.command == BingoGameRoom::kCmdWinGame ||
        c.command == BingoGameRoom::kCmdConsumeBoosts) {
        // The arguments a real command would have stored.
        const uint8_t boosts[8] = {1, 0, 0, 0, 0, 0, 0, 0};
        // Offline, the three calls can store their arguments without an operation going out. The
        // row's state is set again afterwards, and whatever the calls recorded is cleared, before
        // the step that counts.
        room->setState(BingoGameRoom::kGameOffline);
        room->buyCard(2, 0, 1);
        room->winGame(7, WinType::kWinNormal);
        room->consumeBoosts(boosts);
        room->setState(c.state);
        listener.calls.clear();
        logic->setLastInput(kInputNone);
        script->clearCalls();
    }
    // Called directly, so that command, connection state and phase can be combined freely; the
    // public methods would bring in just one of them at a time.
    const bool result = room->runStateMachine(c.command, c.connection, c.phase);
    EXPECT_EQ(room->getState(), c.wantState);
    EXPECT_EQ(joined(listener.calls), c.wantCalls);
    EXPECT_EQ(result, c.wantResult);
    EXPECT_EQ(logic->getLastInput(), c.wantInput);
    EXPECT_EQ(room->getPendingCommand(), c.wantCommandAfter);
    // The connection state and the phase are good for one step. They read as none afterwards even
    // in the rows where the command stays pending, so a later step cannot act on them twice.
    EXPECT_EQ(room->getLastConnectionState(), -1);
    EXPECT_EQ(room->getRoundPhase() == 0, true);
    // A row that expects an operation looks it up by its code. A row without one requires the
    // whole record to be empty, so a stray request of another kind fails as well.
    if (c.wantOp != kNoOperation)
        EXPECT_NE(sent(c.wantOp), nullptr) << "operation " << int{c.wantOp};
    else
        EXPECT_TRUE(script->operations().empty());
}

// state, command, last connection state, phase -> state, calls, result, input, command after, op
INSTANTIATE_TEST_SUITE_P(
    Steps, BingoGameRoomFsmTest,
    ::testing::Values(
        // 1. disconnect, exit A
        FsmCase{Room::kGameInLobby, Room::kCmdDisconnect, kNoConnectionState, Room::kPhaseNone, Room::kGameInLobby, "",
                true, kInputDisconnect, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameRoundRunning, Room::kCmdDisconnect, kNoConnectionState, Room::kPhaseNone,
                Room::kGameRoundRunning, "", true, kInputDisconnect, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameOffline, Room::kCmdDisconnect, kNoConnectionState, Room::kPhaseNone, Room::kGameOffline, "",
                false, kInputNone, Room::kCmdNone, kNoOperation},
        // 2. room lost while the master connection stayed, exit B keeps the command
        FsmCase{Room::kGameBuyingCards, Room::kCmdWinGame, kNetConnected, Room::kPhaseNone, Room::kGameInLobby,
                "reconnectLobby", true, kInputNone, Room::kCmdWinGame, kNoOperation},
        FsmCase{Room::kGameInRoom, Room::kCmdNone, kNetConnected, Room::kPhaseNone, Room::kGameInLobby,
                "reconnectLobby", true, kInputNone, Room::kCmdNone, kNoOperation},
        // 3. connection lost in the lobby or a room, exit B
        FsmCase{Room::kGameInLobby, Room::kCmdNone, kNetDisconnected, Room::kPhaseNone, Room::kGameOffline,
                "onDisconnect 1043", true, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameRoundRunning, Room::kCmdWinGame, kNetDisconnected, Room::kPhaseNone, Room::kGameOffline,
                "onDisconnect 1043", true, kInputNone, Room::kCmdWinGame, kNoOperation},
        // 4. leave the room for the lobby
        FsmCase{Room::kGameCardsBought, Room::kCmdConnectLobby, kNoConnectionState, Room::kPhaseNone,
                Room::kGameConnectingLobby, "ping 10", true, kInputLeaveGame, Room::kCmdNone, kNoOperation},
        // 5, 6. reload and flush: whether sent
        FsmCase{Room::kGameInRoom, Room::kCmdReloadUserGameData, kNoConnectionState, Room::kPhaseNone,
                Room::kGameInRoom, "", true, kInputNone, Room::kCmdNone, kOpReloadGameData},
        FsmCase{Room::kGameRoundRunning, Room::kCmdFlushUserGameData, kNoConnectionState, Room::kPhaseNone,
                Room::kGameRoundRunning, "", true, kInputNone, Room::kCmdNone, kOpFlushGameData},
        // 7. by state, exit C
        FsmCase{Room::kGameOffline, Room::kCmdConnectLobby, kNoConnectionState, Room::kPhaseNone,
                Room::kGameConnectingLobby, "ping 10", true, kInputConnect, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameConnectingLobby, Room::kCmdNone, kNetDisconnected, Room::kPhaseNone, Room::kGameOffline,
                "ping 100|connectLobbyReturn -1", false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameConnectingLobby, Room::kCmdNone, kNetConnected, Room::kPhaseNone, Room::kGameInLobby,
                "ping 100|connectLobbyReturn 0", false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameConnectingLobby, Room::kCmdConnectLobby, kNoConnectionState, Room::kPhaseNone,
                Room::kGameConnectingLobby, "ping 10", true, kInputConnect, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameInLobby, Room::kCmdConnectLobby, kNoConnectionState, Room::kPhaseNone, Room::kGameInLobby,
                "", false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameInLobby, Room::kCmdSwitchUser, kNoConnectionState, Room::kPhaseNone, Room::kGameInLobby, "",
                true, kInputSwitchUser, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameInLobby, Room::kCmdConnectGame, kNoConnectionState, Room::kPhaseNone, Room::kGameJoiningRoom,
                "ping 10", true, kInputJoinCreateRandomGame, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameJoiningRoom, Room::kCmdConnectGame, kNoConnectionState, Room::kPhaseNone,
                Room::kGameJoiningRoom, "", false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameJoiningRoom, Room::kCmdNone, kNetConnected, Room::kPhaseNone, Room::kGameInLobby,
                "ping 100|connectGameReturn -1|reconnectLobby", false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameJoiningRoom, Room::kCmdNone, kNetDisconnected, Room::kPhaseNone, Room::kGameOffline,
                "ping 100|connectGameReturn -1", false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameInRoom, Room::kCmdBuyCard, kNoConnectionState, Room::kPhaseNone, Room::kGameBuyingCards, "",
                true, kInputNone, Room::kCmdNone, kOpBuyCards},
        FsmCase{Room::kGameInRoom, Room::kCmdWinGame, kNoConnectionState, Room::kPhaseNone, Room::kGameInRoom, "",
                false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameInRoom, Room::kCmdExtendGame, kNoConnectionState, Room::kPhaseNone, Room::kGameInRoom, "",
                true, kInputNone, Room::kCmdNone, kOpExtendGame},
        FsmCase{Room::kGameInRoom, Room::kCmdConsumeBoosts, kNoConnectionState, Room::kPhaseNone, Room::kGameInRoom, "",
                true, kInputNone, Room::kCmdNone, kOpConsumeBoosts},
        FsmCase{Room::kGameBuyingCards, Room::kCmdBuyCard, kNoConnectionState, Room::kPhaseNone, Room::kGameBuyingCards,
                "", false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameCardsBought, Room::kCmdNone, kNoConnectionState, Room::kPhaseStarted,
                Room::kGameRoundRunning, "", false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameCardsBought, Room::kCmdNone, kNoConnectionState, Room::kPhaseCountdown,
                Room::kGameRoundPreparing, "", false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameCardsBought, Room::kCmdNone, kNoConnectionState, Room::kPhaseFinished,
                Room::kGameCardsBought, "", false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameRoundPreparing, Room::kCmdNone, kNoConnectionState, Room::kPhaseStarted,
                Room::kGameRoundRunning, "", false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameRoundPreparing, Room::kCmdNone, kNoConnectionState, Room::kPhaseFinished,
                Room::kGameRoundPreparing, "", false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameRoundRunning, Room::kCmdWinGame, kNoConnectionState, Room::kPhaseNone,
                Room::kGameRoundRunning, "", true, kInputNone, Room::kCmdNone, kOpWinGame},
        FsmCase{Room::kGameRoundRunning, Room::kCmdConsumeBoosts, kNoConnectionState, Room::kPhaseFinished,
                Room::kGameInRoom, "", true, kInputNone, Room::kCmdNone, kOpConsumeBoosts},
        FsmCase{Room::kGameRoundRunning, Room::kCmdNone, kNoConnectionState, Room::kPhaseFinished, Room::kGameInRoom,
                "", false, kInputNone, Room::kCmdNone, kNoOperation},
        FsmCase{Room::kGameInRoom, Room::kCmdNone, kNetJoined, Room::kPhaseNone, Room::kGameInRoom, "", false,
                kInputNone, Room::kCmdNone, kNoOperation}));

// --- commands and their requests

TEST_F(BingoGameRoomTest, BuyCountOfZeroStoresAndRunsNothing) {
    // The arguments of buyCard are the number of cards, the auto-daub count and the bet
    // multiplier; they travel under keys 1, 18 and 23.
    inRoom();
    EXPECT_TRUE(room->buyCard(2, 1, 3));
    EXPECT_EQ(text(sent(1)->parameters), text(params({{1, k(2)}, {18, k(1)}, {23, k(3)}})));
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameBuyingCards);
    // The first buy moved the room to kGameBuyingCards, where another buy is refused anyway. Back
    // in the room, the refusal below can come only from the count of 0.
    room->setState(BingoGameRoom::kGameInRoom);
    script->clearCalls();
    EXPECT_FALSE(room->buyCard(0, 5, 7));
    EXPECT_TRUE(script->operations().empty());
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameInRoom);
    // Had the refused call stored its arguments, 5 would show under key 18 and 7 under key 23. Key
    // 1 is written even at 0, while key 18 is left out at 0.
    EXPECT_EQ(text(room->buyCardParameters()), text(params({{1, k(0)}, {23, k(3)}})))
        << "the bet multiplier stays, the auto-daub count went back to 0 when the buy was sent";
}

// Goes through the requests one by one and compares whole parameter tables, so a key sent without
// need fails just like a missing one.
TEST_F(BingoGameRoomTest, OperationRequestsCarryTheirKeysOnlyWhenSet) {
    inRoom();
    // 40000 is above 32767, the largest 16-bit value; a plain cast would make it negative. An
    // auto-daub count of 0 and a bet multiplier of 1 count as not set, so keys 18 and 23 are
    // absent.
    room->buyCard(40000, 0, 1);
    EXPECT_EQ(text(sent(1)->parameters), text(params({{1, k(32767)}}))) << "narrowed by saturation";
    EXPECT_TRUE(sent(1)->reliable);
    EXPECT_FALSE(sent(1)->encrypt);
    EXPECT_EQ(sent(1)->channel, 0);

    // A win is sent only from a running round; the table above has the same command refused in
    // kGameInRoom. That keeps the state out of the refusal of card -1 below.
    inRoom(BingoGameRoom::kGameRoundRunning);
    EXPECT_FALSE(room->winGame(-1, WinType::kWinNormal)) << "a negative card id is not sent";
    EXPECT_EQ(sent(2), nullptr);
    // The card id goes under key 7 as a full integer and the kind of win under key 19, where a
    // special pattern is 1.
    EXPECT_TRUE(room->winGame(12, WinType::kWinSpecialPattern));
    EXPECT_EQ(text(sent(2)->parameters), text(params({{7, i(12)}, {19, b(1)}})));

    inRoom();
    // Fields that are not zero go into a table under key 1: XP 5 under byte 0 and rubies -3 under
    // byte 5, so a negative amount is sent too. numBoosts[2] becomes byte key 2 in a second table
    // under key 2. The last argument, 2, goes under key 6, and the 0 before it is left out.
    _GameResult reward;
    reward.numXP = 5;
    reward.numRuby = -3;
    reward.numBoosts[2] = 1;
    EXPECT_TRUE(room->claimRewards(reward, 0, 2));
    EXPECT_EQ(text(sent(3)->parameters),
              text(params({{1, h(table({{b(0), k(5)}, {b(5), k(-3)}}))}, {2, h(table({{b(2), b(1)}}))}, {6, b(2)}})));
    // With nothing to claim the request still goes out, without any parameters. It has the same
    // code as the claim before, so sent has to give the newer of the two.
    EXPECT_TRUE(room->claimRewards(_GameResult(), 0, 0));
    EXPECT_EQ(text(sent(3)->parameters), text(ParameterTable())) << "no empty tables";

    _GameResult eggs;
    eggs.numCoins = 100;
    // Two widths saturate in one request: 300 becomes 255 in the byte under key 3, and 40000
    // becomes 32767 in the 16-bit value under key 4.
    EXPECT_TRUE(room->claimEggs(eggs, 300, 40000));
    EXPECT_EQ(text(sent(4)->parameters), text(params({{1, h(table({{b(1), k(100)}}))}, {3, b(255)}, {4, k(32767)}})))
        << "40000 coins spent go as 32767, not as a negative number";

    // Boosts with no use at all are refused before anything is sent.
    const uint8_t none[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(room->consumeBoosts(none));
    EXPECT_EQ(sent(8), nullptr);
    // One entry above 0 is enough to send the array, and then it goes whole, zeros included,
    // because the position tells which boost was used: here two of boost 1 and one of boost 7.
    const uint8_t used[8] = {0, 2, 0, 0, 0, 0, 0, 1};
    EXPECT_TRUE(room->consumeBoosts(used));
    EXPECT_EQ(text(sent(8)->parameters), text(params({{14, array<uint8_t>({0, 2, 0, 0, 0, 0, 0, 1})}})));

    EXPECT_TRUE(room->extendGame());
    EXPECT_EQ(text(sent(7)->parameters), text(ParameterTable()));
}

// Holds the room state still and changes only the connection's, to show that operations depend on
// both.
TEST_F(BingoGameRoomTest, OperationsAreRefusedOutsideAJoinedConnection) {
    inRoom();
    // Connected is less than joined: the master server is reached, but no room is there to take an
    // operation.
    logic->getStateAccessor().initState(kNetConnected);
    EXPECT_FALSE(room->buyCard(1, 0, 1));
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameBuyingCards) << "the buy state is taken whether or not it was sent";
    // Put back by hand: a buy moves on when its reply comes, and one that was never sent gets no
    // reply.
    room->setState(BingoGameRoom::kGameInRoom);
    EXPECT_FALSE(room->reloadUserGameData());
    EXPECT_FALSE(room->flushUserGameData());
    EXPECT_TRUE(script->operations().empty());
    // The same two calls now succeed with nothing else changed, so it was the connection state
    // that refused them.
    logic->getStateAccessor().initState(kNetJoined);
    EXPECT_TRUE(room->reloadUserGameData());
    EXPECT_TRUE(room->flushUserGameData());
}

TEST_F(BingoGameRoomTest, EndGameAndGettersFollowTheState) {
    room->setState(BingoGameRoom::kGameRoundRunning);
    // Event 104 from the server, sender -1, brings the room's totals: key 51 the bingos left, 53
    // the cards, 52 the players. It carries no game level, which reads 1 all the same.
    room->customEventHandler(-1, 104, table({{b(51), k(3)}, {b(53), k(40)}, {b(52), k(9)}}));
    EXPECT_EQ(room->getTotalBingo(), 3);
    EXPECT_EQ(room->getTotalCard(), 40);
    EXPECT_EQ(room->getTotalPlayer(), 9);
    EXPECT_EQ(room->getGameLevel(), 1);
    EXPECT_TRUE(room->endGame());
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameInRoom);
    // The first endGame already took the room out of the running round, so there is none left to
    // end and the call says so without changing anything more.
    EXPECT_FALSE(room->endGame());
    // In the four states before a room is joined the getters answer 0, whatever the event above
    // brought. The sum stands for four checks, as none of these counts is expected below 0.
    for (BingoGameRoom::_GameState state : {BingoGameRoom::kGameOffline, BingoGameRoom::kGameConnectingLobby,
                                            BingoGameRoom::kGameInLobby, BingoGameRoom::kGameJoiningRoom}) {
        room->setState(state);
        EXPECT_EQ(room->getTotalBingo() + room->getTotalCard() + room->getTotalPlayer() + room->getGameLevel(), 0);
    }
}

// While joining, the room pings at interval 10, as the table's "ping 10" rows show; either outcome
// of the join has to put it back to 100, before the listener hears the result.
TEST_F(BingoGameRoomTest, JoinResultsAskForTheNormalIntervalAndReport) {
    room->setState(BingoGameRoom::kGameJoiningRoom);
    room->joinRoomReturn(0, Hashtable());
    EXPECT_EQ(joined(listener.calls), "ping 100|connectGameReturn 0");
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameInRoom);
    listener.calls.clear();
    room->setState(BingoGameRoom::kGameJoiningRoom);
    // Any code but 0 is a failed join. The listener gets the code unchanged and then
    // reconnectLobby, because the room falls back to the lobby and not to offline. The table's row
    // with a lost join ends the same way, with -1 for the missing code.
    room->joinRoomReturn(32758, Hashtable());
    EXPECT_EQ(joined(listener.calls), "ping 100|connectGameReturn 32758|reconnectLobby");
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameInLobby);
}

// --- fan-out

TEST_F(BingoGameRoomTest, AListenerAddedDuringAFanOutHearsThatCallAndTwiceRegisteredHearsTwice) {
    RecordingGameListener late;
    // The new listener is appended while the list is being walked. The walk must therefore survive
    // a list that grows under it, and must check the end afresh at each step to reach the newcomer
    // in the same call.
    listener.onCall = [&](const std::string& call) {
        if (call == "reload") room->registerForCallback(&late);
    };
    room->customEventHandler(-1, 105, Hashtable());
    EXPECT_EQ(late.calls, std::vector<std::string>{"reload"});

    RecordingGameListener twice;
    room->registerForCallback(&twice);
    room->registerForCallback(&twice);
    // A null has to be dropped at registration; kept in the list, it would be called by the next
    // fan-out.
    room->registerForCallback(nullptr);
    // Without this the next reload would register the late listener once more.
    listener.onCall = nullptr;
    // Sender 0 is accepted for event 105 just like the server's -1.
    room->customEventHandler(0, 105, Hashtable());
    EXPECT_EQ(twice.calls.size(), 2u);
    // Takes away one of the two registrations: two calls from the event before plus one from the
    // next make three. Removing a null changes nothing.
    room->unregisterForCallback(&twice);
    room->unregisterForCallback(nullptr);
    room->customEventHandler(-1, 105, Hashtable());
    EXPECT_EQ(twice.calls.size(), 3u) << "one registration left";
}

TEST_F(BingoGameRoomTest, ACommandFromInsideAFanOutRunsItsOwnStep) {
    // The lobby connection completes and the listener at once asks for a room.
    room->setState(BingoGameRoom::kGameConnectingLobby);
    // Calls back into the room while it is still telling its listeners about the lobby, so two
    // steps of the state machine are nested.
    listener.onCall = [&](const std::string& call) {
        if (call == "connectLobbyReturn 0") {
            EXPECT_TRUE(room->connectGame(7, 12));
        }
    };
    // The outer step must be in kGameInLobby before it reports, or connectGame would be refused.
    // The inner step then moves the room to kGameJoiningRoom, and the outer one must not write
    // state or command after its callbacks, or it would undo that.
    room->stateUpdate(kNetConnected);
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameJoiningRoom);
    EXPECT_EQ(logic->getLastInput(), kInputJoinCreateRandomGame);
    // The inner command was used up by its own step; left pending, it would run again at the next
    // update.
    EXPECT_EQ(room->getPendingCommand(), 0);
}

}  // namespace
}  // namespace nettest
