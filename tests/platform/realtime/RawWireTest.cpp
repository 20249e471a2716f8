// Both ends of the wire against a hand-driven counterpart that can send anything: the client
// peer against a raw TCP server, and the wire server against a raw TCP or UDP client.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Loopback.h"
#include "realtime/Crypto.h"
#include "realtime/Framing.h"
#include "realtime/Messages.h"
#include "realtime/UdpSession.h"
#include "realtime/ValueCodec.h"

using namespace ExitGames::Common;
using namespace ExitGames::Photon;
using realtime::Bytes;
namespace crypto = realtime::crypto;

namespace {

// A TCP socket on 127.0.0.1 and the frames read from it.
class RawSocket {
public:
    // Owns the descriptor and closes it when destroyed. Copying is ruled out because two owners
    // would close the same number twice, the second time perhaps hitting a descriptor opened
    // since.
    explicit RawSocket(int fd = -1) : fd_(fd) {}
    ~RawSocket() { realtime::net::closeSocket(fd_); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    int fd() const { return fd_; }
    // Takes over a new connection. The reader is replaced as well: half a frame left from the old
    // stream would otherwise be joined to the first bytes of the new one.
    void reset(int fd) {
        realtime::net::closeSocket(fd_);
        fd_ = fd;
        reader_ = realtime::FrameReader();
    }

    // send() may take just part of the bytes, so the loop goes on from where it stopped. It gives
    // up quietly on an error, because several tests write to a side that is about to close; they
    // check the outcome by reading.
    void writeRaw(const Bytes& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }
    void writeMessage(const Bytes& message) {
        Bytes frame;
        realtime::appendFrame(frame, message);
        writeRaw(frame);
    }
    // Reads the next frame, letting `other` work between attempts. False on close or time-out.
    bool readMessage(Bytes& message, const std::function<void()>& other) {
        for (int i = 0; i < 2000; ++i) {
            if (reader_.next(message) == realtime::FrameReader::Result::Frame) return true;
            other();
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 1) <= 0) continue;
            uint8_t buffer[65536];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) return false;
            if (n > 0) reader_.feed(buffer, static_cast<std::size_t>(n));
        }
        return false;
    }
    // True once the other side has closed the connection.
    bool closedByPeer(const std::function<void()>& other) {
        for (int i = 0; i < 2000; ++i) {
            other();
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 1) <= 0) continue;
            uint8_t buffer[65536];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            // An error such as a reset counts as closed too: a side that closes with unread input
            // may send a reset instead of an orderly end. EAGAIN merely means there was nothing to
            // read.
            if (n == 0 || (n < 0 && errno != EAGAIN)) return true;
        }
        return false;
    }

private:
    int fd_;
    realtime::FrameReader reader_;
};

// A plain response with return code 0. The table is encoded straight behind the header in the same
// buffer, which sealing would not allow.
Bytes responseMessage(uint8_t op, const ParameterTable& params) {
    Bytes m;
    realtime::writeResponseHeader(m, op, 0, 0, nullptr);
    realtime::ByteWriter w(m);
    realtime::encodeParameters(w, params);
    return m;
}

// ------------------------------------------------------------------ a raw server for the client peer

class RawServerTest : public testsupport::ManualClockTest {
protected:
    // With an empty factory the peer opens a real socket. The pinned key is set before the peer
    // exists and is the one exchangeKeys() signs with, so the peer accepts this hand-driven server
    // as genuine.
    void SetUp() override {
        ManualClockTest::SetUp();
        PhotonPeer::setTransportFactory({});
        ASSERT_TRUE(crypto::IdentityKey::generate(identity));
        PeerSettings::setPinnedServerKey(identity.publicKeyHex().c_str());
        listenFd = realtime::net::openSocket(AF_INET, SOCK_STREAM);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is 0, so the system picks a free one, and getsockname() below
        // reads back which. Tests running side by side therefore don't collide.
        ASSERT_EQ(::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::listen(listenFd, 4), 0);
        socklen_t len = sizeof a;
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        peer = std::make_unique<PhotonPeer>(listener, ConnectionProtocol::Tcp);
    }
    // The peer goes first, while the socket it talks to is still there. The pinned key is a static
    // setting that outlives the fixture, so it is replaced for the tests that follow.
    void TearDown() override {
        peer.reset();
        realtime::net::closeSocket(listenFd);
        PeerSettings::setPinnedServerKey(L"");
        ManualClockTest::TearDown();
    }

    // The counterpart to hand to readMessage(): it lets the peer do its sending and receiving
    // while the test waits for a frame.
    std::function<void()> servicePeer() {
        return [this] { peer->service(true); };
    }

    // Lets the peer connect and accepts it; -1 when it never arrives.
    int acceptPeer() {
        if (!peer->connect(JString(("127.0.0.1:" + std::to_string(port)).c_str()), L"appid")) return -1;
        int fd = -1;
        for (int i = 0; i < 2000 && fd < 0; ++i) {
            peer->service(true);
            pollfd p{listenFd, POLLIN, 0};
            if (::poll(&p, 1, 1) > 0) fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        }
        return fd;
    }

