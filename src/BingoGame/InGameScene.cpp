/*
 * Runs the screen of one bingo round, from laying it out to handing over to the next scene. A
 * layout loader fills in the node fields by name, then the two prepareScene overloads add the room
 * art, cards, tube, rack balls and counters, and onEnter starts the ball clock and picks either an
 * entry notice or the room animation. Both prepareScene calls belong before onEnter, which reads
 * the card count, the start time and the elapsed time they store. Leaving goes through a
 * confirmation dialog, then animateRoomOut, whose last action swaps in the scene kept in
 * nextScene_. The leaving_ flag set on the way decides whether the destructor unloads the sprite
 * sheets.
 */
#include "BingoGame/InGameScene.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "App/AssetPaths.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"

#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "App/RoomAssetsManager.h"
#include "App/TimeUtils.h"
#include "Data/GameConfigs.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Lobby/LobbyScene.h"
#include "Lobby/TutorialManager.h"
#include "Network/BingoGameRoom.h"
#include "Platform/android/EventLogging.h"
#include "UI/DialogBox.h"
#include "UI/LabelWithStroke.h"

#include "BingoGame/BingoBallsLayer.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardScrollView.h"
#include "BingoGame/PowerBoostTube.h"

namespace {

// Set when the layout finishes loading and cleared by the destructor, so sharedScene() returns
// null outside that span. It is a plain pointer and keeps nothing alive.
InGameScene* gShared = nullptr;

constexpr int kEntryNoticeTag = 600;
constexpr int kEntryNoticeZ = 40;
constexpr int kBackgroundZ = -1;

float resolutionScale() { return PositionUtils::getResolutionScale(); }

engine::Size windowSize() { return engine::Director::getInstance()->getWinSize(); }

engine::FiniteTimeAction* popSequence(float delay) {
    return engine::Sequence::create(engine::DelayTime::create(delay), engine::ScaleTo::create(0.1f, 1.1f),
                                    engine::ScaleTo::create(0.1f, 0.9f), engine::ScaleTo::create(0.1f, 1.05f),
                                    engine::ScaleTo::create(0.1f, 0.95f), engine::ScaleTo::create(0.1f, 1.0f), nullptr);
}

// Counterpart of popSequence for the way out: a short swell, then down to nothing, 0.2 s after the
// delay. The node stays in the tree at scale 0.
engine::FiniteTimeAction* shrinkSequence(float delay) {
    return engine::Sequence::create(engine::DelayTime::create(delay), engine::ScaleTo::create(0.1f, 1.1f),
                                    engine::ScaleTo::create(0.1f, 0.0f), nullptr);
}

}  // namespace

InGameScene* InGameScene::sharedScene() { return gShared; }

// The result object is made here rather than in prepareScene, so setPatternTrophyRewards can store
// its value before the round is prepared.
InGameScene::InGameScene() {
    hudSheet_.hold(kHudPlist);
    gameResult_ = BingoGameResult::create();
}

InGameScene::~InGameScene() {
    // A newer scene may have registered itself before this one is destroyed, so the pointer is
    // cleared only if it still names this object.
    if (gShared == this) gShared = nullptr;
    bingoBallNums_ = nullptr;
    calledBallNums_ = nullptr;
    winningPatterns_ = nullptr;
    gameResult_ = nullptr;
    bingoLeftLabel_ = nullptr;
    numPlayerLabel_ = nullptr;
    bingoCardsLayer_ = nullptr;
    winnerRank_ = nullptr;
    bingoLeftContainer_ = nullptr;
    numPlayerContainer_ = nullptr;
    tutorialCutOuts_ = nullptr;
    // nextScene_ is still set only if the swap never happened, because replaceWithNextScene clears
    // it first. A scene that was prepared but not shown is cleaned up here.
    if (nextScene_) {
        nextScene_->cleanup();
        nextScene_ = nullptr;
    }
    // Children go before the sheets are unloaded, since they draw from those sheets.
    removeAllChildrenWithCleanup(true);
    // The sheets are unloaded explicitly only when the player is leaving the room or the
    // connection dropped. Otherwise this step is skipped.
    if (leaving_) {
        hudSheet_.unload();
        roomSheet_.unload();
        roomBackgroundSheet_.unload();
    }
    // Purging comes last, after this scene has let go of its nodes and sheets, so what only they
    // used can be dropped from the caches.
    engine::Director::getInstance()->purgeCachedData();
}

bool InGameScene::init() { return engine::Layer::init(); }

