// The room client on the SDK's scripted transport: the roads between master and game server, the
// room operations, the responses, events and status codes.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ClientTestSupport.h"
#include "NetTestSupport.h"
#include "Network/LoadBalancing/Client.h"

using namespace ExitGames::LoadBalancing;
using namespace nettest;
using ExitGames::Common::JVector;
using ExitGames::Photon::ConnectionProtocol;
using ExitGames::Photon::PeerState;
using ExitGames::Photon::ScriptedTransport;
using Kind = ExitGames::Photon::ScriptedTransport::Call::Kind;

namespace {

// The connect id is this id without its dashes: "bingo-app-7f3" is expected as "bingoapp7f3" on
// the master and on the game server.
const wchar_t kAppId[] = L"bingo-app-7f3";
const wchar_t kMaster[] = L"10.0.0.5:4530";
const wchar_t kGame[] = L"10.0.0.6:4531";

// Each test plays the server: it queues a status, response or event, pumps the client, then reads
// the transport's recorded calls and the listener's record. The road helpers build on each other:
// toRoom starts from the lobby that toLobby reaches, and backToLobby starts from the room.
class ClientFlowTest : public testsupport::ManualClockTest {
protected:
    // The scripted transport has to be installed before the first client is made, because
    // makeClient then asks for the latest transport and drives that one.
    void SetUp() override {
        ManualClockTest::SetUp();
        ScriptedTransport::install();
        makeClient(ConnectionProtocol::Tcp);
    }
    // The client goes first, while the transport factory and the manual clock of the base class
    // are still in place.
    void TearDown() override {
        client.reset();
        ExitGames::Photon::PhotonPeer::setTransportFactory({});
        ManualClockTest::TearDown();
    }

    // A test may call this again for another protocol or region mode. The old client is destroyed
    // before the new one is built, and the listener is shared, so its record carries over unless
    // the test clears it.
    void makeClient(uint8_t protocol, uint8_t regionMode = RegionSelectionMode::DEFAULT) {
        client.reset();
        client = std::make_unique<Client>(listener, kAppId, L"1.0", protocol, false, regionMode);
        // The pointer has to be taken anew with each client, or the test would go on scripting the
        // previous client's transport.
        script = ScriptedTransport::latest();
        client->setApplicationInfo(L"BingoBlitz", L"2.1", L"Android");
        client->setClientLoginInfo(L"100001", L"0123456789abcdef0123456789abcdef");
        client->setClientDeviceID(L"77");
    }

    // Lets the client dispatch what the script queued and what its own reactions queue.
    void pump() {
        // One round is not enough, since a dispatched item can make the client act and the result
        // of that action waits in the queue for a later round. A fatal status, for example, is
        // reported first and the disconnect that follows it afterwards.
        for (int i = 0; i < 4; ++i) client->service(true);
    }
    void status(int code) {
        script->queueStatus(code);
        pump();
    }
    void reply(uint8_t op, int16_t rc, const ParameterTable& parameters = ParameterTable(),
               const JString& message = JString()) {
        script->queueResponse(op, rc, message, parameters);
        pump();
    }
    // A missing key gives an empty Object, so the comparison in the test fails with a message
    // instead of reading through null.
    static Object param(const ScriptedTransport::Call& call, uint8_t key) {
        const Object* value = call.parameters.getValue(key);
        return value ? *value : Object();
    }
    std::vector<ScriptedTransport::Call> calls(Kind kind) const { return script->callsOf(kind); }
    // A missing operation is recorded as a failure without ending the test. The empty call
    // returned in its place lets the checks that follow fail normally.
    const ScriptedTransport::Call& lastOp(uint8_t code) const {
        const ScriptedTransport::Call* call = script->lastOperation(code);
        EXPECT_NE(call, nullptr) << "operation " << int(code) << " was not sent";
        // Static because the function returns a reference, which must outlive the call.
        static const ScriptedTransport::Call none;
        return call ? *call : none;
    }

    // The full login expected wherever the client has no secret yet. Its values mirror the setters
    // in makeClient, so the two have to change together. Key 224 holds the application name, not
    // kAppId, because setApplicationInfo replaces the id.
    ParameterTable loginTable() const {
        return params({{224, s(L"BingoBlitz")},
                       {220, s(L"2.1")},
                       {214, s(L"Android")},
                       {216, s(L"77")},
                       {225, s(L"100001")},
                       {221, s(L"0123456789abcdef0123456789abcdef")}});
    }

    // Road 1: connect, encryption, authenticate with the login, the lobby.
    void toLobby() {
        // A failed ASSERT leaves this helper but not the test that called it, so after a broken
        // road the first failure in the log is the one to read. The same holds for toRoom and
        // backToLobby.
        ASSERT_TRUE(client->connect(AuthenticationValues(), L"", kMaster, ServerType::MASTER_SERVER));
        ASSERT_EQ(client->getState(), ClientState::CONNECTING_TO_MASTERSERVER);
        // Status 1024 reports the connection and 1048 the encryption. The authenticate operation
        // waits for the second, so both are needed, in this order, on each server the client
        // reaches.
        status(1024);
        ASSERT_EQ(client->getState(), ClientState::CONNECTED_TO_MASTERSERVER);
        status(1048);
        // Later checks rest on this reply: 221 is the secret the client shows to the game server,
        // 225 becomes the user ID and 200 the local player's name.
        reply(230, 0, params({{221, s(L"feedface")}, {225, s(L"100001")}, {200, s(L"Ann")}}));
        // The client sent operation 229 by itself after the authentication, because joining the
        // lobby automatically is on by default.
        reply(229, 0);
        ASSERT_EQ(client->getState(), ClientState::JOINED_LOBBY);
    }

    // The level and the test info are well-known properties and travel under the byte keys 249 and
    // 247. The theme is a custom property under a string key, which the master does not get to see
    // in the random join.
    RoomOptions levelOptions() const {
        return RoomOptions().setGameLevel(3).setABTestInfo(L"7_2").setCustomRoomProperties(
            table({{s(L"theme"), s(L"beach")}}));
    }