    // Connects the peer, accepts it and answers its connect.
    void connectPeer() {
        int fd = acceptPeer();
        ASSERT_GE(fd, 0);
        client.reset(fd);
        Bytes hello;
        ASSERT_TRUE(client.readMessage(hello, servicePeer()));
        realtime::ConnectMessage connect;
        ASSERT_TRUE(realtime::decode(hello.data(), hello.size(), connect));
        connectId = connect.connectId;
        // Gives the peer the id 5. The peer reports Connected after this answer, not when the TCP
        // connection itself stands.
        client.writeMessage(realtime::encode(realtime::ConnectAckMessage{5, 0}));
        ASSERT_TRUE(pumpUntil([&] { return listener.hasStatus(StatusCode::Connected); }));
    }

    // Plays the server's part of the key exchange and keeps the server's channel.
    void exchangeKeys() {
        ASSERT_TRUE(peer->establishEncryption());
        Bytes m;
        ASSERT_TRUE(client.readMessage(m, servicePeer()));
        realtime::KeyExchange1Message hello;
        ASSERT_TRUE(realtime::decode(m.data(), m.size(), hello));
        crypto::X25519KeyPair ephemeral;
        ASSERT_TRUE(crypto::generateX25519(ephemeral));
        realtime::KeyExchange2Message reply;
        reply.publicKey = ephemeral.publicKey;
        crypto::randomBytes(reply.random.data(), 32);
        Bytes t =
            crypto::keyExchangeTranscript(connectId, hello.publicKey, hello.random, reply.publicKey, reply.random);
        ASSERT_TRUE(crypto::ed25519Sign(identity.seed, t.data(), t.size(), reply.signature));
        crypto::Key32 shared, c2s, s2c;
        ASSERT_TRUE(crypto::x25519(ephemeral.privateKey, hello.publicKey, shared));
        ASSERT_TRUE(crypto::deriveSessionKeys(shared, hello.random, reply.random, t, c2s, s2c));
        channel = std::make_unique<crypto::SecureChannel>();
        // As this end is the server, it sends with s2c and receives with c2s, the reverse of what
        // the peer sets up.
        ASSERT_TRUE(channel->init(s2c, crypto::kServerToClientTag, c2s, crypto::kClientToServerTag));
        client.writeMessage(realtime::encode(reply));
        ASSERT_TRUE(pumpUntil([&] { return listener.hasStatus(StatusCode::EncryptionEstablished); }));
    }

    // Needs exchangeKeys() first, as it seals with that channel. Each call takes the next counter,
    // so a test that wants a replay must send one result twice.
    Bytes sealedResponse(uint8_t op, const ParameterTable& params) {
        Bytes m;
        realtime::writeResponseHeader(m, op, realtime::kFlagEncrypted, 0, nullptr);
        // Kept apart from `m`, which seal() appends to: the associated data must be the header
        // alone and must not move while the output grows.
        Bytes header = m;
        Bytes table;
        realtime::ByteWriter w(table);
        realtime::encodeParameters(w, params);
        EXPECT_TRUE(channel->seal(header.data(), header.size(), table.data(), table.size(), m));
        return m;
    }

    // Services the peer at least once before asking `done`. After 2000 rounds it asks a last time
    // and returns that answer, so a condition that never comes true makes the test fail instead of
    // hang.
    bool pumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; ++i) {
            peer->service(true);
            if (done()) return true;
            pollfd p{client.fd(), POLLIN, 0};
            ::poll(&p, 1, 0);
        }
        return done();
    }

    // Waits for the end of the link, then returns the statuses in the order they came. If the link
    // never ends, the missing Disconnected shows up in the caller's comparison.
    std::vector<int> endStatuses() {
        pumpUntil([&] { return listener.hasStatus(StatusCode::Disconnected); });
        return listener.statuses();
    }

    crypto::IdentityKey identity;
    int listenFd = -1;
    uint16_t port = 0;
    RawSocket client;
    std::string connectId;
    std::unique_ptr<crypto::SecureChannel> channel;
    // Declared ahead of the peer, which is built with it: members are destroyed in reverse order,
    // so the listener outlives the peer.
    rttest::RecordingListener listener;
    std::unique_ptr<PhotonPeer> peer;
};

struct BadFrameCase {
    const char* name;
    Bytes raw;  // written as is (already framed where a frame is meant)
};

Bytes framed(const Bytes& message) {
    Bytes f;
    realtime::appendFrame(f, message);
    return f;
}

