/*
 * Shows what a finished game paid as rows whose icons fly to the stat bars, then lets the player
 * open the Magic Eggs with scissors or coins. The totals (shownCoins_, shownXP_ and the like)
 * start from the bars, take in an amount before its icon lands, and are written back on closing at
 * the latest, so a cut-short animation loses nothing. The main button leads to the egg screen, if
 * need be after the rewards claim returns, and the egg buttons lead to openEggs, which charges,
 * claims and animates. Flags such as closing_ and observing_ stop late callbacks and repeated taps
 * from running a step twice.
 */
#include "BingoGame/RewardsPopUp.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "App/RoomAssetsManager.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/CollectionManager.h"
#include "BingoGame/GameResultScene.h"
#include "BingoGame/MagicBoost.h"
#include "BingoGame/MagicEgg.h"
#include "BingoGame/Reward.h"
#include "BingoGame/StatsColumn.h"
#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/User.h"
#include "Lobby/DailyChallengeInfo.h"
#include "Lobby/TutorialLayer.h"
#include "Lobby/TutorialManager.h"
#include "UI/ActionNumber.h"
#include "UI/AnimationHelper.h"
#include "UI/Button.h"
#include "UI/HudLabel.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"
#include "UI/SpriteWithInheritOpacity.h"
#include "UI/StatsBar.h"
#include "UI/XPBar.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "foundation/Format.h"

using engine::Point;
using engine::Size;

namespace {

const char* const kClaimRewardsReturn = "BingoNotification_ClaimRewardsReturn";
const char* const kLoadingText = "Loading\u2219\u2219\u2219";

constexpr float kRowScale = 0.8f;
constexpr float kIconScale = 0.65f;
// Shared by addOpenButton, which places the button here, and doTutorialOpenEgg, which cuts the
// tutorial's hole around it; the two must agree or the hole misses the button.
constexpr float kOpenButtonY = -91;
constexpr float kHoleScale = 1.25f;  // the tutorial layer's hole around a cut-out sprite
constexpr int kTutorialLayerZ = 3;
constexpr int kTutorialLayerPriority = PopUpLayer::kPopUpPriorityNormal + 1;

float scale() { return PositionUtils::getResolutionScale(); }

// Null when there is no result scene, so callers check the column before they ask it for a bar.
StatsColumn* resultColumn() {
    GameResultScene* result = GameResultScene::sharedScene();
    return result ? result->getStatsColumn() : nullptr;
}

// A level without data gives 0 rather than failing.
int levelMaxXP(int level) {
    LevelData* data = LevelsData::getLevelData(level);
    return data ? data->getMaxXP() : 0;
}

// A bitmap text whose left edge sits at x, its middle at y.
engine::BitmapLabel* leftAlignedLabel(const std::string& text, const char* font, float x, float y, float scaleBy) {
    engine::BitmapLabel* label = engine::BitmapLabel::create(text.c_str(), font);
    if (!label) return nullptr;
    label->setAnchorPoint(Point(0, 0.5f));
    label->setPosition(Point(x, y));
    label->setScale(scaleBy);
    return label;
}

// The outline width and font size are scaled here, but the position and dimensions must come
// already scaled by the caller. A width of 0 or less selects the overload without a text box, so
// the text is not centred in a fixed width; the "still unopened!" caption uses that.
LabelWithStroke* outlinedLabel(const std::string& text, const Point& at, float size, const Size& dimensions) {
    const float s = scale();
    if (dimensions.width > 0)
        return LabelWithStroke::create(engine::Color3B::WHITE, at, 2 * s, engine::Color3B::BLACK, text.c_str(),
                                       assets::kGroboldFont, size * s, dimensions, engine::TextAlignment::Center);
    return LabelWithStroke::create(engine::Color3B::WHITE, at, 2 * s, engine::Color3B::BLACK, text.c_str(),
                                   assets::kGroboldFont, size * s);
}

// Where a bar's icon is, in the pop-up's box coordinates; the origin without a bar.
Point barIconInPopUp(const PopUpLayer* popUp, engine::Node* bar, const Point& iconPos) {
    // The icon position is in the coordinates of the bar's parent, so it is the parent, not the
    // bar, that converts it to world space.
    if (!bar) return Point();
    engine::Node* parent = bar->getParent();
    const Point world = parent ? parent->convertToWorldSpace(iconPos) : iconPos;
    return popUp->convertPointRelativeToPopUp(world);
}

// An empty sprite whose tutorial hole is exactly `rect` (window points).
engine::Sprite* cutOutFor(const engine::Rect& rect) {
    // The size is divided by the hole's scale so that the enlargement cancels out: a rectangle 250
    // wide gives a sprite 200 wide, and 200 x 1.25 is 250 again.
    engine::Sprite* sprite = engine::Sprite::create();
    if (!sprite) return nullptr;
    sprite->setContentSize(Size(rect.size.width / kHoleScale, rect.size.height / kHoleScale));
    sprite->setPosition(Point(rect.getMidX(), rect.getMidY()));
    return sprite;
}

bool inTutorial() { return TutorialManager::getInstance()->getInTutorial(); }

TutorialManager::_TutorialState tutorialState() { return TutorialManager::getInstance()->currTutorialState; }

}  // namespace

RewardsPopUp::RewardsPopUp()
    : openedEggs_(engine::Array::create()), unopenedEggs_(engine::Array::create()), hudSheet_(assets::kHudSheet) {}

