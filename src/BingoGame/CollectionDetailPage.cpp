/*
 * Fills a collection page for one room and shows it inside a scrolling pop-up. The pop-up loads
 * the page from its layout document, has it filled, and only then wraps it in the scroll view. The
 * page finds its places by child tags, reads definitions from CollectionConfig and RoomsData and
 * ownership from CollectionManager, and adds icons and labels to the containers. Sizes are written
 * in design units and multiplied by the resolution scale.
 */
#include "BingoGame/CollectionDetailPage.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/PositionUtils.h"
#include "App/SceneUtils.h"
#include "App/SpriteUtils.h"
#include "BingoGame/CollectionManager.h"
#include "BingoGame/CollectionReward.h"
#include "Data/RoomsData.h"
#include "engine/Array.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/ScrollView.h"
#include "engine/SpriteFrame.h"

using engine::Point;
using engine::Size;

namespace {

// 650 / 12, the same step that separates the column centres computed in setupCollectibles; the two
// must stay in agreement.
constexpr float kColumnWidth = 54.166668f;

engine::Label* blackLabel(const char* text, float size) {
    engine::Label* label = engine::Label::create(text, assets::kGroboldFont, size);
    if (label) {
        label->setColor(engine::Color3B::BLACK);
        label->setAnchorPoint(Point(0.5f, 0.5f));
    }
    return label;
}

}  // namespace

// Looks up two levels of tags, section then part. Gives null when either is absent or the part is
// not a Sprite, so callers have to check.
engine::Sprite* CollectionDetailPage::part(int section, int tag) const {
    engine::Node* holder = getChildByTag(section);
    return holder ? dynamic_cast<engine::Sprite*>(holder->getChildByTag(tag)) : nullptr;
}

// The bar is tag 10 of section 2; its child 1 is the fill and its child 2 the text read by
// getProgressText.
engine::Node* CollectionDetailPage::getProgressBarFill() const {
    engine::Node* section = getChildByTag(2);
    engine::Node* bar = section ? section->getChildByTag(10) : nullptr;
    return bar ? bar->getChildByTag(1) : nullptr;
}

engine::Label* CollectionDetailPage::getProgressText() const {
    engine::Node* section = getChildByTag(2);
    engine::Node* bar = section ? section->getChildByTag(10) : nullptr;
    return bar ? dynamic_cast<engine::Label*>(bar->getChildByTag(2)) : nullptr;
}

// The steps below add children and never remove earlier ones, so a page is meant to be filled
// once. A room outside the table leaves it as the layout made it.
void CollectionDetailPage::loadRoomAssets(int room) {
    if (room < 1 || room > RoomsData::getNumRooms()) return;
    setupCollectibles(getCommonCollectibleContainer(), room, kTierCommon);
    setupCollectibles(getRareCollectibleContainer(), room, kTierRare);
    setupCollectibles(getSuperRareCollectibleContainer(), room, kTierSuperRare);
    setupRewards(getCompleteSetRewardsContainer(), room, kCollectionRewardComplete);
    setupRewards(getCommonRewardsContainer(), room, kCollectionRewardT1);
    setupRewards(getRareRewardsContainer(), room, kCollectionRewardT2);
    setupRewards(getSuperRareRewardsContainer(), room, kCollectionRewardT3);
    setupRewards(getSame3RewardsContainer(), room, kCollectionRewardSame3);
    setupProgressBar(room);
}

