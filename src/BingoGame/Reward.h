#pragma once

#include "BingoGame/RewardType.h"
#include "UI/SpriteWithInheritOpacity.h"
#include "engine/RefPtr.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class CallFuncN;
class CallFuncND;
class Node;
}  // namespace engine

class MagicBoost;

// The icon of one kind of reward (coins, diamonds, experience, boosts, rubies, scissors, spins,
// collectibles, magic eggs, reward boxes), optionally with its amount ("x%d") beside, below or at
// the lower right of it, and the payout effect of ten icons flying to a counter. Fading the icon
// fades its label and extra sprites. The icon also carries values for the screen that holds it:
// the amount, the type, a destination, a counter-update action and, for the boost rewards, a
// boost of that kind. Main thread only.
class Reward : public SpriteWithInheritOpacity {
public:
    static constexpr int kExtraSpriteTag = 1;
    static constexpr int kAmountLabelTag = 2;
    static constexpr float kIconScale = 0.65f;

    // The icon of the type, scaled 0.65, with the amount label when amount > 0 (scaled 2.7 when
    // large, else 1.7); autoreleased. Null for a type outside 1 to 16 or a missing picture.
    static Reward* createReward(_RewardType type, int amount, _RewardDisplayType display, bool large);
    static Reward* createReward(int type, int amount, int display, bool large) {
        return createReward(static_cast<_RewardType>(type), amount, static_cast<_RewardDisplayType>(display), large);
    }
    // A plain icon on any sprite frame; null for a null name or a missing frame.
    static Reward* createWithSpriteFrameName(const char* name);

    // Ten label-less icons of the type leave `start` for `target` 0.06 s apart, the first after
    // `delay`, each fading in at once and out over its 0.33 s flight, added to parent at zOrder.
    // Each of the first nine sounds "Audio/Effects/scoreUpdate" as it arrives; the tenth runs
    // `callback` (may be null) with itself. The flag is not looked at.
    static void animateFlyToPos(engine::Node* parent, _RewardType type, const engine::Point& start,
                                const engine::Point& target, bool flag, int zOrder, float delay,
                                engine::CallFuncN* callback);

    ~Reward() override;

    using SpriteWithInheritOpacity::initWithSpriteFrameName;
    bool initWithSpriteFrameName(const std::string& name) override;

    virtual int getRewardNum() const { return rewardNum_; }
    virtual void setRewardNum(int num) { rewardNum_ = num; }
    virtual const engine::Point& getFlyToPos() const { return flyToPos_; }
    virtual void setFlyToPos(const engine::Point& pos) { flyToPos_ = pos; }
    virtual _RewardType getRewardTypeNum() const { return rewardTypeNum_; }
    virtual void setRewardTypeNum(_RewardType type) { rewardTypeNum_ = type; }
    // Retained; the old one is released.
    virtual engine::CallFuncND* getUpdateStatCallBack() const { return updateStatCallBack_.get(); }
    virtual void setUpdateStatCallBack(engine::CallFuncND* callback);
    // For the boost types 8 to 12, a boost of that kind (retained); null otherwise.
    virtual MagicBoost* getMagicBoost() const { return magicBoost_.get(); }
    virtual void setMagicBoost(MagicBoost* boost);

    // Plays "Audio/Effects/scoreUpdate".
    void _claimBonusSound();

protected:
    Reward();

private:
    int rewardNum_ = 0;
    engine::Point flyToPos_;
    _RewardType rewardTypeNum_ = static_cast<_RewardType>(0);
    engine::RefPtr<engine::CallFuncND> updateStatCallBack_;
    engine::RefPtr<MagicBoost> magicBoost_;
    engine::SpriteSheetUse hudSheet_;
    engine::SpriteSheetUse commonSheet_;
};