void InGameScene::setPatternTrophyRewards(int trophies) {
    if (gameResult_) gameResult_->setPatternTrophyRewards(trophies);
}

// --- Layout bindings ------------------------------------------------------------------------

engine::MenuHandler InGameScene::onResolveMenuItemSelector(engine::Object* target, const char* name) {
    // The name must match the one in the layout exactly. Any other name, or another target, yields
    // no handler.
    if (target == this && name && std::string(name) == "leaveRoom") return engine::handler(&InGameScene::leaveRoom);
    return nullptr;
}

engine::ControlHandler InGameScene::onResolveControlSelector(engine::Object*, const char*) { return nullptr; }

// Binds a layout node to a field only when both the name and the node's type fit. On a wrong type
// the field keeps its old value and false is returned, so a field can remain null after loading;
// that is why later code tests these fields before use. Renaming a string here breaks the binding
// without a compile error.
bool InGameScene::onAssignMember(engine::Object* target, const char* name, engine::Node* node) {
    if (target != this || !name) return false;
    const std::string member(name);
    if (member == "m_bingoLeftContainer") {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        if (!sprite) return false;
        bingoLeftContainer_ = sprite;
        return true;
    }
    if (member == "m_numPlayerContainer") {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        if (!sprite) return false;
        numPlayerContainer_ = sprite;
        return true;
    }
    if (member == "m_bingoCardsLayer") {
        auto* layer = dynamic_cast<engine::Layer*>(node);
        if (!layer) return false;
        bingoCardsLayer_ = layer;
        return true;
    }
    if (member == "m_winnerRank") {
        auto* label = dynamic_cast<engine::Label*>(node);
        if (!label) return false;
        winnerRank_ = label;
        return true;
    }
    return false;
}

// From this point sharedScene() returns this scene; a scene loaded later takes the place over.
void InGameScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) { gShared = this; }

// Can be called repeatedly: an existing layer is kept, and if the rack is not there yet nothing is
// stored, so a later call can try again. The rack is a grandchild of the scene, reached through
// its frame.
void InGameScene::addBallsLayer() {
    if (ballsLayer_) return;
    engine::Node* rackFrame = getChildByTag(kRackFrameTag);
    engine::Node* rack = rackFrame ? rackFrame->getChildByTag(kRackTag) : nullptr;
    if (!rack) return;
    ballsLayer_ = BingoBallsLayer::create(roomNum_);
    if (ballsLayer_) rack->addChild(ballsLayer_, 2);
}

engine::Node* InGameScene::getBallsLayerNode() const { return ballsLayer_; }

bool InGameScene::isTutorialRound() { return TutorialManager::getInstance()->getInTutorial(); }

// --- Set-up ---------------------------------------------------------------------------------

float InGameScene::tubeDrainTime(int numCards, float configuredDuration, float configuredIncrement) {
    // The configured values can only raise the floors of 21 and 0.5. With both at 0 and four cards
    // the result is 21 + 3 * 0.5 = 22.5; with 30 and 2 and three cards it is 34. The first card
    // adds nothing, and a count below 1 is treated as 1.
    const float duration = configuredDuration > 21 ? configuredDuration : 21;
    const float increment = configuredIncrement > 0.5f ? configuredIncrement : 0.5f;
    return duration + static_cast<float>(std::max(numCards, 1) - 1) * increment;
}

