/*
 * Plays the burst of glow over a card cell. The sprites are made up front, hidden or transparent,
 * as children of the card's batch node; animate then only starts timed action sequences on them,
 * all offset from one delay. The balls start around the cell and fly to the position stored at
 * creation, so a cell that moves afterwards is not followed. The ring animation lives in the
 * engine's animation cache and is shared by all instances, so it is built on first use and cleaned
 * up separately.
 */
#include "BingoGame/CollectionAnimation.h"

#include "App/Create.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "UI/AnimationHelper.h"

#include "engine/Actions.h"
#include "engine/AnimationCache.h"
#include "engine/SpriteFrame.h"

#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardCell.h"

namespace {

// Built when the animation cache holds it (a new life of the engine builds it again).
bool ringBuilt() { return engine::AnimationCache::getInstance()->animationByName(CollectionAnimation::kRingName); }

// Start offsets of three balls from the cell's position, before the resolution scale, and the tint
// they share.
struct BallSet {
    engine::Color3B colour;
    engine::Point balls[3];
};

// Listed in launch order, as animate starts each set 0.1 s after the one before. At a scale of 2
// the offset {0, 35} puts a ball 70 above the cell. The length 5 is repeated in the loops, in
// getSnowBallSet and in the member array, so they must change together.
const BallSet kSets[5] = {
    {engine::Color3B(198, 255, 251), {{0, 35}, {-25, 15}, {35, 0}}},
    {engine::Color3B(255, 180, 254), {{-5, -35}, {-23, 30}, {35, -10}}},
    {engine::Color3B(255, 250, 180), {{-35, 10}, {-10, -20}, {25, 10}}},
    {engine::Color3B(241, 200, 158), {{22, 30}, {20, -30}, {-30, -5}}},
    {engine::Color3B(255, 144, 144), {{16, 33}, {35, -14}, {-32, -14}}},
};

// Last step of a ring's sequence. CallFuncN hands the callback the node that ran the action, so
// one helper serves both rings.
engine::CallFuncN* removeSelf() {
    return engine::CallFuncN::create(AnimationHelper::getInstance(),
                                     engine::handler(&AnimationHelper::removeSpriteCallback));
}

engine::Animation* ring() {
    return engine::AnimationCache::getInstance()->animationByName(CollectionAnimation::kRingName);
}

}  // namespace

// --- CollectionAnimation

CollectionAnimation::CollectionAnimation() = default;
CollectionAnimation::~CollectionAnimation() = default;

CollectionAnimation* CollectionAnimation::create(BingoCardCell* cell) {
    return created(new CollectionAnimation(), &CollectionAnimation::initWithCell, cell);
}

void CollectionAnimation::initAnimation() {
    // The cache itself is the flag: repeated calls cost one lookup, and an emptied cache leads to
    // a rebuild.
    if (ringBuilt()) return;
    AnimationHelper::initializeSpriteAnimation(kRingName, kTexture, kSheet, 7, 0.5f, false, "%s_%d.png", 0);
}

void CollectionAnimation::cleanupAnimation() {
    if (ringBuilt()) AnimationHelper::cleanupSpriteAnimation(kRingName, kSheet, false);
}

bool CollectionAnimation::isAnimationBuilt() { return ringBuilt(); }

bool CollectionAnimation::initWithCell(BingoCardCell* cell) {
    BingoCard* card = cell ? cell->getBingoCard() : nullptr;
    engine::SpriteBatchNode* batch = card ? card->createMagicBoostAnimationBatchNode(kTexture) : nullptr;
    if (!batch) return false;
    initAnimation();
    // animate does nothing without the cached ring, so creation fails here instead of returning a
    // reveal that cannot play.
    if (!ring()) return false;
    cellPosition_ = cell->getPosition();
    // Gives "CollectionRing_0.png", matching the "%s_%d.png" pattern that initAnimation passes.
    const std::string firstFrame = std::string(kRingName) + "_0.png";
    for (engine::RefPtr<engine::Sprite>* r : {&ring1_, &ring2_}) {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(firstFrame);
        if (!sprite) return false;
        sprite->setPosition(cellPosition_);
        sprite->setVisible(false);
        batch->addChild(sprite);
        *r = sprite;
    }
    const float s = PositionUtils::getResolutionScale();
    for (int k = 0; k < 5; ++k) {
        const BallSet& set = kSets[k];
        snowBallSets_[k] = SnowBallSet::create(cellPosition_ + set.balls[0] * s, cellPosition_ + set.balls[1] * s,
                                               cellPosition_ + set.balls[2] * s, set.colour, batch);
    }
    centerGlow_ = engine::Sprite::createWithSpriteFrameName("Collection_centerGlow.png");
    if (!centerGlow_) return false;
    batch->addChild(centerGlow_);
    centerGlow_->setVisible(false);
    centerGlow_->setScale(0.4f);
    centerGlow_->setPosition(cellPosition_);
    return true;
}