// The observer goes first, so that no claim notification reaches a destroyed pop-up; this happens
// whether or not one is still being waited for. The children are removed before the room sheet is
// unloaded because their sprites may still be using its frames.
RewardsPopUp::~RewardsPopUp() {
    engine::NotificationCenter::getInstance()->removeObserver(this, kClaimRewardsReturn);
    if (loadingLabel_) loadingLabel_->hide(true);
    removeAllChildrenWithCleanup(true);
    roomSheet_.unload();
}

RewardsPopUp* RewardsPopUp::create(RewardsPopUpDelegate* delegate, BingoGameResult* result, int roomID) {
    return created(new RewardsPopUp(),
                   [&](RewardsPopUp* popUp) { return popUp->initWithInfo(delegate, result, roomID); });
}

// The order matters. The totals are read from the bars first, then the game's amounts are added to
// them, and only then does showRewardRows start feeding the bars. If the rows came first, a
// zero-delay update could already be in a bar's target and be counted again. Fails on a null
// result or when the base pop-up fails.
bool RewardsPopUp::initWithInfo(RewardsPopUpDelegate* delegate, BingoGameResult* result, int roomID) {
    if (!result) return false;
    const float s = scale();
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(38, 45.9f, 350 * s, 270 * s), nullptr, "REWARDS", 1,
                                  "continue", Size(0, 0), false, 25, true))
        return false;
    roomID_ = roomID;
    gameResult_ = result;
    saveCurrentStatsColValue();
    roomSheet_.hold(RoomAssetsManager::getRoomPlistPath(roomID_));
    // Objects of another type are dropped here, which is what lets openEggs use a static_cast on
    // the array's contents later.
    if (engine::Array* eggs = result->getMagicEggs())
        for (engine::Object* o : *eggs)
            if (dynamic_cast<MagicEgg*>(o)) unopenedEggs_->addObject(o);

    // The XP and level are passed both as the starting values and as the places for the outcome,
    // so the call moves the totals on in place. The level may have risen, hence the new maximum on
    // the next line.
    User::getXPStatsAfterAdd(result->getNumXP(), shownXP_, shownLevel_, shownXP_, shownLevel_);
    shownMaxXP_ = levelMaxXP(shownLevel_);
    shownDiamonds_ += result->getNumDiamonds();
    shownCoins_ += result->getNumCoins();
    shownRuby_ += result->getNumRuby();

    showRewardRows();
    if (engine::Sprite* hostess = engine::Sprite::createWithSpriteFrameName("hostess.png")) {
        hostess->setFlipX(true);
        hostess->setPosition(Point(-120 * s, 0));
        getButtonLayer()->addChild(hostess, 2);
    }
    // The rows can be left only by the main button; showMagicEggScreen brings the close button
    // back.
    if (getCloseButton()) getCloseButton()->setVisible(false);

    // The tutorial's layer is built now but shown 2 seconds later, leaving time for the rows to
    // play.
    if (inTutorial()) {
        prepareTutorial();
        scheduleOnce(engine::handler(&RewardsPopUp::doTutorialTapReward), 2);
    }
    return true;
}

// --- The values the bars end on ---------------------------------------------------------------

void RewardsPopUp::saveCurrentStatsColValue() {
    // Takes the starting totals from the result screen's bars where they exist, and from the
    // user's stored values otherwise. The scissors are read from the user in either case.
    User* player = User::getCurrentUser();
    StatsColumn* column = resultColumn();
    // A bar still counting is taken at the value it counts to, so setting the final values does
    // not cut off what another pop-up was adding.
    XPBar* xpBar = column ? column->getXPBar() : nullptr;
    if (xpBar) {
        shownLevel_ = xpBar->isCounting() ? xpBar->getTargetLevel() : xpBar->getCurrLevel();
        shownXP_ = xpBar->isCounting() ? xpBar->getTargetXP() : xpBar->getCurrXP();
    } else {
        shownLevel_ = player->getLevel();
        shownXP_ = player->getXP();
    }
    shownMaxXP_ = levelMaxXP(shownLevel_);
    // The fallback is chosen bar by bar, so one missing bar does not stop the others from being
    // read.
    auto valueOf = [](StatsBar* bar, int stored) { return bar ? bar->getTargetValue() : stored; };
    shownDiamonds_ = valueOf(column ? column->getDiamondBar() : nullptr, player->getDiamonds());
    shownCoins_ = valueOf(column ? column->getCoinBar() : nullptr, player->getCoins());
    shownBoosts_ = valueOf(column ? column->getMagicBoostBar() : nullptr, player->getTotalBoostCount());
    shownRuby_ = valueOf(column ? column->getRubyBar() : nullptr, player->getRuby());
    scissorsLeft_ = player->getScissors();
}

// Sets the bars to the totals outright instead of adding to them, so calling it twice does no
// harm. It must run before new amounts enter the totals if their icons are still to fly, or those
// amounts would be shown once here and added again on arrival.
void RewardsPopUp::updateStatsBarFromGameResult() {
    StatsColumn* column = resultColumn();
    if (!column) return;
    if (XPBar* bar = column->getXPBar()) bar->updateValue(shownXP_, shownLevel_, shownMaxXP_);
    if (StatsBar* bar = column->getCoinBar()) bar->updateValue(shownCoins_, false);
    if (StatsBar* bar = column->getDiamondBar()) bar->updateValue(shownDiamonds_, false);
    if (StatsBar* bar = column->getRubyBar()) bar->updateValue(shownRuby_, false);
    if (StatsBar* bar = column->getMagicBoostBar()) bar->updateValue(shownBoosts_, false);
}

