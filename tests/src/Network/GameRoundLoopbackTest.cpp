// The bingo game room against the realtime server's rounds over TCP and UDP, on the manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameLoopbackFixture.h"
#include "servers/realtime/BingoClaims.h"
#include "servers/realtime/BingoRounds.h"

namespace nettest {
namespace {

using BingoGameNetwork::_GameResult;
using BingoGameNetwork::BingoGameRoom;
namespace WinType = BingoGameNetwork::BingoWinType;

constexpr int kLevel = 3;
// The waits for a start are bounded by this value plus 2 s, and the late joiner's elapsed time is
// reckoned from it.
constexpr int kCountdownMs = 20000;

// Base of the round suites: one player with known balances on a server with a fixed seed, no
// simulated players and strict claims, so that costs and winning balls can be worked out exactly.
// Time moves only through advanceMs and advanceUntil; replies are read from the log that game
// keeps, which tests clear before a request so that an older entry cannot answer for the new one.
class GameRoundTest : public GameLoopbackTest {
protected:
    // The expected sums in the tests start from these balances; two cards at bet 1, for example,
    // leave 100 - 2 = 98 diamonds. They are written after the base set-up, which has to come first
    // because store and ann belong to it.
    void SetUp() override {
        GameLoopbackTest::SetUp();
        store->modify(ann.account.id, [](servers::Player& p) {
            p.game.diamond = 100;
            p.game.ruby = 10;
            p.game.coin = 1000;
            p.game.xp = 0;
        });
    }
    // The order matters: the defaults come first, tune may then replace them, and only the
    // finished settings go into the options. A value set after the last assignment would not be
    // part of what is handed over here.
    void configure(servertest::ServersOptions& options) override {
        rounds.countdownMs = kCountdownMs;
        rounds.bots = 0;
        rounds.seed = 7;
        rounds.strictClaims = true;
        tune(rounds);
        options.rounds = rounds;
    }

    // Hook for derived suites. An override replaces the one below it, so a suite that wants to
    // build on its parent's settings has to call the parent's tune itself, as RoundFaultsTest
    // does.
    virtual void tune(servers::rt::RoundSettings& /*r*/) {}
    // The faults are reached through a pointer held in the settings, which is how the tests switch
    // them on and off in the middle of a round, long after configure has run.
    servers::rt::RoundFaults& faults() { return *rounds.faults; }

    // Moves the clock on in small steps, with frames between, so that keep-alive pings flow.
    void advanceMs(int ms) {
        // Time moves in whole steps of 100 ms, so other values are rounded up: 250 moves the clock
        // by 300 ms, and zero or less moves nothing.
        for (int done = 0; done < ms; done += 100) {
            clock->advanceMicros(100000);
            frame();
            frame();
        }
    }
    // The condition is tested before each step, so one that already holds costs no time. Reaching
    // the limit ends the wait silently; a caller that depends on the condition must check it
    // afterwards. The default limit is ten minutes of simulated time.
    void advanceUntil(const std::function<bool()>& done, int limitMs = 600000) {
        for (int t = 0; t < limitMs && !done(); t += 100) advanceMs(100);
    }
    // An entry that is already in the log satisfies this at once. Either clear game.calls before
    // the request or ask for a prefix that includes the result code.
    bool heard(const std::string& prefix) {
        return pump([&] { return game.hasPrefix(prefix); });
    }
    // Reads the account afresh on each call, so the tests compare what the server has really
    // booked and not only what it told the client. The account must exist, as the result of find
    // is dereferenced unchecked.
    servers::Player stored() const { return *store->find(ann.account.id); }

    // The first ball index (0-based) after which card 0 holds a winning pattern, from the bought card and
    // the round's ball order.
    int completingBall() const {
        // k counts balls and the result is an index: a pattern first complete after 20 balls gives
        // 19. The answer is -1 if even all 75 balls complete none. Cards and balls must have
        // arrived with a buy reply before this is called.
        for (int k = 1; k <= 75; ++k)
            if (fewestOpen(k) == 0) return k - 1;
        return -1;
    }

    // The fewest cells of card 0's winning patterns still open after n balls.
    int fewestOpen(int n) const {
        // Marks the card for the first n balls and takes the minimum over the winning patterns,
        // starting from 25, the number of cells on a card. Zero means a bingo; a pattern of five
        // cells with three marked would count as 2.
        const uint32_t marked = servers::rt::markedCells(game.numbers[0], game.balls, n);
        int fewest = 25;
        for (uint32_t p : servers::rt::winningPatterns())
            fewest = std::min(fewest, servers::rt::missingCells(p, marked));
        return fewest;
    }

