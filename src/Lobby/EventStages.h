#pragma once

#include "engine/Sprite.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class Node;
}  // namespace engine

class LabelWithStroke;

// The trophy event's stage bar: a bar from the first to the last stage's threshold with a marker
// at the player's trophies, a mark per stage, the counter ("%d/%d" towards the current stage's
// threshold) and the stage's reward. Its four parts (rewards, info, stars, background) are
// containers a caller may hide. Made from its layout document "BingoGame/EventStages.ccbi".
class EventStages : public engine::Sprite {
public:
    EventStages() = default;

    // The bar for that many event trophies, from the layout document; null when the document
    // cannot be loaded or the configuration has no event stages.
    static EventStages* createStages(int trophies);

    // After `delay`, counts `count` trophies in, a step each 0.017 s (at least one trophy a step,
    // about a second in all): the counter steps up, the marker moves, and a stage whose threshold
    // is crossed shows as completed.
    void animateAddTrophy(int count, float delay);

    engine::Node* getRewardsContainer() const { return rewardsContainer_; }
    engine::Node* getInfoContainer() const { return infoContainer_; }
    engine::Node* getStarsContainer() const { return starsContainer_; }
    engine::Node* getBackgroundContainer() const { return backgroundContainer_; }

    // The trophies the bar shows now (after the count-in once it ran), and the stages the
    // count-in has completed so far.
    int getTrophies() const { return trophies_; }
    int getStagesCompleted() const { return stagesCompleted_; }
    // The counter ("%d/%d"), or null.
    LabelWithStroke* getCounter() const { return counter_; }

private:
    void setupStages(int trophies);
    void showCount();
    void countStep(float dt);

    engine::Node* rewardsContainer_ = nullptr;     // a child
    engine::Node* infoContainer_ = nullptr;        // a child
    engine::Node* starsContainer_ = nullptr;       // a child
    engine::Node* backgroundContainer_ = nullptr;  // a child
    engine::Sprite* fill_ = nullptr;               // a child
    engine::Sprite* marker_ = nullptr;             // a child
    LabelWithStroke* counter_ = nullptr;           // a child
    int trophies_ = 0;
    int countTarget_ = 0;
    int countStepSize_ = 1;
    int stagesCompleted_ = 0;
    engine::SpriteSheetUse commonSheet_;
    engine::SpriteSheetUse hudSheet_;
};