// --- The first screen -------------------------------------------------------------------------

void RewardsPopUp::showRewardRows() {
    StatsColumn* column = resultColumn();
    XPBar* xpBar = column ? column->getXPBar() : nullptr;
    StatsBar* rubyBar = column ? column->getRubyBar() : nullptr;
    StatsBar* coinBar = column ? column->getCoinBar() : nullptr;
    StatsBar* diamondBar = column ? column->getDiamondBar() : nullptr;

    const BingoGameResult* result = gameResult_.get();
    // Each row that has an amount pushes the later ones back by a quarter of a second, and an
    // empty row takes no time. With XP, no rubies, and some coins and diamonds, the XP icon leaves
    // at 0.25, the coins at 0.5 and the diamonds at 0.75.
    const float xpDelay = 0.25f;
    const float rubyDelay = result->getNumXP() > 0 ? 0.5f : 0.25f;
    const float coinDelay = rubyDelay + (result->getNumRuby() > 0 ? 0.25f : 0);
    const float diamondDelay = coinDelay + (result->getNumCoins() > 0 ? 0.25f : 0);

    addRewardRow("xp.png", "experience", result->getNumXP(), 92, xpDelay,
                 barIconInPopUp(this, xpBar, xpBar ? xpBar->iconPos() : Point()), &RewardsPopUp::addToXPBar);
    addRewardRow("ruby.png", "ruby", result->getNumRuby(), 50, rubyDelay,
                 barIconInPopUp(this, rubyBar, rubyBar ? rubyBar->iconPos() : Point()), &RewardsPopUp::addToRubyBar);
    addRewardRow("coin.png", "coins", result->getNumCoins(), 8, coinDelay,
                 barIconInPopUp(this, coinBar, coinBar ? coinBar->iconPos() : Point()), &RewardsPopUp::addToCoinBar);
    addRewardRow("diamond.png", "diamonds", result->getNumDiamonds(), -34, diamondDelay,
                 barIconInPopUp(this, diamondBar, diamondBar ? diamondBar->iconPos() : Point()),
                 &RewardsPopUp::addToDiamondBar);
}

// Two sprites of the same icon are laid on top of each other: one stays in the row while the copy
// flies to the bar. The amount reaches the bar when the copy arrives.
void RewardsPopUp::addRewardRow(const char* icon, const char* name, int amount, float y, float delay,
                                const Point& flyTo, void (RewardsPopUp::*addToBar)(engine::Node*, void*)) {
    const float s = scale();
    engine::Layer* layer = getButtonLayer();
    engine::Sprite* shown = engine::Sprite::createWithSpriteFrameName(icon);
    engine::Sprite* copy = engine::Sprite::createWithSpriteFrameName(icon);
    for (engine::Sprite* sprite : {shown, copy}) {
        if (!sprite) continue;
        sprite->setPosition(Point(-65 * s, y * s));
        sprite->setScale(kIconScale);
        layer->addChild(sprite, 2);
    }
    if (engine::BitmapLabel* label =
            leftAlignedLabel(name, assets::kGrobold21PinkFont, -40 * s, (y - 3) * s, kRowScale))
        layer->addChild(label, 2);
    if (engine::BitmapLabel* label = leftAlignedLabel(foundation::format("+ %d", amount), assets::kGrobold21PinkFont,
                                                      78 * s, (y - 3) * s, kRowScale))
        layer->addChild(label, 2);
    // With nothing to fly, because the amount is 0 or the picture is missing, the bar is updated
    // at once, so a missing picture does not hold back the amount.
    if (amount != 0 && copy)
        AnimationHelper::flyToAndFade(copy, flyTo, kIconScale, delay,
                                      engine::CallFuncND::create(this, engine::handler(addToBar), actionData(amount)));
    else
        (this->*addToBar)(nullptr, actionData(amount));
}

// Runs when an icon arrives, as do the other addTo functions below. Once closing_ is set the bars
// already stand at their final totals, which include this amount, so a late arrival must add
// nothing.
void RewardsPopUp::addToXPBar(engine::Node*, void* amount) {
    StatsColumn* column = resultColumn();
    if (!closing_ && column && column->getXPBar()) column->getXPBar()->addValue(actionNumber(amount), false, true);
}

void RewardsPopUp::addToRubyBar(engine::Node*, void* amount) {
    StatsColumn* column = resultColumn();
    if (!closing_ && column && column->getRubyBar()) column->getRubyBar()->addValue(actionNumber(amount), true);
}

void RewardsPopUp::addToCoinBar(engine::Node*, void* amount) {
    StatsColumn* column = resultColumn();
    if (!closing_ && column && column->getCoinBar()) column->getCoinBar()->addValue(actionNumber(amount), true);
}

void RewardsPopUp::addToDiamondBar(engine::Node*, void* amount) {
    StatsColumn* column = resultColumn();
    if (!closing_ && column && column->getDiamondBar()) column->getDiamondBar()->addValue(actionNumber(amount), true);
}

void RewardsPopUp::addToMagicBoostBar(engine::Node*, void* amount) {
    StatsColumn* column = resultColumn();
    if (!closing_ && column && column->getMagicBoostBar())
        column->getMagicBoostBar()->addValue(actionNumber(amount), true);
}

// --- Moving on --------------------------------------------------------------------------------

void RewardsPopUp::close() {
    // closing_ is set before the bars get their final values, so the flying icons that land from
    // here on are ignored. It also makes a second call, for example from a tap during the closing
    // animation, do nothing.
    if (closing_) return;
    closing_ = true;
    updateStatsBarFromGameResult();
    PopUpLayer::close();
}