std::vector<BadFrameCase> badFrames() {
    Bytes oversized;
    // Just the length, one more than the largest message allowed, with no body behind it. The peer
    // has to refuse it without waiting for the rest.
    realtime::ByteWriter(oversized).u32(static_cast<uint32_t>(realtime::kMaxMessageSize + 1));
    Bytes truncatedTable;
    realtime::writeResponseHeader(truncatedTable, 1, 0, 0, nullptr);
    // The count promises two entries, but the bytes end inside the first: key 1, the letter for an
    // int, and a single byte of its value.
    truncatedTable.insert(truncatedTable.end(), {0, 2, 1, 'i', 0});
    Bytes unknownLetter;
    realtime::writeEventHeader(unknownLetter, 101, 0);
    // One entry with key 51 whose type letter is not known. Without a known type the decoder can't
    // tell how long the value is, so it can't skip it either.
    unknownLetter.insert(unknownLetter.end(), {0, 1, 51, 'q', 0});
    // A valid response with an empty table plus one byte. Decoding the table alone would succeed,
    // so this checks that leftover bytes count as an error.
    Bytes trailing = responseMessage(1, ParameterTable());
    trailing.push_back(0);
    Bytes sealedWithoutKeys;
    // The header claims a sealed body although no keys were exchanged, so the peer has nothing to
    // open the 40 bytes with.
    realtime::writeResponseHeader(sealedWithoutKeys, 230, realtime::kFlagEncrypted, 0, nullptr);
    sealedWithoutKeys.insert(sealedWithoutKeys.end(), 40, 0xAB);
    // The names become part of the gtest names, which is why they are written without spaces. The
    // two raw entries go unframed because their length field is what is wrong; the others are
    // proper frames with bad content.
    return {
        {"oversizedLength", oversized},
        {"zeroLength", Bytes{0, 0, 0, 0}},
        {"unknownKind", framed(Bytes{0x7f, 1, 2})},
        {"truncatedTable", framed(truncatedTable)},
        {"unknownTypeLetter", framed(unknownLetter)},
        {"trailingBytes", framed(trailing)},
        {"sealedWithoutKeys", framed(sealedWithoutKeys)},
        {"requestFromTheServer", framed(Bytes{0x01, 1, 0, 0, 0, 0})},
        {"malformedDisconnect", framed(Bytes{0x16, 1})},
    };
}

class BadFrameFromServer : public RawServerTest, public ::testing::WithParamInterface<BadFrameCase> {};

