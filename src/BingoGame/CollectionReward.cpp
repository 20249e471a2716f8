#include "BingoGame/CollectionReward.h"

CollectionReward* CollectionReward::create() {
    CollectionReward* reward = new CollectionReward();
    reward->autorelease();
    return reward;
}

CollectionReward::~CollectionReward() = default;

void CollectionReward::setBoosts(engine::Array* boosts) {
    boosts_ = boosts;
}
