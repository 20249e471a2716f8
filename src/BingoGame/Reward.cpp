/*
 * Makes reward icons, which are sprites with an optional amount label and, for the boost kinds, a
 * boost object to carry, and flies bursts of them across the screen. createReward takes the
 * picture from a fixed table or from a boost of the kind, then adds the extra sprite, the scale
 * and the label as children or settings of that sprite. animateFlyToPos uses it to make unlabelled
 * icons, and each of these runs its own action sequence that ends in its removal.
 */
#include "BingoGame/Reward.h"

#include <cstdio>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/GameManager.h"
#include "BingoGame/MagicBoost.h"
#include "BingoGame/MagicBoostActions.h"
#include "UI/AnimationHelper.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/SpriteFrame.h"

using engine::Point;

namespace {

const char* const kScoreSound = "Audio/Effects/scoreUpdate";

constexpr int kFlyCount = 10;
constexpr float kFlyInterval = 0.06f;

// The picture of the types that have one of their own; null for the boost kinds and others.
const char* iconFrame(_RewardType type) {
    switch (type) {
        case kRewardTypeCoin:
            return "coin.png";
        case kRewardTypeDiamond:
            return "diamond.png";
        case kRewardTypeXP:
            return "xp.png";
        case kRewardTypeBoost:
            return "boost.png";
        case kRewardTypeRuby:
            return "ruby.png";
        case kRewardTypeScissors:
            return "magicBoost/scissors.png";
        // Shares the plain boost's picture; createReward adds betterBoostSign.png to tell the two
        // apart.
        case kRewardTypeBetterBoost:
            return "boost.png";
        case kRewardTypeSpin:
            return "spinIcon.png";
        case kRewardTypeCollectible:
            return "collectibleIcon.png";
        case kRewardTypeMagicEgg:
            return "magicBoost/magicEgg.png";
        case kRewardTypeRewardBox:
            return "reward_box.png";
        default:
            return nullptr;
    }
}

// The amount label's centre in the icon's coordinates.
Point labelPosition(const engine::Size& icon, _RewardDisplayType display, bool large) {
    // For a 40 by 40 icon, Right gives (70, 20), or (85, 20) when large, and Below gives (20,
    // -25.5), under the icon's bottom edge. The large flag matters for Right alone.
    const float w = icon.width, h = icon.height;
    switch (display) {
        case kRewardDisplayRight:
            return Point(w + (large ? 45 : 30), h / 2);
        case kRewardDisplayBelow:
            return Point(w / 2, h / 2 - 45.5f);
        case kRewardDisplayLowerRight:
            return Point(w / 2 + 15, h / 2 - 20);
        default:
            return Point(w / 2, h / 2);
    }
}

// A boost of the kind a boost reward type carries (8 to 12); null for the other types.
MagicBoost* boostOfType(_RewardType type) {
    // Each call makes a new boost, so two calls for one type give two separate objects.
    switch (type) {
        case kRewardTypeInstantWin:
            return MagicBoostInstantWin::create();
        case kRewardTypeElectric:
            return MagicBoostElectric::create();
        case kRewardTypeBomb:
            return MagicBoostBomb::create();
        case kRewardTypeDoublePayout:
            return MagicBoostDoublePayout::create();
        case kRewardTypeFreeDaub:
            return MagicBoostFreeDaub::create();
        default:
            return nullptr;
    }
}

// The second picture of the InstantWin (turned by 20 degrees, behind) and Electric (in front)
// icons, at the icon's centre.
void addBoostExtra(Reward* reward, _RewardType type) {
    const char* frame = type == kRewardTypeInstantWin ? "magicBoost/instantwin2.png"
                        : type == kRewardTypeElectric ? "magicBoost/electric2.png"
                                                      : nullptr;
    if (!frame) return;
    SpriteWithInheritOpacity* extra = SpriteWithInheritOpacity::createWithSpriteFrameName(frame);
    if (!extra) return;
    const engine::Size size = reward->getContentSize();
    extra->setPosition(Point(size.width / 2, size.height / 2));
    if (type == kRewardTypeInstantWin) extra->setRotation(20);
    reward->addChild(extra, type == kRewardTypeInstantWin ? -1 : 1, Reward::kExtraSpriteTag);
}

}  // namespace

Reward::Reward() : hudSheet_(assets::kHudSheet), commonSheet_(assets::kCommonSheet) {}

Reward::~Reward() = default;

bool Reward::initWithSpriteFrameName(const std::string& name) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->spriteFrameByName(name);
    // An unknown frame name fails the init here, before a null frame can reach the sprite.
    return frame && initWithSpriteFrame(frame);
}

Reward* Reward::createWithSpriteFrameName(const char* name) {
    // Tested before the std::string is built, because constructing one from a null pointer is
    // undefined.
    if (!name) return nullptr;
    return created(new Reward(), &Reward::initWithSpriteFrameName, std::string(name));
}

