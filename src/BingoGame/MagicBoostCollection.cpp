/*
 * Dresses the prize boosts for the tube and for a cell, and plays their collection when the cell
 * is daubed. On the tube a Diamond or Coin is a cluster, the sprite plus two tagged children built
 * by init; showInCell strips the children so one picture is left. The four activate overrides run
 * the shared collect(), which daubs, moves the picture onto the card and starts the reveal, then
 * set their own look and hand over to MagicBoost::activate. storeToGameResult separately adds the
 * prize, sized by the room except for the scissors.
 */
#include "BingoGame/MagicBoostCollection.h"

#include "App/Create.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "Data/RoomsData.h"
#include "UI/AnimationHelper.h"

#include "engine/Actions.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardCell.h"
#include "BingoGame/BingoDaub.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/CollectionAnimation.h"
#include "BingoGame/MagicEgg.h"

namespace {

// The bulb's centre plus the boost's own position (set by its init).
engine::Point onBulb(const engine::Node* bulb, const engine::Point& own) {
    // Half the bulb's size turns an offset from the centre into a position inside the bulb: a 40
    // by 40 bulb and an offset of (0, 3) give (20, 23).
    const engine::Size size = bulb->getContentSize();
    return engine::Point(size.width / 2 + own.x, size.height / 2 + own.y);
}

// One more copy of the boost's picture as a child of it.
void addCopy(engine::Sprite* parent, const char* frame, float rotation, const engine::Point& position, float scale,
             int zOrder, int tag) {
    // A missing frame costs only this copy; the boost itself still stands.
    engine::Sprite* copy = engine::Sprite::createWithSpriteFrameName(frame);
    if (!copy) return;
    copy->setRotation(rotation);
    copy->setPosition(position);
    copy->setScale(scale);
    parent->addChild(copy, zOrder, tag);
}

// The tags must stay those that init passes to addCopy, or the cluster would remain in the cell.
void removeCopies(engine::Node* boost) {
    boost->removeChildByTag(1, true);
    boost->removeChildByTag(2, true);
}

}  // namespace

// --- MagicBoostCollectionBase

MagicBoostCollectionBase::MagicBoostCollectionBase() = default;
// Defined here because the header only forward declares CollectionAnimation, while the RefPtr
// member is released where the type is complete.
MagicBoostCollectionBase::~MagicBoostCollectionBase() = default;

// --- MagicBoostDiamond

MagicBoostDiamond* MagicBoostDiamond::create() { return created(new MagicBoostDiamond(), &MagicBoostDiamond::init); }

bool MagicBoostDiamond::init() {
    if (!MagicBoost::init()) return false;
    const float s = PositionUtils::getResolutionScale();
    // The position is an offset from the bulb's centre until showOnPowerTube converts it.
    setRotation(-7);
    setPosition(engine::Point(0, 3 * s));
    setScale(0.9f);
    // The copies are children, so the parent's scale and turn apply to them too: 1.1 * 0.9 shows
    // them at 0.99 of the picture's size, turned -29 and 13 degrees.
    addCopy(this, getSpriteName(), -22, engine::Point(9.6f * s, 7.3f * s), 1.1f, 1, 1);
    addCopy(this, getSpriteName(), 20, engine::Point(27.6f * s, 7.3f * s), 1.1f, 2, 2);
    return true;
}

void MagicBoostDiamond::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    // Reads the offset and overwrites it with the final position, so this suits one call per
    // boost: a second would add half the bulb's size again.
    setPosition(onBulb(bulb, getPosition()));
    MagicBoost::showOnPowerTube(bulb);
}

void MagicBoostDiamond::showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) {
    if (!cell || !batch) return;
    // The base call comes first because the nudge below is added to the position it leaves; scale
    // and rotation then replace the values from init.
    MagicBoost::showInCell(cell, batch);
    const float s = PositionUtils::getResolutionScale();
    setScale(0.9f);
    setRotation(20);
    setPosition(getPosition() + engine::Point(-s, -3 * s));
    removeCopies(this);
}

