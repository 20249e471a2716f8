/*
 * Shows and carries out five kinds of boost: Bomb, Electric, InstantWin, FreeDaub and
 * DoublePayout. Each first places itself on the tube's bulb; those that go onto a card then add
 * their sprites to its boost batch. When activated, the card kinds reach the card through the
 * cell, daub through daubFromBoost, draw effects in the card's animation batches and then leave
 * their parent, while DoublePayout plays a banner on the scene and adds to the round's result. The
 * explosion animations live in the engine's animation cache, and a file-wide flag keeps a placed
 * Electric partner from asking for another.
 */
#include "BingoGame/MagicBoostActions.h"

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "App/RandomUtils.h"
#include "UI/AnimationHelper.h"
#include "foundation/Format.h"

#include "engine/Actions.h"
#include "engine/AnimationCache.h"
#include "engine/BitmapLabel.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardCell.h"
#include "BingoGame/BingoDaub.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/InGameScene.h"

namespace {

// The explosions are built when the animation cache holds them: the cache is their only state, so
// a new life of the engine (a fresh cache) builds them again.
bool explosionsBuilt() {
    engine::AnimationCache* cache = engine::AnimationCache::getInstance();
    // One of the two is enough, so that cleanup also runs when only one of them is in the cache.
    return cache->animationByName("ExplosionMain") || cache->animationByName("ExplosionSecondary");
}

constexpr unsigned kExplosionFrames = 23;
constexpr float kExplosionDuration = 0.8f;

// A child's position is measured from its parent's lower left corner, so half the content size is
// the middle of the bulb.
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
    // Tag 1 is how the kinds find this picture again with getChildByTag(1). The z order decides
    // the side: Electric passes 1 to draw it over the boost, InstantWin -1 to draw it behind.
    boost->addChild(child, zOrder, 1);
    return true;
}

// The same pulse as runPulse, but returned as a new action, so it can also run on a node other
// than the boost, such as the InstantWin overlay.
engine::ActionInterval* pulseForever() {
    return engine::RepeatForever::create(engine::Sequence::create(engine::ScaleBy::create(0.4f, 1.1f),
                                                                  engine::ScaleBy::create(0.4f, 1 / 1.1f), nullptr));
}

}  // namespace

// --- MagicBoostBomb

MagicBoostBomb* MagicBoostBomb::create() { return created(new MagicBoostBomb(), &MagicBoostBomb::init); }

void MagicBoostBomb::initAnimation() {
    // Activating a Bomb calls this each time; the check keeps the later calls from building the
    // animations again.
    if (explosionsBuilt()) return;
    AnimationHelper::initializeSpriteAnimation("ExplosionMain", kMainTexture, kMainSheet, kExplosionFrames,
                                               kExplosionDuration, false, "%s_%d.png", 0);
    AnimationHelper::initializeSpriteAnimation("ExplosionSecondary", kSecondaryTexture, kSecondarySheet,
                                               kExplosionFrames, kExplosionDuration, false, "%s_%d.png", 0);
}

void MagicBoostBomb::cleanupAnimation() {
    if (!explosionsBuilt()) return;
    AnimationHelper::cleanupSpriteAnimation("ExplosionMain", kMainSheet, false);
    AnimationHelper::cleanupSpriteAnimation("ExplosionSecondary", kSecondarySheet, false);
}

bool MagicBoostBomb::isAnimationLoaded() { return explosionsBuilt(); }

void MagicBoostBomb::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    const float s = PositionUtils::getResolutionScale();
    setPosition(bulbCentre(bulb) + engine::Point(0, 5 * s));
    // The scale is set before the base starts its pulse, which multiplies it: the bomb swings
    // between 0.8 and 0.88.
    setScale(0.8f);
    MagicBoost::showOnPowerTube(bulb);
}

