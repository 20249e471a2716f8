/*
 * Fills a tube of water step by step, turns a full tube into a boost in the bulb and spends that
 * boost on a tap. TubeWater decides what a step does; the tube runs a pair of moves whose end
 * callbacks meet in afterMove(), which schedules the reveal or pours a queued step.
 * displayMagicBoost() picks within the limits kept in counts_, and spend() ends in drain(), which
 * empties the tube for the next cycle. With nothing to reveal, a label and the buy prompt show
 * instead. Pours need initialize() first, and onExit() undoes its surface set-up through clean().
 */
#include "BingoGame/PowerBoostTube.h"

#include <string>

#include "App/AssetPaths.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/Array.h"
#include "engine/ControlButton.h"
#include "engine/Dictionary.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/TouchDispatcher.h"
#include "engine/Values.h"

#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "App/SceneUtils.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Lobby/TutorialManager.h"
#include "Shop/PurchaseManager.h"
#include "UI/ArrowTips.h"
#include "UI/DialogBox.h"
#include "UI/LabelWithStroke.h"

#include "BingoGame/BingoGameResult.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/PowerBoostWaterLayer.h"

namespace {

constexpr float kMoveTime = 0.3f;
constexpr float kRevealDelay = 0.2f;
constexpr float kHintDelay = 8;
constexpr int kSurfaceFrames = 12;
// Twelve frames of 0.06 s make one surface loop last 0.72 s.
constexpr float kSurfaceFrameTime = 0.06f;
constexpr const char* kQuantityKey = "Purchase_Boost_InGame_Quantity";
constexpr const char* kCostKey = "Purchase_Boost_InGame_Cost";
constexpr const char* kSkuKey = "Purchase_Boost_InGame_SKU";

// Frame names count from 0: surfaceFrameName(0) is "PowerLiquidTop_0.png", which also serves as
// the still surface.
std::string surfaceFrameName(int i) {
    return std::string(PowerBoostTube::kSurfaceAnimation) + "_" + std::to_string(i) + ".png";
}

User* player() { return User::getCurrentUser(); }

void playEffect(const char* name) { GameManager::getInstance()->playEffect(name, false); }

// Null when the configs, their purchase table or the key is missing; purchaseInt() and
// purchaseText() turn that, or a value of another type, into 0 and an empty string, which
// doPurchaseBoost() refuses.
engine::Object* purchaseValue(const char* key) {
    GameConfigs* configs = GameConfigs::getInstance();
    engine::Dictionary* table = configs ? configs->getPurchaseData() : nullptr;
    return table ? table->objectForKey(key) : nullptr;
}

// A configured integer, 0 when missing.
int purchaseInt(const char* key) {
    auto* value = dynamic_cast<engine::Integer*>(purchaseValue(key));
    return value ? value->getValue() : 0;
}

std::string purchaseText(const char* key) {
    auto* value = dynamic_cast<engine::String*>(purchaseValue(key));
    return value ? value->getString() : std::string();
}

engine::Array* boxed(const std::vector<int>& ids) {
    engine::Array* array = engine::Array::create();
    for (int id : ids) array->addObject(engine::Integer::create(id));
    return array;
}

}  // namespace

// --- The water's numbers --------------------------------------------------------------------

TubeWater::Step TubeWater::fill(float amount) {
    // The order of these tests matters. The level rises when a step is accepted, not when its move
    // ends, so a tube of height 90 counts as full as soon as its third step of 30 starts; a fourth
    // step during that move is dropped instead of queued. Before initialize() the height is 0,
    // which also reads as full.
    if (isDraining()) return Step::Ignored;
    if (isMoving() && !isFull()) {
        // Only the count is kept, not the amount: afterMove() pours each queued step as a third of
        // the tube with no delay.
        ++pendingFills;
        return Step::Queued;
    }
    if (isFull()) return Step::Ignored;
    // Both bits are set together and cleared one by one by surfaceDone() and bodyDone(), so the
    // water counts as moving until the slower part has arrived.
    fillFlags = kSurfaceMoving | kBodyMoving;
    level += amount;
    return Step::Poured;
}

bool TubeWater::drain(float& amount) {
    if (level <= 0 || isMoving() || isDraining()) return false;
    // A drain sets the fill bits as well, so isMoving() holds during it too; the drain bits are
    // what make fill() drop a step rather than queue it.
    fillFlags = drainFlags = kSurfaceMoving | kBodyMoving;
    amount = level;
    level = 0;
    return true;
}

bool TubeWater::takePending() {
    // Hands out a queued step only when no part is moving. Of the two end callbacks, the first
    // still sees the other part's bit and gets false, so one pair of moves releases at most one
    // step.
    if (pendingFills <= 0 || fillFlags != 0) return false;
    --pendingFills;
    return true;
}

