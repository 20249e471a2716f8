// The round module's dealing and pattern rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <set>
#include <vector>

#include "servers/realtime/BingoClaims.h"
#include "servers/realtime/BingoRounds.h"

namespace {

using servers::rt::ballOrder;
using servers::rt::dealCard;
using servers::rt::holdsStandardPattern;
using servers::rt::markedCells;

// Cells run row by row, so cell % 5 is the column, and column c holds 15c + 1 to 15c + 15. Cell 7,
// for example, lies in column 2 and must carry 31 to 45.
TEST(BingoRounds, CardsDrawEachColumnFromItsFifteenWithoutRepeats) {
    for (uint64_t seed : {1u, 2u, 99u, 123456u}) {
        const std::vector<uint8_t> card = dealCard(seed);
        ASSERT_EQ(card.size(), 25u);
        EXPECT_EQ(std::set<uint8_t>(card.begin(), card.end()).size(), 25u);
        for (int cell = 0; cell < 25; ++cell) {
            const int column = cell % 5;
            EXPECT_GE(card[cell], 15 * column + 1) << seed;
            EXPECT_LE(card[cell], 15 * column + 15) << seed;
        }
        EXPECT_EQ(dealCard(seed), card) << "the same seed deals the same card";
    }
    EXPECT_NE(dealCard(1), dealCard(2));
}

TEST(BingoRounds, ARoundsCardsComeFromItsSeedWithGiftsAndPatternsFromTheFixtureSet) {
    using servers::rt::dealRoundCard;
    // Bit n of a mask stands for cell n. Besides 0, the set allows both diagonals, the middle row
    // with the middle column, the corners with the centre, and 0x1F, the top row passed in below
    // as the room's own pattern. A mask added to the dealer has to be added here too.
    const std::set<int32_t> fixtureMasks = {0, 0x1151151, 0x0427c84, 0x1100011 | (1 << 12), 0x1F};
    std::set<int32_t> masks;
    std::set<std::array<uint8_t, 4>> gifts;
    for (int index = 0; index < 40; ++index) {
        const servers::rt::DealtCard card = dealRoundCard(77, index, 0x1F);
        const servers::rt::DealtCard again = dealRoundCard(77, index, 0x1F);
        EXPECT_EQ(card.numbers, again.numbers);
        EXPECT_EQ(card.gifts, again.gifts);
        EXPECT_EQ(card.special, again.special);
        ASSERT_EQ(card.numbers.size(), 25u);
        EXPECT_EQ(std::set<uint8_t>(card.numbers.begin(), card.numbers.end()).size(), 25u);
        EXPECT_NE(card.numbers[12], 0) << "the centre still carries a number";
        EXPECT_EQ(fixtureMasks.count(card.special), 1u) << card.special;
        for (uint8_t g : card.gifts) EXPECT_LE(g, 1);
        masks.insert(card.special);
        gifts.insert(card.gifts);
    }
    EXPECT_TRUE(masks.count(0x1F)) << "some rows take the room's own pattern";
    // The seed is fixed, so these counts repeat from run to run, and a drop means the dealing
    // itself changed. Three is a floor against a dealer that ignores the index.
    EXPECT_GE(masks.size(), 3u);
    EXPECT_GE(gifts.size(), 3u);
    EXPECT_NE(dealRoundCard(77, 0, 0).numbers, dealRoundCard(78, 0, 0).numbers) << "another round, other cards";
    EXPECT_NE(dealRoundCard(77, 0, 0).numbers, dealRoundCard(77, 1, 0).numbers);
}

TEST(BingoRounds, SpoiledCardNumbers) {
    using servers::rt::CardFault;
    const std::vector<uint8_t> card = dealCard(3);
    EXPECT_EQ(servers::rt::malformedNumbers(card, CardFault::None), card);
    EXPECT_EQ(servers::rt::malformedNumbers(card, CardFault::TwentyFour).size(), 24u);
    EXPECT_EQ(servers::rt::malformedNumbers(card, CardFault::TwentySix).size(), 26u);
    // 76 is the first number past the 75 balls, so no call could ever mark this cell.
    EXPECT_EQ(servers::rt::malformedNumbers(card, CardFault::OutOfRange)[3], 76);
    const std::vector<uint8_t> repeated = servers::rt::malformedNumbers(card, CardFault::Repeated);
    // Cells 0 and 5 share the first column, so the copied number still fits its column's range and
    // only the repeat is wrong there.
    EXPECT_EQ(repeated[5], repeated[0]);
}

TEST(BingoRounds, TheBallOrderIsAPermutationFixedByTheSeed) {
    std::vector<uint8_t> balls = ballOrder(5);
    // Both comparisons have to come before the sort, which overwrites the dealt order in place.
    EXPECT_EQ(ballOrder(5), balls);
    EXPECT_NE(ballOrder(6), balls);
    std::sort(balls.begin(), balls.end());
    for (int n = 0; n < 75; ++n) EXPECT_EQ(balls[n], n + 1);
}

TEST(BingoRounds, StandardPatternsAndBlackout) {
    const uint32_t centre = 1u << 12;
    struct Case {
        const char* name;
        // Bit n is cell n: a row is five neighbouring bits, a column every fifth bit, and the
        // diagonals are bits 0, 6, 12, 18, 24 and 4, 8, 12, 16, 20. The centre is ORed in where a
        // pattern's own bits leave it out.
        uint32_t marked;
        bool normal, blackout;
    };
    const Case cases[] = {
        {"nothing but the centre", centre, false, false},
        {"top row", 0x1fu | centre, true, false},
        {"first column", 0x108421u | centre, true, false},
        {"middle row through the free centre", (0x1bu << 10) | centre, true, false},
        {"diagonal", 0x1041041u, true, false},
        {"anti-diagonal", 0x111110u, true, false},
        {"four of a row", 0x0fu | centre, false, false},
        {"whole card", 0x1ffffffu, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(holdsStandardPattern(c.marked, false), c.normal) << c.name;
        // The flag swaps the rule instead of adding one: with it set, a finished row no longer
        // counts and only the full 25 bits do.
        EXPECT_EQ(holdsStandardPattern(c.marked, true), c.blackout) << c.name;
    }
}

TEST(BingoRounds, MarkedCellsFollowTheBallsCalled) {
    const std::vector<uint8_t> card = dealCard(3);
    std::vector<uint8_t> balls(card.begin(), card.begin() + 5);  // the top row first
    for (uint8_t n = 1; n <= 75; ++n)
        if (std::find(balls.begin(), balls.end(), n) == balls.end()) balls.push_back(n);
    // Four balls leave cell 4 open and the fifth closes the row. No other line can interfere,
    // since the first five balls all lie in the top row.
    EXPECT_FALSE(holdsStandardPattern(markedCells(card, balls, 4), false));
    EXPECT_TRUE(holdsStandardPattern(markedCells(card, balls, 5), false));
    EXPECT_EQ(markedCells(card, balls, 0), 1u << 12);
    EXPECT_EQ(markedCells(card, balls, 75), 0x1ffffffu);
}

TEST(BingoRounds, EveryRoomOfTheDefaultTableHasASaneRound) {
    const servers::rt::RoundSettings settings;
    ASSERT_EQ(settings.rooms.size(), 20u);
    for (const auto& room : settings.rooms) {
        EXPECT_GE(room.ballIntervalMs, 3000);
        EXPECT_LE(room.minCoins, room.maxCoins);
        // This compares addresses, so room() must return the table's own entry, and the loop has
        // to take each room by reference.
        EXPECT_EQ(settings.room(room.level), &room);
    }
    EXPECT_EQ(settings.room(0), nullptr);
    EXPECT_EQ(settings.room(21), nullptr);
}

// A card numbered 1 to 25 row by row (the claim check does not mind the columns' ranges) and a
// ball order that calls the cells in the order given, then the rest.
struct ClaimFixture {
    std::vector<uint8_t> card;
    std::vector<uint8_t> balls;
    explicit ClaimFixture(const std::vector<int>& cellsFirst) {
        for (int n = 1; n <= 25; ++n) card.push_back(static_cast<uint8_t>(n));
        // Cell c carries the number c + 1, so this calls the cell. The cells given must differ,
        // because only the fill below looks for numbers already placed.
        for (int cell : cellsFirst) balls.push_back(static_cast<uint8_t>(cell + 1));
        for (uint8_t n = 1; n <= 75; ++n)
            if (std::find(balls.begin(), balls.end(), n) == balls.end()) balls.push_back(n);
    }
};

TEST(BingoClaims, ThePatternMustLieWithinTheCalledCellsTheCentreAndTheBoostsSpent) {
    using servers::rt::ClaimVerdict;
    // The top row (cells 0 to 4), then the middle column without its centre (2, 7, 17, 22).
    const ClaimFixture f({0, 1, 2, 3, 4, 7, 17, 22});
    struct Case {
        const char* name;
        // Counts from the front of the ball order. With 3 due, cells 0, 1 and 2 are called and the
        // top row lacks two, which an Electric covers; with 2 due it lacks three, and the Electric
        // needs a FreeDaub beside it.
        int ballsDue;
        int winType;
        uint32_t special;
        bool blackout;
        std::array<int, 8> consumed;
        ClaimVerdict verdict;
    };
    const std::array<int, 8> none{};
    const std::array<int, 8> oneBomb{0, 0, 0, 0, 0, 1, 0, 0};
    const std::array<int, 8> oneElectric{0, 0, 0, 0, 1, 0, 0, 0};
    const std::array<int, 8> electricAndFreeDaub{0, 0, 0, 0, 1, 0, 0, 1};
    const std::array<int, 8> instantWin{0, 0, 0, 1, 0, 0, 0, 0};
    // With only the top row called, cells 20 and 24 of this mask are missing: refused without a
    // boost, granted with a Bomb.
    const uint32_t corners = 0x1100011u | (1u << 12);
    // The blackout rows depend on the fixture's fill: after the eight given cells the rest follow
    // in rising order, so 24 balls leave just cell 24 open and the 25th closes the card.
    const Case cases[] = {
        {"the top row called", 5, 0, 0, false, none, ClaimVerdict::Complete},
        {"one ball short of the row", 4, 0, 0, false, none, ClaimVerdict::Refused},
        {"the middle column through the free centre", 8, 0, 0, false, none, ClaimVerdict::Complete},
        {"nothing called", 0, 0, 0, false, none, ClaimVerdict::Refused},
        {"four cells short, no boost", 1, 0, 0, false, none, ClaimVerdict::Refused},
        {"four cells short with a Bomb", 1, 0, 0, false, oneBomb, ClaimVerdict::ByBoosts},
        {"two short with an Electric", 3, 0, 0, false, oneElectric, ClaimVerdict::ByBoosts},
        {"three short with an Electric", 2, 0, 0, false, oneElectric, ClaimVerdict::Refused},
        {"three short with an Electric and a FreeDaub", 2, 0, 0, false, electricAndFreeDaub, ClaimVerdict::ByBoosts},
        {"nothing called with an InstantWin", 0, 0, 0, false, instantWin, ClaimVerdict::ByInstantWin},
        {"a row is no blackout", 8, 0, 0, true, none, ClaimVerdict::Refused},
        {"one number short of the whole card", 24, 0, 0, true, none, ClaimVerdict::Refused},
        {"the whole card in a blackout round", 25, 0, 0, true, none, ClaimVerdict::Complete},
        {"the special corners while only the top row is called", 5, 1, corners, false, none, ClaimVerdict::Refused},
        {"the special corners with a Bomb", 5, 1, corners, false, oneBomb, ClaimVerdict::ByBoosts},
        {"win type 1 on a card without a special pattern", 8, 1, 0, false, none, ClaimVerdict::Refused},
        {"an unknown win type", 8, 2, 0, false, none, ClaimVerdict::Refused},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no field carries over from the one before.
        servers::rt::ClaimFacts facts;
        facts.card = &f.card;
        facts.balls = &f.balls;
        facts.ballsDue = c.ballsDue;
        facts.winType = c.winType;
        facts.specialMask = c.special;
        facts.blackout = c.blackout;
        facts.boosts.consumed = c.consumed;
        EXPECT_EQ(servers::rt::checkClaim(facts), c.verdict) << c.name;
    }
    servers::rt::ClaimFacts shortCard;
    const std::vector<uint8_t> twenty(f.card.begin(), f.card.begin() + 20);
    shortCard.card = &twenty;
    shortCard.balls = &f.balls;
    // Every ball is due, so each of the 20 numbers is called and the refusal must come from the
    // card's length.
    shortCard.ballsDue = 75;
    EXPECT_EQ(servers::rt::checkClaim(shortCard), ClaimVerdict::Refused) << "a card of 20 numbers";
}

TEST(BingoClaims, TheThirteenPatternsAndTheExtraBalls) {
    // The five rows, the five columns, the four corners with the centre and the two diagonals, cells
    // numbered row by row from the top-left.
    auto maskOf = [](std::initializer_list<int> cells) {
        uint32_t m = 0;
        for (int c : cells) m |= 1u << c;
        return m;
    };
    const std::set<uint32_t> expected = {
        maskOf({0, 1, 2, 3, 4}),      maskOf({5, 6, 7, 8, 9}),      maskOf({10, 11, 12, 13, 14}),
        maskOf({15, 16, 17, 18, 19}), maskOf({20, 21, 22, 23, 24}), maskOf({0, 5, 10, 15, 20}),
        maskOf({1, 6, 11, 16, 21}),   maskOf({2, 7, 12, 17, 22}),   maskOf({3, 8, 13, 18, 23}),
        maskOf({4, 9, 14, 19, 24}),   maskOf({0, 4, 12, 20, 24}),   maskOf({0, 6, 12, 18, 24}),
        maskOf({4, 8, 12, 16, 20})};
    const auto& patterns = servers::rt::winningPatterns();
    EXPECT_EQ(std::set<uint32_t>(patterns.begin(), patterns.end()).size(), 13u);
    EXPECT_EQ(std::set<uint32_t>(patterns.begin(), patterns.end()), expected);
    // With nothing marked, each pattern lacks five cells, the centre included where it belongs to
    // the pattern. So missingCells does not grant the free centre by itself, and the marks handed
    // to it must carry bit 12.
    for (uint32_t p : patterns) EXPECT_EQ(servers::rt::missingCells(p, 0), 5) << std::hex << p;
    const std::vector<uint8_t> balls = ballOrder(9);
    // The count of balls already called is also the index of the next one: after 30 come positions
    // 30 to 34, after 72 only 72 to 74.
    EXPECT_EQ(servers::rt::extraBallsAfter(balls, 30), std::vector<uint8_t>(balls.begin() + 30, balls.begin() + 35));
    EXPECT_EQ(servers::rt::extraBallsAfter(balls, 72).size(), 3u) << "the order runs out";
    EXPECT_TRUE(servers::rt::extraBallsAfter(balls, 75).empty());
    // A negative count must still yield five balls and not reach in front of the order.
    EXPECT_EQ(servers::rt::extraBallsAfter(balls, -3).size(), 5u);
}

}  // namespace