// The peer must report the error before the disconnect, and pass nothing from the bad frame on to
// the listener, not even the part that could be read.
TEST_P(BadFrameFromServer, EndsTheLinkWithATransportError) {
    connectPeer();
    client.writeRaw(GetParam().raw);
    EXPECT_EQ(endStatuses(),
              (std::vector<int>{StatusCode::Connected, StatusCode::TransportError, StatusCode::Disconnected}));
    EXPECT_TRUE(listener.responses().empty());
    EXPECT_TRUE(listener.events().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadFrameFromServer, ::testing::ValuesIn(badFrames()),
                         [](const ::testing::TestParamInfo<BadFrameCase>& row) { return row.param.name; });

TEST_F(RawServerTest, AFrameSplitAcrossWritesIsReassembled) {
    connectPeer();
    ParameterTable p;
    p.put(1, L"split");
    Bytes f = framed(responseMessage(9, p));
    // One byte per write, with the peer serviced after each, so even the length in front of the
    // frame arrives in pieces. The peer must keep what it has and wait, and not treat a short read
    // as an error.
    for (std::size_t i = 0; i < f.size(); ++i) {
        client.writeRaw(Bytes{f[i]});
        peer->service(true);
    }
    ASSERT_TRUE(pumpUntil([&] { return listener.responses().size() == 1; }));
    EXPECT_EQ(listener.responses()[0].parameters(), p);
}

TEST_F(RawServerTest, ATamperedSealedResponseDropsTheLink) {
    connectPeer();
    exchangeKeys();
    ParameterTable p;
    p.put(221, L"secret");
    Bytes good = sealedResponse(230, p);
    // The untouched response goes first, to prove that the keys work. Without it a wrong key would
    // end the link too and the test would pass for the wrong reason.
    client.writeMessage(good);
    ASSERT_TRUE(pumpUntil([&] { return listener.responses().size() == 1; }));
    EXPECT_EQ(listener.responses()[0].parameters(), p);

    // Sealed afresh and not copied from `good`, so its counter is new. The changed bit is then the
    // reason for the drop, and not a replay.
    Bytes tampered = sealedResponse(230, p);
    tampered[tampered.size() - 20] ^= 0x04;
    client.writeMessage(tampered);
    EXPECT_EQ(endStatuses(), (std::vector<int>{StatusCode::Connected, StatusCode::EncryptionEstablished,
                                               StatusCode::TransportError, StatusCode::Disconnected}));
    EXPECT_EQ(listener.responses().size(), 1u);
}

TEST_F(RawServerTest, ASealedResponseReplayedOnTheSameConnectionDropsTheLink) {
    connectPeer();
    exchangeKeys();
    Bytes sealed = sealedResponse(1, ParameterTable());
    // The same bytes twice, so the same counter twice. The first copy is delivered and the second
    // ends the link, which is why exactly one response is expected.
    client.writeMessage(sealed);
    client.writeMessage(sealed);
    EXPECT_EQ(endStatuses().back(), StatusCode::Disconnected);
    EXPECT_TRUE(listener.hasStatus(StatusCode::TransportError));
    EXPECT_EQ(listener.responses().size(), 1u);
}

TEST_F(RawServerTest, TwoConnectionsUseDifferentKeys) {
    connectPeer();
    exchangeKeys();
    Bytes fromFirst = sealedResponse(1, ParameterTable());
    client.writeMessage(fromFirst);
    ASSERT_TRUE(pumpUntil([&] { return listener.responses().size() == 1; }));
    peer->disconnect();
    ASSERT_TRUE(pumpUntil([&] { return listener.hasStatus(StatusCode::Disconnected); }));
    // The statuses of the first connection must go, or the waits in the second connectPeer() and
    // exchangeKeys() would be satisfied by old entries at once.
    listener.entries.clear();

    connectPeer();
    exchangeKeys();
    // Nothing has been received on the new channel yet, so the old counter is no replay there. The
    // different key is what makes the response fail to open.
    client.writeMessage(fromFirst);  // sealed with the first connection's keys
    EXPECT_EQ(endStatuses(), (std::vector<int>{StatusCode::Connected, StatusCode::EncryptionEstablished,
                                               StatusCode::TransportError, StatusCode::Disconnected}));
    EXPECT_TRUE(listener.responses().empty());
}

TEST_F(RawServerTest, AKeyExchangeReplyOfAnotherFormFailsWith1049) {
    connectPeer();
    ASSERT_TRUE(peer->establishEncryption());
    Bytes m;
    ASSERT_TRUE(client.readMessage(m, servicePeer()));
    // A failed exchange is not a broken link: the peer reports the failure and stays connected,
    // unlike with the malformed frames above.
    client.writeMessage(Bytes{0x13, 1, 2, 3});  // neither a refusal nor the 128-byte form
    ASSERT_TRUE(pumpUntil([&] { return listener.hasStatus(StatusCode::EncryptionFailed); }));
    EXPECT_EQ(peer->getPeerState(), PeerState::Connected);
}

TEST_F(RawServerTest, AConnectionClosedBeforeTheAcknowledgementGives1023) {
    int fd = acceptPeer();
    // The descriptor was never handed to `client`, so the test closes it itself. Ending before the
    // acknowledgement has to show as a failed connect and not as a transport error, since the peer
    // was never connected.
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(endStatuses(), (std::vector<int>{StatusCode::ConnectFailed, StatusCode::Disconnected}));
}

// ------------------------------------------------------------------ a raw UDP server for the client peer

// The server's end of a UDP connection played by hand: one socket, the shared UdpSession for
// the reliability, and the peer id each datagram carries set at will.
class RawUdpServerTest : public testsupport::ManualClockTest {
protected:
    // The peer environment is one instance for the whole process, so it is reset here and again in
    // TearDown() to keep one test's settings out of the next.
    void SetUp() override {
        ManualClockTest::SetUp();
        PhotonPeer::setTransportFactory({});
        PeerEnvironment::instance().reset();
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        peer = std::make_unique<PhotonPeer>(listener, ConnectionProtocol::Udp);
    }
    void TearDown() override {
        peer.reset();
        ::close(fd);
        PeerEnvironment::instance().reset();
        ManualClockTest::TearDown();
    }

    // The session works in milliseconds of the engine's clock, so advancing the manual clock makes
    // its resends due.
    static int64_t now() { return engine::Clock::get()->monotonicMicros() / 1000; }

    // Services the peer, then takes what reached the socket into the session.
    void pumpOnce() {
        peer->service(true);
        uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n;
        while ((n = ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len)) >
               0) {
            // The peer's address is learned from its datagrams, as this socket is not connected.
            // flushAs() sends to the latest one.
            client = from;
            std::vector<realtime::DeliveredMessage> delivered;
            session.receive(buffer, static_cast<std::size_t>(n), now(), delivered);
            // Copied out, because `delivered` lives for one pass of the loop.
            for (auto& d : delivered) received.emplace_back(d.data(), d.data() + d.size());
            // recvfrom() overwrites the length with the size of the address it found, so it has to
            // be set again before the next call.
            len = sizeof from;
        }
    }
    // Asks `done` before each round, so it returns without servicing the peer when the condition
    // already holds.
    bool pumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            pumpOnce();
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 0);
        }
        return done();
    }
    // Sends what the session has due, every datagram with this peer id.
    void flushAs(uint16_t peerId) {
        session.setPeerId(peerId);
        std::vector<Bytes> datagrams;
        session.flush(now(), datagrams);
        for (const auto& d : datagrams)
            (void)::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&client), sizeof client);
    }

    int fd = -1;
    uint16_t port = 0;
    sockaddr_in client{};
    realtime::UdpSession session;
    std::vector<Bytes> received;
    rttest::RecordingListener listener;
    std::unique_ptr<PhotonPeer> peer;
};

