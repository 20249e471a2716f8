// The room client on the test's thread against the realtime server running on a thread of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "ClientLoopbackFixture.h"

using namespace ExitGames::LoadBalancing;
using namespace nettest;
using ExitGames::Photon::ConnectionProtocol;

namespace {

// The server on a thread of its own answers in real time: what this suite tests is the client
// against the threaded server, so it keeps real time.
class ClientThreadedTest : public ClientLoopbackTest {
protected:
    void SetUp() override {
        ClientLoopbackTest::SetUp();
        ASSERT_TRUE(servers.runOnItsOwnThread());
    }
    // Services the client until done; the server answers from its own thread.
    bool serviceUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            client->service(true);
            if (done()) return true;
            std::this_thread::yield();
        }
        return done();
    }
};

INSTANTIATE_TEST_SUITE_P(BothTransports, ClientThreadedTest,
                         ::testing::Values(ConnectionProtocol::Tcp, ConnectionProtocol::Udp), transportName);

TEST_P(ClientThreadedTest, ConnectsJoinsARoomAndLeavesWhileTheServerRunsOnItsOwnThread) {
    ASSERT_TRUE(client->connect(AuthenticationValues(), L"", RealtimeSettings::getMasterServerAddress(),
                                ServerType::MASTER_SERVER));
    ASSERT_TRUE(serviceUntil([&] { return client->getState() == ClientState::JOINED_LOBBY; }))
        << "state " << client->getState();
    ASSERT_TRUE(client->opJoinCreateRandomRoom(L"", 12, levelOptions(4, L"")));
    ASSERT_TRUE(serviceUntil([&] { return client->getState() == ClientState::JOINED; }))
        << "state " << client->getState();
    EXPECT_EQ(client->getCurrentlyJoinedRoom().getName(), JString(L"L4-1"));
    EXPECT_EQ(server->rooms().size(), 1u);
    ASSERT_TRUE(client->opLeaveRoom());
    ASSERT_TRUE(serviceUntil([&] { return client->getState() == ClientState::JOINED_LOBBY; }))
        << "state " << client->getState();
    EXPECT_EQ(listener.last("leaveRoomReturn")->code, 0);
    client->disconnect();
    ASSERT_TRUE(serviceUntil([&] { return client->getState() == ClientState::DISCONNECTED; }));
}

}  // namespace