// Builds the parts that depend on the room and the bought cards. roomNum_, the row and column
// counts, the free daub index, the bet multiplier and totalBalls_ are read here, so they have to
// be set beforehand.
void InGameScene::prepareScene(int numCards, BingoGameNetwork::_GameCard* cards, int numAutoDaubCards,
                               bool freeBoostRound, int extendCost) {
    TimeUtils::getCurrTimeInStruct(roundStart_);
    // The rack's balls come from the room's atlas, so the rack is made once the room is known.
    addBallsLayer();
    roomSheet_.hold(RoomAssetsManager::getRoomPlistPathByRoomNum(roomNum_));
    roomBackgroundSheet_.hold(RoomAssetsManager::getRoomBackgroundPlistPathByRoomNum(roomNum_));

    const engine::Size win = windowSize();
    // The larger of the two ratios is used so the picture covers the whole window, cropping rather
    // than leaving bars. A 1024 x 768 picture in a 960 x 640 window gets max(0.9375, 0.833) =
    // 0.9375 and becomes 960 x 720. An empty picture is not scaled, which avoids dividing by zero.
    if (engine::Sprite* background = RoomsData::getSpriteByRoomNum(roomNum_, "background.png")) {
        PositionUtils::setNodeRelativeToScreenResolution(background, 50, 50, getContentSize());
        const engine::Size picture = background->getContentSize();
        if (picture.width > 0 && picture.height > 0)
            background->setScale(std::max(win.width / picture.width, win.height / picture.height));
        addChild(background, kBackgroundZ);
    }

    numCards_ = numCards;
    if (BingoCardScrollView* view = BingoCardScrollView::create(numCards, cards, cardNumRows_, cardNumCols_,
                                                                freeDaubIndex_, numAutoDaubCards, betMultiplier_)) {
        // The fallback to the scene itself must match the one in getCardView, or the view would
        // not be found again by its tag.
        engine::Node* holder = bingoCardsLayer_ ? static_cast<engine::Node*>(bingoCardsLayer_) : this;
        holder->addChild(view, 1, kCardViewTag);
    }

    // Starts at the full number of cards, none having won yet.
    cardsStillToWin_ = numCards;
    numCardAutoDaub_ = numAutoDaubCards;
    freeBoostRound_ = freeBoostRound;
    if (gameResult_) gameResult_->setNumCard(numCards);
    extendCost_ = extendCost;
    // Clamped at zero first, because a negative count cast to unsigned would ask for a huge
    // capacity.
    calledBallNums_ = engine::Array::createWithCapacity(static_cast<unsigned>(std::max(totalBalls_, 0)));

    // Without a configuration both values are passed as 0, and tubeDrainTime falls back to its
    // floors.
    GameConfigs* configs = GameConfigs::getInstance();
    const float drainTime = tubeDrainTime(numCards, configs ? configs->getBoostDrainDuration() : 0,
                                          configs ? configs->getBoostDrainIncrement() : 0);
    PowerBoostTube* tube = getPowerBoostTube();
    if (tube) tube->initialize(drainTime, freeBoostRound);
    // On windows more than twice as wide as high, the side elements move to a fixed share of the
    // content width. The int cast drops the fraction so they sit on whole coordinates: a width of
    // 1170 puts the tube at 58, not 58.5.
    if (win.width > 2 * win.height) {
        const float width = getContentSize().width;
        if (tube) tube->setPositionX(static_cast<float>(static_cast<int>(width * 0.05f)));
        for (int tag : {kWideHudTag, kMenuTag})
            if (engine::Node* node = getChildByTag(tag))
                node->setPositionX(static_cast<float>(static_cast<int>(width * 0.08f)));
    }
    extraBallsCalled_ = 0;
}

