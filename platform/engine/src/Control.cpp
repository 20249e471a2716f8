/*
 * Base for touchable widgets: keeps the enabled, highlighted and selected flags and tells bound
 * targets about control events. The flag setters end in needsLayout, where a subclass can show the
 * state that getState derives from the flags. A binding pairs a target and action with a mask of
 * events, and sendActionsForControlEvents delivers one flag at a time.
 */
#include "engine/Control.h"

#include "engine/Director.h"
#include "engine/TouchDispatcher.h"

namespace engine {

bool Control::init() {
    if (!Layer::init()) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Point(0.5f, 0.5f));
    setContentSize(Size());
    enabled_ = true;
    highlighted_ = selected_ = false;
    setTouchEnabled(true);
    return true;
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    needsLayout();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    needsLayout();
}

// The first flag that applies wins: a disabled control that is also highlighted reports Disabled.
ControlState Control::getState() const {
    if (!enabled_) return ControlState::Disabled;
    if (highlighted_) return ControlState::Highlighted;
    if (selected_) return ControlState::Selected;
    return ControlState::Normal;
}

// Adding the same pair again widens its mask, so the action still runs once per flag: 1 then 4
// gives 5.
void Control::addTargetWithActionForControlEvents(Object* target, ControlHandler action, unsigned events) {
    if (!action || !events) return;
    for (Binding& b : bindings_) {
        if (b.target == target && b.action == action) {
            b.events |= events;
            return;
        }
    }
    bindings_.push_back(Binding{target, action, events});
}

// A null action matches every action of the target. A binding goes once its mask is empty: taking
// 1 from 5 leaves 4.
void Control::removeTargetWithActionForControlEvents(Object* target, ControlHandler action, unsigned events) {
    for (auto it = bindings_.begin(); it != bindings_.end();) {
        if (it->target == target && (!action || it->action == action)) {
            it->events &= ~events;
            if (it->events == 0) {
                it = bindings_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void Control::sendActionsForControlEvents(unsigned events) {
    KeepAlive keep(this);  // an action may remove the control
    for (unsigned flag = 1; flag <= ControlEvent::ValueChanged; flag <<= 1) {
        if (!(events & flag)) continue;
        // A copy: actions may add or remove bindings.
        const std::vector<Binding> bindings = bindings_;
        // A binding removed by an action still runs for this flag and is gone from the next one.
        for (const Binding& b : bindings) {
            if (!(b.events & flag) || !b.target) continue;
            (b.target->*b.action)(this, flag);
        }
    }
}

bool Control::isTouchInside(Touch* touch) {
    const Point p = convertTouchToNodeSpace(touch);
    return Rect(Point(), contentSize_).containsPoint(p);
}

void Control::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addHandler(this, 0, true);
}

}  // namespace engine