// Chooses the next step: in the tutorial's first state, straight to the egg screen; with eggs
// left, to the egg screen once the rewards are claimed; with no eggs, out of the pop-up.
void RewardsPopUp::buttonPressed() {
    if (closing_) return;
    if (inTutorial() && tutorialState() == TutorialManager::kTutorialStateBingoCalled) {
        // The state moves on before the egg screen is built, because showMagicEggScreen checks for
        // the new state to schedule the next hint.
        TutorialManager::getInstance()->setCurrTutorialState(TutorialManager::kTutorialStateEggScreen);
        if (tutorialLayer_) {
            tutorialLayer_->hideTint();
            tutorialLayer_->removeTips();
        }
        // The tutorial claims nothing, so there is no reply to wait for: the press ends here.
        showMagicEggScreen();
        return;
    }
    if (unopenedEggs_->count() > 0) {
        // A press while the reply is awaited is ignored; otherwise a second observer would be
        // registered.
        if (eggScreenShown_ || observing_) return;
        auto* owner = dynamic_cast<RewardsPopUpDelegate*>(getDelegate());
        // The tutorial claims nothing: there is no reply to wait for.
        if (!owner || inTutorial() || owner->getRewardsClaimed()) {
            updateStatsBarFromGameResult();
            showMagicEggScreen();
            return;
        }
        // The claim has not come back yet, so the press is remembered by observing_ and
        // gameDataUpdated opens the egg screen when the notification arrives.
        observing_ = true;
        engine::NotificationCenter::getInstance()->addObserver(this, engine::handler(&RewardsPopUp::gameDataUpdated),
                                                               kClaimRewardsReturn, nullptr);
        if (!loadingLabel_) loadingLabel_ = HudLabel::create(kLoadingText);
        if (loadingLabel_) loadingLabel_->show(this, 0, false, kLoadingZOrder);
        return;
    }
    updateStatsBarFromGameResult();
    close();
}

void RewardsPopUp::gameDataUpdated(engine::Object*) {
    // Stops waiting before anything else, so that if the checks below end the call, the main
    // button can be pressed again and start a new wait.
    if (observing_) {
        observing_ = false;
        engine::NotificationCenter::getInstance()->removeObserver(this, kClaimRewardsReturn);
    }
    if (loadingLabel_) {
        loadingLabel_->hide(false);
        loadingLabel_ = nullptr;
    }
    // The pop-up may have been closed or moved on while the reply was on its way. If the owner
    // still reports the rewards as unclaimed, the player stays on the rows.
    if (closing_ || eggScreenShown_ || unopenedEggs_->count() == 0) return;
    auto* owner = dynamic_cast<RewardsPopUpDelegate*>(getDelegate());
    if (owner && !owner->getRewardsClaimed()) return;
    updateStatsBarFromGameResult();
    showMagicEggScreen();
}

// --- The egg screen ---------------------------------------------------------------------------

void RewardsPopUp::showMagicEggScreen() {
    const float s = scale();
    cleanupScreen();
    button_ = nullptr;
    eggScreenShown_ = true;
    if (getCloseButton()) getCloseButton()->setVisible(true);
    // The buttons' pressed frames are looked up when pressed: the pop-up's holds on the HUD and
    // common sheets keep them through the purge of the pop-up before it in the chain.

    engine::Layer* layer = getButtonLayer();
    // The headline counts all the eggs in the game result, while the open buttons work from
    // unopenedEggs_, which shrinks as eggs are opened.
    const int eggs = static_cast<int>(gameResult_->getMagicEggs() ? gameResult_->getMagicEggs()->count() : 0);
    const std::string title =
        eggs == 1 ? "Collected 1 Magic Egg!" : foundation::format("Collected %d Magic Eggs!", eggs);
    if (engine::BitmapLabel* label = engine::BitmapLabel::create(title.c_str(), assets::kGrobold21PinkFont)) {
        label->setPosition(Point(0, 91 * s));
        layer->addChild(label);
    }
    if (engine::Sprite* egg = engine::Sprite::createWithSpriteFrameName("magicEggNoFrame.png")) {
        egg->setPosition(Point(-25 * s, 8 * s));
        egg->setScale(1.33f);
        layer->addChild(egg);
    }
    if (engine::BitmapLabel* count =
            engine::BitmapLabel::create(foundation::format("X %d", eggs).c_str(), assets::kGrobold21PinkFont)) {
        count->setPosition(Point(53 * s, -12 * s));
        layer->addChild(count);
    }
    if (engine::Sprite* scissors = engine::Sprite::createWithSpriteFrameName("magicBoost/scissors.png")) {
        scissors->setPosition(Point(150 * s, -50 * s));
        scissors->setScale(0.4f);
        scissors->setRotation(-15);
        layer->addChild(scissors);
    }
    if (LabelWithStroke* held =
            outlinedLabel(foundation::format("%d x", scissorsLeft_), Point(121 * s, -50 * s), 16, Size(50 * s, 0)))
        layer->addChild(held);

    // Scissors come first: coins are offered only when none are left.
    if (scissorsLeft_ > 0)
        addOpenWithScissorsBtn(static_cast<int>(unopenedEggs_->count()), scissorsLeft_);
    else
        addOpenWithCoinsBtn();

    // In the tutorial the close button is hidden again so that the player goes through the
    // opening, and the hint waits 1.5 seconds.
    if (inTutorial() && tutorialState() == TutorialManager::kTutorialStateEggScreen) {
        if (getCloseButton()) getCloseButton()->setVisible(false);
        scheduleOnce(engine::handler(&RewardsPopUp::doTutorialOpenEgg), 1.5f);
    }
}

