// The celebration of an approved bingo on its card: the completed patterns ripple, every cell
// bursts with paper and stars, three light wheels spin up behind the BINGO title, and stars circle
// the title for the rest of the round.

#include "App/AssetPaths.h"
#include "engine/Actions.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Values.h"

#include "App/PositionUtils.h"
#include "App/RandomUtils.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardCell.h"
#include "BingoGame/BingoDaub.h"
#include "UI/ActionNumber.h"
#include "UI/AnimationHelper.h"

namespace {

// Half the card's nominal height above its origin: the centre of the title and the wheels.
const engine::Point kCelebrationCentre(0, BingoCard::kCardHeight / 2);
// An upper limit, not the number shown: a burst emits 100 per second for 0.3 s, about 30
// particles, and the circling stars hold at most about 40 at 10 per second and 4 s of life.
constexpr unsigned kBurstParticles = 250;

engine::Texture* texture(const char* file) { return engine::TextureCache::getInstance()->addImage(file); }

// Builds one emitter with motion common to both looks, then sets life, size and colour for paper
// or stars. The caller must position it and add it to a node; null means no emitter could be made.
engine::ParticleSystem* burst(const char* file, bool paper) {
    // Speeds, gravity and sizes are all multiplied by this, so the burst keeps its proportions at
    // any resolution.
    const float s = PositionUtils::getResolutionScale();
    engine::ParticleSystem* p = engine::ParticleSystem::createWithTotalParticles(kBurstParticles);
    if (!p) return nullptr;
    p->setTexture(texture(file));
    p->setEmitterMode(engine::ParticleSystem::Mode::Gravity);
    // The emitter leaves its parent once finished, so callers need not keep or remove it.
    p->setAutoRemoveOnFinish(true);
    p->setBlendAdditive(false);
    p->setSpeed(100 * s);
    p->setSpeedVar(0);
    // The pull turns the burst into a falling shower: a scrap thrown straight up climbs for 0.625
    // s, and at 0.9 s it is only 90 - 64.8 = 25.2 units (times the scale) above its start.
    p->setGravity(engine::Point(0, -160 * s));
    p->setEmissionRate(100);
    p->setPosVar(engine::Point(5 * s, 5 * s));
    p->setDuration(0.3f);
    // Zero plus or minus 180 degrees covers the full circle.
    p->setAngle(0);
    p->setAngleVar(180);
    if (paper) {
        p->setLife(0.9f);
        p->setLifeVar(0);
        p->setStartSize(20 * s);
        p->setStartSizeVar(10 * s);
        p->setEndSize(0);
        p->setEndSizeVar(10 * s);
        p->setStartSpinVar(180);
        p->setStartColor(engine::Color4F(1, 1, 1, 1));
        // Varying red, green and blue gives the scraps different tints, while the zero alpha
        // variance keeps them opaque.
        p->setStartColorVar(engine::Color4F(1, 1, 1, 0));
        p->setEndColor(engine::Color4F(1, 1, 1, 1));
        p->setEndColorVar(engine::Color4F(1, 1, 1, 0));
    } else {
        // Stars live 0.15 to 0.35 s, much shorter than the paper, so they read as a flash at the
        // start.
        p->setLife(0.25f);
        p->setLifeVar(0.1f);
        p->setStartSize(40 * s);
        p->setStartSizeVar(10 * s);
        p->setEndSize(10 * s);
        p->setEndSizeVar(10 * s);
        p->setStartColor(engine::Color4F(1, 1, 1, 0.5f));
        // Only alpha varies, from 0 to 1, so the stars stay white but differ in brightness.
        p->setStartColorVar(engine::Color4F(0, 0, 0, 0.5f));
        p->setEndColor(engine::Color4F(1, 1, 1, 0.5f));
        p->setEndColorVar(engine::Color4F(0, 0, 0, 0.5f));
    }
    return p;
}

// Six steps of 0.2 s, 1.2 s in all, ending at scale 1.0 so that the node is left at its normal
// size. Each call makes a new action, since one running action cannot serve several nodes.
engine::FiniteTimeAction* wobble() {
    return engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.1f), engine::ScaleTo::create(0.2f, 0.9f),
                                    engine::ScaleTo::create(0.2f, 1.1f), engine::ScaleTo::create(0.2f, 0.9f),
                                    engine::ScaleTo::create(0.2f, 1.1f), engine::ScaleTo::create(0.2f, 1.0f), nullptr);
}

}  // namespace