    // Road 2: operation 100 on the master, the move, operation 100 again on the game server.
    void toRoom() {
        // 12 is the player's own level, sent as 215; the room's level 3 comes from the options.
        ASSERT_TRUE(client->opJoinCreateRandomRoom(L"", 12, levelOptions()));
        // Key 255 names the room and 230 the game server. The client changes servers on its own
        // when this reply is dispatched, so the test does not call connect again.
        reply(100, 0, params({{255, s(L"L3-1")}, {230, s(kGame)}}));
        ASSERT_EQ(client->getState(), ClientState::CONNECTING_TO_GAMESERVER);
        status(1024);
        status(1048);
        // An empty success is enough here: the client answers it by sending the room operation a
        // second time, which is what JOINING waits on.
        reply(230, 0);
        ASSERT_EQ(client->getState(), ClientState::JOINING);
        // Key 254 is the local player's number, 248 the room's properties and 249 the players by
        // number, each with the name under byte 255. Inside 248 the same byte 255 means the
        // maximum of players, here 20, which the client did not ask for and learns from this
        // reply.
        reply(
            100, 0,
            params(
                {{254, l(2)},
                 {248, h(table({{b(249), b(3)}, {b(247), s(L"7_2")}, {b(255), b(20)}, {s(L"theme"), s(L"beach")}}))},
                 {249, h(table({{i(1), h(table({{b(255), s(L"Bob")}}))}, {i(2), h(table({{b(255), s(L"Ann")}}))}}))}}));
        ASSERT_EQ(client->getState(), ClientState::JOINED);
    }

    // Road 3: leave, back to the master and its lobby.
    void backToLobby() {
        // Leaving takes two steps: operation 254 is sent and the client waits in LEAVING, and the
        // move to the master starts with the reply.
        ASSERT_TRUE(client->opLeaveRoom());
        ASSERT_EQ(client->getState(), ClientState::LEAVING);
        reply(254, 0);
        ASSERT_EQ(client->getState(), ClientState::CONNECTING_TO_MASTERSERVER_FROM_GAMESERVER);
        status(1024);
        status(1048);
        // The reply brings no new secret, so the one from toLobby stays in use for the next room.
        reply(230, 0);
        reply(229, 0);
        ASSERT_EQ(client->getState(), ClientState::JOINED_LOBBY);
    }

    // Declared before the client, so it is destroyed after it and outlives the client that reports
    // to it.
    RecordingClientListener listener;
    std::unique_ptr<Client> client;
    ScriptedTransport* script = nullptr;
};

// ------------------------------------------------------------------------------------ the roads

TEST_F(ClientFlowTest, ConnectReachesTheLobbyWithTheExactRequests) {
    toLobby();
    const auto connects = calls(Kind::Connect);
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].address, JString(kMaster));
    EXPECT_EQ(connects[0].connectId, JString(L"bingoapp7f3"));
    EXPECT_EQ(calls(Kind::EstablishEncryption).size(), 1u);

    const auto ops = script->operations();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].opCode, 230);
    EXPECT_TRUE(ops[0].encrypt);
    EXPECT_EQ(ops[0].parameters, loginTable()) << text(ops[0].parameters);
    EXPECT_EQ(ops[1].opCode, 229);
    EXPECT_EQ(ops[1].parameters, ParameterTable());

    // The secret is handed over before the connection is reported.
    EXPECT_EQ(listener.names(), (std::vector<std::string>{"onSecretReceival", "connectReturn"}));
    EXPECT_EQ(listener.last("onSecretReceival")->text, JString(L"feedface"));
    EXPECT_EQ(listener.last("connectReturn")->code, 0);
    // The secret has to stay in the client's values, because the request to the game server is
    // made from it.
    EXPECT_EQ(client->getAuthenticationValues().getSecret(), JString(L"feedface"));
    EXPECT_EQ(client->getUserID(), JString(L"100001"));
    EXPECT_EQ(client->getLocalPlayer().getName(), JString(L"Ann"));
    EXPECT_TRUE(client->getIsInLobby());
}

TEST_F(ClientFlowTest, WithoutAutoJoinTheConnectionIsReportedRightAfterAuthentication) {
    // Set before the reply to operation 230 arrives, since that is where the client either goes on
    // to the lobby or stops at AUTHENTICATED.
    client->setAutoJoinLobby(false);
    ASSERT_TRUE(client->connect(AuthenticationValues(), L"", kMaster, ServerType::MASTER_SERVER));
    status(1024);
    status(1048);
    reply(230, 0);
    EXPECT_EQ(client->getState(), ClientState::AUTHENTICATED);
    EXPECT_TRUE(listener.has("connectReturn"));
    EXPECT_EQ(script->lastOperation(229), nullptr);
}

TEST_F(ClientFlowTest, JoinCreateRandomRoomMovesToTheGameServerAndIntoTheRoom) {
    toLobby();
    // Drops the records of the way to the lobby, so that the counts and indexes below cover the
    // move alone.
    script->clearCalls();
    listener.clear();
    toRoom();

    const auto ops = script->operations();
    ASSERT_EQ(ops.size(), 3u);
    // On the master: no custom room properties, no player properties, the player's level.
    EXPECT_EQ(ops[0].opCode, 100);
    EXPECT_FALSE(ops[0].encrypt);
    EXPECT_EQ(ops[0].parameters, params({{250, o(true)},
                                         {248, h(table({{b(249), b(3)}, {b(247), s(L"7_2")}}))},
                                         {241, o(true)},
                                         {232, o(true)},
                                         {215, k(12)}}))
        << text(ops[0].parameters);
    // On the game server: only the secret, encrypted.
    EXPECT_EQ(ops[1].opCode, 230);
    EXPECT_TRUE(ops[1].encrypt);
    EXPECT_EQ(ops[1].parameters, params({{221, s(L"feedface")}})) << text(ops[1].parameters);
    // The room operation again, for the named room, with the room's own properties, no level.
    EXPECT_EQ(ops[2].opCode, 100);
    EXPECT_EQ(ops[2].parameters,
              params({{250, o(true)},
                      {248, h(table({{s(L"theme"), s(L"beach")}, {b(249), b(3)}, {b(247), s(L"7_2")}}))},
                      {241, o(true)},
                      {232, o(true)},
                      {255, s(L"L3-1")}}))
        << text(ops[2].parameters);

    const auto connects = calls(Kind::Connect);
    ASSERT_EQ(connects.size(), 1u);
    // The port in kGame is kept as given, so no default port may be added to a named game server.
    EXPECT_EQ(connects[0].address, JString(kGame));  // exactly as the master named it
    EXPECT_EQ(connects[0].connectId, JString(L"bingoapp7f3"));

    const auto* result = listener.last("joinCreateRandomRoomReturn");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->code, 0);
    EXPECT_EQ(result->playerNr, 2);
    // The well-known byte keys of the reply are taken out before the listener sees the table and
    // end up in the room: 249 as level 3, 247 as "7_2" and 255 as 20 players at most. What remains
    // is the theme.
    EXPECT_EQ(result->roomProperties, table({{s(L"theme"), s(L"beach")}}));
    // Both entries are empty because the one key sent for each player, 255, is the name and is
    // moved into the player object.
    EXPECT_EQ(result->playerProperties, table({{i(1), h(Hashtable())}, {i(2), h(Hashtable())}}));
    EXPECT_EQ(client->getLocalPlayer().getNumber(), 2);

    MutableRoom& room = client->getCurrentlyJoinedRoom();
    EXPECT_EQ(room.getName(), JString(L"L3-1"));
    EXPECT_EQ(room.getLevel(), 3);
    EXPECT_EQ(room.getABTestInfo(), JString(L"7_2"));
    EXPECT_EQ(room.getMaxPlayers(), 20);
    ASSERT_EQ(room.getPlayers().getSize(), 2);
    ASSERT_NE(room.getPlayerForNumber(1), nullptr);
    EXPECT_EQ(room.getPlayerForNumber(1)->getName(), JString(L"Bob"));
    // Player 2 in the room is the client's own player object, not a second one with the same
    // number, so changes to it show in both places.
    EXPECT_EQ(room.getPlayerForNumber(2), &client->getLocalPlayer());
    EXPECT_EQ(client->getLocalPlayer().getRoom(), &room);
}