// --- MagicBoostCoin

MagicBoostCoin* MagicBoostCoin::create() { return created(new MagicBoostCoin(), &MagicBoostCoin::init); }

bool MagicBoostCoin::init() {
    if (!MagicBoost::init()) return false;
    const float s = PositionUtils::getResolutionScale();
    setScale(0.75f);
    setPosition(engine::Point(-7 * s, -s));
    // Both copies have scale 1 and so take the size of the coin itself, 0.75 on the tube and no
    // separate setting.
    addCopy(this, getSpriteName(), 0, engine::Point(39.7f * s, 37.3f * s), 1, 1, 1);
    addCopy(this, getSpriteName(), 50, engine::Point(48 * s, 25.3f * s), 1, 2, 2);
    return true;
}

void MagicBoostCoin::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    setPosition(onBulb(bulb, getPosition()));
    MagicBoost::showOnPowerTube(bulb);
    // Set again after the base call, so the pile keeps this size whatever scale that call leaves.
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

MagicBoostMagicEgg* MagicBoostMagicEgg::create() {
    return created(new MagicBoostMagicEgg(), &MagicBoostMagicEgg::init);
}

void MagicBoostMagicEgg::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    const float s = PositionUtils::getResolutionScale();
    // There is no init override here, so the offset is given directly instead of being read from
    // the sprite, and repeating the call gives the same position.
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
    // ScaleBy multiplies the current scale, so each squash is followed by its inverse: 0.65
    // becomes 0.585 by 0.715, returns to 0.65, becomes 0.715 by 0.585 and returns again. Without
    // exact inverses the egg would drift in size with each 1.81 s cycle. The loop runs until
    // collect() stops the actions.
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(1.5f), engine::ScaleBy::create(0.1f, 0.9f, 1.1f),
        engine::ScaleBy::create(0.01f, 1 / 0.9f, 1 / 1.1f), engine::ScaleBy::create(0.1f, 1.1f, 0.9f),
        engine::ScaleBy::create(0.1f, 1 / 1.1f, 1 / 0.9f), nullptr)));
}

// --- ToolScissors

ToolScissors* ToolScissors::create() { return created(new ToolScissors(), &ToolScissors::init); }

void ToolScissors::showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) {
    if (!cell || !batch) return;
    MagicBoost::showInCell(cell, batch);
    setScale(0.55f);
    setRotation(-20);
    setPosition(getPosition() + engine::Point(0, -2));
}
// --- Activation

// The daub splash is the daubs' own (BingoDaub keeps it in the animation cache).
void MagicBoostCollectionBase::initAnimation() { BingoDaub::initDaubAnimation(); }

// The splash is shared with the ordinary daubs, so it is dropped for them as well; collect() asks
// for it again before each use.
void MagicBoostCollectionBase::cleanupAnimation() {
    BingoDaub::cleanupDaubAnimation();
    CollectionAnimation::cleanupAnimation();
}

// Runs the collection alone and ignores its result; the overrides below call collect() themselves
// and then add MagicBoost::activate.
void MagicBoostCollectionBase::activate(BingoCardCell* cell) { collect(cell); }

