/*
 * Runs the screen where a player waits in a bingo room: it builds the room's look, starts the
 * connection to the game and leads on to the next scene. loadScene gets the layer from a layout,
 * whose names are bound to fields and handlers here, and loadRoomAssets then adds what depends on
 * the room number. onEnter either connects and plays the entrance or, when the room is already
 * past joining, goes straight to the idle state. The entrance ends in animateRoomInDone, which
 * decides which notices and pop-ups may appear. Leaving sets isLeaving_, which later tells the
 * destructor to unload the sheets, and animateRoomOut hands over to the next scene.
 */
#include "BingoGame/WaitingRoomScene.h"

#include <algorithm>
#include <string>

#include "App/AssetPaths.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

#include "App/AppLog.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "App/RoomAssetsManager.h"
#include "App/SceneUtils.h"
#include "App/TimeUtils.h"
#include "Data/GameConfigs.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Network/BingoGameRoom.h"
#include "Platform/android/EventLogging.h"
#include "UI/AnimationHelper.h"
#include "UI/DialogBox.h"
#include "UI/GoalsBoard.h"
#include "UI/HudLabel.h"
#include "UI/LabelUtils.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"
#include "UI/StatsBar.h"

#include "BingoGame/CollectionConfig.h"
#include "BingoGame/CollectionManager.h"
#include "BingoGame/FreeBoostPopUp.h"
#include "BingoGame/InGameScene.h"

#include "Lobby/LobbyScene.h"
#include "Lobby/PromptNotificationPopUp.h"
#include "Lobby/TutorialLayer.h"
#include "Lobby/TutorialManager.h"

#include "Shop/AdManager.h"

using BingoGameNetwork::BingoGameRoom;

namespace {

constexpr const char* kStatusPlaceholder = "GAME IN PROGRESS\nNEXT ROUND IN";
// Seconds between shakes. shakeCards also shakes once when called, so the first repeat comes 3 s
// after that.
constexpr float kShakeInterval = 3.0f;

float scale() { return PositionUtils::getResolutionScale(); }

const engine::Color3B kWhite(255, 255, 255);

// Methods with an int parameter called room hide this function: inside loadRoomAssets, addGoals,
// setCardCost and setCollectibles, room() would not compile.
BingoGameRoom* room() { return BingoGameRoom::getInstance(); }

// Needs both the tutorial to be running and showTutorial() to agree. It is asked afresh at
// construction, on entry and after the entrance animation, so code that must undo an earlier
// choice has to remember it, as listeningToRoom_ does.
bool tutorialShown() { return TutorialManager::getInstance()->getInTutorial() && TutorialManager::showTutorial(); }

// Scale 0 -> 1.3 in 0.2 s, 0.8 in 0.2 s, 1 in 0.1 s, after `delay`.
void popIn(engine::Node* node, float delay) {
    // Shrunk before the delay starts; otherwise the node would stand at full size until its turn
    // and then jump to nothing.
    node->setScale(0);
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::ScaleTo::create(0.2f, 1.3f),
                                             engine::ScaleTo::create(0.2f, 0.8f), engine::ScaleTo::create(0.1f, 1.0f),
                                             nullptr));
}

// x-scale 0 -> 1.1, 0.9, 1 (y stays 1), after `delay`.
void stretchIn(engine::Node* node, float delay) {
    // Only x is collapsed, so the bar grows sideways out of a line.
    node->setScaleX(0);
    node->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::ScaleTo::create(0.2f, 1.1f, 1.0f),
        engine::ScaleTo::create(0.2f, 0.9f, 1.0f), engine::ScaleTo::create(0.1f, 1.0f, 1.0f), nullptr));
}

// Swells to 1.3 and shrinks to 0, done 0.4 s after the delay. The node stays a child at scale 0
// and is not removed.
void popOut(engine::Node* node, float delay) {
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::ScaleTo::create(0.2f, 1.3f),
                                             engine::ScaleTo::create(0.2f, 0.0f), nullptr));
}

// The sideways counterpart of popOut: y is held at 1 while x goes to 1.1 and then 0, also within
// 0.4 s of the delay.
void stretchOut(engine::Node* node, float delay) {
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                             engine::ScaleTo::create(0.2f, 1.1f, 1.0f),
                                             engine::ScaleTo::create(0.2f, 0.0f, 1.0f), nullptr));
}

// A null node or one that is not a layer is passed over, so callers can hand in the result of
// getChildByTag unchecked.
void setLayerTouches(engine::Node* node, bool on) {
    if (auto* layer = dynamic_cast<engine::Layer*>(node)) layer->setTouchEnabled(on);
}

