/*
 * Turns a value between two limits into a thumb position and a cropped progress bar, and turns
 * touches back into values. Touches and limit changes go through setValue, which clamps, lays out
 * and sends the change event. The layout reads the three sprites and the full progress rectangle
 * stored by initWithSprites.
 */
#include "engine/Slider.h"

#include <algorithm>

#include "engine/Sprite.h"
#include "engine/standin/Create.h"

namespace engine {

Slider* Slider::create(const std::string& trackFile, const std::string& progressFile, const std::string& thumbFile) {
    Sprite* track = Sprite::create(trackFile);
    Sprite* progress = Sprite::create(progressFile);
    Sprite* thumb = Sprite::create(thumbFile);
    if (!track || !progress || !thumb) return nullptr;
    return create(track, progress, thumb);
}

Slider* Slider::create(Sprite* track, Sprite* progress, Sprite* thumb) {
    auto* s = new Slider();
    return createAutoreleased(s, s->initWithSprites(track, progress, thumb));
}

bool Slider::initWithSprites(Sprite* track, Sprite* progress, Sprite* thumb) {
    if (!track || !progress || !thumb || track->getParent() || progress->getParent() || thumb->getParent() ||
        !Control::init())
        return false;
    track_ = track;
    progress_ = progress;
    thumb_ = thumb;
    // The uncropped rectangle is kept because needsLayout scales from it each time; scaling the
    // current one would shrink the bar further with every change.
    progressRect_ = progress->getTextureRect();
    setContentSize(track->getContentSize());
    addChild(track_, 0);
    addChild(progress_, 1);
    addChild(thumb_, 2);
    track_->setPosition(Point(contentSize_.width / 2, contentSize_.height / 2));
    // Anchored at its left edge, the bar grows rightwards from x = 0 as its width changes.
    progress_->setAnchorPoint(Point(0, 0.5f));
    progress_->setPosition(Point(0, contentSize_.height / 2));
    minimum_ = 0;
    maximum_ = 1;
    value_ = 0;
    needsLayout();
    return true;
}

void Slider::setValue(float value) {
    value = std::max(minimum_, std::min(maximum_, value));
    const bool changed = value != value_;
    value_ = value;
    // Runs even for an unchanged value, since a moved limit shifts the thumb too.
    needsLayout();
    if (changed) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Slider::setMinimumValue(float minimum) {
    minimum_ = minimum;
    if (maximum_ < minimum_) maximum_ = minimum_;
    // Clamps again: with limits 0 to 1 and value 0, a minimum of 5 lifts the maximum and the value
    // to 5 and sends ValueChanged.
    setValue(value_);
}

void Slider::setMaximumValue(float maximum) {
    maximum_ = maximum;
    if (minimum_ > maximum_) minimum_ = maximum_;
    setValue(value_);
}

void Slider::needsLayout() {
    if (!thumb_) return;
    const float range = maximum_ - minimum_;
    // A value of 25 in 0 to 100 gives 0.25. Equal limits give 0 instead of a division by zero.
    const float fraction = range > 0 ? (value_ - minimum_) / range : 0;
    thumb_->setPosition(Point(fraction * contentSize_.width, contentSize_.height / 2));
    Rect r = progressRect_;
    r.size.width *= fraction;
    progress_->setTextureRect(r);
}

float Slider::valueForTouch(Touch* touch) {
    const float x = getTouchLocation(touch).x;
    const float fraction = contentSize_.width > 0 ? std::max(0.0f, std::min(1.0f, x / contentSize_.width)) : 0;
    return minimum_ + fraction * (maximum_ - minimum_);
}

bool Slider::touchBegan(Touch* touch, Event*) {
    if (!enabled_ || !isVisibleOnScreen()) return false;
    const Point p = getTouchLocation(touch);
    // The thumb is centred on the value, so near either end it can stick out of the track and must
    // be tested separately.
    if (!isTouchInside(touch) && !thumb_->boundingBox().containsPoint(p)) return false;
    setHighlighted(true);
    setValue(valueForTouch(touch));
    return true;
}

void Slider::touchMoved(Touch* touch, Event*) { setValue(valueForTouch(touch)); }

void Slider::touchEnded(Touch* touch, Event*) {
    setValue(valueForTouch(touch));
    setHighlighted(false);
}

}  // namespace engine
