/*
 * Builds the side panel of a room's collection from three tier boxes and a REWARDS button, and
 * turns a touch on it into a callback. The panel creates one box per tier; each box walks the
 * room's whole collectible list, keeps the entries of its own tier and asks the collection manager
 * for icon and owned count. Contents hang below a top-left origin, so positions down the panel are
 * negative and multiplied by the resolution scale. Ownership is read once while building, so a
 * later change shows up only in a newly created panel. Touches are handled between onEnter and
 * onExit.
 */
#include "BingoGame/CollectionSummaryPanel.h"

#include <algorithm>
#include <string>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/PositionUtils.h"
#include "App/SpriteUtils.h"
#include "BingoGame/CollectionManager.h"
#include "Data/RoomsData.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"
#include "engine/Director.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TouchDispatcher.h"

using engine::Point;
using engine::Size;

namespace {

constexpr float kBoxWidth = 65;
constexpr float kGap = 10;
constexpr float kButtonHeight = 38;
constexpr float kButtonWidth = 90;

}  // namespace

// ------------------------------------------------------------------------------------ tier box

float CollectionContainer::boxHeightOf(int tier) {
    // Rows of icons are 32 points apart, so 46, 78 and 110 hold one, two and three rows.
    // CollectionSummaryPanel::initWithRoomID repeats these numbers by hand, so change both
    // together. A tier outside 0 to 2 gives 0.
    static const float kHeights[] = {110, 78, 46};
    return tier >= 0 && tier < 3 ? kHeights[tier] : 0;
}

CollectionContainer* CollectionContainer::create(int room, _TierID tier) {
    return created(new CollectionContainer(), &CollectionContainer::initWithRoomID, room, tier);
}

bool CollectionContainer::initWithRoomID(int room, _TierID tier) {
    // The range check has to come first, because the tier indexes kTitles further down.
    if (room < 1 || room > RoomsData::getNumRooms() || tier < 0 || tier > 2) return false;
    if (!initWithFile(assets::kEmptyPicture) && !init()) return false;
    const float s = PositionUtils::getResolutionScale();
    boxWidth_ = kBoxWidth;
    boxHeight_ = boxHeightOf(tier);
    const float width = boxWidth_ * s;
    // The back hangs from its top-left corner like the box itself, and z -1 keeps it under the
    // icons (1), the title (2) and the badges (3).
    if (engine::Scale9Sprite* back = engine::Scale9Sprite::create(assets::kTransparentContainerPicture)) {
        back->setAnchorPoint(Point(0, 1));
        back->setPreferredSize(Size(width, boxHeight_ * s));
        addChild(back, -1);
    }
    static const char* const kTitles[] = {"Common", "Rare", "Super Rare"};
    if (LabelWithStroke* title = LabelWithStroke::create(engine::Color3B::BLACK, Point(0, 0), 2, engine::Color3B::WHITE,
                                                         kTitles[tier], assets::kGroboldFont, 12 * s)) {
        // The anchor is at the left middle, so half the leftover width centres the title, and y 0
        // puts it astride the box's top edge.
        title->setAnchorPoint(Point(0, 0.5f));
        title->setPosition(Point((width - title->getContentSize().width) / 2, 0));
        addChild(title, 2);
    }

    int count = 0;
    const _CollectionConfigStruct* collectibles = CollectionConfig::getCollections(room, count);
    CollectionManager* manager = CollectionManager::getInstance();
    // Counts the icons placed in this box, while i runs over the room's whole list. A collectible
    // without an icon is skipped before j grows, so it leaves no hole in the grid.
    int j = 0;
    for (int i = 0; collectibles && i < count; ++i) {
        if (collectibles[i].tier != tier) continue;
        int owned = 0;
        engine::Sprite* icon = manager->createCollectibleIcon(room, i, 120, width / 2 - 4 * s, 30 * s, &owned);
        if (!icon) continue;
        const int row = j / 2;  // two to a row
        // At scale 1 the width is 65, so the fourth icon (j = 3) lands in row 1 of the right
        // column: x = 48.75 - 2 = 46.75 and y = -(25 + 32) = -57.
        const Point at(j % 2 == 0 ? width / 4 + 2 * s : 3 * width / 4 - 2 * s, -(25.0f + 32.0f * row) * s);
        icon->setPosition(at);
        // Tags carry the index in the room's list, not the place in the box: icons from 200,
        // badges from 300.
        icon->setTag(200 + i);
        addChild(icon, 1);
        if (owned > 1) {
            if (engine::Sprite* badge = SpriteUtils::createRedCircleCountSprite(owned)) {
                badge->setPosition(Point(at.x + width / 4 - 3 * s, at.y + 12 * s));
                badge->setScale(0.9f);
                badge->setTag(300 + i);
                addChild(badge, 3);
            }
        }
        ++j;
    }
    return true;
}