TEST_F(RawUdpServerTest, TheClientTakesOnlyDatagramsWithThePeerIdItWasGiven) {
    // A compile-time constant, so that the sum kGiven + 1 in the braces below is accepted as a
    // uint16_t without a narrowing error.
    constexpr uint16_t kGiven = 7;
    ASSERT_TRUE(peer->connect(JString(("127.0.0.1:" + std::to_string(port)).c_str()), L"appid"));
    ASSERT_TRUE(pumpUntil([&] { return !received.empty(); })) << "the connect";
    session.sendReliable(0, realtime::encode(realtime::ConnectAckMessage{kGiven, 0}),
                         realtime::CommandType::VerifyConnect);
    // The acknowledgement already travels under the id it hands out, 7, and the client must take
    // it although it did not know the id before.
    flushAs(kGiven);
    // An empty queue means the client has acknowledged the answer. From here on the event is the
    // one message in it, which makes the counts below exact.
    ASSERT_TRUE(pumpUntil([&] { return listener.hasStatus(StatusCode::Connected) && session.queuedReliable() == 0; }));
    EXPECT_EQ(peer->getPeerId(), kGiven);

    Bytes event;
    realtime::writeEventHeader(event, 101, 0);
    ParameterTable content;
    content.put(51, static_cast<int16_t>(5));
    realtime::ByteWriter writer(event);
    ASSERT_TRUE(realtime::encodeParameters(writer, content));
    session.sendReliable(0, event);
    // In numbers the ids are 8, 0 and 65535, against the 7 that was given.
    const struct {
        const char* name;
        uint16_t peerId;
    } strays[] = {{"another connection's id", kGiven + 1}, {"no id", 0}, {"the connectionless id", 0xFFFF}};
    for (const auto& stray : strays) {
        SCOPED_TRACE(stray.name);
        flushAs(stray.peerId);
        for (int i = 0; i < 50; ++i) pumpOnce();
        EXPECT_TRUE(listener.events().empty()) << "delivered";
        // The client may not acknowledge a stray either: if it did, the session would drop the
        // event and the real one would never be resent.
        EXPECT_EQ(session.queuedReliable(), 1u) << "acknowledged";
        clock->advance(1.5);  // the event is due for a resend
    }

    flushAs(kGiven);  // the same event, resent with the connection's id
    ASSERT_TRUE(pumpUntil([&] { return !listener.events().empty() && session.queuedReliable() == 0; }));
    // Four transmissions of the same event went out, and one reaches the listener.
    ASSERT_EQ(listener.events().size(), 1u);
    EXPECT_EQ(listener.events()[0].code(), 101);
    EXPECT_EQ(peer->getPeerState(), PeerState::Connected);
}

// ------------------------------------------------------------------ a raw client for the wire server

class RawClientTest : public testsupport::ManualClockTest {
protected:
    // The server is opened but not started: no thread runs, and it works when a test calls step().
    // The handler needs its pointer to the server before the first message can arrive.
    void SetUp() override {
        ManualClockTest::SetUp();
        ASSERT_TRUE(crypto::IdentityKey::generate(identity));
        realtime::WireServerConfig config;
        config.identitySeedHex = identity.seedHex();
        server = std::make_unique<realtime::WireServer>(config, handler);
        handler.server = server.get();
        ASSERT_TRUE(server->open());
    }

    std::function<void()> stepServer() {
        return [this] { server->step(0); };
    }

    // A blocking socket of the type, connected to the server's port.
    int socketToServer(int type) {
        int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(server->port());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return fd;
    }

    // Brings the connection up to the acknowledged connect, without keys. A failed assertion in
    // here leaves this function and not the test, but it still marks the test as failed.
    void connectTcp() {
        raw.reset(socketToServer(SOCK_STREAM));
        realtime::ConnectMessage hello;
        hello.connectId = "appid";
        raw.writeMessage(realtime::encode(hello));
        Bytes ack;
        ASSERT_TRUE(raw.readMessage(ack, stepServer()));
        realtime::ConnectAckMessage parsed;
        ASSERT_TRUE(realtime::decode(ack.data(), ack.size(), parsed));
    }

    // `flags` goes into the header as given, and the table stays plain in any case. Passing the
    // encrypted flag therefore produces a request that claims to be sealed.
    Bytes request(uint8_t op, const ParameterTable& params, uint8_t flags = 0) {
        Bytes m;
        realtime::writeRequestHeader(m, op, flags, 0);
        realtime::ByteWriter w(m);
        realtime::encodeParameters(w, params);
        return m;
    }

    // Takes the very next message as the answer. 0 stands for a reply that is not a server error,
    // so it can't match the negative codes the tests expect.
    int16_t serverErrorAfter(const Bytes& message) {
        raw.writeMessage(message);
        Bytes reply;
        EXPECT_TRUE(raw.readMessage(reply, stepServer()));
        realtime::ServerErrorMessage error;
        if (!realtime::decode(reply.data(), reply.size(), error)) return 0;
        return error.code;
    }

