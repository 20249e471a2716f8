#include "BingoGame/CollectionReward.h"

CollectionReward* CollectionReward::create() {
    CollectionReward* reward = new CollectionReward();
    reward->autorelease();
    return reward;
}

CollectionReward::~CollectionReward() {
    if (boosts_) boosts_->release();
}

void CollectionReward::setBoosts(engine::Array* boosts) {
    if (boosts == boosts_) return;
    if (boosts) boosts->retain();
    if (boosts_) boosts_->release();
    boosts_ = boosts;
}