    // Kept as a member, not a local of configure, because faults() goes through it while the tests
    // run.
    servers::rt::RoundSettings rounds;
};

// Runs each test of this suite once per transport. Derived fixtures do not inherit these tests or
// this instantiation, so each one below has its own.
INSTANTIATE_TEST_SUITE_P(BothTransports, GameRoundTest,
                         ::testing::Values(ExitGames::Photon::ConnectionProtocol::Tcp,
                                           ExitGames::Photon::ConnectionProtocol::Udp),
                         gameTransportName);

TEST_P(GameRoundTest, ARoundFromTheBuyToTheRewardsThatTheServerRecorded) {
    toRoom(kLevel);
    // The room's first countdown has to be heard before the log is cleared; otherwise it could be
    // mistaken for the one that must follow the buy.
    ASSERT_TRUE(heard("prepare"));
    game.calls.clear();
    // Two cards, one of them auto-daubed, at bet 1: the diamonds go from 100 to 98 and the rubies
    // from 10 to 9.
    ASSERT_TRUE(room->buyCard(2, 1, 1));
    ASSERT_TRUE(heard("buyCardReturn"));
    EXPECT_EQ(game.last("buyCardReturn"), "buyCardReturn 0 2 cards 5");
    ASSERT_TRUE(heard("prepare"));
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameRoundPreparing);
    ASSERT_EQ(game.cards.size(), 2u);
    EXPECT_EQ(game.details.totalBalls, 75);
    EXPECT_EQ(game.details.ballIntervalMs, 6000);
    // Cells run row by row, so the remainder by 5 is the column, and each column has its own range
    // of 15 numbers. Cell 7 lies in column 2 and must hold 31 to 45.
    for (int cell = 0; cell < 25; ++cell) {
        const int column = cell % 5;
        EXPECT_GE(game.numbers[0][cell], 15 * column + 1);
        EXPECT_LE(game.numbers[0][cell], 15 * column + 15);
    }
    EXPECT_EQ(stored().game.diamond, 98) << "two cards of cost 1";
    EXPECT_EQ(stored().game.ruby, 9) << "one auto-daubed card";
    // The gifts dealt with the cards are summed now because they are part of what the reward claim
    // may yield after the round.
    int giftCoins = 0, giftDiamonds = 0;
    for (const auto& card : game.cards) {
        giftDiamonds += card.giftCounts[0];
        giftCoins += card.giftCounts[1];
    }
    const int cardID = game.cards[0].cardID;

    advanceUntil([&] { return game.hasPrefix("start"); }, kCountdownMs + 2000);
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameRoundRunning);
    const int k = completingBall();
    // The wait below uses k - 1, so k must be at least 1. For k = 19 it lasts 1500 + 18 * 6000 =
    // 109500 ms: ball 18 is due, while ball 19 is still 6 s away and beyond the 1 s tolerance. The
    // first claim is therefore refused.
    ASSERT_GT(k, 0);
    // Ball j is due 1.5 s + j intervals after the start; the claim may run 1 s ahead.
    advanceMs(1500 + (k - 1) * 6000);
    game.calls.clear();
    EXPECT_TRUE(room->winGame(cardID, WinType::kWinNormal));
    ASSERT_TRUE(heard("winGameReturn"));
    EXPECT_EQ(game.last("winGameReturn"), "winGameReturn 5 " + std::to_string(cardID) + " 0 0 null")
        << "one ball early";
    // One more interval makes the completing ball due. The same card can be claimed again because
    // a refused claim does not use it up.
    advanceMs(6000);
    game.calls.clear();
    EXPECT_TRUE(room->winGame(cardID, WinType::kWinNormal));
    ASSERT_TRUE(heard("winGameReturn"));
    EXPECT_EQ(game.last("winGameReturn"), "winGameReturn 0 " + std::to_string(cardID) + " 0 1 payout");
    // Copied here because the sums after the finish need this payout.
    const auto payout = game.payout;
    EXPECT_GE(payout.numCoins, 50);

