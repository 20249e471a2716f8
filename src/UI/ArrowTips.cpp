/*
 * Displays an arrow that is turned to its direction at creation, placed by its head and set
 * nodding at once or after a scheduled delay. shown_ is raised as soon as show is called, before
 * the arrow is visible, and guards both the waiting and the nodding state until hide clears it.
 * setArrowHeadPos records the position that hide restores, so it has to be called before hide.
 */
#include "UI/ArrowTips.h"

#include "App/AssetPaths.h"
#include "App/Create.h"

#include "App/PositionUtils.h"
#include "engine/Actions.h"
#include "engine/SpriteFrame.h"

using engine::Point;

// The sheet is held before initialisation, which looks the picture up by its frame name.
ArrowTips::ArrowTips() { commonSheet_.hold(assets::kCommonSheet); }

ArrowTips::~ArrowTips() { unscheduleAllSelectors(); }

ArrowTips* ArrowTips::create(_ArrowDirection direction) {
    return created(new ArrowTips(), &ArrowTips::initWithInfo, direction);
}

bool ArrowTips::initWithInfo(_ArrowDirection direction) {
    if (!initWithSpriteFrameName("yellowArrow.png")) return false;
    direction_ = direction;
    if (direction == kArrowDirectionLeft)
        setRotation(90);
    else if (direction == kArrowDirectionRight)
        setRotation(-90);
    else if (direction == kArrowDirectionUp)
        setFlipY(true);
    setVisible(false);
    return true;
}

void ArrowTips::show(float delay) {
    if (shown_) return;
    shown_ = true;
    if (delay == 0)
        showNow(0);
    else
        scheduleOnce(engine::handler(&ArrowTips::showNow), delay);
}

void ArrowTips::showNow(float) {
    setVisible(true);
    Point d;
    switch (direction_) {
        case kArrowDirectionLeft:
            d = Point(-10, 0);
            break;
        case kArrowDirectionRight:
            d = Point(10, 0);
            break;
        case kArrowDirectionUp:
            d = Point(0, 10);
            break;
        case kArrowDirectionDown:
            d = Point(0, -10);
            break;
        default:
            break;
    }
    // The second move is the negative of the first, so each cycle ends where it began.
    runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(0.3f, d), engine::MoveBy::create(0.6f, -d), nullptr)));
}

void ArrowTips::setArrowHeadPos(const Point& p) {
    const float s = PositionUtils::getResolutionScale();
    // For an upward arrow 40 high at scale 1, the centre goes 20 + 10 = 30 below p.
    const engine::Size size = getContentSize();
    switch (direction_) {
        case kArrowDirectionLeft:
            setPosition(p + Point(size.width / 2 + 10 * s, 0));
            break;
        case kArrowDirectionRight:
            setPosition(p - Point(size.width / 2 + 10 * s, 0));
            break;
        case kArrowDirectionUp:
            setPosition(p - Point(0, size.height / 2 + 10 * s));
            break;
        case kArrowDirectionDown:
            setPosition(p + Point(0, size.height / 2 + 10 * s));
            break;
        default:
            setPosition(p);
            break;
    }
    homePosition_ = getPosition();
}

void ArrowTips::hide(bool remove) {
    shown_ = false;
    setPosition(homePosition_);
    // Stopping the actions ends the endless nod, and unscheduling cancels a showNow still waiting
    // for its delay, which would otherwise bring the hidden arrow back.
    stopAllActions();
    unscheduleAllSelectors();
    // Removal comes last because it may release the final reference to this arrow.
    if (remove)
        removeFromParentAndCleanup(true);
    else
        setVisible(false);
}
