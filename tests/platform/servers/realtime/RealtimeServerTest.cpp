// The realtime server's master and game roles, driven by raw SDK peers on loopback.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "RealtimeServerFixture.h"

using namespace rtservertest;
using ExitGames::Common::Hashtable;
using ExitGames::Common::JString;
using ExitGames::Common::TypedValue;
using ExitGames::Photon::ConnectionProtocol;
using ExitGames::Photon::OperationEvent;

namespace {

// Checks the path of a player through the two roles: authenticate on the master, get matched to a
// room, present the secret to the game role, enter, play and leave. Refusals, fault hooks and room
// modules are tested around that path. Tests on the base fixture run over both transports; those
// on the derived suites run over TCP only. Results are read from the answers, from the status
// codes and events the listeners recorded, and from the server's own room list and request
// records.
INSTANTIATE_TEST_SUITE_P(BothTransports, RealtimeServerTest,
                         ::testing::Values(ConnectionProtocol::Tcp, ConnectionProtocol::Udp), protocolName);

// A suite of its own, because googletest applies parameters per suite: tests declared on the base
// fixture would run over UDP as well.
class TcpServerTest : public RealtimeServerTest {};
INSTANTIATE_TEST_SUITE_P(Tcp, TcpServerTest, ::testing::Values(ConnectionProtocol::Tcp), protocolName);

// ------------------------------------------------------------------------------ authenticate

TEST_P(RealtimeServerTest, ALoginOnTheMasterGetsASecretBoundToThePlayer) {
    TestPeer& p = connect(Role::Master);
    // A plain disconnect would also end the wait in connect, so encryption is confirmed here
    // before the login relies on it.
    ASSERT_TRUE(p.listener.hasStatus(1048));
    const OperationResponse reply = call(p, 230, annLogin());
    EXPECT_EQ(reply.returnCode(), 0) << reply.debugMessage().toUtf8();
    const std::string secret = secretOf(reply).toUtf8();
    // The secret is 32 characters of lower-case hexadecimal; the next check fails on a character
    // outside that set.
    EXPECT_EQ(secret.size(), 32u);
    EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(TypedValue<JString>(reply.parameter(225)).value().toUtf8(), std::to_string(ann.account.id));
    EXPECT_EQ(TypedValue<JString>(reply.parameter(200)).value(), JString(L"Ann"));

    // The record shows the request encrypted and never the pass code.
    const auto recorded = server->recorded(Role::Master);
    // Only the login has been sent to the master so far, so its record is the first and only one.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "230");
    EXPECT_TRUE(recorded[0].encrypted);
    EXPECT_EQ(recorded[0].path.find(ann.account.passCode), std::string::npos);

    // The game server takes the secret alone.
    TestPeer& game = connect(Role::Game);
    // No user id or version goes along: the name that comes back shows that the secret alone leads
    // to the player.
    const OperationResponse onGame = call(game, 230, secretParameters(JString(secret.c_str())));
    EXPECT_EQ(onGame.returnCode(), 0);
    EXPECT_EQ(TypedValue<JString>(onGame.parameter(200)).value(), JString(L"Ann"));
}

// The parameters are built by a function because the player's id and pass code exist only once
// SetUp has created the account, while the table is made without a fixture.
struct RefusalCase {
    const char* name;
    std::function<ParameterTable(const servers::Player&)> parameters;
    int16_t returnCode;
};

std::vector<RefusalCase> refusalCases() {
    // Captured by copy in the lambdas below, which outlive this function inside the returned
    // vector.
    auto id = [](const servers::Player& p) { return std::to_string(p.account.id); };
    return {
        {"VersionNotAccepted",
         [=](const servers::Player& p) {
             return RealtimeServerTest::loginParameters(id(p), p.account.passCode, L"1.0");
         },
         32767},
        {"WrongPassCode",
         [=](const servers::Player& p) {
             return RealtimeServerTest::loginParameters(id(p), "00000000000000000000000000000000");
         },
         32755},
        {"UnknownAccount",
         [](const servers::Player& p) { return RealtimeServerTest::loginParameters("999", p.account.passCode); },
         32755},
        {"UserWithoutPassword",
         [=](const servers::Player& p) { return RealtimeServerTest::loginParameters(id(p), ""); }, 32755},
        {"NoDeviceId",
         [=](const servers::Player& p) {
             return RealtimeServerTest::loginParameters(id(p), p.account.passCode, L"2.1", nullptr);
         },
         32755},
        {"DeviceIdNotANumber",
         [=](const servers::Player& p) {
             // The text starts with a digit, so reading just the leading number would accept it as
             // 7. The whole value has to be numeric.
             return RealtimeServerTest::loginParameters(id(p), p.account.passCode, L"2.1", L"7; rm");
         },
         32755},
        {"UnknownSecret",
         [](const servers::Player&) {
             // Has the form of a real secret, 32 hexadecimal characters, but was not issued by the
             // server.
             return RealtimeServerTest::secretParameters(L"0123456789abcdef0123456789abcdef");
         },
         32755},
    };
}

class AuthenticateRefusals : public RealtimeServerTest {};
INSTANTIATE_TEST_SUITE_P(Tcp, AuthenticateRefusals, ::testing::Values(ConnectionProtocol::Tcp), protocolName);

TEST_P(AuthenticateRefusals, EachBadLoginGetsItsCode) {
    for (const RefusalCase& c : refusalCases()) {
        SCOPED_TRACE(c.name);
        // A new connection per case, so an earlier attempt cannot influence the next. The lobby
        // request that follows uses the same connection to show that the refusal left it
        // unauthenticated.
        TestPeer& p = connect(Role::Master);
        const OperationResponse reply = call(p, 230, c.parameters(ann));
        EXPECT_EQ(reply.returnCode(), c.returnCode);
        EXPECT_FALSE(reply.parameters().contains(221));
        // Still not authenticated: the lobby is refused.
        EXPECT_EQ(call(p, 229, ParameterTable()).returnCode(), -3);
    }
}

TEST_P(AuthenticateRefusals, AnotherApplicationIdIsRefusedAtConnect) {
    TestPeer& p = connect(Role::Master, "someotherapp");
    EXPECT_TRUE(p.listener.hasStatus(1042));
    EXPECT_TRUE(p.listener.hasStatus(1025));
    // The connected status never appeared, so the refusal came during the connect and not after
    // it.
    EXPECT_FALSE(p.listener.hasStatus(1024));
    // The id with its dashes is not the connect id either.
    TestPeer& q = connect(Role::Game, kAppId);
    EXPECT_TRUE(q.listener.hasStatus(1042));
}

TEST_P(AuthenticateRefusals, ASecretOpensTheServersForTenMinutesOnly) {
    JString secret;
    {
        TestPeer& p = connect(Role::Master);
        secret = secretOf(call(p, 230, annLogin()));
        // The login's connection is closed, and a few rounds let the server notice, before time is
        // moved forward.
        p.peer->disconnect();
        pumpRounds(5);
    }
    // One second more than the 600 seconds a secret lasts.
    clock->advance(601);
    TestPeer& game = connect(Role::Game);
    const OperationResponse reply = call(game, 230, secretParameters(secret));
    EXPECT_EQ(reply.returnCode(), 32755);
}

TEST_P(AuthenticateRefusals, TheGameServerTakesNoGuests) {
    TestPeer& game = connect(Role::Game);
    // The same parameters are accepted on the master. The game role wants a secret, and a guest
    // login carries none.
    EXPECT_EQ(call(game, 230, guestLogin()).returnCode(), 32755);
}

TEST_P(RealtimeServerTest, TheSameLoginElsewhereKicksTheOlderConnectionWithReason4) {
    TestPeer& first = connect(Role::Master);
    ASSERT_EQ(call(first, 230, annLogin()).returnCode(), 0);
    TestPeer& second = connect(Role::Master);
    ASSERT_EQ(call(second, 230, annLogin()).returnCode(), 0);
    // The older peer must be pumped until it hears of the disconnect. Its reason status can then
    // be checked, and the newer peer must not have received one.
    ASSERT_TRUE(pump([&] { return first.listener.hasStatus(1025); }));
    EXPECT_TRUE(first.listener.hasStatus(1043));
    EXPECT_FALSE(second.listener.hasStatus(1043));
}

// ---------------------------------------------------------------------------- operation 100

TEST_P(TcpServerTest, TheMasterFillsARoomOfTheLevelAndTagBeforeMakingAnother) {
    // Level 3 rooms hold two players.
    EXPECT_EQ(matchedRoom(3, L""), JString(L"L3-1"));
    EXPECT_EQ(matchedRoom(3, L""), JString(L"L3-1"));
    EXPECT_EQ(matchedRoom(3, L"7_2"), JString(L"L3-2"));  // another tag, another room
    EXPECT_EQ(matchedRoom(3, L""), JString(L"L3-3"));     // L3-1 is full
    EXPECT_EQ(matchedRoom(5, L""), JString(L"L5-1"));
    EXPECT_EQ(matchedRoom(3, L"7_2"), JString(L"L3-2"));

    TestPeer& p = connect(Role::Master);
    call(p, 230, guestLogin());
    // Level 99 is not in the configuration, and a request without parameters names no level. Both
    // get the same code and neither adds a room to the four counted below.
    const OperationResponse reply = call(p, 100, matchParameters(99));
    EXPECT_EQ(reply.returnCode(), 32758);
    const OperationResponse missing = call(p, 100, ParameterTable());
    EXPECT_EQ(missing.returnCode(), 32758);

    const auto rooms = server->rooms();
    // L3-1, L3-2, L3-3 and L5-1. The indexes below rely on that order: the first room is full with
    // 2 reservations and the second carries the tag.
    ASSERT_EQ(rooms.size(), 4u);
    EXPECT_EQ(rooms[0].reservations, 2);
    EXPECT_EQ(rooms[1].info.tag, "7_2");
}

TEST_P(TcpServerTest, TheMasterAnswersTheGameServersAddress) {
    TestPeer& p = connect(Role::Master);
    call(p, 230, guestLogin());
    const OperationResponse reply = call(p, 100, matchParameters(5));
    // Parameter 230 of the answer tells the client where to connect next, and it must equal the
    // address the game role listens on.
    EXPECT_EQ(TypedValue<JString>(reply.parameter(230)).value().toUtf8(), server->gameAddress());
}

TEST_P(TcpServerTest, ReservationsLapseAndTheirRoomGoes) {
    // The guest is matched but never goes on to the game server, so the room exists only through
    // its reservation.
    matchedRoom(3, L"");
    ASSERT_EQ(server->rooms().size(), 1u);
    clock->advance(31);
    // One step of the server is enough once 31 seconds have passed; the peers are not serviced in
    // between.
    server->step(0);
    EXPECT_TRUE(server->rooms().empty());
}

// ------------------------------------------------------------------------------ game rooms

TEST_P(RealtimeServerTest, PlayersEnterTheRoomAndHearOfEachOther) {
    JString secretA, secretB;
    const JString room = matchedRoom(3, L"7_2", &secretA);
    // The room name is ignored: with the same level and tag and one of two places left, the second
    // guest lands in the same room.
    matchedRoom(3, L"7_2", &secretB);

    TestPeer& a = connect(Role::Game);
    ASSERT_EQ(call(a, 230, secretParameters(secretA)).returnCode(), 0);
    const OperationResponse enteredA = call(a, 100, enterParameters(room));
    ASSERT_EQ(enteredA.returnCode(), 0) << enteredA.debugMessage().toUtf8();
    // Players are numbered in order of entry: the first gets 1 here and the second gets 2 below.
    EXPECT_EQ(TypedValue<int64_t>(enteredA.parameter(254)).value(), 1);
    const Hashtable roomProps = TypedValue<Hashtable>(enteredA.parameter(248)).value();
    EXPECT_EQ(TypedValue<uint8_t>(roomProps.getValue(static_cast<uint8_t>(249))).value(), 3);
    EXPECT_EQ(TypedValue<JString>(roomProps.getValue(static_cast<uint8_t>(247))).value(), JString(L"7_2"));
    // Key 255 holds the room's capacity, 2 for level 3. Keys 249 and 247 repeat the level and the
    // tag the match asked for.
    EXPECT_EQ(TypedValue<uint8_t>(roomProps.getValue(static_cast<uint8_t>(255))).value(), 2);
    EXPECT_TRUE(TypedValue<bool>(roomProps.getValue(static_cast<uint8_t>(253))).value());

    TestPeer& b = connect(Role::Game);
    ASSERT_EQ(call(b, 230, secretParameters(secretB)).returnCode(), 0);
    const OperationResponse enteredB = call(b, 100, enterParameters(room));
    EXPECT_EQ(TypedValue<int64_t>(enteredB.parameter(254)).value(), 2);
    const Hashtable players = TypedValue<Hashtable>(enteredB.parameter(249)).value();
    // The table is keyed by player number and includes the newcomer as well as the player already
    // present.
    EXPECT_EQ(players.getSize(), 2);
    EXPECT_TRUE(players.contains(static_cast<int32_t>(1)));
    EXPECT_TRUE(players.contains(static_cast<int32_t>(2)));

    // A single event shows that the first player was not told of its own entry, only of the second
    // one's.
    ASSERT_TRUE(pump([&] { return a.listener.events().size() == 1; }));
    const OperationEvent joined = a.listener.events()[0];
    EXPECT_EQ(joined.code(), 255);
    EXPECT_EQ(TypedValue<int64_t>(joined.parameter(254)).value(), 2);
    // Parameter 252 lists the numbers present after the entry, while 254 names the player who
    // caused the event.
    EXPECT_EQ(TypedValue<int64_t*>(joined.parameter(252)).value(), (std::vector<int64_t>{1, 2}));
    EXPECT_TRUE(b.listener.events().empty());

    // Leaving: an answer (with a fresh secret for the way back) and an event for the other.
    const OperationResponse left = call(b, 254, ParameterTable());
    EXPECT_EQ(left.returnCode(), 0);
    // Only the length is checked here: the answer to leaving has to bring a secret of the usual 32
    // characters.
    EXPECT_EQ(secretOf(left).length(), 32);
    ASSERT_TRUE(pump([&] { return a.listener.events().size() == 2; }));
    EXPECT_EQ(a.listener.events()[1].code(), 254);
    EXPECT_EQ(TypedValue<int64_t>(a.listener.events()[1].parameter(254)).value(), 2);
    EXPECT_EQ(server->rooms().at(0).members.size(), 1u);

    // A dropped connection leaves the room too; the empty room goes.
    a.peer->disconnect();
    ASSERT_TRUE(pump([&] { return server->rooms().empty(); }));
}

TEST_P(TcpServerTest, TheGameServerRefusesWhatItCannotDo) {
    JString secret;
    const JString room = matchedRoom(5, L"", &secret);
    TestPeer& g = connect(Role::Game);
    // The checks walk through the states of a connection, and their order matters. Code -3 means
    // the request does not fit the current state: before the login, before entering a room, and on
    // entering twice. An unknown room gives 32758.
    EXPECT_EQ(call(g, 100, enterParameters(room)).returnCode(), -3);  // not authenticated
    ASSERT_EQ(call(g, 230, secretParameters(secret)).returnCode(), 0);
    EXPECT_EQ(call(g, 254, ParameterTable()).returnCode(), -3);  // not in a room
    EXPECT_EQ(call(g, 100, enterParameters(L"L5-77")).returnCode(), 32758);
    ASSERT_EQ(call(g, 100, enterParameters(room)).returnCode(), 0);
    EXPECT_EQ(call(g, 100, enterParameters(room)).returnCode(), -3);  // already in it
    const OperationResponse buy = call(g, 1, ParameterTable());       // no round module yet
    EXPECT_EQ(buy.returnCode(), -2);
    EXPECT_EQ(buy.debugMessage(), JString(L"operation not supported"));

    TestPeer& m = connect(Role::Master);
    call(m, 230, guestLogin());
    // Operations the master does not serve get -2. That includes 254, which the game role does
    // handle.
    for (uint8_t code : {uint8_t(226), uint8_t(227), uint8_t(225), uint8_t(253), uint8_t(254)})
        EXPECT_EQ(call(m, code, ParameterTable()).returnCode(), -2) << int(code);
}

TEST_P(TcpServerTest, AFullRoomRefusesAPlayerWithoutAPlace) {
    JString a, b, c;
    const JString room = matchedRoom(3, L"", &a);
    matchedRoom(3, L"", &b);
    matchedRoom(3, L"", &c);  // goes to L3-2: L3-1 is taken by the two places
    TestPeer& g = connect(Role::Game);
    // The third guest is valid and holds a place, but in L3-2. Nobody has entered L3-1 yet, still
    // its two reservations count as taken and the guest is turned away with 32765.
    ASSERT_EQ(call(g, 230, secretParameters(c)).returnCode(), 0);
    EXPECT_EQ(call(g, 100, enterParameters(room)).returnCode(), 32765);
}

// ------------------------------------------------------------------------------ fault hooks

TEST_P(RealtimeServerTest, FaultsAnswerWithACodeStaySilentOrKick) {
    // Set before the peer connects and used up by its first login; the second login on the same
    // connection succeeds.
    server->faults().answer(Role::Master, 230, 32757, "full");
    TestPeer& p = connect(Role::Master);
    const OperationResponse forced = call(p, 230, annLogin());
    EXPECT_EQ(forced.returnCode(), 32757);
    EXPECT_EQ(forced.debugMessage(), JString(L"full"));
    EXPECT_EQ(call(p, 230, annLogin()).returnCode(), 0);  // one-shot

    server->faults().silence(Role::Master, 229);
    // Sent without call, which would record a failure when no answer arrives.
    ASSERT_TRUE(p.peer->opCustom(OperationRequest(229), true));
    pumpRounds(200);
    // Still the two login answers from above, so the silenced request added none. The next request
    // to the same operation is answered again.
    EXPECT_EQ(p.listener.responses().size(), 2u);
    EXPECT_EQ(call(p, 229, ParameterTable()).returnCode(), 0);

    // Reason 4 shows up at the peer as status 1043, the same status a login elsewhere causes.
    server->faults().kickOn(Role::Master, 100, 4);
    ASSERT_TRUE(p.peer->opCustom(OperationRequest(100, matchParameters(5)), true));
    ASSERT_TRUE(pump([&] { return p.listener.hasStatus(1025); }));
    EXPECT_TRUE(p.listener.hasStatus(1043));
}

TEST_P(RealtimeServerTest, KickingAPlayerEndsEachOfItsConnections) {
    TestPeer& p = connect(Role::Master);
    ASSERT_EQ(call(p, 230, annLogin()).returnCode(), 0);
    // Reason 2 arrives as status 1041, unlike reason 4 elsewhere in these tests. The return value
    // tells whether a connection of that player was found.
    EXPECT_TRUE(server->kickPlayer(std::to_string(ann.account.id), 2));
    ASSERT_TRUE(pump([&] { return p.listener.hasStatus(1025); }));
    EXPECT_TRUE(p.listener.hasStatus(1041));
    EXPECT_FALSE(server->kickPlayer("424242", 4));
}

// ----------------------------------------------------------------------------- room modules

class CountingModule : public servers::rt::RoomModule {
public:
    // Kept outside the module because the server owns the modules it gets from the factory. The
    // test can then still read the figures after the room is gone.
    struct Counts {
        int entered = 0;
        int left = 0;
        int requests = 0;
    };
    // Stores a reference, so the counts have to outlive the calls made to the module.
    explicit CountingModule(Counts& counts) : counts_(counts) {}
    void onEnter(servers::rt::RoomContext&, const servers::rt::Member&) override { ++counts_.entered; }
    void onLeave(servers::rt::RoomContext&, const servers::rt::Member&) override { ++counts_.left; }
    bool onRequest(servers::rt::RoomContext& room, const servers::rt::Member& member, const OperationRequest& request,
                   bool encrypted) override {
        // Returning false hands the operation back to the server, which then answers -2, and it is
        // not counted.
        if (request.opCode() != 1) return false;
        ++counts_.requests;
        ParameterTable reply;
        reply.put(9, static_cast<int32_t>(room.members().size()));
        // Passes the request's encryption flag on, so the answer is sealed exactly when the
        // request was.
        room.respond(member, OperationResponse(1, 0, L"", reply), encrypted);
        return true;
    }

private:
    Counts& counts_;
};

TEST_P(TcpServerTest, ARoomModuleGetsTheRoomsEntriesExitsAndOwnOperations) {
    CountingModule::Counts counts;
    // Set before the match, because a room gets its module when it is created.
    server->setRoomModuleFactory(
        [&](const servers::rt::RoomInfo&) { return std::make_unique<CountingModule>(counts); });
    JString secret;
    const JString room = matchedRoom(5, L"", &secret);
    TestPeer& g = connect(Role::Game);
    call(g, 230, secretParameters(secret));
    ASSERT_EQ(call(g, 100, enterParameters(room)).returnCode(), 0);
    const OperationResponse own = call(g, 1, ParameterTable());
    EXPECT_EQ(own.returnCode(), 0);
    // The module reports the member count, so 1 shows that the player was already in the room's
    // list when the request reached it.
    EXPECT_EQ(TypedValue<int32_t>(own.parameter(9)).value(), 1);
    EXPECT_EQ(call(g, 2, ParameterTable()).returnCode(), -2);
    // Leaving here triggers onLeave while counts is still in scope. Without it, the call could
    // come during TearDown, after the local variable is gone.
    call(g, 254, ParameterTable());
    EXPECT_EQ(counts.entered, 1);
    EXPECT_EQ(counts.requests, 1);
    EXPECT_EQ(counts.left, 1);
}

}  // namespace