TEST_F(ClientFlowTest, LeavingReturnsToTheMasterLobbyAndReportsLeaveRoomReturn) {
    toLobby();
    toRoom();
    script->clearCalls();
    listener.clear();
    backToLobby();

    const auto ops = script->operations();
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].opCode, 254);
    EXPECT_EQ(ops[0].parameters, ParameterTable());
    EXPECT_EQ(ops[1].opCode, 230);
    EXPECT_EQ(ops[1].parameters, params({{221, s(L"feedface")}}));
    EXPECT_EQ(ops[2].opCode, 229);
    const auto connects = calls(Kind::Connect);
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].address, JString(kMaster));
    // Reaching the lobby again must not look like a new connection, so leaveRoomReturn is the
    // single report and connectReturn stays away.
    EXPECT_EQ(listener.names(), (std::vector<std::string>{"leaveRoomReturn"}));
    // Leaving takes back what belonged to the room, the number and the player list, while the name
    // belongs to the client and stays.
    EXPECT_EQ(client->getLocalPlayer().getNumber(), -1);
    EXPECT_EQ(client->getLocalPlayer().getName(), JString(L"Ann"));
    EXPECT_EQ(client->getCurrentlyJoinedRoom().getPlayers().getSize(), 0);
}

TEST_F(ClientFlowTest, LeaveWillComeBackDropsTheGameServerWithoutALeaveOperation) {
    toLobby();
    toRoom();
    script->clearCalls();
    // With true the client drops the connection at once instead of sending operation 254, so it
    // skips LEAVING and no reply has to be scripted.
    ASSERT_TRUE(client->opLeaveRoom(true));
    EXPECT_EQ(client->getState(), ClientState::DISCONNECTING_FROM_GAMESERVER);
    EXPECT_EQ(script->lastOperation(254), nullptr);
    EXPECT_EQ(calls(Kind::Disconnect).size(), 1u);
    // The end of the connection arrives through the queue. The client turns to the master when it
    // is dispatched, not inside opLeaveRoom.
    pump();
    EXPECT_EQ(client->getState(), ClientState::CONNECTING_TO_MASTERSERVER_FROM_GAMESERVER);
}

// ------------------------------------------------------------------- errors on the game server

struct GameServerErrorCase {
    // Becomes the last part of the test's name in the list below, so it must be unique among the
    // rows and hold letters and digits only.
    const char* name;
    bool inAuthentication;  // the game server refuses the secret instead of the room
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the struct.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const GameServerErrorCase& c, std::ostream* os) { *os << c.name; }

class GameServerErrorTest : public ClientFlowTest, public ::testing::WithParamInterface<GameServerErrorCase> {};

TEST_P(GameServerErrorTest, ComesBackThroughTheMasterAsTheCachedJoinError) {
    toLobby();
    ASSERT_TRUE(client->opJoinCreateRandomRoom(L"", 12, levelOptions()));
    reply(100, 0, params({{255, s(L"L3-1")}, {230, s(kGame)}}));
    status(1024);
    status(1048);
    // Cleared right before the refusal, so that the check for silence below is about the refusal
    // alone.
    listener.clear();
    // The two rows stop at different steps. A refused secret ends the visit before the room
    // operation is sent again; otherwise the authentication passes and the room operation itself
    // is refused.
    if (GetParam().inAuthentication) {
        reply(230, 32755, ParameterTable(), L"unknown or expired secret");
    } else {
        reply(230, 0);
        reply(100, 32758, ParameterTable(), L"no such room");
    }
    // Not reported yet: the client goes back to the master first.
    EXPECT_EQ(client->getState(), ClientState::CONNECTING_TO_MASTERSERVER_FROM_GAMESERVER);
    // The message is evaluated only when the check fails, and then the record has at least one
    // name, so index 0 exists.
    EXPECT_TRUE(listener.calls.empty()) << listener.names()[0];
    status(1024);
    status(1048);
    reply(230, 0);
    reply(229, 0);
    EXPECT_EQ(client->getState(), ClientState::JOINED_LOBBY);
    // The error waits through the whole way back and comes out after the lobby is joined, under
    // the operation that caused it. It takes the place of leaveRoomReturn.
    ASSERT_EQ(listener.names(), (std::vector<std::string>{"joinCreateRandomRoomReturn"}));
    const auto* result = listener.last("joinCreateRandomRoomReturn");
    // A failed join has no room to describe, so the number is 0 and both tables are empty. The
    // code and the text are those of the game server's refusal.
    EXPECT_EQ(result->playerNr, 0);
    EXPECT_TRUE(result->roomProperties.isEmpty());
    EXPECT_TRUE(result->playerProperties.isEmpty());
    const int code = GetParam().inAuthentication ? 32755 : 32758;
    EXPECT_EQ(result->code, code);
    EXPECT_EQ(result->text, JString(GetParam().inAuthentication ? L"unknown or expired secret" : L"no such room"));

    // A later return without error is a plain leave again.
    listener.clear();
    toRoom();
    backToLobby();
    // Code 0 shows that the kept error was used up by the first report; otherwise this second
    // return would deliver it again.
    EXPECT_EQ(listener.last("leaveRoomReturn")->code, 0);
    EXPECT_FALSE(listener.has("connectReturn"));
}

