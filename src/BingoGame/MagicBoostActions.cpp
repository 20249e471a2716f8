#include "BingoGame/MagicBoostActions.h"

#include "App/PositionUtils.h"
#include "UI/AnimationHelper.h"

#include "engine/Actions.h"
#include "engine/Sprite.h"

#include "BingoGame/BingoCardCell.h"

namespace {

bool gExplosionsLoaded = false;

constexpr unsigned kExplosionFrames = 23;
constexpr float kExplosionDuration = 0.8f;

engine::Point bulbCentre(const engine::Node* bulb) {
    const engine::Size size = bulb->getContentSize();
    return engine::Point(size.width / 2, size.height / 2);
}

// A child picture of the boost at its own centre.
bool addOverlay(engine::Sprite* boost, const char* frame, int zOrder) {
    engine::Sprite* child = engine::Sprite::createWithSpriteFrameName(frame);
    if (!child) return false;
    const engine::Size size = boost->getContentSize();
    child->setPosition(engine::Point(size.width / 2, size.height / 2));
    boost->addChild(child, zOrder, 1);
    return true;
}

engine::ActionInterval* pulseForever() {
    return engine::RepeatForever::create(engine::Sequence::create(engine::ScaleBy::create(0.4f, 1.1f),
                                                                  engine::ScaleBy::create(0.4f, 1 / 1.1f), nullptr));
}

}  // namespace

// --- MagicBoostBomb

MagicBoostBomb* MagicBoostBomb::create() { return make<MagicBoostBomb>(); }

void MagicBoostBomb::initAnimation() {
    if (gExplosionsLoaded) return;
    AnimationHelper::initializeSpriteAnimation("ExplosionMain", kMainTexture, kMainSheet, kExplosionFrames,
                                               kExplosionDuration, false, "%s_%d.png", 0);
    AnimationHelper::initializeSpriteAnimation("ExplosionSecondary", kSecondaryTexture, kSecondarySheet,
                                               kExplosionFrames, kExplosionDuration, false, "%s_%d.png", 0);
    gExplosionsLoaded = true;
}

void MagicBoostBomb::cleanupAnimation() {
    if (gExplosionsLoaded) {
        AnimationHelper::cleanupSpriteAnimation("ExplosionMain", kMainSheet, false);
        AnimationHelper::cleanupSpriteAnimation("ExplosionSecondary", kSecondarySheet, false);
    }
    gExplosionsLoaded = false;
}

bool MagicBoostBomb::isAnimationLoaded() { return gExplosionsLoaded; }

void MagicBoostBomb::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    const float s = PositionUtils::getResolutionScale();
    setPosition(bulbCentre(bulb) + engine::Point(0, 5 * s));
    setScale(0.8f);
    MagicBoost::showOnPowerTube(bulb);
}

void MagicBoostBomb::showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) {
    if (!cell || !batch) return;
    MagicBoost::showInCell(cell, batch);
    const float s = PositionUtils::getResolutionScale();
    setScale(0.7f);
    setPosition(getPosition() + engine::Point(0, 2 * s));
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f),
        engine::CallFunc::create(this, engine::handler(&MagicBoostBomb::ambientAnimationOnCell)), nullptr));
}

void MagicBoostBomb::ambientAnimationOnCell() { runAction(pulseForever()); }

// --- MagicBoostElectric

MagicBoostElectric* MagicBoostElectric::create() { return make<MagicBoostElectric>(); }

MagicBoostElectric::~MagicBoostElectric() {
    if (loop_) loop_->removeFromParentAndCleanup(true);
}

bool MagicBoostElectric::init() { return MagicBoost::init() && addOverlay(this, "magicBoost/electric2.png", 1); }

void MagicBoostElectric::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    setPosition(bulbCentre(bulb));
    bulb->addChild(this);
    runAction(engine::RepeatForever::create(engine::Sequence::create(engine::ScaleTo::create(0.4f, 1.1f, 1),
                                                                     engine::ScaleTo::create(0.4f, 1, 1.1f), nullptr)));
    if (engine::Node* spark = getChildByTag(1))
        spark->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::RotateBy::create(0.01f, 45), engine::DelayTime::create(0.05f), nullptr)));
}

void MagicBoostElectric::hideFromCell() {
    if (loop_) {
        loop_->stopAllActions();
        loop_->removeFromParentAndCleanup(true);
        loop_ = nullptr;
    }
    MagicBoost::hideFromCell();
}

void MagicBoostElectric::ambientAnimationOnCell() {
    if (!loop_) return;
    loop_->setRotation(loopAngle_);
    loopAngle_ += 90;
    if (loopAngle_ >= 360) loopAngle_ = 0;
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.08f),
        engine::CallFunc::create(this, engine::handler(&MagicBoostElectric::ambientAnimationOnCell)), nullptr));
}

// --- MagicBoostInstantWin

MagicBoostInstantWin* MagicBoostInstantWin::create() { return make<MagicBoostInstantWin>(); }

MagicBoostInstantWin::~MagicBoostInstantWin() {
    if (overlay_) overlay_->removeFromParentAndCleanup(true);
}

bool MagicBoostInstantWin::init() {
    if (!MagicBoost::init() || !addOverlay(this, "magicBoost/instantwin2.png", -1)) return false;
    overlay_ = getChildByTag(1);
    return true;
}

void MagicBoostInstantWin::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    setPosition(bulbCentre(bulb));
    MagicBoost::showOnPowerTube(bulb);
}

void MagicBoostInstantWin::showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) {
    if (!cell || !batch) return;
    MagicBoost::showInCell(cell, batch);
    setScale(0.75f);
    runAction(engine::RepeatForever::create(engine::RotateBy::create(20, 360)));
    if (!overlay_) return;
    engine::KeepAlive guard(overlay_.get());
    overlay_->removeFromParentAndCleanup(false);
    overlay_->setPosition(cell->getPosition());
    if (auto* sprite = dynamic_cast<engine::Sprite*>(overlay_.get())) sprite->setOpacity(178);
    overlay_->setScale(0.75f);
    batch->addChild(overlay_);
    overlay_->runAction(pulseForever());
}

// --- MagicBoostFreeDaub

MagicBoostFreeDaub* MagicBoostFreeDaub::create() { return make<MagicBoostFreeDaub>(); }

void MagicBoostFreeDaub::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    setPosition(bulbCentre(bulb));
    MagicBoost::showOnPowerTube(bulb);
}

// --- MagicBoostDoublePayout

MagicBoostDoublePayout* MagicBoostDoublePayout::create() { return make<MagicBoostDoublePayout>(); }

void MagicBoostDoublePayout::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    const float s = PositionUtils::getResolutionScale();
    setPosition(bulbCentre(bulb) + engine::Point(3 * s, 0));
    MagicBoost::showOnPowerTube(bulb);
}