void CollectionDetailPage::setupCollectibles(engine::Sprite* container, int room, _TierID tier) {
    if (!container) return;
    int count = 0;
    const _CollectionConfigStruct* collectibles = CollectionConfig::getCollections(room, count);
    if (!collectibles) return;
    const float s = PositionUtils::getResolutionScale();
    CollectionManager* manager = CollectionManager::getInstance();
    // Column counter, separate from i: it moves on only when an icon was placed, so other tiers
    // and failed icons leave no gap in the row.
    int d = 0;
    for (int i = 0; i < count; ++i) {
        if (collectibles[i].tier != tier) continue;
        int owned = 0;
        engine::Sprite* icon = manager->createCollectibleIcon(room, i, 130, kColumnWidth * s, 50 * s, &owned);
        if (!icon) continue;
        // Centre of column d: 27.08 for the first and 81.25 for the second at scale 1, a step of
        // 54.17.
        const float x = (650.0f * d + 325) / 12 * s;
        icon->setPosition(Point(x, 47 * s));
        container->addChild(icon);

        if (engine::Label* name = blackLabel(collectibles[i].name.c_str(), 10 * s)) {
            name->setPosition(Point(x, 10 * s));
            const float width = name->getContentSize().width;
            // Shrinks a long name to 52 units, just inside its column; a name 104 wide at scale 1
            // is drawn at half size. Shorter names keep their size.
            if (width > 52 * s) name->setScale(52 * s / width);
            container->addChild(name);
        }
        if (owned > 1) {
            if (engine::Sprite* badge = SpriteUtils::createRedCircleCountSprite(owned)) {
                // The column's right edge less 5 units, 49.17 for the first column at scale 1,
                // which puts the badge on the icon's upper right. The z order 2 keeps it above the
                // icon.
                badge->setPosition(Point(((325.0f * d + 325) / 6 - 5) * s, 63 * s));
                container->addChild(badge, 2);
            }
        }
        ++d;
    }
}

// Stacks one row per non-zero reward, each 20 units below the last and aligned to the container's
// right edge. A reward with only rubies and coins therefore uses rows at 0 and -20, with no gap
// for the kinds it lacks.
void CollectionDetailPage::setupRewards(engine::Sprite* container, int room, int rewardType) {
    if (!container) return;
    RoomData* data = RoomsData::getRoomData(room);
    CollectionReward* reward = data ? data->getCollectionRewards(rewardType) : nullptr;
    if (!reward) return;
    const float s = PositionUtils::getResolutionScale();
    float y = 0;
    auto text = [&](int amount) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "+%d", amount);
        engine::Label* label = blackLabel(buffer, 13 * s);
        if (label) label->setAnchorPoint(Point(1, 0.5f));
        return label;
    };
    // Places the icon against the right edge and the amount to its left. If the frame is not
    // loaded the width stays 0, so the amount still appears, 2 units from the edge.
    auto row = [&](int amount, const char* frame) {
        engine::Sprite* icon = engine::SpriteFrameCache::getInstance()->spriteFrameByName(frame)
                                   ? engine::Sprite::createWithSpriteFrameName(frame)
                                   : nullptr;
        float iconWidth = 0;
        if (icon) {
            icon->setAnchorPoint(Point(1, 0.5f));
            icon->setScale(0.95f);
            icon->setPosition(Point(0, -y * s));
            container->addChild(icon);
            // The content size ignores the 0.95 scale, so an icon 20 wide is drawn 19 wide and the
            // gap to the amount becomes 3 units at scale 1.
            iconWidth = icon->getContentSize().width;
        }
        if (engine::Label* label = text(amount)) {
            label->setPosition(Point(-iconWidth - 2 * s, -y * s));
            container->addChild(label);
        }
        y += 20;
    };
    if (reward->getNumRuby() != 0) row(reward->getNumRuby(), "smallRuby.png");
    // Built by hand because this row has three pieces, laid from right to left: the word "daily",
    // the diamond, then the amount. At scale 1, with a word 30 wide and an icon 16 wide, the
    // icon's right edge is at -31 and the amount's at -48.
    if (reward->getBonusIncrease() != 0) {
        engine::Label* daily = blackLabel("daily", 13 * s);
        float dailyWidth = 0;
        if (daily) {
            daily->setAnchorPoint(Point(1, 0.5f));
            daily->setPosition(Point(0, -y * s));
            container->addChild(daily);
            dailyWidth = daily->getContentSize().width;
        }
        float iconWidth = 0;
        if (engine::SpriteFrameCache::getInstance()->spriteFrameByName("smallDiamond.png")) {
            engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName("smallDiamond.png");
            icon->setAnchorPoint(Point(1, 0.5f));
            icon->setPosition(Point(-dailyWidth - s, -y * s));
            container->addChild(icon);
            iconWidth = icon->getContentSize().width;
        }
        if (engine::Label* label = text(reward->getBonusIncrease())) {
            label->setPosition(Point(-dailyWidth - iconWidth - 2 * s, -y * s));
            container->addChild(label);
        }
        y += 20;
    }
    if (reward->getNumDiamonds() != 0) row(reward->getNumDiamonds(), "smallDiamond.png");
    if (reward->getNumCoins() != 0) row(reward->getNumCoins(), "smallCoin.png");
    // The amount shown is the number of entries in the boost array.
    if (reward->getBoosts() && reward->getBoosts()->count() > 0)
        row(static_cast<int>(reward->getBoosts()->count()), "smallBoost.png");
}

