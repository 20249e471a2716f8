// The reward and egg claims against the rounds of the realtime server, over the wire, on fixed
// rounds: the server totals every reward itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "RealtimeServerFixture.h"
#include "servers/realtime/BingoRounds.h"

namespace rtservertest {
namespace {

using ExitGames::Common::TypedValue;
using ExitGames::Photon::ConnectionProtocol;
using ExitGames::Photon::OperationEvent;

// Plays whole rounds on known cards and a known ball order, then compares the claimed rewards with
// the stored player. A test sets the round settings, installs them with useRounds, lets players
// enter and buy cards, moves the clock until the winning balls are out, claims bingos and finally
// claims rewards or opens eggs. Settings must be in place before the room is created. Expected
// totals are built from the payouts the server approved, not from figures the client sent. Loops
// that play several rounds empty the room in between.
constexpr uint8_t kLevel = 3;
constexpr int kCountdownMs = 1000;
constexpr int kIntervalMs = 3000;
// Bit row * 5 + column stands for a cell, so column 0 sets bits 0, 5, 10, 15 and 20, which gives
// 0x108421.
constexpr int32_t kColumnB = 0x108421;  // the first column

// A card whose first column holds the given five numbers (rows 0 to 4) and whose other columns
// hold numbers the tests' ball orders call late.
servers::rt::FixedRound::Card columnCard(std::array<uint8_t, 5> first, int32_t special = 0) {
    servers::rt::FixedRound::Card card;
    // Five rows of five cells, stored row by row.
    card.numbers.resize(25);
    // The other columns get 15 * column + 11 + row: column 1 holds 26 to 30 and column 4 holds 71
    // to 75. With balls in ascending order a first column of 1 to 5 is complete at ball 5, long
    // before another line can be.
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            card.numbers[static_cast<size_t>(row * 5 + column)] =
                column == 0 ? first[static_cast<size_t>(row)] : static_cast<uint8_t>(15 * column + 11 + row);
    card.special = special;
    return card;
}

// Balls 1 to 75 in order: column B's numbers come first.
std::vector<uint8_t> ascendingBalls() {
    std::vector<uint8_t> balls;
    for (int b = 1; b <= 75; ++b) balls.push_back(static_cast<uint8_t>(b));
    return balls;
}

// What one approved bingo paid, as the answer reports it, before a DoublePayout or the final claim
// is applied.
struct Payout {
    int ruby = 0, coins = 0, diamonds = 0, eggs = 0, trophies = 0;
};

// The player's balances as an answer reports them. The present flag separates an answer without
// the table from one whose values are zero.
struct Properties {
    bool present = false;
    int level = 0, xp = 0, coins = 0, diamonds = 0, scissors = 0, ruby = 0, trophy = 0, eventTrophy = 0;
    std::vector<int16_t> boosts;
};

class RoundClaimsTest : public RealtimeServerTest {
protected:
    void SetUp() override {
        RealtimeServerTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so the check stops
        // the setup before it works with a server that did not start.
        if (HasFatalFailure()) return;
        rounds.countdownMs = kCountdownMs;
        // Without bots, only the test's own players claim bingos, so ranks and the number of
        // bingos until the end are known.
        rounds.bots = 0;
        rounds.seed = 11;
        // High enough that most rounds do not end by themselves. Tests that need an end lower it,
        // win eight times or switch on finishOnApproval.
        rounds.bingosPerRound = 8;
        rounds.legendJackpot = 50;
        rounds.costOneScissors = 200;
        rounds.levels.resize(3);
        // Index 0 is level 1. It takes 15 experience to fill, and reaching level 2 pays the 100
        // coins, 5 diamonds and one boost of kind 3 set on index 1.
        rounds.levels[0].maxXP = 15;
        rounds.levels[1].maxXP = 1000;
        rounds.levels[1].coinReward = 100;
        rounds.levels[1].diamondReward = 5;
        rounds.levels[1].boostReward[3] = 1;
        rounds.levels[2].maxXP = 2000;
        for (auto& room : rounds.rooms) {
            room.ballIntervalMs = kIntervalMs;
            room.patternTrophies = 2;
        }
        bob = store->create([](servers::Player& p) { p.account.displayName = "Bob"; });
        // Both players start from the same round balances, so expected values can be written as
        // 1000 or 10 plus the changes.
        for (uint64_t id : {ann.account.id, bob.account.id})
            store->modify(id, [](servers::Player& p) {
                p.game.coin = 1000;
                p.game.diamond = 1000;
                p.game.ruby = 10;
                p.game.scissors = 0;
                p.game.boost.fill(0);
            });
    }

    // Reached through a pointer in the settings. Tests also flip these switches after useRounds,
    // in the middle of a round.
    servers::rt::RoundFaults& faults() { return *rounds.faults; }

    // Rounds as `rounds` says, from the next room on.
    void useRounds() { server->setRoomModuleFactory(servers::rt::bingoRoundModules(store, rounds)); }

