#pragma once

#include "UI/PopUpLayer.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class Node;
}  // namespace engine

class EventStages;
class LabelWithStroke;
class RewardsPopUpDelegate;

// "TROPHY": the trophies a round earned in the trophy event. The trophy drops onto its base with
// the count ("x %d"), the split between rank and special-pattern trophies shows when any of the
// latter were earned, and the event's stage bar counts the new trophies in. When they complete a
// stage the milestone goes to attribution and, on closing, the stage-completed pop-up takes over
// with this pop-up's tag (the owner then hears from that pop-up). Otherwise, and also when the
// stage-completed pop-up cannot be made or this pop-up was never shown on a parent, closing tells
// the owner closeButtonPressed with this pop-up, so the owner's chain goes on. Once the player's
// trophies lie beyond the first stage of a live event, the player's event-reward claim time is
// set to the event's end. The pop-up is its own pop-up delegate. Main thread only.
class TrophyRewardsPopUp : public PopUpLayer, public PopUpDelegate {
public:
    // The owner, the trophies earned by rank, those earned by special patterns, and the player's
    // event trophies before this round. Null when the pop-up cannot be built.
    static TrophyRewardsPopUp* create(RewardsPopUpDelegate* owner, int rankTrophies, int specialTrophies,
                                      int trophiesBefore);
    ~TrophyRewardsPopUp() override;

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(RewardsPopUpDelegate* owner, int rankTrophies, int specialTrophies, int trophiesBefore);

    void constructTrophy(int total);
    void constructTitle();
    void constructEventOverview(int total, int trophiesBefore);
    void constructTrophyBreakDown(int rankTrophies, int specialTrophies);

    // The base show, then the parent is remembered for the stage-completed pop-up.
    using PopUpLayer::show;
    void show(engine::Node* parent, _PopUpZOrderPriority priority) override;

    // As its own delegate, after the base close: the stage-completed pop-up or the owner.
    using PopUpDelegate::button2Pressed;
    using PopUpDelegate::buttonPressed;
    using PopUpLayer::button2Pressed;
    using PopUpLayer::buttonPressed;
    void closeButtonPressed(PopUpLayer* popUp) override;

    // The stage completed by this round's trophies, 0 when none.
    int getCompletedStage() const { return completedStage_; }
    engine::Node* getParentNode() const { return parentNode_; }
    // The count label ("x %d") and the stage bar; null when not made.
    LabelWithStroke* getCountLabel() const { return countLabel_; }
    EventStages* getStageBar() const { return stageBar_; }

protected:
    TrophyRewardsPopUp();

private:
    RewardsPopUpDelegate* rewardsDelegate_ = nullptr;  // not retained
    engine::Node* parentNode_ = nullptr;               // not retained
    int completedStage_ = 0;
    LabelWithStroke* countLabel_ = nullptr;  // a child of the button layer
    EventStages* stageBar_ = nullptr;        // a child of the button layer
    engine::SpriteSheetUse commonSheet_;
    engine::SpriteSheetUse hudSheet_;
};
