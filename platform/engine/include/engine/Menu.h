#pragma once

#include "engine/Layer.h"

namespace engine {

class Array;
class MenuItem;

// A layer of menu items. It takes touches as a targeted handler at priority -128 that swallows
// the touches it claims. Default: at the window's centre, placed by its corner, window-sized.
// Touch began refuses while a touch is tracked, when the menu, or any ancestor, is invisible or
// the menu is disabled, and when no visible, enabled item is under the touch; otherwise the item
// is selected, the click sound plays (when the sound is on) and the touch is claimed. While the
// finger moves the selection follows it; on release the item under the finger is unselected
// and activated.
class Menu : public Layer {
public:
    static constexpr int kHandlerPriority = -128;
    enum class State { Waiting, Tracking };

    static Menu* create();
    // Items up to the first null.
    static Menu* create(MenuItem* item, ...);
    static Menu* createWithArray(Array* items);
    static Menu* createWithItem(MenuItem* item);
    bool init() override;
    virtual bool initWithArray(Array* items);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void enableSound(bool on) { soundEnabled_ = on; }
    bool soundEnabled() const { return soundEnabled_; }

    void registerWithTouchDispatcher() override;
    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;

    // A removed selected item is forgotten (the menu goes back to waiting).
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    State getState() const { return state_; }
    MenuItem* getSelectedItem() const { return selectedItem_; }

    // Lays the items out in a row or a column, centred on the menu's origin.
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVerticallyWithPadding(float padding);

protected:
    // The topmost visible, enabled item whose rectangle holds the touch, or null.
    MenuItem* itemForTouch(Touch* touch);
    // Moves the selection to the item under the touch.
    void followTouch(Touch* touch);

    State state_ = State::Waiting;
    MenuItem* selectedItem_ = nullptr;  // a child; forgotten when removed
    bool enabled_ = true;
    bool soundEnabled_ = true;
};

}  // namespace engine
