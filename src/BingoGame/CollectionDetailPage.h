#pragma once

#include "BingoGame/CollectionConfig.h"
#include "UI/PopUpLayer.h"
#include "engine/Sprite.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class Label;
}  // namespace engine

// One room's collection page: for each tier its collectibles (a column each, with the name and
// a count badge; missing ones as dark silhouettes), for each of the five collection rewards
// what it pays, and the progress of distinct collectibles owned. Made by its layout loader from
// "BingoGame/CollectionDetailPage.ccbi"; its parts are found by tag paths from the page:
//   2 > 2 full-collection rewards, 2 > 10 > 1 progress fill, 2 > 10 > 2 progress text,
//   3/4/5 > 1 the Common/Rare/Super Rare collectibles, 3/4/5 > 2 their set rewards,
//   6 > 2 three-of-a-kind rewards.
class CollectionDetailPage : public engine::Sprite {
public:
    CollectionDetailPage() = default;

    // Fills the page for a room; nothing for a room out of range.
    void loadRoomAssets(int room);
    // The fillers; a null container is skipped.
    void setupCollectibles(engine::Sprite* container, int room, _TierID tier);
    void setupRewards(engine::Sprite* container, int room, int rewardType);
    void setupProgressBar(int room);

    engine::Sprite* getCompleteSetRewardsContainer() const { return part(2, 2); }
    engine::Sprite* getCommonRewardsContainer() const { return part(3, 2); }
    engine::Sprite* getRareRewardsContainer() const { return part(4, 2); }
    engine::Sprite* getSuperRareRewardsContainer() const { return part(5, 2); }
    engine::Sprite* getSame3RewardsContainer() const { return part(6, 2); }
    engine::Sprite* getCommonCollectibleContainer() const { return part(3, 1); }
    engine::Sprite* getRareCollectibleContainer() const { return part(4, 1); }
    engine::Sprite* getSuperRareCollectibleContainer() const { return part(5, 1); }
    engine::Node* getProgressBarFill() const;
    engine::Label* getProgressText() const;

private:
    engine::Sprite* part(int section, int tag) const;
};

// "COLLECTIBLES": a room's collection page, scrolled vertically inside the pop-up, its top first.
// Built complete when created; it does not refresh while open.
class CollectionPopUp : public PopUpLayer {
public:
    // Null when the page's layout document cannot be loaded.
    static CollectionPopUp* create(int room, PopUpDelegate* delegate);
    ~CollectionPopUp() override;

    CollectionDetailPage* getPage() const { return page_; }

protected:
    CollectionPopUp();
    using PopUpLayer::initWithInfo;
    bool initWithInfo(int room, PopUpDelegate* delegate);

private:
    CollectionDetailPage* page_ = nullptr;  // the scroll view's content
    engine::SpriteSheetUse hudSheet_;
    engine::SpriteSheetUse purchaseSheet_;  // unloaded when the pop-up goes
};
