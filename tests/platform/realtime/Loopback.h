/*
 * Runs a real wire server and a real peer against each other in one test, on one thread and under
 * a manual clock. The fixture creates an identity key, pins it for the peer, starts the server
 * with it and then makes the peer. Nothing moves by itself: pump() and advance() give both sides
 * their turns, and the helpers that wait are built on pump(). Requests reach a handler that
 * records them and answers, while the peer's statuses and responses collect in a listener. Tests
 * act on the peer and then read these two records.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ExitGames/Photon.h"
#include "RecordingListener.h"
#include "realtime/Crypto.h"
#include "realtime/Sockets.h"
#include "realtime/WireServer.h"
#include "testsupport/ManualClockFixture.h"

namespace rttest {

// Records what the server hears and answers every request with an echo of its parameters
// (encrypted when the request was), unless a test installs its own answer.
class RecordingHandler : public realtime::WireHandler {
public:
    struct Request {
        realtime::ConnectionId connection;
        ExitGames::Photon::OperationRequest request;
        bool encrypted;
        uint8_t channel;
    };

    // The connection is recorded even when it is refused. The value returned is whatever the test
    // put in `refuseWith`; with the default 0 the peer gets connected.
    uint16_t onConnect(const realtime::ConnectionInfo& info) override {
        std::lock_guard<std::mutex> lock(mutex);
        connects.push_back(info);
        return refuseWith;
    }
    void onRequest(realtime::ConnectionId connection, const ExitGames::Photon::OperationRequest& request,
                   bool isEncrypted, uint8_t channel) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back({connection, request, isEncrypted, channel});
        }
        // The lock is released before this point, so an installed answer may call requestsCopy()
        // or lastConnection(), which take the same mutex and would otherwise deadlock.
        if (answer) {
            answer(connection, request, isEncrypted, channel);
        } else if (server) {
            // The echo keeps the request's operation code, channel and encryption, with return
            // code 0. Without a server set, the request is recorded and left unanswered.
            server->sendResponse(connection,
                                 ExitGames::Photon::OperationResponse(request.opCode(), 0, L"", request.parameters()),
                                 isEncrypted, channel);
        }
    }
    void onEncryptionEstablished(realtime::ConnectionId connection) override {
        std::lock_guard<std::mutex> lock(mutex);
        encrypted.push_back(connection);
    }
    void onDisconnect(realtime::ConnectionId connection, realtime::CloseCause cause) override {
        std::lock_guard<std::mutex> lock(mutex);
        disconnects.push_back({connection, cause});
    }

    // Returns a copy, so the caller can go through it without holding the lock.
    std::vector<Request> requestsCopy() {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    // The id of the newest connection, or 0 when there has been none.
    realtime::ConnectionId lastConnection() {
        std::lock_guard<std::mutex> lock(mutex);
        return connects.empty() ? 0 : connects.back().id;
    }

    // Guards the four lists below. `server` and `answer` are read outside it, so they should not
    // be changed while a request is being handled.
    std::mutex mutex;
    realtime::WireServer* server = nullptr;
    uint16_t refuseWith = 0;
    std::function<void(realtime::ConnectionId, const ExitGames::Photon::OperationRequest&, bool, uint8_t)> answer;
    std::vector<realtime::ConnectionInfo> connects;
    std::vector<Request> requests;
    std::vector<realtime::ConnectionId> encrypted;
    std::vector<std::pair<realtime::ConnectionId, realtime::CloseCause>> disconnects;
};

// A server and a peer on 127.0.0.1 under the manual clock. The server runs in step mode on the
// test's thread; pump() lets both sides work until a condition holds.
class LoopbackTest : public testsupport::ManualClockTest, public ::testing::WithParamInterface<uint8_t> {
protected:
    // The key must exist before the server starts, which takes its seed, and be pinned before the
    // peer connects. The peer environment is shared by the whole process, so it is reset here and
    // again in TearDown().
    void SetUp() override {
        ManualClockTest::SetUp();
        ExitGames::Photon::PeerEnvironment::instance().reset();
        ASSERT_TRUE(realtime::crypto::IdentityKey::generate(identity));
        ExitGames::Photon::PeerSettings::setPinnedServerKey(identity.publicKeyHex().c_str());
        startServer();
        peer = std::make_unique<ExitGames::Photon::PhotonPeer>(listener, protocol());
    }
    void TearDown() override {
        peer.reset();
        server.reset();
        ExitGames::Photon::PeerEnvironment::instance().reset();
        ManualClockTest::TearDown();
    }

    virtual uint8_t protocol() const { return GetParam(); }
    bool udp() const { return protocol() == ExitGames::Photon::ConnectionProtocol::Udp; }

    void startServer() {
        realtime::WireServerConfig config;
        // The same identity is used on every call, so a server started anew still matches the key
        // pinned for the peer.
        config.identitySeedHex = identity.seedHex();
        config.peerTimeoutMs = 60000;
        server = std::make_unique<realtime::WireServer>(config, handler);
        // The handler echoes through this pointer, so it has to follow each new server.
        handler.server = server.get();
        ASSERT_TRUE(server->open());
    }

    ExitGames::Common::JString address() const { return ExitGames::Common::JString(server->address().c_str()); }

    // Runs the server and the peer (dispatching) until `done` or the round limit.
    bool pump(const std::function<bool()>& done, int rounds = 2000) {
        for (int i = 0; i < rounds; ++i) {
            server->step(1);
            peer->service(true);
            if (done()) return true;
        }
        // Asks once more after the last round, which also gives the right result when `rounds` is
        // 0.
        return done();
    }
    // The condition is false throughout, so exactly `rounds` turns are run.
    void pumpRounds(int rounds) {
        pump([] { return false; }, rounds);
    }
    bool waitForStatus(int code) {
        return pump([&] { return listener.hasStatus(code); });
    }
    // Moves the clock in steps, servicing both sides after each.
    void advance(int ms, int stepMs = 100) {
        // Whole steps are taken, so the time is rounded up: 250 ms in steps of 100 moves the clock
        // by 300.
        for (int t = 0; t < ms; t += stepMs) {
            clock->advanceMicros(int64_t(stepMs) * 1000);
            for (int i = 0; i < 3; ++i) {
                server->step(0);
                peer->service(true);
            }
        }
    }

    void connectPeer() {
        ASSERT_TRUE(peer->connect(address(), L"appid"));
        ASSERT_TRUE(waitForStatus(ExitGames::Photon::StatusCode::Connected));
        ASSERT_EQ(peer->getPeerState(), ExitGames::Photon::PeerState::Connected);
    }
    void encryptPeer() {
        ASSERT_TRUE(peer->establishEncryption());
        // Waits for either outcome, so a failed key exchange ends the wait at once. A test that
        // depends on encryption checks which status came.
        ASSERT_TRUE(pump([&] {
            return listener.hasStatus(ExitGames::Photon::StatusCode::EncryptionEstablished) ||
                   listener.hasStatus(ExitGames::Photon::StatusCode::EncryptionFailed);
        }));
    }
    bool waitForResponses(std::size_t n) {
        // Counts all responses the listener holds, not just new ones, so `n` is a running total.
        return pump([&] { return listener.responses().size() >= n; });
    }

    realtime::crypto::IdentityKey identity;
    RecordingHandler handler;
    std::unique_ptr<realtime::WireServer> server;
    // Declared before the peer, which uses it, and therefore destroyed after it.
    RecordingListener listener;
    std::unique_ptr<ExitGames::Photon::PhotonPeer> peer;
};

inline std::string protocolName(const ::testing::TestParamInfo<uint8_t>& row) {
    return row.param == ExitGames::Photon::ConnectionProtocol::Udp ? "Udp" : "Tcp";
}

}  // namespace rttest