void MagicBoostBomb::showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) {
    if (!cell || !batch) return;
    MagicBoost::showInCell(cell, batch);
    const float s = PositionUtils::getResolutionScale();
    // Set after the base call, yet still before the pop begins, so the pop runs from 2.8 back to
    // 0.7. The shift below also has to follow the base call, which places the boost on the cell's
    // position.
    setScale(0.7f);
    setPosition(getPosition() + engine::Point(0, 2 * s));
    // The wait outlasts the base pop, which takes 0.22 s in all. A pulse started earlier would
    // change the scale at the same time as the pop.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f),
        engine::CallFunc::create(this, engine::handler(&MagicBoostBomb::ambientAnimationOnCell)), nullptr));
}

void MagicBoostBomb::ambientAnimationOnCell() { runAction(pulseForever()); }

// --- MagicBoostElectric

MagicBoostElectric* MagicBoostElectric::create() {
    return created(new MagicBoostElectric(), &MagicBoostElectric::init);
}

MagicBoostElectric::~MagicBoostElectric() {
    // In a cell the loop sprite is a sibling in the batch and not a child of the boost, so it does
    // not go with the boost and has to be taken out here.
    if (loop_) loop_->removeFromParentAndCleanup(true);
}

bool MagicBoostElectric::init() { return MagicBoost::init() && addOverlay(this, "magicBoost/electric2.png", 1); }

// The base version is not called because its even pulse would work on the same scale. This one
// stretches width and height in turn, from (1.1, 1) to (1, 1.1).
void MagicBoostElectric::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    setPosition(bulbCentre(bulb));
    bulb->addChild(this);
    runAction(engine::RepeatForever::create(engine::Sequence::create(engine::ScaleTo::create(0.4f, 1.1f, 1),
                                                                     engine::ScaleTo::create(0.4f, 1, 1.1f), nullptr)));
    // The overlay turns in jerks: 45 degrees in 0.01 s, then a rest of 0.05 s, so a full turn
    // takes eight steps or 0.48 s.
    if (engine::Node* spark = getChildByTag(1))
        spark->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::RotateBy::create(0.01f, 45), engine::DelayTime::create(0.05f), nullptr)));
}

void MagicBoostElectric::hideFromCell() {
    // The loop's actions hold a callback to this boost, so they are stopped before it goes.
    // Clearing loop_ also ends the chain in ambientAnimationOnCell, which returns when there is no
    // loop.
    if (loop_) {
        loop_->stopAllActions();
        loop_->removeFromParentAndCleanup(true);
        loop_ = nullptr;
    }
    MagicBoost::hideFromCell();
}

// Each call sets one angle and schedules the next call 0.08 s later, giving 0, 90, 180, 270 and
// then 0 again, a turn in 0.32 s. The timer runs on the boost and not on the loop sprite, so
// stopping the boost's actions stops the turning.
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

MagicBoostInstantWin* MagicBoostInstantWin::create() {
    return created(new MagicBoostInstantWin(), &MagicBoostInstantWin::init);
}

MagicBoostInstantWin::~MagicBoostInstantWin() {
    // showInCell moves the overlay out of the boost into the batch; from then on the boost's
    // removal does not take it along, so the destructor does.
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
    // Set before the pop begins, so the pop ends at 0.75, the scale the overlay gets below.
    setScale(0.75f);
    runAction(engine::RepeatForever::create(engine::RotateBy::create(20, 360)));
    if (!overlay_) return;
    // The overlay changes parents here: it leaves the boost before it joins the batch, since a
    // node can have only one parent, and the guard holds it in between. As a sibling it pulses
    // without taking part in the boost's slow rotation, but it needs its own position, opacity and
    // scale.
    engine::KeepAlive guard(overlay_.get());
    overlay_->removeFromParentAndCleanup(false);
    overlay_->setPosition(cell->getPosition());
    if (auto* sprite = dynamic_cast<engine::Sprite*>(overlay_.get())) sprite->setOpacity(178);
    overlay_->setScale(0.75f);
    batch->addChild(overlay_);
    overlay_->runAction(pulseForever());
}

// --- MagicBoostFreeDaub

MagicBoostFreeDaub* MagicBoostFreeDaub::create() {
    return created(new MagicBoostFreeDaub(), &MagicBoostFreeDaub::init);
}

