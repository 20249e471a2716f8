/*
 * Runs a client peer against a WireServer in the same process over loopback sockets and compares
 * what both sides recorded. A request goes from opCustom to the server's handler, whose answer
 * comes back to the peer and reaches the listener when a service call dispatches it. Neither side
 * moves by itself: the tests step the server and service the peer, directly or through helpers
 * such as pump, waitForStatus and advance. Time-outs, pings and resends follow the fixture's
 * clock, so tests move it by chosen amounts. The listener's entries pile up across connections,
 * which is why some tests clear them before they compare exact lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Loopback.h"
#include "realtime/Framing.h"
#include "realtime/Messages.h"

using namespace ExitGames::Common;
using namespace ExitGames::Photon;
using rttest::LoopbackTest;

namespace {

// Mixes strings, a byte, a short, a long, a bool, a nested Hashtable and an int array, so
// comparing the set after a round trip checks many encodings at once. The long is -1 to show a
// lost sign, and 0x1104111 needs more than 16 bits, so a narrowed array element would show as
// well.
ParameterTable sampleParameters() {
    ParameterTable p;
    p.put(255, L"L3-1");
    p.put(249, TypedValue<uint8_t>(3));
    p.put(215, TypedValue<int16_t>(12));
    p.put(254, TypedValue<int64_t>(-1));
    p.put(250, true);
    Hashtable props;
    props.put(uint8_t(249), uint8_t(3));
    props.put(L"tag", L"7_2");
    p.put(248, props);
    int32_t masks[] = {0, 0x1F, 0x1104111};
    p.put(20, masks, 3);
    return p;
}

// Runs its tests once per transport. Where stream and datagram behaviour differ, a test branches
// on udp() instead of being written twice.
class PeerTest : public LoopbackTest {};

INSTANTIATE_TEST_SUITE_P(BothTransports, PeerTest, ::testing::Values(ConnectionProtocol::Tcp, ConnectionProtocol::Udp),
                         rttest::protocolName);

// ---------------------------------------------------------------- requests, responses, events

TEST_P(PeerTest, RequestsResponsesAndEventsTravelWhole) {
    connectPeer();
    ASSERT_EQ(handler.connects.size(), 1u);
    EXPECT_EQ(handler.connects[0].connectId, "appid");
    EXPECT_GT(peer->getPeerId(), 0);

    const ParameterTable params = sampleParameters();
    // Channel 2 differs from the default 0 used elsewhere, so the channel check below fails if the
    // number gets lost on the way.
    ASSERT_TRUE(peer->opCustom(OperationRequest(100, params), true, 2));
    ASSERT_TRUE(waitForResponses(1));
    auto requests = handler.requestsCopy();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request.opCode(), 100);
    EXPECT_EQ(requests[0].request.parameters(), params);
    EXPECT_FALSE(requests[0].encrypted);
    EXPECT_EQ(requests[0].channel, 2);
    // With no answer function set, the handler echoes the op code and the parameters with return
    // code 0. Other tests rely on this echo when they wait for one response per request.
    const OperationResponse response = listener.responses()[0];
    EXPECT_EQ(response.opCode(), 100);
    EXPECT_EQ(response.returnCode(), 0);
    EXPECT_EQ(response.parameters(), params);

    ParameterTable content;
    content.put(254, TypedValue<int64_t>(-1));
    content.put(50, TypedValue<int32_t>(20000));
    // Neither of these two messages answers a request. The response joins the echo received above,
    // so the listener ends with one event and two responses, the new one at index 1.
    ASSERT_TRUE(server->sendEvent(handler.lastConnection(), OperationEvent(100, content)));
    ASSERT_TRUE(server->sendResponse(handler.lastConnection(), OperationResponse(1, 4, L"no phase for buying")));
    ASSERT_TRUE(pump([&] { return listener.events().size() == 1 && listener.responses().size() == 2; }));
    EXPECT_EQ(listener.events()[0].parameters(), content);
    EXPECT_EQ(listener.responses()[1].returnCode(), 4);
    EXPECT_EQ(listener.responses()[1].debugMessage(), JString(L"no phase for buying"));
    EXPECT_GT(peer->getBytesIn(), 0);
    EXPECT_GT(peer->getBytesOut(), 0);
}

TEST_P(PeerTest, AFragmentSizedResponseArrivesWhole) {
    connectPeer();
    JString big;
    // The letters cycle through the alphabet, so a swapped or missing piece shows as a mismatch
    // unless it shifts the text by a multiple of 26. A run of one letter would hide a swap.
    for (int i = 0; i < 10 * 1024; ++i) big += static_cast<wchar_t>(L'a' + i % 26);
    // The lambda holds big by reference, so big has to outlive the exchanges in which the handler
    // may call it. It does, since the pumping ends within this test.
    handler.answer = [&](realtime::ConnectionId id, const OperationRequest& request, bool, uint8_t) {
        ParameterTable reply;
        reply.put(1, big);
        server->sendResponse(id, OperationResponse(request.opCode(), 0, L"", reply));
    };
    ASSERT_TRUE(peer->opCustom(OperationRequest(1), true));
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_EQ(TypedValue<JString>(listener.responses()[0].parameter(1)).value(), big);
}

TEST_P(PeerTest, ATooLargeRequestIsRefusedWith1030AndTheLinkStaysUp) {
    connectPeer();
    ParameterTable huge;
    // Even at one byte per character the text alone is 10 bytes over the limit, so the result
    // doesn't depend on how much the framing adds.
    huge.put(1, JString(std::wstring(realtime::kMaxMessageSize + 10, L'x')));
    EXPECT_FALSE(peer->opCustom(OperationRequest(1, huge), true));
    // The refusal is told twice: opCustom returns false at once, and the status reaches the
    // listener through a service call.
    ASSERT_TRUE(waitForStatus(StatusCode::SendTooLarge));
    ASSERT_TRUE(peer->opCustom(OperationRequest(2), true));
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_EQ(peer->getPeerState(), PeerState::Connected);
}

TEST_P(PeerTest, ServerErrorFramesBecomeStatusesAndKeepTheConnection) {
    connectPeer();
    // Op code 222 gets an error frame with code -2 in place of a response, which the peer turns
    // into ServerErrorNotAllowed. Other op codes get a plain response, so the second request can
    // prove that the link still works.
    handler.answer = [&](realtime::ConnectionId id, const OperationRequest& request, bool, uint8_t) {
        if (request.opCode() == 222)
            server->sendServerError(id, -2, L"operation not supported");
        else
            server->sendResponse(id, OperationResponse(request.opCode(), 0));
    };
    ASSERT_TRUE(peer->opCustom(OperationRequest(222), true));
    ASSERT_TRUE(waitForStatus(StatusCode::ServerErrorNotAllowed));
    ASSERT_TRUE(peer->opCustom(OperationRequest(229), true));
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_FALSE(listener.hasStatus(StatusCode::Disconnected));
}

// ---------------------------------------------------------------- service semantics

TEST_P(PeerTest, ServiceWithoutDispatchQueuesEverythingInOrder) {
    ASSERT_TRUE(peer->connect(address(), L"appid"));
    // service(false) reads and queues but calls nothing on the listener, so progress is read from
    // the queue length. The bound of 2000 rounds turns a hang into a failed assertion below.
    for (int i = 0; i < 2000 && peer->getQueuedIncomingCommands() < 1; ++i) {
        server->step(1);
        peer->service(false);
    }
    ASSERT_EQ(peer->getQueuedIncomingCommands(), 1);  // the 1024, undispatched
    // The state changes when the connect answer is processed, not when its callback runs, so it
    // can be Connected before the listener has heard of it.
    EXPECT_EQ(peer->getPeerState(), PeerState::Connected);
    ASSERT_TRUE(peer->opCustom(OperationRequest(1), true));
    ASSERT_TRUE(peer->opCustom(OperationRequest(2), true));
    for (int i = 0; i < 2000 && peer->getQueuedIncomingCommands() < 3; ++i) {
        server->step(1);
        peer->serviceBasic();
    }
    // A kick queues two entries, the reason and the final Disconnected. With Connected and the two
    // responses that makes 1 + 2 + 2 = 5, the count the next loop waits for.
    server->kick(handler.lastConnection(), DisconnectReason::ServerLogic);
    for (int i = 0; i < 2000 && peer->getQueuedIncomingCommands() < 5; ++i) {
        server->step(1);
        peer->service(false);
    }
    EXPECT_TRUE(listener.entries.empty());

    // One dispatching call has to empty the whole queue, and in order of arrival, even though the
    // link is gone by now.
    peer->service(true);
    ASSERT_EQ(listener.entries.size(), 5u);
    EXPECT_EQ(listener.entries[0].code, StatusCode::Connected);
    EXPECT_EQ(listener.entries[1].response.opCode(), 1);
    EXPECT_EQ(listener.entries[2].response.opCode(), 2);
    EXPECT_EQ(listener.entries[3].code, StatusCode::ServerLogic);
    EXPECT_EQ(listener.entries[4].code, StatusCode::Disconnected);
    EXPECT_EQ(peer->getPeerState(), PeerState::Disconnected);
}

TEST_P(PeerTest, DisconnectWithoutAConnectionEndsInOne1025) {
    // The second disconnect and the second service are there to catch a repeated status. The exact
    // list below fails if Disconnected comes twice or another status joins it.
    peer->disconnect();
    peer->disconnect();
    peer->service();
    peer->service();
    EXPECT_EQ(listener.statuses(), (std::vector<int>{StatusCode::Disconnected}));
    EXPECT_EQ(peer->getPeerState(), PeerState::Disconnected);
}

TEST_P(PeerTest, ConnectDisconnectAndConnectAgain) {
    connectPeer();
    const auto first = handler.lastConnection();
    peer->disconnect();
    EXPECT_FALSE(peer->connect(address(), L"appid"));  // the 1025 is still to come
    ASSERT_TRUE(waitForStatus(StatusCode::Disconnected));
    // The server learns of the disconnect by itself, perhaps after the client's own status was
    // dispatched, so the handler's record needs its own wait.
    ASSERT_TRUE(pump([&] { return !handler.disconnects.empty(); }));
    EXPECT_EQ(handler.disconnects[0].first, first);
    EXPECT_EQ(handler.disconnects[0].second, realtime::CloseCause::ClientDisconnect);

    // Clearing here lets the last check demand exactly one Connected, which would fail if a
    // leftover of the first connection came through on the second.
    listener.entries.clear();
    connectPeer();
    EXPECT_NE(handler.lastConnection(), first);
    ASSERT_TRUE(peer->opCustom(OperationRequest(7), true));
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_EQ(listener.statuses(), (std::vector<int>{StatusCode::Connected}));
}

TEST_P(PeerTest, DisconnectWhileConnectingStillEndsInOne1025) {
    ASSERT_TRUE(peer->connect(address(), L"appid"));
    peer->disconnect();
    // The extra rounds give the server's late connect answer time to arrive. It must not surface
    // as Connected once disconnect has been called.
    pumpRounds(50);
    EXPECT_EQ(listener.statuses(), (std::vector<int>{StatusCode::Disconnected}));
}

TEST_P(PeerTest, AddressesThatDoNotParseAreRefusedAtOnce) {
    // The cases are a missing colon, an empty port, port 0, a port above 65535, an empty host and
    // a port with a trailing letter. connect returns false for them and queues no status, so the
    // service below has nothing to deliver.
    for (const wchar_t* bad :
         {L"127.0.0.1", L"127.0.0.1:", L"127.0.0.1:0", L"127.0.0.1:70000", L":5055", L"127.0.0.1:50a"})
        EXPECT_FALSE(peer->connect(bad, L"appid")) << JString(bad).toUtf8();
    EXPECT_EQ(peer->getPeerState(), PeerState::Disconnected);
    peer->service();
    EXPECT_TRUE(listener.entries.empty());
}

TEST_P(PeerTest, AnIncomingQueueOverAHundredWarnsOnce) {
    connectPeer();
    for (int i = 0; i < 120; ++i) server->sendEvent(handler.lastConnection(), OperationEvent(104));
    // The target of 121 is the 120 events plus the warning, which takes a place in the same queue.
    // Nothing is dispatched in the loop, so the queue can grow past the limit.
    for (int i = 0; i < 2000 && peer->getQueuedIncomingCommands() < 121; ++i) {
        server->step(1);
        peer->service(false);
    }
    // A single warning for 120 events shows that it isn't repeated for each entry beyond the
    // limit, and the event count shows that it is a notice and drops nothing.
    peer->service(true);
    EXPECT_EQ(listener.countStatus(StatusCode::IncomingQueueWarning), 1);
    EXPECT_EQ(listener.events().size(), 120u);
}

// ---------------------------------------------------------------- time-outs and keep-alive

TEST_P(PeerTest, PingsKeepAnIdleLinkUp) {
    // The 10 s of idling are more than three times the 3 s time-out, so the link survives only if
    // pings are answered. One ping a second gives about ten; asking for 8 leaves room for timing.
    peer->setTimePingInterval(1000);
    peer->setDisconnectTimeout(3000);
    connectPeer();
    advance(10000);
    EXPECT_EQ(peer->getPeerState(), PeerState::Connected);
    EXPECT_FALSE(listener.hasStatus(StatusCode::TimeoutDisconnect));
    EXPECT_GE(server->pingsReceived(), 8);
}

TEST_P(PeerTest, ASilentServerEndsInATimeoutAfterTheDisconnectTimeout) {
    peer->setTimePingInterval(500);
    peer->setDisconnectTimeout(2000);
    connectPeer();
    // The server goes silent only after the connect, so the time-out counts from the last traffic.
    // With a limit of 2000 ms, 1800 ms must not trigger it and 1800 + 400 = 2200 ms must.
    server->setSilentAll(true);
    advance(1800);
    EXPECT_FALSE(listener.hasStatus(StatusCode::TimeoutDisconnect));
    advance(400);
    ASSERT_TRUE(listener.hasStatus(StatusCode::TimeoutDisconnect));
    // This further stretch would bring out a repeated status. The list below must still hold the
    // time-out and Disconnected once each, in that order.
    advance(200);
    EXPECT_EQ(listener.statuses(),
              (std::vector<int>{StatusCode::Connected, StatusCode::TimeoutDisconnect, StatusCode::Disconnected}));
    EXPECT_EQ(peer->getPeerState(), PeerState::Disconnected);
}

TEST_P(PeerTest, AServerThatNeverAnswersTheConnectGives1023) {
    peer->setDisconnectTimeout(2000);
    server->setListening(false);
    ASSERT_TRUE(peer->connect(address(), L"appid"));
    // 2500 ms lies past the 2000 ms limit, so a transport that gets no answer at all has given up
    // by then. A failed connect reports ConnectFailed in place of Connected and still closes with
    // Disconnected.
    advance(2500);
    EXPECT_EQ(listener.statuses(), (std::vector<int>{StatusCode::ConnectFailed, StatusCode::Disconnected}));
}

TEST_P(PeerTest, ServerDisconnectReasonsMapOntoTheirStatuses) {
    const struct {
        uint16_t reason;
        int status;
    } cases[] = {{DisconnectReason::Inactivity, StatusCode::ServerInactivity},
                 {DisconnectReason::ServerFull, StatusCode::ServerFull},
                 {DisconnectReason::ServerLogic, StatusCode::ServerLogic},
                 {DisconnectReason::Maintenance, StatusCode::ServerMaintenance},
                 {DisconnectReason::ProtocolError, StatusCode::TransportError}};
    // One peer goes through the cases in turn, which also shows that it can reconnect after each
    // kind of kick. The entries are cleared first so that each list starts at its own Connected:
    // ServerFull, for one, must give Connected, ServerFull, Disconnected.
    for (const auto& c : cases) {
        listener.entries.clear();
        connectPeer();
        ASSERT_TRUE(server->kick(handler.lastConnection(), c.reason));
        ASSERT_TRUE(waitForStatus(StatusCode::Disconnected)) << c.reason;
        EXPECT_EQ(listener.statuses(), (std::vector<int>{StatusCode::Connected, c.status, StatusCode::Disconnected}))
            << c.reason;
    }
}

TEST_P(PeerTest, ARefusedConnectEndsWithTheServersReason) {
    handler.refuseWith = DisconnectReason::ServerFull;
    ASSERT_TRUE(peer->connect(address(), L"wrong-app"));
    ASSERT_TRUE(waitForStatus(StatusCode::Disconnected));
    // No Connected comes first: the refusal's reason stands in its place. The handler still
    // recorded the attempt with its id, which the next check reads.
    EXPECT_EQ(listener.statuses(), (std::vector<int>{StatusCode::ServerFull, StatusCode::Disconnected}));
    EXPECT_EQ(handler.connects[0].connectId, "wrong-app");
}

TEST_P(PeerTest, TheServerDropsAPeerThatFellSilent) {
    realtime::WireServerConfig config;
    config.peerTimeoutMs = 3000;
    // The assignment destroys the fixture's earlier server, and the handler keeps a plain pointer
    // to it. The pointer must be set anew before a connection makes the handler answer.
    server = std::make_unique<realtime::WireServer>(config, handler);
    handler.server = server.get();
    ASSERT_TRUE(server->open());
    // Both client limits are far above the server's 3000 ms. Otherwise the client's pings would
    // keep the link alive, or its own time-out could end it first with another status.
    peer->setDisconnectTimeout(100000);
    peer->setTimePingInterval(100000);  // the client stays quiet
    connectPeer();
    advance(3500, 500);
    ASSERT_TRUE(waitForStatus(StatusCode::Disconnected));
    EXPECT_EQ(listener.statuses(),
              (std::vector<int>{StatusCode::Connected, StatusCode::ServerInactivity, StatusCode::Disconnected}));
}

// ---------------------------------------------------------------- encryption

TEST_P(PeerTest, AGoodPinEstablishesEncryptionAndSealsMarkedRequests) {
    connectPeer();
    // The last argument asks for encryption. Without finished keys the call returns false instead
    // of sending the request in the clear.
    EXPECT_FALSE(peer->opCustom(OperationRequest(230), true, 0, true));  // not yet
    encryptPeer();
    ASSERT_TRUE(listener.hasStatus(StatusCode::EncryptionEstablished));
    EXPECT_TRUE(peer->getIsEncryptionAvailable());
    ParameterTable login;
    login.put(225, L"1234567");
    login.put(221, L"0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(peer->opCustom(OperationRequest(230, login), true, 0, true));
    ASSERT_TRUE(peer->opCustom(OperationRequest(229), true));
    ASSERT_TRUE(waitForResponses(2));
    auto requests = handler.requestsCopy();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].encrypted);
    EXPECT_EQ(requests[0].request.parameters(), login);
    // Encryption is chosen per request: the unmarked one travels plain although keys are in place.
    EXPECT_FALSE(requests[1].encrypted);
    EXPECT_EQ(listener.responses()[0].parameters(), login);  // the sealed reply opened
    // This list grows with key exchanges, not with sealed requests.
    // EveryNewConnectionExchangesKeysAnew shows the difference: two exchanges and one sealed
    // request give two entries.
    EXPECT_EQ(handler.encrypted.size(), 1u);
}

TEST_P(PeerTest, AWrongPinFailsWith1049AndNothingIsSentEncrypted) {
    realtime::crypto::IdentityKey other;
    ASSERT_TRUE(realtime::crypto::IdentityKey::generate(other));
    // The server keeps its identity and the client pins a freshly generated, unrelated key, so the
    // exchange itself can run and the comparison with the pin has to fail.
    PeerSettings::setPinnedServerKey(other.publicKeyHex().c_str());
    connectPeer();
    encryptPeer();
    EXPECT_TRUE(listener.hasStatus(StatusCode::EncryptionFailed));
    EXPECT_FALSE(peer->getIsEncryptionAvailable());
    EXPECT_FALSE(peer->opCustom(OperationRequest(230), true, 0, true));
    EXPECT_FALSE(peer->establishEncryption());  // not again on this connection
    // A failed exchange costs only the encryption. Plain requests still work on the same
    // connection, and the loop below checks that none of them was marked as encrypted.
    ASSERT_TRUE(peer->opCustom(OperationRequest(229), true));
    ASSERT_TRUE(waitForResponses(1));
    for (const auto& r : handler.requestsCopy()) EXPECT_FALSE(r.encrypted);
}

TEST_P(PeerTest, KeyExchangeFailuresAllEndIn1049) {
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"no pin", [&] { PeerSettings::setPinnedServerKey(L""); }},
        {"pin that is not a key", [&] { EXPECT_FALSE(PeerSettings::setPinnedServerKey(L"not hex")); }},
        {"bad signature", [&] { server->setKeyExchangeFault(realtime::KeyExchangeFault::BadSignature); }},
        {"server refuses", [&] { server->setKeyExchangeFault(realtime::KeyExchangeFault::Refuse); }},
    };
    // The good pin and a fault-free server are restored before each case. Otherwise the empty pin
    // of the first case would still be there in "bad signature", and that case would fail for the
    // wrong reason.
    for (const auto& c : cases) {
        PeerSettings::setPinnedServerKey(identity.publicKeyHex().c_str());
        server->setKeyExchangeFault(realtime::KeyExchangeFault::None);
        // In the case "pin that is not a key" the setter returns false, yet the exchange must
        // still fail. A rejected pin therefore may not leave the good key set just before in
        // force.
        c.arrange();
        listener.entries.clear();
        connectPeer();
        // The return value is left unchecked because the status is what the cases have in common,
        // whether the attempt stops at once or after the server's answer.
        peer->establishEncryption();
        ASSERT_TRUE(waitForStatus(StatusCode::EncryptionFailed)) << c.name;
        EXPECT_FALSE(listener.hasStatus(StatusCode::EncryptionEstablished)) << c.name;
        EXPECT_FALSE(peer->opCustom(OperationRequest(230), true, 0, true)) << c.name;
        peer->disconnect();
        ASSERT_TRUE(waitForStatus(StatusCode::Disconnected));
    }
}

TEST_P(PeerTest, AKeyExchangeWithoutAnswerTimesOutWith1049) {
    peer->setDisconnectTimeout(60000);
    peer->setSentCountAllowance(30);  // the unanswered exchange must not use up its resends first
    connectPeer();
    server->setSilentAll(true);
    ASSERT_TRUE(peer->establishEncryption());
    // 4800 ms must not end the exchange and 4800 + 400 = 5200 ms must, so its limit lies between
    // the two. The 60 s disconnect time-out set above keeps the link from failing first.
    advance(4800);
    EXPECT_FALSE(listener.hasStatus(StatusCode::EncryptionFailed));
    advance(400);
    EXPECT_TRUE(listener.hasStatus(StatusCode::EncryptionFailed));
}

TEST_P(PeerTest, AnotherServerIdentityFailsThePinnedCheck) {
    realtime::crypto::IdentityKey other;
    ASSERT_TRUE(realtime::crypto::IdentityKey::generate(other));
    // A malformed seed is refused with false. The seed set next must yield the public key of the
    // same generated pair, which shows that the server really took the new identity.
    EXPECT_FALSE(server->setIdentityKey("zz"));
    ASSERT_TRUE(server->setIdentityKey(other.seedHex()));
    EXPECT_EQ(server->identityPublicKeyHex(), other.publicKeyHex());
    connectPeer();
    encryptPeer();
    EXPECT_TRUE(listener.hasStatus(StatusCode::EncryptionFailed));
}

TEST_P(PeerTest, EstablishEncryptionWithoutAConnectionGives1049) {
    // The call fails at once, and the status follows with the next service. No Disconnected joins
    // it, since there was no connection to end.
    EXPECT_FALSE(peer->establishEncryption());
    peer->service();
    EXPECT_EQ(listener.statuses(), (std::vector<int>{StatusCode::EncryptionFailed}));
}

TEST_P(PeerTest, EveryNewConnectionExchangesKeysAnew) {
    connectPeer();
    encryptPeer();
    ASSERT_TRUE(peer->getIsEncryptionAvailable());
    peer->disconnect();
    ASSERT_TRUE(waitForStatus(StatusCode::Disconnected));
    listener.entries.clear();
    connectPeer();
    // Keys belong to one connection. After reconnecting, marked requests are refused again until a
    // new exchange has finished.
    EXPECT_FALSE(peer->getIsEncryptionAvailable());
    EXPECT_FALSE(peer->opCustom(OperationRequest(230), true, 0, true));
    encryptPeer();
    ASSERT_TRUE(peer->opCustom(OperationRequest(230), true, 0, true));
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_EQ(handler.encrypted.size(), 2u);
}

// ---------------------------------------------------------------- server pings

TEST_P(PeerTest, PingServerAnswersEachPing) {
    const JString target = address();
    // Pings need no connection: the peer hasn't called connect here. Three pings must give three
    // Ping entries, each carrying the address as it was passed in.
    ASSERT_TRUE(peer->pingServer(target, 3));
    ASSERT_TRUE(pump([&] {
        int n = 0;
        for (const auto& e : listener.entries) n += e.kind == rttest::RecordingListener::Entry::Kind::Ping;
        return n == 3;
    }));
    for (const auto& e : listener.entries) EXPECT_EQ(e.text, target);
    // A target without a port and a count of 0 are both refused by the return value.
    EXPECT_FALSE(peer->pingServer(L"no port", 1));
    EXPECT_FALSE(peer->pingServer(target, 0));
}

TEST_P(PeerTest, PingsThatGoUnansweredGiveNoCallback) {
    server->setSilentAll(true);
    ASSERT_TRUE(peer->pingServer(address(), 2));
    // A lost ping is reported by silence alone, so a caller who needs to know about it has to keep
    // its own time limit.
    advance(5000, 250);
    for (const auto& e : listener.entries) EXPECT_NE(e.kind, rttest::RecordingListener::Entry::Kind::Ping);
}

// ---------------------------------------------------------------- waiting on the socket

// The server's events 1..count, sent at once (from outside its step, each goes out alone).
void sendNumberedEvents(realtime::WireServer& server, realtime::ConnectionId to, int first, int count) {
    // The numbers run from first to first + count - 1, so first 2 and count 2 send events 2 and 3.
    // A failed ASSERT_TRUE leaves this helper only; the calling test goes on.
    for (int i = first; i < first + count; ++i) {
        ParameterTable p;
        p.put(1, TypedValue<int32_t>(i));
        ASSERT_TRUE(server.sendEvent(to, OperationEvent(50, p)));
    }
}

// Reads parameter 1 as an int32, so it suits lists that hold just the events of
// sendNumberedEvents.
std::vector<int> eventNumbers(const rttest::RecordingListener& listener) {
    std::vector<int> out;
    for (const auto& e : listener.events()) out.push_back(TypedValue<int32_t>(e.parameter(1)).value());
    return out;
}

// Both ends are included: numbers(1, 3) gives 1, 2, 3, and numbers(1, 0) gives an empty list.
std::vector<int> numbers(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
}

// The wait reads: what it took is the next service's, which reads on while the wait's read
// came back full (more than one batch of datagrams, or a full buffer) and not otherwise.
TEST_P(PeerTest, AWaitTakesWhatArrivedAndTheNextServiceDeliversAllOfItInOrder) {
    connectPeer();
    int sent = 0;
    // The entries aren't cleared between rounds, so each comparison covers everything since the
    // connect. After the rounds sent is 1, 4, 12, 21, 41 and 101; the third round, for example,
    // adds events 5 to 12.
    for (int count : {1, 3, 8, 9, 20, 60}) {
        SCOPED_TRACE(count);
        sendNumberedEvents(*server, handler.lastConnection(), sent + 1, count);
        sent += count;
        ASSERT_TRUE(peer->waitForIncoming(1000));
        EXPECT_TRUE(peer->waitForIncoming(1000)) << "what the first wait took is still there";
        // Over UDP this single call must deliver the whole round, as no pump follows before the
        // comparison.
        peer->service();
        // A stream's segments can still be on their way inside the kernel; datagrams on loopback
        // are all there once the server's send returns.
        if (!udp()) {
            ASSERT_TRUE(pump([&] { return listener.events().size() == static_cast<std::size_t>(sent); }));
        }
        EXPECT_EQ(eventNumbers(listener), numbers(1, sent));
        // The held acknowledgements leave and the server takes them, so its window stays open.
        clock->advanceMicros(10000);
        peer->service();
        server->step(0);
    }
    // One message larger than what a wait takes in one read (TCP) or one batch (UDP fragments).
    const JString big(std::wstring(40 * 1024, L'b'));
    ParameterTable p;
    p.put(2, big);
    ASSERT_TRUE(server->sendEvent(handler.lastConnection(), OperationEvent(51, p)));
    ASSERT_TRUE(peer->waitForIncoming(1000));
    peer->service();
    if (!udp()) {
        ASSERT_TRUE(pump([&] { return listener.events().size() == static_cast<std::size_t>(sent + 1); }));
    }
    ASSERT_EQ(listener.events().size(), static_cast<std::size_t>(sent + 1));
    EXPECT_EQ(TypedValue<JString>(listener.events().back().parameter(2)).value(), big);
}

TEST_P(PeerTest, WhatArrivesBetweenTheWaitAndTheServiceComesWithTheNextService) {
    connectPeer();
    sendNumberedEvents(*server, handler.lastConnection(), 1, 1);
    ASSERT_TRUE(peer->waitForIncoming(1000));
    // These two arrive after the wait has read. The first service may or may not fetch them, so
    // only its first event is checked, and the second service must complete 1, 2, 3 without a gap
    // or repeat.
    sendNumberedEvents(*server, handler.lastConnection(), 2, 2);
    peer->service();
    ASSERT_FALSE(listener.events().empty());
    EXPECT_EQ(eventNumbers(listener)[0], 1);
    peer->service();
    EXPECT_EQ(eventNumbers(listener), numbers(1, 3));
    // And a wait with nothing to take gives nothing and keeps the link as it was.
    EXPECT_FALSE(peer->waitForIncoming(1));
    peer->service();
    EXPECT_EQ(eventNumbers(listener), numbers(1, 3));
    EXPECT_EQ(peer->getPeerState(), PeerState::Connected);
}

// A wait that finds the link gone (TCP: the server's close; UDP: the port unreachable answer to
// a request) leaves the failure to the next service, as if that service had read it.
TEST_P(PeerTest, AWaitThatFindsTheLinkGoneReportsItAtTheNextService) {
    connectPeer();
    server.reset();
    ASSERT_TRUE(peer->opCustom(OperationRequest(1), true));
    // Sends without dispatching. A service call here could find the dead link itself and tell the
    // listener, and then the wait would have nothing left to prove.
    peer->sendOutgoingCommands();
    ASSERT_TRUE(peer->waitForIncoming(1000));
    EXPECT_FALSE(listener.hasStatus(StatusCode::TransportError)) << "nothing reaches the listener in a wait";
    peer->service();
    EXPECT_TRUE(listener.hasStatus(StatusCode::TransportError));
    EXPECT_TRUE(listener.hasStatus(StatusCode::Disconnected));
    EXPECT_FALSE(peer->waitForIncoming(1)) << "no socket is left to wait on";
    // The peer connects again afresh.
    listener.entries.clear();
    startServer();
    connectPeer();
    sendNumberedEvents(*server, handler.lastConnection(), 1, 2);
    ASSERT_TRUE(peer->waitForIncoming(1000));
    peer->service();
    ASSERT_TRUE(pump([&] { return listener.events().size() == 2; }));
    EXPECT_EQ(eventNumbers(listener), numbers(1, 2));
}

// ---------------------------------------------------------------- UDP reliability on the wire

class UdpPeerTest : public LoopbackTest {
protected:
    // Fixes the transport for the tests below, so they run once as plain TEST_F cases and can
    // reach for faults that exist on datagrams alone.
    uint8_t protocol() const override { return ConnectionProtocol::Udp; }
};

TEST_F(UdpPeerTest, LossDuplicationAndReorderingStillDeliverEventsInOrderOnce) {
    connectPeer();
    auto& faults = server->datagramFaults();
    const auto id = handler.lastConnection();
    for (int i = 0; i < 30; ++i) {
        // These faults hit the server's datagrams, on their way to the client. Drops are armed at
        // i = 2, 12 and 22, duplicates at 5, 15 and 25, and a reordering at 7, 17 and 27.
        if (i % 10 == 2) faults.dropNext(2);
        if (i % 10 == 5) faults.duplicateNext(2);
        if (i % 10 == 7) faults.reorderNext(1);
        ParameterTable p;
        p.put(1, TypedValue<int32_t>(i));
        ASSERT_TRUE(server->sendEvent(id, OperationEvent(104, p)));
    }
    // Dropped events come back only through resends, which need the clock to move. Up to 40 rounds
    // of 100 ms give them 4 s.
    for (int round = 0; round < 40 && listener.events().size() < 30; ++round) advance(100, 100);
    auto events = listener.events();
    ASSERT_EQ(events.size(), 30u);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(TypedValue<int32_t>(events[static_cast<std::size_t>(i)].parameter(1)).value(), i);
    // Without these checks the test could pass with no fault having happened at all.
    EXPECT_GT(faults.dropped(), 0);
    EXPECT_GT(faults.duplicated(), 0);
    EXPECT_GT(faults.reordered(), 0);
}

TEST_F(UdpPeerTest, ADroppedRequestIsResentAndHandledOnce) {
    connectPeer();
    // Here the faults are those of the client's datagrams. They are armed after the connect, so
    // the one that gets lost carries the request and not part of the handshake.
    ExitGames::Photon::PeerEnvironment::instance().datagramFaults().dropNext(1);
    ASSERT_TRUE(peer->opCustom(OperationRequest(2, sampleParameters()), true));
    // Pumping alone doesn't run out the resend timer, so the request must still be missing. The
    // advance below is what brings the resend.
    pumpRounds(20);
    EXPECT_TRUE(handler.requestsCopy().empty());
    advance(1000);
    ASSERT_TRUE(waitForResponses(1));
    // These rounds give a second copy of the request or the response time to show up before the
    // counts are checked.
    pumpRounds(20);
    EXPECT_EQ(handler.requestsCopy().size(), 1u);
    EXPECT_EQ(listener.responses().size(), 1u);
    EXPECT_GE(peer->getResentReliableCommands(), 1);
    EXPECT_EQ(ExitGames::Photon::PeerEnvironment::instance().datagramFaults().dropped(), 1);
}

TEST_F(UdpPeerTest, UsedUpResendsEndInATimeoutBeforeTheDisconnectTimeout) {
    // With the disconnect time-out and the pings at 60 s, the 5 s below can't reach either. The
    // time-out in the list must therefore come from the request's used-up resends, announced first
    // by ResendWarning.
    peer->setDisconnectTimeout(60000);
    peer->setTimePingInterval(60000);
    peer->setSentCountAllowance(3);
    connectPeer();
    server->setSilentAll(true);
    ASSERT_TRUE(peer->opCustom(OperationRequest(1), true));
    advance(5000, 50);
    EXPECT_EQ(listener.statuses(), (std::vector<int>{StatusCode::Connected, StatusCode::ResendWarning,
                                                     StatusCode::TimeoutDisconnect, StatusCode::Disconnected}));
}

TEST_F(UdpPeerTest, AnOutgoingReliableQueueOverAHundredWarns) {
    connectPeer();
    server->setSilentAll(true);  // nothing gets acknowledged
    // 101 requests are one more than the hundred allowed without a warning. They still count as
    // queued after the service, because nothing has been acknowledged.
    for (int i = 0; i < 101; ++i) ASSERT_TRUE(peer->opCustom(OperationRequest(1), true));
    peer->service(true);
    EXPECT_TRUE(listener.hasStatus(StatusCode::OutgoingReliableWarning));
    EXPECT_EQ(peer->getQueuedOutgoingCommands(), 101);
}

TEST_F(UdpPeerTest, CrcProtectedDatagramsWorkBothWays) {
    peer->setCrcEnabled(true);
    connectPeer();
    ASSERT_TRUE(peer->opCustom(OperationRequest(3, sampleParameters()), true));
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_EQ(listener.responses()[0].parameters(), sampleParameters());
    EXPECT_EQ(peer->getPacketLossByCrc(), 0);
}

TEST_F(UdpPeerTest, UnreliableEventsOverTheLimitAreDroppedWithAWarning) {
    peer->setLimitOfUnreliableCommands(5);
    connectPeer();
    // The last argument makes the events unreliable. Of the 8, the limit of 5 lets five through
    // and the other three are given up; which five arrive isn't checked.
    for (int i = 0; i < 8; ++i) server->sendEvent(handler.lastConnection(), OperationEvent(104), false);
    ASSERT_TRUE(waitForStatus(StatusCode::UnreliableDropped));
    EXPECT_EQ(listener.events().size(), 5u);
}

// ---------------------------------------------------------------- TCP only

class TcpPeerTest : public LoopbackTest {
protected:
    uint8_t protocol() const override { return ConnectionProtocol::Tcp; }
};

TEST_F(TcpPeerTest, AResetConnectionIsATransportError) {
    connectPeer();
    // Unlike a kick, a reset carries no reason, so the peer can report only the general
    // TransportError before Disconnected.
    ASSERT_TRUE(server->resetConnection(handler.lastConnection()));
    ASSERT_TRUE(waitForStatus(StatusCode::Disconnected));
    EXPECT_EQ(listener.statuses(),
              (std::vector<int>{StatusCode::Connected, StatusCode::TransportError, StatusCode::Disconnected}));
}

TEST_F(TcpPeerTest, ARefusedTcpConnectGives1023) {
    server->setListening(false);
    ASSERT_TRUE(peer->connect(address(), L"appid"));
    // The clock isn't advanced here: the refusal itself must end the attempt, without the help of
    // a connect time-out.
    ASSERT_TRUE(waitForStatus(StatusCode::Disconnected));
    EXPECT_EQ(listener.statuses(), (std::vector<int>{StatusCode::ConnectFailed, StatusCode::Disconnected}));
}

TEST_F(TcpPeerTest, TrafficStatsCountWhileEnabled) {
    // Counting is switched on before the connect, so the totals by direction may include the
    // handshake and are checked as lower bounds. The game-level counts must be exactly 1, as they
    // take in just the one operation and its result.
    peer->setTrafficStatsEnabled(true);
    connectPeer();
    ASSERT_TRUE(peer->opCustom(OperationRequest(1, sampleParameters()), true));
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_GE(peer->getTrafficStatsOutgoing().getCommandCount(), 2);
    EXPECT_GE(peer->getTrafficStatsIncoming().getPacketCount(), 2);
    EXPECT_EQ(peer->getTrafficStatsGameLevel().getOperationCount(), 1);
    EXPECT_EQ(peer->getTrafficStatsGameLevel().getResultCount(), 1);
    EXPECT_GT(peer->getByteCountLastOperation(), 0);
    EXPECT_FALSE(peer->vitalStatsToString(true).isEmpty());
}

TEST_F(UdpPeerTest, AWaitingCallersAcknowledgementsRideOnItsNextRequestsDespiteLoss) {
    connectPeer();
    int datagrams = 0, ackOnly = 0, riding = 0;
    auto& faults = ExitGames::Photon::PeerEnvironment::instance().datagramFaults();
    // The filter sees the client's outgoing datagrams and returns true for those to be lost. It
    // sorts each one before deciding on the loss, so lost datagrams count in riding and ackOnly
    // too.
    faults.setFilter([&](const uint8_t* data, std::size_t size) {
        realtime::Datagram d;
        if (realtime::parseDatagram(data, size, d) == realtime::DatagramResult::Ok) {
            bool ack = false, other = false;
            // The conditional picks which flag to set. A datagram with an acknowledgement and a
            // request sets both and counts as riding; one with nothing but acknowledgements counts
            // as ackOnly.
            for (const auto& c : d.commands) (c.type == realtime::CommandType::Ack ? ack : other) = true;
            if (ack) (other ? riding : ackOnly) += 1;
        }
        return ++datagrams % 5 == 0;  // every fifth datagram of the client's is lost
    });
    for (int i = 0; i < 20; ++i) {
        ParameterTable p;
        p.put(1, TypedValue<int32_t>(i));
        ASSERT_TRUE(peer->opCustom(OperationRequest(7, p), true));
        peer->service();
        // The clock stands still for 20 rounds at a time, so a held acknowledgement can wait for
        // the next request instead of leaving alone. Moving 20 ms every 20th round still lets lost
        // datagrams be resent, up to 200 x 20 ms = 4 s per request.
        for (int round = 0; round < 4000 && listener.responses().size() < static_cast<std::size_t>(i + 1); ++round) {
            server->step(0);
            peer->waitForIncoming(1);
            peer->service();
            if (round % 20 == 19) clock->advanceMicros(20000);  // resend timers run out
        }
        ASSERT_EQ(listener.responses().size(), static_cast<std::size_t>(i + 1));
    }
    // The filter refers to this test's local counters, while the fault object belongs to the
    // shared PeerEnvironment and outlives them, so it has to be removed before the test ends.
    faults.setFilter(nullptr);
    const auto responses = listener.responses();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(TypedValue<int32_t>(responses[static_cast<std::size_t>(i)].parameter(1)).value(), i);
    EXPECT_EQ(handler.requestsCopy().size(), 20u) << "each request handled once";
    EXPECT_GT(faults.dropped(), 0);
    // The first request has no earlier response to acknowledge, which leaves at most 19 first
    // sendings that can carry one. Asking for 10 leaves room for losses and timing.
    EXPECT_GE(riding, 10) << "the acknowledgement of each response rides on the next request";
    EXPECT_LT(ackOnly, riding);
}

}  // namespace