void RewardsPopUp::addOpenButton(const std::string& title, float width, engine::ControlHandler action) {
    const float s = scale();
    Scale9Button* button = createDefaultButton(title.c_str(), Size(width * s, 50 * s), nullptr, action, 25);
    if (!button) return;
    button->setPosition(Point(0, kOpenButtonY * s));
    getButtonLayer()->addChild(button, 2);
    openButton_ = button;
}

// The icon is a sibling of the open button, not its child, so its x is measured from the pop-up
// layer's origin and its layer order of 3 keeps it above the button's 2. The titles end in spaces
// to leave it room.
void RewardsPopUp::addButtonIcon(const char* frame, float x, float scaleBy, float rotation) {
    const float s = scale();
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(frame);
    if (!icon) return;
    icon->setPosition(Point(x * s, -89 * s));
    icon->setScale(scaleBy);
    icon->setRotation(rotation);
    getButtonLayer()->addChild(icon, 3);
}

// With 5 eggs and 3 scissors, the button leads to the screen that opens 3 and then offers the
// other 2 for coins. With 3 eggs and 3 or more scissors, it opens them all and closes at the end.
void RewardsPopUp::addOpenWithScissorsBtn(int eggs, int scissors) {
    addOpenButton(foundation::format("open with %d       ", eggs), 250,
                  eggs > scissors ? engine::handler(&RewardsPopUp::showOpenAndUnopenedEggScreen)
                                  : engine::handler(&RewardsPopUp::showOpenEggScreen));
    addButtonIcon("magicBoost/scissors.png", 86, 0.7f, -15);
}

int RewardsPopUp::eggsCoinsCanOpen() const {
    const int cost = GameConfigs::getInstance()->getCostOneScissor();
    const int unopened = static_cast<int>(unopenedEggs_->count());
    // A cost of 0 or less would open eggs for nothing (and divide by zero): coins open none.
    if (cost <= 0 || unopened == 0 || shownCoins_ <= 0) return 0;
    // Whole eggs only: 250 coins at a cost of 100 pay for 2, and with a single egg left the answer
    // is 1. shownCoins_ already holds the coins won in this game and in eggs opened a moment ago,
    // so those can be spent too.
    return std::min(shownCoins_ / cost, unopened);
}

void RewardsPopUp::addOpenWithCoinsBtn() {
    // The price covers just the eggs the coins can pay for, not all those left: 250 coins, 3 eggs
    // and a cost of 100 give a price of 200. A price of 0 turns the button into a way out.
    const int price = eggsCoinsCanOpen() * GameConfigs::getInstance()->getCostOneScissor();
    if (price > 0) {
        addOpenButton(foundation::format("open for %d       ", price), 260,
                      engine::handler(&RewardsPopUp::showOpenEggScreen));
        // A price of four digits or more makes the title wider, so the coin moves right.
        addButtonIcon("coin.png", price > 999 ? 98 : 91, 1, 0);
    } else {
        addOpenButton("not enough coins", 250, engine::handler(&RewardsPopUp::closeTapped));
    }
}

void RewardsPopUp::closeTapped(engine::Object*, unsigned) { close(); }

// The last opening: the pop-up closes by itself when the show ends, even if coins could not pay
// for every egg. opening_ blocks a second tap, which would charge again.
void RewardsPopUp::showOpenEggScreen(engine::Object*, unsigned) {
    if (closing_ || opening_) return;
    if (inTutorial() && tutorialState() == TutorialManager::kTutorialStateEggScreen) {
        TutorialManager::getInstance()->setCurrTutorialState(TutorialManager::kTutorialStateOpeningEggs);
        if (tutorialLayer_) {
            tutorialLayer_->hideTint();
            tutorialLayer_->removeTips();
            tutorialLayer_->hideHostess();
        }
    }
    // With scissors left, this handler is set only when they cover all the eggs, so the full count
    // can be used.
    const int count = scissorsLeft_ > 0 ? static_cast<int>(unopenedEggs_->count()) : eggsCoinsCanOpen();
    cleanupScreen();
    openButton_ = nullptr;
    // Done before openEggs so that the bars start from the totals without the new eggs, whose
    // icons then add their own amounts. After a first opening with scissors it also brings in
    // amounts whose icons have not landed.
    updateStatsBarFromGameResult();
    opening_ = true;
    openEggs(Point(0, 0), count, true);
    if (getCloseButton()) getCloseButton()->setVisible(false);
}

// Spends the scissors on as many eggs as they reach, then offers the rest for coins. opening_
// stays unset, because the coin button made here leads to showOpenEggScreen, which would refuse to
// run otherwise.
void RewardsPopUp::showOpenAndUnopenedEggScreen(engine::Object*, unsigned) {
    if (closing_ || opening_) return;
    const float s = scale();
    cleanupScreen();
    openButton_ = nullptr;
    openEggs(Point(-49 * s, 19 * s), scissorsLeft_, false);
    // Counted after openEggs, which takes the opened eggs out of the array. The coin button is
    // likewise built last so that its price reflects the coins just won.
    const int left = static_cast<int>(unopenedEggs_->count());
    if (left == 0) return;
    engine::Layer* layer = getButtonLayer();
    if (engine::Sprite* egg = engine::Sprite::createWithSpriteFrameName("magicEggNoFrame.png")) {
        egg->setPosition(Point(103 * s, 27 * s));
        egg->setScale(0.532f);
        layer->addChild(egg);
    }
    if (LabelWithStroke* count =
            outlinedLabel(foundation::format("x %d", left), Point(141 * s, 22 * s), 15, Size(50 * s, 0)))
        layer->addChild(count);
    if (LabelWithStroke* still = outlinedLabel("still\nunopened!", Point(126 * s, -14 * s), 15, Size()))
        layer->addChild(still);
    addOpenWithCoinsBtn();
}