    advanceUntil([&] { return game.has("finish"); });
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameInRoom);
    ASSERT_TRUE(heard("prepare")) << "a new countdown follows";

    // A claim far above the record is granted only as far as the record goes.
    _GameResult greedy;
    // Each amount is far beyond what the round can have earned, so the resulting balances show the
    // server's limits and not the request. For experience that is 24 cells * 2 cards * 1 = 48.
    greedy.numXP = 30000;
    greedy.numCoins = 30000;
    greedy.numDiamonds = 30000;
    greedy.numRuby = 300;
    game.calls.clear();
    EXPECT_TRUE(room->claimRewards(greedy, 0, 0));
    ASSERT_TRUE(heard("claimRewardsReturn"));
    EXPECT_EQ(game.last("claimRewardsReturn"), "claimRewardsReturn 0 props");
    EXPECT_EQ(game.properties.coins, 1000 + payout.numCoins + giftCoins);
    EXPECT_EQ(game.properties.diamonds, 98 + payout.numDiamonds + giftDiamonds);
    EXPECT_EQ(game.properties.ruby, 9 + payout.numRuby);
    EXPECT_EQ(game.properties.xp, 48) << "every cell of two cards but the free centre, 1 experience a daub, bet 1";
    EXPECT_EQ(stored().game.coin, game.properties.coins);
    game.calls.clear();
    // The first claim has used up the record, so the same request is answered again but leaves the
    // coins where they were.
    EXPECT_TRUE(room->claimRewards(greedy, 0, 0));
    ASSERT_TRUE(heard("claimRewardsReturn"));
    EXPECT_EQ(game.properties.coins, 1000 + payout.numCoins + giftCoins) << "nothing is granted twice";

    // The bingo paid an egg: coins open it only in multiples of one scissors' cost (200); it gives
    // up to what an egg can hold (the configured 50 coins, no rubies).
    _GameResult egg;
    egg.numCoins = 100;
    egg.numRuby = 3;
    game.calls.clear();
    // 20 coins are no multiple of 200, so this is refused and the egg stays available for the next
    // claim. That one pays 200 and gets 50 of the 100 coins asked for, a net change of -150.
    EXPECT_TRUE(room->claimEggs(egg, 0, 20));
    ASSERT_TRUE(heard("claimEggsReturn"));
    EXPECT_EQ(game.last("claimEggsReturn"), "claimEggsReturn 4 props");
    game.calls.clear();
    EXPECT_TRUE(room->claimEggs(egg, 0, 200));
    ASSERT_TRUE(heard("claimEggsReturn"));
    EXPECT_EQ(game.last("claimEggsReturn"), "claimEggsReturn 0 props");
    const int afterEgg = game.properties.coins;
    EXPECT_EQ(afterEgg, 1000 + payout.numCoins + giftCoins + 50 - 200);
    EXPECT_EQ(game.properties.ruby, 9 + payout.numRuby);
}

TEST_P(GameRoundTest, ALateJoinerGetsTheElapsedTimeAndTheRunningRound) {
    toRoom(kLevel);
    // The condition never holds, so this simply lets 25 s pass: 20 s of countdown and about 5 s of
    // the running round.
    advanceUntil([&] { return false; }, kCountdownMs + 5000);
    game.calls.clear();
    ASSERT_TRUE(room->buyCard(1, 0, 2));
    ASSERT_TRUE(heard("start"));
    // The order is part of the test: the buy reply comes first and the start follows it directly,
    // without a new countdown.
    const std::vector<std::string> calls = game.withoutTotals();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "buyCardReturn 0 1 cards 5");
    const std::string start = calls[1];
    EXPECT_EQ(start.rfind("start 5 1 ", 0), 0u) << start;
    // The prefix checked above is ten characters long, so the elapsed milliseconds begin at index
    // 10. About 5000 is expected, with 200 either way for the time steps.
    const int elapsed = std::stoi(start.substr(10));
    EXPECT_GE(elapsed, 4800);
    EXPECT_LE(elapsed, 5200);
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameRoundRunning);
    EXPECT_EQ(stored().game.diamond, 98) << "one card at bet 2";
}