TubeWater::MoveDone TubeWater::surfaceDone() {
    fillFlags &= static_cast<uint8_t>(~kSurfaceMoving);
    drainFlags &= static_cast<uint8_t>(~kSurfaceMoving);
    MoveDone done;
    // The level is 0 here only after a drain, because an accepted pour has already raised it.
    // Empty and full are reported by the surface alone, so the pair of callbacks triggers them
    // once, not twice.
    done.drainEnded = isEmpty();
    done.full = isFull();
    done.pourNext = takePending();
    return done;
}

TubeWater::MoveDone TubeWater::bodyDone() {
    fillFlags &= static_cast<uint8_t>(~kBodyMoving);
    drainFlags &= static_cast<uint8_t>(~kBodyMoving);
    MoveDone done;
    // The body's end reports neither empty nor full; it matters only for releasing a queued step
    // when it comes last.
    done.pourNext = takePending();
    return done;
}

// --- The reveal's rules ---------------------------------------------------------------------

TubeRevealLists tubeRevealLists(const TubeRoundCounts& counts, bool blackoutRound) {
    TubeRevealLists lists;
    // A blackout round never offers InstantWin, so only the first reveal's Bomb can need the
    // early-ball rule.
    if (blackoutRound) {
        lists.excluded.push_back(kMagicBoostInstantWin);
        if (!counts.boostRevealed) lists.skipEarly.push_back(kMagicBoostBomb);
    } else {
        if (!counts.boostRevealed) lists.skipEarly.push_back(kMagicBoostBomb);
        // Once an InstantWin was shown it moves from the skip-early list to the excluded one,
        // which limits it to one a round.
        if (counts.instantWinShown)
            lists.excluded.push_back(kMagicBoostInstantWin);
        else
            lists.skipEarly.push_back(kMagicBoostInstantWin);
    }
    // The count passes 1 after two Bombs, or after one Bomb and one DoublePayout, since a
    // DoublePayout adds to both counters.
    if (counts.bombsRevealed > 1) lists.excluded.push_back(kMagicBoostBomb);
    if (counts.doublePayoutsRevealed >= 1) lists.excluded.push_back(kMagicBoostDoublePayout);
    return lists;
}

// Called for a reveal, not for a spend, so a boost left waiting in the bulb already counts against
// the limits. The tutorial's fixed Bomb is not passed here.
void countTubeReveal(TubeRoundCounts& counts, _MagicBoostID kind) {
    if (kind == kMagicBoostDoublePayout) {
        ++counts.doublePayoutsRevealed;
        ++counts.bombsRevealed;
    } else if (kind == kMagicBoostBomb) {
        ++counts.bombsRevealed;
    } else if (kind == kMagicBoostInstantWin) {
        counts.instantWinShown = true;
    }
}

// --- The tube -------------------------------------------------------------------------------

PowerBoostTube::~PowerBoostTube() {
    // clean() does nothing when onExit() has already run it.
    clean();
    currentBoost_ = nullptr;
    buyBoostTips_ = nullptr;
    boostTips_ = nullptr;
}

PowerBoostWaterLayer* PowerBoostTube::getWaterLayerChild() const {
    return dynamic_cast<PowerBoostWaterLayer*>(getChildByTag(kWaterLayerTag));
}

// Walks prompt, holder, button by tag and gives null if a step is missing or the last node is no
// control button; callers test for that.
engine::ControlButton* PowerBoostTube::getBuyBoostBtn() const {
    engine::Node* prompt = getBuyBoostPrompt();
    engine::Node* holder = prompt ? prompt->getChildByTag(1) : nullptr;
    return holder ? dynamic_cast<engine::ControlButton*>(holder->getChildByTag(1)) : nullptr;
}

bool PowerBoostTube::isBlackoutGame() const {
    InGameScene* scene = InGameScene::sharedScene();
    return scene && scene->getIsBlackout();
}