void BingoCard::runBingoAnimation() {
    if (matchedPatterns_)
        for (engine::Object* o : *matchedPatterns_) {
            auto* mask = dynamic_cast<engine::Integer*>(o);
            // A zero or non-integer entry ends the walk, and patterns after it are not animated.
            if (!mask || mask->getValue() == 0) break;
            // All patterns start at once, so a cell shared by two of them gets its effect twice.
            animateBingoPattern(static_cast<unsigned>(mask->getValue()));
        }
    if (bingoCardCells_)
        for (engine::Object* o : *bingoCardCells_) {
            // The three possible delays, 0.4, 0.5 and 0.6 s, scatter the bursts over the whole
            // card. Cells of a winning pattern burst here again, after their ripple has begun.
            const float delay = 0.4f + static_cast<float>(randrange(3)) / 10.0f;
            runCellEffectAfter(dynamic_cast<BingoCardCell*>(o), delay);
        }

    struct Wheel {
        int rays;
        engine::Color3B colour;
        float scale;
        float turn;
    };
    // Twelve rays stand 30 degrees apart, so turning the second wheel by 15 puts its rays in the
    // gaps of the first.
    const Wheel wheels[] = {{12, engine::Color3B(255, 251, 112), 1.0f, 0},
                            {12, engine::Color3B(255, 251, 112), 0.8f, 15},
                            {24, engine::Color3B(255, 255, 255), 0.7f, 0}};
    for (const Wheel& w : wheels) {
        engine::Node* wheel = AnimationHelper::createSpinLightWheel(w.rays, w.colour, w.scale, 0.9f, 0,
                                                                    kCelebrationCentre, nullptr, nullptr, 0);
        if (!wheel) continue;
        if (w.turn != 0) wheel->setRotation(w.turn);
        // The HUD batch draws only sprites of its own sheet; a wheel of another goes on the card
        // at the batch's depth.
        auto* sprite = dynamic_cast<engine::Sprite*>(wheel);
        if (hudBatch_ && sprite && sprite->getTexture() == hudBatch_->getTexture())
            hudBatch_->addChild(wheel, 1);
        else
            addChild(wheel, 11);
    }
    // Depth 12 keeps the title above the stars and any wheel added directly to the card at 11. The
    // tag on the stars is how restartBingoStarAnimation finds them later.
    if (engine::Sprite* title = createBingoImage(0.9f)) addChild(title, 12);
    if (engine::Node* stars = createBingoStarsAnimation(kCelebrationCentre, 0.7f)) addChild(stars, 11, kBingoStarsTag);
}

// The delay grows only for set bits, so the ripple has no gaps: column 0 (bits 0, 5, 10, 15, 20)
// starts at 0, 0.05, 0.1, 0.15 and 0.2 s, just as a row does.
void BingoCard::animateBingoPattern(unsigned mask) {
    float delay = 0;
    for (int i = 0; i < kNumCells; ++i) {
        if (!(mask & (1u << i))) continue;
        runCellEffectAfter(getCellByIndex(i), delay);
        delay += 0.05f;
    }
}

void BingoCard::runCellEffectAfter(BingoCardCell* cell, float delay) {
    if (!cell) return;
    // The action runs on the card and carries only the cell's index, so replacing the cells during
    // the delay leaves no stale pointer.
    runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                       engine::CallFuncND::create(this, engine::handler(&BingoCard::cellEffectCalled),
                                                                  actionData(cell->getCellIndex())),
                                       nullptr));
}

void BingoCard::cellEffectCalled(engine::Node*, void* cellIndex) {
    // The cell the card holds at that index when the effect is due (none: no effect).
    bingoEffectOnCell(getCellByIndex(actionNumber(cellIndex)));
}