// Two cards at bet 1 cost 2 diamonds and the player has 1. The refusal must leave the balance
// alone and bring the room back from buying to its idle state.
TEST_P(GameRoundTest, ABuyWithTooLittleCurrencyIsRefusedAndFreesTheRoom) {
    store->modify(ann.account.id, [](servers::Player& p) { p.game.diamond = 1; });
    toRoom(kLevel);
    game.calls.clear();
    ASSERT_TRUE(room->buyCard(2, 0, 1));
    ASSERT_TRUE(heard("buyCardReturn"));
    EXPECT_EQ(game.last("buyCardReturn"), "buyCardReturn 4 0 null 0");
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameInRoom);
    EXPECT_EQ(stored().game.diamond, 1);
}

TEST_P(GameRoundTest, BoostsAndExtraBallsAreChargedToTheStore) {
    store->modify(ann.account.id, [](servers::Player& p) { p.game.boost[3] = 2; });
    toRoom(kLevel);
    // The index in the array is the kind of boost. Three of kind 3 are asked for and two are
    // owned: the request is refused as a whole, which is why the two can still be spent
    // afterwards.
    const uint8_t tooMany[8] = {0, 0, 0, 3, 0, 0, 0, 0};
    game.calls.clear();
    ASSERT_TRUE(room->consumeBoosts(tooMany));
    ASSERT_TRUE(heard("consumeBoostsReturn"));
    EXPECT_EQ(game.last("consumeBoostsReturn"), "consumeBoostsReturn 4");
    const uint8_t two[8] = {0, 0, 0, 2, 0, 0, 0, 0};
    ASSERT_TRUE(room->consumeBoosts(two));
    // The log still holds the refusal with code 4, so the wait names the result code; the bare
    // prefix would match the old entry at once.
    ASSERT_TRUE(heard("consumeBoostsReturn 0"));
    EXPECT_EQ(stored().game.boost[3], 0);
    game.calls.clear();
    ASSERT_TRUE(room->extendGame());
    ASSERT_TRUE(heard("extendGameReturn"));
    EXPECT_EQ(game.last("extendGameReturn"), "extendGameReturn 4") << "no finished round with an open card";
}

TEST_P(GameRoundTest, ABombConsumedThisRoundCoversTheCellsItCanDaub) {
    store->modify(ann.account.id, [](servers::Player& p) { p.game.boost[servers::rt::boostkind::kBomb] = 1; });
    toRoom(kLevel);
    ASSERT_TRUE(room->buyCard(1, 0, 1));
    ASSERT_TRUE(heard("buyCardReturn 0"));
    const int cardID = game.cards[0].cardID;
    // Looks for the smallest number of balls after which a pattern is not complete but lacks no
    // more cells than a Bomb can daub. If there is none, n ends at 75 and the assertion stops the
    // test.
    int n = 1;
    while (n < 75 && !(fewestOpen(n) >= 1 && fewestOpen(n) <= servers::rt::kBombDaubs)) ++n;
    ASSERT_LT(n, 75);
    // With n balls out, the last has index n - 1. The extra 200 ms below makes sure that it is
    // due, and leaves 5800 ms to the next ball, far more than the 1 s by which a claim may run
    // ahead.
    advanceUntil([&] { return game.hasPrefix("start"); }, kCountdownMs + 2000);
    // Ball n - 1 is due; the next one lies beyond the claim's tolerance.
    advanceMs(1500 + (n - 1) * 6000 + 200);
    game.calls.clear();
    ASSERT_TRUE(room->winGame(cardID, WinType::kWinNormal));
    ASSERT_TRUE(heard("winGameReturn"));
    EXPECT_EQ(game.last("winGameReturn"), "winGameReturn 5 " + std::to_string(cardID) + " 0 0 null")
        << fewestOpen(n) << " cells open and no boost used";
    // The Bomb sits at index 5 here, while the store was given one under kBomb; the test needs
    // both to be the same kind.
    const uint8_t bomb[8] = {0, 0, 0, 0, 0, 1, 0, 0};
    ASSERT_TRUE(room->consumeBoosts(bomb));
    ASSERT_TRUE(heard("consumeBoostsReturn 0"));
    ASSERT_TRUE(room->consumeBoosts(bomb));
    ASSERT_TRUE(heard("consumeBoostsReturn 4")) << "a second Bomb is not owned";
    game.calls.clear();
    ASSERT_TRUE(room->winGame(cardID, WinType::kWinNormal));
    ASSERT_TRUE(heard("winGameReturn"));
    EXPECT_EQ(game.last("winGameReturn"), "winGameReturn 0 " + std::to_string(cardID) + " 0 1 payout");
    game.calls.clear();
    ASSERT_TRUE(room->winGame(cardID, WinType::kWinNormal));
    ASSERT_TRUE(heard("winGameReturn"));
    EXPECT_EQ(game.last("winGameReturn"), "winGameReturn 5 " + std::to_string(cardID) + " 0 0 null")
        << "a card wins once";
}