    // A player in the room of kLevel (the first one makes it).
    TestPeer& enter(const servers::Player& who) {
        // Two connections per player: the master gives the secret and the room name, and the game
        // connection uses both. The master peer stays open in peers. A second player joins the
        // same room as long as one of its two places is free.
        TestPeer& m = connect(Role::Master);
        const OperationResponse auth =
            call(m, 230, loginParameters(std::to_string(who.account.id), who.account.passCode));
        EXPECT_EQ(auth.returnCode(), 0);
        const OperationResponse match = call(m, 100, matchParameters(kLevel));
        EXPECT_EQ(match.returnCode(), 0);
        const JString room = TypedValue<JString>(match.parameter(255)).value();
        TestPeer& g = connect(Role::Game);
        EXPECT_EQ(call(g, 230, secretParameters(secretOf(auth))).returnCode(), 0);
        EXPECT_EQ(call(g, 100, enterParameters(room)).returnCode(), 0);
        return g;
    }

    // The card ids a buy got (empty when refused).
    std::vector<int32_t> buy(TestPeer& g, int cards, int bet) {
        ParameterTable p;
        p.put(1, static_cast<int16_t>(cards));
        // A bet of 1 is left out of the request.
        if (bet > 1) p.put(23, static_cast<int16_t>(bet));
        // Kept in a member so that tests can also look at the cards, the ball order and the
        // special patterns of the answer.
        lastBuy = call(g, 1, p);
        std::vector<int32_t> ids;
        if (lastBuy.returnCode() != 0) return ids;
        for (const Hashtable& card : TypedValue<Hashtable*>(lastBuy.parameter(2)).value())
            ids.push_back(TypedValue<int32_t>(card.getValue(static_cast<uint8_t>(1))).value());
        return ids;
    }

    void advanceMs(int ms) {
        // Moves in steps of 100 ms with two rounds after each, so timers fall due in order and are
        // not skipped by one large jump. A duration that is no multiple of 100 is rounded up.
        for (int done = 0; done < ms; done += 100) {
            clock->advanceMicros(100000);
            pumpRounds(2);
        }
    }
    bool heardEvent(TestPeer& p, uint8_t code) {
        return pump([&] {
            // Looks through the peer's whole history, so an event from an earlier round would
            // count as well. Tests with several rounds use new peers for each one.
            for (const OperationEvent& e : p.listener.events())
                if (e.code() == code) return true;
            return false;
        });
    }
    // From the buy during the countdown to the moment `balls` balls are due.
    void runUntilBalls(TestPeer& g, int balls) {
        advanceMs(kCountdownMs);
        ASSERT_TRUE(heardEvent(g, 101)) << "the round starts";
        // The first ball is due 1500 ms after the start and the others 3000 ms apart, with 100 ms
        // to spare. For 5 balls that is 1500 + 12000 + 100 = 13600 ms.
        advanceMs(1500 + (balls - 1) * kIntervalMs + 100);
    }

    // An approved claim's payout; rc in `rc`.
    Payout claimBingo(TestPeer& g, int32_t card, uint8_t winType, int16_t* rc = nullptr) {
        ParameterTable p;
        p.put(7, card);
        p.put(19, winType);
        const OperationResponse reply = call(g, 2, p);
        if (rc) *rc = reply.returnCode();
        // A caller that passes no rc expects approval, so a refusal fails here. With rc given, the
        // caller judges the code.
        EXPECT_TRUE(rc || reply.returnCode() == 0) << "card " << card;
        const Hashtable t = TypedValue<Hashtable>(reply.parameter(16)).value();
        auto get = [&](uint8_t k) { return static_cast<int>(TypedValue<int16_t>(t.getValue(k)).value()); };
        // The order follows the fields of Payout. Key 5 is skipped, so trophies come from key 6.
        return Payout{get(1), get(2), get(3), get(4), get(6)};
    }

    static Properties propertiesOf(const OperationResponse& reply) {
        Properties out;
        // Parameter 12 holds the balances and parameter 14 the boosts by kind.
        out.present = reply.parameters().contains(static_cast<uint8_t>(12));
        const Hashtable t = TypedValue<Hashtable>(reply.parameter(12)).value();
        out.level = TypedValue<int16_t>(t.getValue(static_cast<uint8_t>(0))).value();
        out.xp = TypedValue<int32_t>(t.getValue(static_cast<uint8_t>(1))).value();
        out.coins = TypedValue<int32_t>(t.getValue(static_cast<uint8_t>(2))).value();
        out.diamonds = TypedValue<int32_t>(t.getValue(static_cast<uint8_t>(3))).value();
        out.scissors = TypedValue<int16_t>(t.getValue(static_cast<uint8_t>(4))).value();
        out.ruby = TypedValue<int32_t>(t.getValue(static_cast<uint8_t>(5))).value();
        out.trophy = TypedValue<int32_t>(t.getValue(static_cast<uint8_t>(6))).value();
        out.eventTrophy = TypedValue<int32_t>(t.getValue(static_cast<uint8_t>(7))).value();
        out.boosts = TypedValue<int16_t*>(reply.parameter(14)).value();
        return out;
    }