void PowerBoostTube::initialize(float drainTime, bool freeBoostRound) {
    // The first successful call wins: later ones change neither the drain time nor the free-boost
    // flag until clean() has run. startBubbling() and stopBubbling() fall back to defaults when
    // nothing was set up, so the round's own call has to come before them.
    if (initialised_) return;
    freeBoostRound_ = freeBoostRound;
    if (engine::Node* prompt = getBuyBoostPrompt()) prompt->setVisible(false);

    if (!freeBoostRound_) {
        // Font sizes, widths, offsets and strokes are multiplied by the resolution scale: at a
        // scale of 2, font size 11 becomes 22 and width 35 becomes 70.
        const float s = PositionUtils::getResolutionScale();
        if (engine::Node* bulb = getBulbChild()) {
            const engine::Size size = bulb->getContentSize();
            const struct {
                const char* text;
                float fontSize, width, dy;
                int tag;
            } labels[] = {{kOutOfBoostText, 11, 35, -2, kOutOfBoostLabelTag},
                          {kNotAllowedText, 10, 43, 0, kNotAllowedLabelTag}};
            for (const auto& l : labels) {
                // clean() leaves the labels in the bulb, so a second set-up must not add them
                // again.
                if (bulb->getChildByTag(l.tag)) continue;
                LabelWithStroke* label = LabelWithStroke::create(
                    engine::Color3B::WHITE, engine::Point(size.width / 2, size.height / 2 + l.dy * s), 1.5f * s,
                    engine::Color3B::BLACK, l.text, assets::kGroboldFont, l.fontSize * s, engine::Size(l.width * s, 0),
                    engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
                if (!label) continue;
                label->setVisible(false);
                bulb->addChild(label, 2, l.tag);
            }
        }
        createBuyBoostTips();
        if (engine::Node* prompt = getBuyBoostPrompt())
            if (auto* text = dynamic_cast<engine::LabelProtocol*>(prompt->getChildByTag(2)))
                text->setString("Get " + std::to_string(purchaseInt(kQuantityKey)));
        if (engine::ControlButton* button = getBuyBoostBtn()) {
            // showOutOfBoost() compares the player's coins with this price. Until it is read,
            // boostCost_ holds kUnsetBoostCost, 1000000, which keeps the prompt hidden from a
            // player with fewer coins.
            boostCost_ = purchaseInt(kCostKey);
            const std::string title = "   " + std::to_string(boostCost_);
            button->setTitleForState(title, engine::ControlState::Normal);
            button->setTitleForState(title, engine::ControlState::Highlighted);
            if (auto* label = dynamic_cast<engine::Label*>(button->getTitleLabel()))
                LabelWithStroke::addStroke(label, 2 * s, engine::Color3B(189, 74, 124));
            button->setShiftLabelOnTouchDown(true);
            bindBuyButton();
        }
        // Has to follow the price, the labels and the tips arrow, all of which showOutOfBoost()
        // uses.
        if (player()->getTotalBoostCount() == 0) showOutOfBoost();
    }

    engine::Node* surface = getWaterAnimationLayerChild();
    // Without the surface node the tube stays uninitialised, and pour() and drain() then do
    // nothing.
    if (!surface) return;
    drainDuration_ = drainTime;
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The sheet is held before its frames are looked up by name below; a frame that is not found
    // is left out of the animation.
    surfaceSheet_.hold(kSurfaceSheet, kSurfaceTexture);
    engine::Array* animationFrames = engine::Array::createWithCapacity(kSurfaceFrames);
    for (int i = 0; i < kSurfaceFrames; ++i)
        if (engine::SpriteFrame* frame = frames->spriteFrameByName(surfaceFrameName(i)))
            animationFrames->addObject(frame);
    if (engine::Animation* animation = engine::Animation::createWithSpriteFrames(animationFrames, kSurfaceFrameTime))
        engine::AnimationCache::getInstance()->addAnimation(animation, kSurfaceAnimation);
    liquidTopBatch_ = engine::SpriteBatchNode::create(kSurfaceTexture, 29);
    if (liquidTopBatch_) {
        surface->addChild(liquidTopBatch_);
        // The surface starts as a still sprite; startBubbling() later finds it by this tag and
        // animates it.
        if (engine::Sprite* still = stillSurfaceSprite()) liquidTopBatch_->addChild(still, 0, kSurfaceSpriteTag);
    }
    PowerBoostWaterLayer* water = getWaterLayerChild();
    // The water layer's height is the full level. A missing layer gives 0, so the tube reads as
    // full and accepts no step.
    water_.fullHeight = water ? water->getContentSize().height : 0;
    initialised_ = true;
}

engine::Sprite* PowerBoostTube::stillSurfaceSprite() const {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(surfaceFrameName(0));
    engine::Node* surface = getWaterAnimationLayerChild();
    // Takes over the surface node's anchor so that the sprite, placed at 0,0 in the batch, lines
    // up the way that node does.
    if (sprite && surface) sprite->setAnchorPoint(surface->getAnchorPoint());
    if (sprite) sprite->setPosition(engine::Point(0, 0));
    return sprite;
}

void PowerBoostTube::clean() {
    if (!initialised_) return;
    // The sprites go first, then the cached animation, then the sheet, so nothing on the tube
    // still shows a frame when its sheet is released.
    if (engine::Node* surface = getWaterAnimationLayerChild()) surface->removeAllChildrenWithCleanup(true);
    if (liquidTopBatch_) liquidTopBatch_->removeAllChildrenWithCleanup(true);
    liquidTopBatch_ = nullptr;
    engine::AnimationCache::getInstance()->removeAnimationByName(kSurfaceAnimation);
    surfaceSheet_.unload();
    // Lets initialize() build everything again. The water level and the round's counts are not
    // touched here.
    initialised_ = false;
}

// --- Filling and draining -------------------------------------------------------------------

void PowerBoostTube::fill(float delay) {
    // With a full height of 90 each step raises the water by 30, so three steps fill the tube. The
    // single argument is a delay in seconds, not an amount.
    if (initialised_) pour(water_.fullHeight / 3, delay);
}

// An amount given here is used only if the step pours at once; a queued step comes back as a
// third.
void PowerBoostTube::fill(float amount, float delay) { pour(amount, delay); }

void PowerBoostTube::pour(float amount, float delay) {
    if (!initialised_) return;
    engine::Node* surface = getWaterAnimationLayerChild();
    PowerBoostWaterLayer* water = getWaterLayerChild();
    engine::Node* body = water ? water->getWaterMiddleChild() : nullptr;
    // A step that would pour needs every part; one that is lost or queued does not.
    const bool wouldPour = !water_.isDraining() && !water_.isMoving() && !water_.isFull();
    // Checked before water_.fill(), because an accepted step changes the level and sets the moving
    // bits. With no node to run a move, no callback would ever clear them.
    if (wouldPour && (!surface || !body)) return;
    // Read before the level rises. Bubbles start only on the first step out of empty, so later
    // steps do not stack a second endless animation on the surface sprite.
    const bool wasEmpty = water_.isEmpty();
    if (water_.fill(amount) != TubeWater::Step::Poured) return;
    if (wasEmpty) startBubbling();
    // Surface and body get the same delay, time and distance, so they rise together. Each must end
    // in its own callback, or its moving bit stays set and later steps are only queued.
    surface->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::MoveBy::create(kMoveTime, engine::Point(0, amount)),
        engine::CallFunc::create(this, engine::handler(&PowerBoostTube::callbackDoneFill)), nullptr));
    body->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::Spawn::create(engine::CallFunc::create(this, engine::handler(&PowerBoostTube::fillSound)),
                              engine::MoveBy::create(kMoveTime, engine::Point(0, amount)), nullptr),
        engine::CallFunc::create(this, engine::handler(&PowerBoostTube::callbackDoneFill2)), nullptr));
}

