/*
 * Builds every reward page up front and lets timed actions play them, with no update loop: a
 * running start time gives each page its own delay. The sprite sheets must be held and the room
 * set before the first page is filled, because the page builders look frames up in the shared
 * cache and leave out what is not loaded. Each page gets a title, a payout row and a picture of
 * the collectibles, chosen by the reward's type. The decoration is added once and stays while the
 * pages change.
 */
#include "BingoGame/CollectionRewardsPopUp.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "App/RoomAssetsManager.h"
#include "App/SpriteUtils.h"
#include "BingoGame/CollectionConfig.h"
#include "BingoGame/CollectionReward.h"
#include "Data/RoomsData.h"
#include "UI/AnimationHelper.h"
#include "UI/Button.h"
#include "UI/LabelWithStroke.h"
#include "engine/Actions.h"
#include "engine/Array.h"
#include "engine/BitmapLabel.h"
#include "engine/Layer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

using engine::Point;
using engine::Size;

namespace {

// The first page is there at once and takes 2.0 + 0.3 = 2.3 s; a later page that is not the last
// takes 0.3 + 2.0 + 0.3 = 2.6 s.
constexpr float kPageSeconds = 2.0f;
constexpr float kFadeSeconds = 0.3f;
constexpr float kGrowSeconds = 0.3f;

// Asked before a sprite is made from a frame name, since the callers use the new sprite without a
// null check.
bool frameExists(const std::string& name) {
    return !name.empty() && engine::SpriteFrameCache::getInstance()->spriteFrameByName(name) != nullptr;
}

// A container for child sprites. The fallback to a sprite without a picture matters because
// callers use the result unchecked.
engine::Sprite* emptySprite() {
    engine::Sprite* sprite = engine::Sprite::create(assets::kEmptyPicture);
    return sprite ? sprite : engine::Sprite::create();
}

engine::BitmapLabel* pinkLabel(const char* text, const Point& anchor) {
    engine::BitmapLabel* label = engine::BitmapLabel::create(text, assets::kGrobold21PinkFont);
    if (label) label->setAnchorPoint(anchor);
    return label;
}

}  // namespace

CollectionRewardsPopUp* CollectionRewardsPopUp::create(PopUpDelegate* delegate, engine::Array* rewards, int room,
                                                       bool centred, bool dim) {
    // The lambda belongs to a member function and so may call the protected initWithInfo, which
    // the helper could not do by itself.
    return created(new CollectionRewardsPopUp(), [&](CollectionRewardsPopUp* popUp) {
        return popUp->initWithInfo(delegate, rewards, room, centred, dim);
    });
}

CollectionRewardsPopUp::~CollectionRewardsPopUp() {
    // The children go first: they show frames of the room sheet, which is unloaded next.
    removeAllChildrenWithCleanup(true);
    roomSheet_.unload();
}

const char* CollectionRewardsPopUp::titleLine1(int type) {
    if (type == kCollectionRewardSame3) return "Wow! You collected";
    return type >= kCollectionRewardT1 && type <= kCollectionRewardComplete ? "Wow! You completed" : "";
}

const char* CollectionRewardsPopUp::titleLine2(int type) {
    // Indexed by the reward type, so the order must follow the enum's values 0 to 4; type -1
    // (none) falls to the empty string.
    static const char* const kLines[] = {"COMMON Collection!!", "RARE Collection!!", "SUPER RARE Collection!!",
                                         "3 of a Kind!!", "Full Collection Set!!"};
    return type >= 0 && type < 5 ? kLines[type] : "";
}

