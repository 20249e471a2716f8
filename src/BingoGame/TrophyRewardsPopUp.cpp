/*
 * Shows the trophies earned in a round and leads on to the stage-completed pop-up when they finish
 * an event stage. initWithInfo adds up both trophy kinds, builds the animated trophy, title, stage
 * bar and optional breakdown, then works out the completed stage and updates the user's event
 * record. The pop-up acts as its own delegate, so closing arrives in closeButtonPressed, which
 * either opens the follow-up with the same owner or reports to the owner directly. That choice
 * rests on completedStage_ from initWithInfo and parentNode_ from show.
 */
#include "BingoGame/TrophyRewardsPopUp.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/RewardsPopUp.h"
#include "Data/EventStages.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Lobby/EventStageCompletionPopUp.h"
#include "Lobby/EventStages.h"
#include "Platform/android/Appsflyer.h"
#include "UI/LabelWithStroke.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

using engine::Point;

namespace {

const engine::Color3B kBlack(0, 0, 0);
const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kPink(255, 160, 244);
// The highest stage reported to Appsflyer: completing stage 6 sends an event, completing stage 7
// does not, though it is still kept for the follow-up pop-up.
constexpr int kLastAttributedStage = 6;

// a + b without overflow: the sum held to the int range.
int clampedSum(int a, int b) {
    // Widened before adding, since an int sum could overflow first: INT_MAX + 5 gives INT_MAX
    // here.
    const int64_t sum = int64_t(a) + int64_t(b);
    return int(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, sum)));
}

// Returns null, with nothing added to the parent, when the frame cannot be found; callers test the
// result before scaling or animating it.
engine::Sprite* addFrame(engine::Node* parent, const char* frame, const Point& position, int zOrder) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    parent->addChild(sprite, zOrder);
    return sprite;
}

LabelWithStroke* addBreakdownLabel(engine::Node* parent, const std::string& text, const engine::Color3B& colour,
                                   float size, const Point& position) {
    LabelWithStroke* label =
        LabelWithStroke::create(colour, position, 1, kBlack, text.c_str(), assets::kGroboldFont, size);
    if (label) parent->addChild(label, 2);
    return label;
}

}  // namespace

TrophyRewardsPopUp::TrophyRewardsPopUp() : commonSheet_(assets::kCommonSheet), hudSheet_(assets::kHudSheet) {}

// Children go first, while the two sheet members still exist; those are destroyed after this body.
TrophyRewardsPopUp::~TrophyRewardsPopUp() { removeAllChildrenWithCleanup(true); }

TrophyRewardsPopUp* TrophyRewardsPopUp::create(RewardsPopUpDelegate* owner, int rankTrophies, int specialTrophies,
                                               int trophiesBefore) {
    return created(new TrophyRewardsPopUp(), [&](TrophyRewardsPopUp* popUp) {
        return popUp->initWithInfo(owner, rankTrophies, specialTrophies, trophiesBefore);
    });
}

bool TrophyRewardsPopUp::initWithInfo(RewardsPopUpDelegate* owner, int rankTrophies, int specialTrophies,
                                      int trophiesBefore) {
    // The owner is kept apart because the base class gets this pop-up itself as delegate, which
    // routes the close button through closeButtonPressed.
    rewardsDelegate_ = owner;
    const float s = PositionUtils::getResolutionScale();
    if (!PopUpLayer::initWithInfo(this, engine::Rect(0, 0, 360 * s, 270 * s), nullptr, "TROPHY", 1, nullptr,
                                  engine::Size(0, 0), false, 25, true))
        return false;
    GameManager::getInstance()->playEffect("Audio/Effects/trophyReward", false);

    // With 3 rank trophies, 2 special ones and 10 before, total is 5 and the count afterwards 15;
    // the stage check below then compares 10 with 15.
    const int total = clampedSum(rankTrophies, specialTrophies);
    constructTrophy(total);
    constructTitle();
    constructEventOverview(total, trophiesBefore);
    if (specialTrophies > 0) constructTrophyBreakDown(rankTrophies, specialTrophies);

    const int after = clampedSum(trophiesBefore, total);
    const int stage = EventStage::getStageCompleted(trophiesBefore, after);
    // Below 1 means that no stage was completed; completedStage_ is then not set here and closing
    // goes straight to the owner.
    if (stage >= 1) {
        completedStage_ = stage;
        if (stage <= kLastAttributedStage)
            Appsflyer::trackEvent(("fv_eventstage" + std::to_string(stage) + "_achieved").c_str());
    }

    // This depends on the stage the new count lies in, not on a stage being completed now, so a
    // player already past stage 1 is recorded too. The event's end time serves as the mark: once
    // it is stored, later pop-ups of the same event skip the save.
    const EventInfo& event = GameConfigs::getInstance()->eventInfo;
    if (EventStage::getStageByTrophyCount(after) > 1 && event.Valid()) {
        User* user = User::getCurrentUser();
        if (user->getEventRewardClaimTime() != event.endTime) {
            user->setEventRewardClaimTime(event.endTime);
            user->saveFile();
        }
    }
    return true;
}