TEST_P(GameRoundTest, ExtraBallsOnceAfterTheFinishForAnOpenCard) {
    toRoom(kLevel);
    ASSERT_TRUE(room->buyCard(1, 0, 1));
    ASSERT_TRUE(heard("buyCardReturn 0"));
    // No claim is made during the round, so the card is still open at the finish, which an
    // extension requires.
    advanceUntil([&] { return game.has("finish"); });
    ASSERT_EQ(room->getState(), BingoGameRoom::kGameInRoom);
    // Read after the buy, so that only the price of the extension can show in the comparisons
    // below.
    const int rubies = stored().game.ruby;
    faults().refuseExtend = true;
    game.calls.clear();
    ASSERT_TRUE(room->extendGame());
    ASSERT_TRUE(heard("extendGameReturn"));
    EXPECT_EQ(game.last("extendGameReturn"), "extendGameReturn 4");
    EXPECT_EQ(stored().game.ruby, rubies) << "a refused extension costs nothing";
    faults().refuseExtend = false;
    game.calls.clear();
    // Success here also shows that the refused attempt did not count as the one extension of the
    // round.
    ASSERT_TRUE(room->extendGame());
    ASSERT_TRUE(heard("extendGameReturn"));
    EXPECT_EQ(game.last("extendGameReturn"), "extendGameReturn 0");
    EXPECT_EQ(stored().game.ruby, rubies - 5);
    game.calls.clear();
    // The player has 10 - 5 = 5 rubies left, enough for another extension, so the refusal comes
    // from the limit per round and not from the balance.
    ASSERT_TRUE(room->extendGame());
    ASSERT_TRUE(heard("extendGameReturn"));
    EXPECT_EQ(game.last("extendGameReturn"), "extendGameReturn 4") << "once per round";
    EXPECT_EQ(stored().game.ruby, rubies - 5);
}

TEST_P(GameRoundTest, SwitchUserAndAKickFromAnotherDevice) {
    toLobby();
    game.calls.clear();
    ASSERT_TRUE(room->switchUser());
    ASSERT_TRUE(heard("switchUserReturn"));
    EXPECT_EQ(game.last("switchUserReturn"), "switchUserReturn 0");

    // Connects straight to the game and waits for the state, because the test has already been in
    // the lobby as part of the user switch.
    ASSERT_TRUE(room->connectGame(kLevel, 12));
    ASSERT_TRUE(pump([&] { return room->getState() == BingoGameRoom::kGameInRoom; }));
    game.calls.clear();
    // The server ends the session from its side; the client must report the disconnect and fall
    // back to the offline state by itself.
    ASSERT_TRUE(server->kickPlayer(std::to_string(ann.account.id), 4));
    ASSERT_TRUE(heard("onDisconnect"));
    EXPECT_EQ(game.last("onDisconnect"), "onDisconnect 1043");
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameOffline);
}

// --- the round faults

TEST_P(GameRoundTest, ShortArraysAreReadOnlyAsFarAsTheyGo) {
    // Must be set before the buy, whose reply carries the arrays. The client then has to go by the
    // lengths received: 20 numbers instead of 25 and 60 balls instead of 75.
    faults().shortArrays = true;
    toRoom(kLevel);
    game.calls.clear();
    ASSERT_TRUE(room->buyCard(2, 0, 1));
    ASSERT_TRUE(heard("buyCardReturn"));
    EXPECT_EQ(game.last("buyCardReturn"), "buyCardReturn 0 1 cards 5") << "two announced, one sent";
    ASSERT_EQ(game.cards.size(), 1u);
    EXPECT_EQ(game.cards[0].numNumbers, 20);
    EXPECT_EQ(game.numbers[0].size(), 20u);
    EXPECT_EQ(game.cards[0].giftCounts[0] + game.cards[0].giftCounts[1] + game.cards[0].giftCounts[2] +
                  game.cards[0].giftCounts[3],
              0)
        << "three gift bytes give no gifts";
    EXPECT_EQ(game.details.totalBalls, 60);
    EXPECT_EQ(game.balls.size(), 60u);
}