bool CollectionRewardsPopUp::initWithInfo(PopUpDelegate* delegate, engine::Array* rewards, int room, bool centred,
                                          bool dim) {
    const float s = PositionUtils::getResolutionScale();
    hudSheet_.hold(assets::kHudSheet);
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(centred ? 50 : 38, 45.9f, 350 * s, 270 * s), nullptr,
                                  "COLLECTIBLES", 1.0f, nullptr, Size(0, 0), dim, 25, true))
        return false;
    // Held before the pages are built, or the icons' frames would be missing from the cache and
    // silently left out.
    roomSheet_.hold(RoomAssetsManager::getRoomPlistPath(room));
    // The pop-up keeps what it shows: the caller may let its array go.
    collectionRewards_ = rewards;
    // setupCollection reads the room from this member, so it is set before the loop.
    roomID_ = room;
    pages_ = engine::Array::create();

    const unsigned count = rewards ? rewards->count() : 0;
    // With several pages the button stays hidden until the last page's sequence calls
    // showCloseButton; with one page or none it is left as it is.
    if (count > 1 && getCloseButton()) getCloseButton()->setVisible(false);
    // Seconds from now until the next page may appear.
    float start = 0;
    for (unsigned i = 0; i < count; ++i) {
        // An element of another type still gets an empty page and its time slot, so page indices
        // keep matching the rewards' indices.
        auto* reward = dynamic_cast<CollectionReward*>(rewards->objectAtIndex(i));
        engine::Layer* page = engine::Layer::create();
        page->setContentSize(Size(10, 10));
        getButtonLayer()->addChild(page);
        pages_->addObject(page);
        if (reward) {
            setupTitleMessage(reward->getRewardType(), page);
            setupRewards(reward, page);
            setupCollection(reward->getRewardType(), reward->getCollectionID(), page);
        }
        // Makes a new action at each call, because every page's sequence needs an instance of its
        // own.
        auto removal = [] {
            return engine::CallFuncN::create(AnimationHelper::getInstance(),
                                             engine::handler(&AnimationHelper::removeSpriteCallback));
        };
        // A lone page is not animated and stays until the pop-up goes.
        if (count == 1) continue;
        // The first page starts visible at full size, so its sequence has no delay, sound or
        // growth in front; showRewardSound at the end of this method covers its sound.
        if (i == 0) {
            page->runAction(engine::Sequence::create(engine::DelayTime::create(kPageSeconds),
                                                     engine::FadeOut::create(kFadeSeconds), removal(), nullptr));
            start = kPageSeconds + kFadeSeconds;
            continue;
        }
        // All pages exist from the start; scale 0 keeps the later ones invisible until their turn.
        page->setScale(0);
        auto* grow = engine::EaseBackOut::create(engine::ScaleTo::create(kGrowSeconds, 1));
        auto* sound = engine::CallFunc::create(this, engine::handler(&CollectionRewardsPopUp::showRewardSound));
        // The last page has no fade or removal: it stays on screen, and the close button appears
        // once it has grown.
        if (i + 1 == count) {
            page->runAction(engine::Sequence::create(
                engine::DelayTime::create(start), sound, grow,
                engine::CallFunc::create(this, engine::handler(&CollectionRewardsPopUp::showCloseButton)), nullptr));
        } else {
            page->runAction(engine::Sequence::create(engine::DelayTime::create(start), sound, grow,
                                                     engine::DelayTime::create(kPageSeconds),
                                                     engine::FadeOut::create(kFadeSeconds), removal(), nullptr));
        }
        // With three rewards the second page starts at 2.3 s and the third at 2.3 + 2.6 = 4.9 s,
        // so the close button shows at 5.2 s.
        start += kGrowSeconds + kPageSeconds + kFadeSeconds;
    }
    setupDecor();
    showRewardSound();
    return true;
}

// Null before the pages exist and for an index past the last one.
engine::Layer* CollectionRewardsPopUp::getPage(unsigned index) const {
    return pages_ && index < pages_->count() ? dynamic_cast<engine::Layer*>(pages_->objectAtIndex(index)) : nullptr;
}

void CollectionRewardsPopUp::showRewardSound() {
    GameManager::getInstance()->playEffect("Audio/Effects/collectionReward", false);
}

void CollectionRewardsPopUp::showCloseButton() {
    if (getCloseButton()) getCloseButton()->setVisible(true);
}

void CollectionRewardsPopUp::setupTitleMessage(int type, engine::Layer* page) {
    const float s = PositionUtils::getResolutionScale();
    if (engine::BitmapLabel* line1 = pinkLabel(titleLine1(type), Point(0.5f, 0))) {
        line1->setPosition(Point(0, 66 * s));
        page->addChild(line1);
    }
    if (engine::BitmapLabel* line2 =
            engine::BitmapLabel::create(titleLine2(type), assets::kGrobold23YellowBrownOutlineFont)) {
        line2->setPosition(Point(0, 47 * s));
        page->addChild(line2);
    }
}

