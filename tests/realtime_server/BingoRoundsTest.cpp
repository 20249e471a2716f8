// The round module's dealing and pattern rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "servers/realtime/BingoRounds.h"

namespace {

using servers::rt::ballOrder;
using servers::rt::dealCard;
using servers::rt::holdsStandardPattern;
using servers::rt::markedCells;

TEST(BingoRounds, CardsDrawEachColumnFromItsFifteenWithoutRepeats) {
    for (uint64_t seed : {1u, 2u, 99u, 123456u}) {
        const std::vector<uint8_t> card = dealCard(seed);
        ASSERT_EQ(card.size(), 25u);
        EXPECT_EQ(std::set<uint8_t>(card.begin(), card.end()).size(), 25u);
        for (int cell = 0; cell < 25; ++cell) {
            // Cells run row by row, so cell % 5 is the column: cell 12 is in column 2 and must
            // hold 31 to 45. The centre is checked like the rest, so it carries a number too.
            const int column = cell % 5;
            EXPECT_GE(card[cell], 15 * column + 1) << seed;
            EXPECT_LE(card[cell], 15 * column + 15) << seed;
        }
        EXPECT_EQ(dealCard(seed), card) << "the same seed deals the same card";
    }
    EXPECT_NE(dealCard(1), dealCard(2));
}

TEST(BingoRounds, TheBallOrderIsAPermutationFixedByTheSeed) {
    std::vector<uint8_t> balls = ballOrder(5);
    EXPECT_EQ(ballOrder(5), balls);
    EXPECT_NE(ballOrder(6), balls);
    // Sorting destroys the dealt order, so the seed comparisons have to come first. Once sorted,
    // index n must hold n + 1, which a repeated or skipped number would break.
    std::sort(balls.begin(), balls.end());
    for (int n = 0; n < 75; ++n) EXPECT_EQ(balls[n], n + 1);
}

TEST(BingoRounds, StandardPatternsAndBlackout) {
    // Bit r * 5 + c stands for row r, column c, so the centre is bit 2 * 5 + 2 = 12.
    const uint32_t centre = 1u << 12;
    struct Case {
        const char* name;
        uint32_t marked;
        bool normal, blackout;
    };
    // The two diagonals already contain bit 12; the other partial masks add the centre, as a real
    // card has it marked from the start.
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
        EXPECT_EQ(holdsStandardPattern(c.marked, true), c.blackout) << c.name;
    }
}

TEST(BingoRounds, MarkedCellsFollowTheBallsCalled) {
    const std::vector<uint8_t> card = dealCard(3);
    // Cells 0 to 4 lead the call order, so four balls leave the row one short and the fifth
    // completes it.
    std::vector<uint8_t> balls(card.begin(), card.begin() + 5);  // the top row first
    for (uint8_t n = 1; n <= 75; ++n)
        if (std::find(balls.begin(), balls.end(), n) == balls.end()) balls.push_back(n);
    EXPECT_FALSE(holdsStandardPattern(markedCells(card, balls, 4), false));
    EXPECT_TRUE(holdsStandardPattern(markedCells(card, balls, 5), false));
    // With no ball called, the free centre is still marked.
    EXPECT_EQ(markedCells(card, balls, 0), 1u << 12);
    EXPECT_EQ(markedCells(card, balls, 75), 0x1ffffffu);
}

TEST(BingoRounds, EveryRoomOfTheDefaultTableHasASaneRound) {
    const servers::rt::RoundSettings settings;
    ASSERT_EQ(settings.rooms.size(), 20u);
    for (const auto& room : settings.rooms) {
        EXPECT_GE(room.ballIntervalMs, 3000);
        EXPECT_LE(room.minCoins, room.maxCoins);
        // Compares addresses, so the loop must bind by reference; two rooms sharing a level would
        // also fail here.
        EXPECT_EQ(settings.room(room.level), &room);
    }
    EXPECT_EQ(settings.room(0), nullptr);
    EXPECT_EQ(settings.room(21), nullptr);
}

}  // namespace
