/*
 * Computes which part of a sprite a progress bar shows, as a rectangle in the node's own
 * coordinates. The percentage, midpoint and change rate are only stored by their setters;
 * getShownRect combines them with the content size taken from the sprite on each call.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>

#include "engine/Sprite.h"
#include "engine/standin/Create.h"

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    return createAutoreleased(p, p->initWithSprite(sprite));
}

ProgressTimer::~ProgressTimer() = default;

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite || !Node::init()) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    // A null sprite is ignored, so once initialised the timer keeps a sprite.
    if (!sprite || sprite == sprite_) return;
    sprite_ = sprite;
    setContentSize(sprite->getContentSize());
}

void ProgressTimer::setPercentage(float percentage) { percentage_ = std::max(0.0f, std::min(100.0f, percentage)); }

void ProgressTimer::setMidpoint(const Point& midpoint) {
    midpoint_ = Point(std::max(0.0f, std::min(1.0f, midpoint.x)), std::max(0.0f, std::min(1.0f, midpoint.y)));
}

// Stored as given; getShownRect limits each part to 0..1.
void ProgressTimer::setBarChangeRate(const Point& rate) { barChangeRate_ = rate; }

Rect ProgressTimer::getShownRect() const {
    const Size size = contentSize_;
    const float alpha = percentage_ / 100;
    // Along each changing axis the shown extent grows from the midpoint outwards.
    auto axis = [&](float length, float mid, float rate, float& from, float& extent) {
        // The rate is the share of the length that progress controls: at rate 0 the axis is always
        // full, at 0.5 it starts half shown.
        const float shown = length * (1 - rate + rate * alpha);
        // Splits the hidden part around the midpoint. For length 200, midpoint 0.5, rate 1 and 25
        // percent, 50 is shown from 100 - 25 = 75.
        from = std::max(0.0f, std::min(length - shown, mid * length - shown * mid));
        extent = shown;
    };
    float x = 0, w = 0, y = 0, h = 0;
    axis(size.width, midpoint_.x, std::max(0.0f, std::min(1.0f, barChangeRate_.x)), x, w);
    axis(size.height, midpoint_.y, std::max(0.0f, std::min(1.0f, barChangeRate_.y)), y, h);
    return Rect(x, y, w, h);
}

}  // namespace engine