// Fills in the counters that come with the round's state. It must run before onEnter, which uses
// elapsedMs to move the start time back. A container missing from the layout means its label is
// not shown, but the numbers are still stored.
void InGameScene::prepareScene(int bingosLeft, int players, int elapsedMs) {
    const float s = resolutionScale();
    bingoLeftLabel_ = engine::BitmapLabel::create(std::to_string(bingosLeft), assets::kImpact23WhiteOutlineFont, 0,
                                                  engine::TextAlignment::Center);
    if (bingoLeftLabel_) {
        bingoLeftLabel_->setPosition(engine::Point(-32 * s, 1 * s));
        if (bingoLeftContainer_) bingoLeftContainer_->addChild(bingoLeftLabel_, 1);
    }
    // Both values are fixed from the opening count. The division is integral, so 20 gives a
    // threshold of 6, and any count below 3 gives 0.
    highestBingosLeft_ = bingosLeft;
    fewBingosThreshold_ = bingosLeft / 3;

    LabelWithStroke* caption =
        LabelWithStroke::create(engine::Color3B::BLACK, engine::Point(17 * s, -1 * s), 1 * s, engine::Color3B::WHITE,
                                "Winners\nLeft", assets::kGroboldFont, 15 * s, engine::Size(63 * s, 0),
                                engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
    if (caption && bingoLeftContainer_) bingoLeftContainer_->addChild(caption, 1, kWinnersCaptionTag);

    numPlayerLabel_ =
        LabelWithStroke::create(engine::Color3B::BLACK, engine::Point(20 * s, 20 * s), 1 * s, engine::Color3B::WHITE,
                                std::to_string(players).c_str(), assets::kImpactFont, 20 * s);
    if (numPlayerLabel_ && numPlayerContainer_) numPlayerContainer_->addChild(numPlayerLabel_, 1);
    serverElapsedMs_ = elapsedMs;
}

// --- Lookups --------------------------------------------------------------------------------

BingoCardScrollView* InGameScene::getCardView() const {
    // Looks in the same holder that prepareScene used. The result is null before the view is
    // built, so callers must check it.
    const engine::Node* holder = bingoCardsLayer_ ? static_cast<const engine::Node*>(bingoCardsLayer_) : this;
    return dynamic_cast<BingoCardScrollView*>(holder->getChildByTag(kCardViewTag));
}

// Cards are tagged with a value derived from their ID, not with the ID itself, so the conversion
// has to go through BingoCard.
BingoCard* InGameScene::getBingoCardByID(int cardID) const {
    BingoCardScrollView* view = getCardView();
    return view ? view->getCardByTag(BingoCard::tagIDGivenCardID(cardID)) : nullptr;
}

PowerBoostTube* InGameScene::getPowerBoostTube() const {
    return dynamic_cast<PowerBoostTube*>(getChildByTag(kTubeTag));
}

// Returns a separate array, empty rather than null when there is no view, so callers can take its
// count without a check and are not iterating the view's own list.
engine::Array* InGameScene::cardsInView() const {
    BingoCardScrollView* view = getCardView();
    engine::Array* cards = view ? view->getCardsInView() : nullptr;
    return cards ? engine::Array::createWithArray(cards) : engine::Array::create();
}

// --- Entry ----------------------------------------------------------------------------------

void InGameScene::onEnter() {
    EventLogging::setRoomID(RoomsData::getRoomIDByRoomNum(roomNum_));
    // prepareScene stamped roundStart_ with the current time; if the server reports that the round
    // is already running, that stamp is moved back. With 5000 ms elapsed the round counts as begun
    // five seconds earlier. With nothing reported, the round starts now.
    if (serverElapsedMs_ >= 1)
        TimeUtils::addTimeMS(roundStart_, -serverElapsedMs_);
    else
        TimeUtils::getCurrTimeInStruct(roundStart_);
    engine::Layer::onEnter();
    hudSheet_.hold(kHudPlist);
    roomSheet_.hold(RoomAssetsManager::getRoomPlistPathByRoomNum(roomNum_));

    // The tutorial returns before the network registration and the ball clock, so neither is
    // started from here. Setting inTutorial_ also redirects closeButtonPressed to the tutorial's
    // script.
    if (isTutorialRound()) {
        animateRoomIn();
        inTutorial_ = true;
        return;
    }
    // Paired with unregisterForCallback in onExit; the room must not keep calling a scene that has
    // left the stage.
    BingoGameNetwork::BingoGameRoom::getInstance()->registerForCallback(this);
    startBallClock();

    BingoCardScrollView* view = getCardView();
    User* user = User::getCurrentUser();
    bool specialCard = false;
    if (view)
        for (engine::Object* o : *view->getAllCards())
            if (auto* card = dynamic_cast<BingoCard*>(o)) specialCard = specialCard || card->getSpecialPattern() != 0;
    // At most one notice is shown, in this order: scrolling tip, special pattern, free boosts. The
    // tip needs more cards than fit in a row and a user with tips left. In the three notice
    // branches gifts are handed out at once, because otherwise animateRoomIn is what adds them,
    // and it is not called there.
    if (numCards_ > BingoCardScrollView::getMaxNumCardsPerRow() && user && user->getCardScrollTipsLeft() >= 1) {
        addGiftsToAllCards();
        showScrollNotice();
    } else if (specialCard) {
        addGiftsToAllCards();
        showPatternNotice();
    } else if (freeBoostRound_) {
        addGiftsToAllCards();
        showFreeBoostNotice();
    } else {
        animateRoomIn();
    }
}

// Cuts the ties that could call back into this scene: network events, scheduled selectors and its
// own running actions, such as the scroll demonstration. The unregister call is also made after a
// tutorial round, which never registered.
void InGameScene::onExit() {
    engine::Layer::onExit();
    BingoGameNetwork::BingoGameRoom::getInstance()->unregisterForCallback(this);
    unscheduleAllSelectors();
    stopAllActions();
    EventLogging::clearRoomID();
}

void InGameScene::addGiftsToAllCards() {
    BingoCardScrollView* view = getCardView();
    if (!view) return;
    for (engine::Object* o : *view->getAllCards())
        if (auto* card = dynamic_cast<BingoCard*>(o)) card->addGiftToCard();
}

// Cards outside the visible area take no part in the fly-in, so they get their gifts directly
// instead of at the end of a landing.
void InGameScene::addGiftsToCardsNotInView() {
    BingoCardScrollView* view = getCardView();
    if (!view) return;
    for (engine::Object* o : *view->getCardsNotInView())
        if (auto* card = dynamic_cast<BingoCard*>(o)) card->addGiftToCard();
}

// Shared builder for the entry notices. Offsets are measured from the window's centre. A null
// picture, or a null bitmap text or font, leaves that part out. Everything hangs under one node,
// so removing that node clears the whole notice.
void InGameScene::showEntryNotice(const char* picture, const engine::Point& pictureOffset, const char* bitmapText,
                                  const char* bitmapFont, float bitmapScale, const engine::Point& bitmapOffset,
                                  const char* line, const engine::Point& lineOffset, bool withHand) {
    const float s = resolutionScale();
    const engine::Size win = windowSize();
    const engine::Point centre(win.width / 2, win.height / 2);
    engine::Node* notice = engine::Node::create();
    addChild(notice, kEntryNoticeZ, kEntryNoticeTag);
    // Builds a new sequence on each call, since each node needs an action of its own.
    auto fadeLater = [] {
        return engine::Sequence::create(engine::DelayTime::create(2.5f), engine::FadeOut::create(0.2f), nullptr);
    };

    if (engine::Scale9Sprite* box = engine::Scale9Sprite::create(assets::kPopUpRowPicture)) {
        box->setPreferredSize(engine::Size(200 * s, 140 * s));
        box->setColor(engine::Color3B(10, 10, 10));
        box->setOpacity(160);
        box->setPosition(centre);
        notice->addChild(box, 0);
        box->runAction(fadeLater());
    }
    if (engine::Sprite* image = picture ? engine::Sprite::createWithSpriteFrameName(picture) : nullptr) {
        image->setPosition(centre + pictureOffset);
        notice->addChild(image, 1);
        // The hand glides down and back up in place of waiting, but its 0.5 + 1 + 1 + 0.2 s add up
        // to the same 2.7 s as fadeLater, so all the parts vanish together.
        if (withHand)
            image->runAction(engine::Sequence::create(
                engine::DelayTime::create(0.5f), engine::MoveBy::create(1.0f, engine::Point(0, -30 * s)),
                engine::MoveBy::create(1.0f, engine::Point(0, 30 * s)), engine::FadeOut::create(0.2f), nullptr));
        else
            image->runAction(fadeLater());
    }
    if (engine::BitmapLabel* text =
            bitmapText && bitmapFont ? engine::BitmapLabel::create(bitmapText, bitmapFont) : nullptr) {
        text->setScale(bitmapScale);
        text->setPosition(centre + bitmapOffset);
        notice->addChild(text, 1);
        text->runAction(fadeLater());
    }
    if (LabelWithStroke* label =
            LabelWithStroke::create(engine::Color3B::WHITE, centre + lineOffset, 1 * s, engine::Color3B(57, 16, 23),
                                    line, assets::kGroboldFont, 17 * s)) {
        notice->addChild(label, 1);
        // The stroke is a separate child of the label, so it is switched off outright just before
        // the text starts its fade.
        label->runAction(engine::Sequence::create(
            engine::DelayTime::create(2.5f), engine::CallFuncN::create(this, engine::handler(&InGameScene::hideStroke)),
            engine::FadeOut::create(0.2f), nullptr));
    }
    // The fades end at 2.7 s; removal at 2.8 s leaves them time to finish. Lengthening a fade
    // means moving this too.
    notice->runAction(
        engine::Sequence::create(engine::DelayTime::create(2.8f),
                                 engine::CallFuncN::create(this, engine::handler(&InGameScene::removeNode)), nullptr));
}

void InGameScene::hideStroke(engine::Node* label) {
    if (engine::Node* stroke = label ? label->getChildByTag(LabelWithStroke::kStrokeTag) : nullptr)
        stroke->setVisible(false);
}

// Receives the node that ran the action, here the notice itself, and removes it along with its
// children.
void InGameScene::removeNode(engine::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void InGameScene::showScrollNotice() {
    const float s = resolutionScale();
    showEntryNotice("hand.png", engine::Point(0, -15 * s), nullptr, nullptr, 1, engine::Point(),
                    "Scroll Anywhere to\nSee all cards", engine::Point(0, 25 * s), true);
    runScrollDemonstration();
}

void InGameScene::showPatternNotice() {
    const float s = resolutionScale();
    showEntryNotice("smallTrophy.png", engine::Point(55, -28 * s), "WIN EXTRA",
                    assets::kGrobold57YellowBrownOutlineFont, 0.35f, engine::Point(-15, -40 * s),
                    "Extra Highlighted\nPattern to Bingo!", engine::Point(0, 30 * s), false);
}

void InGameScene::showFreeBoostNotice() {
    const float s = resolutionScale();
    showEntryNotice("boost.png", engine::Point(-20, -28 * s), "FREE", assets::kGrobold23YellowBrownOutlineFont, 1,
                    engine::Point(10, -40 * s), "All Boosts used in\nthis round are FREE!", engine::Point(0, 30 * s),
                    false);
}

// Scrolls the cards in step with the hand: they move from 0.5 s to 1.5 s, rest, and start back at
// 2.5 s. The vertical offset is remembered first so the list ends where it began.
void InGameScene::runScrollDemonstration() {
    BingoCardScrollView* view = getCardView();
    if (!view) return;
    savedCardViewOffset_ = view->getContentOffset().y;
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f),
        engine::CallFuncN::create(this, engine::handler(&InGameScene::scrollDemonstrationDown)),
        engine::DelayTime::create(2.0f),
        engine::CallFuncN::create(this, engine::handler(&InGameScene::scrollDemonstrationBack)), nullptr));
}

