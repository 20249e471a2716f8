// The realtime server against peers that try what the game's client never does: ids spelt
// differently, endless authentications, logins in the clear, seats hoarded, requests too large.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RealtimeServerFixture.h"

using namespace rtservertest;
using ExitGames::Common::JString;
using ExitGames::Common::TypedValue;
using ExitGames::Photon::ConnectionProtocol;

namespace {

// Drives the master and game roles over TCP with peers that break the usual flow, and checks the
// return codes, status codes and room counts that come back. The tests lower the server's limits
// through the fixture's configuration hook, so a handful of calls reaches them. Most peers come
// from the fixture's encrypted connect; a second helper leaves encryption out for the tests about
// unsealed traffic. Requests go through the fixture's call, except where no answer is expected.
class HostilePeers : public RealtimeServerTest {
protected:
    // Runs inside SetUp after the fixture's defaults and before the server starts. Small limits
    // keep the tests short: a fifth authentication or a fourth room is already too much.
    void configure(servers::rt::RealtimeConfig& c) override {
        c.authenticationsPerMinute = 4;
        c.maxRooms = 3;
    }

    // A peer connected to the role without keys: nothing it sends or receives is sealed.
    TestPeer& connectInTheClear(Role role) {
        // The peers vector owns the peer through a pointer, so the returned reference stays valid
        // when later connects make the vector grow.
        peers.push_back(std::make_unique<TestPeer>(protocol()));
        TestPeer& p = *peers.back();
        const std::string address = role == Role::Master ? server->masterAddress() : server->gameAddress();
        EXPECT_TRUE(p.peer->connect(JString(address.c_str()), JString("bingotestapp")));
        // Stops at the connected status and never asks for encryption, so calls on this peer have
        // to pass false for encrypt.
        EXPECT_TRUE(pump([&] { return p.listener.hasStatus(1024); }));
        return p;
    }

