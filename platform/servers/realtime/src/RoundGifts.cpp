// What a player's cards can have paid in a round: the bounds of the reward and egg claims.
#include "servers/realtime/RoundGifts.h"

#include <algorithm>

namespace servers::rt {

// Works out the most that a player's cards and opened eggs can have yielded, for capping what a
// client claims. dealt and consumed add up gifts and prizes during the round, and the max methods
// turn these tallies into limits. eggBound needs no tally, only the rules and a number of eggs.
int EggRules::items() const { return std::clamp(maxItems, 0, 3); }

EggBound eggBound(const EggRules& rules, int64_t eggs) {
    EggBound bound;
    if (eggs <= 0) return bound;
    const int64_t items = rules.items();
    if (items == 0) return bound;
    bound.coins = eggs * std::max(0, rules.coinsPerItem);
    bound.diamonds = eggs * std::max(0, rules.diamondsPerItem);
    bound.xp = eggs * std::max(0, rules.xpPerItem);
    bound.boosts = eggs * items;
    bound.collectibles = eggs;
    return bound;
}

void RoundGifts::dealt(const std::array<uint8_t, gift::kKinds>& gifts) {
    ++cards_;
    for (int k = 0; k < gift::kKinds; ++k) gifts_[k] += gifts[k];
}

void RoundGifts::consumed(const std::vector<uint8_t>& counts) {
    for (size_t k = 0; k < counts.size() && k < consumed_.size(); ++k) consumed_[k] += counts[k];
}

int64_t RoundGifts::maxCoinsCollected(const BoostPrizes& prizes) const {
    // Each consumed prize counts once per card: 3 gifts, 2 prizes and 4 cards at 5 coins allow (3
    // + 2 * 4) * 5 = 55.
    return (gifts_[gift::kCoins] + consumed_[prizekind::kCoin] * cards_) * std::max(0, prizes.coinsPerBoost);
}

int64_t RoundGifts::maxDiamondsCollected(const BoostPrizes& prizes) const {
    return (gifts_[gift::kDiamonds] + consumed_[prizekind::kDiamond] * cards_) * std::max(0, prizes.diamondsPerBoost);
}

int64_t RoundGifts::maxEggsEarned(int64_t payoutEggs) const {
    return gifts_[gift::kEggs] + consumed_[prizekind::kMagicEgg] * cards_ + std::max<int64_t>(0, payoutEggs);
}

}  // namespace servers::rt