void MagicBoostFreeDaub::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    setPosition(bulbCentre(bulb));
    MagicBoost::showOnPowerTube(bulb);
}

// --- MagicBoostDoublePayout

MagicBoostDoublePayout* MagicBoostDoublePayout::create() {
    return created(new MagicBoostDoublePayout(), &MagicBoostDoublePayout::init);
}

void MagicBoostDoublePayout::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    const float s = PositionUtils::getResolutionScale();
    setPosition(bulbCentre(bulb) + engine::Point(3 * s, 0));
    MagicBoost::showOnPowerTube(bulb);
}
// --- Activation

namespace {

// Set while a card places an Electric's partner, so the partner asks for none of its own.
bool gPlacingPartner = false;

// The callback receives the node that runs the action, so one helper serves any sprite, label or
// wheel. It belongs at the end of a sequence, as the node is gone afterwards.
engine::CallFuncN* removeSelf() {
    return engine::CallFuncN::create(AnimationHelper::getInstance(),
                                     engine::handler(&AnimationHelper::removeSpriteCallback));
}

// The sprite of an animation's first frame, hidden, at the cell's position in the batch.
engine::Sprite* explosionSprite(const char* name, BingoCardCell* cell, engine::SpriteBatchNode* batch) {
    // The name follows the pattern and first number that initAnimation passes: ExplosionMain gives
    // ExplosionMain_0.png. The sprite stays hidden until its action reaches Show.
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(std::string(name) + "_0.png");
    if (!sprite) return nullptr;
    sprite->setPosition(cell->getPosition());
    sprite->setVisible(false);
    batch->addChild(sprite);
    return sprite;
}

// The boost's own cell daubed from the boost: the splash in the card's animation batch and the
// cell's experience. The boost's actions stop first when asked, once there is a batch to draw in;
// the sound, when given, plays once the cell took the daub. Null when the cell has no card or
// batch, or takes no daub.
BingoCard* daubOwnCell(MagicBoost* boost, BingoCardCell* cell, bool stopActions, const char* sound = nullptr) {
    BingoCard* card = cell ? cell->getBingoCard() : nullptr;
    engine::SpriteBatchNode* batch =
        card ? card->createMagicBoostAnimationBatchNode(BingoDaub::kAnimationTexture) : nullptr;
    if (!batch) return nullptr;
    if (stopActions) boost->stopAllActions();
    // A refused daub ends the activation before the sound, the splash and the experience; callers
    // take the null as a sign to leave the boost where it is.
    BingoDaub* daub = card->daubFromBoost(cell, 0);
    if (!daub) return nullptr;
    if (sound) GameManager::getInstance()->playEffect(sound, false);
    daub->animateDaub(cell, batch, true);
    card->addXP(cell, 9, 0.2f);
    return card;
}

}  // namespace

// The sound is a step in each explosion sprite's action, so it starts with the burst it belongs
// to: the main one at 0.2 s, a neighbour's at 0.5 to 0.7 s.
void MagicBoostBomb::bombSound() { GameManager::getInstance()->playEffect("Audio/Effects/bomb", false); }

void MagicBoostBomb::activate(BingoCardCell* cell) {
    BingoCard* card = cell ? cell->getBingoCard() : nullptr;
    engine::SpriteBatchNode* batch = card ? card->createMagicBoostAnimationBatchNode(kMainTexture) : nullptr;
    if (!batch) return;
    // This must come before the lookup below and before the neighbours are handled, because
    // activateSecondary reads the cache without building anything.
    initAnimation();
    engine::Animation* animation = engine::AnimationCache::getInstance()->animationByName("ExplosionMain");
    if (!animation) return;
    engine::Sprite* explosion = explosionSprite("ExplosionMain", cell, batch);
    if (!explosion) return;
    stopAllActions();
    if (!animateDaub(cell, 0.3f, true)) return;
    // The bomb shrinks for 0.2 s and leaves just as the explosion appears; the daub on its cell
    // follows at 0.3 s, under the burst.
    runAction(engine::Sequence::create(engine::ScaleBy::create(0.2f, 0.6f), removeSelf(), nullptr));
    explosion->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.2f), engine::Show::create(),
        engine::Spawn::create(engine::CallFunc::create(this, engine::handler(&MagicBoostBomb::bombSound)),
                              engine::Animate::create(animation), nullptr),
        removeSelf(), nullptr));
    findAndActivateNeighbor(cell);
    AnimationHelper::rippleEffect(cell, cellRippleEffectHandler, 0.55f, 0.05f);
}

