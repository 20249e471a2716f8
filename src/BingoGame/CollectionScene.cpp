/*
 * Shows one room's collection as a picture: fixed base parts and the collectibles the player owns
 * are placed as sprites in one shared layer, with a summary panel beside it and a bar with title,
 * progress and arrows below. The room's sheets must be held first, since what is drawn depends on
 * the frames in the cache. Moving to a neighbouring room builds a new scene and replaces this one,
 * after checks that may show a dialog instead. The detail pop-up opens from the panel, from a
 * touch on the title, or by itself on a first visit.
 */
#include "BingoGame/CollectionScene.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/PositionUtils.h"
#include "App/RoomAssetsManager.h"
#include "BingoGame/CollectionConfig.h"
#include "BingoGame/CollectionDetailPage.h"
#include "BingoGame/CollectionManager.h"
#include "BingoGame/CollectionSummaryPanel.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "UI/Button.h"
#include "UI/DialogBox.h"
#include "UI/LabelWithStroke.h"
#include "engine/BitmapLabel.h"
#include "engine/Director.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TouchDispatcher.h"

using engine::Point;
using engine::Size;

namespace {

const char* const kShadow = "Images/Uncommon/shadow.png";
const char* const kFirstDetailKey = "ShowCollectionDetailFirstTime";

engine::Sprite* emptySprite() {
    engine::Sprite* sprite = engine::Sprite::create(assets::kEmptyPicture);
    return sprite ? sprite : engine::Sprite::create();
}

// The room's collection picture of a file: its frame, or the shadow for an empty name; null
// when the frame is not loaded.
engine::Sprite* collectionSprite(int room, const std::string& file) {
    if (file.empty()) return engine::Sprite::create(kShadow);
    const std::string frame = CollectionConfig::getCollectionFullPath(room, file.c_str());
    if (!engine::SpriteFrameCache::getInstance()->spriteFrameByName(frame)) return nullptr;
    return engine::Sprite::createWithSpriteFrameName(frame);
}

}  // namespace

// The count badges' frame lives in the round's HUD sheet.
CollectionScene::CollectionScene() : commonSheet_(assets::kCommonSheet), hudSheet_(assets::kHudSheet) {}

CollectionScene::~CollectionScene() {
    // The sprites must go before the sheets whose frames they show.
    removeAllChildrenWithCleanup(true);
    backgroundSheet_.unload();
    // Only a browsable scene unloads the room sheet explicitly here; the background sheet is
    // unloaded in both cases.
    if (browsable_) roomSheet_.unload();
    // Comes after the unloads, so that what they let go of can be purged too.
    engine::Director::getInstance()->purgeCachedData();
}

CollectionScene* CollectionScene::create(int room, bool browsable) {
    return created(new CollectionScene(), &CollectionScene::initWithInfo, room, browsable);
}