INSTANTIATE_TEST_SUITE_P(Steps, GameServerErrorTest,
                         ::testing::Values(GameServerErrorCase{"RoomRefused", false},
                                           GameServerErrorCase{"SecretRefused", true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ClientFlowTest, ARefusalOnTheMasterIsReportedAtOnceAndTheClientStays) {
    toLobby();
    listener.clear();
    ASSERT_TRUE(client->opJoinCreateRandomRoom(L"", 0, levelOptions()));
    EXPECT_FALSE(lastOp(100).parameters.contains(215));  // level 0 is left out
    reply(100, 32758, ParameterTable(), L"unknown level");
    EXPECT_EQ(client->getState(), ClientState::JOINED_LOBBY);
    ASSERT_EQ(listener.names(), (std::vector<std::string>{"joinCreateRandomRoomReturn"}));
    EXPECT_EQ(listener.last("joinCreateRandomRoomReturn")->code, 32758);

    // A join-or-create refused by the master is reported as a join.
    listener.clear();
    ASSERT_TRUE(client->opJoinOrCreateRoom(L"R1"));
    reply(226, 32765, ParameterTable(), L"full");
    EXPECT_EQ(listener.names(), (std::vector<std::string>{"joinRoomReturn"}));
}

TEST_F(ClientFlowTest, AJoinOrCreateRefusedOnTheGameServerIsReportedAsJoinOrCreate) {
    toLobby();
    ASSERT_TRUE(client->opJoinOrCreateRoom(L"R1", RoomOptions(), 3));
    reply(226, 0, params({{230, s(kGame)}}));
    status(1024);
    status(1048);
    reply(230, 0);
    // The re-send keeps the slice on the game server and the requested name.
    EXPECT_EQ(lastOp(226).parameters.getValue(255) ? *lastOp(226).parameters.getValue(255) : Object(), s(L"R1"));
    reply(226, 32758, ParameterTable(), L"gone");
    // The report from toLobby is still in the record and would stand before the one expected
    // below.
    listener.clear();
    status(1024);
    status(1048);
    reply(230, 0);
    reply(229, 0);
    // The kind of join is remembered across the change of servers, so the error comes back as
    // join-or-create, whereas a refusal by the master itself is reported as joinRoomReturn.
    EXPECT_EQ(listener.names(), (std::vector<std::string>{"joinOrCreateRoomReturn"}));
}

TEST_F(ClientFlowTest, AnAuthenticationErrorOnTheMasterEndsTheConnection) {
    ASSERT_TRUE(client->connect(AuthenticationValues(), L"", kMaster, ServerType::MASTER_SERVER));
    status(1024);
    status(1048);
    reply(230, 32767, ParameterTable(), L"version not accepted");
    // The order matters to a listener: the reason comes first through connectReturn, then the end
    // of the connection. An error here leaves no server to go back to, unlike one on the game
    // server.
    EXPECT_EQ(listener.names(), (std::vector<std::string>{"connectReturn", "disconnectReturn"}));
    EXPECT_EQ(listener.calls[0].code, 32767);
    EXPECT_EQ(client->getState(), ClientState::DISCONNECTED);
    EXPECT_EQ(client->getDisconnectedCause(), DisconnectCause::INVALID_AUTHENTICATION);
}

TEST_F(ClientFlowTest, AGameServerAddressThePeerCannotUseEndsTheConnectionInsteadOfHanging) {
    toLobby();
    listener.clear();
    ASSERT_TRUE(client->opJoinCreateRandomRoom(L"", 12, levelOptions()));
    // Switched off only now, because toLobby needs a connect that works. From here on the move to
    // the game server fails at the peer.
    script->setConnectResult(false);
    reply(100, 0, params({{255, s(L"L3-1")}}));  // no address
    // No status would arrive after a refused connect, so the client has to end the connection
    // itself or it would wait for one forever.
    EXPECT_EQ(client->getState(), ClientState::DISCONNECTED);
    EXPECT_EQ(listener.names(), (std::vector<std::string>{"disconnectReturn"}));
}

// ------------------------------------------------------------------------------- status codes

struct StatusCase {
    int code;
    const char* call;  // the listener call it gives
    int cause;         // the disconnect cause afterwards
    bool ends;         // followed by the end of the connection (disconnectReturn)
};

// Prints the status code, which is enough to tell the rows apart in a failure.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.code; }

class StatusTest : public ClientFlowTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTest, GivesItsListenerCallAndDisconnectCause) {
    toLobby();
    listener.clear();
    status(GetParam().code);
    // A status that ends the connection must give its own call first and disconnectReturn after
    // it; the others give exactly one call.
    std::vector<std::string> expected{GetParam().call};
    if (GetParam().ends) expected.push_back("disconnectReturn");
    EXPECT_EQ(listener.names(), expected);
    // The comparison above does not stop the test when it fails, so the first call is read only if
    // there is one.
    if (!listener.calls.empty()) {
        EXPECT_EQ(listener.calls[0].code, GetParam().code);
    }
    // Warnings and errors that leave the connection up must leave the cause at 0 as well.
    EXPECT_EQ(client->getDisconnectedCause(), GetParam().cause);
    EXPECT_EQ(client->getState(), GetParam().ends ? ClientState::DISCONNECTED : ClientState::JOINED_LOBBY);
}

// A minus sign is not allowed in a test name, so negative codes are mapped above 10000: -1 gives
// 10000 + 1 and is named Status10001, -2 gives Status10002.
INSTANTIATE_TEST_SUITE_P(
    Codes, StatusTest,
    ::testing::Values(StatusCase{1023, "connectionErrorReturn", DisconnectCause::CONNECT_FAILED, true},
                      StatusCase{1026, "connectionErrorReturn", DisconnectCause::TRANSPORT_ERROR_OR_TIMEOUT, true},
                      StatusCase{1039, "connectionErrorReturn", DisconnectCause::TRANSPORT_ERROR_OR_TIMEOUT, true},
                      StatusCase{1040, "connectionErrorReturn", DisconnectCause::DISCONNECT_FOR_INACTIVITY, true},
                      StatusCase{1041, "connectionErrorReturn", DisconnectCause::SERVER_FULL, true},
                      StatusCase{1042, "connectionErrorReturn", DisconnectCause::DISCONNECT_BY_SERVER_LOGIC, true},
                      StatusCase{1043, "connectionErrorReturn", DisconnectCause::MAINTENANCE_OR_OTHER_LOGIN, true},
                      StatusCase{1027, "warningReturn", 0, false}, StatusCase{1029, "warningReturn", 0, false},
                      StatusCase{1031, "warningReturn", 0, false}, StatusCase{1033, "warningReturn", 0, false},
                      StatusCase{1035, "warningReturn", 0, false}, StatusCase{1037, "warningReturn", 0, false},
                      StatusCase{1030, "clientErrorReturn", 0, false}, StatusCase{-1, "serverErrorReturn", 0, false},
                      StatusCase{-2, "serverErrorReturn", 0, false}),
    [](const auto& row) {
        return "Status" + std::to_string(row.param.code < 0 ? 10000 - row.param.code : row.param.code);
    });

TEST_F(ClientFlowTest, AConnectionErrorWhileThePeerIsStillConnectedDisconnectsTheClient) {
    toLobby();
    // The script stops following the connection by itself and keeps telling the client that the
    // peer is connected. In StatusTest the automatic state lets the same code 1043 run on to
    // DISCONNECTED.
    script->setAutoPeerState(false);
    script->setPeerState(PeerState::Connected);
    script->clearCalls();
    status(1043);
    // With the peer still up, the client has to ask for the disconnect itself, exactly once, and
    // waits in DISCONNECTING because the script never reports the end. The cause is already set by
    // then.
    EXPECT_EQ(client->getState(), ClientState::DISCONNECTING);
    EXPECT_EQ(calls(Kind::Disconnect).size(), 1u);
    EXPECT_EQ(client->getDisconnectedCause(), DisconnectCause::MAINTENANCE_OR_OTHER_LOGIN);
}

TEST_F(ClientFlowTest, EncryptionFailureEndsTheConnectionWithItsMessage) {
    ASSERT_TRUE(client->connect(AuthenticationValues(), L"", kMaster, ServerType::MASTER_SERVER));
    status(1024);
    status(1049);
    EXPECT_EQ(listener.names(), (std::vector<std::string>{"connectReturn", "disconnectReturn"}));
    EXPECT_EQ(listener.calls[0].code, 1049);
    EXPECT_EQ(listener.calls[0].text, JString(L"Encryption failed to establish"));
    // Without encryption the login must not go out at all, since operation 230 carries the
    // password.
    EXPECT_EQ(script->lastOperation(230), nullptr);
}

TEST_F(ClientFlowTest, ADroppedRoomConnectionEndsInDisconnectedWithoutReconnecting) {
    toLobby();
    toRoom();
    listener.clear();
    script->clearCalls();
    // The connection drops without a leave having been asked for. After opLeaveRoom(true) the
    // client heads for the master; here it must stay disconnected, so no connect may be recorded.
    status(1025);
    EXPECT_EQ(client->getState(), ClientState::DISCONNECTED);
    EXPECT_EQ(listener.names(), (std::vector<std::string>{"disconnectReturn"}));
    EXPECT_TRUE(calls(Kind::Connect).empty());
}

TEST_F(ClientFlowTest, AnUnknownStatusIsOnlyLogged) {
    toLobby();
    listener.clear();
    status(4711);
    EXPECT_TRUE(listener.calls.empty());
    // Log lines are kept apart from the listener's calls, which is why the record can be empty
    // while the text is found.
    EXPECT_TRUE(listener.loggedContaining("received unknown status-code from server"));
}

// ----------------------------------------------------------------------------- connect details

struct PortCase {
    const wchar_t* address;
    uint8_t protocol;
    uint8_t serverType;
    // The address the transport is expected to get, port included.
    const wchar_t* connected;
};

// Converted to UTF-8 because a narrow stream does not print wide text as text.
void PrintTo(const PortCase& c, std::ostream* os) { *os << JString(c.connected).toUtf8(); }

class DefaultPortTest : public ClientFlowTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(DefaultPortTest, IsAppendedOnlyWhenTheAddressHasNoPort) {
    // SetUp has already made a TCP client. This one replaces it with the row's protocol, and the
    // recorded calls start again with the new transport.
    makeClient(GetParam().protocol);
    ASSERT_TRUE(client->connect(AuthenticationValues(), L"", GetParam().address, GetParam().serverType));
    EXPECT_EQ(calls(Kind::Connect).at(0).address, JString(GetParam().connected));
    EXPECT_EQ(client->getState(), GetParam().serverType == ServerType::NAME_SERVER
                                      ? ClientState::CONNECTING_TO_NAMESERVER
                                      : ClientState::CONNECTING_TO_MASTERSERVER);
}

// Protocol and server type choose the default port together: over UDP a master gets 5055 and a
// name server 5058, over TCP they get 4530 and 4533. The two rows with 9000 show that a given port
// wins over both.
INSTANTIATE_TEST_SUITE_P(
    Addresses, DefaultPortTest,
    ::testing::Values(
        PortCase{L"rt.example", ConnectionProtocol::Udp, ServerType::MASTER_SERVER, L"rt.example:5055"},
        PortCase{L"rt.example", ConnectionProtocol::Tcp, ServerType::MASTER_SERVER, L"rt.example:4530"},
        PortCase{L"rt.example", ConnectionProtocol::Udp, ServerType::NAME_SERVER, L"rt.example:5058"},
        PortCase{L"rt.example", ConnectionProtocol::Tcp, ServerType::NAME_SERVER, L"rt.example:4533"},
        PortCase{L"rt.example:9000", ConnectionProtocol::Udp, ServerType::MASTER_SERVER, L"rt.example:9000"},
        PortCase{L"rt.example:9000", ConnectionProtocol::Tcp, ServerType::NAME_SERVER, L"rt.example:9000"}));

TEST_F(ClientFlowTest, ARefusedConnectChangesNothing) {
    script->setConnectResult(false);
    EXPECT_FALSE(client->connect(AuthenticationValues(), L"Ann", kMaster, ServerType::MASTER_SERVER));
    // State and master address may be written only once the peer has accepted the connect. A
    // client that failed here can then still try again as if new.
    EXPECT_EQ(client->getState(), ClientState::CREATED);
    EXPECT_TRUE(client->getMasterserverAddress().isEmpty());
    pump();
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(ClientFlowTest, EveryConnectStartsFromTheGivenAuthenticationValues) {
    toLobby();
    client->disconnect();
    pump();
    ASSERT_EQ(client->getState(), ClientState::DISCONNECTED);
    // These values hold no secret. Had the client kept "feedface", it would send the short request
    // with 221 alone, as it does on the game server.
    ASSERT_TRUE(client->connect(AuthenticationValues(), L"", kMaster, ServerType::MASTER_SERVER));
    status(1024);
    status(1048);
    // No secret left from the last connection: the full login again.
    EXPECT_EQ(lastOp(230).parameters, loginTable());
}

// --------------------------------------------------------------------- operations and their states

TEST_F(ClientFlowTest, RoomOperationsAreRefusedWhereTheirStateForbidsThem) {
    toLobby();
    EXPECT_FALSE(client->opJoinLobby());
    EXPECT_TRUE(listener.loggedContaining("already in a room"));
    EXPECT_FALSE(client->opLeaveRoom());
    EXPECT_TRUE(listener.loggedContaining("no gameroom is currently joined"));
    EXPECT_FALSE(client->opSetPropertiesOfRoom(table({{s(L"x"), i(1)}})));
    EXPECT_FALSE(client->opJoinRoom(L""));  // after setting the empty name: nothing sent
    toRoom();
    // Cleared so that the empty list of operations further down proves that the refusals happen in
    // the client, before anything reaches the transport.
    script->clearCalls();
    listener.clear();
    EXPECT_FALSE(client->opJoinCreateRandomRoom(L"", 1, levelOptions()));
    EXPECT_FALSE(client->opCreateRoom(L"R2"));
    EXPECT_FALSE(client->opJoinRandomRoom());
    EXPECT_TRUE(listener.loggedContaining("already in a gameroom"));
    EXPECT_FALSE(client->opLeaveLobby());
    EXPECT_TRUE(listener.loggedContaining("lobby isn't currently joined"));
    EXPECT_FALSE(client->opLobbyStats());
    EXPECT_TRUE(listener.loggedContaining("lobby stats can't be retrieved while being inside a game room"));
    const JString friends[] = {L"ann"};
    EXPECT_FALSE(client->opFindFriends(friends, 1));
    EXPECT_TRUE(script->operations().empty());
    // Allowed inside a room, where the same call was refused in the lobby. It comes last because
    // it does send and would spoil the check for no operations.
    EXPECT_TRUE(client->opSetPropertiesOfRoom(table({{s(L"x"), i(1)}})));
}

TEST_F(ClientFlowTest, CreateRoomOnTheMasterSendsTheNameButNoCustomProperties) {
    toLobby();
    // A custom property of the player. The master's request must not carry it: there 249 holds
    // just the name, and the hat appears when the operation is repeated on the game server.
    client->getLocalPlayer().addCustomProperties(table({{s(L"hat"), s(L"red")}}));
    // The last argument names the custom properties listed for the lobby. They go to the game
    // server as key 250 inside 248, and the master's request leaves them out together with the
    // theme.
    RoomOptions options(true, true, 8, table({{s(L"theme"), s(L"beach")}}), JVector<JString>{L"theme"});
    ASSERT_TRUE(client->opCreateRoom(L"Mine", options));
    // The options set no level, and 249 inside the room properties still goes out, as 1.
    EXPECT_EQ(lastOp(227).parameters, params({{250, o(true)},
                                              {248, h(table({{b(255), b(8)}, {b(249), b(1)}}))},
                                              {241, o(true)},
                                              {232, o(true)},
                                              {255, s(L"Mine")},
                                              {249, h(table({{b(255), s(L"Ann")}}))}}))
        << text(lastOp(227).parameters);
    // The local record keeps the given options.
    MutableRoom& room = client->getCurrentlyJoinedRoom();
    EXPECT_EQ(room.getName(), JString(L"Mine"));
    EXPECT_EQ(room.getCustomProperties(), table({{s(L"theme"), s(L"beach")}}));
    EXPECT_EQ(room.getMaxPlayers(), 8);
    // The client repeats the operation by this value after the move, so it must already be set
    // when the request is sent and keep its value on the game server.
    EXPECT_EQ(client->getLastJoinType(), JoinType::CREATE_ROOM);

    // The master's empty name keeps the requested one.
    reply(227, 0, params({{230, s(kGame)}}));
    status(1024);
    status(1048);
    reply(230, 0);
    EXPECT_EQ(param(lastOp(227), 255), s(L"Mine"));
    EXPECT_EQ(param(lastOp(227), 249), h(table({{s(L"hat"), s(L"red")}, {b(255), s(L"Ann")}})));
    EXPECT_EQ(
        param(lastOp(227), 248),
        h(table({{s(L"theme"), s(L"beach")}, {b(255), b(8)}, {b(249), b(1)}, {b(250), array<JString>({L"theme"})}})));
    EXPECT_EQ(client->getLastJoinType(), JoinType::CREATE_ROOM);
}

TEST_F(ClientFlowTest, ASendThePeerRefusesLeavesRoomJoinTypeAndStateAlone) {
    toLobby();
    // Sent but not answered: the client now holds a record of room "First" and the join type for
    // it, while the state is still JOINED_LOBBY.
    ASSERT_TRUE(client->opCreateRoom(L"First"));
    script->setOpCustomResult(false);
    // The peer refuses the send, so the new room and join type must not be stored. If they were
    // written first, a late reply to the create would be taken for the wrong operation and room.
    EXPECT_FALSE(client->opJoinCreateRandomRoom(L"", 5, levelOptions()));
    EXPECT_EQ(client->getCurrentlyJoinedRoom().getName(), JString(L"First"));
    EXPECT_EQ(client->getLastJoinType(), JoinType::CREATE_ROOM);
    EXPECT_EQ(client->getState(), ClientState::JOINED_LOBBY);
}

// ------------------------------------------------------------------------------------- responses

TEST_F(ClientFlowTest, CustomOperationsPassThroughWithTheirWholeReply) {
    toLobby();
    toRoom();
    listener.clear();
    reply(1, 4, params({{1, k(2)}}), L"no phase for buying");
    ASSERT_EQ(listener.names(), (std::vector<std::string>{"customOperationReturn"}));
    // For this call the recording listener keeps the operation code in playerNr, so 1 is the
    // operation and 4 its return code. A non-zero code still goes to the same callback, not to an
    // error.
    EXPECT_EQ(listener.calls[0].playerNr, 1);
    EXPECT_EQ(listener.calls[0].code, 4);
    EXPECT_EQ(listener.calls[0].text, JString(L"no phase for buying"));
}

TEST_F(ClientFlowTest, FindFriendsPairsTheAnswersWithTheAskedNames) {
    toLobby();
    const JString names[] = {L"ann", L"bob", L"cy"};
    ASSERT_TRUE(client->opFindFriends(names, 3));
    EXPECT_FALSE(client->opFindFriends(names, 3));  // one at a time
    // No list has arrived yet, and an age of 0 stands for that.
    EXPECT_EQ(client->getFriendListAge(), 0);
    // Three online flags meet two room names, so two friends come out: ann, online and in L3-1,
    // and bob, offline. cy has a flag but no room entry and is dropped.
    reply(222, 0, params({{1, array<bool>({true, false, true})}, {2, array<JString>({L"L3-1", L""})}}));
    ASSERT_EQ(client->getFriendList().getSize(), 2);  // the shorter array decides
    EXPECT_EQ(client->getFriendList()[0].getName(), JString(L"ann"));
    EXPECT_TRUE(client->getFriendList()[0].getIsInRoom());
    EXPECT_FALSE(client->getFriendList()[1].getIsOnline());
    EXPECT_TRUE(listener.has("onFindFriendsResponse"));
    // The clock read 0 at the reply; the age still counts from a non-zero mark.
    clock->advanceMicros(250 * 1000);
    // 250 ms have passed and the mark is 1 instead of 0, so the age is 250 - 1 = 249. A mark of 0
    // would be taken for having no list.
    EXPECT_EQ(client->getFriendListAge(), 249);
    // The reply has ended the first request, so a new one is accepted.
    EXPECT_TRUE(client->opFindFriends(names, 1));
}

TEST_F(ClientFlowTest, LobbyStatsWithoutNamesInTheReplyTakeTheAskedLobbies) {
    toLobby();
    ASSERT_TRUE(
        client->opLobbyStats(JVector<LobbyStatsRequest>{LobbyStatsRequest(L"bingo", 2), LobbyStatsRequest(L"vip")}));
    // The request for two lobbies decides the size of the list, and the arrays fill it by
    // position. The peer counts hold one value, 12, and the room counts two, so the second lobby
    // gets 0 peers and 4 rooms.
    reply(221, 0, params({{229, array<int>({12})}, {228, array<int>({3, 4})}}));
    ASSERT_EQ(listener.lobbyStats.getSize(), 2);
    EXPECT_EQ(listener.lobbyStats[0].getName(), JString(L"bingo"));
    EXPECT_EQ(listener.lobbyStats[0].getType(), 2);
    EXPECT_EQ(listener.lobbyStats[0].getPeerCount(), 12);
    EXPECT_EQ(listener.lobbyStats[1].getPeerCount(), 0);  // beyond the shorter array
    EXPECT_EQ(listener.lobbyStats[1].getRoomCount(), 4);

    // A reply with names of its own is built from those instead: one name gives one entry, not two
    // as before. The empty array of types leaves the type at 0, and the single peer count is 5.
    reply(221, 0, params({{209, array<JString>({L"a"})}, {208, array<uint8_t>({})}, {229, array<int>({5})}}));
    ASSERT_EQ(listener.lobbyStats.getSize(), 1);
    EXPECT_EQ(listener.lobbyStats[0].getName(), JString(L"a"));
    EXPECT_EQ(listener.lobbyStats[0].getType(), 0);
    EXPECT_EQ(listener.lobbyStats[0].getPeerCount(), 5);
}

// ------------------------------------------------------------------------------------------ events

TEST_F(ClientFlowTest, OtherPlayersJoiningAndLeavingUpdateTheRoom) {
    toLobby();
    toRoom();
    listener.clear();
    // Key 254 is the new player's number, 249 the player's properties and 252 the numbers now in
    // the room. The name is read from byte 255 within the properties.
    script->queueEvent(255,
                       params({{254, l(3)}, {249, h(table({{b(255), s(L"Cy")}}))}, {252, array<int64_t>({1, 2, 3})}}));
    pump();
    const auto* joined = listener.last("joinRoomEventAction");
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->playerNr, 3);
    EXPECT_EQ(joined->playerNrs, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(joined->text, JString(L"Cy"));
    EXPECT_EQ(client->getCurrentlyJoinedRoom().getPlayers().getSize(), 3);

    script->queueEvent(254, params({{254, l(1)}, {233, o(false)}}));
    // Nobody in the room has number 9. The event is logged and still passed on, so two leaves are
    // reported while the list shrinks by one, from 3 to 2.
    script->queueEvent(254, params({{254, l(9)}}));
    pump();
    EXPECT_EQ(client->getCurrentlyJoinedRoom().getPlayers().getSize(), 2);
    EXPECT_EQ(client->getCurrentlyJoinedRoom().getPlayerForNumber(1), nullptr);
    EXPECT_TRUE(listener.loggedContaining("player 9 who is leaving the room, has not been found"));
    EXPECT_EQ(listener.names(),
              (std::vector<std::string>{"joinRoomEventAction", "leaveRoomEventAction", "leaveRoomEventAction"}));
}

TEST_F(ClientFlowTest, PropertyChangesGoToTheRoomOrThePlayer) {
    toLobby();
    toRoom();
    listener.clear();
    // The outer 253 is the target of the change: a player's number, or 0 for the room. The inner
    // byte 253 in the third event is a property of the room, its open flag, which the last check
    // reads.
    script->queueEvent(253, params({{253, l(1)}, {251, h(table({{s(L"hat"), s(L"blue")}}))}}));
    script->queueEvent(253, params({{253, l(1)}, {251, h(table({{b(255), s(L"Bobby")}}))}}));
    script->queueEvent(253, params({{253, l(0)}, {251, h(table({{b(253), o(false)}, {s(L"theme"), s(L"snow")}}))}}));
    pump();
    // The second report is a room change although the event was about player 1: with just the name
    // in it, no custom property remains, so it comes with an empty table. The name itself is still
    // applied.
    ASSERT_EQ(listener.names(), (std::vector<std::string>{"onPlayerPropertiesChange", "onRoomPropertiesChange",
                                                          "onRoomPropertiesChange"}));
    EXPECT_EQ(listener.calls[0].playerProperties, table({{s(L"hat"), s(L"blue")}}));
    EXPECT_TRUE(listener.calls[1].roomProperties.isEmpty());  // only well-known keys for a player
    EXPECT_EQ(listener.calls[2].roomProperties, table({{s(L"theme"), s(L"snow")}}));
    const Player* bob = client->getCurrentlyJoinedRoom().getPlayerForNumber(1);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->getName(), JString(L"Bobby"));
    EXPECT_FALSE(client->getCurrentlyJoinedRoom().getIsOpen());
}

TEST_F(ClientFlowTest, TheRoomListFollowsListAndUpdateEvents) {
    toLobby();
    // Event 230 gives the whole list and 229 the changes to it. L1-1 is marked with 251 and goes,
    // L2-1 rises from 4 to 5 players, L9-9 is marked as gone without ever being listed and is
    // passed over, and L3-1 is new and gets added even with no properties.
    script->queueEvent(230, params({{222, h(table({{s(L"L1-1"), h(table({{b(255), b(20)}}))},
                                                   {s(L"L2-1"), h(table({{b(252), b(4)}}))}}))}}));
    script->queueEvent(229, params({{222, h(table({{s(L"L1-1"), h(table({{b(251), o(true)}}))},
                                                   {s(L"L2-1"), h(table({{b(252), b(5)}}))},
                                                   {s(L"L9-9"), h(table({{b(251), o(true)}}))},
                                                   {s(L"L3-1"), h(Hashtable())}}))}}));
    listener.clear();
    pump();
    ASSERT_EQ(client->getRoomNameList(), (JVector<JString>{L"L2-1", L"L3-1"}));
    EXPECT_EQ(client->getRoomList()[0]->getName(), JString(L"L2-1"));
    EXPECT_EQ(client->getRoomList()[0]->getPlayerCount(), 5);
    // Each event is reported once, however many rooms it touches.
    EXPECT_EQ(listener.names(), (std::vector<std::string>{"onRoomListUpdate", "onRoomListUpdate"}));
}

TEST_F(ClientFlowTest, AppStatsAndCustomEvents) {
    toLobby();
    EXPECT_EQ(client->getCountPlayersOnline(), 0);
    listener.clear();
    // Key 229 counts the players in games, 228 the games and 227 the players on the master. The
    // number online is not sent but added up: 40 + 2 = 42.
    script->queueEvent(226, params({{229, i(40)}, {228, i(3)}, {227, i(2)}}));
    script->queueEvent(101, params({{254, l(-1)}, {245, h(table({{b(51), k(5)}}))}}));
    // No key 245 here, so the content has to arrive as a null object instead of the content of the
    // event before.
    script->queueEvent(102, params({{254, i(-1)}}));
    pump();
    EXPECT_EQ(client->getCountPlayersIngame(), 40);
    EXPECT_EQ(client->getCountGamesRunning(), 3);
    EXPECT_EQ(client->getCountPlayersOnline(), 42);
    ASSERT_EQ(listener.names(),
              (std::vector<std::string>{"onAppStatsUpdate", "customEventAction", "customEventAction"}));
    EXPECT_EQ(listener.calls[1].playerNr, -1);
    EXPECT_EQ(listener.calls[1].content, h(table({{b(51), k(5)}})));
    EXPECT_EQ(listener.calls[2].playerNr, 0);  // a sender of another kind reads as 0
    EXPECT_TRUE(listener.calls[2].content.isNull());
}

// --------------------------------------------------------------------------------- name server

TEST_F(ClientFlowTest, TheNameServerRoadAuthenticatesForTheFirstRegionAndMovesToItsMaster) {
    ASSERT_TRUE(client->connect(AuthenticationValues(), L"", L"ns.example", ServerType::NAME_SERVER));
    status(1024);
    EXPECT_EQ(client->getState(), ClientState::CONNECTED_TO_NAMESERVER);
    status(1048);
    // On a name server the encryption leads to operation 220, the request for the regions, instead
    // of the login. It holds the application name alone.
    EXPECT_EQ(lastOp(220).parameters, params({{224, s(L"BingoBlitz")}}));
    EXPECT_TRUE(lastOp(220).encrypt);
    // The two arrays belong together by position, region 206 with address 230. The default mode
    // takes the first region without any ping.
    reply(220, 0,
          params({{206, array<JString>({L"eu", L"us"})}, {230, array<JString>({L"eu.example", L"us.example"})}}));
    const auto& auth = lastOp(230);
    EXPECT_EQ(param(auth, 206), s(L"eu"));
    EXPECT_FALSE(auth.parameters.contains(221));  // no login on the name server
    // This reply names the master to go to. The client must use this address and not "eu.example"
    // from the region list.
    reply(230, 0, params({{230, s(L"eu-master.example:5055")}}));
    EXPECT_EQ(client->getState(), ClientState::CONNECTING_TO_MASTERSERVER);
    EXPECT_EQ(calls(Kind::Connect).back().address, JString(L"eu-master.example:5055"));
}

TEST_F(ClientFlowTest, AnEmptyRegionListEndsTheConnectionWithAnError) {
    ASSERT_TRUE(client->connect(AuthenticationValues(), L"", L"ns.example", ServerType::NAME_SERVER));
    status(1024);
    status(1048);
    // The server reports success but sends no regions. The -1 checked below is therefore the
    // client's own code, not one from the reply.
    reply(220, 0);
    EXPECT_EQ(listener.names(), (std::vector<std::string>{"connectReturn", "disconnectReturn"}));
    EXPECT_EQ(listener.calls[0].code, -1);
}

TEST_F(ClientFlowTest, BestRegionAveragesThePingsAndTakesTheFirstOnATie) {
    makeClient(ConnectionProtocol::Udp, RegionSelectionMode::BEST);
    ASSERT_TRUE(client->connect(AuthenticationValues(), L"", L"ns.example", ServerType::NAME_SERVER));
    status(1024);
    status(1048);
    reply(220, 0,
          params({{206, array<JString>({L"eu", L"us", L"asia"})},
                  {230, array<JString>({L"eu.example", L"us.example", L"asia.example"})}}));
    // One call per region asks for five pings at once; their results come back one by one.
    ASSERT_EQ(calls(Kind::PingServer).size(), 3u);
    EXPECT_EQ(calls(Kind::PingServer)[0].pingAttempts, 5u);
    // The sums are 260, 261 and 460, so the averages over five pings are 52, 52.2 and 92. The
    // average is a whole number, which cuts 52.2 to 52 and makes eu and us equal.
    const unsigned int eu[] = {50, 52, 51, 53, 54}, us[] = {40, 60, 50, 55, 56}, asia[] = {90, 91, 92, 93, 94};
    // The results are mixed between the regions on purpose of the check: they have to be collected
    // by address, not in the order of arrival.
    for (int n = 0; n < 5; ++n) {
        script->queuePingResult(L"eu.example", eu[n]);
        script->queuePingResult(L"us.example", us[n]);
        script->queuePingResult(L"asia.example", asia[n]);
    }
    pump();
    EXPECT_EQ(client->getRegionWithBestPing(), JString(L"eu"));  // 52 against 52: the first wins
    // The end of the measurement leads straight to the authentication, with no call from the test.
    EXPECT_EQ(param(lastOp(230), 206), s(L"eu"));
}

TEST_F(ClientFlowTest, AMeasurementOfNoPingsTakesOnePingPerRegion) {
    makeClient(ConnectionProtocol::Udp, RegionSelectionMode::BEST);
    ASSERT_TRUE(client->connect(AuthenticationValues(), L"", L"ns.example", ServerType::NAME_SERVER));
    status(1024);
    status(1048);
    reply(220, 0,
          params({{206, array<JString>({L"eu", L"us"})}, {230, array<JString>({L"eu.example", L"us.example"})}}));
    // The region list has already started a measurement that nobody answers. Its calls are
    // dropped, so the counts below belong to the second one.
    script->clearCalls();
    // 0 is raised to 1, since an average needs at least one result.
    client->pingBestRegion(0);
    ASSERT_EQ(calls(Kind::PingServer).size(), 2u);
    EXPECT_EQ(calls(Kind::PingServer)[0].pingAttempts, 1u);
    script->queuePingResult(L"eu.example", 80);
    script->queuePingResult(L"us.example", 20);
    // One result for each region completes this measurement, which shows that it has replaced the
    // unanswered one with its five pings. us wins with 20 against 80, although eu stands first in
    // the list.
    pump();
    EXPECT_EQ(client->getRegionWithBestPing(), JString(L"us"));
}

}  // namespace
