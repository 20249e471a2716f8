// The waiting room's one-off notices and tips: the boost tip, the collection alert and scene, the
// winning-pattern pop-ups, the low-diamond pop-up and the event-end and speed-bingo notices.
#include "App/AssetPaths.h"
#include "BingoGame/WaitingRoomScene.h"

#include <cstdio>
#include <string>

#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/Dictionary.h"
#include "engine/Director.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Values.h"

#include "App/PositionUtils.h"
#include "Data/GameConfigs.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "UI/AnimationHelper.h"
#include "UI/LabelWithStroke.h"
#include "UI/StatsBar.h"
#include "UI/TipsLabel.h"

#include "BingoGame/BlackoutWinPatternPopUp.h"
#include "BingoGame/CollectionManager.h"
#include "BingoGame/CollectionScene.h"
#include "BingoGame/WinningPatternPopUp.h"

#include "Lobby/TutorialManager.h"

#include "Social/DiamondLowPopUp.h"

namespace {

// The notices below hang on these values: a notice stands for kNoticeTime and then fades over
// kNoticeFade, so a node is gone about 3.2 s after it was added. kLowDiamonds is inclusive.
constexpr const char* kBoostFewCostKey = "Purchase_Boost_Few_Cost";
constexpr const char* kFirstVisitKey = "EnterRoomFirstTime";
constexpr float kNoticeTime = 3.0f;
constexpr float kNoticeFade = 0.2f;
constexpr int kLowDiamonds = 10;
const engine::Color3B kNoticeStroke(57, 16, 23);
const engine::Color3B kWhite(255, 255, 255);

float scale() { return PositionUtils::getResolutionScale(); }

engine::Point windowCentre() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    return engine::Point(size.width / 2, size.height / 2);
}

// Both tests matter: the configuration holds one event, so a matching type alone does not mean it
// is running, and a running event may be of another type.
bool eventLiveOfType(int type) {
    const EventInfo& event = GameConfigs::getInstance()->eventInfo;
    return event.type == type && event.Valid();
}

}  // namespace

// --- The boost tip -----------------------------------------------------------------------------

void WaitingRoomScene::showBuyBoostTips() {
    User* user = User::getCurrentUser();
    // The cheap exits come first: a player with at least one boost, a waiting free boost round or
    // no coins gets no tip, and the configuration is not read.
    if (user->getTotalBoostCount() >= 1 || isFreeBoostRound_ || user->getCoins() == 0) return;
    engine::Dictionary* purchases = GameConfigs::getInstance()->getPurchaseData();
    // The cast covers a missing key as well as a value of another type; either leaves cost null
    // and the tip is skipped, as it is when there is no purchase data.
    auto* cost = purchases ? dynamic_cast<engine::Integer*>(purchases->objectForKey(kBoostFewCostKey)) : nullptr;
    if (!cost || user->getCoins() < cost->getValue()) return;
    if (auto* shown = dynamic_cast<TipsLabel*>(getChildByTag(kBoostTipTag))) {
        // Entered again (back from the collection scene): the one tip shows again.
        shown->show(0);
        return;
    }
    engine::Node* bar = getChildByTag(kBoostBarTag);
    TipsLabel* tip = bar ? TipsLabel::create("GET MORE!", kTipsDirectionRight) : nullptr;
    if (!tip) return;
    // At the bar's position less (120, 0) x s, set through the arrow's head so that the tip's
    // bobbing and hiding come back to that place (the arrow points right, at place + shift).
    const engine::Point p = bar->getPosition();
    // With s = 1 and a tip 100 wide, shift is 50 + 10 = 60. For a bar at x = 300 the arrow head
    // goes to 300 - 120 + 60 = 240, which leaves the tip's own place at 180.
    const float shift = tip->getTipsSize().width / 2 + 10 * scale();
    tip->setArrowHeadPos(engine::Point(p.x - 120 * scale() + shift, p.y));
    addChild(tip, 2, kBoostTipTag);
    tip->show(0);
}

void WaitingRoomScene::hideBuyBoostTips() {
    // The tip is found by its tag, not through a member, so calling this before a tip was added
    // does nothing.
    if (auto* tip = dynamic_cast<TipsLabel*>(getChildByTag(kBoostTipTag))) tip->hide(false);
}

// --- Collections -------------------------------------------------------------------------------

void WaitingRoomScene::showCollectibleAlert() {
    engine::Node* panel = getChildByTag(kCollectionPanelTag);
    engine::Node* alert = panel ? panel->getChildByTag(kCollectionAlertTag) : nullptr;
    if (!alert) return;
    // Collections are keyed by room ID while the scene holds a lobby position, so the position has
    // to be translated before it is used with the collection manager.
    const int id = RoomsData::getRoomIDByRoomNum(roomNum_);
    CollectionManager* collections = CollectionManager::getInstance();
    // The mark means sets were completed since the last visit: last visit at 2 and completion at 3
    // shows it, 3 and 3 hides it. The hiding branch also stops the actions, so the scaling started
    // by an earlier call does not go on running on a hidden node.
    if (collections->getCollectionLastVisitCount(id) < collections->getCollectionCompletionCount(id)) {
        alert->setVisible(true);
        AnimationHelper::suddenScale(alert, 1.5f);
    } else {
        alert->setVisible(false);
        alert->stopAllActions();
    }
}