void CollectionDetailPage::setupProgressBar(int room) {
    const float s = PositionUtils::getResolutionScale();
    const int owned = CollectionManager::getInstance()->getCollectionCompletionCount(room);
    const int total = CollectionConfig::kCollectiblesPerRoom;
    if (engine::Label* text = getProgressText()) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%d/%d", owned, total);
        text->setString(buffer);
    }
    if (engine::Node* fill = getProgressBarFill()) {
        fill->setAnchorPoint(Point(0, 0));
        const bool shown = owned > 0 && total > 0;
        // The full bar is 124 units wide, so 6 of 12 gives 62 at scale 1. The min keeps a count
        // above the total from running past the end. Resizing from the (0, 0) anchor makes the
        // fill grow to the right.
        if (shown) fill->setContentSize(Size(std::min(owned, total) * 124.0f / total * s, 17 * s));
        // With nothing owned the size is left alone, so the fill has to be hidden.
        fill->setVisible(shown);
    }
}

// ---------------------------------------------------------------------------------------- pop-up

CollectionPopUp::CollectionPopUp() : hudSheet_(assets::kHudSheet), purchaseSheet_(assets::kPurchaseSheet) {}

CollectionPopUp::~CollectionPopUp() {
    // The children go first, so that no node of the pop-up is left using the purchase sheet when
    // it is unloaded.
    removeAllChildrenWithCleanup(true);
    purchaseSheet_.unload();
}

CollectionPopUp* CollectionPopUp::create(int room, PopUpDelegate* delegate) {
    return created(new CollectionPopUp(), [&](CollectionPopUp* popUp) { return popUp->initWithInfo(room, delegate); });
}

bool CollectionPopUp::initWithInfo(int room, PopUpDelegate* delegate) {
    const float s = PositionUtils::getResolutionScale();
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(50, 46, 460 * s, 287 * s), nullptr, "COLLECTIBLES", 0.8f,
                                  nullptr, Size(0, 0), true, 25, true))
        return false;
    page_ = dynamic_cast<CollectionDetailPage*>(SceneUtils::loadNodeFromCCB("BingoGame/CollectionDetailPage.ccbi"));
    if (!page_) return false;
    page_->loadRoomAssets(room);
    engine::ScrollView* view = engine::ScrollView::create(Size(420 * s, 240 * s), page_);
    if (!view) return false;
    view->setDirection(engine::ScrollDirection::Vertical);
    // Half the view's 420 by 240 size, which centres it on the button layer's origin.
    view->setPosition(Point(-210 * s, -120 * s));
    view->setContainerSize(Size(420 * s, 587 * s));
    // 240 - 587 = -347: the page is taller than the view and its origin is at the bottom, so this
    // offset opens it at the top. At 0 it would open at the bottom.
    view->setContentOffset(Point(0, -347 * s), false);
    getButtonLayer()->addChild(view);
    return true;
}