    crypto::IdentityKey identity;
    // Declared before the server, which is built with it, so that it is destroyed after it.
    rttest::RecordingHandler handler;
    std::unique_ptr<realtime::WireServer> server;
    RawSocket raw;
};

TEST_F(RawClientTest, MalformedRequestsGetServerErrorsAndTheConnectionStays) {
    connectTcp();
    Bytes badTable;
    realtime::writeRequestHeader(badTable, 1, 0, 0);
    // One entry with key 1 and an unknown type letter, behind a header that is in order, so the
    // error can come from the table alone.
    badTable.insert(badTable.end(), {0, 1, 1, 'q'});
    EXPECT_EQ(serverErrorAfter(badTable), -1);
    EXPECT_EQ(serverErrorAfter(Bytes{0x7f, 0}), -1);                                          // unknown kind
    EXPECT_EQ(serverErrorAfter(Bytes{0x01, 1}), -1);                                          // truncated header
    EXPECT_EQ(serverErrorAfter(request(1, ParameterTable(), realtime::kFlagEncrypted)), -2);  // no keys
    // None of the four got as far as the handler, so the server checks the whole message before it
    // passes anything on.
    EXPECT_TRUE(handler.requestsCopy().empty());

    // Sent on the same socket as the broken ones. The answer proves that the connection survived
    // and that the stream is still in step.
    raw.writeMessage(request(5, ParameterTable()));
    Bytes reply;
    ASSERT_TRUE(raw.readMessage(reply, stepServer()));
    realtime::OperationHeader h;
    ASSERT_TRUE(realtime::readOperationHeader(reply.data(), reply.size(), h));
    EXPECT_EQ(h.kind, realtime::MessageKind::Response);
    EXPECT_EQ(h.code, 5);
}

TEST_F(RawClientTest, AnOversizedFrameClosesTheConnection) {
    connectTcp();
    Bytes header;
    // The length field claims 2,147,483,647 bytes. The server must close on seeing it, rather than
    // set aside space or wait for so much data.
    realtime::ByteWriter(header).u32(0x7FFFFFFF);
    raw.writeRaw(header);
    EXPECT_TRUE(raw.closedByPeer(stepServer()));
    // One more step gives the server the chance to report the close to the handler before it is
    // checked.
    server->step(0);
    ASSERT_EQ(handler.disconnects.size(), 1u);
    EXPECT_EQ(handler.disconnects[0].second, realtime::CloseCause::ProtocolError);
}

TEST_F(RawClientTest, NothingCountsBeforeTheConnect) {
    raw.reset(socketToServer(SOCK_STREAM));
    raw.writeMessage(request(1, ParameterTable()));
    // There is no reply to wait for, so the test just gives the server fifty steps before it looks
    // at the handler.
    for (int i = 0; i < 50; ++i) server->step(1);
    EXPECT_TRUE(handler.requestsCopy().empty());
    EXPECT_TRUE(handler.connects.empty());
}

TEST_F(RawClientTest, AnUnknownProtocolVersionIsRefusedWithReason3) {
    raw.reset(socketToServer(SOCK_STREAM));
    realtime::ConnectMessage hello;
    hello.version = 9;
    raw.writeMessage(realtime::encode(hello));
    Bytes reply;
    // The reason has to arrive as a message before the connection ends, so it is read here and not
    // lost to closedByPeer().
    ASSERT_TRUE(raw.readMessage(reply, stepServer()));
    realtime::DisconnectMessage bye;
    ASSERT_TRUE(realtime::decode(reply.data(), reply.size(), bye));
    EXPECT_EQ(bye.reason, DisconnectReason::ServerLogic);
}