void WaitingRoomScene::showCollectible(engine::Object*, unsigned) {
    const int id = RoomsData::getRoomIDByRoomNum(roomNum_);
    // An ID outside 1 to the number of rooms has no collection scene to show, so the tap is
    // ignored.
    if (id < 1 || id > RoomsData::getNumRooms()) return;
    engine::Scene* scene = CollectionScene::createScene(id, false);
    if (!scene) return;
    // The collection scene is pushed, not swapped in, so this waiting room stays on the stack and
    // is entered again afterwards. The flag is raised only once a scene was really pushed.
    engine::Director::getInstance()->pushScene(scene);
    collectionPushed_ = true;
}

// --- Winning patterns --------------------------------------------------------------------------

bool WaitingRoomScene::isRoomBlackoutEnabled() const {
    // The event is tested before the room: outside a live blackout event even a room marked for
    // blackout counts as normal. A room without a record counts as normal too.
    if (!eventLiveOfType(EventInfo::kBlackoutEvent)) return false;
    RoomData* data = RoomsData::getRoomDataByRoomNum(roomNum_);
    return data && data->getBlackout();
}

void WaitingRoomScene::showWinningPattern(engine::Object*, unsigned) {
    if (isRoomBlackoutEnabled()) {
        // Only the blackout pop-up is guarded against a second copy. The flag is set after the
        // pop-up was created and shown, so a failed creation can be tried again, and
        // closeButtonPressed clears it by matching kBlackoutPatternTag. Without the tag the pop-up
        // could be opened just once per scene.
        if (blackoutPatternShown_) return;
        if (BlackoutWinPatternPopUp* popUp = BlackoutWinPatternPopUp::create(this)) {
            popUp->setTag(kBlackoutPatternTag);
            popUp->show(this, PopUpLayer::kPopUpPriorityNormal);
            blackoutPatternShown_ = true;
        }
        return;
    }
    if (WinningPatternPopUp* popUp = WinningPatternPopUp::create(this))
        popUp->show(this, PopUpLayer::kPopUpPriorityNormal);
}

void WaitingRoomScene::showWinningPatternFirstTime() {
    UserData* settings = UserData::getInstance();
    // The default of true makes a missing entry read as a first visit.
    if (!settings->getBoolForKey(kFirstVisitKey, UserData::kGlobal, true)) return;
    // The entry is cleared whether or not the pop-up was shown. A player who did not skip the
    // tutorial therefore uses up the first visit silently and is not shown the patterns by this
    // method later.
    if (TutorialManager::hasSkippedTutorial()) showWinningPattern(nullptr, 0);
    settings->setBoolForKey(kFirstVisitKey, false);
    settings->flush();
}

// --- Low diamonds ------------------------------------------------------------------------------

void WaitingRoomScene::showDiamondLowPopUp() {
    if (diamondLowShown_) return;
    GameConfigs* configs = GameConfigs::getInstance();
    // Both switches must be on. These exits leave diamondLowShown_ untouched, so a later call in
    // the same scene can still show the pop-up once the conditions hold.
    if (!configs->getDiamondLowEnable() || !configs->getSendGiftEnable()) return;
    // A balance of 10 goes on to the pop-up; 11 does not.
    if (User::getCurrentUser()->getDiamonds() > kLowDiamonds) return;
    diamondLowShown_ = true;
    if (DiamondLowPopUp* popUp = DiamondLowPopUp::create(nullptr)) popUp->show(this, PopUpLayer::kPopUpPriorityNormal);
}

// --- Event notices -----------------------------------------------------------------------------

float WaitingRoomScene::speedFactor(int ballIntervalMs) {
    // An interval of 0 or less (a room record without one) would divide by zero: no speed-up.
    if (ballIntervalMs <= 0) return 1.0f;
    // An interval of 4000 ms gives 1.5. One of 8000 ms gives 0.75, which is raised to 1, so a slow
    // room is never announced as slower than normal.
    const float factor = 6000.0f / static_cast<float>(ballIntervalMs);
    return factor > 1.0f ? factor : 1.0f;
}

void WaitingRoomScene::hideStroke(engine::Node* node) {
    // The stroke is a separate child of the label, found by its tag. It is switched off in one
    // step, and a label without such a child is left as it is.
    if (engine::Node* stroke = node ? node->getChildByTag(LabelWithStroke::kStrokeTag) : nullptr)
        stroke->setVisible(false);
}

