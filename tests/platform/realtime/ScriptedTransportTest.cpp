/*
 * Drives a PhotonPeer against a scripted transport, so connection states, callbacks and operations
 * can be checked without a server. The peer's calls are recorded by the transport, while statuses,
 * responses, events and ping results queued on it come back to the listener when a dispatching
 * service() runs. Most tests therefore queue or call something, service the peer, then compare the
 * recorded entries and the peer's state. The last test instead checks that a reset of the
 * process-wide environment undoes settings, datagram faults and the installed transport.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ExitGames/Photon.h"
#include "RecordingListener.h"
#include "testsupport/ManualClockFixture.h"

using namespace ExitGames::Common;
using namespace ExitGames::Photon;

namespace {

class ScriptedPeerTest : public testsupport::ManualClockTest {
protected:
    // The order matters: install() has to precede the peer's construction, because that is when
    // the peer gets its transport, and latest() then returns the one belonging to this peer.
    void SetUp() override {
        ManualClockTest::SetUp();
        ScriptedTransport::install();
        peer = std::make_unique<PhotonPeer>(listener, ConnectionProtocol::Tcp);
        script = ScriptedTransport::latest();
        ASSERT_NE(script, nullptr);
    }
    // Destroys the peer while the listener and the base fixture are still alive, then empties the
    // transport factory so that the scripted one does not carry over into later tests.
    void TearDown() override {
        peer.reset();
        PhotonPeer::setTransportFactory({});
        ManualClockTest::TearDown();
    }

    // Brings the peer to Connected by way of a queued status, then drops the recorded entry so
    // that tests see only what they cause themselves. A failed ASSERT leaves just this helper, not
    // the calling test.
    void connectPeer() {
        ASSERT_TRUE(peer->connect(L"127.0.0.1:4530", L"appid"));
        script->queueStatus(StatusCode::Connected);
        peer->service();
        listener.entries.clear();
    }

    // Declared before the peer, which is constructed with it, so it also outlives the peer.
    rttest::RecordingListener listener;
    std::unique_ptr<PhotonPeer> peer;
    // Not owned. It leaves the registry of live transports along with its peer, so don't use it
    // after peer is reset.
    ScriptedTransport* script = nullptr;
};

TEST_F(ScriptedPeerTest, RecordsConnectOperationsAndFlags) {
    EXPECT_EQ(script->connectionProtocol(), ConnectionProtocol::Tcp);
    connectPeer();
    ParameterTable params;
    params.put(224, L"bingo");
    params.put(221, L"secret");
    EXPECT_TRUE(peer->opCustom(OperationRequest(230, params), true, 0, false));
    EXPECT_TRUE(peer->opCustom(OperationRequest(1), false, 3));
    EXPECT_TRUE(peer->establishEncryption());
    peer->disconnect();

    const auto& calls = script->calls();
    // Connect, two operations, encryption and disconnect make five; the service() inside
    // connectPeer() adds no record.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, ScriptedTransport::Call::Kind::Connect);
    EXPECT_EQ(calls[0].address, JString(L"127.0.0.1:4530"));
    EXPECT_EQ(calls[0].connectId, JString(L"appid"));
    EXPECT_EQ(calls[1].opCode, 230);
    EXPECT_EQ(calls[1].parameters, params);
    EXPECT_TRUE(calls[1].reliable);
    EXPECT_FALSE(calls[2].reliable);
    EXPECT_EQ(calls[2].channel, 3);
    EXPECT_EQ(calls[3].kind, ScriptedTransport::Call::Kind::EstablishEncryption);
    EXPECT_EQ(calls[4].kind, ScriptedTransport::Call::Kind::Disconnect);
    ASSERT_NE(script->lastOperation(230), nullptr);
    // operations() filters the five calls down to those made through opCustom.
    EXPECT_EQ(script->operations().size(), 2u);
}

TEST_F(ScriptedPeerTest, QueuedItemsArriveOnlyAtADispatchingService) {
    ASSERT_TRUE(peer->connect(L"h:1", L"a"));
    script->queueStatus(StatusCode::Connected);
    ParameterTable p;
    p.put(255, L"L3-1");
    script->queueResponse(100, 0, L"", p);
    script->queueEvent(101);
    script->queuePingResult(L"h:1", 12);

    // Neither call hands anything to the listener, so the status, response, event and ping result
    // all stay counted as queued.
    peer->service(false);
    peer->serviceBasic();
    EXPECT_TRUE(listener.entries.empty());
    EXPECT_EQ(peer->getQueuedIncomingCommands(), 4);

    peer->service(true);
    // Items of different kinds share one order, the order of queueing, which the indexes below
    // rely on.
    ASSERT_EQ(listener.entries.size(), 4u);
    EXPECT_EQ(listener.entries[0].kind, rttest::RecordingListener::Entry::Kind::Status);
    EXPECT_EQ(listener.entries[1].response.parameter(255), toObject(L"L3-1"));
    EXPECT_EQ(listener.entries[2].code, 101);
    EXPECT_EQ(listener.entries[3].ms, 12u);
    EXPECT_EQ(peer->getPeerState(), PeerState::Connected);
}

TEST_F(ScriptedPeerTest, DispatchIncomingCommandsHandsOutOneItemAtATime) {
    script->queueStatus(StatusCode::Connected);
    script->queueStatus(StatusCode::EncryptionEstablished);
    peer->serviceBasic();
    // The result tells whether more items remain, not whether one was delivered. With two queued,
    // the first call delivers 1024 and returns true; the second delivers 1048 and still returns
    // false, as does a call on an empty queue.
    EXPECT_TRUE(peer->dispatchIncomingCommands());
    EXPECT_EQ(listener.statuses(), (std::vector<int>{1024}));
    EXPECT_FALSE(peer->dispatchIncomingCommands());
    EXPECT_EQ(listener.statuses(), (std::vector<int>{1024, 1048}));
    EXPECT_FALSE(peer->dispatchIncomingCommands());
}

TEST_F(ScriptedPeerTest, DisconnectAlwaysEndsInOne1025) {
    peer->disconnect();  // nothing connected
    peer->disconnect();
    // The state changes at once, but Disconnected is reached only when the 1025 is dispatched. The
    // second disconnect() queues no further 1025.
    EXPECT_EQ(peer->getPeerState(), PeerState::Disconnecting);
    peer->service();
    EXPECT_EQ(listener.statuses(), (std::vector<int>{1025}));
    EXPECT_EQ(peer->getPeerState(), PeerState::Disconnected);
}

TEST_F(ScriptedPeerTest, ConnectionErrorBringsItsOwn1025AndLeavesThePeerDisconnecting) {
    connectPeer();
    // A start value that differs from the expected state, so the check below also fails if the
    // callback never runs.
    uint8_t stateDuringError = 99;
    listener.onStatus = [&](int code) {
        if (code == StatusCode::TimeoutDisconnect) {
            stateDuringError = peer->getPeerState();
            peer->disconnect();  // what a client does unless the peer is disconnecting already
        }
    };
    script->queueStatus(StatusCode::TimeoutDisconnect);
    peer->service();
    // A second round delivers anything caused during the first, so a duplicate 1025 from the
    // nested disconnect() would show up here.
    peer->service();
    EXPECT_EQ(stateDuringError, PeerState::Disconnecting);
    EXPECT_EQ(listener.statuses(), (std::vector<int>{1039, 1025}));
}

TEST_F(ScriptedPeerTest, CanConnectAgainFromTheDisconnectCallback) {
    connectPeer();
    bool reconnected = false;
    listener.onStatus = [&](int code) {
        // Works because the peer has already left Disconnecting when the 1025 callback runs. No
        // Connected status is queued afterwards, so the peer ends in Connecting.
        if (code == StatusCode::Disconnected) reconnected = peer->connect(L"game:5056", L"appid");
    };
    peer->disconnect();
    EXPECT_FALSE(peer->connect(L"early:1", L"appid"));  // still disconnecting
    peer->service();
    EXPECT_TRUE(reconnected);
    EXPECT_EQ(peer->getPeerState(), PeerState::Connecting);
}

TEST_F(ScriptedPeerTest, ItemsCausedDuringDispatchWaitForTheNextService) {
    connectPeer();
    int disconnects = 0;
    listener.onStatus = [&](int code) {
        // The limit of five keeps a dispatch loop that also drained newly caused items from
        // running forever; the test would then fail on the count instead of hanging.
        if (code == StatusCode::Disconnected && ++disconnects < 5) peer->disconnect();
    };
    peer->disconnect();
    peer->service();
    EXPECT_EQ(disconnects, 1);
    peer->service();
    EXPECT_EQ(disconnects, 2);
}

TEST_F(ScriptedPeerTest, OperationsFollowTheNetworkPeersRules) {
    EXPECT_FALSE(peer->opCustom(OperationRequest(1), true));  // not connected
    connectPeer();
    EXPECT_TRUE(peer->opCustom(OperationRequest(1), true));
    EXPECT_FALSE(peer->opCustom(OperationRequest(230), true, 0, true));  // no encryption yet
    script->queueStatus(StatusCode::EncryptionEstablished);
    peer->service();
    EXPECT_TRUE(peer->getIsEncryptionAvailable());
    EXPECT_TRUE(peer->opCustom(OperationRequest(230), true, 0, true));
    auto ops = script->operations();
    // Refused operations are recorded too, with accepted false: index 0 came before connecting, 1
    // was accepted, 2 lacked encryption and 3 was accepted once encryption was established.
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_FALSE(ops[0].accepted);
    EXPECT_FALSE(ops[2].accepted);
    EXPECT_TRUE(ops[3].encrypt && ops[3].accepted);

    // Forces a refusal even though the peer is connected and the same operation succeeded earlier.
    script->setOpCustomResult(false);
    EXPECT_FALSE(peer->opCustom(OperationRequest(1), true));
    script->setPeerState(PeerState::Disconnected);
    EXPECT_EQ(peer->getPeerState(), PeerState::Disconnected);
}

TEST_F(ScriptedPeerTest, ForcedResultsAndManualState) {
    // From here the state moves only through setPeerState(), so neither connect() nor disconnect()
    // changes it.
    script->setAutoPeerState(false);
    script->setConnectResult(false);
    EXPECT_FALSE(peer->connect(L"h:1", L"a"));
    EXPECT_EQ(peer->getPeerState(), PeerState::Disconnected);
    script->setPeerState(PeerState::Connected);
    peer->disconnect();
    peer->service();
    EXPECT_TRUE(listener.entries.empty());  // no automatic 1025 without the rules
    EXPECT_EQ(peer->getPeerState(), PeerState::Connected);
    EXPECT_TRUE(peer->pingServer(L"region:5055", 5));
    EXPECT_EQ(script->callsOf(ScriptedTransport::Call::Kind::PingServer)[0].pingAttempts, 5u);
}

TEST_F(ScriptedPeerTest, DefaultsAndAnUnknownDebugLevelRefused) {
    EXPECT_EQ(peer->getTimePingInterval(), 1000);
    EXPECT_EQ(peer->getDisconnectTimeout(), 10000);
    EXPECT_EQ(peer->getSentCountAllowance(), 7);
    EXPECT_EQ(peer->getQuickResendAttempts(), 0);
    EXPECT_EQ(peer->getLimitOfUnreliableCommands(), 20);
    EXPECT_FALSE(peer->getCrcEnabled());
    EXPECT_TRUE(peer->setDebugOutputLevel(DebugLevel::Warning));
    EXPECT_FALSE(peer->setDebugOutputLevel(7));
    // A refused level leaves the previous one in force.
    EXPECT_EQ(peer->getDebugOutputLevel(), DebugLevel::Warning);
}

TEST_F(ScriptedPeerTest, TrafficStatsCountElapsedTimeOnlyWhileEnabled) {
    EXPECT_EQ(peer->getTrafficStatsElapsedMs(), 0);
    peer->setTrafficStatsEnabled(true);
    // The clock takes seconds and moves only when told to, so 0.25 gives exactly 250 ms.
    clock->advance(0.25);
    EXPECT_EQ(peer->getTrafficStatsElapsedMs(), 250);
    script->queueEvent(101);
    peer->service();
    EXPECT_EQ(peer->getTrafficStatsGameLevel().getEventCount(), 1);
    peer->resetTrafficStats();
    EXPECT_EQ(peer->getTrafficStatsGameLevel().getEventCount(), 0);
    // Exactly zero, since the clock has not advanced since the reset.
    EXPECT_EQ(peer->getTrafficStatsElapsedMs(), 0);
}

TEST_F(ScriptedPeerTest, RegistryTracksLiveTransportsAndPeerCount) {
    // Counts are compared with this starting value, which already includes the fixture's own peer.
    int before = PhotonPeer::getPeerCount();
    {
        // Leaving out the protocol selects Udp. The inner scope destroys this peer, after which
        // latest() falls back to the fixture's transport.
        PhotonPeer second(listener);
        EXPECT_EQ(PhotonPeer::getPeerCount(), before + 1);
        EXPECT_NE(ScriptedTransport::latest(), script);
        EXPECT_EQ(ScriptedTransport::all().size(), 2u);
        EXPECT_EQ(ScriptedTransport::latest()->connectionProtocol(), ConnectionProtocol::Udp);
    }
    EXPECT_EQ(ScriptedTransport::latest(), script);
    EXPECT_EQ(PhotonPeer::getPeerCount(), before);
}

}  // namespace

namespace {

// Kept apart from ScriptedPeerTest so that no peer exists before the test changes the environment.
class PeerEnvironmentTest : public testsupport::ManualClockTest {};

TEST_F(PeerEnvironmentTest, ResetPutsBackWhatAFreshProcessHas) {
    PeerEnvironment& environment = PeerEnvironment::instance();
    ScriptedTransport::install();
    // 64 hex digits, two per byte, fill the 32-byte key read back below.
    ASSERT_TRUE(PeerSettings::setPinnedServerKey(JString(std::wstring(64, L'a').c_str())));
    PeerSettings::setAllowUnpinned(true);
    environment.datagramFaults().setDropAll(true);
    std::vector<realtime::Bytes> out;
    environment.datagramFaults().apply(realtime::Bytes{1, 2, 3}, out);
    // Proves that the fault was active, so the same datagram passing after the reset, which takes
    // out from zero to one entry, means something.
    ASSERT_TRUE(out.empty());

    environment.reset();

    std::array<uint8_t, 32> key{};
    EXPECT_FALSE(PeerSettings::getPinnedServerKey(key));
    EXPECT_FALSE(PeerSettings::getAllowUnpinned());
    EXPECT_EQ(environment.datagramFaults().dropped(), 0);
    environment.datagramFaults().apply(realtime::Bytes{1, 2, 3}, out);
    EXPECT_EQ(out.size(), 1u);
    rttest::RecordingListener listener;
    // Has to be built after the reset, because the transport is chosen at construction.
    PhotonPeer peer(listener, ConnectionProtocol::Tcp);
    EXPECT_TRUE(ScriptedTransport::all().empty());  // the network transport again
}

}  // namespace