// The label under a node when it is a text or bitmap-font label.
engine::LabelProtocol* labelOf(engine::Node* node) { return dynamic_cast<engine::LabelProtocol*>(node); }

}  // namespace

// --- Creation ----------------------------------------------------------------------------------

engine::Scene* WaitingRoomScene::loadScene(bool tutorial, int roomNum, int betMultiplier, bool inEventGame,
                                           bool freeBoostRound, bool promptNotification, bool keepMusic) {
    // The loader is given only a path, so room number, bet and flags cannot reach the layer while
    // it loads. Anything that needs them belongs in loadRoomAssets, not in onNodeLoaded. A layout
    // whose root has another type gives null here, and the caller gets null too.
    auto* layer = dynamic_cast<WaitingRoomScene*>(SceneUtils::loadNodeFromCCB(kLayoutPath));
    if (!layer) {
        AppLog::error("WaitingRoomScene: %s did not load a waiting room", kLayoutPath);
        return nullptr;
    }
    // Must be done before the scene is run: onEnter may call animateRoomIn, which looks up the
    // decor and goals board by tag and animates what it finds.
    layer->loadRoomAssets(roomNum, betMultiplier, inEventGame, freeBoostRound, promptNotification, keepMusic);
    if (tutorial) layer->prepareTutorial();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

WaitingRoomScene* WaitingRoomScene::sharedScene() { return nullptr; }

WaitingRoomScene::WaitingRoomScene() {
    // The tutorial plays without the network room. The flag records whether registration took
    // place, because tutorialShown() may give another answer by the time the destructor runs.
    if (!tutorialShown()) {
        room()->registerForCallback(this);
        listeningToRoom_ = true;
    }
    AdManager::getInstance()->registerDelegate(this);
    // The sheets are held from construction on, so that their frames are at hand when onNodeLoaded
    // makes its sprites and buttons.
    hudSheet_.hold(kHudPlist);
    adSheet_.hold(kAdPlist);
    commonSheet_.hold(assets::kCommonSheet);  // the INFO button's frames
}

WaitingRoomScene::~WaitingRoomScene() {
    if (listeningToRoom_) room()->unregisterForCallback(this);
    AdManager::getInstance()->removeDelegate(this);
    // A game scene still held while the player goes elsewhere will not be run from here, so its
    // actions and schedules are stopped before the reference is dropped.
    if (isLeaving_ && inGameScene_) inGameScene_->cleanup();
    inGameScene_ = nullptr;
    countDownLabel_ = nullptr;
    numPlayerLabel_ = nullptr;
    numCardLabel_ = nullptr;
    numBingoLabel_ = nullptr;
    bingoMsgLabel_ = nullptr;
    numCardBoughtLabel_ = nullptr;
    buyCardContainer_ = nullptr;
    // Still set only if animateRoomOut stored a scene and animateRoomOutDone never took it, for
    // example when this layer goes away in the middle of the exit animation.
    if (nextScene_) {
        nextScene_->cleanup();
        nextScene_ = nullptr;
    }
    freeBoostPopUp_ = nullptr;
    removeAllChildrenWithCleanup(true);
    // Comes after the children are removed, since their sprites use these frames. When isLeaving_
    // is not set, no unload is asked for here. The common sheet is left out in both cases.
    if (isLeaving_) {
        hudSheet_.unload();
        adSheet_.unload();
        roomSheet_.unload();
        roomBackgroundSheet_.unload();
    }
    // Last, so that the purge can also drop cached data which only the removed children were
    // using.
    engine::Director::getInstance()->purgeCachedData();
}

bool WaitingRoomScene::init() { return engine::Layer::init(); }

// --- Layout bindings ---------------------------------------------------------------------------

engine::MenuHandler WaitingRoomScene::onResolveMenuItemSelector(engine::Object* target, const char* name) {
    // Names are answered only for this layer itself; another target or an unknown name gives null.
    // The strings must match the layout's spelling exactly, because nothing checks them at build
    // time.
    if (target != this || !name) return nullptr;
    const std::string selector(name);
    if (selector == "buyCards") return engine::handler(&WaitingRoomScene::buyCards);
    if (selector == "leaveRoom") return engine::handler(&WaitingRoomScene::leaveRoom);
    return nullptr;
}

engine::ControlHandler WaitingRoomScene::onResolveControlSelector(engine::Object* target, const char* name) {
    if (target != this || !name) return nullptr;
    const std::string selector(name);
    if (selector == "showWinningPattern") return engine::handler(&WaitingRoomScene::showWinningPattern);
    if (selector == "showCollectible") return engine::handler(&WaitingRoomScene::showCollectible);
    return nullptr;
}

// Returns true only when the name is known and the node has the field's type. On a mismatch the
// field stays as it was, normally null, which is why later code tests these fields before use.
bool WaitingRoomScene::onAssignMember(engine::Object* target, const char* name, engine::Node* node) {
    if (target != this || !name) return false;
    const std::string member(name);
    // The target type is taken from the field's own smart pointer, so one lambda checks a label
    // field against the label type and the container field against the container's type.
    auto assign = [node](auto& field) {
        using T = typename std::remove_reference_t<decltype(field)>::element_type;
        auto* typed = dynamic_cast<T*>(node);
        if (!typed) return false;
        field = typed;
        return true;
    };
    if (member == "m_countDownLabel") return assign(countDownLabel_);
    if (member == "m_numPlayerLabel") return assign(numPlayerLabel_);
    if (member == "m_numCardLabel") return assign(numCardLabel_);
    if (member == "m_numBingoLabel") return assign(numBingoLabel_);
    if (member == "m_bingoMsgLabel") return assign(bingoMsgLabel_);
    if (member == "m_numCardBoughtLabel") return assign(numCardBoughtLabel_);
    if (member == "m_buyCardContainer") return assign(buyCardContainer_);
    return false;
}

void WaitingRoomScene::onNodeLoaded(engine::Node* node, engine::NodeLoader*) {
    // Calls about other nodes are ignored; the set-up below must run for the layer itself, when
    // its bound fields can be used.
    if (node != this) return;
    const float s = scale();
    if (engine::Node* panel = getChildByTag(kCollectionPanelTag)) {
        if (auto* count = dynamic_cast<engine::Label*>(panel->getChildByTag(kCollectionCountTag)))
            LabelWithStroke::addStroke(count, 1 * s, kWhite);
        if (engine::Node* alert = panel->getChildByTag(kCollectionAlertTag)) alert->setVisible(false);
    }
    // The status and units labels are made in code and hang under the board, so they scale with it
    // when the board is animated in or out.
    if (engine::Node* board = getChildByTag(kBoardTag)) {
        statusLabel_ = engine::BitmapLabel::create(kStatusPlaceholder, assets::kGrobold20WhiteFont, 0,
                                                   engine::TextAlignment::Center);
        if (statusLabel_) {
            statusLabel_->setPosition(engine::Point(0, 86 * s));
            board->addChild(statusLabel_);
        }
        unitsLabel_ =
            engine::BitmapLabel::create("SECONDS", assets::kGrobold20WhiteFont, 0, engine::TextAlignment::Center);
        if (unitsLabel_) {
            unitsLabel_->setPosition(engine::Point(0, -10 * s));
            board->addChild(unitsLabel_);
        }
    }
    if (countDownLabel_) {
        const engine::Point p = countDownLabel_->getPosition();
        countDownLabel_->setPosition(engine::Point(p.x, p.y + 5));
        LabelWithStroke::addStroke(countDownLabel_, 2 * s, kWhite);
    }
    if (bingoMsgLabel_) LabelWithStroke::addStroke(bingoMsgLabel_, 1 * s, engine::Color3B(0, 0, 0));
    // The list names its element type because the fields have different label types, which could
    // not be deduced to one common type. Each entry may be null if its binding or creation failed.
    for (engine::Node* hidden : std::initializer_list<engine::Node*>{numBingoLabel_, bingoMsgLabel_,
                                                                     numCardBoughtLabel_, countDownLabel_, unitsLabel_})
        if (hidden) hidden->setVisible(false);

    BingoGameRoom* game = room();
    // A total of 0 leaves the layout's own text in place instead of showing "0"; the same goes for
    // the card count below.
    if (numPlayerLabel_ && game->getTotalPlayer() != 0)
        numPlayerLabel_->setString(std::to_string(game->getTotalPlayer()));
    if (numCardLabel_ && game->getTotalCard() != 0) numCardLabel_->setString(std::to_string(game->getTotalCard()));
    updateGameStatusMsg(false, game->getTotalBingo());

    addBars();
    markLockedChoices();
    addInfoButton();
}

// Each bar is optional: a failed create leaves a null field and no child. The tags matter, because
// animateRoomIn and animateRoomOut find the bars by tag and not through the fields.
void WaitingRoomScene::addBars() {
    const engine::Size size = getContentSize();
    boostBar_ = MagicBoostBar::create(this, engine::handler(&WaitingRoomScene::showBuyBoosts));
    if (boostBar_) {
        PositionUtils::setNodeRelativeToScreenResolution(boostBar_, 89, 93, size);
        addChild(boostBar_, 0, kBoostBarTag);
    }
    diamondBar_ = DiamondBar::create(this, engine::handler(&WaitingRoomScene::showBuyDiamonds));
    if (diamondBar_) {
        PositionUtils::setNodeRelativeToScreenResolution(diamondBar_, 88.7f, 81.5f, size);
        addChild(diamondBar_, 0, kDiamondBarTag);
    }
    rubyBar_ = RubyBar::create(this, engine::handler(&WaitingRoomScene::showBuyRuby));
    if (rubyBar_) {
        PositionUtils::setNodeRelativeToScreenResolution(rubyBar_, 89, 70, size);
        addChild(rubyBar_, 0, kRubyBarTag);
    }
}

// A choice's tag is its number of cards, the same number setCardCost multiplies by. With a limit
// of 4, a choice tagged 4 stays as it is, while one tagged 6 is greyed and gets a lock. Only the
// look changes here; the menu items are not disabled.
void WaitingRoomScene::markLockedChoices() {
    if (!buyCardContainer_) return;
    const int limit = User::getCurrentUser()->getCardLimit();
    const float s = scale();
    for (engine::Object* object : *buyCardContainer_->getChildren()) {
        auto* choice = dynamic_cast<engine::Node*>(object);
        if (!choice) continue;
        auto* menu = dynamic_cast<engine::Menu*>(choice->getChildByTag(kChoiceMenuTag));
        // Placed before the limit check so that the menu sound is switched off for open and locked
        // choices alike.
        if (menu) menu->enableSound(false);
        if (choice->getTag() <= limit) continue;
        if (menu) {
            // Items that cannot take a colour are skipped; the lock is still added for them.
            for (engine::Object* item : *menu->getChildren())
                if (auto* tinted = dynamic_cast<engine::ColorOpacityProtocol*>(item))
                    tinted->setColor(engine::Color3B(200, 200, 200));
        }
        if (engine::Sprite* lock = engine::Sprite::createWithSpriteFrameName("lock.png")) {
            lock->setPosition(engine::Point(-18 * s, 18 * s));
            choice->addChild(lock, 3);
        }
    }
}

void WaitingRoomScene::addInfoButton() {
    engine::Node* panel = getChildByTag(kInfoPanelTag);
    if (!panel) return;
    const float s = scale();
    LabelWithStroke* title =
        LabelWithStroke::create(kWhite, engine::Point(), 2 * s, engine::Color3B(185, 95, 37), "INFO",
                                assets::kGroboldFont, 14 * s, engine::Size(36 * s, 0), engine::TextAlignment::Center);
    if (!title) return;
    // Targets the same method that the layout can bind by name, so both ways end in
    // showWinningPattern.
    Scale9Button* button = Scale9Button::create(title, "yellowButtonSmall.png", "yellowButtonPressedSmall.png",
                                                engine::Size(65 * s, 30 * s), this,
                                                engine::handler(&WaitingRoomScene::showWinningPattern), false, 10 * s);
    if (!button) return;
    button->setPosition(engine::Point(0, -14 * s));
    panel->addChild(button, 2);
}

// --- Room assets -------------------------------------------------------------------------------

void WaitingRoomScene::loadRoomAssets(int room, int bet, bool eventGame, bool freeBoostRound, bool prompt, bool keep) {
    // Stored first because the helpers below read fields as well as parameters: setCardCost uses
    // betMultiplier_, and showFreeBoostBonus uses roomNum_.
    roomNum_ = room;
    betMultiplier_ = bet;
    inEventGame_ = eventGame;
    isFreeBoostRound_ = freeBoostRound;
    promptNotification_ = prompt;
    keepMusic_ = keep;

    const engine::Size size = getContentSize();
    // The room's sheet has to be held before the sprites are asked for by frame name.
    roomSheet_.hold(RoomAssetsManager::getRoomPlistPathByRoomNum(roomNum_));
    if (engine::Sprite* decor = RoomsData::getSpriteByRoomNum(roomNum_, "roomDecor.png")) {
        PositionUtils::setNodeRelativeToScreenResolution(decor, 11.8f, 90.5f, size);
        addChild(decor, 0, kDecorTag);
        // The name is a child of the decor, so it travels along when the decor slides in and out.
        if (engine::Sprite* name = RoomsData::getSpriteByRoomNum(roomNum_, "roomName.png")) {
            name->setPosition(engine::Point(decor->getContentSize().width / 2, -5));
            decor->addChild(name, 1);
        }
    } else {
        AppLog::warning("WaitingRoomScene: room %d has no decor", roomNum_);
    }
    roomBackgroundSheet_.hold(RoomAssetsManager::getRoomBackgroundPlistPathByRoomNum(roomNum_));
    if (engine::Sprite* background = RoomsData::getSpriteByRoomNum(roomNum_, "background.png")) {
        const engine::Size picture = background->getContentSize();
        // The larger ratio is used, so the picture covers the whole layer and keeps its
        // proportions. For a 960 x 640 layer and an 800 x 600 picture the ratios are 1.2 and about
        // 1.07; 1.2 gives 960 x 720, with 40 cut off at top and bottom. The size test prevents a
        // division by zero.
        if (picture.width > 0 && picture.height > 0)
            background->setScale(std::max(size.width / picture.width, size.height / picture.height));
        PositionUtils::setNodeRelativeToScreenResolution(background, 50, 50, size);
        // A z-order of -1 keeps it behind the decor, bars and goals board, which are added at 0.
        addChild(background, -1);
    }

    addGoals(roomNum_);
    setCardCost(roomNum_);
    setCollectibles(roomNum_);

    if (isFreeBoostRound_) showFreeBoostBonus();
}

// Prepares the pop-up without showing it; showPopUpsAfterSeating does that later. The pop-up and
// the label are each made once, so a repeated call adds no duplicates.
void WaitingRoomScene::showFreeBoostBonus() {
    if (!freeBoostPopUp_) {
        freeBoostPopUp_ = FreeBoostPopUp::create(this, RoomsData::getRoomIDByRoomNum(roomNum_));
        if (freeBoostPopUp_) freeBoostPopUp_->setTag(kFreeBoostPopUpTag);
    }
    engine::Node* board = getChildByTag(kBoardTag);
    if (freeBoostLabel_ || !board) return;
    const float s = scale();
    freeBoostLabel_ =
        LabelWithStroke::create(kWhite, engine::Point(80 * s, 130 * s), 2.5f * s, engine::Color3B(255, 0, 153),
                                "Free Boost\nRound!", assets::kGroboldFont, 18 * s, engine::Size(100 * s, 50 * s),
                                engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
    if (!freeBoostLabel_) return;
    board->addChild(freeBoostLabel_);
    LabelUtils::createShadowWithLabel(freeBoostLabel_, 100, engine::Point(2, -3));
    // The second factor is the inverse of the first, so each cycle ends at the size it began with.
    // With 1.1 and 0.9 the label would shrink by 1% per cycle.
    freeBoostLabel_->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleBy::create(0.6f, 1.1f), engine::ScaleBy::create(0.6f, 1 / 1.1f), nullptr)));
}