    // Operation 3 as the client sends it: amounts 0 xp, 1 coins, 2 diamonds, 3 scissors,
    // 4 DoublePayouts, 5 rubies; the extra-ball bingos as bytes.
    OperationResponse claimRewards(TestPeer& g, const std::map<uint8_t, int16_t>& amounts, int extra = 0,
                                   int extraPattern = 0) {
        ParameterTable p;
        Hashtable t;
        for (const auto& [k, v] : amounts) t.put(k, v);
        // An empty map leaves the parameter out, which stands for a client that reports nothing
        // collected. Zero extra-ball counts are left out in the same way.
        if (!amounts.empty()) p.put(1, t);
        if (extra > 0) p.put(5, static_cast<uint8_t>(extra));
        if (extraPattern > 0) p.put(6, static_cast<uint8_t>(extraPattern));
        return call(g, 3, p);
    }
    // Operation 4: the opened eggs' sum, the boosts by kind, scissors as a byte, coins as a short.
    ParameterTable eggParameters(const std::map<uint8_t, int16_t>& amounts, const std::map<uint8_t, uint8_t>& boosts,
                                 int scissors, int coins) {
        ParameterTable p;
        Hashtable t, b;
        for (const auto& [k, v] : amounts) t.put(k, v);
        for (const auto& [k, v] : boosts) b.put(k, v);
        // The parts that are empty or zero are not sent, so a test can offer scissors, coins or
        // neither as payment.
        if (!amounts.empty()) p.put(1, t);
        if (!boosts.empty()) p.put(2, b);
        if (scissors > 0) p.put(3, static_cast<uint8_t>(scissors));
        if (coins > 0) p.put(4, static_cast<int16_t>(coins));
        return p;
    }

    // Reads the player afresh. The members ann and bob are copies from creation and do not follow
    // later changes. The player has to exist in the store, because the result is dereferenced
    // unchecked.
    servers::Player stored(const servers::Player& who) const { return *store->find(who.account.id); }