void PowerBoostTube::fillSound() { playEffect("Audio/Effects/waterBubble"); }

void PowerBoostTube::callbackDoneFill() { afterMove(water_.surfaceDone()); }

void PowerBoostTube::callbackDoneFill2() { afterMove(water_.bodyDone()); }

void PowerBoostTube::afterMove(const TubeWater::MoveDone& done) {
    // Comes before the queued pour below: that pour starts from an empty tube and turns the
    // bubbles on, and stopping them afterwards would freeze the new water's surface.
    if (done.drainEnded) {
        stopBubbling();
        fadeFrozenOut();
    }
    if (done.full) {
        // Clearing an earlier request first leaves one reveal pending, 0.2 s from now.
        unschedule(engine::handler(&PowerBoostTube::displayMagicBoostOnce));
        scheduleOnce(engine::handler(&PowerBoostTube::displayMagicBoostOnce), kRevealDelay);
    }
    // If the tube is full by now, TubeWater::fill() ignores this step and it is lost.
    if (done.pourNext && initialised_) pour(water_.fullHeight / 3, 0);
}

void PowerBoostTube::fadeFrozenOut() {
    // Skips a frost that is already hidden; otherwise it fades for 0.2 s and is then hidden, so
    // that drain() can show it anew.
    engine::Node* frozen = getFrozenChild();
    if (!frozen || !frozen->isVisible()) return;
    frozen->runAction(engine::Sequence::create(engine::FadeOut::create(0.2f), engine::Hide::create(), nullptr));
}

void PowerBoostTube::displayMagicBoostOnce(float) { displayMagicBoost(); }

void PowerBoostTube::startBubbling() {
    // An early call sets the tube up as a paid round with the default drain of 21 s.
    if (!initialised_) initialize(kDefaultDrainDuration, false);
    if (liquidTopBatch_)
        if (engine::Node* sprite = liquidTopBatch_->getChildByTag(kSurfaceSpriteTag))
            if (engine::Animation* animation =
                    engine::AnimationCache::getInstance()->animationByName(kSurfaceAnimation))
                sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    if (PowerBoostWaterLayer* water = getWaterLayerChild()) water->startBubbles();
}

void PowerBoostTube::stopBubbling() {
    if (!initialised_) initialize(kDefaultDrainDuration, false);
    if (liquidTopBatch_) {
        // Replacing the sprite ends its endless animation and puts the surface back on frame 0;
        // the same tag lets the next startBubbling() find it.
        liquidTopBatch_->removeChildByTag(kSurfaceSpriteTag, true);
        if (engine::Sprite* still = stillSurfaceSprite()) liquidTopBatch_->addChild(still, 0, kSurfaceSpriteTag);
    }
    if (PowerBoostWaterLayer* water = getWaterLayerChild()) water->stopBubbles();
}