// ------------------------------------------------------------------------------------ the panel

CollectionSummaryPanel* CollectionSummaryPanel::create(int room, engine::Object* target,
                                                       engine::CallFuncNHandler selector) {
    auto* panel = new CollectionSummaryPanel();
    panel->callbackTarget_ = target;
    panel->callbackSelector_ = selector;
    return created(panel, &CollectionSummaryPanel::initWithRoomID, room);
}

bool CollectionSummaryPanel::initWithRoomID(int room) {
    if (room < 1 || room > RoomsData::getNumRooms()) return false;
    if (!initWithFile(assets::kEmptyPicture) && !init()) return false;
    const float s = PositionUtils::getResolutionScale();
    // At scale 1 the tops are 0, -120 and -208, each a box height and a gap of 10 below the one
    // before.
    const float tops[] = {0, -110 * s - kGap * s, -(110 + 78) * s - 2 * kGap * s};
    for (int tier = 0; tier < 3; ++tier) {
        CollectionContainer* box = CollectionContainer::create(room, static_cast<_TierID>(tier));
        // A missing tier box fails the whole panel, while a missing title or button below just
        // leaves the button out.
        if (!box) return false;
        box->setAnchorPoint(Point(0, 1));
        box->setPosition(Point(0, tops[tier]));
        box->setTag(1 + tier);
        addChild(box);
    }
    LabelWithStroke* title =
        LabelWithStroke::create(engine::Color3B::WHITE, Point(0, 0), 2 * s, engine::Color3B(185, 95, 37), "REWARDS",
                                assets::kGroboldFont, 14 * s);
    // Shrinks a button built 90 wide to the width of the boxes; at scale 1 the factor is 65 / 90,
    // about 0.72.
    const float buttonScale = kBoxWidth * s / kButtonWidth;
    if (title) {
        Scale9Button* rewards = Scale9Button::create(
            title, "yellowButtonSmall.png", "yellowButtonPressedSmall.png", Size(kButtonWidth, kButtonHeight * s), this,
            engine::handler(&CollectionSummaryPanel::rewardsPressed), false, 0);
        if (rewards) {
            rewards->setScale(buttonScale);
            rewards->setAnchorPoint(Point(0, 1));
            rewards->setPosition(Point(0, -(110 + 78 + 46) * s - 2 * kGap * s - 5 * s));
            rewards->setTag(4);
            addChild(rewards);
        }
    }
    panelWidth_ = kBoxWidth * s;
    panelHeight_ = (110 + 78 + 46) * s + 2 * kGap * s + 5 * s + kButtonHeight * s * buttonScale;
    return true;
}

void CollectionSummaryPanel::onEnter() {
    engine::Sprite::onEnter();
    engine::Director::getInstance()->getTouchDispatcher()->addHandler(this, 0, true);
}

void CollectionSummaryPanel::onExit() {
    engine::Director::getInstance()->getTouchDispatcher()->removeHandler(this);
    engine::Sprite::onExit();
}

bool CollectionSummaryPanel::touchBegan(engine::Touch* touch, engine::Event*) {
    const float s = PositionUtils::getResolutionScale();
    const Point at = convertTouchToNodeSpace(touch);
    const engine::Rect area(0, 38 * s - panelHeight_, panelWidth_, panelHeight_);
    if (!area.containsPoint(at)) return false;
    callBack();
    return true;
}

void CollectionSummaryPanel::rewardsPressed(engine::Object*, unsigned) { callBack(); }

// Shared by the touch and the button, and both pass the panel itself as sender, so the target
// cannot tell them apart. Without a target or a selector nothing happens.
void CollectionSummaryPanel::callBack() {
    if (callbackTarget_ && callbackSelector_) (callbackTarget_->*callbackSelector_)(this);
}