engine::Scene* CollectionScene::createScene(int room, bool browsable) {
    CollectionScene* layer = create(room, browsable);
    // A failed init gives no scene, and the arrow handlers then leave the current one in place.
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

bool CollectionScene::initWithInfo(int room, bool browsable) {
    // The room is checked before anything is loaded, since its number leads to the sheet paths and
    // table rows used below.
    if (room < 1 || room > RoomsData::getNumRooms() || !init()) return false;
    roomID_ = room;
    browsable_ = browsable;
    const float s = PositionUtils::getResolutionScale();
    const Size win = engine::Director::getInstance()->getWinSize();
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // Both sheets are held before the first frame lookup; otherwise the background and the
    // collectibles would be skipped as not loaded.
    roomSheet_.hold(RoomAssetsManager::getRoomPlistPath(room));
    backgroundSheet_.hold(RoomAssetsManager::getRoomCollectionBackgroundPlistPath(room));

    // The window's height is the fallback: without a background picture the ratio below becomes 1
    // and the collectibles keep their plain height.
    float backgroundHeight = win.height;
    const std::string backgroundFrame = CollectionConfig::getCollectionBackground(room) + ".png";
    if (frames->spriteFrameByName(backgroundFrame)) {
        engine::Sprite* background = engine::Sprite::createWithSpriteFrameName(backgroundFrame);
        const Size size = background->getContentSize();
        if (size.width > 0 && size.height > 0) {
            // The larger ratio makes the picture cover the whole window. For a 1136 x 640 window
            // and a 960 x 640 picture it is max(1.183, 1) = 1.183; being anchored at the bottom
            // centre, the picture overflows at the sides or the top, not at the bottom.
            background->setScale(std::max(win.width / size.width, win.height / size.height));
            // The unscaled height is kept, because the position of the collectibles is worked out
            // from it.
            backgroundHeight = size.height;
        }
        background->setAnchorPoint(Point(0.5f, 0));
        background->setPosition(Point(win.width / 2, 0));
        addChild(background, -1);
    }

    if (Button* close = Button::create("closeButton.png", this, engine::handler(&CollectionScene::closePressed), 0.8f,
                                       false, false, false, false, false, false, 0, 0)) {
        close->setPosition(Point(20 * s, win.height - 20 * s));
        addChild(close, 1);
    }

    panel_ = CollectionSummaryPanel::create(room, this, engine::handler(&CollectionScene::showDetailRewards));
    if (!panel_) return false;
    // The collectibles and the bar are centred on half of this x, so they sit in the middle of the
    // area left of it and not of the window.
    const float panelX = win.width * 0.86f;
    panel_->setPosition(Point(panelX, (win.height + panel_->getPanelHeight()) / 2));
    addChild(panel_, 1);

    collectibleLayer_ = emptySprite();
    const float ratio = backgroundHeight > 0 ? win.height / backgroundHeight : 1;
    // The layer moves up by half of the relative height difference. With a 640 high window and a
    // 512 high background the ratio is 1.25, the factor 1.125 and the height 180 * s instead of
    // 160 * s.
    collectibleLayer_->setPosition(Point(panelX / 2, ((ratio - 1) * 0.5f + 1) * 160 * s));
    addChild(collectibleLayer_, 0);
    // Needs roomID_ and collectibleLayer_, as does constructCollections, so both calls come after
    // these are set.
    constructBaseSetup();
    constructCollections();
    createNavBar(panelX / 2);

    setTouchEnabled(true);
    return true;
}

// Places the parts that do not depend on what the player owns. They share a parent with the
// collectibles, so the zOrder values of both tables are compared with each other and a part can
// lie in front of a collectible.
void CollectionScene::constructBaseSetup() {
    int count = 0;
    const _CollectionBaseSetupConfigStruct* parts = CollectionConfig::getCollectionBaseSetup(roomID_, count);
    // A null table ends the loop at once, whatever the count.
    for (int i = 0; parts && i < count; ++i) {
        engine::Sprite* sprite = collectionSprite(roomID_, parts[i].image);
        if (!sprite) continue;
        sprite->setScale(parts[i].scale);
        sprite->setPosition(parts[i].position);
        collectibleLayer_->addChild(sprite, parts[i].zOrder);
    }
}

void CollectionScene::constructCollections() {
    int count = 0;
    const _CollectionConfigStruct* collectibles = CollectionConfig::getCollections(roomID_, count);
    CollectionManager* manager = CollectionManager::getInstance();
    for (int i = 0; collectibles && i < count; ++i) {
        // A collectible the player does not own leaves its place in the picture empty.
        if (manager->getCollectionCount(roomID_, static_cast<short>(i)) == 0) continue;
        engine::Sprite* sprite = collectionSprite(roomID_, collectibles[i].image);
        if (!sprite) continue;
        sprite->setScale(collectibles[i].scale);
        sprite->setPosition(collectibles[i].position);
        // The tag carries the table index: collectible 3 gets 203.
        sprite->setTag(200 + i);
        collectibleLayer_->addChild(sprite, collectibles[i].zOrder);
    }
}

// The pieces have equal order and are drawn as added: back, fill, cover, then the text on top. The
// fill gets its size last, once the count is known.
engine::Sprite* CollectionScene::createProgressBar() {
    const float s = PositionUtils::getResolutionScale();
    engine::Sprite* bar = emptySprite();
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    if (frames->spriteFrameByName("progress_bar_back.png")) {
        engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("progress_bar_back.png");
        back->setPosition(Point(s, -2 * s));
        bar->addChild(back);
    }
    engine::Scale9Sprite* fill = engine::Scale9Sprite::create(assets::kProgressBarFillPicture);
    if (fill) {
        fill->setAnchorPoint(Point(0, 0));
        fill->setPosition(Point(-62 * s, -9 * s));
        bar->addChild(fill);
        progressFill_ = fill;
    }
    if (frames->spriteFrameByName("progress_bar_cover.png"))
        bar->addChild(engine::Sprite::createWithSpriteFrameName("progress_bar_cover.png"));
    // Distinct collectibles owned, not copies, so it can be set against the twelve of the room.
    const int owned = CollectionManager::getInstance()->getCollectionCompletionCount(roomID_);
    const int total = CollectionConfig::kCollectiblesPerRoom;
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", owned, total);
    progressLabel_ = engine::BitmapLabel::create(text, assets::kGrobold13WhiteOutlineFont);
    if (progressLabel_) {
        progressLabel_->setPosition(Point(-s, -2 * s));
        bar->addChild(progressLabel_);
    }
    if (fill) {
        const bool shown = owned > 0;
        // The fill's left edge stands at -62 * s and its full width is 124 * s, so 6 of 12 gives
        // 62 * s and ends in the middle. The cap keeps a larger count inside the bar. At 0 no size
        // is set and the fill is hidden instead.
        if (shown) fill->setPreferredSize(Size(std::min(owned, total) * 124.0f / total * s, 17 * s));
        fill->setVisible(shown);
    }
    return bar;
}

// Builds the bar around x. The arrows depend on the title's width, so the title is made first.
void CollectionScene::createNavBar(float x) {
    const float s = PositionUtils::getResolutionScale();
    engine::Sprite* bar = emptySprite();
    bar->setPosition(Point(x, 20 * s));
    // getNavBar finds the bar again by this tag.
    bar->setTag(kNavBarTag);
    addChild(bar, 1);

    engine::Sprite* progress = createProgressBar();
    progress->setPosition(Point(0, -s));
    progress->setScale(0.9f);
    progress->setTag(kProgressTag);
    bar->addChild(progress);

    const std::string name = RoomsData::getRoomDisplayNameNoNewLine(roomID_) + " Collection";
    title_ = LabelWithStroke::create(engine::Color3B::WHITE, Point(0, 15 * s), 2 * s, engine::Color3B::BLACK,
                                     name.c_str(), assets::kGroboldFont, 14 * s);
    if (title_) bar->addChild(title_, 0, kTitleTag);
    if (!browsable_) return;
    // Each arrow stands 40 * s beyond the title's end: a title 200 wide puts them at -140 and 140
    // with s = 1. Without a title only the 40 * s remains.
    const float d = (title_ ? title_->getContentSize().width / 2 : 0) + 40 * s;
    // The place in the room order, counted from 1, which need not equal the room's id. The first
    // room gets no left arrow and the last no right one.
    const int position = RoomsData::getRoomOrderByID(roomID_);
    if (position > 1) {
        if (Button* left = Button::create("left_arrow.png", this, engine::handler(&CollectionScene::prevPressed), 1.0f,
                                          false, false, false, false, false, false, 0, 0)) {
            left->setPosition(Point(-d, 2));
            bar->addChild(left, 0, kLeftArrowTag);
        }
    }
    if (position < RoomsData::getNumRooms()) {
        if (Button* right = Button::create("right_arrow.png", this, engine::handler(&CollectionScene::nextPressed),
                                           1.0f, false, false, false, false, false, false, 0, 0)) {
            right->setPosition(Point(d, 2));
            bar->addChild(right, 0, kRightArrowTag);
        }
    }
}

engine::Node* CollectionScene::getNavBar() const { return getChildByTag(kNavBarTag); }

// Browsing replaces the scene and does not push another, so one pop leaves the collection however
// many rooms were visited.
void CollectionScene::closePressed(engine::Object*) { engine::Director::getInstance()->popScene(); }

void CollectionScene::gotoPrevCollection() {
    const int position = RoomsData::getRoomOrderByID(roomID_);
    if (position < 2) return;
    // Turns the place in the order back into an id; stepping the id itself could lead to another
    // room.
    const int room = RoomsData::getRoomIDByRoomNum(position - 1);
    // Going back never asks for a level: only the art must be there.
    if (!RoomAssetsManager::getInstance()->roomAssetsAvailable(room)) {
        showRoomUnavailablePopUp(room);
        return;
    }
    // Passes true so that the new scene has arrows as well. If it cannot be built, the player
    // stays here.
    if (engine::Scene* scene = createScene(room, true)) engine::Director::getInstance()->replaceScene(scene);
}

void CollectionScene::gotoNextCollection() {
    const int position = RoomsData::getRoomOrderByID(roomID_);
    // A negative place is refused as well as the last one, as adding 1 to it would give no real
    // neighbour.
    if (position < 0 || position >= RoomsData::getNumRooms()) return;
    const int room = RoomsData::getRoomIDByRoomNum(position + 1);
    RoomData* data = RoomsData::getRoomData(room);
    // The level is checked before the art, so a player at level 5 facing a room for level 8 gets
    // the level dialog even when the art is missing too. A room without data skips this check.
    if (data && User::getCurrentUser()->getLevel() < data->getLevelToUnlock()) {
        showRoomLockedPopUp(room);
        return;
    }
    if (!RoomAssetsManager::getInstance()->roomAssetsAvailable(room)) {
        showRoomUnavailablePopUp(room);
        return;
    }
    if (engine::Scene* scene = createScene(room, true)) engine::Director::getInstance()->replaceScene(scene);
}

void CollectionScene::showRoomLockedPopUp(int room) {
    RoomData* data = RoomsData::getRoomData(room);
    char text[512];
    std::snprintf(text, sizeof text, "You need to be\nLevel %d to view\n%s's\ncollectibles.",
                  data ? data->getLevelToUnlock() : 0, RoomsData::getRoomDisplayName(room).c_str());
    if (DialogBox* dialog = DialogBox::create(text, "ok", this, 0)) {
        // The tag lets buttonPressed recognise this dialog, which reports to this scene as its
        // delegate.
        dialog->setTag(kLevelDialogTag);
        dialog->show(this, PopUpLayer::kPopUpPriorityNormal);
    }
}

void CollectionScene::showRoomUnavailablePopUp(int room) {
    char text[512];
    std::snprintf(text, sizeof text, "%s\n room is not available.\nDownload for free in lobby.",
                  RoomsData::getRoomDisplayName(room).c_str());
    // Has no delegate and no tag, unlike the level dialog, so buttonPressed has no part in closing
    // it.
    if (DialogBox* dialog = DialogBox::create(text, "ok", nullptr, 0))
        dialog->show(this, PopUpLayer::kPopUpPriorityNormal);
}

void CollectionScene::showDetail() {
    if (CollectionPopUp* popUp = CollectionPopUp::create(roomID_, this)) popUp->show(this, kDetailPriority);
}

// Adapts showDetail to the signature the summary panel's callback needs; the node is not used.
void CollectionScene::showDetailRewards(engine::Node*) { showDetail(); }

void CollectionScene::showDetailRewardsFirstTime() {
    if (User::getCurrentUser()->isFirstTime(kFirstDetailKey, true)) showDetail();
}

// The visit is recorded here and not in initWithInfo, so a scene that is built but never shown
// does not count as visited.
void CollectionScene::onEnter() {
    engine::Layer::onEnter();
    showDetailRewardsFirstTime();
    User::getCurrentUser()->markItemDone("EnterCollectionFirstTime");
    CollectionManager::getInstance()->setCollectionLastVisitCount(roomID_);
}

void CollectionScene::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addHandler(this, 0, true);
}

// Treats the title and the strip below it, down to the bottom of the screen, as a button for the
// detail pop-up. Touches elsewhere are not claimed.
bool CollectionScene::touchBegan(engine::Touch* touch, engine::Event*) {
    engine::Node* bar = getNavBar();
    if (!bar || !title_) return false;
    const Point at = convertTouchToNodeSpace(touch);
    const float half = title_->getContentSize().width / 2;
    // The title's position is relative to the bar and the touch to this layer, so the bar's
    // position is added. With s = 1 and a title 16 high, the top is 20 + 15 + 8 = 43.
    const float top = bar->getPosition().y + title_->getPosition().y + title_->getContentSize().height / 2;
    if (at.x < bar->getPosition().x - half || at.x > bar->getPosition().x + half || at.y < 0 || at.y > top)
        return false;
    // Opens as soon as the finger goes down, without waiting for its release.
    showDetail();
    return true;
}

void CollectionScene::buttonPressed(PopUpLayer* popUp) {
    // Other pop-ups can report here too, so only the one with the level dialog's tag is closed.
    if (popUp && popUp->getTag() == kLevelDialogTag) popUp->close();
}
