// The rounds' claim rules: which claimed patterns the balls due and the boosts spent can explain.
#include "servers/realtime/BingoClaims.h"

#include <algorithm>
#include <bitset>

#include "servers/realtime/BingoRounds.h"

namespace servers::rt {

// Each pattern is a bit mask over the card's cells, and a claim is judged by how many cells of the
// nearest candidate pattern are still unmarked. Malformed facts are refused before the boosts are
// looked at, so not even an instant win rescues them.
const std::array<uint32_t, 13>& winningPatterns() {
    static const std::array<uint32_t, 13> patterns = {
        0x1fu,      0x3e0u,    0x7c00u,   0xf8000u,  0x1f00000u,  // rows
        0x108421u,  0x210842u, 0x421084u, 0x842108u, 0x1084210u,  // columns
        0x1101011u,                                               // the corners and the centre
        0x1041041u, 0x111110u,                                    // the diagonals
    };
    return patterns;
}

// With pattern 0x1f and marked 0x7 the bits left are 0x18, so two cells are missing.
int missingCells(uint32_t pattern, uint32_t marked) {
    return static_cast<int>(std::bitset<32>(pattern & kBlackoutMask & ~marked).count());
}

ClaimVerdict checkClaim(const ClaimFacts& facts) {
    if (!facts.card || !facts.balls || facts.card->size() != 25) return ClaimVerdict::Refused;
    if (facts.winType != 0 && facts.winType != 1) return ClaimVerdict::Refused;
    if (facts.winType == 1 && (facts.specialMask & kBlackoutMask) == 0) return ClaimVerdict::Refused;
    if (facts.boosts.instantWin()) return ClaimVerdict::ByInstantWin;

    const uint32_t marked = markedCells(*facts.card, *facts.balls, facts.ballsDue) | kFreeCellMask;
    std::vector<uint32_t> candidates;
    // A special claim is measured against the card's own pattern alone, even in a blackout room.
    if (facts.winType == 1)
        candidates.push_back(facts.specialMask & kBlackoutMask);
    else if (facts.blackout)
        candidates.push_back(kBlackoutMask);
    else
        candidates.assign(winningPatterns().begin(), winningPatterns().end());

    // 26 is more than a 25-number card can miss, so the first candidate always replaces it.
    int fewest = 26;
    for (uint32_t pattern : candidates) fewest = std::min(fewest, missingCells(pattern, marked));
    if (fewest == 0) return ClaimVerdict::Complete;
    if (fewest <= facts.boosts.extraDaubs()) return ClaimVerdict::ByBoosts;
    return ClaimVerdict::Refused;
}

// Yields at most five balls, fewer near the end: with 73 of 75 called only the last two remain,
// and with 75 none.
std::vector<uint8_t> extraBallsAfter(const std::vector<uint8_t>& balls, int ballsCalled) {
    const size_t from = static_cast<size_t>(std::clamp<int>(ballsCalled, 0, static_cast<int>(balls.size())));
    const size_t to = std::min(balls.size(), from + 5);
    return std::vector<uint8_t>(balls.begin() + static_cast<std::ptrdiff_t>(from),
                                balls.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace servers::rt