void PowerBoostTube::drain() {
    // These are the same refusals as in TubeWater::drain(), made before any node is looked up.
    if (!initialised_ || water_.isEmpty() || water_.isMoving() || water_.isDraining()) return;
    engine::Node* surface = getWaterAnimationLayerChild();
    engine::Node* frozen = getFrozenChild();
    PowerBoostWaterLayer* water = getWaterLayerChild();
    engine::Node* body = water ? water->getWaterMiddleChild() : nullptr;
    // All parts are needed before the level is set to 0 below, for the same reason as in pour().
    if (!surface || !frozen || !body) return;
    float amount = 0;
    if (!water_.drain(amount)) return;
    // Both parts go down by the whole former level: after three steps of 30 they move by -90, back
    // to where the first step began.
    surface->runAction(engine::Sequence::create(
        engine::MoveBy::create(drainDuration_, engine::Point(0, -amount)),
        engine::CallFunc::create(this, engine::handler(&PowerBoostTube::callbackDoneFill)), nullptr));
    body->runAction(engine::Sequence::create(
        engine::MoveBy::create(drainDuration_, engine::Point(0, -amount)),
        engine::CallFunc::create(this, engine::handler(&PowerBoostTube::callbackDoneFill2)), nullptr));
    // spend() takes the boost from the player before it calls drain(), so this count no longer
    // includes the one just used. The message waits until the water is gone.
    if (player()->getTotalBoostCount() == 0)
        runAction(engine::Sequence::create(
            engine::DelayTime::create(drainDuration_),
            engine::CallFunc::create(this, engine::handler(&PowerBoostTube::showOutOfBoost)), nullptr));
    frozen->setVisible(true);
    // Made transparent first, otherwise the frost would flash at its old opacity before fading in.
    if (auto* tinted = dynamic_cast<engine::ColorOpacityProtocol*>(frozen)) tinted->setOpacity(0);
    frozen->runAction(engine::FadeIn::create(0.2f));
}

// --- Revealing ------------------------------------------------------------------------------

void PowerBoostTube::displayMagicBoost() {
    engine::Node* bulb = getBulbChild();
    // One boost waits at a time, and none appears after ten spends. In that case the tube stays
    // full, and further steps are ignored.
    if (currentBoost_ || counts_.boostsUsed >= kTubeMaxSpendsPerRound || !bulb) return;
    InGameScene* scene = InGameScene::sharedScene();
    const bool tutorial = scene && scene->getInTutorial();
    MagicBoost* boost = nullptr;
    if (tutorial) {
        // The tutorial shows a Bomb whatever the player owns, and leaves the reveal counts alone.
        boost = createMagicBoost(kMagicBoostBomb);
    } else {
        // The lists come from the counts before this reveal; counting the new boost first would
        // apply its own limits to it.
        const TubeRevealLists lists = tubeRevealLists(counts_, isBlackoutGame());
        // A free round draws without the player's stock and without the skip-early list; only the
        // exclusions apply there.
        boost = freeBoostRound_
                    ? MagicBoost::getRandFreeBoost(boxed(lists.excluded))
                    : MagicBoost::getRandBoostFromUserProfile(boxed(lists.excluded), boxed(lists.skipEarly));
        if (boost) countTubeReveal(counts_, boost->magicBoostID());
    }
    if (!boost) {
        // Reached when the draw finds nothing, for instance because what the player owns is
        // excluded; showOutOfBoost() chooses the matching label.
        showOutOfBoost();
        return;
    }

    const engine::Size size = bulb->getContentSize();
    const engine::Point centre(size.width / 2, size.height / 2);
    // The previous sparkle may still be fading out, so it is taken away before a new one gets the
    // same tag.
    bulb->removeChildByTag(kRevealEffectTag, true);
    if (engine::ParticleSystem* effect = createDisplayEffect()) {
        effect->setPosition(centre);
        bulb->addChild(effect, 0, kRevealEffectTag);
    }
    boost->setPosition(centre);
    boost->showOnPowerTube(bulb);
    currentBoost_ = boost;
    playEffect("Audio/Effects/magicBoostReveal");
    // From here on the first-reveal rule for the Bomb no longer applies, even if this boost was
    // another kind.
    counts_.boostRevealed = true;

    // Kept as the player's last unspent boost, in the tutorial and in free rounds too.
    player()->setLastUnusedBoost(boost->magicBoostID());
    UserData::getInstance()->flush();

    if (tutorial) return;
    // A player with hint tips left sees the arrow at once; others see it only after 8 s without a
    // spend.
    if (player()->getBoostTipsLeft() >= 1) {
        showBoostTips();
    } else {
        // Stopping the old timer keeps one hint pending. The tag also lets spend() cancel it, so
        // no arrow points at an empty bulb.
        stopActionByTag(kHintActionTag);
        engine::Action* later = engine::Sequence::create(
            engine::DelayTime::create(kHintDelay),
            engine::CallFunc::create(this, engine::handler(&PowerBoostTube::showBoostTipsLater)), nullptr);
        later->setTag(kHintActionTag);
        runAction(later);
    }
}

