#pragma once

#include "engine/Sprite.h"

namespace engine {
class Node;
}  // namespace engine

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

    // After `delay`, counts `count` trophies in: the counter steps up, the marker moves, and a
    // stage whose threshold is crossed shows as completed.
    void animateAddTrophy(int count, float delay);

    engine::Node* getRewardsContainer() const { return rewardsContainer_; }
    engine::Node* getInfoContainer() const { return infoContainer_; }
    engine::Node* getStarsContainer() const { return starsContainer_; }
    engine::Node* getBackgroundContainer() const { return backgroundContainer_; }

    // The trophies the bar shows now (after the count-in once it ran).
    int getTrophies() const { return trophies_; }

private:
    void setupStages(int trophies);

    engine::Node* rewardsContainer_ = nullptr;     // a child
    engine::Node* infoContainer_ = nullptr;        // a child
    engine::Node* starsContainer_ = nullptr;       // a child
    engine::Node* backgroundContainer_ = nullptr;  // a child
    int trophies_ = 0;
};
