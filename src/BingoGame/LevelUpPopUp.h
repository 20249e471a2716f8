#pragma once

#include "UI/PopUpLayer.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine
class StatsBar;

// The celebration of a new level: "LEVEL" with the number, the level's coin and diamond rewards
// and, when the level unlocks a magic boost, that boost with the number granted with it. The
// rewards come from the level table and were granted by the server; the pop-up only shows them.
// Opened by the result screen with animateToStats, the rewards fly into the screen's stat bars
// and the bars count them; opened elsewhere (centred, dimmed) nothing moves. No default button:
// the close button reports closeButtonPressed. Main thread only.
class LevelUpPopUp : public PopUpLayer {
public:
    // Null when the pop-up cannot be built.
    static LevelUpPopUp* create(PopUpDelegate* delegate, int level, bool animateToStats, bool centred, bool dimmed);
    ~LevelUpPopUp() override;

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(PopUpDelegate* delegate, int level, bool animateToStats, bool centred, bool dimmed);

    int getLevel() const { return level_; }
    bool getAnimateToStats() const { return animateToStats_; }
    // The kind of boost the level unlocks, or -1 when it unlocks none.
    int getUnlockedBoost() const { return unlockedBoost_; }

    // The flights' call-backs: the amount rides in the data.
    void addToCoinBar(engine::Node* node, void* amount);
    void addToDiamondBar(engine::Node* node, void* amount);
    void addToMagicBoostBar(engine::Node* node, void* amount);

protected:
    LevelUpPopUp();

    void showLevel();
    // True when a boost is shown.
    bool showUnlockBoost();
    void showRewards(bool withBoost);

private:
    // Adds the icon and its flying copy at (x, 0) and "+amount" beside it; the copy flies to the
    // bar with animateToStats.
    void showRewardItem(const char* frame, int amount, float x, float delay, StatsBar* bar,
                        void (LevelUpPopUp::*addToBar)(engine::Node*, void*));
    // Flies `copy` into the bar's icon after `delay` and adds the amount as it arrives; an amount
    // of 0 is added at once and nothing flies.
    void flyToBar(engine::Node* copy, int amount, float delay, StatsBar* bar,
                  void (LevelUpPopUp::*addToBar)(engine::Node*, void*));

    int level_ = 0;
    bool animateToStats_ = false;
    int unlockedBoost_ = -1;
    engine::SpriteSheetUse hudSheet_;
};
