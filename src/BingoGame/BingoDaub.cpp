/*
 * Puts a room-styled mark on a daubed cell and runs its entrance: pop, splash, cell press and
 * sound. Init takes the room from the running scene and the picture from the virtual frameName.
 * The splash fetches its shared animation on demand, so the animation can be dropped and built
 * again between uses.
 */
#include "BingoGame/BingoDaub.h"

#include <string>

#include "App/Create.h"
#include "engine/Actions.h"
#include "engine/AnimationCache.h"
#include "engine/SpriteFrame.h"

#include "App/GameManager.h"
#include "App/RoomAssetsManager.h"
#include "Data/RoomsData.h"
#include "UI/AnimationHelper.h"

#include "BingoGame/BingoCardCell.h"
#include "BingoGame/InGameScene.h"

namespace {

// Built when the animation cache holds it: the cache is its only state, so a new life of the
// engine (a fresh cache) builds it again.
bool daubAnimationBuilt() { return engine::AnimationCache::getInstance()->animationByName(BingoDaub::kAnimationName); }

}  // namespace

bool BingoDaub::initWithRoomFrame() {
    InGameScene* scene = InGameScene::sharedScene();
    if (!scene) return false;
    const int roomNum = scene->getRoomNum();
    // The sheet is taken before the frame is looked up, since a sprite can be made from a frame
    // name only once that frame is in the frame cache.
    roomSheet_.hold(RoomAssetsManager::getRoomPlistPathByRoomNum(roomNum));
    const std::string frame = RoomsData::getSpriteNameByRoomNum(roomNum, frameName());
    return !frame.empty() && initWithSpriteFrameName(frame);
}

bool BingoDaub::init() { return initWithRoomFrame(); }

BingoDaub* BingoDaub::create() { return created(new BingoDaub(), &BingoDaub::init); }

BingoDaub* BingoDaub::create(const engine::Point& position) {
    BingoDaub* daub = create();
    if (daub) daub->setPosition(position);
    return daub;
}

bool BingoPatternDaub::init() { return initWithRoomFrame(); }

BingoPatternDaub* BingoPatternDaub::create() { return created(new BingoPatternDaub(), &BingoPatternDaub::init); }

BingoPatternDaub* BingoPatternDaub::create(const engine::Point& position) {
    BingoPatternDaub* daub = create();
    if (daub) daub->setPosition(position);
    return daub;
}

void BingoDaub::animateDaub(BingoCardCell* cell, engine::Node* splashParent, bool withSplash) {
    // Zero scale hides the daub during the 0.15 s delay; it then grows until 0.85 s.
    setScale(0);
    runAction(engine::Sequence::create(engine::DelayTime::create(0.15f),
                                       engine::EaseElasticOut::create(engine::ScaleTo::create(0.7f, 1.0f), 0.6f),
                                       nullptr));
    if (cell) {
        // The cell's position is used unchanged for the splash, so splashParent must share the
        // coordinate space of the cell's parent.
        if (withSplash) playAnimationSprite(cell->getPosition(), 0.33f, splashParent);
        cell->animatePressed();
    }
    playDaubSoundFX();
}

void BingoDaub::playAnimationSprite(const engine::Point& position, float delay, engine::Node* parent) {
    if (!parent) return;
    // Asked for on each play, because a cleanup may have dropped the animation since the last one;
    // when it is still cached this does nothing.
    initDaubAnimation();
    engine::Animation* animation = engine::AnimationCache::getInstance()->animationByName(kAnimationName);
    if (!animation) return;
    engine::Sprite* splash =
        engine::Sprite::createWithSpriteFrameName(AnimationHelper::frameName("%s_%d.png", kAnimationName, 0));
    if (!splash) return;
    splash->setPosition(position);
    // Hidden until the delay ends, then shown, played once and passed to the remove callback;
    // without that last step it would stay in the parent.
    splash->setVisible(false);
    parent->addChild(splash);
    splash->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::Show::create(), engine::Animate::create(animation),
        engine::CallFuncN::create(AnimationHelper::getInstance(),
                                  engine::handler(&AnimationHelper::removeSpriteCallback)),
        nullptr));
}

void BingoDaub::initDaubAnimation() {
    if (daubAnimationBuilt()) return;
    AnimationHelper::initializeSpriteAnimation(kAnimationName, kAnimationTexture, kAnimationPlist, kAnimationFrames,
                                               kAnimationDuration, false, "%s_%d.png", 0);
}

void BingoDaub::cleanupDaubAnimation() {
    if (daubAnimationBuilt()) AnimationHelper::cleanupSpriteAnimation(kAnimationName, kAnimationPlist, false);
}

bool BingoDaub::isDaubAnimationBuilt() { return daubAnimationBuilt(); }

// Uses the texture of the splash frames, as a batch node accepts only children that share its own
// texture.
engine::SpriteBatchNode* BingoDaub::createBatchNode() { return engine::SpriteBatchNode::create(kAnimationTexture, 29); }

void BingoDaub::playDaubSoundFX() { GameManager::getInstance()->playEffect("Audio/Effects/daub", false); }
