/*
 * Runs a room client and an in-process realtime server in one thread, so that tests can drive both
 * by hand. SetUp creates one player, starts the server with a known application id and version,
 * and builds a client with that player's login. Tests then call toLobby and start operations, and
 * pump moves both sides forward until a condition holds. Progress is counted in rounds, not in
 * elapsed time, so nothing happens between calls to pump.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "ClientTestSupport.h"
#include "ExitGames/Photon.h"
#include "InProcessServers.h"
#include "NetTestSupport.h"
#include "Network/LoadBalancing/Client.h"
#include "Network/LoadBalancing/RealtimeSettings.h"
#include "servers/PlayerStore.h"
#include "servers/realtime/RealtimeServer.h"
#include "testsupport/ManualClockFixture.h"

namespace nettest {

// The room client against the realtime server stand-in on 127.0.0.1 (the in-process servers
// fixture, realtime server only) under the manual clock. The client reads the application id and
// the master address from the realtime settings, as the game does. The parameter is the transport.
class ClientLoopbackTest : public testsupport::ManualClockTest, public ::testing::WithParamInterface<uint8_t> {
protected:
    // The server pointer and the client are set only after a successful start. If the start fails,
    // the ASSERT leaves both null, gtest skips the test body and TearDown still runs.
    void SetUp() override {
        ManualClockTest::SetUp();
        store = servers.store();
        ann = store->create([](servers::Player& p) { p.account.displayName = "Ann"; });
        servertest::ServersOptions options;
        options.realtimeConfig.applicationId = "bingo-75-loop";
        options.realtimeConfig.acceptedVersions = {"2.1"};
        std::string error;
        ASSERT_TRUE(servers.start(options, &error)) << error;
        server = servers.realtime();
        client = makeClient(listener);
    }
    // The client goes first, while the server it may be connected to still exists. The server
    // pointer is only borrowed from servers, so it is cleared before stop.
    void TearDown() override {
        client.reset();
        server = nullptr;
        servers.stop();
        ManualClockTest::TearDown();
    }

    // Each client made here carries Ann's login, so a second one counts as the same player on
    // another connection. The listener is passed by reference and must outlive the client.
    std::unique_ptr<ExitGames::LoadBalancing::Client> makeClient(RecordingClientListener& l) {
        auto c = std::make_unique<ExitGames::LoadBalancing::Client>(
            l, ExitGames::LoadBalancing::RealtimeSettings::getApplicationID(), L"2.1", GetParam());
        c->setApplicationInfo(L"BingoBlitz", L"2.1", L"Android");
        c->setClientLoginInfo(JString(std::to_string(ann.account.id).c_str()), JString(ann.account.passCode.c_str()));
        c->setClientDeviceID(L"77");
        return c;
    }

    // Frames until done (or the round limit): each settles the server as the host's frames do,
    // then services the clients.
    bool pump(const std::function<bool()>& done, int rounds = 5000,
              std::initializer_list<ExitGames::LoadBalancing::Client*> others = {}) {
        // The condition is tested after the servicing, so at least one round runs even if it
        // already holds.
        for (int i = 0; i < rounds; ++i) {
            servers.settle();
            client->service(true);
            for (ExitGames::LoadBalancing::Client* other : others) other->service(true);
            if (done()) return true;
        }
        return done();
    }
    bool reach(int state) {
        return pump([&] { return client->getState() == state; });
    }

    void toLobby() {
        ASSERT_TRUE(client->connect(ExitGames::LoadBalancing::AuthenticationValues(), L"",
                                    ExitGames::LoadBalancing::RealtimeSettings::getMasterServerAddress(),
                                    ExitGames::LoadBalancing::ServerType::MASTER_SERVER));
        ASSERT_TRUE(reach(ExitGames::LoadBalancing::ClientState::JOINED_LOBBY)) << "state " << client->getState();
    }

    // Options not set here keep their defaults. An empty tag means that no tag is sent.
    static ExitGames::LoadBalancing::RoomOptions levelOptions(uint8_t level, const wchar_t* tag) {
        return ExitGames::LoadBalancing::RoomOptions().setGameLevel(level).setABTestInfo(tag);
    }

    servertest::InProcessServers servers;
    std::shared_ptr<servers::PlayerStore> store;
    servers::Player ann;
    servers::rt::RealtimeServer* server = nullptr;
    RecordingClientListener listener;
    // Declared after the listener and the servers, so it is destroyed before them even without
    // TearDown.
    std::unique_ptr<ExitGames::LoadBalancing::Client> client;
};

inline std::string transportName(const ::testing::TestParamInfo<uint8_t>& row) {
    return row.param == ExitGames::Photon::ConnectionProtocol::Udp ? "Udp" : "Tcp";
}

}  // namespace nettest