void WaitingRoomScene::addGoals(int room) {
    GoalsBoard* goals = GoalsBoard::create(room, true);
    if (!goals) return;
    PositionUtils::setNodeRelativeToScreenResolution(goals, 89, 40, getContentSize());
    const engine::Point p = goals->getPosition();
    // The lift depends on the board's own height, so it can only follow once the base position is
    // set: a board 200 high goes up by 100.
    goals->setPosition(engine::Point(p.x, p.y + goals->boardSize().height / 2));
    addChild(goals, 0, kGoalsBoardTag);
}

// Price shown = one card's cost x the choice's tag x the bet multiplier. At 5 per card, the choice
// tagged 4 with a multiplier of 2 reads "cost 40". Without room data the labels keep the layout's
// text.
void WaitingRoomScene::setCardCost(int room) {
    RoomData* data = RoomsData::getRoomDataByRoomNum(room);
    if (!buyCardContainer_ || !data) return;
    for (engine::Object* object : *buyCardContainer_->getChildren()) {
        auto* choice = dynamic_cast<engine::Node*>(object);
        if (!choice) continue;
        engine::LabelProtocol* cost = labelOf(choice->getChildByTag(kChoiceCostTag));
        if (!cost) continue;
        cost->setString("cost " + std::to_string(data->getOneCardCost() * choice->getTag() * betMultiplier_));
    }
}

