#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "BingoGameRoomSupport.h"
#include "ExitGames/Photon.h"
#include "InProcessServers.h"
#include "NetTestSupport.h"
#include "Network/BingoGameRoom.h"
#include "Network/ConnectivityCheck.h"
#include "Network/NetworkLogic.h"
#include "servers/PlayerStore.h"
#include "servers/realtime/RealtimeServer.h"
#include "testsupport/ManualClockFixture.h"

namespace nettest {

// The connection logic and the bingo game room against the realtime server stand-in on
// 127.0.0.1 (the in-process servers fixture, realtime server only), under the manual clock. The
// parameter is the transport.
class GameLoopbackTest : public testsupport::ManualClockTest, public ::testing::WithParamInterface<uint8_t> {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        store = servers.store();
        ann = store->create([](servers::Player& p) { p.account.displayName = "Ann"; });
        servertest::ServersOptions options;
        options.realtimeConfig.applicationId = "bingo-75-loop";
        options.realtimeConfig.acceptedVersions = {"2.1"};
        configure(options);
        std::string error;
        ASSERT_TRUE(servers.start(options, &error)) << error;
        server = servers.realtime();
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
        server = nullptr;
        servers.stop();
        ManualClockTest::TearDown();
    }
    // The hook of derived fixtures: the servers' configuration and the rounds they play.
    virtual void configure(servertest::ServersOptions& /*options*/) {}

    // One frame of the game: the frame settled as the host settles it (the server stepped here
    // unless it runs on its own thread), then the connection logic's run step.
    void frame() {
        servers.settle(&logic->getConnectivityCheck());
        logic->run();
    }
    // Frames until done: a number of them with the server stepped here, or up to 20 s of real
    // time while it answers from its own thread (the threaded suites).
    bool pump(const std::function<bool()>& done, int rounds = 5000) {
        const bool threaded = server->running();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int n = 0; threaded ? std::chrono::steady_clock::now() < deadline : n < rounds; ++n) {
            frame();
            if (done()) return true;
            if (threaded) std::this_thread::yield();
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

    servertest::InProcessServers servers;
    std::shared_ptr<servers::PlayerStore> store;
    servers::Player ann;
    servers::rt::RealtimeServer* server = nullptr;
    std::unique_ptr<NetworkLogic> logic;
    std::unique_ptr<BingoGameNetwork::BingoGameRoom> room;
    RecordingGameListener game;
};

inline std::string gameTransportName(const ::testing::TestParamInfo<uint8_t>& row) {
    return row.param == ExitGames::Photon::ConnectionProtocol::Udp ? "Udp" : "Tcp";
}

}  // namespace nettest