void BingoCard::bingoEffectOnCell(BingoCardCell* cell) {
    if (!cell) return;
    if (BingoDaub* daub = getDaubOnCell(cell)) {
        // The daub's own bounce takes 0.1 + 0.2 + 0.15 + 0.15 + 0.1 = 0.7 s before the wobble. A
        // cell without a daub waits the same 0.7 s below, so both kinds wobble in step.
        daub->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.1f), engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.15f, 0.95f),
            engine::ScaleTo::create(0.15f, 1.05f), engine::ScaleTo::create(0.1f, 1.0f), wobble(), nullptr));
    } else {
        cell->runAction(engine::Sequence::create(engine::DelayTime::create(0.7f), wobble(), nullptr));
    }
    const engine::Point at = cell->getPosition();
    if (engine::ParticleSystem* paper = burst("Animations/Particles/papertoss.png", true)) {
        paper->setPosition(at);
        addChild(paper, 5);
    }
    if (engine::ParticleSystem* stars = burst(assets::kStarParticle, false)) {
        stars->setPosition(at);
        addChild(stars, 6);
    }
}

engine::Sprite* BingoCard::createBingoImage(float delay) {
    engine::Sprite* title = engine::Sprite::createWithSpriteFrameName("bingoText.png");
    if (!title) return nullptr;
    title->setPosition(kCelebrationCentre);
    // Zero scale hides the title until the delay is over. It then settles around its final 1.33:
    // 1.4 times that, 0.9 times, 1.2 times, then exactly 1.33, over 0.67 s.
    title->setScale(0);
    title->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::ScaleTo::create(0.15f, 1.862f),
                                              engine::ScaleTo::create(0.12f, 1.197f),
                                              engine::ScaleTo::create(0.2f, 1.596f),
                                              engine::ScaleTo::create(0.2f, 1.33f), nullptr));
    return title;
}

engine::ParticleSystem* BingoCard::createBingoStarsAnimation(const engine::Point& position, float delay) {
    const float s = PositionUtils::getResolutionScale();
    engine::ParticleSystem* p = engine::ParticleSystem::createWithTotalParticles(kBurstParticles);
    if (!p) return nullptr;
    p->setPosition(position);
    p->setEmitterMode(engine::ParticleSystem::Mode::Radius);
    p->setTexture(texture(assets::kWhiteStarParticle));
    p->setBlendAdditive(false);
    p->setStartRadius(0);
    // In radius mode each star moves from the centre out to 80 units (times the scale) while
    // turning 20 degrees per second, so a life of 2 to 4 s traces a spiral of 40 to 80 degrees.
    p->setEndRadius(80 * s);
    p->setRotatePerSecond(-20);
    p->setEmissionRate(10);
    p->setPosVar(engine::Point(0, 0));
    // The emitter never finishes by itself, so the stars continue until it is stopped or removed.
    p->setDuration(engine::ParticleSystem::kDurationInfinity);
    p->setLife(3);
    p->setLifeVar(1);
    p->setStartSize(20 * s);
    p->setStartSizeVar(10 * s);
    p->setEndSize(10 * s);
    p->setEndSizeVar(0);
    p->setAngle(0);
    p->setAngleVar(180);
    p->setStartSpin(-150);
    p->setStartColor(engine::Color4F(1, 1, 1, 1));
    p->setStartColorVar(engine::Color4F(1, 1, 1, 0));
    p->setEndColor(engine::Color4F(1, 1, 1, 1));
    p->setEndColorVar(engine::Color4F(1, 1, 1, 0));
    // Stopped at once and reset after the delay; otherwise stars would already appear while the
    // title is still hidden.
    p->stopSystem();
    p->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::CallFunc::create(p, engine::handler(&engine::ParticleSystem::resetSystem)), nullptr));
    return p;
}

void BingoCard::restartBingoStarAnimation() {
    // A card without a bingo has no stars to restart. With one, the emitter is looked up by its
    // tag, and nothing happens if it is not there.
    if (!isBingo_) return;
    if (auto* stars = dynamic_cast<engine::ParticleSystem*>(getChildByTag(kBingoStarsTag))) stars->resetSystem();
}