// The target is worked out from the saved offset, not the current one, so way out and way back use
// the same reference. The horizontal offset is left as it is.
void InGameScene::scrollDemonstrationDown(engine::Node*) {
    if (BingoCardScrollView* view = getCardView())
        view->setContentOffsetInDuration(
            engine::Point(view->getContentOffset().x, savedCardViewOffset_ + 150 * resolutionScale()), 1.0f);
}

void InGameScene::scrollDemonstrationBack(engine::Node*) {
    if (BingoCardScrollView* view = getCardView())
        view->setContentOffsetInDuration(engine::Point(view->getContentOffset().x, savedCardViewOffset_), 1.0f);
}

// --- Room animations ------------------------------------------------------------------------

void InGameScene::playGameStartSound() { GameManager::getInstance()->playEffect("Audio/Effects/gameStart", false); }

void InGameScene::playGetBoostSound() { GameManager::getInstance()->playEffect("Audio/Effects/getBoost", false); }

// The scale is set to 0 before the action starts, which keeps the node unseen during its delay.
// Null nodes are accepted, so callers can pass a lookup result directly.
void InGameScene::popNode(engine::Node* node, float delay) {
    if (!node) return;
    node->setScale(0);
    node->runAction(popSequence(delay));
}

void InGameScene::animateRoomIn() {
    engine::Array* inView = cardsInView();
    // With no visible card there is nothing to animate; gifts still have to reach the cards, so
    // they are added directly.
    if (inView->count() == 0) {
        addGiftsToAllCards();
        return;
    }
    // Only the height is animated: the tube grows from flat, overshoots to 1.05, dips to 0.95 and
    // settles at 1. The rack below does the same with its width.
    if (PowerBoostTube* tube = getPowerBoostTube()) {
        tube->setScaleY(0);
        tube->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1, 1.05f),
                                                 engine::ScaleTo::create(0.2f, 1, 0.95f),
                                                 engine::ScaleTo::create(0.1f, 1, 1), nullptr));
    }
    engine::Node* rackFrame = getChildByTag(kRackFrameTag);
    if (engine::Node* rack = rackFrame ? rackFrame->getChildByTag(kRackTag) : nullptr) {
        rack->setScaleX(0);
        // The start sound is the last step, so it plays when the rack has settled, 0.5 s in.
        rack->runAction(engine::Sequence::create(
            engine::ScaleTo::create(0.2f, 1.05f, 1), engine::ScaleTo::create(0.2f, 0.95f, 1),
            engine::ScaleTo::create(0.1f, 1, 1),
            engine::CallFunc::create(this, engine::handler(&InGameScene::playGameStartSound)), nullptr));
    }
    // Each list entry advances d by 0.1, even a null one, so the timing does not depend on which
    // nodes exist. After four entries d is 0.5, and the first card therefore starts at 0.3.
    float d = 0.1f;
    engine::Node* rackHud = rackFrame ? rackFrame->getChildByTag(kRackHudTag) : nullptr;
    for (engine::Node* node : {rackHud, rackHud, getChildByTag(kHudTag), getChildByTag(kMenuTag)}) {
        popNode(node, d);
        d += 0.1f;
    }

    const float height = getContentSize().height;
    float delay = d - 0.2f;
    const unsigned count = inView->count();
    // The delay is advanced in the loop header, so a skipped entry still uses up its slot.
    for (unsigned i = 0; i < count; ++i, delay += 0.1f) {
        auto* card = dynamic_cast<BingoCard*>(inView->objectAtIndex(i));
        if (!card) continue;
        // The card is first lifted by one content height, and the three moves must add up to
        // exactly that height downwards. For 600 they are -615, +25 and -10, together -600, so the
        // card lands where it was laid out. Change one step and another must make up for it.
        card->setPositionY(card->getPositionY() + height);
        card->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay), engine::MoveBy::create(0.2f, engine::Point(0, -(15 + height))),
            engine::MoveBy::create(0.18f, engine::Point(0, 25)), engine::MoveBy::create(0.18f, engine::Point(0, -10)),
            engine::CallFunc::create(card, engine::handler(&BingoCard::addGiftToCard)), engine::DelayTime::create(0.3f),
            engine::CallFunc::create(this, engine::handler(&InGameScene::playGetBoostSound)), nullptr));
        if (engine::Node* decor = card->getDecor()) {
            // Collected in an array because the final step is added only for the last entry. The
            // decor starts at delay + 0.38, as the card begins its last small drop (0.2 + 0.18),
            // and its hops of 15 and 5 cancel out. animateRoomInDone rides on the last entry's
            // decor.
            engine::Array* steps = engine::Array::create();
            steps->addObject(engine::DelayTime::create(delay + 0.38f));
            steps->addObject(engine::MoveBy::create(0.15f, engine::Point(0, 15)));
            steps->addObject(engine::MoveBy::create(0.15f, engine::Point(0, -15)));
            steps->addObject(engine::MoveBy::create(0.1f, engine::Point(0, 5)));
            steps->addObject(engine::MoveBy::create(0.1f, engine::Point(0, -5)));
            if (i + 1 == count)
                steps->addObject(engine::CallFunc::create(this, engine::handler(&InGameScene::animateRoomInDone)));
            decor->runAction(engine::Sequence::create(steps));
        }
    }
    addGiftsToCardsNotInView();
}

