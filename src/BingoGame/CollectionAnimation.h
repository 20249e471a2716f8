#pragma once

#include "App/AssetPaths.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"

class BingoCardCell;
class SnowBallSet;

// The reveal over a cell whose collected boost was daubed: fifteen glow balls in five coloured
// sets of three fly into the cell, two rings grow and play the shared ring animation
// ("CollectionRing"), and a glow at the centre grows and fades, with the item-reveal sound. The
// sprites live in the card's batch of "Animations/DaubAnimation.png".
class CollectionAnimation : public engine::Object {
public:
    static constexpr const char* kRingName = "CollectionRing";
    static constexpr const char* kSheet = assets::kDaubAnimationSheet;
    static constexpr const char* kTexture = assets::kDaubAnimationTexture;

    // Null when the cell, its card or the card's batch is missing, or the ring cannot be had.
    static CollectionAnimation* create(BingoCardCell* cell);
    ~CollectionAnimation() override;

    // Runs the reveal after `delay` (nothing when the ring animation is gone).
    void animate(float delay);
    void itemRevealSound();

    // The ring animation shared by every card, built once behind a process-wide flag.
    static void initAnimation();
    static void cleanupAnimation();
    static bool isAnimationBuilt();

    engine::Sprite* getCenterGlow() const { return centerGlow_; }
    engine::Sprite* getRing1() const { return ring1_; }
    engine::Sprite* getRing2() const { return ring2_; }
    SnowBallSet* getSnowBallSet(int k) const;

private:
    CollectionAnimation();
    bool initWithCell(BingoCardCell* cell);

    engine::Point cellPosition_;
    engine::RefPtr<SnowBallSet> snowBallSets_[5];
    engine::RefPtr<engine::Sprite> centerGlow_;
    engine::RefPtr<engine::Sprite> ring1_;
    engine::RefPtr<engine::Sprite> ring2_;
};

// One ball of glow ("Collection_glowBall.png"), tinted, starting invisible.
class SnowBallSmall : public engine::Sprite {
public:
    // Null when the frame is missing.
    static SnowBallSmall* create(const engine::Point& position, const engine::Color3B& colour);
    bool init() override;
    // After `delay`: fades in over 0.05 s, waits 0.1 s, then shrinks to nothing while flying to
    // `target` over 0.5 s.
    void animate(const engine::Point& target, float delay);

private:
    SnowBallSmall() = default;
};

// Three balls of one colour, children of the batch it is given (the set itself is not shown).
class SnowBallSet : public engine::Node {
public:
    static SnowBallSet* create(const engine::Point& first, const engine::Point& second, const engine::Point& third,
                               const engine::Color3B& colour, engine::SpriteBatchNode* batch);
    ~SnowBallSet() override;
    void animate(const engine::Point& target, float delay);
    SnowBallSmall* getBall(int k) const { return k >= 0 && k < 3 ? balls_[k] : nullptr; }

private:
    SnowBallSet() = default;
    engine::RefPtr<SnowBallSmall> balls_[3];
};
