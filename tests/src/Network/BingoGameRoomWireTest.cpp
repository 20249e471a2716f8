/*
 * Hands the room replies and events as the network layer would and checks how their tables are
 * read, where the state goes and what the listener is told. Small builders make complete tables,
 * and most tests then change, shorten or remove single keys to see what the room makes of the
 * rest. Replies enter through customOperationReturn with a return code, events through
 * customEventHandler with a sender, and both end in the same state machine and listener callbacks.
 * Expected states written as numbers are the room's own: 4 in the room, 6 cards bought, 7
 * preparing, 8 running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BingoGameRoomSupport.h"
#include "NetTestSupport.h"

namespace nettest {
namespace {

using BingoGameNetwork::BingoGameRoom;

// The count under key 2 is given apart from the array under key 3, so a test can let them
// disagree, such as 25 announced with 10 there.
Hashtable card(int32_t id, int16_t count, std::vector<uint8_t> numbers, std::vector<uint8_t> gifts) {
    Hashtable t = table({{b(1), i(id)}, {b(2), k(count)}, {b(3), array<uint8_t>(numbers)}});
    // No gifts means no key 4 at all, which is a different input from an array that is too short.
    if (!gifts.empty()) t.putObject(b(4), array<uint8_t>(gifts));
    return t;
}

// Consecutive bytes: range(30, 25) gives 30 to 54. The values used here stay at 75 or below, well
// within a byte.
std::vector<uint8_t> range(int from, int count) {
    std::vector<uint8_t> v;
    for (int n = 0; n < count; ++n) v.push_back(static_cast<uint8_t>(from + n));
    return v;
}

// A complete buy reply of two cards in a round's countdown.
ParameterTable buyReply() {
    // Key 1 is the number of cards and key 2 the cards; 3 and 4 are the number of balls and the
    // balls. Key 5 is the countdown in ms, or the third number of a start if the round is running.
    // Key 15 says which: true for a countdown, false for a running round, absent if nothing is
    // announced. Key 17 is the stop flag, 20 holds one pattern mask per card, and 24 is the last
    // number in buyCardReturn.
    return params({{1, k(2)},
                   {2, array<Hashtable>({card(11, 25, range(1, 25), {1, 2, 3, 4}), card(12, 25, range(30, 25), {})})},
                   {3, k(75)},
                   {4, array<uint8_t>(range(1, 75))},
                   {5, i(12000)},
                   {6, i(4000)},
                   {9, k(8)},
                   {15, o(true)},
                   {17, o(false)},
                   {20, array<int32_t>({0x1f, 0})},
                   {21, k(3)},
                   {22, o(true)},
                   {24, i(50)}});
}

// Starts in the state where a buy reply is awaited; tests for other replies may stay there or set
// their own.
class BingoGameRoomReplyTest : public BingoGameRoomTest {
protected:
    void SetUp() override {
        // The base setup has to come first, since it prepares the room whose state is set next.
        BingoGameRoomTest::SetUp();
        room->setState(BingoGameRoom::kGameBuyingCards);
    }
    void reply(uint8_t op, const ParameterTable& p, int rc = 0) { room->customOperationReturn(op, p, rc, L""); }
};

TEST_F(BingoGameRoomReplyTest, BuyInTheCountdownFillsCardsAndDetailsThenPrepares) {
    reply(1, buyReply());
    // The cards are reported before the countdown, so a listener has them by the time it is told
    // to prepare. The state passes through cards bought and ends one further, in preparing,
    // because key 15 is true.
    EXPECT_EQ(joined(listener.calls), "buyCardReturn 0 2 cards 50|prepare 12000");
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameRoundPreparing);
    ASSERT_EQ(listener.cards.size(), 2u);
    EXPECT_EQ(listener.cards[0].cardID, 11);
    EXPECT_EQ(listener.numbers[0], range(1, 25));
    EXPECT_EQ(std::vector<uint8_t>(listener.cards[0].giftCounts, listener.cards[0].giftCounts + 4),
              (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(listener.cards[0].specialPatternMask, 0x1f);
    // The second card came without key 4, and its four gift counts must then be zeros and not
    // leftovers of the first card.
    EXPECT_EQ(std::vector<uint8_t>(listener.cards[1].giftCounts, listener.cards[1].giftCounts + 4),
              (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(listener.details.totalBalls, 75);
    EXPECT_EQ(listener.balls, range(1, 75));
    EXPECT_EQ(listener.details.ballIntervalMs, 4000);
    EXPECT_EQ(listener.details.patternTrophyRewards, 3);
    EXPECT_TRUE(listener.details.isBlackout);
}

// Each case is the complete reply with as few keys changed as it needs, so the difference in calls
// and state belongs to those keys.
TEST_F(BingoGameRoomReplyTest, BuyOutcomesByKeys) {
    struct Case {
        const char* name;
        ParameterTable reply;
        int rc;
        int wantState;
        const char* wantCalls;
    };
    // Key 15 turned to false makes this a running round: bingos left 5 from key 8, players 12 from
    // key 9 and 30000 from key 5 become "start 5 12 30000", and the state goes straight to 8.
    ParameterTable running = buyReply();
    running.put(8, k(5));
    running.put(9, k(12));
    running.put(5, i(30000));
    running.put(15, o(false));
    ParameterTable zeroCountdown = buyReply();
    // A countdown of 0 ms still moves the state to preparing, but no prepare is reported.
    zeroCountdown.put(5, i(0));
    ParameterTable bought = buyReply();
    bought.remove(15);
    ParameterTable noCards = buyReply();
    // Without the card array the listener gets 0 cards and null, whatever key 1 says, and the
    // countdown goes on as usual.
    noCards.remove(2);
    ParameterTable stop = buyReply();
    stop.put(17, o(true));
    // In the refused case the reply is complete, yet the return code 4 keeps it from being read:
    // count 0, no cards, last number 0, and the room goes back to state 4.
    const Case cases[] = {
        {"joins a running round", running, 0, 8, "buyCardReturn 0 2 cards 50|start 5 12 30000"},
        {"countdown with 0 ms", zeroCountdown, 0, 7, "buyCardReturn 0 2 cards 50"},
        {"bought, round not announced", bought, 0, 6, "buyCardReturn 0 2 cards 50"},
        {"no card array", noCards, 0, 7, "buyCardReturn 0 0 null 50|prepare 12000"},
        {"stop countdown", stop, 0, 7, "buyCardReturn 0 2 cards stop 50|prepare 12000"},
        {"refused", buyReply(), 4, 4, "buyCardReturn 4 0 null 0"},
    };
    for (const Case& c : cases) {
        // The case before has moved the state on, and the next reply needs a room that is still
        // buying.
        room->setState(BingoGameRoom::kGameBuyingCards);
        listener.calls.clear();
        reply(1, c.reply, c.rc);
        EXPECT_EQ(room->getState(), c.wantState) << c.name;
        EXPECT_EQ(joined(listener.calls), c.wantCalls) << c.name;
    }
}

TEST_F(BingoGameRoomReplyTest, BuyWithoutListenersOnlyMovesTheState) {
    // With nobody to report to, the reply's keys are left alone. Key 15 is true here and would
    // lead to preparing if read; the state stops at cards bought instead.
    room->unregisterForCallback(&listener);
    ParameterTable running = buyReply();
    running.put(8, k(5));
    reply(1, running);
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameCardsBought) << "the reply is not read";
}

TEST_F(BingoGameRoomReplyTest, ArraysShorterThanTheirCountsAreReadOnlyAsFarAsTheyGo) {
    // Five cards announced, two sent; a card claiming 25 numbers with 10; gifts of 3 bytes; one
    // pattern for two cards; 75 balls announced with 20.
    ParameterTable p = buyReply();
    p.put(1, k(5));
    // The smaller number wins each time: 5 announced and 2 there give 2 cards, 25 and 10 give 10
    // numbers. Gifts are all or nothing, so 3 bytes give four zeros, while the second card's full
    // array is taken.
    p.put(2, array<Hashtable>({card(11, 25, range(1, 10), {1, 2, 3}), card(12, 25, range(30, 25), {9, 9, 9, 9})}));
    p.put(4, array<uint8_t>(range(1, 20)));
    // Masks go by the card's index: card 0 gets 7, and card 1, past the end of the array, gets 0.
    p.put(20, array<int32_t>({7}));
    reply(1, p);
    ASSERT_EQ(listener.cards.size(), 2u);
    EXPECT_EQ(listener.cards[0].numNumbers, 10);
    EXPECT_EQ(listener.numbers[0], range(1, 10));
    EXPECT_EQ(listener.cards[0].giftCounts[0], 0) << "a gift array shorter than 4 gives no gifts";
    EXPECT_EQ(listener.cards[1].giftCounts[3], 9);
    EXPECT_EQ(listener.cards[0].specialPatternMask, 7);
    EXPECT_EQ(listener.cards[1].specialPatternMask, 0);
    EXPECT_EQ(listener.details.totalBalls, 20);

    // Values of another kind read as 0.
    ParameterTable wrong = buyReply();
    // The number is still 2 but in another integer type than the complete reply has, so the count
    // reads as 0 and no card is taken, although the array holds two. The text "75" is not parsed
    // into a number either.
    wrong.put(1, i(2));
    wrong.put(3, s(L"75"));
    room->setState(BingoGameRoom::kGameBuyingCards);
    reply(1, wrong);
    EXPECT_EQ(listener.cards.size(), 0u);
    EXPECT_EQ(listener.details.totalBalls, 0);
}

TEST_F(BingoGameRoomReplyTest, BingoClaimReplies) {
    const Hashtable payout = table({{b(1), k(1)}, {b(2), k(500)}, {b(3), k(4)}, {b(4), k(2)}, {b(5), k(1)}});
    Hashtable withTrophies = payout;
    // The casts matter because the table tells keys apart by type: a plain 6 would go in as an int
    // key and not be found as the byte key 6.
    withTrophies.put(static_cast<uint8_t>(6), static_cast<int16_t>(3));
    Hashtable partial = payout;
    // Keys 1 to 5 of the payout are required and key 6 is optional. Without key 5 the whole payout
    // is dropped, and with it the win kind and key 13's number: "0 12 0 0 null".
    partial.remove(static_cast<uint8_t>(5));
    struct Case {
        const char* name;
        ParameterTable reply;
        int rc;
        const char* want;
    };
    // The wanted text reads return code, card id, key 19, key 13, payout. The card id is passed on
    // even when the claim is refused, and is -1 if the reply has none.
    const Case cases[] = {
        {"complete", params({{7, i(12)}, {19, b(1)}, {13, k(2)}, {16, h(withTrophies)}}), 0,
         "winGameReturn 0 12 1 2 payout"},
        {"trophies missing count 0", params({{7, i(12)}, {19, b(0)}, {13, k(1)}, {16, h(payout)}}), 0,
         "winGameReturn 0 12 0 1 payout"},
        {"payout key missing", params({{7, i(12)}, {19, b(1)}, {13, k(2)}, {16, h(partial)}}), 0,
         "winGameReturn 0 12 0 0 null"},
        {"no payout", params({{7, i(12)}, {13, k(2)}}), 0, "winGameReturn 0 12 0 0 null"},
        {"refused", params({{7, i(12)}, {19, b(1)}}), 5, "winGameReturn 5 12 0 0 null"},
        {"no card id", params({}), 5, "winGameReturn 5 -1 0 0 null"},
    };
    for (const Case& c : cases) {
        listener.calls.clear();
        reply(2, c.reply, c.rc);
        EXPECT_EQ(joined(listener.calls), c.want) << c.name;
    }
    // The last case had no payout, so the complete reply is sent once more before the single
    // fields are checked.
    reply(2, params({{7, i(12)}, {19, b(1)}, {13, k(2)}, {16, h(withTrophies)}}));
    EXPECT_EQ(listener.payout.numRuby, 1);
    EXPECT_EQ(listener.payout.numCoins, 500);
    EXPECT_EQ(listener.payout.numDiamonds, 4);
    EXPECT_EQ(listener.payout.numEggs, 2);
    EXPECT_EQ(listener.payout.numCollectibleEggs, 1);
    EXPECT_EQ(listener.payout.numTrophy, 3);
}

// The boosts count up from 1, so boosts[7] == 8 proves both the length and the order.
ParameterTable claimReply(int boostCount) {
    std::vector<int16_t> boosts;
    for (int n = 0; n < boostCount; ++n) boosts.push_back(static_cast<int16_t>(n + 1));
    // The integer widths differ by key, as the reader expects them: 90000 coins would not fit 16
    // bits, while level and spins left are short values.
    return params({{12, h(table({{b(0), k(7)},
                                 {b(1), i(1200)},
                                 {b(2), i(90000)},
                                 {b(3), i(40)},
                                 {b(4), k(2)},
                                 {b(5), i(3)},
                                 {b(6), i(11)},
                                 {b(7), i(5)},
                                 {b(8), k(1)}}))},
                   {14, array<int16_t>(boosts)}});
}

TEST_F(BingoGameRoomReplyTest, ClaimRepliesHandOnPropertiesOnlyWhenComplete) {
    reply(3, claimReply(8));
    EXPECT_EQ(joined(listener.calls), "claimRewardsReturn 0 props");
    EXPECT_EQ(listener.properties.level, 7);
    EXPECT_EQ(listener.properties.coins, 90000);
    EXPECT_EQ(listener.properties.spinLeft, 1);
    EXPECT_EQ(listener.properties.boosts[7], 8);

    listener.calls.clear();
    // Unlike a refused buy, a refused claim still has its properties read, so a listener can bring
    // its numbers up to date from it.
    reply(4, claimReply(8), 4);
    EXPECT_EQ(joined(listener.calls), "claimEggsReturn 4 props") << "properties come whatever the return code";

    listener.calls.clear();
    // Seven boosts are not filled up with a zero; the properties are withheld as a whole.
    reply(3, claimReply(7));
    EXPECT_EQ(joined(listener.calls), "claimRewardsReturn 0 null") << "a boost array shorter than 8";
    ParameterTable missing = claimReply(8);
    // This is a local table, so key 8 is gone from the reply only after the changed table is put
    // back under key 12.
    Hashtable data = ExitGames::Common::TypedValue<Hashtable>(missing.getValue(12)).value();
    data.remove(static_cast<uint8_t>(8));
    missing.put(12, h(data));
    listener.calls.clear();
    reply(4, missing);
    EXPECT_EQ(joined(listener.calls), "claimEggsReturn 0 null");
}

TEST_F(BingoGameRoomReplyTest, PlainRepliesPassTheirCodeAndKeepTheState) {
    room->setState(BingoGameRoom::kGameRoundRunning);
    reply(5, ParameterTable(), 0);
    reply(6, ParameterTable(), 3);
    reply(7, ParameterTable(), 4);
    reply(8, ParameterTable(), 0);
    // Operation 9 is unknown to the room and must pass in silence: five replies, four callbacks.
    reply(9, ParameterTable(), 0);
    EXPECT_EQ(joined(listener.calls),
              "reloadUserGameDataReturn 0|flushUserGameDataReturn 3|extendGameReturn 4|consumeBoostsReturn 0");
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameRoundRunning);
}

// --- events

class BingoGameRoomEventTest : public BingoGameRoomTest {
protected:
    // The sender defaults to -1, which the room takes for the server; tests of other senders pass
    // their own.
    void event(uint8_t code, const Hashtable& content, int64_t sender = -1) {
        room->customEventHandler(sender, code, content);
    }
};

TEST_F(BingoGameRoomEventTest, RoundEventsMoveTheStateAndReport) {
    room->setState(BingoGameRoom::kGameCardsBought);
    event(100, table({{b(50), i(0)}}));
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameRoundPreparing);
    EXPECT_TRUE(listener.calls.empty()) << "a countdown of 0 ms reaches nobody";
    // The room is already preparing, and a further countdown is still reported, now that it has a
    // time above 0.
    event(100, table({{b(50), i(9000)}}));
    event(101, table({{b(51), k(4)}}));
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameRoundPreparing) << "a start without key 52 is nothing";
    // With keys 51 and 52 both there the start counts. It is reported as "start 4 12 0": the last
    // number is 0 because this event brings no time, unlike a buy reply for a running round.
    event(101, table({{b(51), k(4)}, {b(52), k(12)}}));
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameRoundRunning);
    EXPECT_EQ(room->getTotalBingo(), 4);
    EXPECT_EQ(room->getTotalPlayer(), 12);
    event(102, Hashtable());
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameInRoom);
    EXPECT_EQ(joined(listener.calls), "prepare 9000|start 4 12 0|finish");
}

// A finish that comes before this round's start belongs to the round before. Taking it would send
// the room back to kGameInRoom and lose the cards just bought.
TEST_F(BingoGameRoomEventTest, FinishBeforeTheStartLeavesBoughtCardsAlone) {
    for (auto state : {BingoGameRoom::kGameCardsBought, BingoGameRoom::kGameRoundPreparing}) {
        room->setState(state);
        event(102, Hashtable());
        EXPECT_EQ(room->getState(), state);
    }
}

TEST_F(BingoGameRoomEventTest, OnlyTheServerSendsRoundEvents) {
    room->setState(BingoGameRoom::kGameRoundRunning);
    // Neither 0, nor a player's number, nor another negative number passes for the server; only -1
    // does.
    for (int64_t sender : {int64_t(0), int64_t(3), int64_t(-2)}) {
        event(102, Hashtable(), sender);
        event(104, table({{b(52), k(2)}}), sender);
    }
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameRoundRunning);
    // Event 105 is looser: it is accepted from 0 and from -1, but not from player 7. Event 99
    // means nothing to the room even when the server sends it, so two reloads remain of the four
    // events.
    event(105, Hashtable(), 0);
    event(105, Hashtable(), -1);
    event(105, Hashtable(), 7);
    event(99, Hashtable(), -1);
    EXPECT_EQ(joined(listener.calls), "reload|reload");
}

TEST_F(BingoGameRoomEventTest, RoomTotalsReplaceOnlyWhatIsThere) {
    room->setState(BingoGameRoom::kGameInRoom);
    event(104, table({{b(51), k(6)}, {b(53), k(30)}, {b(52), k(10)}}));
    // The listener hears the event as it came, with 0 for the missing cards and -1 for the missing
    // bingos: "info 11 0 -1". The room's own totals keep 30 and 6 from the event before.
    event(104, table({{b(52), k(11)}}));
    EXPECT_EQ(joined(listener.calls), "info 10 30 6|info 11 0 -1");
    EXPECT_EQ(room->getTotalPlayer(), 11);
    EXPECT_EQ(room->getTotalCard(), 30);
    EXPECT_EQ(room->getTotalBingo(), 6);
}

// Key 51 is the bingos left after this win, 54 the winner's id in 64 bits, 58 the name as wide
// text, 59 the coins and 64 the trophies.
Hashtable winner(int64_t id, int16_t left, const wchar_t* name) {
    return table({{b(51), k(left)}, {b(55), k(2)}, {b(54), l(id)}, {b(58), s(name)}, {b(59), k(300)}, {b(64), k(1)}});
}

TEST_F(BingoGameRoomEventTest, BingoWinsAreReadUpToTheShorterOfCountAndArray) {
    room->setState(BingoGameRoom::kGameRoundRunning);
    event(103, table({{b(56), array<Hashtable>({winner(5, 3, L"Zoë"), winner(6, 2, L"Bo")})}, {b(57), k(2)}}));
    ASSERT_EQ(listener.winners.size(), 2u);
    EXPECT_EQ(listener.winners[0].winnerID, 5);
    // The wide name arrives as UTF-8: the one letter ë becomes the two bytes c3 ab.
    EXPECT_EQ(listener.winners[0].winnerName, "Zo\xc3\xab");
    EXPECT_EQ(listener.winners[0].numCoins, 300);
    EXPECT_EQ(listener.winners[0].numTrophy, 1);
    // The two winners carry 3 and 2 bingos left; they are taken in order, so the later one stands.
    EXPECT_EQ(room->getTotalBingo(), 2) << "the last winner's bingos left stay";

    listener.calls.clear();
    event(103, table({{b(56), array<Hashtable>({winner(7, 1, L"Al")})}, {b(57), k(4)}}));
    EXPECT_EQ(joined(listener.calls), "bingoWin 1") << "four announced, one there";
    listener.calls.clear();
    // Three events that reach nobody: a count of 0 beside a filled array, a count without an
    // array, and a complete win that comes while the room is still being joined.
    event(103, table({{b(56), array<Hashtable>({winner(7, 1, L"Al")})}, {b(57), k(0)}}));
    event(103, table({{b(57), k(1)}}));
    room->setState(BingoGameRoom::kGameJoiningRoom);
    event(103, table({{b(56), array<Hashtable>({winner(7, 1, L"Al")})}, {b(57), k(1)}}));
    EXPECT_TRUE(listener.calls.empty());
}

}  // namespace
}  // namespace nettest