void WaitingRoomScene::fadeOutAfter(engine::Node* node, float delay, bool withStroke) {
    if (!node) return;
    // The stroke gets its own sequence with the same delay, running beside the fade. With a delay
    // of 3 s the outline disappears at 3.0 s, the text fades from 3.0 to 3.2 s, and then the node
    // is removed.
    if (withStroke)
        node->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay),
            engine::CallFuncN::create(this, engine::handler(&WaitingRoomScene::hideStroke)), nullptr));
    // Removal is the last step of the sequence, so whoever adds a notice needs no pointer to it
    // afterwards. The callbacks run on this scene, which is also the parent of the notices.
    node->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::FadeOut::create(kNoticeFade),
        engine::CallFuncN::create(this, engine::handler(&WaitingRoomScene::removeNotice)), nullptr));
}

void WaitingRoomScene::removeNotice(engine::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void WaitingRoomScene::addNoticePanel(float height) {
    engine::Scale9Sprite* panel = engine::Scale9Sprite::create(assets::kPopUpRowPicture);
    if (!panel) return;
    const float s = scale();
    // The caller gives the height in design units and it is scaled here; passing an already scaled
    // value would apply the factor twice.
    panel->setPreferredSize(engine::Size(220 * s, height * s));
    panel->setColor(engine::Color3B(10, 10, 10));
    panel->setOpacity(200);
    panel->setPosition(windowCentre());
    addChild(panel);
    fadeOutAfter(panel, kNoticeTime, false);
}

void WaitingRoomScene::showEventEndNotice() {
    const float s = scale();
    const engine::Point centre = windowCentre();
    // The panel and the texts are all added without a z order, so the panel must be added first to
    // lie behind them.
    addNoticePanel(170);
    LabelWithStroke* title =
        LabelWithStroke::create(engine::Color3B(255, 236, 56), engine::Point(centre.x, centre.y + 30 * s), 1 * s,
                                kNoticeStroke, "EVENT JUST ENDED!", assets::kGroboldFont, 18 * s);
    LabelWithStroke* rules =
        LabelWithStroke::create(kWhite, engine::Point(centre.x, centre.y - 20), 1 * s, kNoticeStroke,
                                "Room Rules Back\nto Normal", assets::kGroboldFont, 20 * s);
    // Each label is checked separately, so if one cannot be created the other still appears.
    for (LabelWithStroke* label : {title, rules}) {
        if (!label) continue;
        addChild(label);
        fadeOutAfter(label, kNoticeTime, true);
    }
}

void WaitingRoomScene::showSpeedBingoTutorial() {
    // The flag is raised only when a speed event is live, so a call made outside the event does
    // not use up the scene's one notice.
    if (speedBingoShown_ || !eventLiveOfType(EventInfo::kSpeedEvent)) return;
    speedBingoShown_ = true;
    const float s = scale();
    const engine::Point centre = windowCentre();
    addNoticePanel(180);
    if (LabelWithStroke* title =
            LabelWithStroke::create(kWhite, engine::Point(centre.x, centre.y + 50 * s), 1 * s, kNoticeStroke,
                                    "Speed Bingo Event!", assets::kGroboldFont, 19 * s)) {
        addChild(title);
        fadeOutAfter(title, kNoticeTime, true);
    }
    RoomData* data = RoomsData::getRoomDataByRoomNum(roomNum_);
    char speed[32];
    // %.2g keeps two significant digits and drops trailing zeros: 4000 ms reads "1.5x", 3200 ms
    // (1.875) reads "1.9x" and 6000 ms reads "1x". A room without a record passes 0 and also reads
    // "1x".
    std::snprintf(speed, sizeof speed, "%.2gx Speed Room", speedFactor(data ? data->getBallInterval() : 0));
    if (engine::BitmapLabel* factor = engine::BitmapLabel::create(speed, assets::kGrobold23YellowBrownOutlineFont)) {
        factor->setScale(0.95f);
        factor->setPosition(engine::Point(centre.x, centre.y + 8 * s));
        addChild(factor);
        // This label and the trophy below have no stroke child, so they need only the fade
        // sequence.
        fadeOutAfter(factor, kNoticeTime, false);
    }
    if (engine::Sprite* trophy = engine::Sprite::createWithSpriteFrameName("smallTrophy.png")) {
        trophy->setScale(0.9f);
        trophy->setPosition(engine::Point(centre.x + 60, centre.y - 30 * s));
        addChild(trophy);
        fadeOutAfter(trophy, kNoticeTime, false);
    }
    if (LabelWithStroke* more =
            LabelWithStroke::create(kWhite, engine::Point(centre.x, centre.y - 40 * s), 1 * s, kNoticeStroke,
                                    "Faster & More         \nin Higher Level Rooms", assets::kGroboldFont, 17 * s)) {
        addChild(more);
        fadeOutAfter(more, kNoticeTime, true);
    }
}
