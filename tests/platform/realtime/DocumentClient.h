#pragma once

// A client of the realtime master and game server written from platform/realtime/PROTOCOL.md
// alone, as a second team would write it: the document's messages, names and numbers over a
// socket of its own. It uses the raw wire helpers (framing, typed values, the UDP reliability,
// the key exchange and sealing) and nothing of the servers' or the SDK's game code: every
// operation code, key and rule below is the document's.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ExitGames/Common.h"
#include "ExitGames/Photon/Operations.h"
#include "engine/Clock.h"
#include "realtime/Crypto.h"
#include "realtime/Framing.h"
#include "realtime/KeyExchange.h"
#include "realtime/Messages.h"
#include "realtime/UdpSession.h"
#include "realtime/ValueCodec.h"

namespace docclient {

using ExitGames::Common::Hashtable;
using ExitGames::Common::JString;
using ExitGames::Common::Object;
using ExitGames::Common::TypedValue;
using ExitGames::Photon::ParameterTable;
using realtime::Bytes;

// ---------------------------------------------------------------------- the document's numbers

// Operations of the master and the game server ("Operations of the master and the game server").
namespace op {
constexpr uint8_t kAuthenticate = 230;
constexpr uint8_t kJoinLobby = 229;
constexpr uint8_t kRoomOfALevel = 100;  // master
constexpr uint8_t kEnterRoom = 100;     // game server
constexpr uint8_t kLeaveRoom = 254;
// The game room's operations ("Game operations").
constexpr uint8_t kBuyCards = 1;
constexpr uint8_t kBingoClaim = 2;
constexpr uint8_t kClaimRewards = 3;
constexpr uint8_t kClaimEggs = 4;
constexpr uint8_t kReloadGameData = 5;
constexpr uint8_t kFlushGameData = 6;
constexpr uint8_t kExtendGame = 7;
constexpr uint8_t kConsumeBoosts = 8;
}  // namespace op

// Return codes.
namespace rc {
constexpr int16_t kOk = 0;
constexpr int16_t kNotSupported = -2;
constexpr int16_t kNotAllowed = -3;
constexpr int16_t kRefused = 4;
constexpr int16_t kBadBingo = 5;
constexpr int16_t kBadLogin = 32755;
}  // namespace rc

// The room client layer's keys.
namespace key {
constexpr uint8_t kNickname = 200;
constexpr uint8_t kOsName = 214;
constexpr uint8_t kDeviceId = 216;
constexpr uint8_t kVersion = 220;
constexpr uint8_t kSecret = 221;  // also the password
constexpr uint8_t kAppName = 224;
constexpr uint8_t kUserId = 225;
constexpr uint8_t kAddress = 230;
constexpr uint8_t kRoomProperties = 248;
constexpr uint8_t kLevel = 249;  // in the room properties
constexpr uint8_t kRoomName = 255;
constexpr uint8_t kActor = 254;
}  // namespace key

// Buy cards: request and reply.
namespace buy {
constexpr uint8_t kCardCount = 1;
constexpr uint8_t kCards = 2;
constexpr uint8_t kTotalBalls = 3;
constexpr uint8_t kBallOrder = 4;
constexpr uint8_t kRoundTimeMs = 5;
constexpr uint8_t kBallIntervalMs = 6;
constexpr uint8_t kBingosLeft = 8;
constexpr uint8_t kPlayers = 9;
constexpr uint8_t kInCountdown = 15;
constexpr uint8_t kStopCountdown = 17;
constexpr uint8_t kAutoDaubCount = 18;
constexpr uint8_t kSpecialPatterns = 20;
constexpr uint8_t kPatternTrophies = 21;
constexpr uint8_t kBlackout = 22;
constexpr uint8_t kBetMultiplier = 23;
constexpr uint8_t kExtendCost = 24;
}  // namespace buy

// One card table.
namespace card {
constexpr uint8_t kCardId = 1;
constexpr uint8_t kNumNumbers = 2;
constexpr uint8_t kNumbers = 3;
constexpr uint8_t kGiftCounts = 4;
}  // namespace card

// Bingo claim: request and reply, and the payout table.
namespace claim {
constexpr uint8_t kCardId = 7;
constexpr uint8_t kRank = 13;
constexpr uint8_t kPayout = 16;
constexpr uint8_t kWinType = 19;
}  // namespace claim
namespace payout {
constexpr uint8_t kRuby = 1;
constexpr uint8_t kCoins = 2;
constexpr uint8_t kDiamonds = 3;
constexpr uint8_t kEggs = 4;
constexpr uint8_t kCollectibleEggs = 5;
constexpr uint8_t kTrophies = 6;
}  // namespace payout

// Claim rewards and claim eggs: requests, the result table and the common reply.
namespace rewards {
constexpr uint8_t kResult = 1;
constexpr uint8_t kBoosts = 2;
constexpr uint8_t kScissorsUsed = 3;
constexpr uint8_t kCoinsSpent = 4;
constexpr uint8_t kExtraBallBingos = 5;
constexpr uint8_t kExtraBallPatternBingos = 6;
constexpr uint8_t kPlayerProperties = 12;
constexpr uint8_t kBoostCounts = 14;
}  // namespace rewards
namespace result {
constexpr uint8_t kXP = 0;
constexpr uint8_t kCoins = 1;
constexpr uint8_t kDiamonds = 2;
constexpr uint8_t kScissors = 3;
constexpr uint8_t kDoublePayouts = 4;
constexpr uint8_t kRuby = 5;
}  // namespace result
namespace properties {
constexpr uint8_t kLevel = 0;
constexpr uint8_t kXP = 1;
constexpr uint8_t kCoins = 2;
constexpr uint8_t kDiamonds = 3;
constexpr uint8_t kScissors = 4;
constexpr uint8_t kRuby = 5;
constexpr uint8_t kTrophy = 6;
constexpr uint8_t kEventTrophy = 7;
constexpr uint8_t kSpinLeft = 8;
}  // namespace properties
namespace consume {
constexpr uint8_t kBoostUses = 14;
}  // namespace consume

// Round events and their content keys.
namespace ev {
constexpr uint8_t kRoundPrepare = 100;
constexpr uint8_t kRoundStart = 101;
constexpr uint8_t kRoundFinish = 102;
constexpr uint8_t kBingoWin = 103;
constexpr uint8_t kRoomTotals = 104;
constexpr uint8_t kReloadGameData = 105;
constexpr uint8_t kContent = 245;
constexpr uint8_t kSender = 254;
}  // namespace ev
namespace content {
constexpr uint8_t kMsToStart = 50;
constexpr uint8_t kBingosLeft = 51;
constexpr uint8_t kPlayers = 52;
constexpr uint8_t kCards = 53;
constexpr uint8_t kWinners = 56;
constexpr uint8_t kWinnerCount = 57;
}  // namespace content

// The round's clock and patterns ("The round and its clock", "Cards and winning patterns").
constexpr int kBalls = 75;
constexpr int64_t kBallLeadMs = 1500;  // ball 0 is due this long after the start
constexpr uint32_t kFreeCell = 1u << 12;
constexpr uint32_t kWholeCard = 0x1ffffffu;
// The document's table: the five rows, the five columns, the four corners with the centre, the
// two diagonals.
inline std::vector<uint32_t> winningPatterns() {
    return {0x1f,     0x3e0,    0x7c00,    0xf8000,   0x1f00000, 0x108421, 0x210842,
            0x421084, 0x842108, 0x1084210, 0x1101011, 0x1041041, 0x111110};
}

// ---------------------------------------------------------------------- values

template <class T>
T valueAt(const ParameterTable& table, uint8_t k) {
    return TypedValue<T>(table.getValue(k)).value();
}
template <class T>
T valueAt(const Hashtable& table, uint8_t k) {
    return TypedValue<T>(table.getValue(k)).value();
}

inline Bytes tableBytes(const ParameterTable& table) {
    Bytes out;
    realtime::ByteWriter writer(out);
    realtime::encodeParameters(writer, table);
    return out;
}

// A request as the document writes it: kind, op, flags, channel 0, the table.
inline Bytes requestMessage(uint8_t code, const ParameterTable& table) {
    Bytes m;
    realtime::writeRequestHeader(m, code, 0, 0);
    const Bytes t = tableBytes(table);
    m.insert(m.end(), t.begin(), t.end());
    return m;
}

inline Bytes tcpFrame(const Bytes& message) {
    Bytes out;
    realtime::appendFrame(out, message);
    return out;
}

// ---------------------------------------------------------------------- the game's requests

inline ParameterTable buyRequest(int cards, int autoDaub = 0, int bet = 1) {
    ParameterTable p;
    p.put(buy::kCardCount, static_cast<int16_t>(cards));
    if (autoDaub > 0) p.put(buy::kAutoDaubCount, static_cast<int16_t>(autoDaub));
    if (bet > 1) p.put(buy::kBetMultiplier, static_cast<int16_t>(bet));
    return p;
}

inline ParameterTable claimRequest(int32_t cardId, uint8_t winType = 0) {
    ParameterTable p;
    p.put(claim::kCardId, cardId);
    p.put(claim::kWinType, winType);
    return p;
}

// What the client collected, as the result table carries it (keys only for amounts above 0).
struct Collected {
    int16_t xp = 0, coins = 0, diamonds = 0, scissors = 0, doublePayouts = 0, ruby = 0;
    std::array<uint8_t, 8> boosts{};
};

inline void putCollected(ParameterTable& p, const Collected& c) {
    Hashtable amounts;
    const std::pair<uint8_t, int16_t> values[] = {{result::kXP, c.xp},
                                                  {result::kCoins, c.coins},
                                                  {result::kDiamonds, c.diamonds},
                                                  {result::kScissors, c.scissors},
                                                  {result::kDoublePayouts, c.doublePayouts},
                                                  {result::kRuby, c.ruby}};
    for (const auto& [k, v] : values)
        if (v != 0) amounts.put(k, v);
    if (amounts.getSize() > 0) p.put(rewards::kResult, amounts);
    Hashtable boosts;
    for (std::size_t id = 0; id < c.boosts.size(); ++id)
        if (c.boosts[id] != 0) boosts.put(static_cast<uint8_t>(id), c.boosts[id]);
    if (boosts.getSize() > 0) p.put(rewards::kBoosts, boosts);
}

inline ParameterTable rewardsRequest(const Collected& c, int extraBallBingos = 0, int extraBallPatternBingos = 0) {
    ParameterTable p;
    putCollected(p, c);
    if (extraBallBingos > 0) p.put(rewards::kExtraBallBingos, static_cast<uint8_t>(extraBallBingos));
    if (extraBallPatternBingos > 0)
        p.put(rewards::kExtraBallPatternBingos, static_cast<uint8_t>(extraBallPatternBingos));
    return p;
}

inline ParameterTable eggsRequest(const Collected& c, int scissorsUsed, int coinsSpent) {
    ParameterTable p;
    putCollected(p, c);
    if (scissorsUsed > 0) p.put(rewards::kScissorsUsed, static_cast<uint8_t>(scissorsUsed));
    if (coinsSpent > 0) p.put(rewards::kCoinsSpent, static_cast<int16_t>(coinsSpent));
    return p;
}

// ---------------------------------------------------------------------- the game's replies

struct Card {
    int32_t id = 0;
    std::vector<uint8_t> numbers;  // 25, row by row
    std::vector<uint8_t> gifts;    // diamonds, coins, eggs, scissors
    int32_t special = 0;
};

struct Purchase {
    std::vector<Card> cards;
    std::vector<uint8_t> balls;
    int totalBalls = 0;
    int32_t roundTimeMs = 0;
    int32_t intervalMs = 0;
    int bingosLeft = 0;
    int players = 0;
    bool inCountdown = false;
    bool blackout = false;
    int patternTrophies = 0;
    int32_t extendCost = 0;
};

inline Purchase readPurchase(const ParameterTable& p) {
    Purchase out;
    const int n = valueAt<int16_t>(p, buy::kCardCount);
    const std::vector<Hashtable> cards = TypedValue<Hashtable*>(p.getValue(buy::kCards)).value();
    const std::vector<int32_t> specials = TypedValue<int32_t*>(p.getValue(buy::kSpecialPatterns)).value();
    for (int i = 0; i < n && i < static_cast<int>(cards.size()); ++i) {
        Card c;
        c.id = valueAt<int32_t>(cards[i], card::kCardId);
        c.numbers = TypedValue<uint8_t*>(cards[i].getValue(card::kNumbers)).value();
        c.gifts = TypedValue<uint8_t*>(cards[i].getValue(card::kGiftCounts)).value();
        c.special = i < static_cast<int>(specials.size()) ? specials[i] : 0;
        out.cards.push_back(c);
    }
    out.balls = TypedValue<uint8_t*>(p.getValue(buy::kBallOrder)).value();
    out.totalBalls = valueAt<int16_t>(p, buy::kTotalBalls);
    out.roundTimeMs = valueAt<int32_t>(p, buy::kRoundTimeMs);
    out.intervalMs = valueAt<int32_t>(p, buy::kBallIntervalMs);
    out.bingosLeft = valueAt<int16_t>(p, buy::kBingosLeft);
    out.players = valueAt<int16_t>(p, buy::kPlayers);
    out.inCountdown = valueAt<bool>(p, buy::kInCountdown);
    out.blackout = valueAt<bool>(p, buy::kBlackout);
    out.patternTrophies = valueAt<int16_t>(p, buy::kPatternTrophies);
    out.extendCost = valueAt<int32_t>(p, buy::kExtendCost);
    return out;
}

// The cells of the card that the first `called` balls of the order mark, with the free centre.
inline uint32_t markedCells(const Card& c, const std::vector<uint8_t>& balls, int called) {
    uint32_t marked = kFreeCell;
    for (int k = 0; k < called && k < static_cast<int>(balls.size()); ++k)
        for (size_t cell = 0; cell < c.numbers.size() && cell < 25; ++cell)
            if (c.numbers[cell] == balls[static_cast<size_t>(k)]) marked |= 1u << cell;
    return marked;
}

// The index of the ball that completes the card's first winning pattern (the whole card in a
// blackout round), or -1.
inline int completingBall(const Card& c, const std::vector<uint8_t>& balls, bool blackout) {
    const std::vector<uint32_t> patterns = blackout ? std::vector<uint32_t>{kWholeCard} : winningPatterns();
    for (int k = 0; k < static_cast<int>(balls.size()); ++k) {
        const uint32_t marked = markedCells(c, balls, k + 1);
        for (uint32_t pattern : patterns)
            if ((marked & pattern) == pattern) return k;
    }
    return -1;
}

struct Properties {
    bool present = false;
    int level = 0, xp = 0, coins = 0, diamonds = 0, scissors = 0, ruby = 0, trophy = 0, eventTrophy = 0, spinLeft = 0;
    std::vector<int16_t> boosts;
};

inline Properties readProperties(const ParameterTable& p) {
    Properties out;
    const Object* table = p.getValue(rewards::kPlayerProperties);
    if (!table) return out;
    const Hashtable t = TypedValue<Hashtable>(*table).value();
    out.present = true;
    out.level = valueAt<int16_t>(t, properties::kLevel);
    out.xp = valueAt<int32_t>(t, properties::kXP);
    out.coins = valueAt<int32_t>(t, properties::kCoins);
    out.diamonds = valueAt<int32_t>(t, properties::kDiamonds);
    out.scissors = valueAt<int16_t>(t, properties::kScissors);
    out.ruby = valueAt<int32_t>(t, properties::kRuby);
    out.trophy = valueAt<int32_t>(t, properties::kTrophy);
    out.eventTrophy = valueAt<int32_t>(t, properties::kEventTrophy);
    out.spinLeft = valueAt<int16_t>(t, properties::kSpinLeft);
    out.boosts = TypedValue<int16_t*>(p.getValue(rewards::kBoostCounts)).value();
    return out;
}

// ---------------------------------------------------------------------- the client

// One message from the server as it arrived (sealed tables opened).
struct Message {
    bool answered = false;  // Client::call: false when no response came
    realtime::MessageKind kind = realtime::MessageKind::Response;
    uint8_t code = 0;
    int16_t returnCode = INT16_MIN;
    std::string debugMessage;  // empty for "*"
    bool sealed = false;
    ParameterTable parameters;
    Bytes bytes;  // the message as received
};

// Master or game server over TCP or UDP. `step` lets the server work (the tests' in-process
// server is stepped on the test's thread); times are the engine clock's milliseconds.
class Client {
public:
    Client(bool tcp, const std::string& address, std::function<void()> step) : tcp_(tcp), step_(std::move(step)) {
        fd_ = ::socket(AF_INET, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
        const size_t colon = address.rfind(':');
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, address.substr(0, colon).c_str(), &a.sin_addr);
        a.sin_port = htons(static_cast<uint16_t>(std::stoi(address.substr(colon + 1))));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() { ::close(fd_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    static int64_t now() { return engine::Clock::get()->monotonicMicros() / 1000; }

    // Connect and, with a pin, the key exchange. False when either fails.
    bool open(const std::string& connectId, const realtime::crypto::Key32* pin) {
        if (!connected_) return false;
        connectId_ = connectId;
        realtime::ConnectMessage hello;
        hello.connectId = connectId;
        hello.clientTime = static_cast<uint32_t>(now());
        send(realtime::encode(hello), realtime::CommandType::Connect);
        Message ack;
        if (!next(realtime::MessageKind::ConnectAck, ack)) return false;
        realtime::ConnectAckMessage parsed;
        if (!realtime::decode(ack.bytes.data(), ack.bytes.size(), parsed)) return false;
        peerId_ = parsed.peerId;
        session_.setPeerId(peerId_);
        if (!pin) return true;
        Bytes kx1;
        if (!keys_.begin(kx1)) return false;
        send(kx1);
        Message kx2;
        if (!next(realtime::MessageKind::KeyExchange2, kx2)) return false;
        const char* why = "";
        return keys_.finish(kx2.bytes.data(), kx2.bytes.size(), connectId, pin, channel_, why);
    }
    bool sealing() const { return channel_.active(); }

    void send(const Bytes& message, realtime::CommandType type = realtime::CommandType::Reliable) {
        lastSendMs_ = now();
        if (tcp_) {
            const Bytes f = tcpFrame(message);
            (void)::send(fd_, f.data(), f.size(), MSG_NOSIGNAL);
            return;
        }
        // Pings and disconnects are unreliable commands of their own type; everything else is
        // reliable (the connect as its own type).
        if (type == realtime::CommandType::Ping || type == realtime::CommandType::Disconnect)
            session_.sendUnreliable(0, message, type);
        else
            session_.sendReliable(0, message, type);
        flush();
    }
    // Sends a request, sealed or plain, and waits for the response of its operation (events on
    // the way are kept); `answered` says whether it came.
    Message call(uint8_t code, const ParameterTable& table, bool seal = false) {
        Bytes m;
        realtime::writeRequestHeader(m, code, seal ? realtime::kFlagEncrypted : 0, 0);
        const Bytes t = tableBytes(table);
        if (seal) {
            const Bytes header = m;
            if (!channel_.seal(header.data(), header.size(), t.data(), t.size(), m)) return Message();
        } else {
            m.insert(m.end(), t.begin(), t.end());
        }
        send(m);
        Message reply;
        while (next(realtime::MessageKind::Response, reply))
            if (reply.code == code) {
                reply.answered = true;
                return reply;
            }
        return Message();
    }
    // The next message of the kind; other messages are kept (events) or dropped (the rest).
    bool next(realtime::MessageKind kind, Message& out) {
        for (int i = 0; i < 3000; ++i) {
            for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
                if (it->kind != kind) continue;
                out = std::move(*it);
                inbox_.erase(it);
                return true;
            }
            if (closed_) return false;
            poll(1);
        }
        return false;
    }
    // Lets the server work once and takes what arrived.
    void poll(int waitMs = 0) {
        if (step_) step_();
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return;
        uint8_t buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0 && tcp_) closed_ = true;
            if (n <= 0) break;
            if (tcp_) {
                reader_.feed(buffer, static_cast<std::size_t>(n));
                Bytes m;
                while (reader_.next(m) == realtime::FrameReader::Result::Frame) take(m);
            } else {
                std::vector<realtime::DeliveredMessage> delivered;
                session_.receive(buffer, static_cast<std::size_t>(n), now(), delivered);
                for (auto& d : delivered) take(Bytes(d.data(), d.data() + d.size()));
            }
        }
        if (!tcp_) flush();  // the acknowledgements
    }
    // Keep-alive: a ping when nothing was sent for a second; UDP resends.
    void keepAlive() {
        if (now() - lastSendMs_ >= 1000)
            send(realtime::encode(realtime::PingMessage{static_cast<uint32_t>(now())}), realtime::CommandType::Ping);
        if (!tcp_) flush();
    }
    void disconnect() { send(realtime::encode(realtime::DisconnectMessage{0}), realtime::CommandType::Disconnect); }

