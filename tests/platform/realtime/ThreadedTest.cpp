// The peer serviced from a background thread, and the wire server on its own thread with
// callers on others. Built and run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Loopback.h"

using namespace ExitGames::Common;
using namespace ExitGames::Photon;

namespace {

// Notes the calling thread before passing each callback on to the recorder. The vector has no
// lock, so it may be read only while no other thread can be servicing the peer; the test joins its
// background thread first.
class ThreadRecordingListener : public rttest::RecordingListener {
public:
    void onStatusChanged(int code) override {
        threads.push_back(std::this_thread::get_id());
        RecordingListener::onStatusChanged(code);
    }
    void onOperationResponse(const OperationResponse& r) override {
        threads.push_back(std::this_thread::get_id());
        RecordingListener::onOperationResponse(r);
    }
    void onEvent(const OperationEvent& e) override {
        threads.push_back(std::this_thread::get_id());
        RecordingListener::onEvent(e);
    }
    std::vector<std::thread::id> threads;
};

class ThreadedServerTest : public testsupport::ManualClockTest {
protected:
    // The handler gets its server pointer before start(), because from then on the server may call
    // the handler from its own thread.
    void SetUp() override {
        ManualClockTest::SetUp();
        PhotonPeer::setTransportFactory({});
        server = std::make_unique<realtime::WireServer>(realtime::WireServerConfig(), handler);
        handler.server = server.get();
        ASSERT_TRUE(server->open());
        ASSERT_TRUE(server->start());
    }
    // Stops the server before destroying it, while the handler it was given is still alive.
    void TearDown() override {
        server->stop();
        server.reset();
        ManualClockTest::TearDown();
    }

    // Services until done or a real-time deadline (the server runs on its own thread).
    static bool serviceUntil(PhotonPeer& peer, bool dispatch, const std::function<bool()>& done) {
        // Uses the real steady clock, because the fixture's manual clock does not move by itself
        // and would never reach a deadline. The condition is tested after each service call and
        // once more at the end, so a success at the last moment still counts.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            peer.service(dispatch);
            if (done()) return true;
            std::this_thread::yield();
        }
        return done();
    }

    // Declared before the server, so it is destroyed after it.
    rttest::RecordingHandler handler;
    std::unique_ptr<realtime::WireServer> server;
};

class BackgroundServiceTest : public ThreadedServerTest, public ::testing::WithParamInterface<uint8_t> {};

INSTANTIATE_TEST_SUITE_P(BothTransports, BackgroundServiceTest,
                         ::testing::Values(ConnectionProtocol::Tcp, ConnectionProtocol::Udp), rttest::protocolName);

TEST_P(BackgroundServiceTest, ABackgroundThreadKeepsTheLinkAndTheMainThreadGetsEverythingInOrder) {
    ThreadRecordingListener listener;
    PhotonPeer peer(listener, GetParam());
    ASSERT_TRUE(peer.connect(server->address().c_str(), L"appid"));
    ASSERT_TRUE(serviceUntil(peer, true, [&] { return listener.hasStatus(StatusCode::Connected); }));
    // Drops what connecting recorded, so that the indices and thread ids below belong to the two
    // responses and the event.
    listener.entries.clear();
    listener.threads.clear();

    ASSERT_TRUE(peer.opCustom(OperationRequest(1), true));
    ASSERT_TRUE(peer.opCustom(OperationRequest(2), true));
    std::atomic<bool> eventSent{false};
    std::thread background([&] {
        // What the connection logic's service thread does while an ad is on screen.
        serviceUntil(peer, false, [&] {
            // The event goes out once both responses are queued, which fixes its place as third. A
            // sendEvent that returns false leaves eventSent false, so the next pass tries again.
            if (!eventSent && peer.getQueuedIncomingCommands() >= 2) {
                eventSent = server->sendEvent(handler.lastConnection(), OperationEvent(105));
            }
            return peer.getQueuedIncomingCommands() >= 3;
        });
    });
    // The join orders the background thread's work before the reads below, so the listener and the
    // queue need no lock here.
    background.join();
    EXPECT_TRUE(listener.entries.empty());
    ASSERT_EQ(peer.getQueuedIncomingCommands(), 3);

    // A single dispatching call has to hand over the whole backlog of three.
    peer.service(true);
    ASSERT_EQ(listener.entries.size(), 3u);
    EXPECT_EQ(listener.entries[0].response.opCode(), 1);
    EXPECT_EQ(listener.entries[1].response.opCode(), 2);
    EXPECT_EQ(listener.entries[2].code, 105);
    for (auto id : listener.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// Peers 0 and 2 use TCP and peer 1 uses UDP, each created, serviced and destroyed on its own
// thread. A peer that cannot connect returns early and leaves finished below 3.
TEST_F(ThreadedServerTest, PeersOnSeveralThreadsAndControlCallsFromAnother) {
    constexpr int kPeers = 3;
    constexpr int kRequests = 20;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kPeers; ++i) {
        threads.emplace_back([&, i] {
            rttest::RecordingListener listener;
            PhotonPeer peer(listener, i % 2 ? ConnectionProtocol::Udp : ConnectionProtocol::Tcp);
            if (!peer.connect(server->address().c_str(), L"appid")) return;
            if (!serviceUntil(peer, true, [&] { return listener.hasStatus(StatusCode::Connected); })) return;
            for (int r = 0; r < kRequests; ++r) {
                ParameterTable p;
                p.put(1, TypedValue<int32_t>(r));
                peer.opCustom(OperationRequest(static_cast<uint8_t>(10 + i), p), true);
            }
            if (serviceUntil(peer, true, [&] { return listener.responses().size() == kRequests; })) ++finished;
            peer.disconnect();
            peer.service(true);
        });
    }
    std::thread control([&] {
        for (int i = 0; i < 50; ++i) {
            // The result is ignored, since a peer on another thread may disconnect between the
            // listing and the send.
            for (const auto& c : server->connections()) server->sendEvent(c.id, OperationEvent(105), false);
            std::this_thread::yield();
        }
    });
    for (auto& t : threads) t.join();
    control.join();
    EXPECT_EQ(finished.load(), kPeers);
    // 3 peers with 20 requests each make 60; a lost or repeated request would change the count.
    EXPECT_EQ(handler.requestsCopy().size(), static_cast<std::size_t>(kPeers * kRequests));
}

}  // namespace