TEST_F(RawClientTest, ATamperedSealedRequestEndsTheConnection) {
    connectTcp();
    // The client's side of the exchange done step by step, without the KeyExchange class, so that
    // it checks the server against the primitives themselves. The connect id is the "appid" that
    // connectTcp() sent.
    crypto::X25519KeyPair mine;
    ASSERT_TRUE(crypto::generateX25519(mine));
    realtime::KeyExchange1Message hello;
    hello.publicKey = mine.publicKey;
    crypto::randomBytes(hello.random.data(), 32);
    raw.writeMessage(realtime::encode(hello));
    Bytes m;
    ASSERT_TRUE(raw.readMessage(m, stepServer()));
    realtime::KeyExchange2Message reply;
    ASSERT_TRUE(realtime::decode(m.data(), m.size(), reply));
    ASSERT_FALSE(reply.refused);
    Bytes t = crypto::keyExchangeTranscript("appid", hello.publicKey, hello.random, reply.publicKey, reply.random);
    ASSERT_TRUE(crypto::ed25519Verify(identity.publicKey, t.data(), t.size(), reply.signature));
    crypto::Key32 shared, c2s, s2c;
    ASSERT_TRUE(crypto::x25519(mine.privateKey, reply.publicKey, shared));
    ASSERT_TRUE(crypto::deriveSessionKeys(shared, hello.random, reply.random, t, c2s, s2c));
    crypto::SecureChannel channel;
    ASSERT_TRUE(channel.init(c2s, crypto::kClientToServerTag, s2c, crypto::kServerToClientTag));

    // The channel is shared between the calls, so each request gets a new counter and the second
    // is not taken for a replay of the first.
    auto sealedRequest = [&](uint8_t op) {
        Bytes msg;
        realtime::writeRequestHeader(msg, op, realtime::kFlagEncrypted, 0);
        Bytes header = msg, table;
        realtime::ByteWriter w(table);
        ParameterTable p;
        p.put(221, L"pass");
        realtime::encodeParameters(w, p);
        channel.seal(header.data(), header.size(), table.data(), table.size(), msg);
        return msg;
    };
    raw.writeMessage(sealedRequest(230));
    Bytes answer;
    ASSERT_TRUE(raw.readMessage(answer, stepServer()));
    // The untouched request must get through first, as proof that the keys agree. Otherwise the
    // close below could have another cause.
    ASSERT_EQ(handler.requestsCopy().size(), 1u);
    EXPECT_TRUE(handler.requestsCopy()[0].encrypted);

    Bytes tampered = sealedRequest(230);
    // Header and table stay as they were sealed; the counter alone is different. It is bound to
    // the sealed data, so the message no longer opens.
    tampered[4] ^= 0x80;  // inside the counter
    raw.writeMessage(tampered);
    EXPECT_TRUE(raw.closedByPeer(stepServer()));
    EXPECT_EQ(handler.requestsCopy().size(), 1u);
}

TEST_F(RawClientTest, StrayDatagramsNeitherCrashNorCreateConnections) {
    int fd = socketToServer(SOCK_DGRAM);
    // Nothing at all, three bytes, 1200 bytes of 0xFF and 1500 zero bytes: too short, and long but
    // senseless.
    const Bytes junk[] = {Bytes{}, Bytes{1, 2, 3}, Bytes(1200, 0xFF), Bytes(1500, 0)};
    for (const auto& j : junk) (void)::send(fd, j.data(), j.size(), 0);
    // A well-formed datagram that is not a connect, from an unknown address.
    realtime::DatagramBuilder b(0, 0, false);
    // This one parses, so it gets further than the junk. The server must still not open a
    // connection for it, because a connection begins with a connect.
    Bytes payload = request(1, ParameterTable());
    b.add(realtime::CommandType::Reliable, 0, 1, payload.data(), payload.size());
    Bytes d = b.finish();
    (void)::send(fd, d.data(), d.size(), 0);
    for (int i = 0; i < 20; ++i) server->step(1);
    EXPECT_TRUE(server->connections().empty());
    EXPECT_TRUE(handler.requestsCopy().empty());
    ::close(fd);
}

}  // namespace

// ------------------------------------------------------------------ hostile raw clients

namespace {

// A request whose one parameter is a text of `size` characters.
ParameterTable bulkyParameters(std::size_t size) {
    // The size of the message follows from the size of the text, which lets a test aim above or
    // below the server's limit.
    ParameterTable p;
    p.put(1, JString(std::wstring(size, L'x').c_str()));
    return p;
}

}  // namespace

TEST_F(RawClientTest, FloodingPeersDoNotHoldUpTheOthers) {
    // A handful of peers that only connected stream tiny pings as fast as they can (for a bounded
    // time) while another makes ordinary requests; each of its answers must come soon.
    ASSERT_TRUE(server->start());
    // Read by the flooding threads through a reference, so they must be joined before this
    // function ends.
    std::atomic<bool> stop{false};
    std::vector<std::thread> flooders;
    for (int k = 0; k < 6; ++k) {
        // The socket is opened here and handed over by value; the thread then owns it and closes
        // it.
        int fd = socketToServer(SOCK_STREAM);
        flooders.emplace_back([fd, &stop] {
            realtime::ConnectMessage hello;
            hello.connectId = "appid";
            Bytes batch;
            realtime::appendFrame(batch, realtime::encode(hello));
            ::send(fd, batch.data(), batch.size(), MSG_NOSIGNAL);
            batch.clear();
            // 4096 pings are prepared in one buffer, so that a single send() puts many tiny
            // messages on the server and the sender spends hardly any time on encoding.
            for (int i = 0; i < 4096; ++i) realtime::appendFrame(batch, realtime::encode(realtime::PingMessage{7}));
            // Real time, because the manual clock stands still here and would never end the loop.
            // The limit also ends the threads if `stop` is never set.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            uint8_t sink[65536];
            while (!stop.load() && std::chrono::steady_clock::now() < until) {
                ::send(fd, batch.data(), batch.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                // The answers are read and dropped. Left unread they would fill the buffers, and
                // the server could no longer send to this peer.
                while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {}
            }
            ::close(fd);
        });
    }
    connectTcp();
    // The flood is under way once the server has taken its first pings (a loaded machine can take
    // longer than any fixed pause to start six threads), within the flooders' three seconds.
    const auto floodSeen = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (server->pingsReceived() == 0 && std::chrono::steady_clock::now() < floodSeen)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::chrono::duration<double, std::milli> worst{0};
    int answered = 0;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        raw.writeMessage(request(5, ParameterTable()));
        Bytes reply;
        // Breaks off instead of asserting: a return from here would destroy threads that have not
        // been joined, which ends the program. The count below 20 fails the test after the
        // clean-up. The callback is empty because the server runs on its own thread.
        if (!raw.readMessage(reply, [] {})) break;
        // The type is spelled out because the clock's own duration differs from the one in
        // `worst`, and std::max needs both to be the same.
        worst = std::max<std::chrono::duration<double, std::milli>>(worst, std::chrono::steady_clock::now() - start);
        ++answered;
    }
    // Taken before the flood is stopped, so it reflects what was served while the requests were
    // being made.
    const int pings = server->pingsReceived();
    stop = true;
    // Clean-up comes before the checks. The threads are joined first and the server stopped after
    // them.
    for (auto& t : flooders) t.join();
    server->stop();
    EXPECT_EQ(answered, 20);
    EXPECT_LT(worst.count(), 1000.0) << "a request waited behind the flood";
    EXPECT_GT(pings, 1000) << "the flood was served too";
}