// The result tells whether the cell took the daub; findAndActivateNeighbor sets off a burst only
// where it did.
bool MagicBoostBomb::animateDaub(BingoCardCell* cell, float delay, bool pressed) {
    BingoCard* card = cell ? cell->getBingoCard() : nullptr;
    if (!card) return false;
    BingoDaub* daub = card->daubFromBoost(cell, delay);
    if (!daub) return false;
    if (pressed) cell->animatePressed();
    // The daub is returned at once, so it is hidden here and shown by the action when the delay is
    // over, growing to 1.2 and settling at 1.
    daub->setVisible(false);
    daub->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::Show::create(),
                                             engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.2f, 1),
                                             nullptr));
    card->addXP(cell, 7, delay);
    return true;
}

void MagicBoostBomb::findAndActivateNeighbor(BingoCardCell* cell) {
    BingoCard* card = cell ? cell->getBingoCard() : nullptr;
    if (!card) return;
    BingoCardCell *up = nullptr, *left = nullptr, *down = nullptr, *right = nullptr;
    card->getNeighbouringCells(cell->getCellIndex(), up, left, down, right);
    // Only the four direct neighbours are hit; a direction without a cell, as at the card's edge,
    // is null and skipped.
    for (BingoCardCell* next : {up, left, down, right}) {
        if (!next) continue;
        // d is 0, 0.1 or 0.2, so that the neighbours do not go off together. Both delays use the
        // same d, which keeps each burst 0.1 s ahead of its daub: with d = 0.2 the burst comes at
        // 0.7 s and the daub at 0.8 s.
        const float d = static_cast<float>(randrange(3)) / 10;
        if (animateDaub(next, d + 0.6f, false)) activateSecondary(next, d + 0.5f);
    }
}

void MagicBoostBomb::activateSecondary(BingoCardCell* cell, float delay) {
    BingoCard* card = cell ? cell->getBingoCard() : nullptr;
    // A batch node draws from a single texture, so the secondary explosions need a batch other
    // than the main one's.
    engine::SpriteBatchNode* batch = card ? card->createMagicBoostAnimationBatchNode(kSecondaryTexture) : nullptr;
    if (!batch) return;
    engine::Animation* animation = engine::AnimationCache::getInstance()->animationByName("ExplosionSecondary");
    if (!animation) return;
    engine::Sprite* explosion = explosionSprite("ExplosionSecondary", cell, batch);
    if (!explosion) return;
    explosion->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::Show::create(),
        engine::Spawn::create(engine::CallFunc::create(this, engine::handler(&MagicBoostBomb::bombSound)),
                              engine::Animate::create(animation), nullptr),
        removeSelf(), nullptr));
}

namespace {

// The steps set absolute scales, so the bump ends at exactly 1 even if another scale action was
// under way when it started. It lasts 0.6 s after the delay.
engine::ActionInterval* rippleBump(float delay) {
    return engine::Sequence::create(engine::DelayTime::create(delay), engine::ScaleTo::create(0.2f, 1.2f),
                                    engine::ScaleTo::create(0.15f, 0.95f), engine::ScaleTo::create(0.15f, 1.05f),
                                    engine::ScaleTo::create(0.1f, 1), nullptr);
}

}  // namespace

void cellRippleEffectHandler(BingoCardCell* cell, float delay) {
    if (!cell) return;
    cell->runAction(rippleBump(delay));
    // A daub that is already animating is left alone, since two actions would fight over its
    // scale; the daubs animateDaub has just started are such a case.
    if (BingoDaub* daub = cell->getDaub())
        if (daub->numberOfRunningActions() == 0) daub->runAction(rippleBump(delay));
}