// --- Opening ----------------------------------------------------------------------------------

void RewardsPopUp::openEggs(const Point& position, int count, bool closeAtEnd) {
    // Keeps the count within the eggs that exist; the loop below relies on this when it takes eggs
    // off the end.
    count = std::max(0, std::min(count, static_cast<int>(unopenedEggs_->count())));
    GameManager::getInstance()->playEffect("Audio/Effects/openEgg", false);

    const int cost = GameConfigs::getInstance()->getCostOneScissor();
    // One opening is paid entirely one way. If the scissors do not cover the count, none are used
    // and the whole count is charged in coins: 2 eggs at 100 take 200 from the total and from the
    // bar.
    if (scissorsLeft_ >= count) {
        scissorsLeft_ -= count;
        scissorsUsed_ += count;
    } else {
        const int price = count * std::max(cost, 0);
        coinsSpent_ += price;
        shownCoins_ -= price;
        StatsColumn* column = resultColumn();
        if (column && column->getCoinBar()) column->getCoinBar()->addValue(-price, false);
    }

    // The layer is positioned and attached before any icon is made, because addEggIcons converts
    // the bar positions into its coordinates and the result depends on where it sits.
    engine::Layer* show = engine::Layer::create();
    show->setPosition(position);
    getButtonLayer()->addChild(show, 2);
    engine::Sprite* opened = engine::Sprite::createWithSpriteFrameName("magicEggOpened.png");
    if (opened) {
        opened->setScale(1.33f);
        show->addChild(opened, 2, kOpenedEggTag);
    }
    if (engine::Node* wheel = AnimationHelper::createSpinLightWheel(9, engine::Color3B(255, 251, 228), 1.3f, 0, 1,
                                                                    Point(), nullptr, nullptr, 0))
        show->addChild(wheel, 1);

    engine::Array* icons = engine::Array::create();
    engine::Array* found = engine::Array::create();
    for (int i = 0; i < count; ++i) {
        // The RefPtr keeps the egg alive once the array lets go of it.
        engine::RefPtr<MagicEgg> egg(static_cast<MagicEgg*>(unopenedEggs_->lastObject()));
        unopenedEggs_->removeLastObject();
        if (!egg) continue;
        // The collectibles are picked before the egg is added to the claimed batch and before they
        // are read into found, so the claim and the show deal with the same ones.
        egg->pickCollectibles(roomID_, betMultiplier_);
        openedEggs_->addObject(egg.get());
        addEggIcons(egg.get(), icons, show);
        if (engine::Array* collectibles = egg->getCollectibles())
            for (engine::Object* c : *collectibles) found->addObject(c);
    }

    if (found->count() > 0)
        DailyChallengeTask::addTaskToBatch(DailyChallengeTask::GetCollectibles, static_cast<int>(found->count()));
    CollectionManager* collections = CollectionManager::getInstance();
    // Must come before addCollections, whose completion handler reads these rewards back from the
    // game result.
    if (found->count() > 0) gameResult_->addCollectionRewards(collections->getRewardsTriggered(found, roomID_));

    // Each opening is claimed as a separate batch. With 5 eggs, 3 scissors and a cost of 100, the
    // first claim is 3 eggs, 0 coins and 3 scissors, and the second is 2 eggs, 200 coins and 0
    // scissors. Without the resets, the second would report the first again.
    if (!inTutorial()) {
        if (auto* owner = dynamic_cast<RewardsPopUpDelegate*>(getDelegate()))
            owner->claimMagicEggReward(openedEggs_.get(), coinsSpent_, scissorsUsed_);
        if (found->count() > 0)
            collections->addCollections(roomID_, found, this, engine::handler(&RewardsPopUp::onAddCollectionCompleted));
        // A new array rather than an emptied one, so the array handed to the owner keeps its eggs.
        openedEggs_ = engine::Array::create();
        coinsSpent_ = 0;
        scissorsUsed_ = 0;
    }

    // Exactly one thing ends a closing show: the collectibles when some were found, else the last
    // icon, else the short timer below for eggs that held nothing.
    const bool endOnIcons = closeAtEnd && found->count() == 0;
    const float d = showRewards(show, icons, endOnIcons);
    if (opened)
        opened->runAction(
            engine::Sequence::create(engine::DelayTime::create(d), engine::FadeOut::create(0.2f), nullptr));
    float end = d;
    if (found->count() > 0)
        end = collections->showCollectibles(show, found, d, closeAtEnd ? this : nullptr,
                                            closeAtEnd ? engine::handler(&RewardsPopUp::finishOpening) : nullptr,
                                            roomID_, false, Point());
    else if (endOnIcons && icons->count() == 0)
        // An empty egg shows nothing: the opening ends once the egg has faded.
        show->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.2f),
            engine::CallFuncN::create(this, engine::handler(&RewardsPopUp::finishOpening)), nullptr));
    if (!closeAtEnd && opened) {
        // More eggs wait: the opened egg comes back once the show is over.
        const float back = std::max(end - 0.2f, d + 0.2f);
        opened->runAction(
            engine::Sequence::create(engine::DelayTime::create(back), engine::FadeIn::create(0.2f), nullptr));
    }
}