    std::string userIdOf(const OperationResponse& reply) const {
        return TypedValue<JString>(reply.parameter(225)).value().toUtf8();
    }
};
INSTANTIATE_TEST_SUITE_P(Tcp, HostilePeers, ::testing::Values(ConnectionProtocol::Tcp), protocolName);

TEST_P(HostilePeers, AnIdWithLeadingZerosIsTheSameAccountAndKicksTheOlderLogin) {
    const std::string id = std::to_string(ann.account.id);
    TestPeer& first = connect(Role::Master);
    const OperationResponse one = call(first, 230, loginParameters("0" + id, ann.account.passCode));
    ASSERT_EQ(one.returnCode(), 0);
    // The reply carries the plain id, not the spelling sent: "0" plus the id goes in and the id
    // alone comes out. The second login differs again, with two zeros, yet must count as the same
    // account.
    EXPECT_EQ(userIdOf(one), id);
    TestPeer& second = connect(Role::Master);
    const OperationResponse two = call(second, 230, loginParameters("00" + id, ann.account.passCode));
    ASSERT_EQ(two.returnCode(), 0);
    EXPECT_EQ(userIdOf(two), id);
    ASSERT_TRUE(pump([&] { return first.listener.hasStatus(1025); }));
    EXPECT_TRUE(first.listener.hasStatus(1043)) << "one account, one place";
}

TEST_P(HostilePeers, OnlyTheLatestSecretOfAnAccountOrConnectionOpensTheGameServer) {
    TestPeer& p = connect(Role::Master);
    // The four secrets are collected before one is tried. Two come from repeated logins on a
    // single connection, two from one account on two connections, so both ways of replacing a
    // secret are covered.
    const JString firstGuest = secretOf(call(p, 230, guestLogin()));
    const JString secondGuest = secretOf(call(p, 230, guestLogin()));
    TestPeer& q = connect(Role::Master);
    const JString annFirst = secretOf(call(q, 230, annLogin()));
    TestPeer& r = connect(Role::Master);
    const JString annSecond = secretOf(call(r, 230, annLogin()));

    struct Case {
        const char* name;
        JString secret;
        int16_t returnCode;
    } cases[] = {
        {"the connection's earlier secret", firstGuest, 32755},
        {"the account's earlier secret", annFirst, 32755},
        {"the account's latest", annSecond, 0},
        {"the connection's latest", secondGuest, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game connection for each secret keeps one case's outcome from affecting the next.
        TestPeer& game = connect(Role::Game);
        EXPECT_EQ(call(game, 230, secretParameters(c.secret)).returnCode(), c.returnCode);
    }
}

TEST_P(HostilePeers, AuthenticationsAreRateLimitedPerConnection) {
    TestPeer& p = connect(Role::Master);
    // Four guests use up the allowance of 4 set in configure; the fifth call is the first to be
    // refused, with -3 and no secret.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(call(p, 230, guestLogin()).returnCode(), 0) << i;
    const OperationResponse refused = call(p, 230, guestLogin());
    EXPECT_EQ(refused.returnCode(), -3);
    EXPECT_FALSE(refused.parameters().contains(221));
    EXPECT_EQ(call(connect(Role::Master), 230, guestLogin()).returnCode(), 0) << "another connection is not held back";
    // Twelve steps of 5 seconds make the 60 seconds after which the same connection may
    // authenticate again.
    for (int i = 0; i < 12; ++i) {  // a minute, with the peers' keep-alives going
        clock->advance(5);
        pumpRounds(5);
    }
    EXPECT_EQ(call(p, 230, guestLogin()).returnCode(), 0) << "a minute later";
}

TEST_P(HostilePeers, LoginsInTheClearAreRefusedAndSecretsNeverSentInTheClear) {
    TestPeer& sealedPeer = connect(Role::Master);
    // A valid secret is obtained over an encrypted connection first, so its later refusal is due
    // to the open channel and not to the secret itself.
    const JString secret = secretOf(call(sealedPeer, 230, annLogin()));
    TestPeer& p = connectInTheClear(Role::Master);
    struct Case {
        const char* name;
        ParameterTable parameters;
    } refusedCases[] = {
        {"password", annLogin()},
        {"secret", secretParameters(secret)},
    };
    for (const Case& c : refusedCases) {
        SCOPED_TRACE(c.name);
        const OperationResponse reply = call(p, 230, c.parameters, false);
        EXPECT_EQ(reply.returnCode(), -3);
        EXPECT_FALSE(reply.parameters().contains(221));
    }
    // A guest without keys is let in, but gets no secret it could only receive in the clear.
    const OperationResponse guest = call(p, 230, guestLogin(), false);
    EXPECT_EQ(guest.returnCode(), 0);
    EXPECT_FALSE(guest.parameters().contains(221));
    // With keys, an answer that carries a secret is sealed even to a request that was not.
    const OperationResponse sealed = call(sealedPeer, 230, guestLogin(), false);
    EXPECT_EQ(sealed.returnCode(), 0);
    EXPECT_EQ(secretOf(sealed).toUtf8().size(), 32u);
}

TEST_P(HostilePeers, APlayerHoldsOneSeatAndTheRoomsAreBounded) {
    TestPeer& p = connect(Role::Master);
    ASSERT_EQ(call(p, 230, guestLogin()).returnCode(), 0);
    // The level changes back and forth so that the player is moved between rooms as well as
    // matched again within one. If old seats were kept, the five matches would leave five
    // reservations instead of one.
    for (uint8_t level : {3, 5, 3, 5, 5}) ASSERT_EQ(call(p, 100, matchParameters(level)).returnCode(), 0) << int(level);
    int seats = 0;
    for (const auto& room : server->rooms()) seats += room.reservations;
    EXPECT_EQ(seats, 1) << "each match gives up the seat before";
    // A new identity on the same connection does not keep the old one's seat either.
    ASSERT_EQ(call(p, 230, guestLogin()).returnCode(), 0);
    ASSERT_EQ(call(p, 100, matchParameters(3)).returnCode(), 0);
    seats = 0;
    for (const auto& room : server->rooms()) seats += room.reservations;
    EXPECT_EQ(seats, 1);

    // Three rooms at most: tags that each need a room of their own run out.
    for (const wchar_t* tag : {L"a", L"b"}) matchedRoom(3, tag);
    EXPECT_EQ(server->rooms().size(), 3u);
    TestPeer& late = connect(Role::Master);
    ASSERT_EQ(call(late, 230, guestLogin()).returnCode(), 0);
    EXPECT_EQ(call(late, 100, matchParameters(3, L"c")).returnCode(), 32765);
    EXPECT_EQ(server->rooms().size(), 3u);
}

TEST_P(HostilePeers, RequestsBeforeAuthenticationAreSmallAndNotKept) {
    TestPeer& p = connect(Role::Master);
    EXPECT_EQ(call(p, 229, ParameterTable()).returnCode(), -3);
    EXPECT_TRUE(server->recorded(Role::Master).empty()) << "a request before authentication leaves no record";

    ParameterTable bulky;
    bulky.put(1, JString(std::wstring(40 * 1024, L'x').c_str()));
    // Sent directly instead of through call, which would report a failure when no answer comes.
    // The expected outcome is a disconnect.
    EXPECT_TRUE(p.peer->opCustom(OperationRequest(229, bulky), true, 0, true));
    EXPECT_TRUE(pump([&] { return p.listener.hasStatus(1025); })) << "too large before authentication";
    EXPECT_TRUE(server->recorded(Role::Master).empty());

    // After it, a large request is served and its record cut short.
    TestPeer& q = connect(Role::Master);
    ASSERT_EQ(call(q, 230, annLogin()).returnCode(), 0);
    EXPECT_EQ(call(q, 229, bulky).returnCode(), 0);
    const auto recorded = server->recorded(Role::Master);
    // Two records: the login and the large request. The 40960 characters sent must shrink to fewer
    // than 5000 in the record.
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_LT(recorded[1].path.size(), 5000u);
}

}  // namespace