Reward* Reward::createReward(_RewardType type, int amount, _RewardDisplayType display, bool large) {
    // The boost kinds (8 to 12) take their picture from a boost of the kind and carry one.
    Reward* reward = nullptr;
    // The probe serves to name the picture, and the RefPtr holds it while the name is in use. The
    // reward is given a second, fresh boost further down.
    if (engine::RefPtr<MagicBoost> probe = boostOfType(type)) {
        reward = createWithSpriteFrameName(probe->getSpriteName());
        if (!reward) return nullptr;
        addBoostExtra(reward, type);
        reward->setMagicBoost(boostOfType(type));
    } else {
        const char* frame = iconFrame(type);
        // A type with neither a boost nor a picture gives null, so callers must test the result.
        if (!frame) return nullptr;
        reward = createWithSpriteFrameName(frame);
        if (!reward) return nullptr;
    }
    if (type == kRewardTypeBetterBoost) {
        if (auto* sign = SpriteWithInheritOpacity::createWithSpriteFrameName("betterBoostSign.png")) {
            sign->setPosition(Point(50.7f, 20.7f));
            reward->addChild(sign, 1, kExtraSpriteTag);
        }
    }

    reward->setScale(kIconScale);
    reward->setRewardTypeNum(type);
    reward->setRewardNum(amount);

    // The amount is stored above in any case, but zero or less shows no label; animateFlyToPos
    // passes 0 to get bare icons.
    if (amount > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "x%d", amount);
        if (engine::BitmapLabel* label = engine::BitmapLabel::create(text, assets::kGrobold13WhiteOutlineFont, 0,
                                                                     engine::TextAlignment::Center)) {
            label->setAnchorPoint(Point(0.5f, 0.5f));
            // The label is a child, so its position is in the icon's unscaled coordinates, and
            // kIconScale shrinks or enlarges it along with the picture.
            label->setPosition(labelPosition(reward->getContentSize(), display, large));
            label->setScale(large ? 2.7f : 1.7f);
            reward->addChild(label, 2, kAmountLabelTag);
        }
    }
    return reward;
}

void Reward::animateFlyToPos(engine::Node* parent, _RewardType type, const Point& start, const Point& target, bool,
                             int zOrder, float delay, engine::CallFuncN* callback) {
    // The caller's action runs only when the last icon is made and completes its flight. With a
    // null parent, or a type that createReward cannot make, this returns without running it.
    if (!parent) return;
    for (int i = 0; i < kFlyCount; ++i) {
        Reward* icon = createReward(type, 0, kRewardDisplayBelow, false);
        if (!icon) return;
        // Multiplies the scale that createReward has set, so the flying icons are nine tenths of
        // the usual size.
        icon->setScale(icon->getScale() * 0.9f);
        icon->setPosition(start);
        // Hidden until its turn: all the icons are added at once and wait at the start point, and
        // the short fade-in shows each one as it leaves.
        icon->setOpacity(0);
        parent->addChild(icon, zOrder);

        // The arrival (the sound, or the caller's action for the last icon) comes in the same
        // frame as the removal and just before it: a removal stops the icon's actions.
        engine::FiniteTimeAction* arrival = nullptr;
        // The first nine icons play the sound as they arrive; the tenth runs the caller's action
        // instead, so that action belongs to a single sequence.
        if (i < kFlyCount - 1)
            arrival = engine::CallFunc::create(icon, engine::handler(&Reward::_claimBonusSound));
        else
            arrival = callback;
        // With a delay of 0.5, the first icon leaves at 0.5 and the tenth at 1.04. Fading in and
        // flying take 0.34 more, so the last arrival comes at about 1.38 seconds.
        engine::FiniteTimeAction* wait = engine::DelayTime::create(delay + kFlyInterval * i);
        engine::FiniteTimeAction* appear = engine::FadeIn::create(0.01f);
        // A spawn lasts as long as its longest part: the icon reaches the target after 0.3 seconds
        // and is fully faded at 0.33, when the arrival step follows.
        engine::FiniteTimeAction* fly =
            engine::Spawn::create(engine::FadeOut::create(0.33f), engine::MoveTo::create(0.3f, target), nullptr);
        engine::FiniteTimeAction* remove = engine::CallFuncN::create(
            AnimationHelper::getInstance(), engine::handler(&AnimationHelper::removeSpriteCallback));
        // The argument list ends at the first null. A null arrival inside the longer form would
        // cut off the removal and leave the icon in its parent, hence the separate form without
        // it.
        icon->runAction(arrival ? engine::Sequence::create(wait, appear, fly, arrival, remove, nullptr)
                                : engine::Sequence::create(wait, appear, fly, remove, nullptr));
    }
}

void Reward::setUpdateStatCallBack(engine::CallFuncND* callback) { updateStatCallBack_ = callback; }

void Reward::setMagicBoost(MagicBoost* boost) { magicBoost_ = boost; }

// The arrival step of every flying icon but the last, called on the icon itself.
void Reward::_claimBonusSound() { GameManager::getInstance()->playEffect(kScoreSound, false); }
