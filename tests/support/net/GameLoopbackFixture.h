#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "BingoGameRoomSupport.h"
#include "ExitGames/Photon.h"
#include "NetTestSupport.h"
#include "Network/BingoGameRoom.h"
#include "Network/ConnectivityCheck.h"
#include "Network/LoadBalancing/RealtimeSettings.h"
#include "Network/NetworkLogic.h"
#include "servers/PlayerStore.h"
#include "servers/realtime/RealtimeServer.h"
#include "testsupport/ManualClockFixture.h"

namespace nettest {

// The connection logic and the bingo game room against the realtime server stand-in on
// 127.0.0.1, under the manual clock. The parameter is the transport.
class GameLoopbackTest : public testsupport::ManualClockTest, public ::testing::WithParamInterface<uint8_t> {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        ExitGames::Photon::PhotonPeer::setTransportFactory({});
        ConnectivityCheck::setResolver([](const std::string&) { return true; });
        store = std::make_shared<servers::PlayerStore>();
        ann = store->create([](servers::Player& p) { p.account.displayName = "Ann"; });
        config.applicationId = "bingo-75-loop";
        config.acceptedVersions = {"2.1"};
        configure(config);
        server = std::make_unique<servers::rt::RealtimeServer>(config, servers::rt::playerStoreVerifier(store));
        prepareServer(*server);
        ASSERT_TRUE(server->open()) << server->lastError();
        ExitGames::Photon::PeerSettings::setPinnedServerKey(JString(server->identityPublicKeyHex().c_str()));
        ExitGames::LoadBalancing::RealtimeSettings::setApplicationID(L"bingo-75-loop");
        logic = std::make_unique<NetworkLogic>(nullptr, JString(server->masterAddress().c_str()), L"2.1", GetParam());
        logic->setApplicationInfo(L"BingoBlitz", L"2.1", L"Android");
        logic->setUserLoginInfo(ann.account.id, JString(ann.account.passCode.c_str()));
        logic->setDeviceID(77);
        room = std::make_unique<BingoGameNetwork::BingoGameRoom>(*logic);
        room->registerForCallback(&game);
    }
    void TearDown() override {
        room.reset();
        logic.reset();
        server.reset();
        ExitGames::Photon::PeerSettings::setPinnedServerKey(L"");
        ExitGames::LoadBalancing::RealtimeSettings::reset();
        ConnectivityCheck::setResolver({});
        ManualClockTest::TearDown();
    }
    // Hooks for derived fixtures.
    virtual void configure(servers::rt::RealtimeConfig& /*c*/) {}
    virtual void prepareServer(servers::rt::RealtimeServer& /*s*/) {}

    // One frame of the game: the server's step (unless it runs on its own thread), then the
    // connection logic's run step.
    void frame() {
        if (!serverThreaded) server->step(1);
        logic->run();
    }
    // Frames until done: a number of rounds with the server stepped here, or up to 20 s of real
    // time while it answers from its own thread.
    bool pump(const std::function<bool()>& done, int rounds = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int n = 0; serverThreaded ? std::chrono::steady_clock::now() < deadline : n < rounds; ++n) {
            frame();
            if (done()) return true;
            if (serverThreaded) std::this_thread::yield();
        }
        return done();
    }
    void toLobby() {
        ASSERT_TRUE(room->connectLobby());
        ASSERT_TRUE(pump([&] { return room->getState() == BingoGameNetwork::BingoGameRoom::kGameInLobby; }))
            << "room " << room->getState() << " logic " << logic->getState();
    }
    void toRoom(int level) {
        toLobby();
        ASSERT_TRUE(room->connectGame(level, 12));
        ASSERT_TRUE(pump([&] { return room->getState() == BingoGameNetwork::BingoGameRoom::kGameInRoom; }))
            << "room " << room->getState() << " logic " << logic->getState();
    }

    servers::rt::RealtimeConfig config;
    std::shared_ptr<servers::PlayerStore> store;
    servers::Player ann;
    std::unique_ptr<servers::rt::RealtimeServer> server;
    bool serverThreaded = false;
    std::unique_ptr<NetworkLogic> logic;
    std::unique_ptr<BingoGameNetwork::BingoGameRoom> room;
    RecordingGameListener game;
};

inline std::string gameTransportName(const ::testing::TestParamInfo<uint8_t>& row) {
    return row.param == ExitGames::Photon::ConnectionProtocol::Udp ? "Udp" : "Tcp";
}

}  // namespace nettest