    // The events received so far, oldest first; taking them empties the list.
    std::vector<Message> takeEvents() {
        std::vector<Message> events;
        for (auto it = inbox_.begin(); it != inbox_.end();) {
            if (it->kind == realtime::MessageKind::Event) {
                events.push_back(std::move(*it));
                it = inbox_.erase(it);
            } else {
                ++it;
            }
        }
        return events;
    }
    bool closed() const { return closed_; }
    // The reason of a disconnect the server sent, or -1.
    int disconnectReason() const { return disconnectReason_; }

private:
    void flush() {
        std::vector<Bytes> datagrams;
        session_.flush(now(), datagrams);
        for (const auto& d : datagrams) (void)::send(fd_, d.data(), d.size(), MSG_NOSIGNAL);
    }

    void take(const Bytes& bytes) {
        realtime::MessageKind kind;
        if (!realtime::messageKind(bytes.data(), bytes.size(), kind)) return;
        if (kind == realtime::MessageKind::Pong || kind == realtime::MessageKind::Ping) return;
        Message m;
        m.kind = kind;
        m.bytes = bytes;
        if (kind == realtime::MessageKind::Disconnect) {
            realtime::DisconnectMessage bye;
            if (realtime::decode(bytes.data(), bytes.size(), bye)) disconnectReason_ = bye.reason;
            if (!tcp_) closed_ = true;
        }
        if (kind == realtime::MessageKind::Response || kind == realtime::MessageKind::Event) {
            realtime::OperationHeader header;
            if (!realtime::readOperationHeader(bytes.data(), bytes.size(), header)) return;
            m.code = header.code;
            m.returnCode = header.returnCode;
            m.debugMessage = header.hasDebugMessage ? header.debugMessage.toUtf8() : std::string();
            m.sealed = header.encrypted();
            const uint8_t* body = bytes.data() + header.headerSize;
            std::size_t size = bytes.size() - header.headerSize;
            Bytes plain;
            if (m.sealed) {
                if (!channel_.open(bytes.data(), header.headerSize, body, size, plain)) return;
                body = plain.data();
                size = plain.size();
            }
            realtime::ByteReader reader(body, size);
            if (!realtime::decodeParameters(reader, m.parameters) || !reader.atEnd()) return;
        }
        inbox_.push_back(std::move(m));
    }

    bool tcp_;
    std::function<void()> step_;
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    int disconnectReason_ = -1;
    std::string connectId_;
    uint16_t peerId_ = 0;
    int64_t lastSendMs_ = 0;
    realtime::FrameReader reader_;
    realtime::UdpSession session_{[] {
        realtime::UdpSessionConfig config;
        config.onlyOwnPeerId = true;  // the server's datagrams carry the peer id it gave
        return config;
    }()};
    realtime::KeyExchange keys_;
    realtime::crypto::SecureChannel channel_;
    std::deque<Message> inbox_;
};

}  // namespace docclient
