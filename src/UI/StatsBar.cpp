/*
 * Shows a stored number on a picture and moves it to a new value at once or by counting.
 * initWithInfo has to run first: it builds the picture, reads the value through the subclass's
 * retrieveValue and makes the label. updateValue then either calls show directly or schedules
 * countStep, which calls show on each tick and unschedules itself at the target. The subclasses
 * supply the picture name, the layout and the access to the store.
 */
#include "UI/StatsBar.h"

#include "App/AssetPaths.h"
#include "App/Create.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "UI/ActionNumber.h"
#include "UI/BarStore.h"
#include "UI/Button.h"
#include "engine/Actions.h"
#include "engine/SpriteFrame.h"

using engine::Point;
using engine::Size;

namespace {

Size scaledSize(float w, float h) { return Size(PositionUtils::scaled(w), PositionUtils::scaled(h)); }
Point scaledPoint(float x, float y) { return Point(PositionUtils::scaled(x), PositionUtils::scaled(y)); }

// Bar must be a concrete subclass with a public default constructor, as StatsBar's own is
// protected. initWithInfo is virtual, so a bar that overrides it gets its own version run.
template <class Bar>
Bar* createBar(engine::Object* target, engine::MenuHandler selector) {
    return created(new Bar(), &Bar::initWithInfo, target, selector);
}

}  // namespace

StatsBar::StatsBar() { commonSheet_.hold(assets::kCommonSheet); }

bool StatsBar::initWithInfo(engine::Object* target, engine::MenuHandler selector) {
    const char* name = getSpriteName();
    if (!name || !initWithFile(assets::kEmptyPicture)) return false;
    if (selector) {
        Button* button =
            Button::create(name, target, selector, 1, false, false, false, false, false, false, 1.15f, 0.5f);
        if (!button) return false;
        button->setPosition(Point());
        addChild(button);
        // The bar itself is an empty sprite, so its size has to come from the button or picture;
        // iconPos relies on it.
        size_ = button->getSize();
    } else {
        engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(name);
        if (!picture) return false;
        addChild(picture);
        size_ = picture->getContentSize();
    }
    // Both values start equal, so no count is pending.
    currentDisplayValue_ = targetValue_ = retrieveValue();
    label_ = engine::BitmapLabel::create(std::to_string(currentDisplayValue_), assets::kImpact15BlackFont, 0,
                                         engine::TextAlignment::Center);
    // A missing label does not fail the bar: the value is still tracked, which is why later uses
    // of label_ test it first.
    if (label_) {
        label_->setPosition(getLabelPos());
        label_->setScale(kLabelScale);
        addChild(label_, 2);
    }
    return true;
}

// Leaves targetValue_ alone, so a running count keeps its goal.
void StatsBar::show(int value) {
    currentDisplayValue_ = value;
    if (label_) label_->setString(std::to_string(value));
}

void StatsBar::updateFromDB() { show(retrieveValue()); }

void StatsBar::updateValue(int value, bool animated) {
    if (value == currentDisplayValue_) return;
    targetValue_ = value;
    // If a count is still running, its next countStep finds the target already shown and stops the
    // schedule.
    if (!animated) {
        show(value);
        return;
    }
    // The speed depends on the distance, so any change takes about the same time: from 100 to 400
    // it is about 1000 per second, some 17 per step. Small changes end sooner because of the
    // minimum step of 1.
    stepPerSecond_ = static_cast<float>(value - currentDisplayValue_) / kCountDuration;
    if (label_) label_->runAction(engine::ScaleTo::create(0.1f, kSwellScale));
    counting_ = true;
    schedule(engine::handler(&StatsBar::countStep), kStepInterval);
}

void StatsBar::addValue(int delta, bool animated) {
    if (delta == 0) return;
    updateValue(currentDisplayValue_ + delta, animated);
}