void InGameScene::animateRoomOut(engine::Scene* next) {
    // Holds a reference to the next scene for the whole call, including the early exit below,
    // where nextScene_ is cleared.
    engine::RefPtr<engine::Scene> target(next);
    // Stops the menu from taking further taps while the room is folding up.
    if (auto* menu = dynamic_cast<engine::Layer*>(getChildByTag(kMenuTag))) menu->setTouchEnabled(false);
    nextScene_ = next;
    engine::Array* inView = cardsInView();
    // No cards to move out means no animation; the swap happens immediately.
    if (inView->count() == 0) {
        replaceWithNextScene();
        return;
    }
    const float height = getContentSize().height;
    for (unsigned i = 0; i < inView->count(); ++i)
        if (auto* card = dynamic_cast<engine::Node*>(inView->objectAtIndex(i)))
            card->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f * static_cast<float>(i)),
                                                     engine::MoveBy::create(0.2f, engine::Point(0, -20)),
                                                     engine::MoveBy::create(0.25f, engine::Point(0, height + 20)),
                                                     nullptr));
    // Start time for the tube and rack. With three cards b is 0.5 while the last card moves from
    // 0.2 to 0.65, so the tube starts folding before that card is gone.
    float b = 0.1f * static_cast<float>(inView->count()) + 0.2f;
    if (PowerBoostTube* tube = getPowerBoostTube())
        tube->runAction(engine::Sequence::create(engine::DelayTime::create(b), engine::ScaleTo::create(0.1f, 1, 1.1f),
                                                 engine::ScaleTo::create(0.2f, 1, 0), nullptr));
    // The balls are hidden in one step as the rack begins to close, instead of being squeezed with
    // it.
    if (engine::Node* balls = getBallsLayerNode())
        balls->runAction(engine::Sequence::create(engine::DelayTime::create(b), engine::Hide::create(), nullptr));
    engine::Node* rackFrame = getChildByTag(kRackFrameTag);
    if (engine::Node* rack = rackFrame ? rackFrame->getChildByTag(kRackTag) : nullptr)
        rack->runAction(engine::Sequence::create(engine::DelayTime::create(b), engine::ScaleTo::create(0.1f, 1.1f, 1),
                                                 engine::ScaleTo::create(0.2f, 0, 1), nullptr));
    b += 0.1f;
    engine::Node* rackHud = rackFrame ? rackFrame->getChildByTag(kRackHudTag) : nullptr;
    for (engine::Node* node : {rackHud, rackHud, getChildByTag(kHudTag)}) {
        if (node) node->runAction(shrinkSequence(b));
        b += 0.1f;
    }
    // The swap is chained to the end of the last shrink. With three cards b has reached 0.9 here,
    // so the scene is replaced about 1.1 s after the start.
    engine::FiniteTimeAction* last = engine::Sequence::create(
        engine::DelayTime::create(b), engine::ScaleTo::create(0.1f, 1.1f), engine::ScaleTo::create(0.1f, 0.0f),
        engine::CallFunc::create(this, engine::handler(&InGameScene::replaceWithNextScene)), nullptr);
    // If the layout has no menu, the scene runs the action itself, because the callback at its end
    // is what replaces the scene.
    if (engine::Node* menu = getChildByTag(kMenuTag))
        menu->runAction(last);
    else
        runAction(last);
}