    // Changes take effect through the next useRounds, and then only for rooms created afterwards.
    servers::rt::RoundSettings rounds;
    servers::Player bob;
    OperationResponse lastBuy;
};

INSTANTIATE_TEST_SUITE_P(Tcp, RoundClaimsTest, ::testing::Values(ConnectionProtocol::Tcp), protocolName);

TEST_P(RoundClaimsTest, AFixedRoundDealsTheGivenCardsAndBallOrder) {
    std::vector<uint8_t> balls = ascendingBalls();
    // With 75 first and 1 last the order differs from the plain ascending one, so an equal result
    // shows that this very order was used.
    std::swap(balls[0], balls[74]);
    faults().fixRound({{columnCard({1, 2, 3, 4, 5}, kColumnB), columnCard({6, 7, 8, 9, 10})}, balls});
    useRounds();
    TestPeer& g = enter(ann);
    // One card more than the fixed round provides, to see what the third one looks like.
    ASSERT_EQ(buy(g, 3, 1).size(), 3u);
    const std::vector<Hashtable> cards = TypedValue<Hashtable*>(lastBuy.parameter(2)).value();
    EXPECT_EQ(TypedValue<uint8_t*>(cards[0].getValue(static_cast<uint8_t>(3))).value(),
              columnCard({1, 2, 3, 4, 5}).numbers);
    EXPECT_EQ(TypedValue<uint8_t*>(cards[1].getValue(static_cast<uint8_t>(3))).value(),
              columnCard({6, 7, 8, 9, 10}).numbers);
    EXPECT_EQ(TypedValue<uint8_t*>(cards[0].getValue(static_cast<uint8_t>(4))).value(),
              (std::vector<uint8_t>{0, 0, 0, 0}))
        << "given cards carry no gifts";
    // Parameter 20 lists one special pattern per card in the order bought: the column for the
    // first card and 0 for the second, which was given none.
    EXPECT_EQ(TypedValue<int32_t*>(lastBuy.parameter(20)).value().at(0), kColumnB);
    EXPECT_EQ(TypedValue<int32_t*>(lastBuy.parameter(20)).value().at(1), 0);
    EXPECT_EQ(cards[2].getValue(static_cast<uint8_t>(3)) ? 25u : 0u, 25u) << "a third card is dealt as usual";
    EXPECT_EQ(TypedValue<uint8_t*>(lastBuy.parameter(4)).value(), balls);
}

TEST_P(RoundClaimsTest, ABallOrderThatIsNoPermutationIsNotTaken) {
    std::vector<uint8_t> balls = ascendingBalls();
    balls[1] = 1;  // 1 twice, no 2
    faults().fixRound({{columnCard({1, 2, 3, 4, 5})}, balls});
    useRounds();
    TestPeer& g = enter(ann);
    ASSERT_EQ(buy(g, 1, 1).size(), 1u);
    // Compared unsorted first, to show that the given order was dropped. Sorted, it must hold the
    // numbers 1 to 75 once each.
    std::vector<uint8_t> dealt = TypedValue<uint8_t*>(lastBuy.parameter(4)).value();
    EXPECT_NE(dealt, balls);
    std::sort(dealt.begin(), dealt.end());
    EXPECT_EQ(dealt, ascendingBalls()) << "the seed's order";
    const std::vector<Hashtable> cards = TypedValue<Hashtable*>(lastBuy.parameter(2)).value();
    EXPECT_EQ(TypedValue<uint8_t*>(cards.at(0).getValue(static_cast<uint8_t>(3))).value(),
              columnCard({1, 2, 3, 4, 5}).numbers)
        << "the cards are still the given ones";
}

// Two cards at bet 2 both win at ball 5; a DoublePayout spent doubles their payouts; the client's
// greedy figures are cut; the experience fills level 1 and pays level 2's rewards; a second claim
// is refused; the eggs become the room's collectible allowance and open by the rules.
TEST_P(RoundClaimsTest, TheServerTotalsTheRoundOnceAndCutsTheClientsFigures) {
    faults().fixRound({{columnCard({1, 2, 3, 4, 5}), columnCard({1, 2, 3, 4, 5})}, ascendingBalls()});
    // The second approved claim ends the round, so no further balls have to be waited for.
    rounds.bingosPerRound = 2;
    useRounds();
    // Index 6 is the DoublePayout, matching position 6 in the array spent below.
    store->modify(ann.account.id, [](servers::Player& p) { p.game.boost[6] = 1; });
    TestPeer& g = enter(ann);
    // Two cards at bet 2 cost 2 * 2 = 4 diamonds, which the diamond check below subtracts.
    const std::vector<int32_t> ids = buy(g, 2, 2);
    ASSERT_EQ(ids.size(), 2u);
    runUntilBalls(g, 5);
    ParameterTable spend;
    const uint8_t doublePayout[8] = {0, 0, 0, 0, 0, 0, 1, 0};
    spend.put(14, doublePayout, static_cast<short>(8));
    ASSERT_EQ(call(g, 8, spend).returnCode(), 0);
    // The payouts in these answers are not doubled yet, although the boost is already spent. The
    // doubling appears in the rewards claim, where both sums are multiplied by 2.
    const Payout a = claimBingo(g, ids[0], 0);
    const Payout b = claimBingo(g, ids[1], 0);
    ASSERT_TRUE(heardEvent(g, 102)) << "the second bingo ends the round";

    // Amounts far above what two cards can yield, plus three extra-ball bingos without extra
    // balls. None of the excess may reach the balances checked below.
    const OperationResponse reply =
        claimRewards(g, {{0, 30000}, {1, 30000}, {2, 30000}, {3, 300}, {4, 5}, {5, 300}}, 3, 3);
    ASSERT_EQ(reply.returnCode(), 0);
    const Properties props = propertiesOf(reply);
    ASSERT_TRUE(props.present);
    // 5 called cells on each card, 1 experience a daub, bet 2: 20, filling level 1 (15).
    EXPECT_EQ(props.level, 2);
    EXPECT_EQ(props.xp, 5);
    EXPECT_EQ(props.coins, 1000 + (a.coins + b.coins) * 2 + 100) << "payouts x 2, no card coins, level 2's reward";
    EXPECT_EQ(props.diamonds, 1000 - 4 + (a.diamonds + b.diamonds) * 2 + 5);
    EXPECT_EQ(props.ruby, 10 + (a.ruby + b.ruby) * 2) << "no extra balls bought, no rubies from the cards";
    EXPECT_EQ(props.scissors, 0);
    // No event is configured and neither card has a special pattern, so no trophies are due.
    EXPECT_EQ(props.trophy, 0);
    ASSERT_EQ(props.boosts.size(), 8u);
    EXPECT_EQ(props.boosts[3], 1) << "level 2's boost";
    EXPECT_EQ(props.boosts[6], 0) << "the DoublePayout was spent";
    const servers::Player after = stored(ann);
    EXPECT_EQ(after.game.coin, props.coins);
    EXPECT_EQ(after.game.level, 2);
    ASSERT_EQ(after.collectibleAllowance.count(kLevel), 1u);
    // The eggs the two bingos paid are kept as an allowance for the room's level, and the egg
    // claims further down draw on it.
    EXPECT_EQ(after.collectibleAllowance.at(kLevel).finds, a.eggs + b.eggs);
    EXPECT_EQ(after.collectibleAllowance.at(kLevel).superRare, 0);

    const OperationResponse again = claimRewards(g, {{1, 10}});
    EXPECT_EQ(again.returnCode(), 4) << "once per round";
    EXPECT_EQ(propertiesOf(again).coins, props.coins);
    // The whole stored game data is compared, so a refused claim may not change a single balance.
    EXPECT_EQ(stored(ann).game, after.game);

    // Eggs: the two the bingos paid. 250 coins are no multiple of 200; one scissors the player
    // does not hold; then one egg for 200 coins, its sum cut to what one egg holds.
    ASSERT_EQ(a.eggs + b.eggs, 2);
    EXPECT_EQ(call(g, 4, eggParameters({{1, 50}}, {}, 0, 250)).returnCode(), 4);
    EXPECT_EQ(call(g, 4, eggParameters({{1, 50}}, {}, 1, 0)).returnCode(), 4) << "no scissors held";
    EXPECT_EQ(stored(ann).game, after.game);
    // One egg is bought for 200 coins, and the claimed sums are cut to its limits: 500 coins to
    // 50, 500 experience to 20, 9 diamonds to 2 and 40 rubies to 0. Of the boosts, kind 0 is
    // dropped and the remaining 5 + 1 are cut to 3.
    const OperationResponse egg =
        call(g, 4, eggParameters({{0, 500}, {1, 500}, {2, 9}, {5, 40}}, {{0, 3}, {3, 5}, {7, 1}}, 0, 200));
    ASSERT_EQ(egg.returnCode(), 0);
    const Properties opened = propertiesOf(egg);
    EXPECT_EQ(opened.coins, props.coins - 200 + 50) << "the configured 50 coins an egg";
    EXPECT_EQ(opened.diamonds, props.diamonds + 2);
    EXPECT_EQ(opened.xp, props.xp + 20);
    EXPECT_EQ(opened.ruby, props.ruby) << "no rubies from eggs";
    EXPECT_EQ(opened.boosts[0], 0) << "eggs hold no Diamond boost";
    // Only the sum of both kinds is checked, so it stays open which of the two was cut.
    EXPECT_EQ(opened.boosts[3] + opened.boosts[7], props.boosts[3] + 3) << "three boosts an egg";
    // The last egg with a scissors given meanwhile; then none is left to open.
    store->modify(ann.account.id, [](servers::Player& p) { p.game.scissors = 3; });
    // Two scissors are offered for the single egg that is left, so only one is taken and 3 becomes
    // 2.
    ASSERT_EQ(call(g, 4, eggParameters({}, {}, 2, 0)).returnCode(), 0);
    EXPECT_EQ(stored(ann).game.scissors, 2) << "one egg was left: one scissors taken";
    const OperationResponse none = call(g, 4, eggParameters({{1, 50}}, {}, 1, 0));
    EXPECT_EQ(none.returnCode(), 0);
    EXPECT_EQ(stored(ann).game.scissors, 2) << "nothing opened, nothing taken";
    EXPECT_EQ(propertiesOf(none).coins, opened.coins);
}

// Bob wins first; Ann's first card wins at ball 5 and the round ends; her second card is complete
// within the five extra balls, her third is not; she claims three extra-ball bingos, with the
// extra balls bought and without.
TEST_P(RoundClaimsTest, ExtraBallBingosOnlyForCardsTheExtraBallsCompleteAndPaidFromTheLastWinner) {
    for (const bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "extra balls bought" : "no extra balls");
        // Cards are handed out in the order they are bought. Bob buys one and gets the first;
        // Ann's three follow, completed by balls 5, 10 and 15.
        faults().fixRound({{columnCard({1, 2, 3, 4, 5}), columnCard({1, 2, 3, 4, 5}),
                            columnCard({6, 7, 8, 9, 10}, kColumnB), columnCard({11, 12, 13, 14, 15}, kColumnB)},
                           ascendingBalls()});
        useRounds();
        // The second pass needs the starting values again, because the first one changed Ann's
        // balances and allowance. Bob's balances are not checked and stay as they are.
        store->modify(ann.account.id, [](servers::Player& p) {
            p.game.coin = 1000;
            p.game.diamond = 1000;
            p.game.ruby = 10;
            p.game.trophy = 0;
            p.collectibleAllowance.clear();
        });
        TestPeer& gb = enter(bob);
        TestPeer& ga = enter(ann);
        // Bob has to buy before Ann, or the fixed cards would go to the wrong player.
        const std::vector<int32_t> bobs = buy(gb, 1, 1);
        const std::vector<int32_t> anns = buy(ga, 3, 3);
        ASSERT_EQ(anns.size(), 3u);
        runUntilBalls(ga, 5);
        // Bob's payout at bet 1 is the base for Ann's extra-ball bingo, so it can be multiplied by
        // her bet of 3 below.
        const Payout w = claimBingo(gb, bobs.at(0), 0);
        ASSERT_TRUE(heardEvent(ga, 103)) << "Ann hears of Bob's win";
        // Set only around Ann's claim, so that her approval ends the round at the second bingo
        // although eight are allowed. If it were set earlier, Bob's win would already end it.
        faults().finishOnApproval = true;
        const Payout own = claimBingo(ga, anns[0], 0);
        faults().finishOnApproval = false;
        ASSERT_TRUE(heardEvent(ga, 102));
        if (extended) {
            // Balls 6 to 10 complete Ann's second card. The third needs 11 to 15 and stays open.
            ASSERT_EQ(call(ga, 7, ParameterTable()).returnCode(), 0) << "five extra balls for 5 rubies";
        }

        // Claims three extra-ball bingos in both passes; one is paid with the extra balls and none
        // without.
        const OperationResponse reply = claimRewards(ga, {}, 3, 3);
        ASSERT_EQ(reply.returnCode(), 0);
        const Properties props = propertiesOf(reply);
        // One extra-ball bingo, a special pattern: W x bet 3 and the pattern's 2 trophies.
        const int n = extended ? 1 : 0;
        EXPECT_EQ(props.coins, 1000 + own.coins + n * w.coins * 3);
        // Three cards at bet 3 cost 9 diamonds. Ann's own payout is already at her bet and is
        // added unchanged.
        EXPECT_EQ(props.diamonds, 1000 - 9 + own.diamonds + n * w.diamonds * 3);
        EXPECT_EQ(props.ruby, 10 - 5 * n + own.ruby + n * w.ruby * 3);
        EXPECT_EQ(props.trophy, own.trophies + n * (w.trophies + 2));
        // Eggs are not multiplied by the bet, unlike coins, diamonds and rubies.
        EXPECT_EQ(stored(ann).collectibleAllowance.at(kLevel).finds, own.eggs + n * w.eggs);
        // Closes the connections, which also ends the references taken above. The next pass must
        // not begin before the old room is gone, since only a new room takes the new round.
        peers.clear();
        ASSERT_TRUE(pump([&] { return server->rooms().empty(); }));
    }
}

// Eight cards at bet 3, all eight win: the legend jackpot (50 x the card cost of 1) once, and a
// Super Rare for the backend's collection/add; with the event live, rank trophies 3, 2, 1 and the
// special patterns' 2 each go to the trophies and the event trophies.
TEST_P(RoundClaimsTest, EightBingosOnEightCardsAtBetThreePayTheLegendJackpotOnce) {
    std::vector<servers::rt::FixedRound::Card> cards;
    // Eight equal cards win at ball 5. The first two have the first column as their special
    // pattern.
    for (int n = 0; n < 8; ++n) cards.push_back(columnCard({1, 2, 3, 4, 5}, n < 2 ? kColumnB : 0));
    faults().fixRound({cards, ascendingBalls()});
    const int64_t now = clock->wallSeconds();
    // The event began a minute ago and ends in an hour, so it is live for the whole round.
    rounds.event = servers::rt::TrophyEvent{now - 60, now + 3600, 1};
    useRounds();
    // Starting from 7 shows that event trophies are added to the old value and do not replace it.
    store->modify(ann.account.id, [](servers::Player& p) { p.game.eventTrophy = 7; });
    TestPeer& g = enter(ann);
    const std::vector<int32_t> ids = buy(g, 8, 3);
    ASSERT_EQ(ids.size(), 8u);
    runUntilBalls(g, 5);
    Payout sum;
    for (int n = 0; n < 8; ++n) {
        const Payout p = claimBingo(g, ids[static_cast<size_t>(n)], n < 2 ? 1 : 0);
        sum.coins += p.coins;
        sum.ruby += p.ruby;
        sum.trophies += p.trophies;
        sum.eggs += p.eggs;
        // Ranks pay 3, 2 and 1, then nothing. With 2 more for each special pattern the first bingo
        // gives 5, the second 4, the third 1 and the others 0.
        const int rankTrophies = n < 3 ? 3 - n : 0;
        EXPECT_EQ(p.trophies, rankTrophies + (n < 2 ? 2 : 0)) << "bingo " << n + 1;
    }
    ASSERT_TRUE(heardEvent(g, 102)) << "eight bingos end the round";
    const OperationResponse reply = claimRewards(g, {});
    ASSERT_EQ(reply.returnCode(), 0);
    const Properties props = propertiesOf(reply);
    // The last 50 is the legend jackpot, the configured factor times the card cost of 1. It is not
    // part of the answers to the single bingos.
    EXPECT_EQ(props.ruby, 10 + sum.ruby + 50);
    EXPECT_EQ(props.coins, 1000 + sum.coins);
    // Adds up to 10, which makes the event trophies 17 in the next check.
    EXPECT_EQ(props.trophy, 3 + 2 + 1 + 2 * 2);
    EXPECT_EQ(props.eventTrophy, 7 + props.trophy);
    const servers::CollectibleAllowance allowance = stored(ann).collectibleAllowance.at(kLevel);
    EXPECT_EQ(allowance.finds, sum.eggs);
    EXPECT_EQ(allowance.superRare, 1);

    EXPECT_EQ(claimRewards(g, {}).returnCode(), 4);
    EXPECT_EQ(stored(ann).game.ruby, props.ruby) << "the jackpot is paid once";
}

TEST_P(RoundClaimsTest, TrophiesByRankOnlyWhileTheEventIsLive) {
    // Read once, before the loop. The rounds move the clock by 14.6 seconds per row, so the third
    // row claims about 44 seconds later, still before its event starts at 60.
    const int64_t now = clock->wallSeconds();
    struct Row {
        const char* what;
        servers::rt::TrophyEvent event;
        // During the event a first-rank win pays 3 for the rank and 2 for the pattern. Outside it
        // the 2 remain, and nothing is added to the event trophies.
        int trophies;  // a first-rank special-pattern bingo
        int eventTrophies;
    } rows[] = {
        {"live", {now - 60, now + 3600, 2}, 3 + 2, 3 + 2},
        {"over", {now - 3600, now - 60, 2}, 2, 0},
        {"not yet", {now + 60, now + 3600, 2}, 2, 0},
        {"none configured", {}, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        faults().fixRound({{columnCard({1, 2, 3, 4, 5}, kColumnB)}, ascendingBalls()});
        rounds.event = row.event;
        useRounds();
        // Trophies add up over rounds, so both counters start from zero for each row.
        store->modify(ann.account.id, [](servers::Player& p) {
            p.game.trophy = 0;
            p.game.eventTrophy = 0;
        });
        TestPeer& g = enter(ann);
        const std::vector<int32_t> ids = buy(g, 1, 1);
        ASSERT_EQ(ids.size(), 1u);
        runUntilBalls(g, 5);
        EXPECT_EQ(claimBingo(g, ids[0], 1).trophies, row.trophies);
        const Properties props = propertiesOf(claimRewards(g, {}));
        EXPECT_EQ(props.trophy, row.trophies);
        EXPECT_EQ(props.eventTrophy, row.eventTrophies);
        call(g, 254, ParameterTable());
        peers.clear();
        // Waits until the room is gone, because the next row's event settings only apply to a room
        // created after them.
        ASSERT_TRUE(pump([&] { return server->rooms().empty(); }));
    }
}

// Ann's first card wins at ball 5 and ends the round; her second stays open. A boost she spends
// after the finish (on the extra balls, or sent before the finish and heard after it) is taken
// from her and counts for that round: its prize is paid with the round's rewards.
TEST_P(RoundClaimsTest, ABoostSpentAfterTheFinishCountsForTheRoundItWasSpentOn) {
    constexpr int kCoinsPerBoost = 20;
    struct Row {
        const char* what;
        bool extraBalls;
        int kind;
        std::map<uint8_t, int16_t> claimed;  // what the client collected on its two cards
        int coins, diamonds;                 // what the collected prizes pay
        int multiplier;                      // of the approved payout
    } rows[] = {
        {"a Diamond on the extra balls", true, 0, {{2, 2}}, 0, 2, 1},
        {"a Coin on the extra balls", true, 1, {{1, 2 * kCoinsPerBoost}}, 2 * kCoinsPerBoost, 0, 1},
        {"a DoublePayout on the extra balls", true, 6, {}, 0, 0, 2},
        {"a Diamond heard after the finish", false, 0, {{2, 2}}, 0, 2, 1},
    };
    // Gives the Coin boost a known value, so two collected prizes are worth 40 coins.
    for (auto& room : rounds.rooms) room.coinsPerBoost = kCoinsPerBoost;
    // The first approved claim ends the round, which puts the boost spent further down after the
    // finish.
    rounds.bingosPerRound = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The second card needs balls 11 to 15. It stays open at ball 5 and also after five extra
        // balls, so no second bingo disturbs the totals.
        faults().fixRound({{columnCard({1, 2, 3, 4, 5}), columnCard({11, 12, 13, 14, 15})}, ascendingBalls()});
        useRounds();
        store->modify(ann.account.id, [&](servers::Player& p) {
            p.game.coin = 1000;
            p.game.diamond = 1000;
            p.game.ruby = 10;
            p.game.boost.fill(0);
            // Only the kind under test is held. Spending one of three leaves 2, both in the store
            // and in the claim's answer.
            p.game.boost[static_cast<size_t>(row.kind)] = 3;
        });
        TestPeer& g = enter(ann);
        const std::vector<int32_t> ids = buy(g, 2, 1);
        ASSERT_EQ(ids.size(), 2u);
        runUntilBalls(g, 5);
        const Payout own = claimBingo(g, ids[0], 0);
        ASSERT_TRUE(heardEvent(g, 102)) << "the round's one bingo ends it";
        // The last row skips this step, so its boost arrives after the finish without extra balls
        // having been bought.
        if (row.extraBalls) {
            ASSERT_EQ(call(g, 7, ParameterTable()).returnCode(), 0);
        }
        uint8_t used[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        used[row.kind] = 1;
        ParameterTable spend;
        spend.put(14, used, static_cast<short>(8));
        ASSERT_EQ(call(g, 8, spend).returnCode(), 0);
        // Taken from the store at once, before the rewards are claimed.
        EXPECT_EQ(stored(ann).game.boost[static_cast<size_t>(row.kind)], 2);

        const OperationResponse reply = claimRewards(g, row.claimed);
        ASSERT_EQ(reply.returnCode(), 0);
        const Properties props = propertiesOf(reply);
        // The multiplier applies to the approved payout only. For the Coin row that is 1000 +
        // own.coins + 40; for the DoublePayout row it is 1000 + 2 * own.coins.
        EXPECT_EQ(props.coins, 1000 + own.coins * row.multiplier + row.coins);
        EXPECT_EQ(props.diamonds, 1000 - 2 + own.diamonds * row.multiplier + row.diamonds);
        // The five extra balls cost 5 rubies, so the row without them keeps the full 10.
        EXPECT_EQ(props.ruby, 10 - (row.extraBalls ? 5 : 0) + own.ruby * row.multiplier);
        ASSERT_EQ(props.boosts.size(), 8u);
        EXPECT_EQ(props.boosts[static_cast<size_t>(row.kind)], 2) << "the store and the round agree";
        call(g, 254, ParameterTable());
        peers.clear();
        ASSERT_TRUE(pump([&] { return server->rooms().empty(); }));
    }
}

TEST_P(RoundClaimsTest, APlayerWhoLeavesBeforeClaimingKeepsHisApprovedPayouts) {
    // The second card is still open and the round allows eight bingos, so one win does not end it
    // and the player leaves a running round.
    faults().fixRound({{columnCard({1, 2, 3, 4, 5}), columnCard({11, 12, 13, 14, 15})}, ascendingBalls()});
    useRounds();
    TestPeer& g = enter(ann);
    const std::vector<int32_t> ids = buy(g, 2, 1);
    ASSERT_EQ(ids.size(), 2u);
    runUntilBalls(g, 5);
    const Payout own = claimBingo(g, ids[0], 0);
    // Leaving settles the approved payouts without a rewards claim, which the stored balances
    // below confirm.
    ASSERT_EQ(call(g, 254, ParameterTable()).returnCode(), 0) << "left while the round runs";
    const servers::Player after = stored(ann);
    EXPECT_EQ(after.game.coin, 1000 + own.coins);
    // The two cards at bet 1 cost 2 diamonds, and leaving does not refund them.
    EXPECT_EQ(after.game.diamond, 1000 - 2 + own.diamonds);
    EXPECT_EQ(after.game.ruby, 10 + own.ruby);
    EXPECT_EQ(after.game.xp, 0) << "the client's figures are not taken without a claim";
    EXPECT_EQ(after.collectibleAllowance.at(kLevel).finds, own.eggs);
}

TEST_P(RoundClaimsTest, AClaimWithoutARoundIsRefusedWithTheProperties) {
    useRounds();
    TestPeer& g = enter(ann);
    // No cards were bought, so there is no round to claim for. The 500 coins are ignored, and the
    // answer still carries the balances, which lets the client correct its own figures.
    const OperationResponse reply = claimRewards(g, {{1, 500}});
    EXPECT_EQ(reply.returnCode(), 4);
    EXPECT_TRUE(propertiesOf(reply).present);
    EXPECT_EQ(propertiesOf(reply).coins, 1000);
    // Unlike the rewards claim, this one succeeds without effect: the 200 coins offered are not
    // taken when there is no egg.
    const OperationResponse egg = call(g, 4, eggParameters({{1, 50}}, {}, 0, 200));
    EXPECT_EQ(egg.returnCode(), 0) << "no egg to open: nothing opened, nothing paid";
    EXPECT_EQ(propertiesOf(egg).coins, 1000);
}

// The fault rows: a refused claim (nothing carried out), an answer without the properties (carried
// out), and two egg claims answered late.
TEST_P(RoundClaimsTest, ClaimFaultsRefuseStripTheAnswerOrHoldItBack) {
    faults().fixRound({{columnCard({1, 2, 3, 4, 5}), columnCard({1, 2, 3, 4, 5})}, ascendingBalls()});
    rounds.bingosPerRound = 2;
    useRounds();
    // One scissors for each of the two egg claims at the end.
    store->modify(ann.account.id, [](servers::Player& p) { p.game.scissors = 2; });
    TestPeer& g = enter(ann);
    const std::vector<int32_t> ids = buy(g, 2, 1);
    ASSERT_EQ(ids.size(), 2u);
    runUntilBalls(g, 5);
    claimBingo(g, ids[0], 0);
    claimBingo(g, ids[1], 0);
    ASSERT_TRUE(heardEvent(g, 102));
    // Taken after both bingos were approved but before the rewards are claimed. The payouts are
    // not in the stored balances yet, so the later comparison can show them arriving.
    const servers::GameData before = stored(ann).game;

    // Forces the answer to the next operation 3 on the game role. The claim is not carried out, so
    // it does not use up the round's one rewards claim, and the next attempt can succeed.
    server->faults().answer(Role::Game, 3, 4, "refused");
    const OperationResponse refused = claimRewards(g, {});
    EXPECT_EQ(refused.returnCode(), 4);
    EXPECT_FALSE(propertiesOf(refused).present);
    EXPECT_EQ(stored(ann).game, before) << "a refused claim changes nothing";

    server->faults().withoutProperties(Role::Game, 3);
    const OperationResponse stripped = claimRewards(g, {});
    EXPECT_EQ(stripped.returnCode(), 0);
    EXPECT_FALSE(propertiesOf(stripped).present);
    // The answer lacks the balances, so only the store can show that the payouts were added.
    EXPECT_GT(stored(ann).game.coin, before.coin) << "carried out all the same";

    // Holds back the next two answers to operation 4 for 3000 ms each.
    server->faults().answerLate(Role::Game, 4, 3000, 2);
    const size_t answered = g.listener.responses().size();
    // Both requests go out without call, because call would wait for an answer that cannot arrive
    // until the clock moves.
    ASSERT_TRUE(g.peer->opCustom(OperationRequest(4, eggParameters({{1, 50}}, {}, 1, 0)), true, 0, true));
    ASSERT_TRUE(g.peer->opCustom(OperationRequest(4, eggParameters({{2, 2}}, {}, 1, 0)), true, 0, true));
    pumpRounds(50);
    EXPECT_EQ(g.listener.responses().size(), answered) << "both answers held back";
    // The claims take effect on arrival and only their answers wait: two eggs opened with two
    // scissors leave 0.
    EXPECT_EQ(stored(ann).game.scissors, 0) << "both claims carried out";
    advanceMs(3000);
    // Exactly two more than before, so each request gets one answer. The indexes below start at
    // the old count.
    ASSERT_TRUE(pump([&] { return g.listener.responses().size() == answered + 2; }));
    EXPECT_EQ(g.listener.responses()[answered].returnCode(), 0);
    EXPECT_EQ(propertiesOf(g.listener.responses()[answered + 1]).scissors, 0);
    // The delay covered two answers and is used up, so this call returns without the clock being
    // moved.
    EXPECT_EQ(call(g, 4, eggParameters({}, {}, 0, 0)).returnCode(), 0) << "the next is answered at once";
}

}  // namespace
}  // namespace rtservertest