void WaitingRoomScene::setCollectibles(int room) {
    // Collections are looked up by room ID, not by room number, so the number is converted first.
    // An ID outside 1 to getNumRooms() leaves the label untouched.
    const int id = RoomsData::getRoomIDByRoomNum(room);
    if (id < 1 || id > RoomsData::getNumRooms()) return;
    int count = 0;
    // count is filled in by the call and used only if the call succeeds and reports at least one
    // collection.
    if (!CollectionConfig::getCollections(id, count) || count < 1) return;
    engine::Node* panel = getChildByTag(kCollectionPanelTag);
    auto* label = panel ? dynamic_cast<engine::Label*>(panel->getChildByTag(kCollectionCountTag)) : nullptr;
    if (!label) return;
    // Completed first, then the total: 2 of 6 gives "2/6".
    const std::string text = std::to_string(CollectionManager::getInstance()->getCollectionCompletionCount(id)) + "/" +
                             std::to_string(count);
    // This label was given a stroke in onNodeLoaded, so the text is changed together with the
    // stroke's width and colour. The width is cut to a whole number: a scale of 1.5 gives 1.
    LabelWithStroke::setLabelString(label, text.c_str(), static_cast<int>(1 * scale()), kWhite);
}

void WaitingRoomScene::setPayoutNumbers(int) {}