void MagicBoostElectric::showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) {
    if (!cell || !batch) return;
    // The boost itself stays invisible in the cell and only carries the timer and the callbacks.
    // What the player sees is the loop sprite, which gets the base's pop and opacity here because
    // the base version is not called.
    setVisible(false);
    setPosition(cell->getPosition());
    batch->addChild(this);
    if (!loop_) loop_ = engine::Sprite::createWithSpriteFrameName("magicBoost/electricloop.png");
    if (loop_) {
        loop_->setPosition(cell->getPosition());
        loop_->setOpacity(178);
        loop_->setScale(1);
        batch->addChild(loop_);
        loop_->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.01f), engine::ScaleBy::create(0.01f, 4), engine::ScaleBy::create(0.2f, 0.25f),
            engine::CallFunc::create(this, engine::handler(&MagicBoostElectric::ambientAnimationOnCell)), nullptr));
    }
    // Electrics come at least in pairs: one partner per placement, never on this cell.
    BingoCard* card = cell->getBingoCard();
    if (!card || gPlacingPartner) return;
    int count = 0;
    const engine::RefPtr<MagicBoost>* slots = card->getMagicBoostList(count);
    int electrics = 0;
    for (int i = 0; i < count; ++i)
        if (slots[i] && slots[i]->magicBoostID() == kMagicBoostElectric) ++electrics;
    // The count includes this boost only if the card has listed it before showing it. One means it
    // is alone and gets a partner; two or more are already paired, and zero asks for nothing.
    if (electrics != 1) return;
    // The flag covers just this call, so the partner has to be shown within it. Its own showInCell
    // then stops at the check above and does not go looking for a third.
    gPlacingPartner = true;
    card->addPartnerBoost(this, cell->getCellIndex());
    gPlacingPartner = false;
}

void MagicBoostElectric::activate(BingoCardCell* cell) {
    BingoCard* card = daubOwnCell(this, cell, true, "Audio/Effects/electric");
    if (!card) return;
    float delay = 0.2f;
    int count = 0;
    const engine::RefPtr<MagicBoost>* slots = card->getMagicBoostList(count);
    // The slot number is also the cell index. Delays grow by 0.1 s for each Electric found,
    // whether or not its cell takes the daub: three of them get 0.2, 0.3 and 0.4 s.
    for (int i = 0; i < count; ++i) {
        if (!slots[i] || slots[i]->magicBoostID() != kMagicBoostElectric) continue;
        card->daubFromBoost(card->getCellByIndex(i), delay);
        delay += 0.1f;
    }
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.2f),
        engine::CallFunc::create(this, engine::handler(&MagicBoostElectric::hideFromCellCallback)), nullptr));
}

void MagicBoostElectric::hideFromCellCallback() {
    // Leaving the batch can release the last reference to the boost while its own method is still
    // running; the guard keeps it until the method returns.
    engine::KeepAlive guard(this);
    hideFromCell();
}

void MagicBoostInstantWin::activate(BingoCardCell* cell) {
    BingoCard* card = daubOwnCell(this, cell, true);
    if (!card) return;
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.2f),
        engine::CallFunc::create(this, engine::handler(&MagicBoostInstantWin::hideFromCellCallback)), nullptr));
    // The card is marked before the scene handles the bingo, so the mark is already there when the
    // handler looks at the card. It is set even when there is no scene.
    card->setBingoByInstantWin(true);
    InGameScene* scene = InGameScene::sharedScene();
    if (!scene) return;
    const int cardID = BingoCard::cardIDGivenTagID(card->getTag());
    // A bingo during the extra balls goes to a handler of its own; both take the same card id,
    // derived from the card's tag, and the same winning type.
    if (scene->getInExtraBallsState())
        scene->handleExtendGameBingo(cardID, card->getWinningType());
    else
        scene->handleBingo(cardID, card->getWinningType());
}