// Sets up the whole show at once and leaves the timing to actions: the splash now, the daub
// visible at 0.6 s, and the picture gone at 1.7 s.
bool MagicBoostCollectionBase::collect(BingoCardCell* cell) {
    BingoCard* card = cell ? cell->getBingoCard() : nullptr;
    engine::SpriteBatchNode* batch =
        card ? card->createMagicBoostAnimationBatchNode(CollectionAnimation::kTexture) : nullptr;
    // One test covers a null cell, a cell without a card and a card without the batch, before
    // anything has been changed.
    if (!batch) return false;
    initAnimation();
    // Ends what still runs from the cell, such as the egg's endless wobble, which would otherwise
    // fight the scales set later.
    stopAllActions();
    BingoDaub* daub = card->daubFromBoost(cell, 0);
    // Nothing was daubed, so the picture stays with its present parent; its actions are already
    // stopped.
    if (!daub) return false;
    daub->animateDaub(cell, batch, true);
    // Hidden so that the splash is seen first; the Show action brings the daub back after 0.6 s.
    daub->setVisible(false);
    daub->runAction(engine::Sequence::create(engine::DelayTime::create(0.6f), engine::Show::create(), nullptr));

    // The picture rises over the card and fades.
    {
        // Leaving the old parent may drop the last reference to this boost, so the guard holds it
        // until the card has taken it as a child.
        engine::KeepAlive guard(this);
        removeFromParentAndCleanup(false);
        card->addChild(this, 10);
    }
    setOpacity(0);
    // Timeline: unseen until 0.4 s, faded in by 0.8, still until 1.1, down 10 by 1.4, then up 60
    // while fading out by 1.7. The removal must come last, since it ends the picture's stay on the
    // card.
    runAction(
        engine::Sequence::create(engine::DelayTime::create(0.4f), engine::FadeIn::create(0.4f),
                                 engine::DelayTime::create(0.3f), engine::MoveBy::create(0.3f, engine::Point(0, -10)),
                                 engine::Spawn::create(engine::FadeOut::create(0.3f),
                                                       engine::MoveBy::create(0.3f, engine::Point(0, 60)), nullptr),
                                 engine::CallFuncN::create(AnimationHelper::getInstance(),
                                                           engine::handler(&AnimationHelper::removeSpriteCallback)),
                                 nullptr));
    card->addXP(cell, 9, 1.4f);
    // Kept in a member so that the reveal stays referenced and getCollectionAnimation can return
    // it; it may be null.
    collectionAnimation_ = CollectionAnimation::create(cell);
    if (collectionAnimation_) collectionAnimation_->animate(0.2f);
    return true;
}

void MagicBoostDiamond::activate(BingoCardCell* cell) {
    // The result is ignored on purpose of flow: the scale and the base activation follow even when
    // nothing was daubed.
    collect(cell);
    setScale(1);
    MagicBoost::activate(cell);
}

void MagicBoostDiamond::storeToGameResult(BingoGameResult* result, int roomNum) {
    RoomData* room = RoomsData::getRoomDataByRoomNum(roomNum);
    // An unknown room or a null result adds nothing.
    if (result && room) result->addDiamonds(room->getNumDiamondsPerBoost());
}