// The member is emptied before the swap and a local reference carries the scene across. Otherwise
// the destructor could find nextScene_ still set and clean up the scene that has just been shown.
void InGameScene::replaceWithNextScene() {
    engine::RefPtr<engine::Scene> next = nextScene_;
    nextScene_ = nullptr;
    if (next) engine::Director::getInstance()->replaceScene(next);
}

// --- Leaving --------------------------------------------------------------------------------

void InGameScene::leaveRoom(engine::Object*) {
    // The tag marks an open dialog, so repeated presses do not stack a second one. The two pop-up
    // handlers below recognise the dialog by the same tag.
    if (getChildByTag(kLeaveDialogTag)) return;
    if (DialogBox* dialog = DialogBox::create(kLeaveText, "Leave", this, 1)) {
        dialog->setTag(kLeaveDialogTag);
        dialog->show(this, PopUpLayer::kPopUpPriorityNormal);
    }
}

// Confirming the leave dialog sets leaving_ before the way out begins, so the destructor will
// unload the sheets. Every other pop-up is passed on to the round's own handler.
void InGameScene::buttonPressed(PopUpLayer* popUp) {
    if (popUp && popUp->getTag() == kLeaveDialogTag) {
        popUp->closeWithoutDelegate();
        leaving_ = true;
        animateRoomOut(LobbyScene::loadScene(true, roomNum_));
        return;
    }
    roundPopUpButtonPressed(popUp);
}

