#pragma once

#include "engine/Array.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

// The kinds of a room's collection rewards: a set of each tier, three of one collectible, and
// the whole collection. The room table's keys name them "t1", "t2", "t3", "same3", "complete".
enum _CollectionRewardType {
    kCollectionRewardNone = -1,
    kCollectionRewardT1 = 0,
    kCollectionRewardT2 = 1,
    kCollectionRewardT3 = 2,
    kCollectionRewardSame3 = 3,
    kCollectionRewardComplete = 4,
};

// One collection reward of a room: coins, diamonds, rubies, boosts (an array of engine integers,
// one boost kind per boost given) and the raise of the daily bonus.
class CollectionReward : public engine::Object {
public:
    static CollectionReward* create();
    // A new reward with the source's numbers and a new boosts array of new integers of the same
    // values (an empty array when the source has none).
    static CollectionReward* copy(const CollectionReward* source);
    ~CollectionReward() override;

    virtual int getRewardType() const { return rewardType_; }
    virtual void setRewardType(int type) { rewardType_ = type; }
    virtual int getNumCoins() const { return numCoins_; }
    virtual void setNumCoins(int coins) { numCoins_ = coins; }
    virtual int getNumDiamonds() const { return numDiamonds_; }
    virtual void setNumDiamonds(int diamonds) { numDiamonds_ = diamonds; }
    virtual int getNumRuby() const { return numRuby_; }
    virtual void setNumRuby(int rubies) { numRuby_ = rubies; }
    virtual engine::Array* getBoosts() const { return boosts_; }
    // Retains the new array and releases the old one.
    virtual void setBoosts(engine::Array* boosts);
    virtual int getBonusIncrease() const { return bonusIncrease_; }
    virtual void setBonusIncrease(int increase) { bonusIncrease_ = increase; }
    virtual int getCollectionID() const { return collectionID_; }
    virtual void setCollectionID(int id) { collectionID_ = id; }

private:
    CollectionReward() = default;

    int rewardType_ = kCollectionRewardNone;
    int numCoins_ = 0;
    int numDiamonds_ = 0;
    int numRuby_ = 0;
    engine::RefPtr<engine::Array> boosts_;
    int bonusIncrease_ = 0;
    int collectionID_ = -1;
};