// --- Card shaking ------------------------------------------------------------------------------

void WaitingRoomScene::doShakeCards() {
    if (!buyCardContainer_) return;
    for (engine::Object* object : *buyCardContainer_->getChildren()) {
        auto* choice = dynamic_cast<engine::Node*>(object);
        if (!choice) continue;
        // It is the children of the holders tagged 1 to 3 that shake, not the holders. A choice
        // with fewer holders is fine, as absent tags are skipped.
        for (int tag = 1; tag <= 3; ++tag) {
            engine::Node* holder = choice->getChildByTag(tag);
            if (!holder) continue;
            for (engine::Object* shaken : *holder->getChildren())
                if (auto* sprite = dynamic_cast<engine::Node*>(shaken)) AnimationHelper::shakeSpriteOnce(sprite, 2);
        }
    }
}

// Shakes at once and then repeats until stopShakingCards or onExit ends the schedule, so each
// later entry has to call this again.
void WaitingRoomScene::shakeCards() {
    doShakeCards();
    schedule(engine::handler(&WaitingRoomScene::shakeCardsTick), kShakeInterval);
}

// Ends the repeats only; a shake already under way is not cut short.
void WaitingRoomScene::stopShakingCards() { unschedule(engine::handler(&WaitingRoomScene::shakeCardsTick)); }