void InGameScene::closeButtonPressed(PopUpLayer* popUp) {
    if (inTutorial_) {  // the tutorial's pop-ups move its script on
        nextTutorialStep();
        return;
    }
    // Closing the leave dialog without confirming simply lets the round go on.
    if (popUp && popUp->getTag() == kLeaveDialogTag) return;
    roundPopUpClosed(popUp);
}

// --- Game events this scene answers ---------------------------------------------------------

void InGameScene::onDisconnect(int) {
    // Marks the room as being left, so the sheets are unloaded on destruction, and stops the
    // updateBalls selector. No scene change is started from here.
    leaving_ = true;
    unschedule(engine::handler(&InGameScene::updateBalls));
}

// The handlers from here on have empty bodies: these events change nothing in this scene.
void InGameScene::onEvent_GamePrepare(int) {}
void InGameScene::onEvent_GameStart(int, int, int) {}
void InGameScene::onEvent_UserGameDataReload() {}
void InGameScene::connectLobbyReturn(int) {}
void InGameScene::switchUserReturn(int) {}
void InGameScene::connectGameReturn(int) {}
void InGameScene::buyCardReturn(int, int, BingoGameNetwork::_GameCard*, BingoGameNetwork::_GameDetails, bool, int) {}
void InGameScene::claimRewardsReturn(int, const BingoGameNetwork::_PlayerProperties*) {}
void InGameScene::claimEggsReturn(int, const BingoGameNetwork::_PlayerProperties*) {}
void InGameScene::consumeBoostsReturn(int) {}
void InGameScene::reloadUserGameDataReturn(int) {}
void InGameScene::flushUserGameDataReturn(int) {}
void InGameScene::onNetworkPingSpeedAdjust(int) {}
void InGameScene::onReconnectLobbyAndLeaveGame() {}
