/*
 * Runs the realtime server and its raw SDK peers together on one thread, with time moved by hand.
 * SetUp creates a player and a default configuration, lets a subclass change it, then starts the
 * server. Tests connect peers, send operations with call and wait with pump, which alternates
 * between settling the server and servicing the peers. The static builders assemble the parameter
 * tables for login, matching and entering. The peers vector keeps connections open until a test or
 * TearDown clears it.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExitGames/Photon.h"
#include "InProcessServers.h"
#include "RecordingListener.h"
#include "servers/PlayerStore.h"
#include "servers/realtime/RealtimeServer.h"
#include "testsupport/ManualClockFixture.h"

namespace rtservertest {

using ExitGames::Common::Hashtable;
using ExitGames::Common::JString;
using ExitGames::Photon::OperationRequest;
using ExitGames::Photon::OperationResponse;
using ExitGames::Photon::ParameterTable;
using servers::rt::Role;

// A raw SDK peer talking to one role of the server.
struct TestPeer {
    explicit TestPeer(uint8_t protocol) : peer(std::make_unique<ExitGames::Photon::PhotonPeer>(listener, protocol)) {}
    // Declared before the peer because the peer is constructed with a reference to it and is
    // destroyed first.
    rttest::RecordingListener listener;
    std::unique_ptr<ExitGames::Photon::PhotonPeer> peer;
};

// The realtime server of the in-process servers fixture (no backend) on 127.0.0.1 with its player
// store, the manual clock and raw peers, all serviced on the test's thread. The parameter is the
// transport.
class RealtimeServerTest : public testsupport::ManualClockTest, public ::testing::WithParamInterface<uint8_t> {
protected:
    // The configured id has dashes, while connect sends "bingotestapp" without them by default.
    static constexpr const char* kAppId = "bingo-test-app";

    void SetUp() override {
        ManualClockTest::SetUp();
        store = servers.store();
        ann = store->create([](servers::Player& p) { p.account.displayName = "Ann"; });
        config.applicationId = kAppId;
        config.acceptedVersions = {"2.1"};
        // Level and capacity: rooms of level 3 hold 2 players, rooms of level 5 hold 20.
        config.rooms = {{3, 2}, {5, 20}};
        // Called after the defaults and before the start, so an override has the last word.
        configure(config);
        startServer();
    }
    void TearDown() override {
        // The peers go while the server is still running, and the raw server pointer is dropped
        // before its owner stops.
        peers.clear();
        server = nullptr;
        servers.stop();
        ManualClockTest::TearDown();
    }
    virtual void configure(servers::rt::RealtimeConfig& /*config*/) {}

    void startServer() {
        servertest::ServersOptions options;
        options.realtimeConfig = config;
        std::string error;
        // A failed assertion leaves only this function, with server still null. A subclass that
        // extends SetUp has to check for a fatal failure before going on.
        ASSERT_TRUE(servers.start(options, &error)) << error;
        server = servers.realtime();
    }

    uint8_t protocol() const { return GetParam(); }

    // Frames until done: each settles the server as the host's frames do, then services the peers.
    bool pump(const std::function<bool()>& done, int rounds = 3000) {
        // The condition is tested after each round and once more at the end, so zero rounds still
        // test it. The loop itself does not move the manual clock.
        for (int i = 0; i < rounds; ++i) {
            servers.settle();
            for (auto& p : peers) p->peer->service(true);
            if (done()) return true;
        }
        return done();
    }
    void pumpRounds(int rounds) {
        pump([] { return false; }, rounds);
    }

    // A peer connected to the role, with encryption established.
    TestPeer& connect(Role role, const char* connectId = "bingotestapp") {
        peers.push_back(std::make_unique<TestPeer>(protocol()));
        TestPeer& p = *peers.back();
        const std::string address = role == Role::Master ? server->masterAddress() : server->gameAddress();
        EXPECT_TRUE(p.peer->connect(JString(address.c_str()), JString(connectId)));
        // A disconnect ends the wait too, so a test can inspect a refused connection. Encryption
        // is requested only if the connection was made.
        EXPECT_TRUE(pump([&] { return p.listener.hasStatus(1024) || p.listener.hasStatus(1025); }));
        if (p.listener.hasStatus(1024)) {
            EXPECT_TRUE(p.peer->establishEncryption());
            EXPECT_TRUE(pump([&] { return p.listener.hasStatus(1048) || p.listener.hasStatus(1049); }));
        }
        return p;
    }

    OperationResponse call(TestPeer& p, uint8_t op, const ParameterTable& parameters, bool encrypt = true) {
        // An answer is recognised by the growing response count, not by its operation code. Other
        // requests still unanswered on the same peer could therefore be mistaken for it.
        const std::size_t before = p.listener.responses().size();
        EXPECT_TRUE(p.peer->opCustom(OperationRequest(op, parameters), true, 0, encrypt));
        if (!pump([&] { return p.listener.responses().size() > before; })) {
            ADD_FAILURE() << "no answer to operation " << int(op);
            // An empty response lets the test go on after the recorded failure.
            return OperationResponse();
        }
        return p.listener.responses().back();
    }

