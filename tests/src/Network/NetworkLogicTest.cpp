/*
 * Drives NetworkLogic through its connection states over a scripted Photon transport and checks
 * the resulting state, last error, sent operations and listener calls. A test either takes the
 * real path, with connect() or disconnect() followed by run(), or forces a starting state with
 * initState and then applies one input or one client callback. Requests take effect in run(), so a
 * test must call it before looking at the outcome. The recorder notes what listeners hear as text,
 * in order, while the script notes what reached the transport. The last test leaves the fixture
 * and works on the process-wide instances, so it installs and removes the transport itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ExitGames/Photon.h"
#include "NetTestSupport.h"
#include "Network/BingoGameRoom.h"
#include "Network/NetworkLogic.h"
#include "NetworkLogicSupport.h"
#include "engine/Singleton.h"

namespace nettest {
namespace {

// Hears the lobby results of a bingo game room.
struct RecordingGame : BingoGameNetwork::BingoGameProtocol {
    void connectLobbyReturn(int e) override { lobbyResults.push_back(e); }
    std::vector<int> lobbyResults;
};

// The debug level is checked twice because it has to reach both the client object and the static
// level in the Photon common base. The empty state list shows that construction enters
// kNetDisconnected without notifying listeners.
TEST_F(NetworkLogicTest, ConstructionSetsTheGamesTuningAndStartsDisconnected) {
    EXPECT_EQ(logic->getState(), kNetDisconnected);
    EXPECT_EQ(logic->getLastInput(), kInputNone);
    EXPECT_EQ(logic->getClient().getTimePingInterval(), 5000);
    EXPECT_EQ(logic->getClient().getDisconnectTimeout(), 15000);
    EXPECT_EQ(logic->getClient().getDebugOutputLevel(), 2);
    EXPECT_EQ(ExitGames::Common::Base::getDebugOutputLevel(), 2);
    EXPECT_EQ(recorder.states, std::vector<int>{}) << "nobody is told the initial state";
}

TEST_F(NetworkLogicTest, PhotonSettingsApplyOnlyPositiveValuesThatDiffer) {
    struct Case {
        int ping, sent, timeout;
        int wantPing, wantSent, wantTimeout;
    };
    // The allowance is read from the client, not written as a number, so the first two rows mean
    // "unchanged" whatever value the client starts with.
    const int sent0 = logic->getClient().getSentCountAllowance();
    // clang-format off
    const Case cases[] = {
        {0, 0, 0, 5000, sent0, 15000},
        {-1, -7, -15000, 5000, sent0, 15000},
        {3000, 9, 20000, 3000, 9, 20000},
        {3000, 9, 20000, 3000, 9, 20000},
        {0, 12, -1, 3000, 12, 20000},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The rows share one logic object, so each row builds on the one before. After the third
        // row sets 3000, 9 and 20000, the last row passes 0, 12 and -1: only the 12 is applied,
        // and the ping interval and timeout keep 3000 and 20000.
        logic->setPhotonSettings(c.ping, c.sent, c.timeout);
        EXPECT_EQ(logic->getClient().getTimePingInterval(), c.wantPing) << c.ping;
        EXPECT_EQ(logic->getClient().getSentCountAllowance(), c.wantSent) << c.sent;
        EXPECT_EQ(logic->getClient().getDisconnectTimeout(), c.wantTimeout) << c.timeout;
    }
}

// --- the run step

struct RunCase {
    _State state;
    _Input input;
    _State wantState;
    // Calls are joined with "|" in the order heard; an empty string means that the step must
    // notify nobody.
    const char* wantCalls;  // what the listener heard
    int wantConnects;
    int wantDisconnects;
};

// Combines the fixture with a RunCase parameter, so each row gets a freshly built fixture and no
// state carries over from one row to the next.
class NetworkLogicRunTest : public NetworkLogicTest, public ::testing::WithParamInterface<RunCase> {};

// Puts the separator only between entries: {"state 5", "joinRoomReturn 0"} becomes "state
// 5|joinRoomReturn 0", and an empty list gives an empty string. One comparison thus covers
// content, order and number of calls.
std::string joinedCalls(const std::vector<std::string>& calls) {
    std::string out;
    for (const auto& c : calls) out += (out.empty() ? "" : "|") + c;
    return out;
}

// Forces the state and the input directly, so one run() shows a single transition without the
// steps that would normally lead to it. initState is silent, which is why the expected calls hold
// only what run() itself announced.
TEST_P(NetworkLogicRunTest, OneStep) {
    const RunCase& c = GetParam();
    logic->getStateAccessor().initState(c.state);
    logic->setLastInput(c.input);
    // With this off, a row can stop at kNetDisconnecting. The abandoned-lookup test leaves the
    // setting alone, and there one run() after disconnect() already ends in kNetDisconnected.
    script->setAutoPeerState(false);
    logic->run();
    EXPECT_EQ(logic->getState(), c.wantState);
    EXPECT_EQ(joinedCalls(recorder.calls), c.wantCalls);
    // Calls are counted, not just looked for, so a step that sends twice fails as well. The count
    // is cast because size() is unsigned and the expected value is an int.
    EXPECT_EQ(static_cast<int>(script->callsOf(ExitGames::Photon::ScriptedTransport::Call::Kind::Connect).size()),
              c.wantConnects);
    EXPECT_EQ(static_cast<int>(script->callsOf(ExitGames::Photon::ScriptedTransport::Call::Kind::Disconnect).size()),
              c.wantDisconnects);
    EXPECT_EQ(logic->getLastInput(), kInputNone) << "every step consumes its input";
}

// Some rows pin down less obvious rules. A disconnect while already disconnected still reaches the
// transport once but announces nothing, whereas one while disconnecting is dropped. A connect
// while connected keeps the state yet announces it again as "state 3". kNetLeft moves on to
// kNetConnected without any input, and an input that does not fit the state is consumed with no
// effect.
INSTANTIATE_TEST_SUITE_P(
    States, NetworkLogicRunTest,
    ::testing::Values(RunCase{kNetDisconnected, kInputConnect, kNetCheckingConnectivity, "state 1", 0, 0},
                      RunCase{kNetDisconnected, kInputDisconnect, kNetDisconnected, "", 0, 1},
                      RunCase{kNetDisconnected, kInputJoinCreateRandomGame, kNetDisconnected, "", 0, 0},
                      RunCase{kNetConnected, kInputConnect, kNetConnected, "state 3", 0, 0},
                      RunCase{kNetConnected, kInputCreateGame, kNetJoining, "state 4", 0, 0},
                      RunCase{kNetConnected, kInputJoinRandomGame, kNetJoining, "state 4", 0, 0},
                      RunCase{kNetConnected, kInputJoinCreateRandomGame, kNetJoining, "state 4", 0, 0},
                      RunCase{kNetConnected, kInputLeaveGame, kNetConnected, "", 0, 0},
                      RunCase{kNetConnected, kInputDisconnect, kNetDisconnecting, "state 8", 0, 1},
                      RunCase{kNetJoined, kInputLeaveGame, kNetLeaving, "state 6", 0, 0},
                      RunCase{kNetJoined, kInputDisconnect, kNetDisconnecting, "state 8", 0, 1},
                      RunCase{kNetJoined, kInputJoinCreateRandomGame, kNetJoined, "", 0, 0},
                      RunCase{kNetLeft, kInputNone, kNetConnected, "state 3", 0, 0},
                      RunCase{kNetConnecting, kInputConnect, kNetConnecting, "", 0, 0},
                      RunCase{kNetCheckingConnectivity, kInputDisconnect, kNetDisconnecting, "state 8", 0, 1},
                      RunCase{kNetDisconnecting, kInputDisconnect, kNetDisconnecting, "", 0, 0}));

// The first run() only starts the host lookup; the transport connect follows once the lookup has
// answered. The thread count of 1 shows that an attempt starts a single lookup.
TEST_F(NetworkLogicTest, ConnectResolvesTheWebHostThenConnectsToTheMaster) {
    logic->connect();
    logic->run();
    EXPECT_EQ(logic->getState(), kNetCheckingConnectivity);
    runPastConnectivity();
    EXPECT_EQ(logic->getState(), kNetConnecting);
    const auto connects = script->callsOf(ExitGames::Photon::ScriptedTransport::Call::Kind::Connect);
    // Must be an assertion that ends the test, since the next check reads element 0.
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].address.toUtf8(), "127.0.0.1:5055");
    EXPECT_EQ(logic->getConnectivityCheck().threadsStarted(), 1);
}

// Here the lookup passes and the transport refuses. The result is the same error, -1, as for a
// failed lookup, so the error alone does not tell the two apart.
TEST_F(NetworkLogicTest, ARefusedConnectEndsAsConnectionErrorMinusOne) {
    script->setConnectResult(false);
    logic->connect();
    logic->run();
    runPastConnectivity();
    EXPECT_EQ(logic->getState(), kNetDisconnected);
    EXPECT_EQ(logic->getLastError(), -1);
}

TEST_F(NetworkLogicTest, AFailingResolverEndsTheAttemptAndTheRoomReportsTheLobbyFailure) {
    ConnectivityCheck::setResolver([](const std::string&) { return false; });
    BingoGameNetwork::BingoGameRoom room(*logic);
    RecordingGame game;
    // Registered before connectLobby so that the failure, which arrives during the later runs, has
    // somewhere to go. The result list must then hold exactly one -1: a missing or repeated report
    // fails.
    room.registerForCallback(&game);
    EXPECT_TRUE(room.connectLobby());
    logic->run();
    runPastConnectivity();
    EXPECT_EQ(logic->getState(), kNetDisconnected);
    EXPECT_EQ(logic->getLastError(), -1);
    EXPECT_EQ(room.getState(), BingoGameNetwork::BingoGameRoom::kGameOffline);
    EXPECT_EQ(game.lobbyResults, std::vector<int>{-1});
    EXPECT_TRUE(script->callsOf(ExitGames::Photon::ScriptedTransport::Call::Kind::Connect).empty());
}

// Holds two lookups open with promises, so the test decides when each one answers. The first is
// abandoned by a disconnect and answers "true" only after a second attempt has begun; the second
// answers "false". If the late answer were taken for the current one, the logic would go on to
// connect.
TEST_F(NetworkLogicTest, TheAnswerOfAnAbandonedLookupIsIgnored) {
    std::promise<bool> first, second;
    std::shared_future<bool> firstAnswer = first.get_future().share();
    std::shared_future<bool> secondAnswer = second.get_future().share();
    std::atomic<int> lookups{0};
    // The resolver runs on the lookup threads, so the counter is atomic and the futures are
    // captured by copy. The first call waits on firstAnswer and later calls on secondAnswer, each
    // blocking until the test sets the value.
    ConnectivityCheck::setResolver([&, firstAnswer, secondAnswer](const std::string& host) {
        EXPECT_EQ(host, "bingo.quenbrix.com");
        return ++lookups == 1 ? firstAnswer.get() : secondAnswer.get();
    });
    logic->connect();
    logic->run();
    while (lookups.load() < 1) std::this_thread::yield();
    // Given up while the lookup hangs: disconnected, then a new attempt.
    logic->disconnect();
    logic->run();
    EXPECT_EQ(logic->getState(), kNetDisconnected);
    logic->connect();
    logic->run();
    EXPECT_EQ(logic->getState(), kNetCheckingConnectivity);
    first.set_value(true);
    while (logic->getConnectivityCheck().threadsFinished() < 1) std::this_thread::yield();
    // The first lookup thread has finished by now, so its answer is available. Several runs give
    // the logic every chance to pick it up wrongly before the state is checked.
    for (int n = 0; n < 5; ++n) logic->run();
    EXPECT_EQ(logic->getState(), kNetCheckingConnectivity) << "the first attempt's answer is not the second's";
    EXPECT_TRUE(script->callsOf(ExitGames::Photon::ScriptedTransport::Call::Kind::Connect).empty());
    // The opposite of the first answer, so the final state shows which one was used.
    second.set_value(false);
    runPastConnectivity();
    EXPECT_EQ(logic->getState(), kNetDisconnected);
    EXPECT_EQ(logic->getLastError(), -1);
}

// A port is cut off after a single colon, but "::1" has several and no brackets, so it is kept
// whole. Brackets are removed along with the port behind them. The resolver check uses a numeric
// address, which needs no name server.
TEST(ConnectivityCheckHost, HostPartOfTheWebSetting) {
    const std::pair<const char*, const char*> cases[] = {
        {"bingo.quenbrix.com", "bingo.quenbrix.com"},
        {"127.0.0.1:8443", "127.0.0.1"},
        {"https://example.org/api", "example.org"},
        {"[::1]:8443", "::1"},
        {"::1", "::1"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ConnectivityCheck::hostPart(c.first), c.second) << c.first;
    EXPECT_TRUE(ConnectivityCheck::systemResolve("127.0.0.1"));
    EXPECT_FALSE(ConnectivityCheck::systemResolve(""));
}

// --- callbacks

TEST_F(NetworkLogicTest, ClientCallbacksSetTheLastErrorAndTheState) {
    struct Case {
        const char* name;
        std::function<void(NetworkLogic&)> call;
        _State from;
        _State wantState;
        int wantError;
    };
    const Hashtable none;
    const Case cases[] = {
        {"connection error", [](NetworkLogic& n) { n.connectionErrorReturn(1043); }, kNetJoined, kNetDisconnected,
         1043},
        {"client error", [](NetworkLogic& n) { n.clientErrorReturn(1030); }, kNetJoined, kNetJoined, 1030},
        {"server error", [](NetworkLogic& n) { n.serverErrorReturn(-2); }, kNetConnected, kNetConnected, -2},
        {"connect ok", [](NetworkLogic& n) { n.connectReturn(0, L""); }, kNetConnecting, kNetConnected, 0},
        {"connect failed", [](NetworkLogic& n) { n.connectReturn(32767, L"bad"); }, kNetConnecting, kNetDisconnecting,
         32767},
        {"disconnected", [](NetworkLogic& n) { n.disconnectReturn(); }, kNetDisconnecting, kNetDisconnected, 0},
        {"joined", [&](NetworkLogic& n) { n.joinRoomReturn(1, none, none, 0, L""); }, kNetJoining, kNetJoined, 0},
        {"create failed", [&](NetworkLogic& n) { n.createRoomReturn(0, none, none, 32766, L"x"); }, kNetJoining,
         kNetConnected, 32766},
        {"left", [](NetworkLogic& n) { n.leaveRoomReturn(0, L""); }, kNetLeaving, kNetLeft, 0},
        {"leave failed", [](NetworkLogic& n) { n.leaveRoomReturn(5, L""); }, kNetLeaving, kNetDisconnecting, 5},
    };
    for (const Case& c : cases) {
        // Leaves 77 as the last error before each case, so an expected 0 proves that the callback
        // cleared it. This has to come before initState, because a connection error also moves the
        // state to kNetDisconnected.
        logic->connectionErrorReturn(77);
        logic->getStateAccessor().initState(c.from);
        c.call(*logic);
        EXPECT_EQ(logic->getState(), c.wantState) << c.name;
        EXPECT_EQ(logic->getLastError(), c.wantError) << c.name;
    }
    logic->connectionErrorReturn(77);
    logic->warningReturn(1027);
    EXPECT_EQ(logic->getLastError(), 77) << "a warning leaves the last error";
}

// The order differs by outcome. On success the state changes first, so listeners are told of the
// join when the logic is already joined; on failure they hear the error code before the return to
// kNetConnected. The second initState adds no entry to the calls, which is why no "state 4"
// appears.
TEST_F(NetworkLogicTest, JoinCreateRandomRoomReportsToTheListenersAroundTheState) {
    const Hashtable room = table({{s(L"k"), i(1)}});
    logic->getStateAccessor().initState(kNetJoining);
    logic->joinCreateRandomRoomReturn(1, room, Hashtable(), 0, L"");
    logic->getStateAccessor().initState(kNetJoining);
    logic->joinCreateRandomRoomReturn(0, Hashtable(), Hashtable(), 32758, L"no room");
    EXPECT_EQ(joinedCalls(recorder.calls), "state 5|joinRoomReturn 0|joinRoomReturn 32758|state 3");
    EXPECT_EQ(logic->getLastError(), 32758);
}

TEST_F(NetworkLogicTest, EventsAndRepliesArePassedOn) {
    logic->customEventAction(-1, 101, toObject(table({{b(51), k(4)}})));
    EXPECT_EQ(recorder.lastContent.getSize(), 1);
    // A plain integer follows a one-entry table, so the size of 0 also shows that the earlier
    // content is not left over.
    logic->customEventAction(-1, 102, toObject(static_cast<int32_t>(5)));
    EXPECT_EQ(recorder.lastContent.getSize(), 0) << "content that is not a table arrives empty";
    logic->customOperationReturn(3, ParameterTable(), 4, L"");
    // Operation code 101 is the switch-user reply and goes to its own callback with the return
    // code. Code 3 takes the general route, which passes on both code and result.
    logic->customOperationReturn(101, ParameterTable(), 32755, L"");
    EXPECT_EQ(joinedCalls(recorder.calls), "event 101 from -1|event 102 from -1|op 3 rc 4|switchUserReturn 32755");
}

// Covers three outcomes: an empty login, a successful send and a refused send. Both failures are
// reported to the listener as -1 from run(), while a successful send reports nothing until the
// server replies.
TEST_F(NetworkLogicTest, SwitchUserIsSentEncryptedOnlyWithALogin) {
    script->setPeerState(ExitGames::Photon::PeerState::Connected);
    script->setEncryptionAvailable(true);
    logic->getStateAccessor().initState(kNetConnected);

    logic->setUserLoginInfo(0, L"pw");
    logic->opSwitchUser();
    logic->run();
    EXPECT_EQ(joinedCalls(recorder.calls), "switchUserReturn -1") << "user id 0 is an empty login";
    // The empty login must be stopped before the transport, not just reported as failed.
    EXPECT_EQ(script->lastOperation(101), nullptr);

    recorder.calls.clear();
    logic->setUserLoginInfo(4242, L"0123456789abcdef0123456789abcdef");
    logic->opSwitchUser();
    logic->run();
    const auto* sent = script->lastOperation(101);
    ASSERT_NE(sent, nullptr);
    EXPECT_TRUE(sent->encrypt);
    EXPECT_TRUE(sent->reliable);
    // The user id travels as decimal text, so 4242 becomes the string "4242" under key 225, and
    // the password goes unchanged under key 221.
    EXPECT_EQ(text(sent->parameters), text(params({{225, s(L"4242")}, {221, s(L"0123456789abcdef0123456789abcdef")}})));
    EXPECT_TRUE(recorder.calls.empty()) << "the answer comes with the reply";

    // From here the transport refuses operations. The login is still the valid one, so the -1 can
    // only come from the failed send.
    script->setOpCustomResult(false);
    logic->opSwitchUser();
    logic->run();
    EXPECT_EQ(joinedCalls(recorder.calls), "switchUserReturn -1");
}

TEST_F(NetworkLogicTest, CustomOperationsGoOutOnlyWhenJoined) {
    script->setPeerState(ExitGames::Photon::PeerState::Connected);
    for (_State state : {kNetConnected, kNetJoining, kNetLeaving}) {
        logic->getStateAccessor().initState(state);
        EXPECT_FALSE(logic->opCustomOperation(5, ParameterTable())) << state;
    }
    logic->getStateAccessor().initState(kNetJoined);
    // Code 0 is refused even in the joined state, where code 5 with the same empty table goes out.
    EXPECT_FALSE(logic->opCustomOperation(0, ParameterTable()));
    EXPECT_TRUE(logic->opCustomOperation(5, ParameterTable()));
    ASSERT_NE(script->lastOperation(5), nullptr);
    EXPECT_FALSE(script->lastOperation(5)->encrypt);
}

TEST_F(NetworkLogicTest, StateListenersKeepOrderAndDuplicates) {
    RecordingLogicListener other;
    logic->registerForStateUpdates(&other);
    logic->registerForStateUpdates(&other);
    logic->registerForStateUpdates(nullptr);
    RecordingLogicListener late;
    bool added = false;
    // Runs a hook from inside stateUpdate, so the listener list grows while it is being walked.
    // Notification has to cope with that and still reach the new entry in the same pass.
    struct Adder : RecordingLogicListener {
        std::function<void()> then;
        void stateUpdate(_State s) override {
            RecordingLogicListener::stateUpdate(s);
            if (then) then();
        }
    } adder;
    adder.then = [&] {
        // The flag limits this to one registration; without it the second state change would add
        // the late listener again.
        if (!added) logic->registerForStateUpdates(&late);
        added = true;
    };
    logic->registerForStateUpdates(&adder);
    logic->getStateAccessor().setState(kNetConnected);
    EXPECT_EQ(other.states, (std::vector<int>{3, 3}));
    EXPECT_EQ(late.states, std::vector<int>{3}) << "added during the call, heard it";
    logic->unRegisterForStateUpdates(&other);
    logic->getStateAccessor().setState(kNetJoined);
    // One unregister call removes one of the two entries, not both: state 3 was heard twice and
    // state 5 once.
    EXPECT_EQ(other.states, (std::vector<int>{3, 3, 5}));
}

TEST(NetworkLogicSingleton, GetInstanceIsOneObjectWithTheDefaults) {
    // Installed before the first getInstance(), because the instance creates its peer with the
    // transport settings in force at that moment.
    ExitGames::Photon::ScriptedTransport::install();
    NetworkLogic* first = NetworkLogic::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, NetworkLogic::getInstance());
    EXPECT_EQ(first->getClient().getTimePingInterval(), 5000);
    EXPECT_EQ(first->getClient().getDisconnectTimeout(), 15000);

    // The room stands on the logic: it goes first at a shutdown, and both come back fresh.
    BingoGameNetwork::BingoGameRoom* room = BingoGameNetwork::BingoGameRoom::getInstance();
    // The count of 1 is the room, which registers itself for state updates when it is created.
    EXPECT_EQ(first->getStateAccessor().listenerCount(), 1);
    // The SDK's settings the logic's first peer was made with are reset after both have gone.
    EXPECT_EQ(engine::Lifecycle::live(),
              (std::vector<std::string>{"realtime peer environment", "NetworkLogic", "BingoGameRoom"}));
    // Changed from its default so that the check after the shutdown proves a reset. The lobby
    // connect that follows makes the shutdown happen with a request already made.
    ExitGames::Photon::PeerEnvironment::instance().setAllowUnpinned(true);
    room->connectLobby();
    engine::Lifecycle::shutdown();
    EXPECT_TRUE(engine::Lifecycle::live().empty());
    EXPECT_FALSE(ExitGames::Photon::PeerEnvironment::instance().transportFactory()) << "scripted transport gone";
    EXPECT_FALSE(ExitGames::Photon::PeerEnvironment::instance().allowUnpinned());
    // The shutdown removed the transport factory, so it has to be installed again before a new
    // instance is made.
    ExitGames::Photon::ScriptedTransport::install();
    NetworkLogic* second = NetworkLogic::getInstance();
    EXPECT_EQ(second->getState(), kNetDisconnected);
    // No room has been created since the shutdown, so a count of 0 shows that the old room's
    // registration did not carry over.
    EXPECT_EQ(second->getStateAccessor().listenerCount(), 0);
    engine::Lifecycle::shutdown();
    // Leaves no scripted factory behind for tests that run later in the same process.
    ExitGames::Photon::PhotonPeer::setTransportFactory({});
}

}  // namespace
}  // namespace nettest
