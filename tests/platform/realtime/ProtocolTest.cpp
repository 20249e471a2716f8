// The wire protocol as PROTOCOL.md writes it down: the worked guest join byte for byte, how the
// server ends a connection that breaks the protocol, and the UDP rules a second client relies on.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ExitGames/Photon.h"
#include "Loopback.h"
#include "ProtocolDocument.h"
#include "realtime/Crypto.h"
#include "realtime/Framing.h"
#include "realtime/KeyExchange.h"
#include "realtime/Messages.h"
#include "realtime/UdpSession.h"
#include "realtime/ValueCodec.h"
#include "realtime/WireServer.h"
#include "testsupport/ManualClockFixture.h"

using ExitGames::Common::Hashtable;
using ExitGames::Common::JString;
using ExitGames::Photon::ConnectionProtocol;
using ExitGames::Photon::DisconnectReason;
using ExitGames::Photon::OperationRequest;
using ExitGames::Photon::ParameterTable;
using realtime::Bytes;
using realtime::CommandType;
namespace crypto = realtime::crypto;

namespace {

// ------------------------------------------------------------------ the document's example

std::map<std::string, Bytes> documentBlocks() { return rttest::protocolDocumentBlocks(BINGO_PROTOCOL_DOCUMENT); }

// Gives each byte of a key its own value, counting up from `first`, so the example's inputs are
// easy to write down and the same on every run. filled(0xa0) yields a0, a1 ... bf. The cast wraps
// a sum past 255 back to 0.
crypto::Key32 filled(uint8_t first) {
    crypto::Key32 k{};
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<uint8_t>(first + i);
    return k;
}

// Derives the public half of an X25519 pair by multiplying the base point by the private key, so
// the example can start from fixed private keys instead of generated ones.
crypto::Key32 publicOf(const crypto::Key32& privateKey) {
    crypto::Key32 base{};
    // The base point of X25519 has the coordinate 9, written little-endian, so the 9 goes into
    // byte 0 and the rest stays zero.
    base[0] = 9;
    crypto::Key32 out{};
    EXPECT_TRUE(crypto::x25519(privateKey, base, out));
    return out;
}

Bytes frame(const Bytes& message) {
    Bytes out;
    realtime::appendFrame(out, message);
    return out;
}

// A header followed by the parameter table, plain or sealed with the header as associated data.
Bytes withTable(Bytes message, const ParameterTable& parameters, crypto::SecureChannel* seal) {
    // `message` comes in by value holding just the header and leaves with the table behind it. The
    // table is encoded into a buffer of its own first, because sealing needs the finished plain
    // bytes.
    Bytes table;
    realtime::ByteWriter writer(table);
    EXPECT_TRUE(realtime::encodeParameters(writer, parameters));
    if (!seal) {
        message.insert(message.end(), table.begin(), table.end());
        return message;
    }
    // seal() appends to `message`, so the associated data has to come from a copy: growing the
    // vector could move the bytes the header pointer refers to.
    const Bytes header = message;
    EXPECT_TRUE(seal->seal(header.data(), header.size(), table.data(), table.size(), message));
    return message;
}

// The encrypted flag and the sealing both hang on `seal`, so header and body can't disagree.
// Sealing uses up a counter of the channel, so two calls with the same arguments give different
// bytes.
Bytes requestMessage(uint8_t op, const ParameterTable& parameters, crypto::SecureChannel* seal = nullptr) {
    Bytes header;
    realtime::writeRequestHeader(header, op, seal ? realtime::kFlagEncrypted : 0, 0);
    return withTable(header, parameters, seal);
}

// The server's counterpart of requestMessage(), with the same pairing of flag and sealing. The
// return code sits in the header, so a sealed response authenticates it along with the operation
// code.
Bytes responseMessage(uint8_t op, int16_t returnCode, const ParameterTable& parameters,
                      crypto::SecureChannel* seal = nullptr) {
    Bytes header;
    realtime::writeResponseHeader(header, op, seal ? realtime::kFlagEncrypted : 0, returnCode, nullptr);
    return withTable(header, parameters, seal);
}

// One whole guest join on the master over TCP, from the inputs the document gives, in the
// order the document shows the frames.
std::vector<std::pair<std::string, Bytes>> guestJoin() {
    // The names must match the titles of the document's hex blocks to the letter, since the
    // comparison looks each frame up by name. Keys, randoms and times are all fixed, so the bytes
    // come out the same on each run. The key blocks and the two plain tables are no frames but
    // intermediate results for a reader to check against.
    std::vector<std::pair<std::string, Bytes>> frames;
    const std::string connectId = "1a2b3c4d";  // application id "1a2b-3c4d"

    realtime::ConnectMessage hello;
    hello.connectId = connectId;
    hello.clientTime = 0x00001000;
    frames.push_back({"c2s connect", frame(realtime::encode(hello))});
    realtime::UdpSession udp;  // the same connect as the first datagram over UDP
    // The reliable send just queues the connect; flush() at the same time as `clientTime` turns it
    // into the datagram.
    EXPECT_TRUE(udp.sendReliable(0, realtime::encode(hello), CommandType::Connect));
    std::vector<Bytes> datagrams;
    udp.flush(0x00001000, datagrams);
    EXPECT_EQ(datagrams.size(), 1u);
    // The size check above does not stop the function, so an empty result needs a fallback here
    // instead of an index out of range.
    frames.push_back({"udp c2s connect", datagrams.empty() ? Bytes() : datagrams[0]});
    frames.push_back({"s2c connect ack", frame(realtime::encode(realtime::ConnectAckMessage{1, 0x00002000}))});

    // Four distinct runs of 32 bytes: 01 to 20 and 41 to 60 for the private keys, a0 to bf and b0
    // to cf for the randoms. Distinct starts make swapped inputs show up as different bytes.
    const crypto::Key32 clientPrivate = filled(0x01), clientRandom = filled(0xa0);
    const crypto::Key32 serverPrivate = filled(0x41), serverRandom = filled(0xb0);
    crypto::IdentityKey identity;
    EXPECT_TRUE(crypto::IdentityKey::fromSeed(filled(0x61), identity));
    realtime::KeyExchange1Message kx1;
    kx1.publicKey = publicOf(clientPrivate);
    kx1.random = clientRandom;
    frames.push_back({"c2s key exchange 1", frame(realtime::encode(kx1))});
    realtime::KeyExchange2Message kx2;
    kx2.publicKey = publicOf(serverPrivate);
    kx2.random = serverRandom;
    // The transcript joins the connect id with both public keys and both randoms. The server's
    // identity key signs it, which ties the reply to this one exchange: a signature taken from
    // another connection would cover other values.
    const Bytes transcript =
        crypto::keyExchangeTranscript(connectId, kx1.publicKey, kx1.random, kx2.publicKey, kx2.random);
    EXPECT_TRUE(crypto::ed25519Sign(identity.seed, transcript.data(), transcript.size(), kx2.signature));
    frames.push_back({"s2c key exchange 2", frame(realtime::encode(kx2))});

    // Both directions of the agreement are computed and compared: each side uses its own private
    // key and the other's public key, and must reach the same secret before keys are derived from
    // it.
    crypto::Key32 shared{}, sharedServer{}, c2s{}, s2c{};
    EXPECT_TRUE(crypto::x25519(clientPrivate, kx2.publicKey, shared));
    EXPECT_TRUE(crypto::x25519(serverPrivate, kx1.publicKey, sharedServer));
    EXPECT_EQ(shared, sharedServer);
    EXPECT_TRUE(crypto::deriveSessionKeys(shared, clientRandom, serverRandom, transcript, c2s, s2c));
    frames.push_back({"keys c2s", Bytes(c2s.begin(), c2s.end())});
    frames.push_back({"keys s2c", Bytes(s2c.begin(), s2c.end())});
    // init() takes the sending key and tag first, then the receiving ones, so the two ends are
    // mirror images. With both ends set up alike, neither could open what the other sealed.
    crypto::SecureChannel client, server;
    EXPECT_TRUE(client.init(c2s, crypto::kClientToServerTag, s2c, crypto::kServerToClientTag));
    EXPECT_TRUE(server.init(s2c, crypto::kServerToClientTag, c2s, crypto::kClientToServerTag));

    ParameterTable login;
    login.put(static_cast<uint8_t>(224), JString(L"bingo"));
    login.put(static_cast<uint8_t>(220), JString(L"1.0"));
    login.put(static_cast<uint8_t>(214), JString(L"android"));
    login.put(static_cast<uint8_t>(216), JString(L"12345"));
    // The table is shown once unsealed, so that a second implementation can tell an encoding
    // mistake from a sealing mistake. The lambda is called on the spot.
    frames.push_back({"c2s authenticate (plain table)", [&] {
                          Bytes table;
                          realtime::ByteWriter writer(table);
                          EXPECT_TRUE(realtime::encodeParameters(writer, login));
                          return table;
                      }()});
    // This is the first message the client's channel seals, and the response below is the first of
    // the server's. Sealing something earlier on either would shift the counter and change the
    // documented bytes.
    frames.push_back({"c2s authenticate", frame(requestMessage(230, login, &client))});
    ParameterTable granted;
    granted.put(static_cast<uint8_t>(221), JString(L"00112233445566778899aabbccddeeff"));
    granted.put(static_cast<uint8_t>(225), JString(L"guest-1"));
    granted.put(static_cast<uint8_t>(200), JString(L""));
    frames.push_back({"s2c authenticate (plain table)", [&] {
                          Bytes table;
                          realtime::ByteWriter writer(table);
                          EXPECT_TRUE(realtime::encodeParameters(writer, granted));
                          return table;
                      }()});
    frames.push_back({"s2c authenticate", frame(responseMessage(230, 0, granted, &server))});

    frames.push_back({"c2s join lobby", frame(requestMessage(229, ParameterTable()))});
    frames.push_back({"s2c join lobby", frame(responseMessage(229, 0, ParameterTable()))});

    // The casts here decide the encoding: a value is written by its C++ type, so a bare 3 would go
    // out as an int instead of a byte. The room table is itself the value of parameter 248.
    Hashtable room;
    room.put(static_cast<uint8_t>(249), static_cast<uint8_t>(3));
    room.put(static_cast<uint8_t>(247), JString(L"A"));
    ParameterTable join;
    join.put(static_cast<uint8_t>(248), room);
    join.put(static_cast<uint8_t>(250), true);
    join.put(static_cast<uint8_t>(215), static_cast<int16_t>(7));
    frames.push_back({"c2s room of a level", frame(requestMessage(100, join))});
    ParameterTable chosen;
    chosen.put(static_cast<uint8_t>(255), JString(L"L3-1"));
    chosen.put(static_cast<uint8_t>(230), JString(L"127.0.0.1:5056"));
    frames.push_back({"s2c room of a level", frame(responseMessage(100, 0, chosen))});
    return frames;
}

// Regenerates the example and compares it with the document block by block. A change to an encoder
// therefore fails here until the document is brought in line.
TEST(ProtocolDocument, TheGuestJoinExampleIsWhatTheEncodersWrite) {
    const auto frames = guestJoin();
    // With the variable set, the blocks are printed in the document's own form before anything is
    // compared, so they come out even when the comparison then fails.
    if (std::getenv("BINGO_PRINT_JOIN_EXAMPLE")) {
        for (const auto& f : frames) {
            std::printf("```hex %s\n", f.first.c_str());
            // A line breaks after 16 bytes and after the last one: 20 bytes give a line of 16 and
            // a line of 4.
            for (std::size_t i = 0; i < f.second.size(); ++i)
                std::printf("%02x%s", f.second[i], (i % 16 == 15 || i + 1 == f.second.size()) ? "\n" : " ");
            std::printf("```\n\n");
        }
    }
    const auto blocks = documentBlocks();
    for (const auto& f : frames) {
        auto it = blocks.find(f.first);
        // This has to stop the test, because the next line dereferences the iterator. A difference
        // in the bytes does not stop it, so one run reports all the blocks that differ.
        ASSERT_NE(it, blocks.end()) << "the document has no block \"" << f.first << "\"";
        EXPECT_EQ(it->second, f.second) << f.first;
    }
}

// Goes the other way round from the test above: it takes bytes from the document and runs them
// through the frame reader, the header reader and the table decoder.
TEST(ProtocolDocument, TheExampleFramesDecodeAsTheDocumentSays) {
    const auto blocks = documentBlocks();
    realtime::FrameReader reader;
    const Bytes& authenticate = blocks.at("s2c room of a level");
    reader.feed(authenticate.data(), authenticate.size());
    Bytes message;
    ASSERT_EQ(reader.next(message), realtime::FrameReader::Result::Frame);
    realtime::OperationHeader header;
    ASSERT_TRUE(realtime::readOperationHeader(message.data(), message.size(), header));
    EXPECT_EQ(header.code, 100);
    EXPECT_EQ(header.returnCode, 0);
    // The table begins where the header reader says the header ended, so the test does not assume
    // a header length.
    realtime::ByteReader body(message.data() + header.headerSize, message.size() - header.headerSize);
    ParameterTable parameters;
    ASSERT_TRUE(realtime::decodeParameters(body, parameters));
    EXPECT_EQ(ExitGames::Common::TypedValue<JString>(parameters.getValue(255)).value(), JString(L"L3-1"));
    EXPECT_EQ(ExitGames::Common::TypedValue<JString>(parameters.getValue(230)).value(), JString(L"127.0.0.1:5056"));
}

// ------------------------------------------------------------------ a raw client of the wire server

// What a second team's client would be: the messages of the document over a socket of its own,
// with the shared UdpSession for the reliability of UDP.
class RawLink {
public:
    // connect() on the datagram socket sends nothing. It fixes the server as the destination, so
    // both carriers can use plain send() and recv() afterwards. The check is a non-fatal one
    // because a fatal gtest assertion can't be used in a constructor.
    RawLink(uint8_t protocol, uint16_t port) : protocol_(protocol) {
        fd_ = ::socket(AF_INET, (protocol == ConnectionProtocol::Tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    ~RawLink() { ::close(fd_); }

    bool tcp() const { return protocol_ == ConnectionProtocol::Tcp; }
    int fd() const { return fd_; }
    realtime::UdpSession& session() { return session_; }

    // Bypasses framing and the session, which is how the tests send bytes that break the protocol.
    // MSG_NOSIGNAL matters because the server may already have closed the connection: without it
    // the write could raise SIGPIPE and end the whole test program.
    void sendRaw(const Bytes& bytes) { (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // TCP ignores `type` and writes one frame. UDP hands the message to the session, which numbers
    // it and keeps it for resending until it is acknowledged, then flushes at once.
    void send(const Bytes& message, CommandType type = CommandType::Reliable) {
        if (tcp()) return sendRaw(frame(message));
        session_.sendReliable(0, message, type);
        flush();
    }
    // Sends whatever the session has due at the current clock time: new messages, resends and
    // acknowledgements alike.
    void flush() {
        std::vector<Bytes> datagrams;
        session_.flush(now(), datagrams);
        for (const auto& d : datagrams) sendRaw(d);
    }

    // The next message from the server, while `other` lets the server work.
    bool read(Bytes& message, const std::function<void()>& other) {
        for (int i = 0; i < 2000; ++i) {
            if (!queue_.empty()) {
                message = std::move(queue_.front());
                queue_.pop_front();
                return true;
            }
            other();
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 1) <= 0) continue;
            uint8_t buffer[65536];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) {
                // A result of 0 means an orderly close on TCP, whereas on UDP it is just an empty
                // datagram.
                if (tcp() && n == 0) closed_ = true;
                if (closed_) return false;
                continue;
            }
            if (tcp()) {
                // TCP keeps no message boundaries: one read may hold half a frame or several. The
                // reader keeps the remainder for the next round, and the loop takes out all that
                // are complete.
                reader_.feed(buffer, static_cast<std::size_t>(n));
                Bytes m;
                while (reader_.next(m) == realtime::FrameReader::Result::Frame) queue_.push_back(m);
            } else {
                std::vector<realtime::DeliveredMessage> delivered;
                // A datagram may deliver no message at all, for instance when it just carries
                // acknowledgements, or more than one.
                session_.receive(buffer, static_cast<std::size_t>(n), now(), delivered);
                for (auto& d : delivered) queue_.push_back(d.message);
                flush();  // the acknowledgements
            }
        }
        return false;
    }
    // The next message of this kind, skipping others (pongs, acks already handled).
    bool readKind(realtime::MessageKind kind, Bytes& message, const std::function<void()>& other) {
        while (read(message, other)) {
            realtime::MessageKind k;
            if (realtime::messageKind(message.data(), message.size(), k) && k == kind) return true;
        }
        return false;
    }
    // TCP: true once the server has closed the connection.
    bool closedByServer(const std::function<void()>& other) {
        Bytes ignored;
        while (read(ignored, other)) {}
        return closed_;
    }

private:
    // Milliseconds of the engine's clock, which the fixture moves by hand. Resends therefore fall
    // due when a test advances the clock and not while it waits.
    static int64_t now() { return engine::Clock::get()->monotonicMicros() / 1000; }

    uint8_t protocol_;
    int fd_ = -1;
    realtime::FrameReader reader_;
    realtime::UdpSession session_;
    // Holds messages that arrived together with the one read() returned.
    std::deque<Bytes> queue_;
    bool closed_ = false;
};

// The parameter is the carrier, so one test body runs over TCP and over UDP. Server and link share
// the test's thread: nothing moves on the server's side unless a test steps it.
class RawProtocolTest : public testsupport::ManualClockTest, public ::testing::WithParamInterface<uint8_t> {
public:  // the case tables below act on the fixture
    void SetUp() override {
        ManualClockTest::SetUp();
        ASSERT_TRUE(crypto::IdentityKey::generate(identity));
        fresh();
    }

    // A new server and client, as at the start of a test.
    void fresh() {
        link.reset();
        server.reset();
        handler.refuseWith = 0;
        keyExchange.reset();
        channel.reset();
        peerId = 0;
        realtime::WireServerConfig config;
        config.identitySeedHex = identity.seedHex();
        server = std::make_unique<realtime::WireServer>(config, handler);
        handler.server = server.get();
        // The port is asked for after open(), and the link connects to it right away.
        ASSERT_TRUE(server->open());
        link = std::make_unique<RawLink>(GetParam(), server->port());
    }

    std::function<void()> stepServer() {
        return [this] { server->step(0); };
    }

    // Sends without waiting for an answer, for the cases in which the server is expected to
    // refuse.
    void sendConnect() {
        realtime::ConnectMessage hello;
        hello.connectId = "appid";
        link->send(realtime::encode(hello), CommandType::Connect);
    }

    // The assigned peer id has to go into the session before the next send, because over UDP the
    // server drops datagrams that carry an id other than the connection's own.
    void connect() {
        sendConnect();
        Bytes ack;
        ASSERT_TRUE(link->readKind(realtime::MessageKind::ConnectAck, ack, stepServer()));
        realtime::ConnectAckMessage parsed;
        ASSERT_TRUE(realtime::decode(ack.data(), ack.size(), parsed));
        link->session().setPeerId(parsed.peerId);
        peerId = parsed.peerId;
    }

    // The client's half of the exchange. finish() gets the same connect id that sendConnect()
    // used, since the signed transcript covers it, and the server's public key to check the
    // signature with. Afterwards `channel` can seal requests.
    void exchangeKeys() {
        Bytes hello, reply;
        ASSERT_TRUE(keyExchange.begin(hello));
        link->send(hello);
        ASSERT_TRUE(link->readKind(realtime::MessageKind::KeyExchange2, reply, stepServer()));
        const char* why = "";
        ASSERT_TRUE(keyExchange.finish(reply.data(), reply.size(), "appid", &identity.publicKey, channel, why)) << why;
    }

    // The reason of the disconnect the server sends next, or -1.
    int disconnectReason() {
        Bytes message;
        if (!link->readKind(realtime::MessageKind::Disconnect, message, stepServer())) return -1;
        realtime::DisconnectMessage bye;
        return realtime::decode(message.data(), message.size(), bye) ? bye.reason : -1;
    }

    // Any response counts, whatever its operation or return code. Several tests use this to prove
    // that the server has also dealt with what was sent before.
    bool answered(const Bytes& request) {
        link->send(request);
        Bytes reply;
        return link->readKind(realtime::MessageKind::Response, reply, stepServer());
    }

    crypto::IdentityKey identity;
    rttest::RecordingHandler handler;
    std::unique_ptr<realtime::WireServer> server;
    std::unique_ptr<RawLink> link;
    realtime::KeyExchange keyExchange;
    crypto::SecureChannel channel;
    uint16_t peerId = 0;
};

// How the server ends a connection, case by case: it tells the peer why before it closes (TCP)
// or forgets it (UDP).
TEST_P(RawProtocolTest, DisconnectReasons) {
    // `act` brings the connection to the point of the violation and sends the offending bytes; the
    // loop below does the checking that is common to all rows.
    struct Case {
        const char* name;
        // Frame lengths exist on TCP alone; over UDP a datagram marks its own end.
        bool tcpOnly;
        int reason;
        std::function<void(RawProtocolTest&)> act;
    };
    // Seals anew on each call, so two calls use two counters. A replay has to reuse the bytes of a
    // single call.
    const auto sealed = [](RawProtocolTest& t) {
        ParameterTable p;
        p.put(static_cast<uint8_t>(1), 1);
        return requestMessage(7, p, &t.channel);
    };
    const Case cases[] = {
        {"a sealed table that was tampered with", false, DisconnectReason::ProtocolError,
         [&](RawProtocolTest& t) {
             t.connect();
             t.exchangeKeys();
             Bytes m = sealed(t);
             // One flipped bit in the last byte is enough for the authentication to fail.
             m.back() ^= 0x01;
             t.link->send(m);
         }},
        {"a replayed sealed request", false, DisconnectReason::ProtocolError,
         [&](RawProtocolTest& t) {
             t.connect();
             t.exchangeKeys();
             const Bytes m = sealed(t);
             // The first copy must be answered, or the second would not be a replay. Over UDP the
             // second send gets a new sequence number, so the session delivers it and it is the
             // channel that has to recognise the old counter.
             ASSERT_TRUE(t.answered(m));
             t.link->send(m);
         }},
        {"a counter behind the window", false, DisconnectReason::ProtocolError,
         [&](RawProtocolTest& t) {
             t.connect();
             t.exchangeKeys();
             t.channel.setSendCounterForTests(2000);  // counters may jump forward
             ASSERT_TRUE(t.answered(sealed(t)));
             // The counter drops by 1024, from 2000 to 976. As 976 was not used before, its age
             // alone can be the ground for the refusal.
             t.channel.setSendCounterForTests(2000 - 1024);  // never used, but too old
             t.link->send(sealed(t));
         }},
        {"counter 0", false, DisconnectReason::ProtocolError,
         [&](RawProtocolTest& t) {
             t.connect();
             t.exchangeKeys();
             Bytes m = sealed(t);
             std::memset(m.data() + 4, 0, 8);  // the counter follows the 4-byte request header
             t.link->send(m);
         }},
        {"a malformed connect", false, DisconnectReason::ProtocolError,
         [&](RawProtocolTest& t) {
             t.link->send(Bytes{0x10, 0x01, 0x73}, CommandType::Connect);
         }},
        {"an unknown protocol version", false, DisconnectReason::ServerLogic,
         [&](RawProtocolTest& t) {
             realtime::ConnectMessage hello;
             hello.version = 2;
             hello.connectId = "appid";
             t.link->send(realtime::encode(hello), CommandType::Connect);
         }},
        {"an unknown application id", false, DisconnectReason::ServerLogic,
         [&](RawProtocolTest& t) {
             // The refusal comes from the handler here, not from the server's own checks. fresh()
             // puts the value back to 0 for the next row.
             t.handler.refuseWith = DisconnectReason::ServerLogic;
             t.sendConnect();
         }},
        {"a frame length of 0", true, DisconnectReason::ProtocolError,
         [&](RawProtocolTest& t) {
             t.connect();
             t.link->sendRaw(Bytes{0, 0, 0, 0});
         }},
        {"a frame length over 1 MiB", true, DisconnectReason::ProtocolError,
         [&](RawProtocolTest& t) {
             t.connect();
             // Big-endian 0x00100001 is 1,048,577, one byte more than 1 MiB, so this tests the
             // exact edge. No body follows: the length alone must be refused.
             t.link->sendRaw(Bytes{0x00, 0x10, 0x00, 0x01});
         }},
    };
    for (const Case& c : cases) {
        if (c.tcpOnly && GetParam() != ConnectionProtocol::Tcp) continue;
        SCOPED_TRACE(c.name);
        fresh();
        c.act(*this);
        // The reason is read before the close is checked, because closedByServer() discards the
        // messages it meets.
        EXPECT_EQ(disconnectReason(), c.reason);
        if (GetParam() == ConnectionProtocol::Tcp) {
            EXPECT_TRUE(link->closedByServer(stepServer()));
        }
        // Gives the server a few rounds to drop its own record of the connection, which UDP has no
        // close to show.
        for (int i = 0; i < 5; ++i) server->step(0);
        EXPECT_TRUE(server->connections().empty());
    }
}

TEST_P(RawProtocolTest, ASecondConnectOnALiveConnectionIsIgnored) {
    connect();
    realtime::ConnectMessage again;
    again.connectId = "other";
    link->send(realtime::encode(again), CommandType::Connect);
    ParameterTable p;
    // The answered request works as a fence: it was sent after the second connect, so once it is
    // answered that connect has been handled and the counts below are final.
    EXPECT_TRUE(answered(requestMessage(1, p)));
    EXPECT_EQ(handler.connects.size(), 1u);
    ASSERT_EQ(server->connections().size(), 1u);
    EXPECT_EQ(server->connections()[0].connectId, "appid");
}

TEST_P(RawProtocolTest, TheServerRefusesASecondKeyExchange) {
    connect();
    exchangeKeys();
    // A second, complete and valid hello, so the refusal is due to the keys that already exist and
    // not to its form.
    realtime::KeyExchange another;
    Bytes hello, reply;
    ASSERT_TRUE(another.begin(hello));
    link->send(hello);
    ASSERT_TRUE(link->readKind(realtime::MessageKind::KeyExchange2, reply, stepServer()));
    realtime::KeyExchange2Message parsed;
    ASSERT_TRUE(realtime::decode(reply.data(), reply.size(), parsed));
    EXPECT_TRUE(parsed.refused);
    EXPECT_TRUE(answered(requestMessage(7, ParameterTable(), &channel)));  // the first keys still hold
}

TEST_P(RawProtocolTest, KeyExchangeRefusals) {
    realtime::KeyExchange1Message good;
    good.publicKey = publicOf(filled(0x01));
    good.random = filled(0xa0);
    // Each variant breaks one thing in an otherwise good hello: the version in byte 1, the length
    // by one byte, or the public key.
    Bytes otherVersion = realtime::encode(good);
    otherVersion[1] = 2;
    Bytes shortBody = realtime::encode(good);
    shortBody.pop_back();
    realtime::KeyExchange1Message lowOrder = good;
    lowOrder.publicKey.fill(0);
    const struct {
        const char* name;
        Bytes hello;
    } cases[] = {
        {"version 2", otherVersion}, {"a short body", shortBody}, {"a low-order key", realtime::encode(lowOrder)}};
    // One connection serves all three rows, which also shows that a refusal does not use up the
    // chance of a later exchange.
    connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link->send(c.hello);
        Bytes reply;
        ASSERT_TRUE(link->readKind(realtime::MessageKind::KeyExchange2, reply, stepServer()));
        EXPECT_EQ(reply, (Bytes{0x13}));  // the refusal: an empty body
    }
    exchangeKeys();  // the connection stayed, unsealed, and can still exchange keys
    EXPECT_TRUE(answered(requestMessage(7, ParameterTable(), &channel)));
}

INSTANTIATE_TEST_SUITE_P(BothCarriers, RawProtocolTest,
                         ::testing::Values(ConnectionProtocol::Tcp, ConnectionProtocol::Udp),
                         [](const ::testing::TestParamInfo<uint8_t>& row) {
                             return row.param == ConnectionProtocol::Tcp ? std::string("Tcp") : std::string("Udp");
                         });

// A class of its own lets the tests below be instantiated for UDP alone, while the fixture's
// helpers stay shared.
class RawUdpTest : public RawProtocolTest {};

TEST_P(RawUdpTest, ADatagramWithAnotherPeerIdIsDropped) {
    connect();
    ASSERT_TRUE(answered(requestMessage(1, ParameterTable())));  // the assigned id is in use now
    const std::size_t before = handler.requestsCopy().size();
    // Nothing but the id in the datagram changes. The request stays in the session unacknowledged,
    // so the later flushes resend this same request under other ids.
    link->session().setPeerId(static_cast<uint16_t>(peerId + 1));
    link->send(requestMessage(2, ParameterTable()));
    for (int i = 0; i < 50; ++i) server->step(0);
    EXPECT_EQ(handler.requestsCopy().size(), before);
    link->session().setPeerId(0);  // 0 is no longer this peer's either, once it used its id
    clock->advance(1.0);           // due for a resend
    link->flush();
    for (int i = 0; i < 50; ++i) server->step(0);
    EXPECT_EQ(handler.requestsCopy().size(), before);

    link->session().setPeerId(peerId);
    clock->advance(2.0);
    // The third transmission finally carries the right id. The count going up by exactly one shows
    // that neither of the earlier ones got through.
    link->flush();
    for (int i = 0; i < 50; ++i) server->step(0);
    Bytes reply;
    ASSERT_TRUE(link->readKind(realtime::MessageKind::Response, reply, stepServer()));
    EXPECT_EQ(handler.requestsCopy().size(), before + 1);
}

TEST_P(RawUdpTest, AConnectionlessPingIsAnsweredInKind) {
    for (bool crc : {false, true}) {
        SCOPED_TRACE(crc ? "with a CRC" : "without a CRC");
        // Built by hand, because a connectionless ping belongs to no session. The 9 is its
        // sequence number, which the answer must repeat, and `crc` decides whether the datagram
        // has a checksum, which the answer must mirror.
        realtime::DatagramBuilder builder(realtime::kConnectionlessPeerId, 5, crc);
        const Bytes ping = realtime::encode(realtime::PingMessage{5});
        builder.add(CommandType::Ping, 0, 9, ping.data(), ping.size());
        link->sendRaw(builder.finish());
        uint8_t buffer[2048];
        ssize_t n = -1;
        for (int i = 0; i < 2000 && n <= 0; ++i) {
            server->step(0);
            // Read straight from the socket, since RawLink::read() would pass the datagram to the
            // session instead of showing its header.
            n = ::recv(link->fd(), buffer, sizeof buffer, MSG_DONTWAIT);
        }
        ASSERT_GT(n, 0);
        realtime::Datagram answer;
        ASSERT_EQ(realtime::parseDatagram(buffer, static_cast<std::size_t>(n), answer), realtime::DatagramResult::Ok);
        EXPECT_EQ((answer.flags & realtime::kDatagramFlagCrc) != 0, crc);
        ASSERT_EQ(answer.commands.size(), 1u);
        EXPECT_EQ(answer.commands[0].sequence, 9u);
    }
}

INSTANTIATE_TEST_SUITE_P(Udp, RawUdpTest, ::testing::Values(ConnectionProtocol::Udp));

// ------------------------------------------------------------------ values

TEST(ProtocolValues, ATableIsNotATableKey) {
    Bytes wire;
    // The bytes form a complete table with all counts and values present, so the decoder has
    // nothing to object to except the type of the inner key.
    realtime::ByteWriter w(wire);
    w.u16(1);   // a parameter table of one entry
    w.u8(1);    // key 1
    w.u8('h');  // a table ...
    w.u16(1);   // ... of one entry whose key is a table
    w.u8('h');
    w.u16(0);
    w.u8('b');
    w.u8(1);
    realtime::ByteReader r(wire.data(), wire.size());
    ParameterTable parameters;
    EXPECT_FALSE(realtime::decodeParameters(r, parameters));

    Hashtable inner, outer;
    // putObject() takes the key as a general object, which is how a table gets in as a key. The
    // encoder must refuse it too, so that neither side produces what the other rejects.
    outer.putObject(ExitGames::Common::toObject(inner), ExitGames::Common::toObject(1));
    ParameterTable out;
    out.put(static_cast<uint8_t>(1), outer);
    Bytes encoded;
    realtime::ByteWriter writer(encoded);
    EXPECT_FALSE(realtime::encodeParameters(writer, out));
}

TEST(ProtocolValues, ARepeatedParameterKeyKeepsTheLastValue) {
    Bytes wire;
    realtime::ByteWriter w(wire);
    // The count says two entries, both with key 5, first the byte 1 and then the byte 2. Decoding
    // gives a table of size 1 that holds 2, so the count on the wire may exceed the size of the
    // result.
    w.u16(2);
    w.u8(5);
    w.u8('b');
    w.u8(1);
    w.u8(5);
    w.u8('b');
    w.u8(2);
    realtime::ByteReader r(wire.data(), wire.size());
    ParameterTable parameters;
    ASSERT_TRUE(realtime::decodeParameters(r, parameters));
    EXPECT_EQ(parameters.getSize(), 1);
    EXPECT_EQ(ExitGames::Common::TypedValue<uint8_t>(parameters.getValue(5)).value(), 2);
}

}  // namespace