TEST_P(GameRoundTest, EventsWithAnInt32SenderAreIgnoredAndAStopReachesTheBuy) {
    toRoom(kLevel);
    // Set before the buy so that the stop is already part of its reply.
    faults().stopCountdown = true;
    game.calls.clear();
    ASSERT_TRUE(room->buyCard(1, 0, 1));
    ASSERT_TRUE(heard("buyCardReturn"));
    EXPECT_EQ(game.last("buyCardReturn"), "buyCardReturn 0 1 cards stop 5");
    faults().eventSender32 = true;
    // Goes 1 s past the end of the countdown, so a start that was accepted would be in the log by
    // now.
    advanceMs(kCountdownMs + 1000);
    EXPECT_FALSE(game.hasPrefix("start")) << "sender 0 is not the server";
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameRoundPreparing);
    faults().reloadEvent = 1;
    advanceMs(200);
    EXPECT_TRUE(game.has("reload")) << "the reload request is taken from sender 0 as well";
}

// Non-strict claims can be granted before the numbers are called, so these tests need not work out
// the winning ball. Three simulated players join each round.
class LenientRoundTest : public GameRoundTest {
protected:
    void tune(servers::rt::RoundSettings& r) override {
        r.strictClaims = false;
        r.bots = 3;
    }
};

INSTANTIATE_TEST_SUITE_P(BothTransports, LenientRoundTest,
                         ::testing::Values(ExitGames::Photon::ConnectionProtocol::Tcp,
                                           ExitGames::Photon::ConnectionProtocol::Udp),
                         gameTransportName);

TEST_P(LenientRoundTest, TheFirstClaimOfACardCountsAndSimulatedPlayersWin) {
    toRoom(kLevel);
    ASSERT_TRUE(room->buyCard(2, 0, 1));
    ASSERT_TRUE(heard("buyCardReturn"));
    const int first = game.cards[0].cardID;
    const int second = game.cards[1].cardID;
    advanceUntil([&] { return game.hasPrefix("start"); }, kCountdownMs + 2000);
    EXPECT_EQ(game.last("start"), "start 5 4 0") << "five bingos, the player and three simulated ones";
    game.calls.clear();
    // Claimed right after the start, when the first ball is not yet due; strict claims would
    // refuse this.
    ASSERT_TRUE(room->winGame(first, WinType::kWinNormal));
    ASSERT_TRUE(heard("winGameReturn"));
    EXPECT_EQ(game.last("winGameReturn"), "winGameReturn 0 " + std::to_string(first) + " 0 1 payout")
        << "boost daubs may cover numbers not called";
    game.calls.clear();
    ASSERT_TRUE(room->winGame(first, WinType::kWinNormal));
    ASSERT_TRUE(heard("winGameReturn"));
    EXPECT_EQ(game.last("winGameReturn"), "winGameReturn 5 " + std::to_string(first) + " 0 0 null");
    // Makes the server refuse a card that has not been claimed before, so the 5 cannot come from
    // the rule of one win per card.
    faults().forceBadBingo = 1;
    game.calls.clear();
    ASSERT_TRUE(room->winGame(second, WinType::kWinNormal));
    ASSERT_TRUE(heard("winGameReturn"));
    EXPECT_EQ(game.last("winGameReturn"), "winGameReturn 5 " + std::to_string(second) + " 0 0 null");
    advanceUntil([&] { return game.hasPrefix("bingoWin"); });
    // Stops the test before winners[0] is read if the wait ran into its limit.
    ASSERT_FALSE(game.winners.empty());
    EXPECT_LT(game.winners[0].winnerID, 0) << "a simulated player";
    EXPECT_EQ(game.winners[0].winnerName.rfind("Player ", 0), 0u);
}

// Keeps the lenient settings and raises the number of bingos from the 5 seen in that suite to 30,
// so that the four claims and the simulated wins do not use them up and end the round early.
class RoundFaultsTest : public LenientRoundTest {
protected:
    void tune(servers::rt::RoundSettings& r) override {
        LenientRoundTest::tune(r);
        r.bingosPerRound = 30;
    }
};

INSTANTIATE_TEST_SUITE_P(BothTransports, RoundFaultsTest,
                         ::testing::Values(ExitGames::Photon::ConnectionProtocol::Tcp,
                                           ExitGames::Photon::ConnectionProtocol::Udp),
                         gameTransportName);