SnowBallSet* CollectionAnimation::getSnowBallSet(int k) const { return k >= 0 && k < 5 ? snowBallSets_[k] : nullptr; }

void CollectionAnimation::itemRevealSound() {
    GameManager::getInstance()->playEffect("Audio/Effects/itemReveal", false);
}

void CollectionAnimation::animate(float delay) {
    engine::Animation* animation = ring();
    // Without the ring nothing starts at all, neither the glow and its sound nor the balls.
    if (!animation) return;
    if (ring1_) {
        ring1_->setScale(0.5f);
        ring1_->runAction(engine::Sequence::create(engine::DelayTime::create(delay + 0.1f), engine::Show::create(),
                                                   engine::ScaleTo::create(0.3f, 1.0f),
                                                   engine::Animate::create(animation), removeSelf(), nullptr));
    }
    if (ring2_) {
        ring2_->setScale(0.3f);
        ring2_->runAction(engine::Sequence::create(engine::DelayTime::create(delay + 0.3f), engine::Show::create(),
                                                   engine::ScaleTo::create(0.4f, 0.8f),
                                                   engine::Animate::create(animation), removeSelf(), nullptr));
    }
    // The glow leads the reveal: it shows at the delay, grows for 0.25 s, holds for 0.65 s and is
    // gone after another 0.4 s, 1.3 s in total. The sound plays just before it shows.
    if (centerGlow_)
        centerGlow_->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay),
            engine::CallFunc::create(this, engine::handler(&CollectionAnimation::itemRevealSound)),
            engine::Show::create(), engine::ScaleTo::create(0.25f, 0.9f), engine::DelayTime::create(0.65f),
            engine::Spawn::create(engine::ScaleTo::create(0.4f, 0), engine::FadeOut::create(0.4f), nullptr), nullptr));
    // The last set starts at delay + 0.4 and its balls take 0.65 s, so they land at delay + 1.05,
    // while the centre glow is still fading.
    for (int k = 0; k < 5; ++k)
        if (snowBallSets_[k]) snowBallSets_[k]->animate(cellPosition_, delay + 0.1f * static_cast<float>(k));
}

// --- SnowBallSmall

SnowBallSmall* SnowBallSmall::create(const engine::Point& position, const engine::Color3B& colour) {
    auto* ball = created(new SnowBallSmall(), &SnowBallSmall::init);
    if (!ball) return nullptr;
    ball->setPosition(position);
    ball->setColor(colour);
    ball->setOpacity(0);
    return ball;
}

bool SnowBallSmall::init() {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->spriteFrameByName("Collection_glowBall.png");
    return frame && initWithSpriteFrame(frame);
}

// The ball ends at scale 0 and nothing here restores it, so one ball serves one flight.
void SnowBallSmall::animate(const engine::Point& target, float delay) {
    runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::FadeIn::create(0.05f), engine::DelayTime::create(0.1f),
        engine::Spawn::create(engine::ScaleTo::create(0.5f, 0), engine::MoveTo::create(0.5f, target), nullptr),
        nullptr));
}

// --- SnowBallSet

SnowBallSet* SnowBallSet::create(const engine::Point& first, const engine::Point& second, const engine::Point& third,
                                 const engine::Color3B& colour, engine::SpriteBatchNode* batch) {
    auto* set = created(new SnowBallSet(), &SnowBallSet::init);
    if (!set) return nullptr;
    const engine::Point* positions[3] = {&first, &second, &third};
    for (int k = 0; k < 3; ++k) {
        set->balls_[k] = SnowBallSmall::create(*positions[k], colour);
        // The balls join the batch, not this node, so their positions are in the batch's
        // coordinates and the set need not be in the scene. A ball that could not be made leaves a
        // null slot, which animate skips.
        if (set->balls_[k] && batch) batch->addChild(set->balls_[k]);
    }
    return set;
}

SnowBallSet::~SnowBallSet() = default;

void SnowBallSet::animate(const engine::Point& target, float delay) {
    for (auto& ball : balls_)
        if (ball) ball->animate(target, delay);
}
