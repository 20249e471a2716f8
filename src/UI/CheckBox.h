#pragma once

#include "UI/ScrollMenuEx.h"
#include "engine/Geometry.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class MenuItemToggle;
}

class CheckBox;

// Told each time the player toggles a check box, after its state changed.
class CheckBoxDelegate {
public:
    virtual ~CheckBoxDelegate() = default;
    virtual void toggled(CheckBox* box) = 0;
};

// A tappable box ("checkBox.png") with a check mark ("smallCheck.png") over it, both scaled by the
// creation scale. It is a scroll-aware menu with a 2-point threshold, so it works inside scrolling
// lists and plays the click sound. The box item is disabled; the touch area is the check mark's.
// The toggle's sub-item 0 (the mark) means set, sub-item 1 (the same mark, invisible) means
// clear; a new box is clear. A tap moves the toggle to its other sub-item, then tells the delegate.
class CheckBox : public ScrollMenuEx {
public:
    static constexpr float kMoveThreshold = 2;

    // Null when the menu cannot be made or a frame is missing.
    static CheckBox* create(CheckBoxDelegate* delegate, float scale);
    ~CheckBox() override;
    using ScrollMenuEx::init;
    virtual bool init(CheckBoxDelegate* delegate, float scale);

    virtual engine::Size getSize() const { return size_; }
    virtual void setSize(engine::Size size) { size_ = size; }

    bool isSet() const;
    // The delegate is not told.
    void setSelection(bool set);
    void setDelegate(CheckBoxDelegate* delegate) { delegate_ = delegate; }
    CheckBoxDelegate* getDelegate() const { return delegate_; }
    // The toggle item's action: tells the delegate.
    void toggled(engine::Object* sender = nullptr);

    engine::MenuItemToggle* getToggleItem() const { return toggleItem_; }
    engine::MenuItem* getBoxItem() const { return boxItem_; }

private:
    engine::Size size_;
    engine::MenuItemToggle* toggleItem_ = nullptr;  // a child
    engine::MenuItem* boxItem_ = nullptr;           // a child
    CheckBoxDelegate* delegate_ = nullptr;
    engine::SpriteSheetUse commonSheet_;
};