void PowerBoostTube::showBoostTipsLater() { showBoostTips(); }

engine::ParticleSystem* PowerBoostTube::createDisplayEffect() {
    const float s = PositionUtils::getResolutionScale();
    engine::ParticleSystem* p = engine::ParticleSystem::createWithTotalParticles(250);
    if (!p) return nullptr;
    p->setEmitterMode(engine::ParticleSystem::Mode::Gravity);
    if (engine::Texture* texture = engine::TextureCache::getInstance()->addImage(assets::kWhiteStarParticle))
        p->setTexture(texture);
    // The effect runs without an end until spend() gives it a finite duration; then it finishes
    // and removes itself.
    p->setAutoRemoveOnFinish(true);
    p->setBlendAdditive(false);
    p->setSpeed(120 * s);
    p->setSpeedVar(0);
    p->setGravity(engine::Point(0, 0));
    // At 100 particles a second living 0.25 s, give or take 0.1, about 25 and at most some 35
    // exist at once, well under the 250 allowed. At speed 120 one travels about 30 units before it
    // dies.
    p->setEmissionRate(100);
    p->setPosVar(engine::Point(5 * s, 5 * s));
    p->setDuration(engine::ParticleSystem::kDurationInfinity);
    p->setLife(0.25f);
    p->setLifeVar(0.1f);
    p->setStartSize(50 * s);
    p->setStartSizeVar(10 * s);
    // Stars shrink from about 50 towards 0 while flying out in all directions, since the angle
    // varies by 180 to either side.
    p->setEndSize(0);
    p->setEndSizeVar(20 * s);
    p->setAngle(0);
    p->setAngleVar(180);
    p->setStartColor(engine::Color4F(1, 1, 1, 1));
    p->setStartColorVar(engine::Color4F(0, 0, 0, 0.5f));
    p->setEndColor(engine::Color4F(1, 1, 1, 1));
    p->setEndColorVar(engine::Color4F(1, 0.2509804f, 1, 0.5f));
    return p;
}

// --- Spending -------------------------------------------------------------------------------

void PowerBoostTube::onEnter() {
    engine::Sprite::onEnter();
    // The flag pairs each registration with one removal in onExit(), so entering twice adds no
    // second handler.
    if (!touchRegistered_) {
        engine::Director::getInstance()->getTouchDispatcher()->addHandler(this, 0, true);
        touchRegistered_ = true;
    }
}

void PowerBoostTube::onExit() {
    if (touchRegistered_) {
        engine::Director::getInstance()->getTouchDispatcher()->removeHandler(this);
        touchRegistered_ = false;
    }
    clean();
    // A reveal still waiting its 0.2 s is dropped, so no boost is drawn for a tube that has left
    // the scene.
    unschedule(engine::handler(&PowerBoostTube::displayMagicBoostOnce));
    engine::Sprite::onExit();
}

bool PowerBoostTube::isTouchingBulb(engine::Touch* touch) const {
    engine::Node* bulb = getBulbChild();
    if (!bulb || !touch) return false;
    // The point is relative to the bulb's anchor, so the rectangle is centred on 0,0 and fits a
    // bulb anchored in its middle: one of 60 by 40 spans -30 to 30 and -20 to 20.
    const engine::Point p = bulb->convertToNodeSpaceAR(touch->getLocation());
    const engine::Size size = bulb->getContentSize();
    return engine::Rect(-size.width / 2, -size.height / 2, size.width, size.height).containsPoint(p);
}

bool PowerBoostTube::touchBegan(engine::Touch* touch, engine::Event*) {
    if (!isTouchingBulb(touch)) return false;
    InGameScene* scene = InGameScene::sharedScene();
    if (scene && scene->getIsRoundOver()) return false;
    if (currentBoost_) spend();
    // A tap on the bulb is claimed even when no boost is waiting; after the round is over it is
    // not.
    return true;
}

