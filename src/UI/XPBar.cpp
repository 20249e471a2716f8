/*
 * Shows level and experience and animates gains by moving the shown values (currLevel_, currXP_,
 * maxXP_) towards a target set. addValue works out the target through BarStore, may store it at
 * once, and then either shows it directly or schedules countStep. Each countStep call goes through
 * show, passing one level at a time, until the target is on display and finishCount ends the
 * schedule. updateValue shows given values without any counting and fits the number to its space
 * again.
 */
#include "UI/XPBar.h"

#include "App/AssetPaths.h"
#include "App/Create.h"

#include <algorithm>
#include <cmath>

#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "App/SpriteUtils.h"
#include "UI/ActionNumber.h"
#include "UI/BarStore.h"
#include "engine/Actions.h"
#include "engine/SpriteFrame.h"

using engine::Point;
using engine::Size;

namespace {

constexpr float kLabelScale = 0.85f;
constexpr float kMaxLabelWidth = 52;
constexpr float kGaugeWidth = 63;
constexpr float kGaugeHeight = 15;

// The gauge for xp of maxXP; empty without a maximum.
Size gaugeSize(int xp, int maxXP) {
    // For example 50 of 200 fills a quarter, 15.75 before scaling. The test for a maximum also
    // keeps the division away from zero.
    const float width =
        maxXP > 0 ? PositionUtils::scaled(kGaugeWidth) * static_cast<float>(xp) / static_cast<float>(maxXP) : 0;
    return Size(width, PositionUtils::scaled(kGaugeHeight));
}

}  // namespace

XPBar::XPBar() { commonSheet_.hold(assets::kCommonSheet); }

XPBar* XPBar::create() { return created(new XPBar(), &XPBar::init); }

bool XPBar::init() {
    if (!initWithSpriteFrameName("xpBar.png")) return false;
    retrieveXPInfo();
    // Shown and target values start out equal, as nothing is being counted yet.
    targetLevel_ = currLevel_;
    targetXP_ = currXP_;
    targetMaxXP_ = maxXP_;

    star_ = engine::Sprite::createWithSpriteFrameName("xpStar.png");
    if (star_) {
        star_->setPosition(Point(PositionUtils::scaled(5), PositionUtils::scaled(15)));
        star_->setScale(0.9f);
        addChild(star_, 3);
    }
    xpLabel_ = engine::BitmapLabel::create(std::to_string(currXP_), assets::kImpact15BlackFont, 0,
                                           engine::TextAlignment::Center);
    if (xpLabel_) {
        xpLabel_->setPosition(Point(PositionUtils::scaled(43), PositionUtils::scaled(11.2f)));
        fitXPLabel();
        addChild(xpLabel_, 3);
    }
    levelLabel_ = engine::BitmapLabel::create(std::to_string(currLevel_), "fonts/Impact18-white.fnt", 0,
                                              engine::TextAlignment::Center);
    if (levelLabel_) {
        levelLabel_->setPosition(Point(PositionUtils::scaled(3.5f), PositionUtils::scaled(12)));
        levelLabel_->setScale(0.9f);
        addChild(levelLabel_, 4);
    }
    // The helper hands the sprite back through this pointer, which starts as null so that the test
    // below can tell whether one was made. As with the star and the labels, the bar works on
    // without it.
    engine::Scale9Sprite* fill = nullptr;
    SpriteUtils::getScale9SpriteWithInset("xpBarFill.png", PositionUtils::scaled(3.5f), fill, true);
    if (fill) {
        fill_ = fill;
        // Anchored at its lower left corner, so that a change of width moves only the right end of
        // the gauge.
        fill_->setAnchorPoint(Point());
        fill_->setPosition(Point(PositionUtils::scaled(10), PositionUtils::scaled(6)));
        fill_->setPreferredSize(xpFillSize());
        addChild(fill_, 2);
    }
    return true;
}

void XPBar::retrieveXPInfo() {
    currLevel_ = BarStore::level();
    currXP_ = BarStore::xp();
    // Looked up by currLevel_, so the level has to be read first.
    maxXP_ = BarStore::maxXP(currLevel_);
}

void XPBar::updateFromDB() {
    retrieveXPInfo();
    updateValue(currXP_, currLevel_, maxXP_);
}

Size XPBar::xpFillSize() const { return gaugeSize(currXP_, maxXP_); }

void XPBar::fitXPLabel() {
    if (!xpLabel_) return;
    const float width = xpLabel_->getContentSize().width;
    const float limit = PositionUtils::scaled(kMaxLabelWidth);
    // Shrinks only a number that would be too wide at the resting scale. With a limit of 52, a
    // text 50 wide takes 42.5 and keeps 0.85, while one 80 wide would take 68 and gets 52 / 80 =
    // 0.65. An empty text of width 0 never reaches the division.
    xpLabel_->setScale(kLabelScale * width > limit ? limit / width : kLabelScale);
}