void MagicBoostInstantWin::hideFromCellCallback() {
    engine::KeepAlive guard(this);
    hideFromCell();
}

void MagicBoostFreeDaub::showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) {
    if (!cell || !batch) return;
    MagicBoost::showInCell(cell, batch);
    // This undoes the 178 the base has just set, so it has to follow the base call. The daub is
    // then asked for right away, with a delay of 0.3 s that lets the 0.22 s pop finish.
    setOpacity(255);
    if (BingoCard* card = cell->getBingoCard()) card->daubFromBoost(cell, 0.3f);
}

void MagicBoostFreeDaub::activate(BingoCardCell* cell) {
    // The actions need no separate stop, because the removal below cleans them up in the same
    // call.
    if (!daubOwnCell(this, cell, false)) return;
    engine::KeepAlive guard(this);
    removeFromParentAndCleanup(true);
}

// The cell may be null, as it is only handed to the base version, which does not use it. The
// banner is optional too: a label or wheel that cannot be made is left out and the reward is still
// stored.
void MagicBoostDoublePayout::activate(BingoCardCell* cell) {
    InGameScene* scene = InGameScene::sharedScene();
    if (scene) {
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        const engine::Point centre(win.width / 2, win.height / 2);
        const float s = PositionUtils::getResolutionScale();
        engine::BitmapLabel* title =
            engine::BitmapLabel::create("Double\nPayout", assets::kGrobold57PinkFont, 0, engine::TextAlignment::Center);
        engine::Size first;
        if (title) {
            title->setPosition(centre);
            title->setScale(0);
            scene->addChild(title, 2);
            first = title->getContentSize();
            // The steps add up to 1.2 s, the same as for the factor and the wheel below, so all
            // three vanish together. A change to one needs the same change in the others.
            title->runAction(engine::Sequence::create(
                engine::ScaleTo::create(0.15f, 1.4f), engine::ScaleTo::create(0.15f, 0.9f),
                engine::ScaleTo::create(0.2f, 1.1f), engine::ScaleTo::create(0.2f, 1), engine::DelayTime::create(0.3f),
                engine::ScaleTo::create(0.2f, 0), removeSelf(), nullptr));
        }
        BingoGameResult* result = scene->getGameResult();
        // The count is read before the base call at the end adds this boost, hence + 2: the first
        // one shows X2, the second X3. Storing the reward earlier would make the first show X3.
        const int times = (result ? result->getNumDoublePayout() : 0) + 2;
        engine::BitmapLabel* factor =
            engine::BitmapLabel::create(foundation::format("X%d", times), assets::kGrobold57YellowBrownOutlineFont, 0,
                                        engine::TextAlignment::Center);
        if (factor) {
            // Half the title's size to the right and up puts the factor at the title's upper right
            // corner.
            factor->setPosition(centre + engine::Point(first.width / 2 + 10 * s, first.height / 2));
            factor->setScale(0);
            scene->addChild(factor, 2);
            factor->runAction(engine::Sequence::create(
                engine::ScaleTo::create(0.15f, 0.7f), engine::ScaleTo::create(0.15f, 0.45f),
                engine::ScaleTo::create(0.2f, 0.55f), engine::ScaleTo::create(0.2f, 0.5f),
                engine::DelayTime::create(0.3f), engine::ScaleTo::create(0.2f, 0), removeSelf(), nullptr));
        }
        if (engine::Node* wheel = AnimationHelper::createSpinLightWheel(9, engine::Color3B(255, 251, 228), 1.7f, 0,
                                                                        1.2f, centre, nullptr, nullptr, 0)) {
            scene->addChild(wheel, 1);
            wheel->runAction(engine::Sequence::create(engine::DelayTime::create(1), engine::ScaleTo::create(0.2f, 0),
                                                      removeSelf(), nullptr));
        }
    }
    MagicBoost::activate(cell);
}

// The payout counts for the whole round, so the room number is not used.
void MagicBoostDoublePayout::storeToGameResult(BingoGameResult* result, int) {
    if (result) result->addDoublePayout(1);
}