// Lays the row out from left to right in x, which always holds the right edge so far, and centres
// the row once its width is known.
void CollectionRewardsPopUp::setupRewards(CollectionReward* reward, engine::Layer* page) {
    const float s = PositionUtils::getResolutionScale();
    engine::Sprite* row = emptySprite();
    row->setAnchorPoint(Point(0, 0.5f));
    float x = 0;
    // Appends "+amount" and its icon and moves x past both. When the frame is not loaded the
    // number stands alone and x moves by the label only.
    auto item = [&](int amount, const char* frame, float scale) {
        char text[32];
        std::snprintf(text, sizeof text, "+%d", amount);
        if (engine::BitmapLabel* label = pinkLabel(text, Point(0, 0.5f))) {
            label->setPosition(Point(x, 0));
            row->addChild(label);
            x += label->getContentSize().width + 10 * s;
        }
        if (frameExists(frame)) {
            engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(frame);
            icon->setAnchorPoint(Point(0, 0.5f));
            icon->setPosition(Point(x, 0));
            icon->setScale(scale);
            row->addChild(icon);
            x += icon->getContentSize().width * scale;
        }
    };
    // The raise of the daily bonus comes first and reads as "+5", a diamond, "daily", which tells
    // it apart from the diamonds paid at once further on.
    if (reward->getBonusIncrease() != 0) {
        item(reward->getBonusIncrease(), "diamond.png", 0.6f);
        if (engine::BitmapLabel* daily = pinkLabel("daily", Point(0, 0.5f))) {
            daily->setPosition(Point(x, 0));
            row->addChild(daily);
            x += daily->getContentSize().width;
        }
        x += 18 * s;
    }
    // Boosts are shown as one total whatever their kinds: an array of three integers gives "+3".
    const int boosts = reward->getBoosts() ? static_cast<int>(reward->getBoosts()->count()) : 0;
    const struct {
        int amount;
        const char* frame;
        float scale;
    } items[] = {{reward->getNumRuby(), "ruby.png", 0.6f},
                 {reward->getNumDiamonds(), "diamond.png", 0.6f},
                 {reward->getNumCoins(), "coin.png", 0.6f},
                 {boosts, "boost.png", 0.5f}};
    for (const auto& entry : items) {
        // A zero amount takes up no room, not even its gap.
        if (entry.amount == 0) continue;
        x += 18 * s;
        item(entry.amount, entry.frame, entry.scale);
    }
    // The items run from 0 to x, so the row starts half that width left of the page's centre: x =
    // 200 puts its left end at -100.
    row->setPosition(Point(-x / 2, -83 * s));
    page->addChild(row, 1);

    if (engine::Scale9Sprite* box = engine::Scale9Sprite::create(assets::kWhiteBorderBoxPicture)) {
        box->setPreferredSize(Size(320 * s, 60 * s));
        box->setPosition(Point(0, -83 * s));
        // Added after the row but with the lower order 0, so it is drawn behind the amounts and
        // the heading.
        page->addChild(box, 0);
    }
    LabelWithStroke* label = LabelWithStroke::create(
        engine::Color3B::WHITE, Point(-138 * s, -56 * s), 2 * s, engine::Color3B::BLACK,
        reward->getBonusIncrease() != 0 ? "Grand Prize" : "Rewards", assets::kGroboldFont, 14 * s);
    if (label) {
        label->setAnchorPoint(Point(0, 0.5f));
        page->addChild(label, 1);
    }
}

// Splits the width into equal slots, one per collectible of the tier, and centres an icon in each.
// The caller gets a strip anchored at its left edge and may move it.
engine::Sprite* CollectionRewardsPopUp::createCollectionSet(int room, float width, float height, int tier) {
    if (tier < 0 || tier > 2 || room < 1 || room > RoomsData::getNumRooms()) return nullptr;
    int count = 0;
    const _CollectionConfigStruct* collectibles = CollectionConfig::getCollections(room, count);
    if (!collectibles) return nullptr;
    int n = 0;
    // Counts by tier alone, including collectibles whose icon will turn out to be missing.
    for (int i = 0; i < count; ++i) n += collectibles[i].tier == tier;
    if (n == 0) return nullptr;
    const float s = PositionUtils::getResolutionScale();
    engine::Sprite* strip = emptySprite();
    strip->setAnchorPoint(Point(0, 0.5f));
    strip->setPosition(Point(-width / 2, -10 * s));
    // A width of 120 with three collectibles gives slots of 40 and icon centres at 20, 60 and 100.
    const float slot = width / n;
    // Counts the icons drawn, not the collectibles seen: a skipped one leaves no hole in the
    // middle, and the free slot ends up on the right.
    int f = 0;
    for (int i = 0; i < count; ++i) {
        if (collectibles[i].tier != tier || collectibles[i].icon.empty()) continue;
        const std::string frame = CollectionConfig::getCollectionFullPath(room, collectibles[i].icon.c_str());
        if (!frameExists(frame)) continue;
        engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(frame);
        const Size size = icon->getContentSize();
        if (size.width > 0 && size.height > 0)
            icon->setScale(std::min((slot - 2 * s) / size.width, height / size.height));
        icon->setPosition(Point(slot * (2 * f + 1) / 2, 0));
        strip->addChild(icon);
        ++f;
    }
    return strip;
}