public:
    static ParameterTable loginParameters(const std::string& user, const std::string& password,
                                          const wchar_t* version = L"2.1", const wchar_t* device = L"77") {
        ParameterTable t;
        t.put(224, JString(L"BingoBlitz"));
        t.put(220, JString(version));
        t.put(214, JString(L"Android"));
        // A null device leaves the parameter out entirely. Empty user and password strings do the
        // same, which is how a guest login is made.
        if (device) t.put(216, JString(device));
        if (!user.empty()) t.put(225, JString(user.c_str()));
        if (!password.empty()) t.put(221, JString(password.c_str()));
        return t;
    }

protected:
    ParameterTable annLogin() const { return loginParameters(std::to_string(ann.account.id), ann.account.passCode); }
    static ParameterTable guestLogin() { return loginParameters("", ""); }

public:
    static ParameterTable secretParameters(const JString& secret) {
        ParameterTable t;
        t.put(221, secret);
        return t;
    }
    static JString secretOf(const OperationResponse& response) {
        return ExitGames::Common::TypedValue<JString>(response.parameter(221)).value();
    }

    // Operation 100 as the client sends it on the master.
    static ParameterTable matchParameters(uint8_t level, const wchar_t* tag = L"", int16_t playerLevel = 12) {
        Hashtable props;
        props.put(static_cast<uint8_t>(249), level);
        // An empty tag is not sent, so the room is matched by level alone.
        if (*tag) props.put(static_cast<uint8_t>(247), JString(tag));
        ParameterTable t;
        t.put(250, true);
        t.put(248, props);
        t.put(241, true);
        t.put(232, true);
        t.put(215, playerLevel);
        return t;
    }
    static ParameterTable enterParameters(const JString& room) {
        ParameterTable t;
        t.put(255, room);
        return t;
    }

protected:
    // A guest on the master with a secret; returns the room the master picked for the level.
    JString matchedRoom(uint8_t level, const wchar_t* tag, JString* secret = nullptr) {
        // The peer stays connected in peers after the return, and its reservation remains counted
        // in the room.
        TestPeer& p = connect(Role::Master);
        const OperationResponse auth = call(p, 230, guestLogin());
        if (secret) *secret = secretOf(auth);
        const OperationResponse match = call(p, 100, matchParameters(level, tag));
        EXPECT_EQ(match.returnCode(), 0) << match.debugMessage().toUtf8();
        return ExitGames::Common::TypedValue<JString>(match.parameter(255)).value();
    }

    servers::rt::RealtimeConfig config;
    servertest::InProcessServers servers;
    std::shared_ptr<servers::PlayerStore> store;
    // A copy from the time of creation. Later changes have to be read from the store.
    servers::Player ann;
    // Not owned: it points into servers and is valid only between start and stop.
    servers::rt::RealtimeServer* server = nullptr;
    std::vector<std::unique_ptr<TestPeer>> peers;
};

// The name becomes part of the test's name. A value other than Udp is shown as Tcp.
inline std::string protocolName(const ::testing::TestParamInfo<uint8_t>& row) {
    return row.param == ExitGames::Photon::ConnectionProtocol::Udp ? "Udp" : "Tcp";
}

}  // namespace rtservertest
