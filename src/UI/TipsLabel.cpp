/*
 * Builds a hidden bubble from two children of an otherwise empty sprite: a stretched arrow picture
 * behind and a stroked text in front. init works out the bubble's size, setArrowHeadPos uses that
 * size to place the tip and stores the place as home, and show starts the nodding from there. hide
 * goes back to the stored home, so a tip has to be placed before it is hidden for re-use.
 */
#include "UI/TipsLabel.h"

#include "App/AssetPaths.h"
#include "App/Create.h"

#include "App/PositionUtils.h"
#include "UI/LabelWithStroke.h"
#include "engine/Actions.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

using engine::Point;

TipsLabel::TipsLabel() { hudSheet_.hold(assets::kHudSheet); }

TipsLabel* TipsLabel::create(const char* text, _TipsDirection direction) {
    return created(new TipsLabel(), [&](TipsLabel* tip) { return tip->init(text, direction); });
}

bool TipsLabel::init(const char* text, _TipsDirection direction) {
    if (!initWithFile(assets::kEmptyPicture)) return false;
    const float s = PositionUtils::getResolutionScale();
    const bool left = direction == kTipsDirectionLeft;
    const char* bubbleFile = left ? "Images/Common/arrow_left.png" : "Images/Common/arrow_right.png";
    engine::Texture* picture = engine::TextureCache::getInstance()->addImage(bubbleFile);
    if (!picture) return false;
    const engine::Size t = picture->getContentSize();
    // The part that may stretch. With s = 1 and a left arrow it starts 40 from the left and ends
    // 20 short of the right edge; a right arrow swaps the two margins, so the arrow itself is
    // never stretched sideways.
    const engine::Rect centre(left ? 40 * s : 20 * s, 16 * s, t.width - 60 * s, t.height - 32 * s);
    engine::Scale9Sprite* bubble =
        engine::Scale9Sprite::create(bubbleFile, engine::Rect(0, 0, t.width, t.height), centre);
    text_ = LabelWithStroke::create(engine::Color3B::WHITE, Point(0, 0), 2 * s, engine::Color3B(189, 74, 124),
                                    text ? text : "TAP!", assets::kGroboldFont, 16 * s);
    if (!bubble || !text_) return false;

    // Only the width follows the text: a text 50 wide at s = 1 gives a bubble 80 wide, as tall as
    // the picture.
    tipsSize_ = engine::Size(text_->getContentSize().width + 30 * s, t.height);
    bubble->setPreferredSize(tipsSize_);
    addChild(bubble, 1);
    addChild(text_, 2);
    const engine::Size own = getContentSize();
    const float d = left ? 1.0f : -1.0f;
    // Moved 5 * s away from the arrow, to sit over the bubble's body.
    text_->setPosition(Point(own.width / 2 + d * 5 * s, own.height / 2 - 1.5f * s));
    direction_ = direction;
    setVisible(false);
    return true;
}

void TipsLabel::show(float delay) {
    if (delay == 0)
        showNow(0);
    else
        scheduleOnce(engine::handler(&TipsLabel::showNow), delay);
}

void TipsLabel::showNow(float) {
    setVisible(true);
    const float dx = direction_ == kTipsDirectionLeft ? -10.0f : direction_ == kTipsDirectionRight ? 10.0f : 0.0f;
    // The two moves cancel out, so repeating them does not let the tip drift.
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(0.3f, Point(dx, 0)), engine::MoveBy::create(0.6f, Point(-dx, 0)), nullptr)));
}

void TipsLabel::setArrowHeadPos(const Point& p) {
    // Half the bubble plus 10 * s: at s = 1 a bubble 80 wide has its middle 50 points from p, on
    // the side away from the arrow.
    const float shift = tipsSize_.width / 2 + 10 * PositionUtils::getResolutionScale();
    setPosition(direction_ == kTipsDirectionLeft ? p + Point(shift, 0) : p - Point(shift, 0));
    homePosition_ = getPosition();
}

void TipsLabel::hide(bool remove) {
    // The nod may be stopped halfway, so the position is set back explicitly. Unscheduling also
    // drops a delayed show that has not fired yet, which would otherwise bring the tip back.
    // Removal comes last because it may release this object.
    setPosition(homePosition_);
    stopAllActions();
    unscheduleAllSelectors();
    if (remove)
        removeFromParentAndCleanup(true);
    else
        setVisible(false);
}