// Shows one strip for a tier set, one icon with "x  3" for three of a kind and three strips for
// the full collection; another type adds nothing.
void CollectionRewardsPopUp::setupCollection(int type, int collectionID, engine::Layer* page) {
    const float s = PositionUtils::getResolutionScale();
    if (type >= kCollectionRewardT1 && type <= kCollectionRewardT3) {
        // The tier rewards have the values 0 to 2, so the type serves both as index here and as
        // the tier passed on.
        static const float kWidths[] = {330, 205, 110};
        if (engine::Sprite* strip = createCollectionSet(roomID_, kWidths[type] * s, 60 * s, type))
            page->addChild(strip);
        return;
    }
    if (type == kCollectionRewardSame3) {
        int count = 0;
        const _CollectionConfigStruct* collectibles = CollectionConfig::getCollections(roomID_, count);
        // collectionID is -1 until it is set, so it is checked before it indexes the table. When
        // it is unusable the icon is left out and "x  3" still appears.
        if (collectibles && collectionID >= 0 && collectionID < CollectionConfig::kCollectiblesPerRoom &&
            collectionID < count) {
            const std::string frame =
                CollectionConfig::getCollectionFullPath(roomID_, collectibles[collectionID].icon.c_str());
            if (frameExists(frame)) {
                engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(frame);
                const Size size = icon->getContentSize();
                if (size.width > 0 && size.height > 0)
                    icon->setScale(size.height > size.width ? 60 * s / size.height : 54 * s / size.width);
                SpriteUtils::createShadowWithSpriteFrameName(icon, frame.c_str(), 60, Point(s, -2 * s));
                icon->setPosition(Point(-33 * s, -6 * s));
                page->addChild(icon);
            }
        }
        if (engine::BitmapLabel* times = engine::BitmapLabel::create("x  3", assets::kGrobold21PinkFont)) {
            times->setPosition(Point(15 * s, -9 * s));
            page->addChild(times);
        }
        return;
    }
    if (type == kCollectionRewardComplete) {
        // In tier order. The first strip fills the upper row from -93 to 93; the other two share
        // the lower row, from -93 to 31 and from 31 to 93.
        const struct { float w, h, x, y; } strips[] = {{186, 32, -93, 7}, {124, 32, -93, -27}, {62, 32, 31, -27}};
        for (int tier = 0; tier < 3; ++tier) {
            engine::Sprite* strip = createCollectionSet(roomID_, strips[tier].w * s, strips[tier].h * s, tier);
            if (!strip) continue;
            // Replaces the position createCollectionSet gave the strip; x is the left edge.
            strip->setPosition(Point(strips[tier].x * s, strips[tier].y * s));
            page->addChild(strip);
        }
    }
}

void CollectionRewardsPopUp::setupDecor() {
    const float s = PositionUtils::getResolutionScale();
    const struct {
        float x, y, scale, rotation;
    } decor[] = {{-161, -101, 0.7f, -5}, {-146, -114, 0.5f, 10}, {146, -111, 0.5f, 0}, {163, -106, 0.7f, 10}};
    // All four sprites use this one frame, so a single check covers the loop.
    if (!frameExists("collectible_button.png")) return;
    for (const auto& d : decor) {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("collectible_button.png");
        sprite->setPosition(Point(d.x * s, d.y * s));
        sprite->setScale(d.scale);
        sprite->setRotation(d.rotation);
        // Goes on the button layer and not on a page, so it outlives the pages' removal; order 2
        // puts it above them.
        getButtonLayer()->addChild(sprite, 2);
    }
}