void PowerBoostTube::spend() {
    // Needs a waiting boost, which touchBegan() checks. The two references keep the boost and the
    // tube alive until the end, even if a call below drops the last other one.
    const engine::RefPtr<MagicBoost> boost = currentBoost_;
    const engine::RefPtr<PowerBoostTube> keep(this);
    InGameScene* scene = InGameScene::sharedScene();

    stopActionByTag(kHintActionTag);
    // A hint is used up only when its arrow was on screen; a tap before the 8 s timer fires costs
    // none.
    if (boostTips_) {
        User* user = player();
        user->decrementBoostTips();
        user->saveFile();
        boostTips_->hide(true);
        boostTips_ = nullptr;
    }
    playEffect("Audio/Effects/getBoost");

    const _MagicBoostID kind = boost->magicBoostID();
    TutorialManager* tutorial = TutorialManager::getInstance();
    // Only a normal round takes the boost from the player, records it in the game result and tells
    // the scene.
    if (!tutorial->getInTutorial() && !freeBoostRound_) {
        MagicBoost::decrementMagicBoost(kind);
        if (scene && scene->getGameResult()) scene->getGameResult()->consumeMagicBoost(kind);
        if (scene) scene->consumeMagicBoost(kind);
        // -1 stands for no unspent boost and replaces the kind that displayMagicBoost() stored.
        player()->setLastUnusedBoost(static_cast<_MagicBoostID>(-1));
    }
    if (kind == kMagicBoostDoublePayout)
        boost->activate(nullptr);
    else if (scene)
        scene->addMagicBoost(boost);

    boost->hideFromPowerTube();
    // Cleared before the drain, so the next full tube passes the check in displayMagicBoost().
    currentBoost_ = nullptr;
    if (engine::Node* bulb = getBulbChild())
        if (auto* effect = dynamic_cast<engine::ParticleSystem*>(bulb->getChildByTag(kRevealEffectTag)))
            effect->setDuration(0.5f);

    drain();
    if (tutorial->currTutorialState == TutorialManager::kTutorialStateTubeFull && scene) scene->nextTutorialStep();
    // Counts every spend towards the limit of ten, those in free rounds and in the tutorial
    // included.
    ++counts_.boostsUsed;
}

void PowerBoostTube::autoDaub() {
    engine::RefPtr<engine::Touch> touch(engine::Touch::create(0, engine::Point(44, 87)));
    // Takes the same path as a real tap, so it spends nothing if the bulb does not cover that
    // point, no boost is waiting or the round is over.
    touchBegan(touch, nullptr);
}

// --- Purchase and hints ---------------------------------------------------------------------

engine::ControlHandler PowerBoostTube::onResolveControlSelector(engine::Object* target, const char* name) {
    if (target == this && name && std::string(name) == "doPurchaseBoost")
        return engine::handler(&PowerBoostTube::doPurchaseBoost);
    return nullptr;
}

void PowerBoostTube::bindBuyButton() {
    // The layout names the selector on the scene's root; the tube answers it itself.
    engine::ControlButton* button = getBuyBoostBtn();
    if (!button) return;
    const engine::ControlHandler action = engine::handler(&PowerBoostTube::doPurchaseBoost);
    // Removing the pair first makes repeated binding harmless: one press starts doPurchaseBoost()
    // once.
    button->removeTargetWithActionForControlEvents(this, action, engine::ControlEvent::TouchUpInside);
    button->addTargetWithActionForControlEvents(this, action, engine::ControlEvent::TouchUpInside);
}

void PowerBoostTube::createBuyBoostTips() {
    engine::Node* prompt = getBuyBoostPrompt();
    // Keeps one arrow for the life of the tube; showOutOfBoost() and hideOutOfBoost() only show
    // and hide it.
    if (freeBoostRound_ || !prompt || buyBoostTips_) return;
    buyBoostTips_ = ArrowTips::create(kArrowDirectionUp);
    if (!buyBoostTips_) return;
    buyBoostTips_->setArrowHeadPos(engine::Point(23, 55));
    buyBoostTips_->setScale(0.8f);
    prompt->addChild(buyBoostTips_, 4);
}

void PowerBoostTube::showOutOfBoost() {
    if (freeBoostRound_) return;
    User* user = player();
    // The prompt appears only if the player can pay; the label below appears either way.
    if (user->getCoins() >= boostCost_) {
        if (engine::Node* prompt = getBuyBoostPrompt()) prompt->setVisible(true);
        animateBuyBoostBtn();
        if (buyBoostTips_) buyBoostTips_->show(0);
    }
    engine::Node* bulb = getBulbChild();
    if (!bulb) return;
    // A player who still owns boosts gets "No Allowed Boost", because the round's limits rule them
    // out. For example, someone left with only DoublePayouts after one was revealed still has a
    // count above 0.
    const int shown = user->getTotalBoostCount() > 0 ? kNotAllowedLabelTag : kOutOfBoostLabelTag;
    if (engine::Node* label = bulb->getChildByTag(shown)) label->setVisible(true);
}