void WaitingRoomScene::shakeCardsTick(float) { doShakeCards(); }

// --- Entry and exit ----------------------------------------------------------------------------

void WaitingRoomScene::onEnter() {
    engine::Layer::onEnter();
    const int id = RoomsData::getRoomIDByRoomNum(roomNum_);
    User* user = User::getCurrentUser();
    // Saved before the tutorial branch returns, so a tutorial visit counts as the last played room
    // too.
    user->setLastPlayRooomID(id);
    user->saveFile();
    EventLogging::setRoomID(id);

    if (inEventGame_ && !GameConfigs::getInstance()->eventInfo.Valid()) showEventEndNotice();

    // The tutorial needs only the entrance: no connection is made, no countdown is resumed and no
    // room music is started below.
    if (tutorialShown()) {
        animateRoomIn();
        return;
    }

    BingoGameRoom* game = room();
    // Past joining, the player is coming back to a running room. The entrance is skipped, and the
    // shaking and hints that would have followed it are started directly.
    if (game->getState() > BingoGameRoom::kGameJoiningRoom) {
        shakeCards();
        showBuyBoostTips();
        showCollectibleAlert();
        showDiamondLowPopUp();
    } else if (game->connectGame(id, static_cast<short>(user->getLevel()))) {
        animateRoomIn();
    } else {
        // This layer is the dialog's delegate, and the tag tells this dialog from the leave
        // dialog. The entrance is not played on this path.
        DialogBox* failed = DialogBox::create(kConnectionFailedText, "Reconnect", this, 0);
        if (failed) {
            failed->setTag(kConnectionFailedTag);
            failed->show(this, PopUpLayer::kPopUpPriorityNormal);
        }
    }

    // Coming back from the collection screen, onExit has already unscheduled everything, so the
    // countdown must be rebuilt from its stored end time. Setting keepMusic_ stops the music from
    // being started again below.
    if (collectionPushed_) {
        collectionPushed_ = false;
        keepMusic_ = true;
        if (countDownLabel_) countDownLabel_->setScale(1);
        if (countdownEnd_.tv_sec != 0 || countdownEnd_.tv_usec != 0) {
            // The sign is turned so that the value is the milliseconds remaining while the end
            // lies ahead. Below 1 the round's start time has passed and nothing is scheduled.
            const int64_t left = -TimeUtils::timeDiffTilNowMS(countdownEnd_);
            if (left >= 1) {
                // Whole seconds are shown and the remainder becomes the delay of the first tick,
                // so later ticks fall on full seconds. With 4300 ms left the label reads 4 and the
                // first tick comes after 0.301 s. With 600 ms left, max keeps the label at 1
                // instead of 0.
                countdownSeconds_ = std::max(1, static_cast<int>(left / 1000));
                if (countDownLabel_)
                    LabelWithStroke::setLabelString(countDownLabel_, std::to_string(countdownSeconds_).c_str(),
                                                    static_cast<int>(2 * scale()), kWhite);
                schedule(engine::handler(&WaitingRoomScene::updateGameCountDown), 1.0f,
                         engine::Scheduler::kRepeatForever, static_cast<float>(left % 1000) / 1000.0f + 0.001f);
            }
        }
    } else {
        updateGameStatusMsg(false, game->getTotalBingo());
    }

    // Music that is already available is played. Otherwise a download is started if possible, and
    // nothing is played from here on this visit.
    if (!keepMusic_) {
        RoomAssetsManager* assets = RoomAssetsManager::getInstance();
        if (assets->roomMusicAvailable(id))
            GameManager::getInstance()->playBackgroundMusic(RoomAssetsManager::getRoomBkgMusicPath(id));
        else if (assets->roomMusicDownloadable(id))
            assets->downloadRoomMusicAsync(id, nullptr);
    }
}

