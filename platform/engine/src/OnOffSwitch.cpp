/*
 * A two-state switch whose whole picture follows one number, the x of the thumb. Dragging moves
 * the thumb freely between its two ends without touching the state; the end of the touch turns the
 * thumb's place, or a plain tap, into a state and passes it to setOn, which snaps the thumb and
 * reports a change. A cancelled touch goes back to the stored state.
 */
#include "engine/OnOffSwitch.h"

#include <algorithm>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/standin/Create.h"

namespace engine {

OnOffSwitch* OnOffSwitch::create(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb, Label* onLabel,
                                 Label* offLabel) {
    auto* s = new OnOffSwitch();
    return createAutoreleased(s, s->initWithMaskSprite(mask, on, off, thumb, onLabel, offLabel));
}

bool OnOffSwitch::initWithMaskSprite(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb, Label* onLabel,
                                     Label* offLabel) {
    if (!mask || !on || !off || !thumb || !Control::init()) return false;
    // Checked before anything is added, so a refusal leaves the nodes as they were. The labels are
    // optional, hence the null test.
    for (Node* n : std::initializer_list<Node*>{mask, on, off, thumb, onLabel, offLabel})
        if (n && n->getParent()) return false;
    mask_ = mask;
    onSprite_ = on;
    offSprite_ = off;
    thumb_ = thumb;
    onLabel_ = onLabel;
    offLabel_ = offLabel;
    // Must come before placeThumb, as the thumb's two ends are computed from this size.
    setContentSize(mask->getContentSize());
    addChild(onSprite_, 0);
    addChild(offSprite_, 0);
    if (onLabel_) addChild(onLabel_, 1);
    if (offLabel_) addChild(offLabel_, 1);
    addChild(mask_, 2);
    addChild(thumb_, 3);
    mask_->setPosition(Point(contentSize_.width / 2, contentSize_.height / 2));
    // Set directly instead of through setOn, so creation sends no ValueChanged.
    on_ = true;
    placeThumb(thumbXFor(true));
    return true;
}

float OnOffSwitch::thumbXFor(bool on) const {
    const float half = thumb_->getContentSize().width / 2;
    return on ? contentSize_.width - half : half;
}

float OnOffSwitch::getThumbX() const { return thumb_->getPositionX(); }

// The on picture ends at the thumb, the off picture starts there; the labels ride on them.
void OnOffSwitch::placeThumb(float x) {
    const float lo = thumbXFor(false), hi = thumbXFor(true);
    x = std::max(lo, std::min(hi, x));
    const float y = contentSize_.height / 2;
    thumb_->setPosition(Point(x, y));
    onSprite_->setPosition(Point(x - onSprite_->getContentSize().width / 2, y));
    offSprite_->setPosition(Point(x + offSprite_->getContentSize().width / 2, y));
    // The offset adds up to half the switch width. With width 100 and thumb 20, lo is 10 and hi
    // 90, so it is 40 + 10 = 50: at "on" the label sits at 40, the middle of the stretch from 0 to
    // the thumb's left edge at 80.
    if (onLabel_) onLabel_->setPosition(Point(x - (hi - lo) / 2 - thumb_->getContentSize().width / 2, y));
    if (offLabel_) offLabel_->setPosition(Point(x + (hi - lo) / 2 + thumb_->getContentSize().width / 2, y));
}

void OnOffSwitch::setOn(bool on, bool animated) {
    (void)animated;  // headless: the thumb goes straight to its side
    const bool changed = on != on_;
    on_ = on;
    // Done even when the state is unchanged: a drag that ends on its old side still has to snap
    // back, but sends no event.
    placeThumb(thumbXFor(on));
    if (changed) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void OnOffSwitch::needsLayout() {
    if (thumb_) thumb_->setColor(enabled_ ? Color3B::WHITE : Color3B(150, 150, 150));
}

bool OnOffSwitch::touchBegan(Touch* touch, Event*) {
    if (!enabled_ || !isVisibleOnScreen() || !isTouchInside(touch)) return false;
    moved_ = false;
    touchStartX_ = getTouchLocation(touch).x;
    thumbStartX_ = getThumbX();
    thumb_->setColor(Color3B(166, 166, 166));
    return true;
}

void OnOffSwitch::touchMoved(Touch* touch, Event*) {
    const float dx = getTouchLocation(touch).x - touchStartX_;
    if (dx != 0) moved_ = true;
    placeThumb(thumbStartX_ + dx);
}

void OnOffSwitch::touchEnded(Touch*, Event*) {
    thumb_->setColor(Color3B::WHITE);
    // After a drag the nearer side wins, and the exact middle counts as off; without movement the
    // state flips. moved_ stays set when the finger returns to its start, so that still counts as
    // a drag.
    const bool on = moved_ ? getThumbX() > contentSize_.width / 2 : !on_;
    setOn(on, true);
}

void OnOffSwitch::touchCancelled(Touch*, Event*) {
    thumb_->setColor(Color3B::WHITE);
    placeThumb(thumbXFor(on_));
}

}  // namespace engine
