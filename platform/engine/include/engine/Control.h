#pragma once

#include <vector>

#include "engine/Layer.h"

namespace engine {

// Control events, as bit flags.
namespace ControlEvent {
constexpr unsigned TouchDown = 1;
constexpr unsigned TouchDragInside = 2;
constexpr unsigned TouchDragOutside = 4;
constexpr unsigned TouchDragEnter = 8;
constexpr unsigned TouchDragExit = 16;
constexpr unsigned TouchUpInside = 32;
constexpr unsigned TouchUpOutside = 64;
constexpr unsigned TouchCancel = 128;
constexpr unsigned ValueChanged = 256;
constexpr unsigned All = 511;
}  // namespace ControlEvent

enum class ControlState { Normal = 1, Highlighted = 2, Disabled = 4, Selected = 8 };

// The base of the controls: a touch layer sized to its content (anchor (0.5, 0.5), placed by the
// anchor) that sends control events to the (target, action) pairs registered for them. Controls
// take touches as targeted handlers at priority 0 that swallow what they claim; their touch
// handlers are public so that other handlers can route touches into them.
class Control : public Layer {
public:
    bool init() override;

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Disabled, highlighted, selected or normal, in that order of precedence.
    ControlState getState() const;

    // The action is called as (this, event) for each event flag it was registered for. Targets
    // are not retained.
    void addTargetWithActionForControlEvents(Object* target, ControlHandler action, unsigned events);
    // Removes the pair for those events; a null action removes every action of the target.
    void removeTargetWithActionForControlEvents(Object* target, ControlHandler action, unsigned events);
    // Calls the registered actions, flag by flag in increasing order, in registration order.
    void sendActionsForControlEvents(unsigned events);

    // Whether the touch lies on the control's content rectangle (edges included).
    virtual bool isTouchInside(Touch* touch);
    Point getTouchLocation(Touch* touch) { return convertTouchToNodeSpace(touch); }

    void registerWithTouchDispatcher() override;

protected:
    // Called when the state changes.
    virtual void needsLayout() {}

    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;

private:
    struct Binding {
        Object* target;
        ControlHandler action;
        unsigned events;
    };
    std::vector<Binding> bindings_;
};

}  // namespace engine