void WaitingRoomScene::onExit() {
    EventLogging::clearRoomID();
    engine::Layer::onExit();
    // Also stops the shaking and the countdown, so whatever must run after a return has to be
    // scheduled again in onEnter.
    unscheduleAllSelectors();
}

// Two timelines run side by side: a for the collection and info panels, b for the rest. With every
// node present, info starts at 0.2 s, the bars at 0, 0.2 and 0.4, goals and board at 0.6, and the
// decor at 0.8. A missing node adds no delay. Touches are off until animateRoomInDone.
void WaitingRoomScene::animateRoomIn() {
    setLayerTouches(getChildByTag(kTouchLayerTag), false);
    float a = 0;
    if (engine::Node* panel = getChildByTag(kCollectionPanelTag)) {
        popIn(panel, 0);
        a = 0.2f;
    }
    if (engine::Node* info = getChildByTag(kInfoPanelTag)) popIn(info, a);
    float b = 0;
    if (engine::Node* bar = getChildByTag(kBoostBarTag)) {
        stretchIn(bar, b);
        b = 0.2f;
    }
    for (int tag : {kDiamondBarTag, kRubyBarTag}) {
        if (engine::Node* bar = getChildByTag(tag)) {
            stretchIn(bar, b);
            b += 0.2f;
        }
    }
    if (engine::Node* goals = getChildByTag(kGoalsBoardTag)) popIn(goals, b);
    if (engine::Node* board = getChildByTag(kBoardTag)) {
        board->setScaleY(0);
        board->runAction(engine::Sequence::create(
            engine::DelayTime::create(b), engine::ScaleTo::create(0.15f, 1.0f, 1.1f),
            engine::ScaleTo::create(0.15f, 1.0f, 0.9f), engine::ScaleTo::create(0.15f, 1.0f, 1.0f), nullptr));
        b += 0.2f;
    }
    engine::Node* decor = getChildByTag(kDecorTag);
    if (!decor) return;
    const float s = scale();
    // The decor starts above its place and the three moves must add up to exactly -lift. At scale
    // 1 and height 100 the lift is 135, and -150 + 20 - 5 = -135, so it lands where the layout
    // code put it. Change one offset and the others must follow.
    const float lift = decor->getContentSize().height + 35 * s;
    const engine::Point p = decor->getPosition();
    decor->setPosition(engine::Point(p.x, p.y + lift));
    decor->runAction(engine::Sequence::create(
        engine::DelayTime::create(b), engine::MoveBy::create(0.2f, engine::Point(0, -15 * s - lift)),
        engine::MoveBy::create(0.2f, engine::Point(0, 20 * s)), engine::MoveBy::create(0.1f, engine::Point(0, -5 * s)),
        engine::CallFunc::create(this, engine::handler(&WaitingRoomScene::animateRoomInDone)), nullptr));
}

void WaitingRoomScene::animateRoomInDone() {
    // The tutorial path returns before touches are switched on again, and it shows no seat notice
    // or pop-ups.
    if (tutorialShown()) {
        if (tutorialLayer_) tutorialLayer_->show(0, true);
        shakeCards();
        return;
    }
    setLayerTouches(getChildByTag(kTouchLayerTag), true);
    shakeCards();
    showBuyBoostTips();
    showCollectibleAlert();
    // A notice made earlier means this step has been done, so neither it nor the pop-ups are
    // repeated.
    if (seatNotice_) return;
    // While the room is still joining, only the seat notice is shown and the pop-ups are held
    // back; otherwise they follow at once.
    if (room()->getState() == BingoGameRoom::kGameJoiningRoom) {
        seatNotice_ = HudLabel::create(kSeatText);
        if (seatNotice_) seatNotice_->show(this, 0, true, kSeatNoticeZ);
    } else {
        showPopUpsAfterSeating();
    }
    // Independent of the seating state. The flag is cleared once ShouldPrompt() agrees, so this
    // layer asks at most once.
    if (promptNotification_ && PromptNotificationPopUp::ShouldPrompt()) {
        if (PromptNotificationPopUp* prompt = PromptNotificationPopUp::create())
            prompt->show(this, PopUpLayer::kPopUpPriorityNormal);
        promptNotification_ = false;
    }
}

