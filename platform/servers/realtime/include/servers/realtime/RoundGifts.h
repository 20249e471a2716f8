#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace servers::rt {

// The gift boosts a card is dealt with, in the card record's order.
namespace gift {
constexpr int kDiamonds = 0;
constexpr int kCoins = 1;
constexpr int kEggs = 2;
constexpr int kScissors = 3;
constexpr int kKinds = 4;
}  // namespace gift

// The kinds counted by the consume operation that pay a prize when collected on a card.
namespace prizekind {
constexpr int kDiamond = 0;
constexpr int kCoin = 1;
constexpr int kMagicEgg = 2;
constexpr int kKinds = 8;
}  // namespace prizekind

// What a room pays for a collected boost.
struct BoostPrizes {
    int coinsPerBoost = 0;
    int diamondsPerBoost = 0;
};

// What the configuration puts in a magic egg: each currency at most once, and at most
// min(maxItems, 3) items in all.
struct EggRules {
    int coinsPerItem = 0;
    int diamondsPerItem = 0;
    int xpPerItem = 0;
    int maxItems = 3;

    int items() const;
};

// The most a number of opened eggs can hold: the egg's draws are the client's, so the server
// bounds what it grants by what any egg of the rules could hold.
struct EggBound {
    int64_t coins = 0, diamonds = 0, xp = 0, boosts = 0, collectibles = 0;
};
EggBound eggBound(const EggRules& rules, int64_t eggs);

// One player's round as the prize checks need it: the gifts dealt with each card and the boosts
// the player consumed (the consume operation, each spent boost landing on every card).
class RoundGifts {
public:
    // One card dealt with its gift counts.
    void dealt(const std::array<uint8_t, gift::kKinds>& gifts);
    // One accepted consume request: counts by kind 0 to 7 (more entries are ignored).
    void consumed(const std::vector<uint8_t>& counts);

    int cards() const { return cards_; }
    int64_t giftsDealt(int kind) const { return kind >= 0 && kind < gift::kKinds ? gifts_[kind] : 0; }
    int64_t boostsConsumed(int kind) const { return kind >= 0 && kind < prizekind::kKinds ? consumed_[kind] : 0; }

    // Coins and diamonds the cards can have paid: (gifts of the kind + boosts of the kind x cards)
    // x the room's amount per boost.
    int64_t maxCoinsCollected(const BoostPrizes& prizes) const;
    int64_t maxDiamondsCollected(const BoostPrizes& prizes) const;
    // Scissors come only as gifts.
    int64_t maxScissorsCollected() const { return gifts_[gift::kScissors]; }
    // Eggs earned: egg gifts + egg boosts x cards + the eggs of the approved payouts.
    int64_t maxEggsEarned(int64_t payoutEggs) const;

private:
    int cards_ = 0;
    std::array<int64_t, gift::kKinds> gifts_{};
    std::array<int64_t, prizekind::kKinds> consumed_{};
};

}  // namespace servers::rt