TEST_F(RawClientTest, ConnectionsBeyondTheCapAreClosedAndThoseThatNeverConnectTimeOut) {
    // A second server with tight limits; the fixture's own is not stepped here. Its values are two
    // connections and 500 milliseconds for the handshake.
    realtime::WireServerConfig config;
    config.maxConnections = 2;
    config.handshakeTimeoutMs = 500;
    rttest::RecordingHandler quiet;
    realtime::WireServer capped(config, quiet);
    ASSERT_TRUE(capped.open());
    auto open = [&] {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(capped.port());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return fd;
    };
    RawSocket first(open()), second(open());
    // The system completes a TCP connect before the server has accepted it, so the server needs
    // some steps until it knows both.
    for (int i = 0; i < 20 && capped.connections().size() < 2; ++i) capped.step(1);
    ASSERT_EQ(capped.connections().size(), 2u);
    // The connect itself succeeds, again in the system's queue. The refusal shows as a close once
    // the server gets to it.
    RawSocket third(open());
    EXPECT_TRUE(third.closedByPeer([&] { capped.step(0); })) << "the third is over the cap";
    EXPECT_EQ(capped.connections().size(), 2u);

    // Neither ever says connect: the handshake time-out ends them, the clock decides when.
    for (int i = 0; i < 20; ++i) capped.step(0);
    EXPECT_EQ(capped.connections().size(), 2u);
    // 500,000 microseconds, exactly the 500 milliseconds of the configuration, so the time-out
    // must strike at the limit and not just past it.
    clock->advanceMicros(500 * 1000);
    EXPECT_TRUE(first.closedByPeer([&] { capped.step(0); }));
    EXPECT_TRUE(second.closedByPeer([&] { capped.step(0); }));
    EXPECT_TRUE(capped.connections().empty());
}

TEST_F(RawClientTest, UntrustedPeersMaySendOnlySmallMessages) {
    connectTcp();
    // 8192 characters stay under the limit for an untrusted peer, so the limit does not get in the
    // way of ordinary requests.
    raw.writeMessage(request(5, bulkyParameters(8 * 1024)));
    Bytes reply;
    ASSERT_TRUE(raw.readMessage(reply, stepServer())) << "a small request is answered";

    // The id comes from the first connect the handler recorded. From here on the same connection
    // may send a message that is twice the size of the one refused below.
    server->trust(handler.connects.at(0).id);
    raw.writeMessage(request(6, bulkyParameters(40 * 1024)));
    ASSERT_TRUE(raw.readMessage(reply, stepServer())) << "a trusted peer sends what it needs";

    // A separate connection is needed, because the first one is now trusted.
    RawSocket other(socketToServer(SOCK_STREAM));
    realtime::ConnectMessage hello;
    hello.connectId = "appid";
    other.writeMessage(realtime::encode(hello));
    ASSERT_TRUE(other.readMessage(reply, stepServer()));
    // Only the frame's length has arrived, and it is too large for an untrusted peer.
    Bytes header;
    realtime::ByteWriter(header).u32(20 * 1024);
    other.writeRaw(header);
    // 17,408 of the announced 20,480 bytes, so the frame is never complete. If the server waited
    // for the whole message before judging it, the connection would stay open and the test would
    // fail.
    Bytes part(17 * 1024, 0);
    other.writeRaw(part);
    EXPECT_TRUE(other.closedByPeer(stepServer()));
    server->step(0);
    // Has to stop the test when the list is empty, since back() on an empty container is
    // undefined.
    ASSERT_FALSE(handler.disconnects.empty());
    EXPECT_EQ(handler.disconnects.back().second, realtime::CloseCause::ProtocolError);
}
