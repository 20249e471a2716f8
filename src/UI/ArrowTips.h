#pragma once

#include "engine/Sprite.h"
#include "engine/SpriteSheetUse.h"

enum _ArrowDirection {
    kArrowDirectionLeft = 1,   // rotated 90 degrees
    kArrowDirectionRight = 2,  // rotated -90 degrees
    kArrowDirectionUp = 3,     // flipped vertically
    kArrowDirectionDown = 4,   // as drawn
};

// An arrow ("yellowArrow.png" of the common sheet, pointing down as drawn) that points at
// something and nods 10 points towards it (0.3 s there, 0.6 s back, for ever) once shown. Showing
// a shown arrow, also one still waiting for its delay, changes nothing; hiding puts it back at the
// place setArrowHeadPos chose.
class ArrowTips : public engine::Sprite {
public:
    // A hidden arrow; null when the frame is missing.
    static ArrowTips* create(_ArrowDirection direction);
    ~ArrowTips() override;
    using engine::Sprite::init;
    bool initWithInfo(_ArrowDirection direction);

    void show(float delay);
    // Places the arrow so that its head lies 10 points from p, on the side it points from.
    void setArrowHeadPos(const engine::Point& p);
    void hide(bool remove);

    _ArrowDirection getDirection() const { return direction_; }
    const engine::Point& getHomePosition() const { return homePosition_; }
    bool isShown() const { return shown_; }

protected:
    ArrowTips();

private:
    void showNow(float dt);

    _ArrowDirection direction_ = static_cast<_ArrowDirection>(0);
    engine::Point homePosition_;
    bool shown_ = false;
    engine::SpriteSheetUse commonSheet_;
};