void PowerBoostTube::hideOutOfBoost() {
    if (freeBoostRound_) return;
    if (engine::Node* prompt = getBuyBoostPrompt()) prompt->setVisible(false);
    stopAnimateBuyBoostBtn();
    if (engine::Node* bulb = getBulbChild())
        for (int tag : {kOutOfBoostLabelTag, kNotAllowedLabelTag})
            if (engine::Node* label = bulb->getChildByTag(tag)) label->setVisible(false);
    if (buyBoostTips_) buyBoostTips_->hide(false);
}

void PowerBoostTube::animateBuyBoostBtn() {
    engine::ControlButton* button = getBuyBoostBtn();
    // One pulse at a time, since a second would multiply its scaling with the first.
    if (!button || button->getActionByTag(kBuyPulseActionTag)) return;
    // The second factor undoes the first, 1.05 times 1/1.05 being 1, so the button does not grow
    // over the 1.2 s cycles.
    engine::Action* pulse = engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleBy::create(0.6f, 1.05f), engine::ScaleBy::create(0.6f, 1 / 1.05f), nullptr));
    pulse->setTag(kBuyPulseActionTag);
    button->runAction(pulse);
}

void PowerBoostTube::stopAnimateBuyBoostBtn() {
    if (engine::ControlButton* button = getBuyBoostBtn()) button->stopActionByTag(kBuyPulseActionTag);
}

void PowerBoostTube::setBuyButtonEnabled(bool enabled) {
    if (engine::ControlButton* button = getBuyBoostBtn()) button->setEnabled(enabled);
}

void PowerBoostTube::doPurchaseBoost(engine::Object*, unsigned) {
    // The flag is set before anything else so that a second press cannot start another purchase;
    // each way out has to clear it and enable the button again.
    if (purchaseInProgress_) return;
    purchaseInProgress_ = true;
    setBuyButtonEnabled(false);
    const std::string sku = purchaseText(kSkuKey);
    const int cost = purchaseInt(kCostKey);
    // A missing cost reads 0: no purchase without a price.
    if (sku.empty() || cost <= 0 || player()->getCoins() < cost) {
        setBuyButtonEnabled(true);
        purchaseInProgress_ = false;
        return;
    }
    // From here purchaseCallback() owns the unlocking; the button stays disabled until the answer
    // arrives.
    PurchaseManager::getInstance()->makeVirtualPurchase(sku.c_str(), this, &PowerBoostTube::purchaseCallback, nullptr);
}

void PowerBoostTube::purchaseCallback(int code, int, int, int, int, int, const int*, void*) {
    switch (code) {
        case PurchaseManager::kVirtualPurchaseOk:
            hideOutOfBoost();
            // A tube that is already full gets no further move and so no reveal from afterMove();
            // the new boost has to be asked for here. A tube still filling reveals it in the usual
            // way.
            if (water_.isFull()) displayMagicBoost();
            break;
        case PurchaseManager::kVirtualPurchaseFailed:
            showPurchaseMessage(kPurchaseErrorText);
            break;
        case PurchaseManager::kVirtualPurchasePending:
            showPurchaseMessage(kPurchasePendingText);
            break;
        default:  // cancelled: nothing to say
            break;
    }
    // Runs for every code, cancelled ones too, so the player can try again.
    setBuyButtonEnabled(true);
    purchaseInProgress_ = false;
}

void PowerBoostTube::showPurchaseMessage(const char* text) {
    if (!isRunning()) return;  // the round has gone meanwhile
    engine::Layer* layer = SceneUtils::getCurrentRunningSceneLayer();
    DialogBox* dialog = layer ? DialogBox::create(text, "ok", this, 0) : nullptr;
    if (!dialog) return;
    // buttonPressed() recognises the dialog by this tag and leaves other pop-ups open.
    dialog->setTag(kPurchaseDialogTag);
    dialog->show(layer, PopUpLayer::kPopUpPriorityNormal);
}

void PowerBoostTube::buttonPressed(PopUpLayer* popUp) {
    if (popUp && popUp->getTag() == kPurchaseDialogTag) popUp->close();
}

void PowerBoostTube::showBoostTips() {
    engine::Node* bulb = getBulbChild();
    if (!bulb) return;
    // An arrow still on show is hidden before its reference is replaced, so the bulb has one hint
    // at most.
    if (boostTips_) boostTips_->hide(true);
    boostTips_ = ArrowTips::create(kArrowDirectionLeft);
    if (!boostTips_) return;
    const engine::Size size = bulb->getContentSize();
    // The head sits at the middle of the bulb's right edge and points left, into the bulb.
    boostTips_->setArrowHeadPos(engine::Point(size.width, size.height / 2));
    boostTips_->setScale(0.8f);
    bulb->addChild(boostTips_, 4);
    boostTips_->show(0);
}
