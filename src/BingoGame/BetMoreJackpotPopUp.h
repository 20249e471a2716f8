#pragma once

#include "UI/PopUpLayer.h"
#include "engine/RefPtr.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class Array;
}  // namespace engine

class RewardsPopUpDelegate;

// The legend jackpot after a round of eight bingos on eight cards at the highest bet: the jackpot
// sound, the message under a light wheel, the rubies of the jackpot (the legend jackpot times the
// room's card cost) and one new Super Rare collectible of the room, revealed, with whatever
// collection rewards it completes.
//
// The rubies come with the round's rewards from the realtime server: they are only shown, logged
// and reported here (eventRewardsClaimed after 0.5 s), never paid. The Super Rare is added to the
// collection here, and the collection rewards it triggers are claimed once through the owner's
// claimGameReward. A room without a Super Rare left gets no collectible: no find is sent and
// nothing is revealed, the rubies still show. The close button shows once the reveal is over (and
// after the collection-rewards pop-up's page when rewards were triggered); it tells the owner
// closeButtonPressed as every pop-up does. Without an owner nothing is claimed or reported.
//
// The pop-up is also the collection-rewards pop-up's owner and hears nothing from it. Main thread
// only.
class BetMoreJackpotPopUp : public PopUpLayer, public PopUpDelegate {
public:
    // Null for a room id of 0 or less, or when the pop-up cannot be built.
    static BetMoreJackpotPopUp* create(RewardsPopUpDelegate* delegate, int roomId);
    ~BetMoreJackpotPopUp() override;

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(RewardsPopUpDelegate* delegate, int roomId);

    int getRoomId() const { return roomId_; }
    // The rubies shown; 0 when no room has the id.
    int getJackpotAmount() const { return jackpotAmount_; }
    // The Super Rare found ([index]), or null when the room had none to give.
    engine::Array* getNewCollectibles() const { return newCollectibles_.get(); }
    // The collection rewards the find completed (CollectionReward), or null.
    engine::Array* getTriggeredRewards() const { return triggeredRewards_.get(); }
    // The time the reveal takes from the pop-up's set-up; 0 without a collectible.
    float getRevealTime() const { return revealTime_; }

    // The pop-up's own delegate operations (as the collection-rewards pop-up's owner): nothing.
    using PopUpDelegate::button2Pressed;
    using PopUpDelegate::buttonPressed;
    using PopUpLayer::button2Pressed;
    using PopUpLayer::buttonPressed;

protected:
    BetMoreJackpotPopUp();

private:
    void showMessage();
    void showRewardsBox();
    void addSuperRare();
    void showReveal();
    void reportJackpot();
    void showCollectionRewards();
    void reportCollectionRewards();
    void showCloseButton();
    void collectionsAdded(engine::Node* sender, void* data);

    RewardsPopUpDelegate* rewardsDelegate_ = nullptr;  // not retained
    engine::RefPtr<engine::Array> triggeredRewards_;
    engine::RefPtr<engine::Array> newCollectibles_;
    int roomId_ = -1;
    int jackpotAmount_ = 0;
    float revealTime_ = 0;
    engine::SpriteSheetUse common2Sheet_;
    engine::SpriteSheetUse hudSheet_;
};
