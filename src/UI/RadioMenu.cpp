/*
 * Keeps one menu item current and lets a touch move the highlight, leaving the choice itself until
 * release. touchBegan() records the item in touchedItem_ and enters Tracking, touchMoved() shifts
 * the highlight, and touchEnded() or touchCancelled() settles it after finishTouch() has reset the
 * state. selectedItem_ stays unchanged until the release, which is what lets a cancel restore the
 * old highlight.
 */
#include "UI/RadioMenu.h"

#include "App/Create.h"

#include <cstdarg>

#include "App/GameManager.h"
#include "engine/Array.h"
#include "engine/MenuItem.h"

RadioMenu* RadioMenu::create() { return created(new RadioMenu(), &RadioMenu::init); }

RadioMenu* RadioMenu::create(engine::MenuItem* item, ...) {
    engine::Array* items = engine::Array::create();
    va_list rest;
    va_start(rest, item);
    // Reads on until a null, so the caller's list must end with a null pointer.
    for (engine::MenuItem* it = item; it; it = va_arg(rest, engine::MenuItem*)) items->addObject(it);
    va_end(rest);
    return created(new RadioMenu(), &RadioMenu::initWithArray, items);
}

void RadioMenu::setSelectedRadioItem(engine::MenuItem* item) {
    // Keeps the new item alive across the old one's unselected(). Passing the current item again
    // ends with it highlighted.
    engine::RefPtr<engine::MenuItem> held(item);
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (item) item->selected();
}

void RadioMenu::setSelectedRadioItemByTag(int tag) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(getChildByTag(tag))) setSelectedRadioItem(item);
}

bool RadioMenu::touchBegan(engine::Touch* touch, engine::Event*) {
    if (!radioTouchEnabled_ || state_ != State::Waiting) return false;
    if (!isVisibleOnScreen() || !enabled_) return false;
    engine::MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    item->selected();
    touchedItem_ = item;
    if (selectedItem_ && selectedItem_ != item) {
        selectedItem_->unselected();
        GameManager::getInstance()->playEffect("Audio/Effects/buttonPress", false);
    }
    state_ = State::Tracking;
    return true;
}

void RadioMenu::touchMoved(engine::Touch* touch, engine::Event*) {
    if (!radioTouchEnabled_ || !touchedItem_) return;
    engine::MenuItem* item = itemForTouch(touch);
    if (!item || item == touchedItem_) return;
    touchedItem_->unselected();
    item->selected();
    touchedItem_ = item;
}

void RadioMenu::touchEnded(engine::Touch* touch, engine::Event*) {
    if (!radioTouchEnabled_ || !touchedItem_) {
        finishTouch();
        return;
    }
    // The menu and the item are held because activate() may run code that drops either.
    // finishTouch() comes first, so that code finds the menu Waiting.
    engine::RefPtr<RadioMenu> self(this);
    engine::RefPtr<engine::MenuItem> touched = touchedItem_;
    engine::MenuItem* under = itemForTouch(touch);
    finishTouch();
    // Off every item `under` is null and the last touched item still fires: press B, slide to C,
    // release on empty space, and C becomes current.
    if (under && under != touched) {
        // The touched item first, so a current item that is also the touched one keeps its look.
        touched->unselected();
        if (selectedItem_) selectedItem_->selected();
        return;
    }
    selectedItem_ = touched;
    touched->activate();
}

void RadioMenu::touchCancelled(engine::Touch*, engine::Event*) {
    if (!radioTouchEnabled_ || !touchedItem_) {
        finishTouch();
        return;
    }
    engine::RefPtr<engine::MenuItem> touched = touchedItem_;
    finishTouch();
    touched->unselected();
    if (selectedItem_) selectedItem_->selected();
}

void RadioMenu::finishTouch() {
    touchedItem_.reset();
    state_ = State::Waiting;
}
