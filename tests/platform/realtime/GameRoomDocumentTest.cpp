// The game room as PROTOCOL.md writes it down, played by a client written from the document
// alone (DocumentClient.h) against the in-process realtime server on the manual clock: the
// worked round byte for byte, a whole round on the client's own clock, who may play, the
// credentials' rules, and the places where server and document once disagreed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DocumentClient.h"
#include "InProcessServers.h"
#include "ProtocolDocument.h"
#include "servers/PlayerStore.h"
#include "servers/realtime/BingoRounds.h"
#include "servers/realtime/RealtimeServer.h"
#include "testsupport/ManualClockFixture.h"

namespace {

using docclient::Bytes;
using docclient::Client;
using docclient::Message;
using docclient::ParameterTable;
using realtime::MessageKind;

constexpr const char* kApplicationId = "1a2b-3c4d";
// The application id without its dash, the form a client gives when it connects; the server's
// configuration holds the dashed one.
constexpr const char* kConnectId = "1a2b3c4d";

std::map<std::string, Bytes> documentBlocks() { return rttest::protocolDocumentBlocks(BINGO_PROTOCOL_DOCUMENT); }

// Reads two hex digits per byte, so "0aff" gives a key that begins 10, 255. Text shorter than the
// key leaves the remaining bytes zero, an odd last digit is ignored, and a pair that does not
// begin with a hex digit makes std::stoul throw.
realtime::crypto::Key32 keyFromHex(const std::string& hex) {
    realtime::crypto::Key32 key{};
    for (std::size_t i = 0; i < key.size() && 2 * i + 1 < hex.size(); ++i)
        key[i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return key;
}

// One text parameter that makes a whole request `total` bytes long (header 4, count 2, key 1,
// letter 1, length 4, then the text).
ParameterTable requestOfSize(std::size_t total) {
    // `total` must be at least 12, since the subtraction is unsigned and would wrap below that.
    // For 16 KiB the text is 16384 - 12 = 16372 letters, each one byte long on the wire.
    ParameterTable p;
    p.put(static_cast<uint8_t>(1), docclient::JString(std::wstring(total - 12, L'x').c_str()));
    return p;
}

// The card of the worked example: column B holds 1 to 5, the other columns numbers that balls
// in ascending order call late; its special pattern is the two diagonals.
servers::rt::FixedRound exampleRound() {
    // Cards are filled row by row, so cell 5 * row + column holds the number. Column 0 gets 1 to
    // 5, column 1 gets 21 to 25 and column 4 gets 66 to 70. With the balls ascending, the first
    // whole line is column 0, on the fifth ball.
    servers::rt::FixedRound round;
    servers::rt::FixedRound::Card card;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            card.numbers.push_back(static_cast<uint8_t>(column == 0 ? 1 + row : 15 * column + 6 + row));
    // Bit 5 * row + column stands for a cell. The set bits are 0, 6, 12, 18, 24 for one diagonal
    // and 4, 8, 12, 16, 20 for the other, sharing the centre, bit 12.
    card.special = 0x1151151;
    round.cards.push_back(card);
    // Index b - 1 holds number b, so a ball's position in the list is one less than its number.
    // The tests count balls by position.
    for (int b = 1; b <= 75; ++b) round.balls.push_back(static_cast<uint8_t>(b));
    return round;
}

// The realtime server of the in-process servers fixture (no backend, and no game client to point
// at it) with an account in its store, settled on the test's thread, and clients of the document.
class GameRoomTest : public testsupport::ManualClockTest, public ::testing::WithParamInterface<bool> {
public:  // the case tables act on the fixture
    // The order matters: the account goes into the store first, the defaults are set, and
    // configure() then lets a derived suite change them before they are handed to the server
    // options. The pin can be read only from a running server, so it comes last.
    void SetUp() override {
        ManualClockTest::SetUp();
        store = servers.store();
        ann = store->create([](servers::Player& p) {
            p.account.displayName = "Ann";
            p.game.coin = 1000;
            p.game.diamond = 20;
            p.game.ruby = 10;
        });
        config.applicationId = kApplicationId;
        // Without bots the test's own cards are the ones that win, so it can predict ranks and
        // payouts; the fixed seed makes the dealt cards the same on every run.
        rounds.bots = 0;
        rounds.seed = 1;
        configure();
        servertest::ServersOptions options;
        options.realtimeConfig = config;
        options.rounds = rounds;
        options.pointClient = false;
        std::string error;
        ASSERT_TRUE(servers.start(options, &error)) << error;
        server = servers.realtime();
        pin = keyFromHex(server->identityPublicKeyHex());
    }
    // The clients go first because their callback reaches into `servers`, and the borrowed server
    // pointer is dropped before stop() ends what it points to.
    void TearDown() override {
        clients.clear();
        server = nullptr;
        servers.stop();
        ManualClockTest::TearDown();
    }
    // Hook for derived suites to change `config` and `rounds`. It runs inside SetUp() before the
    // server starts, so no server, pin or client exists yet.
    virtual void configure() {}

    bool tcp() const { return GetParam(); }

    // A client of the role, connected, with keys unless `keys` is false.
    Client& open(const std::string& address, bool keys = true) {
        // The callback settles the in-process servers on the test's thread, so the client can let
        // the server work while it waits for something.
        clients.push_back(std::make_unique<Client>(tcp(), address, [this] { servers.settle(); }));
        Client& c = *clients.back();
        // A failed connection is recorded as a test failure, but the client is still returned,
        // because the function must hand back a reference.
        EXPECT_TRUE(c.open(kConnectId, keys ? &pin : nullptr));
        return c;
    }
    Client& master(bool keys = true) { return open(server->masterAddress(), keys); }
    Client& game(bool keys = true) { return open(server->gameAddress(), keys); }

    // The login parameters of the document. An empty user or password leaves its parameter out
    // altogether, so login("", "") asks for a guest, and such a request holds no credential that
    // would have to be sealed.
    static ParameterTable login(const std::string& user, const std::string& password) {
        ParameterTable p;
        p.put(docclient::key::kAppName, docclient::JString(L"bingo"));
        p.put(docclient::key::kVersion, docclient::JString(L"1.0"));
        p.put(docclient::key::kOsName, docclient::JString(L"android"));
        p.put(docclient::key::kDeviceId, docclient::JString(L"12345"));
        if (!user.empty()) p.put(docclient::key::kUserId, docclient::JString(user.c_str()));
        if (!password.empty()) p.put(docclient::key::kSecret, docclient::JString(password.c_str()));
        return p;
    }
    ParameterTable annLogin() const { return login(std::to_string(ann.account.id), ann.account.passCode); }

    static std::string secretOf(const Message& m) {
        return docclient::valueAt<docclient::JString>(m.parameters, docclient::key::kSecret).toUtf8();
    }

    // The whole road into a game room of the level: the master's authentication (a login or a
    // guest), its room, then the game server with the secret. Null when a step fails.
    Client* enter(const ParameterTable& credentials, uint8_t level = 3) {
        Client& m = master();
        // The last argument seals the request, which a login with a password requires. The reply
        // then carries the secret that the game server accepts in place of the password.
        const auto auth = m.call(docclient::op::kAuthenticate, credentials, true);
        if (auth.returnCode != 0) return nullptr;
        docclient::Hashtable properties;
        properties.put(docclient::key::kLevel, level);
        ParameterTable match;
        match.put(docclient::key::kRoomProperties, properties);
        const auto room = m.call(docclient::op::kRoomOfALevel, match);
        if (room.returnCode != 0) return nullptr;
        // The master has done its part once the room's name and address are known; its connection
        // closes before the game server is contacted.
        m.disconnect();
        const std::string address =
            docclient::valueAt<docclient::JString>(room.parameters, docclient::key::kAddress).toUtf8();
        // The address comes from the master's reply and not from the fixture, so the route is
        // followed the way a client would learn it.
        Client& g = open(address);
        ParameterTable secret;
        secret.put(docclient::key::kSecret, docclient::JString(secretOf(auth).c_str()));
        // The second authentication is sealed too, since it carries the secret. It has to succeed
        // before the room can be entered by name.
        const auto again = g.call(docclient::op::kAuthenticate, secret, true);
        if (again.returnCode != 0) return nullptr;
        ParameterTable name;
        name.put(docclient::key::kRoomName,
                 docclient::valueAt<docclient::JString>(room.parameters, docclient::key::kRoomName));
        const auto entered = g.call(docclient::op::kEnterRoom, name);
        if (entered.returnCode != 0) return nullptr;
        return &g;
    }

    // Moves the clock to `t` (the clients' milliseconds) in steps of at most 500 ms, letting the
    // server and every client work after each.
    void advanceTo(int64_t t) {
        // From 1000 to 2200 the steps are 500, 500 and 200 ms. A `t` already reached skips the
        // loop and leaves just the last poll, so callers may ask for the same moment twice, but
        // the clock cannot go back.
        while (Client::now() < t) {
            const int64_t step = std::min<int64_t>(500, t - Client::now());
            clock->advanceMicros(step * 1000);
            for (int i = 0; i < 3; ++i)
                for (auto& c : clients) {
                    // Three passes per step give a message, its answer and what follows from them
                    // the chance to be handled at the same clock time. Keep-alives hold the
                    // connections open through a wait that can span a whole round.
                    c->keepAlive();
                    c->poll();
                }
        }
        for (auto& c : clients) c->poll();
    }

    // The next event of the code, skipping others; null when none comes.
    static std::optional<Message> eventOf(Client& c, uint8_t code) {
        // Gives up after 200 tries. Events taken on the way to the match are dropped, and so are
        // later ones in the same batch, so a test asks for events in the order in which the server
        // sends them.
        for (int i = 0; i < 200; ++i) {
            for (Message& e : c.takeEvents())
                if (e.code == code) return e;
            c.poll(1);
        }
        return std::nullopt;
    }

    // Filled by SetUp() and configure(), then handed to the server when it starts; a change made
    // after that is too late for the running server.
    servers::rt::RealtimeConfig config;
    servers::rt::RoundSettings rounds;
    servertest::InProcessServers servers;
    // Lets a test look at an account as the server has left it, for instance the diamonds after a
    // purchase.
    std::shared_ptr<servers::PlayerStore> store;
    // The player as created, good for the id and the pass code. Its balances are those of the
    // start; current ones come from store->find().
    servers::Player ann;
    // Borrowed from `servers`, and valid from the end of SetUp() until TearDown().
    servers::rt::RealtimeServer* server = nullptr;
    // The server's public identity key, which clients opened with keys are given to check the
    // server by.
    realtime::crypto::Key32 pin{};
    // Held by pointer so that a Client& returned by open() stays valid while further clients are
    // added. Clearing the list ends all such references.
    std::vector<std::unique_ptr<Client>> clients;
};

std::string carrierName(const ::testing::TestParamInfo<bool>& row) { return row.param ? "Tcp" : "Udp"; }

// ------------------------------------------------------------------ the worked round

// The requests of the worked round, from the document's tables.
std::vector<std::pair<std::string, Bytes>> exampleRequests() {
    // The five daubed cells of column B at 1 experience each.
    docclient::Collected round;
    round.xp = 5;
    docclient::Collected egg;
    // What one egg gave, claimed against the 200 coins passed below, which is the price of one
    // egg.
    egg.xp = 20;
    egg.coins = 50;
    egg.boosts[5] = 1;  // a Bomb
    return {
        {"game c2s buy cards",
         docclient::tcpFrame(docclient::requestMessage(docclient::op::kBuyCards, docclient::buyRequest(1)))},
        {"game c2s bingo claim",
         docclient::tcpFrame(docclient::requestMessage(docclient::op::kBingoClaim, docclient::claimRequest(1)))},
        {"game c2s claim rewards", docclient::tcpFrame(docclient::requestMessage(docclient::op::kClaimRewards,
                                                                                 docclient::rewardsRequest(round)))},
        {"game c2s claim eggs", docclient::tcpFrame(docclient::requestMessage(docclient::op::kClaimEggs,
                                                                              docclient::eggsRequest(egg, 0, 200)))},
    };
}

// BINGO_PRINT_GAME_EXAMPLE=1 prints a message as the document's block.
void printBlock(const std::string& name, const Bytes& bytes) {
    // Does nothing unless the variable is set. Rows hold 16 bytes, so a message of 20 prints as a
    // row of 16 and a row of 4.
    if (!std::getenv("BINGO_PRINT_GAME_EXAMPLE")) return;
    std::printf("```hex %s\n", name.c_str());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        std::printf("%02x%s", bytes[i], (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ");
    std::printf("```\n\n");
}

// Builds the requests from the tables and compares them with the hex blocks, so tables and example
// cannot drift apart. A missing or different block does not stop the loop, and one run reports
// them all.
TEST(GameRoomDocument, TheExampleRequestsAreWhatTheTablesSay) {
    const auto blocks = documentBlocks();
    for (const auto& [name, bytes] : exampleRequests()) {
        // Printed before the lookup, so a block that the document lacks can be produced by this
        // test and pasted in.
        printBlock(name, bytes);
        auto it = blocks.find(name);
        if (it == blocks.end()) {
            ADD_FAILURE() << "the document has no block \"" << name << "\"";
            continue;
        }
        EXPECT_EQ(it->second, bytes) << name;
    }
}

// The opposite direction: the document's reply blocks are decoded and their values compared with
// the round the example describes. No server takes part here.
TEST(GameRoomDocument, TheExampleRepliesReadAsTheTablesSay) {
    const auto blocks = documentBlocks();
    auto parameters = [&](const std::string& name, int16_t& returnCode) {
        // Skips the 4 bytes of the TCP frame's head, reads the operation header, and decodes what
        // remains. The parameters must use up the block exactly, so stray bytes at its end fail
        // the test. A block that is absent makes at() throw.
        const Bytes& frame = blocks.at(name);
        realtime::OperationHeader header;
        EXPECT_TRUE(realtime::readOperationHeader(frame.data() + 4, frame.size() - 4, header)) << name;
        returnCode = header.returnCode;
        realtime::ByteReader reader(frame.data() + 4 + header.headerSize, frame.size() - 4 - header.headerSize);
        ParameterTable p;
        EXPECT_TRUE(realtime::decodeParameters(reader, p) && reader.atEnd()) << name;
        return p;
    };
    int16_t code = -1;
    const docclient::Purchase bought = docclient::readPurchase(parameters("game s2c buy cards", code));
    EXPECT_EQ(code, 0);
    ASSERT_EQ(bought.cards.size(), 1u);
    const servers::rt::FixedRound dealt = exampleRound();
    EXPECT_EQ(bought.cards[0].numbers, dealt.cards[0].numbers);
    EXPECT_EQ(bought.cards[0].special, dealt.cards[0].special);
    EXPECT_EQ(bought.balls, dealt.balls);
    // Positions count from 0: ball 4 is the number 5, the last one that column B's 1 to 5 needs.
    EXPECT_EQ(docclient::completingBall(bought.cards[0], bought.balls, bought.blackout), 4);
    const ParameterTable refused = parameters("game s2c bingo claim refused", code);
    EXPECT_EQ(code, docclient::rc::kBadBingo);
    // A refusal still names the card it is about, so a client can match it to its claim.
    EXPECT_EQ(docclient::valueAt<int32_t>(refused, docclient::claim::kCardId), 1);
    parameters("game s2c bingo claim", code);
    EXPECT_EQ(code, 0);
    const docclient::Properties paid = docclient::readProperties(parameters("game s2c claim rewards", code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(paid.present);
    EXPECT_EQ(paid.xp, 5);
}

// Plays a fixed deal in place of a random one, since comparing whole messages byte for byte needs
// the same card and balls each time. With one bingo per round, the first approved claim also ends
// the round.
class GameRoomExample : public GameRoomTest {
protected:
    void configure() override {
        rounds.bingosPerRound = 1;
        rounds.faults->fixRound(exampleRound());
    }
};
INSTANTIATE_TEST_SUITE_P(Carriers, GameRoomExample, ::testing::Values(true, false), carrierName);

// Sends the document's own request bytes and compares the replies and events with its blocks, over
// both carriers. The steps depend on each other: the purchase falls in the countdown, the claims
// at set balls, and the rewards after the finish.
TEST_P(GameRoomExample, TheServerPlaysTheWorkedRoundByteForByte) {
    const auto blocks = documentBlocks();
    std::map<std::string, Bytes> sent;
    // The 4 bytes of the frame's head are cut off, because the client wraps a message for its own
    // carrier and UDP has no such head.
    for (const auto& [name, bytes] : exampleRequests()) sent[name] = Bytes(bytes.begin() + 4, bytes.end());
    // A message as the document shows it: a TCP frame (over UDP the same message travels alone).
    auto expectBlock = [&](const std::string& name, const Message& m) {
        const Bytes f = docclient::tcpFrame(m.bytes);
        printBlock(name, f);
        auto it = blocks.find(name);
        // Inside a lambda this assertion leaves just the lambda; the test goes on to the next
        // message.
        ASSERT_NE(it, blocks.end()) << "the document has no block \"" << name << "\"";
        EXPECT_EQ(f, it->second) << name;
    };
    auto request = [&](Client& g, const std::string& name) {
        // The bytes go out as the document has them, without passing through the client's own
        // encoder, so the server is tested against the printed example.
        g.send(sent.at(name));
        Message reply;
        EXPECT_TRUE(g.next(MessageKind::Response, reply)) << name;
        return reply;
    };

    Client* g = enter(annLogin());
    ASSERT_NE(g, nullptr);
    const auto prepare = eventOf(*g, docclient::ev::kRoundPrepare);
    ASSERT_TRUE(prepare);
    expectBlock("game s2c round prepare", *prepare);
    expectBlock("game s2c buy cards", request(*g, "game c2s buy cards"));

    // The clock has not moved since the room was entered, so the full countdown of 20 s is still
    // ahead.
    const int64_t start = Client::now() + 20000;
    advanceTo(start);
    const auto started = eventOf(*g, docclient::ev::kRoundStart);
    ASSERT_TRUE(started);
    expectBlock("game s2c round start", *started);

    // Ball 3 is due 3 * 6000 = 18000 ms after the first one. With 1 to 4 drawn, column B lacks its
    // 5, so the claim is refused.
    advanceTo(start + docclient::kBallLeadMs + 3 * 6000);  // ball 3 (the number 4) is due
    expectBlock("game s2c bingo claim refused", request(*g, "game c2s bingo claim"));
    advanceTo(start + docclient::kBallLeadMs + 4 * 6000);  // ball 4 (the number 5): column B is whole
    expectBlock("game s2c bingo claim", request(*g, "game c2s bingo claim"));
    // No clock step is needed here: the approved claim was the single bingo this round allows, so
    // the finish follows from it.
    const auto finished = eventOf(*g, docclient::ev::kRoundFinish);
    ASSERT_TRUE(finished);
    expectBlock("game s2c round finish", *finished);

    expectBlock("game s2c claim rewards", request(*g, "game c2s claim rewards"));
    expectBlock("game s2c claim eggs", request(*g, "game c2s claim eggs"));
}

// ------------------------------------------------------------------ a whole round

class DocumentClientRound : public GameRoomTest {};
INSTANTIATE_TEST_SUITE_P(Carriers, DocumentClientRound, ::testing::Values(true, false), carrierName);

// Plays from the purchase to the return to the master using nothing but what the replies and
// events tell the client: it works out for itself when each ball is due and when each card wins.
// Balances are checked along the way against sums the test keeps.
TEST_P(DocumentClientRound, PlaysAWholeRoundOnItsOwnClock) {
    namespace dc = docclient;
    Client* g = enter(annLogin());
    ASSERT_NE(g, nullptr);

    // Two cards in the countdown: 2 diamonds at the room's card cost of 1.
    const auto bought = g->call(dc::op::kBuyCards, dc::buyRequest(2));
    ASSERT_TRUE(bought.answered);
    ASSERT_EQ(bought.returnCode, dc::rc::kOk);
    const dc::Purchase purchase = dc::readPurchase(bought.parameters);
    ASSERT_EQ(purchase.cards.size(), 2u);
    ASSERT_EQ(purchase.balls.size(), static_cast<size_t>(dc::kBalls));
    ASSERT_TRUE(purchase.inCountdown);
    ASSERT_GE(purchase.intervalMs, 3000);
    for (const dc::Card& c : purchase.cards) ASSERT_EQ(c.numbers.size(), 25u);
    // Ann began with 20 diamonds, so the two cards leave 18. The account is charged at the
    // purchase, not at the end of the round.
    EXPECT_EQ(store->find(ann.account.id)->game.diamond, 18);

    // The round starts when the countdown the reply gave is over: the client's clock from then.
    advanceTo(Client::now() + purchase.roundTimeMs);
    ASSERT_TRUE(eventOf(*g, dc::ev::kRoundStart));
    const int64_t start = Client::now();
    // Ball positions count from 0. At an interval of 6000 ms, ball 4 is due 24000 ms after ball 0,
    // which itself comes kBallLeadMs after the start.
    auto due = [&](int ball) { return start + dc::kBallLeadMs + int64_t(ball) * purchase.intervalMs; };

    // Each card is claimed at its completing ball; the first one also a ball early.
    std::vector<std::pair<int, const dc::Card*>> claims;
    for (const dc::Card& c : purchase.cards)
        claims.push_back({dc::completingBall(c, purchase.balls, purchase.blackout), &c});
    // Sorted by completing ball, because the clock can only move forward and the ranks are
    // expected in the order of the claims. The pointers refer into `purchase`, which must outlive
    // this list.
    std::sort(claims.begin(), claims.end());
    ASSERT_GE(claims[0].first, 4);
    // One ball too soon the card has no bingo yet. The loop below claims the same card again and
    // expects approval, so an early claim must not cost the player the card.
    advanceTo(due(claims[0].first - 1));
    const auto early = g->call(dc::op::kBingoClaim, dc::claimRequest(claims[0].second->id));
    ASSERT_TRUE(early.answered);
    EXPECT_EQ(early.returnCode, dc::rc::kBadBingo);
    EXPECT_EQ(dc::valueAt<int32_t>(early.parameters, dc::claim::kCardId), claims[0].second->id);
    int coins = 0, diamonds = 0, rubies = 0, eggs = 0, rank = 0;
    for (const auto& [ball, c] : claims) {
        SCOPED_TRACE("card " + std::to_string(c->id) + ", ball " + std::to_string(ball));
        advanceTo(due(ball));
        const auto approved = g->call(dc::op::kBingoClaim, dc::claimRequest(c->id));
        ASSERT_TRUE(approved.answered);
        ASSERT_EQ(approved.returnCode, dc::rc::kOk);
        EXPECT_EQ(dc::valueAt<int32_t>(approved.parameters, dc::claim::kCardId), c->id);
        // The first approved claim must get rank 1 and the next rank 2; the refused claim above
        // takes no rank.
        EXPECT_EQ(dc::valueAt<int16_t>(approved.parameters, dc::claim::kRank), ++rank);
        const dc::Hashtable pay = dc::valueAt<dc::Hashtable>(approved.parameters, dc::claim::kPayout);
        // The payouts are added up so that the balances after the round can be checked against
        // them.
        coins += dc::valueAt<int16_t>(pay, dc::payout::kCoins);
        diamonds += dc::valueAt<int16_t>(pay, dc::payout::kDiamonds);
        rubies += dc::valueAt<int16_t>(pay, dc::payout::kRuby);
        eggs += dc::valueAt<int16_t>(pay, dc::payout::kEggs);
        EXPECT_GT(dc::valueAt<int16_t>(pay, dc::payout::kCoins), 0);
    }
    EXPECT_EQ(rubies, 1) << "the first winner's ruby";
    EXPECT_EQ(eggs, 2);

    // The round ends 1.5 s after its last ball. No event per ball: until the finish the room
    // only tells its totals; a new countdown follows the finish at once.
    advanceTo(due(dc::kBalls - 1) + 1500);
    std::vector<uint8_t> codes;
    // These are the events received since the round start was taken. Totals may come in any number
    // and are left out; the others must match in order.
    for (const Message& e : g->takeEvents())
        if (e.code != dc::ev::kRoomTotals) codes.push_back(e.code);
    EXPECT_EQ(codes, (std::vector<uint8_t>{dc::ev::kRoundFinish, dc::ev::kRoundPrepare}));

    // The round's rewards: the experience of every daubed cell (the free centre not counted) at
    // the room's 1 per daub and bet 1; the payouts are the server's own.
    dc::Collected collected;
    for (const dc::Card& c : purchase.cards)
        collected.xp = static_cast<int16_t>(
            collected.xp + __builtin_popcount(dc::markedCells(c, purchase.balls, dc::kBalls) & ~dc::kFreeCell));
    const auto paid = g->call(dc::op::kClaimRewards, dc::rewardsRequest(collected));
    ASSERT_TRUE(paid.answered);
    ASSERT_EQ(paid.returnCode, dc::rc::kOk);
    const dc::Properties after = dc::readProperties(paid.parameters);
    ASSERT_TRUE(after.present);
    EXPECT_EQ(after.xp, collected.xp);
    // The cards were paid for in diamonds, so the coins are the starting 1000 plus the payouts.
    // Diamonds continue from the 18 left after the purchase.
    EXPECT_EQ(after.coins, 1000 + coins);
    EXPECT_EQ(after.diamonds, 18 + diamonds);
    EXPECT_EQ(after.ruby, 10 + rubies);
    ASSERT_EQ(after.boosts.size(), 8u);
    // The same request once more must be refused, or a client could collect the same experience
    // repeatedly.
    EXPECT_EQ(g->call(dc::op::kClaimRewards, dc::rewardsRequest(collected)).returnCode, dc::rc::kRefused)
        << "a round is paid once";

    // Both eggs, for coins: two whole multiples of the 200 an egg costs.
    dc::Collected opened;
    // The contents of both eggs together: coins, experience and two boosts in different slots.
    opened.coins = 100;
    opened.xp = 40;
    opened.boosts[4] = 1;
    opened.boosts[7] = 1;
    const auto eggReply = g->call(dc::op::kClaimEggs, dc::eggsRequest(opened, 0, 400));
    ASSERT_TRUE(eggReply.answered);
    ASSERT_EQ(eggReply.returnCode, dc::rc::kOk);
    const dc::Properties afterEggs = dc::readProperties(eggReply.parameters);
    // The price is taken and the find added in one operation, so 400 paid and 100 found lower the
    // balance by 300.
    EXPECT_EQ(afterEggs.coins, after.coins - 400 + 100);
    EXPECT_EQ(afterEggs.xp, after.xp + 40);
    EXPECT_EQ(afterEggs.boosts.at(4), 1);
    EXPECT_EQ(afterEggs.boosts.at(7), 1);

    // Leaving hands a fresh secret back, sealed, and the master takes it.
    const auto left = g->call(dc::op::kLeaveRoom, ParameterTable());
    ASSERT_TRUE(left.answered);
    EXPECT_EQ(left.returnCode, dc::rc::kOk);
    EXPECT_TRUE(left.sealed);
    const std::string secret = secretOf(left);
    EXPECT_EQ(secret.size(), 32u);
    g->disconnect();
    // A new connection to the master, which has just the fresh secret to go by: no user id and no
    // password is sent.
    Client& back = master();
    ParameterTable again;
    again.put(dc::key::kSecret, dc::JString(secret.c_str()));
    EXPECT_EQ(back.call(dc::op::kAuthenticate, again, true).returnCode, dc::rc::kOk);
}

// ------------------------------------------------------------------ who may play, credentials

class GameRoomRules : public GameRoomTest {
protected:
    // A limit of 3 is quickly reached on one connection, while enter() stays below it, as it
    // authenticates once on each of its two connections.
    void configure() override { config.authenticationsPerMinute = 3; }
};
INSTANTIATE_TEST_SUITE_P(Carriers, GameRoomRules, ::testing::Values(true, false), carrierName);

// Entering a room and playing in it are separate rights. The refusal carries no parameters, and
// Ann's identical request is then accepted, which shows that the guest's account, not the request,
// was the cause.
TEST_P(GameRoomRules, AGuestPlaysNothingAnAccountBuys) {
    Client* guest = enter(login("", ""));
    ASSERT_NE(guest, nullptr) << "a guest gets into a room";
    const auto refused = guest->call(docclient::op::kBuyCards, docclient::buyRequest(1));
    ASSERT_TRUE(refused.answered);
    EXPECT_EQ(refused.returnCode, docclient::rc::kRefused);
    EXPECT_EQ(refused.parameters.getSize(), 0);

    Client* player = enter(annLogin());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->call(docclient::op::kBuyCards, docclient::buyRequest(1)).returnCode, docclient::rc::kOk);
}

// A connection without keys cannot seal, so three kinds of credential are sent in the clear and
// each must be turned down with the same answer. One connection is used throughout, because the
// count of authentications belongs to it.
TEST_P(GameRoomRules, CredentialsTravelSealedAndAuthenticationsAreCounted) {
    ParameterTable token = login("", "");
    token.put(static_cast<uint8_t>(212), docclient::JString(L"token"));
    ParameterTable data = login("", "");
    docclient::Hashtable custom;
    custom.put(static_cast<uint8_t>(1), docclient::JString(L"token"));
    data.put(static_cast<uint8_t>(210), custom);
    const struct {
        const char* name;
        ParameterTable parameters;
    } clear[] = {{"a password (221)", annLogin()}, {"a token (212)", token}, {"authentication data (210)", data}};
    Client& plain = master(false);
    for (const auto& c : clear) {
        SCOPED_TRACE(c.name);
        const auto reply = plain.call(docclient::op::kAuthenticate, c.parameters);
        ASSERT_TRUE(reply.answered);
        EXPECT_EQ(reply.returnCode, docclient::rc::kNotAllowed);
        EXPECT_EQ(reply.debugMessage, "a login travels sealed");
    }
    // Those three count against the connection's authentications of the minute (3 here).
    const auto fourth = plain.call(docclient::op::kAuthenticate, login("", ""));
    ASSERT_TRUE(fourth.answered);
    EXPECT_EQ(fourth.returnCode, docclient::rc::kNotAllowed);
    EXPECT_EQ(fourth.debugMessage, "too many authentications");
    // Moves the clock by the full minute over which the attempts are counted; the same connection
    // may then authenticate again.
    advanceTo(Client::now() + 60000);
    EXPECT_EQ(plain.call(docclient::op::kAuthenticate, login("", "")).returnCode, docclient::rc::kOk)
        << "a minute later";
}

// ------------------------------------------------------------------ server and document agree

class ServerAndDocument : public GameRoomTest {};
INSTANTIATE_TEST_SUITE_P(Carriers, ServerAndDocument, ::testing::Values(true, false), carrierName);

// Each row pairs a rule with a check of it, and all rows run against one server. A fatal assertion
// inside a check leaves that row alone, so the rows after it still run, and the trace names the
// row that failed.
TEST_P(ServerAndDocument, Agree) {
    struct Case {
        const char* name;
        std::function<void(ServerAndDocument&)> check;
    };
    const Case cases[] = {
        {"a room operation before entering a room is not allowed (-3), an unknown one in a room not supported (-2)",
         [](ServerAndDocument& t) {
             Client& m = t.master();
             const auto auth = m.call(docclient::op::kAuthenticate, t.annLogin(), true);
             ASSERT_TRUE(auth.answered);
             Client& g = t.game();
             ParameterTable secret;
             secret.put(docclient::key::kSecret, docclient::JString(secretOf(auth).c_str()));
             ASSERT_EQ(g.call(docclient::op::kAuthenticate, secret, true).returnCode, 0);
             // Two known operations and an unknown one get the same answer, so being outside a
             // room is checked before the code is looked up.
             for (uint8_t code : {docclient::op::kBuyCards, docclient::op::kClaimRewards, uint8_t(77)}) {
                 const auto reply = g.call(code, docclient::buyRequest(1));
                 ASSERT_TRUE(reply.answered);
                 EXPECT_EQ(reply.returnCode, docclient::rc::kNotAllowed) << int(code);
                 EXPECT_EQ(reply.debugMessage, "not in a room") << int(code);
             }
             Client* in = t.enter(t.annLogin());
             ASSERT_NE(in, nullptr);
             // The same unknown code, now sent from inside a room, reaches the lookup and gets the
             // other answer.
             const auto unknown = in->call(77, ParameterTable());
             EXPECT_EQ(unknown.returnCode, docclient::rc::kNotSupported);
             EXPECT_EQ(unknown.debugMessage, "operation not supported");
         }},
        {"a plain request on a connection with keys is answered plain, unless the answer carries a secret",
         [](ServerAndDocument& t) {
             Client& m = t.master();
             // A guest's login may travel plain, but the reply holds a secret and must come back
             // sealed.
             const auto guest = m.call(docclient::op::kAuthenticate, login("", ""));
             ASSERT_TRUE(guest.answered);
             EXPECT_EQ(guest.returnCode, 0);
             EXPECT_TRUE(guest.sealed);
             EXPECT_EQ(secretOf(guest).size(), 32u);
             // Without a secret in it, the answer takes the form of the request, so this plain one
             // stays plain.
             const auto lobby = m.call(docclient::op::kJoinLobby, ParameterTable());
             EXPECT_FALSE(lobby.sealed);
             Client* g = t.enter(t.annLogin());
             ASSERT_NE(g, nullptr);
             const auto buy = g->call(docclient::op::kBuyCards, docclient::buyRequest(1));
             EXPECT_EQ(buy.returnCode, 0);
             EXPECT_FALSE(buy.sealed);
             const auto left = g->call(docclient::op::kLeaveRoom, ParameterTable());
             EXPECT_EQ(left.returnCode, 0);
             EXPECT_TRUE(left.sealed);
             EXPECT_EQ(secretOf(left).size(), 32u);
         }},
        {"before authentication a message over 16 KiB ends the connection with reason 5, after it 1 MiB is served",
         [](ServerAndDocument& t) {
             Client& m = t.master();
             // The limit includes 16 KiB itself. The request is read and answered, and the refusal
             // concerns the missing authentication, not the size.
             const auto small = m.call(docclient::op::kJoinLobby, requestOfSize(16 * 1024));
             ASSERT_TRUE(small.answered) << "16 KiB is still taken";
             EXPECT_EQ(small.returnCode, docclient::rc::kNotAllowed);
             ASSERT_EQ(m.call(docclient::op::kAuthenticate, t.annLogin(), true).returnCode, 0);
             // Four times the earlier limit, accepted now that the same connection has
             // authenticated.
             EXPECT_EQ(m.call(docclient::op::kJoinLobby, requestOfSize(64 * 1024)).returnCode, 0);

             Client& other = t.master();
             // One byte over the limit: 16373 letters and 12 bytes around them make 16385. There
             // is no reply, since the connection is ended.
             EXPECT_FALSE(other.call(docclient::op::kJoinLobby, requestOfSize(16 * 1024 + 1)).answered);
             EXPECT_EQ(other.disconnectReason(), 5);
             EXPECT_TRUE(other.closed());
         }},
        {"without keys a successful authentication carries no secret", [](ServerAndDocument& t) {
             Client& plain = t.master(false);
             // There is no way to seal a secret here, so the login succeeds without one and the
             // reply has no such parameter.
             const auto guest = plain.call(docclient::op::kAuthenticate, login("", ""));
             ASSERT_TRUE(guest.answered);
             EXPECT_EQ(guest.returnCode, 0);
             EXPECT_FALSE(guest.sealed);
             EXPECT_FALSE(guest.parameters.contains(docclient::key::kSecret));
             // rfind with position 0 looks at the start of the text alone, so this checks that the
             // user id begins with the prefix.
             EXPECT_EQ(docclient::valueAt<docclient::JString>(guest.parameters, docclient::key::kUserId)
                           .toUtf8()
                           .rfind("guest-", 0),
                       0u);
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(*this);
        // Closes the connections of this row before the next one opens its own. References
        // obtained inside the check end here.
        clients.clear();
    }
}

}  // namespace
