/*
 * Holds a room's reward as a plain value object and makes deep copies of it, so that a copy's
 * collectionID or boosts can change without touching the source.
 */
#include "BingoGame/CollectionReward.h"

#include "App/Create.h"
#include "engine/Values.h"

CollectionReward* CollectionReward::create() { return created(new CollectionReward()); }

CollectionReward::~CollectionReward() = default;

void CollectionReward::setBoosts(engine::Array* boosts) { boosts_ = boosts; }

CollectionReward* CollectionReward::copy(const CollectionReward* source) {
    CollectionReward* reward = create();
    engine::Array* boosts = engine::Array::create();
    // A null source still gives a usable reward: type none, amounts 0, collectionID -1 and an
    // empty boosts array.
    if (!source) {
        reward->setBoosts(boosts);
        return reward;
    }
    reward->setRewardType(source->getRewardType());
    reward->setNumCoins(source->getNumCoins());
    reward->setNumDiamonds(source->getNumDiamonds());
    reward->setNumRuby(source->getNumRuby());
    reward->setBonusIncrease(source->getBonusIncrease());
    reward->setCollectionID(source->getCollectionID());
    if (engine::Array* from = source->getBoosts()) {
        for (engine::Object* object : *from) {
            auto* kind = dynamic_cast<engine::Integer*>(object);
            // Entries that are not engine integers are dropped, so the copy may hold fewer boosts.
            if (kind) boosts->addObject(engine::Integer::create(kind->getValue()));
        }
    }
    reward->setBoosts(boosts);
    return reward;
}
