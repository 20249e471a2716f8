#include "BingoGame/MagicBoostCollection.h"

#include "App/PositionUtils.h"

#include "engine/Actions.h"
#include "engine/Sprite.h"

#include "BingoGame/BingoCardCell.h"
#include "BingoGame/CollectionAnimation.h"

namespace {

// The bulb's centre plus the boost's own position (set by its init).
engine::Point onBulb(const engine::Node* bulb, const engine::Point& own) {
    const engine::Size size = bulb->getContentSize();
    return engine::Point(size.width / 2 + own.x, size.height / 2 + own.y);
}

// One more copy of the boost's picture as a child of it.
void addCopy(engine::Sprite* parent, const char* frame, float rotation, const engine::Point& position, float scale,
             int zOrder, int tag) {
    engine::Sprite* copy = engine::Sprite::createWithSpriteFrameName(frame);
    if (!copy) return;
    copy->setRotation(rotation);
    copy->setPosition(position);
    copy->setScale(scale);
    parent->addChild(copy, zOrder, tag);
}

void removeCopies(engine::Node* boost) {
    boost->removeChildByTag(1, true);
    boost->removeChildByTag(2, true);
}

}  // namespace

// --- MagicBoostCollectionBase

MagicBoostCollectionBase::MagicBoostCollectionBase() = default;
MagicBoostCollectionBase::~MagicBoostCollectionBase() = default;

// --- MagicBoostDiamond

MagicBoostDiamond* MagicBoostDiamond::create() { return make<MagicBoostDiamond>(); }

bool MagicBoostDiamond::init() {
    if (!MagicBoost::init()) return false;
    const float s = PositionUtils::getResolutionScale();
    setRotation(-7);
    setPosition(engine::Point(0, 3 * s));
    setScale(0.9f);
    addCopy(this, getSpriteName(), -22, engine::Point(9.6f * s, 7.3f * s), 1.1f, 1, 1);
    addCopy(this, getSpriteName(), 20, engine::Point(27.6f * s, 7.3f * s), 1.1f, 2, 2);
    return true;
}

void MagicBoostDiamond::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    setPosition(onBulb(bulb, getPosition()));
    MagicBoost::showOnPowerTube(bulb);
}

void MagicBoostDiamond::showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) {
    if (!cell || !batch) return;
    MagicBoost::showInCell(cell, batch);
    const float s = PositionUtils::getResolutionScale();
    setScale(0.9f);
    setRotation(20);
    setPosition(getPosition() + engine::Point(-s, -3 * s));
    removeCopies(this);
}

// --- MagicBoostCoin

MagicBoostCoin* MagicBoostCoin::create() { return make<MagicBoostCoin>(); }

bool MagicBoostCoin::init() {
    if (!MagicBoost::init()) return false;
    const float s = PositionUtils::getResolutionScale();
    setScale(0.75f);
    setPosition(engine::Point(-7 * s, -s));
    addCopy(this, getSpriteName(), 0, engine::Point(39.7f * s, 37.3f * s), 1, 1, 1);
    addCopy(this, getSpriteName(), 50, engine::Point(48 * s, 25.3f * s), 1, 2, 2);
    return true;
}

void MagicBoostCoin::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    setPosition(onBulb(bulb, getPosition()));
    MagicBoost::showOnPowerTube(bulb);
    setScale(0.75f);
}

void MagicBoostCoin::showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) {
    if (!cell || !batch) return;
    MagicBoost::showInCell(cell, batch);
    setScale(0.69f);
    setPosition(getPosition() + engine::Point(0, -2));
    removeCopies(this);
}

// --- MagicBoostMagicEgg

MagicBoostMagicEgg* MagicBoostMagicEgg::create() { return make<MagicBoostMagicEgg>(); }

void MagicBoostMagicEgg::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    const float s = PositionUtils::getResolutionScale();
    setPosition(onBulb(bulb, engine::Point(s, 2 * s)));
    MagicBoost::showOnPowerTube(bulb);
    setScale(0.75f);
}

void MagicBoostMagicEgg::showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) {
    if (!cell || !batch) return;
    MagicBoost::showInCell(cell, batch);
    const float s = PositionUtils::getResolutionScale();
    setScale(0.65f);
    setPosition(getPosition() + engine::Point(s, 0));
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(1.5f), engine::ScaleBy::create(0.1f, 0.9f, 1.1f),
        engine::ScaleBy::create(0.01f, 1 / 0.9f, 1 / 1.1f), engine::ScaleBy::create(0.1f, 1.1f, 0.9f),
        engine::ScaleBy::create(0.1f, 1 / 1.1f, 1 / 0.9f), nullptr)));
}

// --- ToolScissors

void ToolScissors::showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) {
    if (!cell || !batch) return;
    MagicBoost::showInCell(cell, batch);
    setScale(0.55f);
    setRotation(-20);
    setPosition(getPosition() + engine::Point(0, -2));
}
