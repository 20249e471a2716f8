// The room client against the realtime server stand-in over TCP and UDP on loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientLoopbackFixture.h"

using namespace ExitGames::LoadBalancing;
using namespace nettest;
using ExitGames::Photon::ConnectionProtocol;
using servers::rt::Role;

namespace {

// Each test below runs once per transport, and transportName gives the suffix, such as Tcp.
INSTANTIATE_TEST_SUITE_P(BothTransports, ClientLoopbackTest,
                         ::testing::Values(ConnectionProtocol::Tcp, ConnectionProtocol::Udp), transportName);

TEST_P(ClientLoopbackTest, ConnectsAndAuthenticatesEncryptedIntoTheLobby) {
    toLobby();
    // The whole list is compared, so an extra or reordered callback fails too. The secret has to
    // arrive before the connect result.
    EXPECT_EQ(listener.names(), (std::vector<std::string>{"onSecretReceival", "connectReturn"}));
    EXPECT_EQ(listener.last("connectReturn")->code, 0);
    EXPECT_EQ(client->getUserID().toUtf8(), std::to_string(ann.account.id));
    EXPECT_EQ(client->getLocalPlayer().getName(), JString(L"Ann"));
    EXPECT_EQ(client->getAuthenticationValues().getSecret().length(), 32);

    const auto recorded = server->recorded(Role::Master);
    // Exactly two operations reach the master: the login (230), then the lobby join (229). The
    // ASSERT on the size guards the indexing below.
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].method, "230");
    EXPECT_TRUE(recorded[0].encrypted);
    EXPECT_NE(recorded[0].path.find("BingoBlitz"), std::string::npos);
    EXPECT_EQ(recorded[1].method, "229");
}

TEST_P(ClientLoopbackTest, JoinsARoomOfALevelAndLeavesBackToTheLobby) {
    toLobby();
    // Drops the callbacks of the connect phase, so that later checks see only what the join
    // causes.
    listener.clear();
    ASSERT_TRUE(client->opJoinCreateRandomRoom(L"", 12, levelOptions(3, L"7_2")));
    ASSERT_TRUE(reach(ClientState::JOINED)) << "state " << client->getState();

    const auto* joined = listener.last("joinCreateRandomRoomReturn");
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->code, 0);
    EXPECT_EQ(joined->playerNr, 1);
    MutableRoom& room = client->getCurrentlyJoinedRoom();
    // The server builds the name from the level: level 3 gives L3-1 for the first room.
    EXPECT_EQ(room.getName(), JString(L"L3-1"));
    EXPECT_EQ(room.getLevel(), 3);
    EXPECT_EQ(room.getABTestInfo(), JString(L"7_2"));
    EXPECT_EQ(room.getPlayers().getSize(), 1);

    // The game server saw only the secret, encrypted, then operation 100 for the named room.
    const auto onGame = server->recorded(Role::Game);
    ASSERT_EQ(onGame.size(), 2u);
    EXPECT_EQ(onGame[0].method, "230");
    EXPECT_TRUE(onGame[0].encrypted);
    EXPECT_EQ(onGame[0].path.find("BingoBlitz"), std::string::npos);
    EXPECT_EQ(onGame[1].method, "100");
    EXPECT_NE(onGame[1].path.find("L3-1"), std::string::npos);
    ASSERT_EQ(server->rooms().size(), 1u);
    EXPECT_EQ(server->rooms()[0].members.size(), 1u);

    // This also ends the life of the joined pointer above, which points into the recorded calls.
    listener.clear();
    ASSERT_TRUE(client->opLeaveRoom());
    ASSERT_TRUE(reach(ClientState::JOINED_LOBBY)) << "state " << client->getState();
    EXPECT_EQ(listener.last("leaveRoomReturn")->code, 0);
    // Going back to the lobby is reported by leaveRoomReturn alone. A second connectReturn would
    // look to the game like a fresh connect.
    EXPECT_FALSE(listener.has("connectReturn"));
    // The server may drop the empty room some rounds after the client is back in the lobby, so
    // this is awaited rather than checked at once.
    EXPECT_TRUE(pump([&] { return server->rooms().empty(); }));
}

TEST_P(ClientLoopbackTest, AnotherPlayerInTheRoomIsAnnounced) {
    toLobby();
    ASSERT_TRUE(client->opJoinCreateRandomRoom(L"", 12, levelOptions(5, L"")));
    ASSERT_TRUE(reach(ClientState::JOINED));

    // A second player, as a guest with a client of its own.
    RecordingClientListener otherListener;
    auto other = std::make_unique<Client>(otherListener, RealtimeSettings::getApplicationID(), L"2.1", GetParam());
    other->setApplicationInfo(L"BingoBlitz", L"2.1", L"Android");
    other->setClientDeviceID(L"0");
    ASSERT_TRUE(other->connect(AuthenticationValues(), L"", RealtimeSettings::getMasterServerAddress(),
                               ServerType::MASTER_SERVER));
    // Both clients must be serviced in the same rounds. The fixture's pump covers only its own
    // client, so the second is handed over as an extra.
    auto both = [&](const std::function<bool()>& done) { return pump(done, 5000, {other.get()}); };
    ASSERT_TRUE(both([&] { return other->getState() == ClientState::JOINED_LOBBY; }));
    // Asks for the same level, 5, and so lands in the first player's room. The differing second
    // argument, 1 against 12, does not keep them apart.
    ASSERT_TRUE(other->opJoinCreateRandomRoom(L"", 1, levelOptions(5, L"")));
    // The two halves arrive on different clients and in no fixed order, so the wait needs both
    // before the counts are compared.
    ASSERT_TRUE(both([&] { return other->getState() == ClientState::JOINED && listener.has("joinRoomEventAction"); }));
    EXPECT_EQ(listener.last("joinRoomEventAction")->playerNr, 2);
    EXPECT_EQ(client->getCurrentlyJoinedRoom().getPlayers().getSize(), 2);
    EXPECT_EQ(other->getCurrentlyJoinedRoom().getPlayers().getSize(), 2);

    ASSERT_TRUE(other->opLeaveRoom());
    // Waits for the event on the remaining client. The leaving client's own state would not show
    // that the other one has been told.
    ASSERT_TRUE(both([&] { return listener.has("leaveRoomEventAction"); }));
    EXPECT_EQ(client->getCurrentlyJoinedRoom().getPlayers().getSize(), 1);
}