void XPBar::show(int xp, int level, int maxXP) {
    currXP_ = xp;
    currLevel_ = level;
    maxXP_ = maxXP;
    if (xpLabel_) xpLabel_->setString(std::to_string(xp));
    if (levelLabel_) levelLabel_->setString(std::to_string(level));
    if (fill_) fill_->setPreferredSize(gaugeSize(xp, maxXP));
}

void XPBar::updateValue(int xp, int level, int maxXP) {
    // Fitting is kept out of show because countStep calls that on each step, and setting the scale
    // there would undo the enlargement that addValue starts.
    show(xp, level, maxXP);
    fitXPLabel();
}

void XPBar::updateValue(int xp, int level) { updateValue(xp, level, BarStore::maxXP(level)); }

void XPBar::addValue(int amount, bool saveToStore, bool animated) {
    if (amount == 0) return;
    // Fills targetXP_ and targetLevel_ from the shown values plus the amount; the target's maximum
    // can only be looked up once the target level is known.
    BarStore::xpAfterAdd(amount, currXP_, currLevel_, targetXP_, targetLevel_);
    targetMaxXP_ = BarStore::maxXP(targetLevel_);
    // The final values are stored before the count begins, so what is stored does not depend on
    // the animation reaching its end.
    if (saveToStore) storeValueToDB(targetLevel_, targetXP_);
    if (!animated) {
        // A count still running is stopped first, or its next step would carry on after the final
        // values are shown.
        unschedule(engine::handler(&XPBar::countStep));
        counting_ = false;
        updateValue(targetXP_, targetLevel_, targetMaxXP_);
        return;
    }
    // The rate depends on the amount, so large and small gains take about the same time: 400
    // points run at 500 per second.
    stepPerSecond_ = static_cast<float>(amount) / kCountDuration;
    if (xpLabel_) xpLabel_->runAction(engine::ScaleTo::create(0.1f, 1.5f));
    counting_ = true;
    schedule(engine::handler(&XPBar::countStep), kStepInterval);
}

void XPBar::countStep(float dt) {
    GameManager::getInstance()->playEffect("Audio/Effects/scoreUpdate", false);
    // Uses the time really passed, rounded up: from 100 at 500 per second, a step of 0.017 s gives
    // 108.5 and so 109.
    const int advanced = static_cast<int>(std::ceil(currXP_ + static_cast<double>(dt) * stepPerSecond_));
    if (currLevel_ >= targetLevel_) {
        // In the target level (or past it, which only a changed store can bring): to the target.
        const int next = currLevel_ == targetLevel_ ? std::min(advanced, targetXP_) : targetXP_;
        show(next, targetLevel_, targetMaxXP_);
        if (next == targetXP_) finishCount();
        return;
    }
    if (currXP_ < maxXP_) {
        // Moves on by at least 1, so a slow rate cannot stall the count, and stops at the maximum
        // so that the full gauge is seen for one step. At 195 of 200 with a gain of 8.5 the sum is
        // 204, but 200 is shown; the next step then changes level.
        show(std::min(std::max(advanced, currXP_ + 1), maxXP_), currLevel_, maxXP_);
        return;
    }
    // The gauge is full: the next level, from empty.
    const int level = currLevel_ + 1;
    // Starts the new level at 0 and drops any excess, since the target already holds the right
    // final number. A level whose maximum is 0 counts as full straight away and is left on the
    // following step, unless it is the target level.
    show(0, level, BarStore::maxXP(level));
    if (levelLabel_)
        levelLabel_->runAction(
            engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.5f), engine::ScaleTo::create(0.1f, 1), nullptr));
}

void XPBar::finishCount() {
    // Unscheduled here because countStep would otherwise go on playing its sound and showing the
    // target on every tick.
    unschedule(engine::handler(&XPBar::countStep));
    counting_ = false;
    if (xpLabel_)
        xpLabel_->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.2f), engine::ScaleTo::create(0.1f, 1), nullptr));
}

// Animates the gain without writing it to the store; the call-back below does both.
void XPBar::addValueCallBack(engine::Node*, void* amount) { addValue(actionNumber(amount), false, true); }

void XPBar::addValueAndSaveToDBCallBack(engine::Node*, void* amount) { addValue(actionNumber(amount), true, true); }

void XPBar::storeValueToDB(int level, int xp) { BarStore::storeLevelAndXP(level, xp); }

Point XPBar::iconPos() const {
    const Point at = getPosition();
    const float starX = star_ ? star_->getPositionX() : 0;
    // Taking half the scaled width from the bar's x gives its left edge, from which the star's
    // offset is added. A bar 100 wide at scale 1 with the star at 5 gives x - 50 + 4.5. Without a
    // star the result is the left edge itself.
    return Point(at.x - getContentSize().width / 2 * getScaleX() + 0.9f * starX, at.y);
}