void MagicBoostCoin::activate(BingoCardCell* cell) {
    BingoCard* card = cell ? cell->getBingoCard() : nullptr;
    if (!card) return;
    collect(cell);
    // The burst takes the rising coin's place: the picture stays invisible and goes after 2 s.
    stopAllActions();
    // Stopping the actions also cancelled the removal queued by collect(), so this sequence has to
    // supply its own. Its 2 s outlast the 0.2 s wait for restartBurst, which is called on this
    // coin.
    runAction(
        engine::Sequence::create(engine::DelayTime::create(2),
                                 engine::CallFuncN::create(AnimationHelper::getInstance(),
                                                           engine::handler(&AnimationHelper::removeSpriteCallback)),
                                 nullptr));
    const float s = PositionUtils::getResolutionScale();
    // The capacity matches the emission: 50 a second for 0.4 s is 20 particles. Change them
    // together, or the burst is cut short or leaves room unused.
    engine::ParticleSystem* burst = engine::ParticleSystem::createWithTotalParticles(20);
    if (burst) {
        burst->setEmitterMode(engine::ParticleSystem::Mode::Gravity);
        burst->setTexture(engine::TextureCache::getInstance()->addImage("Animations/Particles/coin.png"));
        burst->setAutoRemoveOnFinish(true);
        burst->setBlendAdditive(false);
        burst->setSpeed(150 * s);
        burst->setSpeedVar(20 * s);
        // Speed and gravity both grow with the resolution scale, so the arc keeps its shape. A
        // coin thrown straight up at 150 peaks after 150 / 400 = 0.375 s, about 28 units high,
        // just within the mean life of 0.4 s.
        burst->setGravity(engine::Point(0, -400 * s));
        burst->setEmissionRate(50);
        burst->setPosVar(engine::Point(0, 0));
        burst->setDuration(0.4f);
        burst->setLife(0.4f);
        burst->setLifeVar(0.1f);
        burst->setStartSize(15 * s);
        burst->setStartSizeVar(5 * s);
        burst->setEndSize(30 * s);
        burst->setEndSizeVar(0);
        // 90 plus or minus 90 spreads the coins from 0 to 180 degrees, the upper half circle.
        burst->setAngle(90);
        burst->setAngleVar(90);
        burst->setStartSpinVar(90);
        burst->setEndSpinVar(90);
        burst->setStartColor(engine::Color4F{1, 1, 1, 1});
        burst->setStartColorVar(engine::Color4F{0, 0, 0, 0});
        burst->setEndColor(engine::Color4F{1, 1, 1, 1});
        burst->setEndColorVar(engine::Color4F{0, 0, 0, 0});
        burst->setPosition(cell->getPosition());
        card->addChild(burst, 6);
        // Halted as soon as it is added; restartBurst starts it 0.2 s later, together with the
        // sound.
        burst->stopSystem();
        burst->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.2f),
            engine::CallFuncN::create(this, engine::handler(&MagicBoostCoin::restartBurst)), nullptr));
    }
    MagicBoost::activate(cell);
}

void MagicBoostCoin::restartBurst(engine::Node* burst) {
    GameManager::getInstance()->playEffect("Audio/Effects/coinsDrop", false);
    // The callback receives a plain node, hence the cast; the sound plays whatever the node is.
    if (auto* system = dynamic_cast<engine::ParticleSystem*>(burst)) system->resetSystem();
}

void MagicBoostCoin::storeToGameResult(BingoGameResult* result, int roomNum) {
    RoomData* room = RoomsData::getRoomDataByRoomNum(roomNum);
    if (result && room) result->addCoins(room->getNumCoinsPerBoost());
}

void MagicBoostMagicEgg::activate(BingoCardCell* cell) {
    collect(cell);
    setScale(0.8f);
    // The wait of 0.8 s matches the end of the fade-in from collect(), so the squashing starts
    // when the egg is fully visible. The last step returns to the 0.8 set above.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.8f), engine::ScaleTo::create(0.1f, 0.7f, 0.9f),
                                       engine::ScaleTo::create(0.1f, 0.9f, 0.7f),
                                       engine::ScaleTo::create(0.1f, 0.7f, 0.9f),
                                       engine::ScaleTo::create(0.1f, 0.8f, 0.8f), nullptr));
    MagicBoost::activate(cell);
}

void MagicBoostMagicEgg::storeToGameResult(BingoGameResult* result, int roomNum) {
    RoomData* room = RoomsData::getRoomDataByRoomNum(roomNum);
    // The egg's items are drawn at this moment, so its contents are fixed before the player opens
    // it, apart from which collectible it gives.
    if (result && room) result->addMagicEgg(MagicEgg::create(room->getMaxItemsPerEgg()));
}

void ToolScissors::activate(BingoCardCell* cell) {
    collect(cell);
    // Slightly larger than the 0.55 used in the cell, set after collect() has stopped the cell's
    // actions.
    setScale(0.65f);
    MagicBoost::activate(cell);
}

// The room number is unnamed because the prize is one pair in whatever room.
void ToolScissors::storeToGameResult(BingoGameResult* result, int) {
    if (result) result->addScissors(1);
}
