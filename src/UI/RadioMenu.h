#pragma once

#include "engine/Menu.h"
#include "engine/RefPtr.h"

namespace engine {
class MenuItem;
}

// A menu in which one item is the current one (the menu's selected item): a touch on another
// item moves the highlight to it with a click ("Audio/Effects/buttonPress", whatever the menu's
// own sound switch says), and on release the touched item becomes current and fires. Released over
// another item than the one it was last on, the touch changes nothing and fires nothing. With its
// touches switched off it stays registered but refuses every touch (the page dots of a paged menu).
class RadioMenu : public engine::Menu {
public:
    static RadioMenu* create();
    // Items up to the first null.
    static RadioMenu* create(engine::MenuItem* item, ...);

    // No sound, no callback.
    void setSelectedRadioItem(engine::MenuItem* item);
    // Nothing when no child has that tag.
    void setSelectedRadioItemByTag(int tag);
    engine::MenuItem* getSelectedRadioItem() const { return selectedItem_; }

    // Touches are handled only while on (on from construction); the menu stays registered.
    void setTouchEnabled(bool enabled) { radioTouchEnabled_ = enabled; }
    bool isRadioTouchEnabled() const { return radioTouchEnabled_; }

    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
    void touchCancelled(engine::Touch* touch, engine::Event* event) override;

private:
    void finishTouch();

    engine::RefPtr<engine::MenuItem> touchedItem_;  // the item the current touch is on
    bool radioTouchEnabled_ = true;
};