TEST_P(RoundFaultsTest, ClaimRepliesAndEventsAsTheFaultsBendThem) {
    toRoom(kLevel);
    ASSERT_TRUE(room->buyCard(4, 0, 1));
    ASSERT_TRUE(heard("buyCardReturn 0"));
    advanceUntil([&] { return game.hasPrefix("start"); }, kCountdownMs + 2000);
    const std::string id0 = std::to_string(game.cards[0].cardID);
    // Looks at the live log, so clearing game.calls starts the count again from zero.
    auto count = [&](const std::string& prefix) {
        int n = 0;
        for (const std::string& call : game.calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    };
    // The two cases differ in what is left out, the whole table or a single entry. In both, the
    // win stays approved with code 0, but the client reports no payout rather than a partly filled
    // one.
    faults().payoutOmits = -1;
    game.calls.clear();
    ASSERT_TRUE(room->winGame(game.cards[0].cardID, WinType::kWinNormal));
    ASSERT_TRUE(heard("winGameReturn"));
    EXPECT_EQ(game.last("winGameReturn"), "winGameReturn 0 " + id0 + " 0 0 null") << "no payout table";
    faults().payoutOmits = 4;
    const std::string id1 = std::to_string(game.cards[1].cardID);
    game.calls.clear();
    ASSERT_TRUE(room->winGame(game.cards[1].cardID, WinType::kWinNormal));
    ASSERT_TRUE(heard("winGameReturn"));
    EXPECT_EQ(game.last("winGameReturn"), "winGameReturn 0 " + id1 + " 0 0 null") << "no eggs key";
    faults().payoutOmits = 0;

    faults().claimNamesOtherCard = true;
    faults().duplicateApproval = true;
    game.calls.clear();
    ASSERT_TRUE(room->winGame(game.cards[2].cardID, WinType::kWinNormal));
    // Both copies have to be in before the log is cleared, or the second would turn up among the
    // entries of the next step. The client passes on the card ID from the reply, here 1000 higher
    // than the one claimed.
    ASSERT_TRUE(pump([&] { return count("winGameReturn") >= 2; }));
    EXPECT_EQ(game.last("winGameReturn"),
              "winGameReturn 0 " + std::to_string(game.cards[2].cardID + 1000) + " 0 3 payout");
    faults().claimNamesOtherCard = false;
    faults().duplicateApproval = false;

    faults().winnerRepeatMs = 50;
    game.calls.clear();
    advanceUntil([&] { return game.hasPrefix("bingoWin"); });
    // Without a first event the comparison below would be 0 == 2 * 0 and would pass.
    ASSERT_TRUE(game.hasPrefix("bingoWin"));
    const int first = count("bingoWin");
    // The clock stands still between steps, so a repeat due after 50 ms cannot arrive before the
    // first events are counted; the next step of 100 ms brings it.
    advanceMs(100);
    EXPECT_EQ(count("bingoWin"), 2 * first) << "every winner event comes again 50 ms later";
    faults().winnerRepeatMs = 0;

    // The last card is kept for this step because its approval ends the round. Counts missing from
    // the info update are reported as -1.
    faults().infoWithoutCounts = true;
    faults().finishOnApproval = true;
    game.calls.clear();
    ASSERT_TRUE(room->winGame(game.cards[3].cardID, WinType::kWinNormal));
    ASSERT_TRUE(heard("winGameReturn 0"));
    ASSERT_TRUE(heard("finish")) << "the finish follows the approval at once";
    advanceMs(100);
    EXPECT_TRUE(game.hasPrefix("info -1 ")) << "an info update without its counts";
}

TEST_P(GameRoundTest, GameDataTheBackendChangedIsReloadedByThePlayerInTheRoom) {
    toRoom(kLevel);
    game.calls.clear();
    store->requestGameDataReload(ann.account.id);  // a collection reward paid by the backend
    // The request is picked up as time passes, not at once. The wait may end at its limit, so the
    // entry is checked again afterwards.
    advanceUntil([&] { return game.has("reload"); });
    EXPECT_TRUE(game.has("reload"));
    game.calls.clear();
    advanceMs(500);
    EXPECT_FALSE(game.has("reload")) << "told once";
}

// Collected boosts pay what the room pays per boost: the gifts dealt with the cards and the
// boosts consumed, each landing on every card, bound the reward claim; egg boosts add eggs.
class BoostPrizeTest : public GameRoundTest {
protected:
    void tune(servers::rt::RoundSettings& r) override {
        // Every room gets the same rates, so the expected sums do not depend on the level that is
        // played.
        for (auto& table : r.rooms) {
            table.coinsPerBoost = 20;
            table.diamondsPerBoost = 3;
        }
    }
};

INSTANTIATE_TEST_SUITE_P(BothTransports, BoostPrizeTest,
                         ::testing::Values(ExitGames::Photon::ConnectionProtocol::Tcp,
                                           ExitGames::Photon::ConnectionProtocol::Udp),
                         gameTransportName);

TEST_P(BoostPrizeTest, CollectedPrizesAreBoundByGiftsAndConsumedBoostsOnEveryCard) {
    store->modify(ann.account.id, [](servers::Player& p) {
        // Clears all kinds first, so that the boosts set below are the only ones owned.
        p.game.boost.fill(0);
        p.game.boost[1] = 1;  // a Coin
        p.game.boost[2] = 2;  // two MagicEggs
    });
    toRoom(kLevel);
    ASSERT_TRUE(room->buyCard(2, 0, 1));
    ASSERT_TRUE(heard("buyCardReturn 0"));
    // Gift counts are in the order diamonds, coins, eggs, scissors, and are added up over both
    // cards.
    int gifts[4] = {0, 0, 0, 0};
    for (const auto& card : game.cards)
        for (int k = 0; k < 4; ++k) gifts[k] += card.giftCounts[k];
    advanceUntil([&] { return game.hasPrefix("start"); }, kCountdownMs + 2000);
    const uint8_t spent[8] = {0, 1, 2, 0, 0, 0, 0, 0};
    game.calls.clear();
    ASSERT_TRUE(room->consumeBoosts(spent));
    ASSERT_TRUE(heard("consumeBoostsReturn 0"));
    EXPECT_EQ(stored().game.boost[1], 0);
    EXPECT_EQ(stored().game.boost[2], 0);
    advanceUntil([&] { return game.has("finish"); });

    _GameResult greedy;
    greedy.numCoins = 30000;
    greedy.numDiamonds = 30000;
    greedy.numScissors = 300;
    game.calls.clear();
    ASSERT_TRUE(room->claimRewards(greedy, 0, 0));
    ASSERT_TRUE(heard("claimRewardsReturn 0"));
    // The one Coin boost counts once per card. With a single coin gift, for example, the sum is
    // 1000 + (1 + 2) * 20 = 1060.
    EXPECT_EQ(game.properties.coins, 1000 + (gifts[1] + 1 * 2) * 20) << "the Coin boost on both cards";
    EXPECT_EQ(game.properties.diamonds, 98 + gifts[0] * 3);
    EXPECT_EQ(game.properties.scissors, gifts[3]) << "scissors come only as gifts";

    // Eggs: the egg gifts and the two egg boosts on each of the two cards, opened one a claim with
    // a scissors each.
    const int eggs = gifts[2] + 2 * 2;
    // One pair of scissors more than there are eggs: with one egg gift, 5 eggs and 6 scissors. The
    // claim after the last egg then fails for want of an egg, not of scissors.
    store->modify(ann.account.id, [&](servers::Player& p) { p.game.scissors = eggs + 1; });
    _GameResult egg;
    egg.numDiamonds = 1;
    for (int n = 0; n < eggs; ++n) {
        game.calls.clear();
        ASSERT_TRUE(room->claimEggs(egg, 1, 0));
        ASSERT_TRUE(heard("claimEggsReturn"));
        EXPECT_EQ(game.last("claimEggsReturn"), "claimEggsReturn 0 props") << "egg " << n;
    }
    game.calls.clear();
    ASSERT_TRUE(room->claimEggs(egg, 1, 0));
    ASSERT_TRUE(heard("claimEggsReturn"));
    EXPECT_EQ(game.properties.scissors, 1) << "no egg left: nothing opened, no scissors taken";
    // Each opened egg gave the one diamond asked for, and the last claim, which found no egg,
    // added none.
    EXPECT_EQ(stored().game.diamond, 98 + gifts[0] * 3 + eggs);
}

}  // namespace
}  // namespace nettest