void StatsBar::countStep(float dt) {
    GameManager::getInstance()->playEffect("Audio/Effects/scoreUpdate", false);
    // Worked out in double, which holds every int exactly; float would lose units above 2^24.
    const double v = currentDisplayValue_ + static_cast<double>(dt) * stepPerSecond_;
    // This default covers a target that is already shown. Otherwise, going from 100 to 400 with dt
    // 0.0165, v is about 116.5 and ceil gives 117; from 10 to 0 with dt 0.017, v is about 9.4 and
    // floor gives 9. At 395 of 400 the step would overshoot, so the outer limit gives 400. The
    // inner limit keeps the count moving even when dt is 0.
    int next = targetValue_;
    // Every step moves at least 1 toward the target, never past it.
    if (targetValue_ > currentDisplayValue_)
        next = static_cast<int>(
            std::min<double>(std::max<double>(std::ceil(v), currentDisplayValue_ + 1.0), targetValue_));
    else if (targetValue_ < currentDisplayValue_)
        next = static_cast<int>(
            std::max<double>(std::min<double>(std::floor(v), currentDisplayValue_ - 1.0), targetValue_));
    show(next);
    if (next != targetValue_) return;
    unschedule(engine::handler(&StatsBar::countStep));
    counting_ = false;
    if (label_)
        label_->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                                   engine::ScaleTo::create(0.1f, kLabelScale), nullptr));
}

// The pointer is never followed: it carries the number itself, which actionNumber unpacks.
void StatsBar::addValueCallBack(engine::Node*, void* amount) { addValue(actionNumber(amount), true); }

void StatsBar::updateValueCallBack(engine::Node*, void* value) { updateValue(actionNumber(value), true); }

// Goes from the bar's centre to its left edge and back in by half an icon, all at the bar's x
// scale. With x 200, bar width 100 and icon width 30 that is 165 at scale 1, and 130 at scale 2.
Point StatsBar::iconPos() const {
    const Point at = getPosition();
    return Point(at.x - size_.width / 2 * getScaleX() + iconSize().width / 2 * getScaleX(), at.y);
}

// --- The four bars

CoinBar* CoinBar::create(engine::Object* target, engine::MenuHandler selector) {
    return createBar<CoinBar>(target, selector);
}
Size CoinBar::iconSize() const { return scaledSize(27.5f, 35.75f); }
Point CoinBar::getLabelPos() const { return scaledPoint(0.7f, -2); }
int CoinBar::retrieveValue() { return BarStore::coins(); }
// The number on screen does not change here; updateFromDB or updateValue has to follow to show it.
void CoinBar::storeValueToDB(int value) { BarStore::storeCoins(value); }

DiamondBar* DiamondBar::create(engine::Object* target, engine::MenuHandler selector) {
    return createBar<DiamondBar>(target, selector);
}
Size DiamondBar::iconSize() const { return scaledSize(35.5f, 35); }
Point DiamondBar::getLabelPos() const { return scaledPoint(-0.6f, -2.5f); }
int DiamondBar::retrieveValue() { return BarStore::diamonds(); }
void DiamondBar::storeValueToDB(int value) { BarStore::storeDiamonds(value); }

MagicBoostBar* MagicBoostBar::create(engine::Object* target, engine::MenuHandler selector) {
    return createBar<MagicBoostBar>(target, selector);
}
Size MagicBoostBar::iconSize() const { return scaledSize(29.5f, 39.5f); }
Point MagicBoostBar::getLabelPos() const { return scaledPoint(-3, -0.8f); }
// This is a sum over all kinds, so unlike the other bars there is no single count to write back.
int MagicBoostBar::retrieveValue() { return BarStore::totalBoosts(); }

RubyBar* RubyBar::create(engine::Object* target, engine::MenuHandler selector) {
    return createBar<RubyBar>(target, selector);
}
Size RubyBar::iconSize() const { return scaledSize(35.5f, 35); }
Point RubyBar::getLabelPos() const { return scaledPoint(-1.3f, -0.9f); }
int RubyBar::retrieveValue() { return BarStore::ruby(); }
void RubyBar::storeValueToDB(int value) { BarStore::storeRuby(value); }
