#pragma once

#include "engine/Sprite.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class Scale9Sprite;
}
class LabelWithStroke;

enum _TipsDirection {
    // The arrow on the bubble's left side, pointing left.
    kTipsDirectionLeft = 1,
    // The arrow on its right side, pointing right. Other values are drawn so too, but do not nod.
    kTipsDirectionRight = 2,
};

// A small speech bubble ("TAP!", "GET MORE!") with an arrow on one side that nods towards what it
// points at: 10 points towards the arrow in 0.3 s and back in 0.6 s, for ever, once shown.
// Hidden until shown; hiding puts it back at the place setArrowHeadPos chose.
class TipsLabel : public engine::Sprite {
public:
    // A hidden tip; a null text gives "TAP!". Null when the sprite cannot be made.
    static TipsLabel* create(const char* text, _TipsDirection direction);
    using engine::Sprite::init;
    bool init(const char* text, _TipsDirection direction);

    // Shows at once (delay 0) or once the delay has passed.
    void show(float delay);
    // Places the tip so that its arrow's head points at p.
    void setArrowHeadPos(const engine::Point& p);
    // Back home, every action and timer stopped, then removed (with cleanup) or hidden.
    void hide(bool remove);

    virtual engine::Size getTipsSize() const { return tipsSize_; }
    virtual void setTipsSize(const engine::Size& size) { tipsSize_ = size; }
    _TipsDirection getDirection() const { return direction_; }
    const engine::Point& getHomePosition() const { return homePosition_; }
    LabelWithStroke* getTextLabel() const { return text_; }

protected:
    TipsLabel();

private:
    void showNow(float dt);

    engine::Size tipsSize_;
    _TipsDirection direction_ = kTipsDirectionRight;
    engine::Point homePosition_;
    LabelWithStroke* text_ = nullptr;  // a child
    engine::SpriteSheetUse hudSheet_;
};