// Makes the icons of one egg and adds its contents to the totals. The totals grow even where an
// icon's picture is missing, so that amount still reaches the bar when the totals are next
// written.
void RewardsPopUp::addEggIcons(MagicEgg* egg, engine::Array* icons, engine::Node* show) {
    const float s = scale();
    StatsColumn* column = resultColumn();
    // Converts to the show layer's coordinates, not the pop-up's, because the icons are children
    // of that layer and MoveTo works in the parent's space.
    auto flyTo = [&](engine::Node* bar, const Point& iconPos) {
        if (!bar) return Point();
        engine::Node* parent = bar->getParent();
        const Point world = parent ? parent->convertToWorldSpace(iconPos) : iconPos;
        return show->convertToNodeSpace(world);
    };
    auto make = [&](const char* frame, int tag, _RewardType type, int amount, const Point& target,
                    void (RewardsPopUp::*onArrival)(engine::Node*, void*)) -> Reward* {
        Reward* icon = Reward::createWithSpriteFrameName(frame);
        if (!icon) return nullptr;
        icon->setTag(tag);
        icon->setRewardNum(amount);
        icon->setRewardTypeNum(type);
        icon->setFlyToPos(target);
        icon->setUpdateStatCallBack(engine::CallFuncND::create(this, engine::handler(onArrival), actionData(amount)));
        icons->addObject(icon);
        return icon;
    };
    auto extra = [&](Reward* icon, const char* frame, const Point& at, float rotation) {
        SpriteWithInheritOpacity* sprite = SpriteWithInheritOpacity::createWithSpriteFrameName(frame);
        if (!sprite) return;
        sprite->setPosition(Point(at.x * s, at.y * s));
        sprite->setRotation(rotation);
        icon->addChild(sprite);
    };
    // Unlike extra, which scales its point, this takes a point the caller has already scaled.
    auto amountLabel = [&](Reward* icon, int amount, const Point& at, float rotation) {
        engine::BitmapLabel* label =
            engine::BitmapLabel::create(foundation::format("%d", amount).c_str(), assets::kGrobold25WhiteOutlineFont);
        if (!label) return;
        label->setPosition(at);
        label->setRotation(rotation);
        icon->addChild(label, 1);
    };

    if (egg->getNumCoins() > 0) {
        StatsBar* bar = column ? column->getCoinBar() : nullptr;
        if (Reward* icon = make("coin.png", 1, kRewardTypeCoin, egg->getNumCoins(),
                                flyTo(bar, bar ? bar->iconPos() : Point()), &RewardsPopUp::addToCoinBar)) {
            extra(icon, "coin.png", Point(39.7f, 37.3f), 0);
            extra(icon, "coin.png", Point(48, 24.3f), 30);
            amountLabel(icon, egg->getNumCoins(), Point(61 * s, 14 * s), 0);
        }
        shownCoins_ += egg->getNumCoins();
    }
    if (egg->getNumDiamonds() > 0) {
        StatsBar* bar = column ? column->getDiamondBar() : nullptr;
        if (Reward* icon = make("diamond.png", 2, kRewardTypeDiamond, egg->getNumDiamonds(),
                                flyTo(bar, bar ? bar->iconPos() : Point()), &RewardsPopUp::addToDiamondBar)) {
            // Children turn with the icon, so the label's 20 cancels the -20 and the number reads
            // level; the extra diamonds at 20 and 40 end up at 0 and 20.
            icon->setRotation(-20);
            extra(icon, "diamond.png", Point(36, 39), 20);
            extra(icon, "diamond.png", Point(46.8f, 23.2f), 40);
            amountLabel(icon, egg->getNumDiamonds(), Point(51.1f * s, 4.3f * s), 20);
        }
        shownDiamonds_ += egg->getNumDiamonds();
    }
    if (egg->getNumXP() > 0) {
        XPBar* bar = column ? column->getXPBar() : nullptr;
        if (Reward* icon = make("xp.png", 3, kRewardTypeXP, egg->getNumXP(), flyTo(bar, bar ? bar->iconPos() : Point()),
                                &RewardsPopUp::addToXPBar)) {
            const Size size = icon->getContentSize();
            engine::BitmapLabel* label = engine::BitmapLabel::create(foundation::format("%d", egg->getNumXP()).c_str(),
                                                                     assets::kGrobold25WhiteOutlineFont);
            if (label) {
                label->setAnchorPoint(Point(0, 0.5f));
                label->setPosition(Point(size.width, size.height / 2 + 12 * s));
                icon->addChild(label, 1);
            }
        }
        // Works from the running totals, so several eggs in one opening build on each other and
        // can cross more than one level.
        User::getXPStatsAfterAdd(egg->getNumXP(), shownXP_, shownLevel_, shownXP_, shownLevel_);
        shownMaxXP_ = levelMaxXP(shownLevel_);
    }
    if (engine::Array* boosts = egg->getMagicBoosts()) {
        StatsBar* bar = column ? column->getMagicBoostBar() : nullptr;
        // Each boost gets its own icon worth 1, because the bar counts boosts of all kinds
        // together.
        for (engine::Object* o : *boosts) {
            auto* boost = dynamic_cast<MagicBoost*>(o);
            if (!boost) continue;
            if (Reward* icon = make(boost->getSpriteName(), 4, kRewardTypeBoost, 1,
                                    flyTo(bar, bar ? bar->iconPos() : Point()), &RewardsPopUp::addToMagicBoostBar))
                icon->setMagicBoost(boost);
            shownBoosts_ += 1;
        }
    }
}

