#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace servers::rt {

// The boost kinds a player owns and spends, as the consume operation counts them (eight, by id).
namespace boostkind {
constexpr int kKinds = 8;
constexpr int kInstantWin = 3;
constexpr int kElectric = 4;
constexpr int kBomb = 5;
constexpr int kDoublePayout = 6;
constexpr int kFreeDaub = 7;
}  // namespace boostkind

constexpr uint32_t kBlackoutMask = 0x1ffffffu;
constexpr uint32_t kFreeCellMask = 1u << 12;

// The thirteen winning patterns of a normal round: five rows, five columns, the four corners with
// the centre, the two diagonals.
const std::array<uint32_t, 13>& winningPatterns();

// Cells a boost of each kind may daub on one card without its number being called.
constexpr int kBombDaubs = 4;
constexpr int kElectricDaubs = 2;
constexpr int kFreeDaubDaubs = 1;

// What one player spent during one round (the consume operation), as the claim check reads it.
struct RoundBoosts {
    std::array<int, boostkind::kKinds> consumed{};

    // Cells on one card the boosts consumed so far may have daubed.
    int extraDaubs() const {
        return kBombDaubs * consumed[boostkind::kBomb] + kElectricDaubs * consumed[boostkind::kElectric] +
               kFreeDaubDaubs * consumed[boostkind::kFreeDaub];
    }
    bool instantWin() const { return consumed[boostkind::kInstantWin] > 0; }
    // Adds one consume request's counts.
    void add(const std::vector<uint8_t>& counts) {
        for (std::size_t k = 0; k < counts.size() && k < consumed.size(); ++k) consumed[k] += counts[k];
    }
};

// One claim as the server sees it.
struct ClaimFacts {
    const std::vector<uint8_t>* card = nullptr;  // 25 numbers row by row
    uint32_t specialMask = 0;                    // the card's special pattern (0: none)
    int winType = 0;                             // 0 a winning pattern of the round, 1 the special one
    bool blackout = false;
    const std::vector<uint8_t>* balls = nullptr;  // the round's order
    int ballsDue = 0;                             // balls due by the check's time (tolerance included)
    RoundBoosts boosts;
};

enum class ClaimVerdict { Complete, ByBoosts, ByInstantWin, Refused };

// Whether the claimed pattern lies within the called cells, the free centre and the cells the
// round's boosts may have daubed. Says nothing of the card's earlier wins or the round's state.
ClaimVerdict checkClaim(const ClaimFacts& facts);

// How many of the pattern's cells are neither called nor free.
int missingCells(uint32_t pattern, uint32_t marked);

// The extra balls an extension buys: the five balls of the order after the ones called (fewer
// when the order runs out).
std::vector<uint8_t> extraBallsAfter(const std::vector<uint8_t>& balls, int ballsCalled);

}  // namespace servers::rt