void WaitingRoomScene::showPopUpsAfterSeating() {
    // freeBoostPopUpShown_ keeps the bonus to one showing even if this method runs again. The
    // pop-up exists only if showFreeBoostBonus managed to make it.
    if (isFreeBoostRound_ && !freeBoostPopUpShown_ && freeBoostPopUp_) {
        freeBoostPopUpShown_ = true;
        freeBoostPopUp_->show(this, PopUpLayer::kPopUpPriority30);
    }
    showDiamondLowPopUp();
    // With blackout on, the pattern is shown on each call; otherwise the first-time variant
    // decides.
    if (isRoomBlackoutEnabled())
        showWinningPattern(nullptr, 0);
    else
        showWinningPatternFirstTime();
    showSpeedBingoTutorial();
}

// Mirrors the entrance, with its own delays. With every node present, goals start at 0.6 s, the
// board at 0.9 and the decor at 1.2, and the scene change comes at 1.5. A null scene leaves the
// room as it is, with touches still on.
void WaitingRoomScene::animateRoomOut(engine::Scene* next) {
    if (!next) return;
    hideBuyBoostTips();
    setLayerTouches(getChildByTag(kTouchLayerTag), false);
    float a = 0;
    if (engine::Node* panel = getChildByTag(kCollectionPanelTag)) {
        popOut(panel, 0);
        a = 0.2f;
    }
    if (engine::Node* info = getChildByTag(kInfoPanelTag)) popOut(info, a);
    float b = 0;
    if (engine::Node* bar = getChildByTag(kBoostBarTag)) {
        stretchOut(bar, b);
        b = 0.2f;
    }
    for (int tag : {kDiamondBarTag, kRubyBarTag}) {
        if (engine::Node* bar = getChildByTag(tag)) {
            stretchOut(bar, b);
            b += 0.2f;
        }
    }
    if (engine::Node* goals = getChildByTag(kGoalsBoardTag)) {
        popOut(goals, b);
        b += 0.3f;
    }
    if (engine::Node* board = getChildByTag(kBoardTag)) {
        board->runAction(engine::Sequence::create(engine::DelayTime::create(b),
                                                  engine::ScaleTo::create(0.2f, 1.0f, 1.1f),
                                                  engine::ScaleTo::create(0.2f, 1.0f, 0.0f), nullptr));
        b += 0.3f;
    }
    engine::Node* decor = getChildByTag(kDecorTag);
    if (!decor) return;
    // Kept in the field until the last action runs, because the animation outlasts this call. If
    // it never finishes, the destructor cleans the scene up.
    nextScene_ = next;
    const float h = decor->getContentSize().height;
    decor->runAction(engine::Sequence::create(
        engine::DelayTime::create(b), engine::MoveBy::create(0.1f, engine::Point(0, -5)),
        engine::MoveBy::create(0.2f, engine::Point(0, h + 40)),
        engine::CallFuncN::create(this, engine::handler(&WaitingRoomScene::animateRoomOutDone)), nullptr));
}

void WaitingRoomScene::animateRoomOutDone(engine::Node*) {
    if (!nextScene_) return;
    // The local reference keeps the scene alive while the field is emptied. The field must be null
    // before replaceScene, which can lead to this layer's destruction: the destructor would
    // otherwise call cleanup() on the scene that is just starting.
    engine::RefPtr<engine::Scene> next = nextScene_;
    nextScene_ = nullptr;
    engine::Director::getInstance()->replaceScene(next);
}

// --- Leaving -----------------------------------------------------------------------------------

void WaitingRoomScene::leaveRoom(engine::Object*) {
    const char* ask = nullptr;
    // From card buying onwards the card warning is used, even in a free boost round, since it is
    // tested first. With no reason to ask, the player leaves without a dialog.
    if (room()->getState() >= BingoGameRoom::kGameBuyingCards)
        ask = kLeaveCardsText;
    else if (isFreeBoostRound_)
        ask = kLeaveFreeBoostText;
    if (!ask) {
        doLeaveRoom();
        return;
    }
    if (DialogBox* dialog = DialogBox::create(ask, "Leave", this, 1)) {
        dialog->setTag(kLeaveDialogTag);
        dialog->show(this, PopUpLayer::kPopUpPriorityNormal);
    }
}

void WaitingRoomScene::doLeaveRoom() {
    // Set before the exit begins, because the destructor reads it to decide on unloading the
    // sheets and cleaning up a held game scene.
    isLeaving_ = true;
    // The lobby is built before the animation starts and is given the room number; a null result
    // would make animateRoomOut do nothing.
    animateRoomOut(LobbyScene::loadScene(true, roomNum_));
}