// Icons start half a second apart. The return value is when the next one would start, not when the
// last one ends: for 3 icons it is 1.5, while the third starts at 1.0 and finishes at about 2.1.
float RewardsPopUp::showRewards(engine::Node* layer, engine::Array* icons, bool closeAtEnd) {
    const unsigned count = icons->count();
    for (unsigned k = 0; k < count; ++k)
        showReward(layer, static_cast<Reward*>(icons->objectAtIndex(k)), 0.5f * static_cast<float>(k),
                   closeAtEnd && k + 1 == count);
    return 0.5f * static_cast<float>(count);
}

// The icon waits invisible at the opened egg, rises out of it, pauses, dips, flies to its bar and
// fades. The bar is updated as the fade begins, 0.8 seconds after the icon's own delay.
void RewardsPopUp::showReward(engine::Node* layer, Reward* icon, float delay, bool closeAtEnd) {
    layer->addChild(icon, 3);
    icon->setOpacity(0);
    engine::Array* steps = engine::Array::create();
    steps->addObject(engine::DelayTime::create(delay));
    steps->addObject(engine::Spawn::create(engine::FadeIn::create(0.2f),
                                           engine::MoveBy::create(0.2f, Point(0, 50 * scale())), nullptr));
    steps->addObject(engine::DelayTime::create(0.2f));
    steps->addObject(engine::MoveBy::create(0.1f, Point(-10, -10)));
    steps->addObject(engine::Spawn::create(engine::MoveTo::create(0.3f, icon->getFlyToPos()),
                                           engine::ScaleTo::create(0.3f, 0.8f), nullptr));
    if (engine::CallFuncND* update = icon->getUpdateStatCallBack()) {
        steps->addObject(engine::Spawn::create(engine::FadeOut::create(0.3f), update, nullptr));
        // The call-back holds this pop-up, which holds the icon: the show keeps it from here, so
        // a pop-up closed in mid-show is not kept alive by its own icons.
        icon->setUpdateStatCallBack(nullptr);
    } else
        steps->addObject(engine::FadeOut::create(0.3f));
    if (closeAtEnd) steps->addObject(engine::CallFuncN::create(this, engine::handler(&RewardsPopUp::finishOpening)));
    steps->addObject(engine::CallFuncN::create(AnimationHelper::getInstance(),
                                               engine::handler(&AnimationHelper::removeSpriteCallback)));
    icon->runAction(engine::Sequence::create(steps));
}

void RewardsPopUp::finishOpening(engine::Node*) { close(); }

void RewardsPopUp::onAddCollectionCompleted(engine::Node*, void* success) {
    // The argument is a pointer to a bool, not a number packed into the pointer as in the bar
    // callbacks. Null counts as failure, and then the login bonus is left alone.
    const bool applied = success && *static_cast<bool*>(success);
    if (applied && gameResult_)
        CollectionManager::getInstance()->updateCollectibleLoginBonus(gameResult_->getCollectionRewards());
}

// --- The tutorial -----------------------------------------------------------------------------

void RewardsPopUp::prepareTutorial() {
    const float s = scale();
    engine::Array* cutOuts = engine::Array::create();
    if (Scale9Button* button = getButton()) {
        // The bounding box is in the button layer's coordinates, so its corner is converted to
        // window points for the cut-out.
        const engine::Rect box = button->boundingBox();
        const Point corner = getButtonLayer()->convertToWorldSpace(box.origin);
        if (engine::Sprite* cutOut = cutOutFor(engine::Rect(corner.x, corner.y, box.size.width, box.size.height)))
            cutOuts->addObject(cutOut);
    }
    const Size size = getContentSize();
    TutorialLayer* layer =
        TutorialLayer::create(true, "Each Magic Egg has\ndifferent SECRET gifts!\nTap to open with Scissors!", false,
                              false, Point(size.width * 0.875f, size.height * 0.266f), Size(250 * s, 90 * s), true,
                              kTutorialLayerPriority, cutOuts, nullptr, false, false);
    if (!layer) return;
    layer->addTips(0, kTipsDirectionRight);
    addChild(layer, kTutorialLayerZ);
    tutorialLayer_ = layer;
}

void RewardsPopUp::doTutorialTapReward(float) {
    // The button may have been pressed during the 2 seconds of waiting; the state has then moved
    // on and this hint would come too late.
    if (tutorialLayer_ && tutorialState() == TutorialManager::kTutorialStateBingoCalled) tutorialLayer_->show(0, false);
}

void RewardsPopUp::doTutorialOpenEgg(float) {
    if (!tutorialLayer_ || tutorialState() != TutorialManager::kTutorialStateEggScreen) return;
    const float s = scale();
    const Point centre = getButtonLayer()->convertToWorldSpace(Point(0, kOpenButtonY * s));
    engine::Array* cutOuts = engine::Array::create();
    // The rectangle runs 125 to each side and 25 up and down from the button's centre, matching
    // the 250 by 50 of the scissors button.
    if (engine::Sprite* cutOut = cutOutFor(engine::Rect(centre.x - 125 * s, centre.y - 25 * s, 250 * s, 50 * s)))
        cutOuts->addObject(cutOut);
    tutorialLayer_->updateCutOutSprites(cutOuts, nullptr, true);
    tutorialLayer_->addTips(0, kTipsDirectionLeft);
    tutorialLayer_->showTips(0.5f);
    tutorialLayer_->showHostess();
}