// The delays are matched: the trophy starts falling at 0.2 seconds and lands at 0.3, the base
// begins to give way at 0.28, and the count grows from 0.3 to 0.4. The base's moves of -5, +10 and
// -5 cancel out, so it ends where it began.
void TrophyRewardsPopUp::constructTrophy(int total) {
    const float s = PositionUtils::getResolutionScale();
    engine::Layer* layer = getButtonLayer();
    if (engine::Sprite* glow = addFrame(layer, "glowBall.png", Point(0, 37 * s), 3)) glow->setScale(2.4f);
    if (engine::Sprite* base = addFrame(layer, "trophy_base.png", Point(0, -7 * s), 4)) {
        base->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.28f), engine::MoveBy::create(0.1f, Point(0, -5 * s)),
            engine::MoveBy::create(0.1f, Point(0, 10 * s)), engine::MoveBy::create(0.1f, Point(0, -5 * s)), nullptr));
    }
    if (engine::Sprite* trophy = addFrame(layer, "trophy.png", Point(0, 210 * s), 5)) {
        trophy->setRotation(20);
        // The height goes from 210 to 28, then bounces to 48, 38 and finally 43, all times the
        // scale. The tilt of 20 degrees straightens during the first 0.3 seconds of these 0.4.
        engine::FiniteTimeAction* drop = engine::Sequence::create(
            engine::MoveTo::create(0.1f, Point(0, 28 * s)), engine::MoveBy::create(0.1f, Point(0, 20 * s)),
            engine::MoveBy::create(0.1f, Point(0, -10 * s)), engine::MoveBy::create(0.1f, Point(0, 5 * s)), nullptr);
        trophy->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.2f),
                                     engine::Spawn::create(drop, engine::RotateTo::create(0.3f, 0), nullptr), nullptr));
    }
    const std::string count = "x " + std::to_string(total);
    countLabel_ =
        LabelWithStroke::create(kBlack, Point(72 * s, 19 * s), 2, kWhite, count.c_str(), assets::kGroboldFont, 24);
    // The label starts at scale 0 so that it stays unseen until the trophy has landed.
    if (countLabel_) {
        countLabel_->setScale(0);
        countLabel_->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.3f), engine::ScaleTo::create(0.1f, 1), nullptr));
        layer->addChild(countLabel_, 6);
    }
}

void TrophyRewardsPopUp::constructTitle() {
    const float s = PositionUtils::getResolutionScale();
    if (engine::BitmapLabel* title = engine::BitmapLabel::create("You have earned", assets::kGrobold21PinkFont, 0,
                                                                 engine::TextAlignment::Left)) {
        title->setPosition(Point(0, 106 * s));
        getButtonLayer()->addChild(title, 3);
    }
}

// The bar is created with the count from before the round, so that animateAddTrophy can add the
// new trophies visibly. Rewards, info, stars and background are hidden; without a bar the pop-up
// simply goes without this part.
void TrophyRewardsPopUp::constructEventOverview(int total, int trophiesBefore) {
    const float s = PositionUtils::getResolutionScale();
    stageBar_ = EventStages::createStages(trophiesBefore);
    if (!stageBar_) return;
    stageBar_->setPosition(Point(0, -90 * s));
    stageBar_->setScale(0.9f);
    for (engine::Node* part : {stageBar_->getRewardsContainer(), stageBar_->getInfoContainer(),
                               stageBar_->getStarsContainer(), stageBar_->getBackgroundContainer()})
        if (part) part->setVisible(false);
    getButtonLayer()->addChild(stageBar_, 7);
    stageBar_->animateAddTrophy(total, 0.6f);
}

// A column at the left edge, read from the top: the rank count, a plus sign and the special count.
// It is built only when there are special trophies, as otherwise the total says the same.
void TrophyRewardsPopUp::constructTrophyBreakDown(int rankTrophies, int specialTrophies) {
    const float s = PositionUtils::getResolutionScale();
    engine::Layer* layer = getButtonLayer();
    addBreakdownLabel(layer, "Top Rank", kPink, 12, Point(-126.5f * s, 92.5f * s));
    if (engine::Sprite* icon = addFrame(layer, "smallTrophy.png", Point(-136 * s, 73.5f * s), 3)) icon->setScale(0.5f);
    addBreakdownLabel(layer, "x" + std::to_string(rankTrophies), kWhite, 12, Point(-117 * s, 73.5f * s));
    addBreakdownLabel(layer, "+", kWhite, 22, Point(-126.5f * s, 53 * s));
    addBreakdownLabel(layer, "Special Pattern", kPink, 11, Point(-126 * s, 35 * s));
    if (engine::Sprite* icon = addFrame(layer, "smallTrophy.png", Point(-136 * s, 14.5f * s), 3)) icon->setScale(0.5f);
    addBreakdownLabel(layer, "x" + std::to_string(specialTrophies), kWhite, 12, Point(-117 * s, 15.5f * s));
}

void TrophyRewardsPopUp::show(engine::Node* parent, _PopUpZOrderPriority priority) {
    PopUpLayer::show(parent, priority);
    // Remembered so that the follow-up pop-up can be shown in the same parent; a null parent
    // leaves the earlier value in place.
    if (parent) parentNode_ = parent;
}

// When the follow-up opens, the owner is not told here: it is passed on as that pop-up's delegate.
// The new pop-up takes over this one's tag and horizontal position, with 25 as its vertical
// percentage.
void TrophyRewardsPopUp::closeButtonPressed(PopUpLayer*) {
    if (completedStage_ > 0 && parentNode_) {
        if (EventStageCompletionPopUp* next = EventStageCompletionPopUp::create(rewardsDelegate_, completedStage_)) {
            next->setTag(getTag());
            next->setPositionPercentage(Point(getPositionPercentage().x, 25));
            next->show(parentNode_, kPopUpPriorityNormal);
            return;
        }
    }
    // No stage completed, or the stage-completed pop-up cannot follow: the owner goes on itself.
    if (rewardsDelegate_) rewardsDelegate_->closeButtonPressed(this);
}
