#pragma once

#include "UI/PopUpLayer.h"
#include "engine/RefPtr.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class Array;
class Layer;
class Sprite;
}  // namespace engine

class CollectionReward;

// "COLLECTIBLES": the collection rewards a find has just triggered, a page each (a two-line
// title by the reward's type, the collectibles concerned, a white box with what it pays). With
// several rewards the pages follow one another by themselves (each 2.6 s after the one before)
// and the close button shows with the last. The caller pays the rewards; the pop-up only shows
// them. It keeps the rewards it shows (retained) for its own life.
class CollectionRewardsPopUp : public PopUpLayer {
public:
    static CollectionRewardsPopUp* create(PopUpDelegate* delegate, engine::Array* rewards, int room, bool centred,
                                          bool dim);
    ~CollectionRewardsPopUp() override;

    virtual engine::Array* getCollectionRewards() const { return collectionRewards_; }
    // Retains the new array and releases the old one.
    virtual void setCollectionRewards(engine::Array* rewards) { collectionRewards_ = rewards; }

    void showRewardSound();
    void showCloseButton();

    // The title lines of a reward type; "" for another type.
    static const char* titleLine1(int type);
    static const char* titleLine2(int type);
    // The strip of a tier's collectibles (W x H slots, one per collectible of the tier); null for
    // a tier above 2, a room out of range or a tier without collectibles.
    static engine::Sprite* createCollectionSet(int room, float width, float height, int tier);

    // The pages, in order (each a layer of the button layer until its animation removes it).
    engine::Layer* getPage(unsigned index) const;

protected:
    CollectionRewardsPopUp() = default;
    using PopUpLayer::initWithInfo;
    bool initWithInfo(PopUpDelegate* delegate, engine::Array* rewards, int room, bool centred, bool dim);

private:
    void setupTitleMessage(int type, engine::Layer* page);
    void setupRewards(CollectionReward* reward, engine::Layer* page);
    void setupCollection(int type, int collectionID, engine::Layer* page);
    void setupDecor();

    engine::RefPtr<engine::Array> collectionRewards_;
    engine::RefPtr<engine::Array> pages_;
    int roomID_ = 0;
    engine::SpriteSheetUse hudSheet_;
    engine::SpriteSheetUse roomSheet_;  // unloaded when the pop-up goes
};