TEST_P(ClientLoopbackTest, AnErrorOnTheGameServerComesBackInTheLobby) {
    toLobby();
    listener.clear();
    // Makes the game server answer operation 100 with this code and text. The master is untouched,
    // so the client gets through the first half of the join and fails only in the second.
    server->faults().answer(Role::Game, 100, 32758, "room closed");
    ASSERT_TRUE(client->opJoinCreateRandomRoom(L"", 12, levelOptions(3, L"")));
    // Waits for the callback and not for a state, because JOINED_LOBBY is also the state the
    // request started from. The state check after it shows that the client was already back when
    // it reported the error.
    ASSERT_TRUE(pump([&] { return listener.has("joinCreateRandomRoomReturn"); })) << "state " << client->getState();
    EXPECT_EQ(client->getState(), ClientState::JOINED_LOBBY);
    const auto* result = listener.last("joinCreateRandomRoomReturn");
    EXPECT_EQ(result->code, 32758);
    EXPECT_EQ(result->text, JString(L"room closed"));
}

TEST_P(ClientLoopbackTest, ReconnectsAfterAKickForMaintenance) {
    toLobby();
    listener.clear();
    ASSERT_TRUE(server->kickPlayer(std::to_string(ann.account.id), 4));
    ASSERT_TRUE(reach(ClientState::DISCONNECTED)) << "state " << client->getState();
    // The error comes before the disconnect, and nothing else is reported. This order is what
    // allows calls[0] to be read as the error below.
    EXPECT_EQ(listener.names(), (std::vector<std::string>{"connectionErrorReturn", "disconnectReturn"}));
    EXPECT_EQ(listener.calls[0].code, 1043);
    EXPECT_EQ(client->getDisconnectedCause(), DisconnectCause::MAINTENANCE_OR_OTHER_LOGIN);

    listener.clear();
    // The same client object is connected again, without building a new one.
    toLobby();
    EXPECT_EQ(listener.last("connectReturn")->code, 0);
    // The new connection logged in afresh: the full login went to the master again.
    const auto recorded = server->recorded(Role::Master);
    ASSERT_GE(recorded.size(), 2u);
    // The server's record still holds the first connection, so the entries are counted from the
    // end: the last is the lobby join (229) and the one before it is the login (230).
    const servers::Recorded& authentication = recorded[recorded.size() - 2];
    EXPECT_EQ(authentication.method, "230");
    EXPECT_NE(authentication.path.find("BingoBlitz"), std::string::npos) << authentication.path;
}

TEST_P(ClientLoopbackTest, TheSameLoginOnAnotherDeviceEndsThisConnectionWith1043) {
    toLobby();
    RecordingClientListener otherListener;
    // makeClient gives the second client the same account id and pass code, which is what sets it
    // against the first.
    auto other = makeClient(otherListener);
    ASSERT_TRUE(other->connect(AuthenticationValues(), L"", RealtimeSettings::getMasterServerAddress(),
                               ServerType::MASTER_SERVER));
    // The result is not asserted here. The separate checks below tell which of the two clients
    // failed to reach its state.
    pump(
        [&] {
            return client->getState() == ClientState::DISCONNECTED && other->getState() == ClientState::JOINED_LOBBY;
        },
        5000, {other.get()});
    EXPECT_EQ(client->getState(), ClientState::DISCONNECTED);
    EXPECT_EQ(listener.last("connectionErrorReturn")->code, 1043);
    EXPECT_EQ(other->getState(), ClientState::JOINED_LOBBY);
}

TEST_P(ClientLoopbackTest, AWrongApplicationIdIsTurnedAwayAtConnect) {
    RecordingClientListener otherListener;
    // Built by hand because makeClient takes the application id from the settings. Only the id
    // differs from what the server accepts; the version 2.1 matches.
    Client stranger(otherListener, L"other-app", L"2.1", GetParam());
    ASSERT_TRUE(stranger.connect(AuthenticationValues(), L"", RealtimeSettings::getMasterServerAddress(),
                                 ServerType::MASTER_SERVER));
    pump([&] { return stranger.getState() == ClientState::DISCONNECTED; }, 5000, {&stranger});
    EXPECT_EQ(stranger.getState(), ClientState::DISCONNECTED);
    // A refusal of the application has its own code, 1042, and its own cause, apart from the 1043
    // of a kick or a second login.
    EXPECT_EQ(otherListener.last("connectionErrorReturn")->code, 1042);
    EXPECT_EQ(stranger.getDisconnectedCause(), DisconnectCause::DISCONNECT_BY_SERVER_LOGIC);
}

}  // namespace
