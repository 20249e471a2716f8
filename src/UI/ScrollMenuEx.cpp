/*
 * Shares one finger between the menu's items and the scroll views around it. touchBegan asks the
 * ancestors, stores the accepting view under the touch's id and then lets the base menu pick an
 * item; later events look the view up by the same id. The pressed item and the Tracking or Waiting
 * state belong to the base menu, and the travel measured here decides at release whether the item
 * fires. The ways of creating a menu all end in initWithArray, which also makes the table of
 * views.
 */
#include "UI/ScrollMenuEx.h"

#include "App/Create.h"

#include <cmath>
#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/MenuItem.h"
#include "engine/ScrollView.h"
#include "engine/Touch.h"

using engine::Array;
using engine::ScrollView;

namespace {

// Storing, finding and removing an entry all go through this one key, so they cannot disagree on
// its form.
std::string touchKey(const engine::Touch* touch) { return std::to_string(touch->getID()); }

// Reads on until it meets a null, so the caller's list must end in one. A null first item gives an
// empty list. Starting and ending the va_list is left to the caller.
Array* itemList(engine::MenuItem* first, va_list rest) {
    Array* items = Array::create();
    for (engine::MenuItem* item = first; item; item = va_arg(rest, engine::MenuItem*)) items->addObject(item);
    return items;
}

}  // namespace

ScrollMenuEx* ScrollMenuEx::create(float moveThreshold) {
    return created(new ScrollMenuEx(), [&](ScrollMenuEx* menu) { return menu->init(moveThreshold); });
}

ScrollMenuEx* ScrollMenuEx::create(float moveThreshold, engine::MenuItem* item, ...) {
    va_list rest;
    va_start(rest, item);
    ScrollMenuEx* menu = created(new ScrollMenuEx(), &ScrollMenuEx::initWithItemList, moveThreshold, item, rest);
    va_end(rest);
    return menu;
}

ScrollMenuEx* ScrollMenuEx::create(float moveThreshold, Array* items) {
    return created(new ScrollMenuEx(), [&](ScrollMenuEx* menu) { return menu->initWithArray(moveThreshold, items); });
}

ScrollMenuEx* ScrollMenuEx::createWithItem(float moveThreshold, engine::MenuItem* item) {
    // The null ends the variable list; without it itemList would read past the arguments.
    return create(moveThreshold, item, nullptr);
}

bool ScrollMenuEx::init(float moveThreshold) { return initWithArray(moveThreshold, Array::create()); }

bool ScrollMenuEx::initWithItems(float moveThreshold, engine::MenuItem* item, ...) {
    va_list rest;
    va_start(rest, item);
    const bool ok = initWithItemList(moveThreshold, item, rest);
    va_end(rest);
    return ok;
}

bool ScrollMenuEx::initWithItemList(float moveThreshold, engine::MenuItem* first, va_list rest) {
    return initWithArray(moveThreshold, itemList(first, rest));
}

bool ScrollMenuEx::initWithArray(float moveThreshold, Array* items) {
    if (!Menu::initWithArray(items)) return false;
    moveThreshold_ = moveThreshold;
    // A second init keeps the existing table and what it holds.
    if (!scrollViewsByTouch_) scrollViewsByTouch_ = engine::Dictionary::create();
    return true;
}

Array* ScrollMenuEx::getAllParent(engine::Node* node) {
    Array* parents = Array::create();
    for (engine::Node* p = node ? node->getParent() : nullptr; p; p = p->getParent()) parents->addObject(p);
    return parents;
}

bool ScrollMenuEx::checkIfTouchIsInsideScrollView(engine::Touch* touch) {
    Array* parents = getAllParent(this);
    for (unsigned i = 0; i < parents->count(); ++i) {
        auto* view = dynamic_cast<ScrollView*>(parents->objectAtIndex(i));
        if (!view) continue;
        // The point is relative to the view's anchor point and compared with half the view's size:
        // for a 200 x 100 view, x may run from -100 to 100 and y from -50 to 50, edges included.
        const engine::Point p = view->convertTouchToNodeSpaceAR(touch);
        const engine::Size size = view->getViewSize();
        if (p.isValid() && std::fabs(p.x) <= size.width / 2 && std::fabs(p.y) <= size.height / 2) return true;
    }
    return false;
}

// The pointer is borrowed from the table. A caller that removes the entry and goes on using the
// view needs its own reference first, as touchEnded and touchCancelled take.
ScrollView* ScrollMenuEx::scrollViewFor(engine::Touch* touch) const {
    if (!scrollViewsByTouch_) return nullptr;
    return dynamic_cast<ScrollView*>(scrollViewsByTouch_->objectForKey(touchKey(touch)));
}

void ScrollMenuEx::forgetTouch(engine::Touch* touch) {
    if (scrollViewsByTouch_) scrollViewsByTouch_->removeObjectForKey(touchKey(touch));
}

bool ScrollMenuEx::touchBegan(engine::Touch* touch, engine::Event* event) {
    Array* parents = getAllParent(this);
    bool inScrollView = false;
    engine::RefPtr<ScrollView> kept;
    for (unsigned i = 0; i < parents->count(); ++i) {
        auto* view = dynamic_cast<ScrollView*>(parents->objectAtIndex(i));
        if (!view) continue;
        // Set before the enabled check, so a scroll view with touches off still limits where items
        // can be pressed.
        inScrollView = true;
        if (!view->isTouchEnabled() || !view->touchBegan(touch, event)) continue;
        // A farther view that accepts takes the touch from the nearer one, which lets it go.
        if (kept) kept->touchCancelled(touch, event);
        kept = view;
    }
    if (kept && scrollViewsByTouch_) scrollViewsByTouch_->setObject(kept.get(), touchKey(touch));

    // Screen coordinates, not the menu's own: the menu moves along with the list it sits in, so in
    // its own space a drag would seem to have hardly any travel.
    touchBeganPoint_ = touch->getLocation();
    touchMovedPoint_ = touchBeganPoint_;
    moveDistanceX_ = 0;

    // A refused touch goes on to the scroll views through the dispatcher.
    if (inScrollView && !checkIfTouchIsInsideScrollView(touch)) return false;
    return Menu::touchBegan(touch, event);
}

void ScrollMenuEx::touchMoved(engine::Touch* touch, engine::Event* event) {
    touchMovedPoint_ = touch->getLocation();
    moveDistanceX_ = touchMovedPoint_.x - touchBeganPoint_.x;
    // Only the highlight and the state change; selectedItem_ is kept, because a release within the
    // threshold must still find the item to fire.
    if (state_ == State::Tracking && selectedItem_) {
        selectedItem_->unselected();
        state_ = State::Waiting;
    }
    if (ScrollView* view = scrollViewFor(touch); view && view->isTouchEnabled()) view->touchMoved(touch, event);
}

void ScrollMenuEx::touchEnded(engine::Touch* touch, engine::Event* event) {
    // Held for the rest of the call: the item's callback may take the menu off the screen.
    engine::RefPtr<ScrollMenuEx> self(this);
    // Only the end position counts: with a threshold of 10, a drag 80 out and back to 5 still
    // fires. Tracking means no move has come since the item was picked.
    if (std::fabs(moveDistanceX_) <= moveThreshold_ || state_ == State::Tracking) {
        engine::MenuItem* item = selectedItem_;
        // Cleared before the callback runs, so that code called from it finds the menu idle. The
        // item is held for the same call, as the callback may remove it.
        state_ = State::Waiting;
        selectedItem_ = nullptr;
        if (engine::RefPtr<engine::MenuItem> held = item) {
            held->unselected();
            held->activate();
        }
    }
    selectedItem_ = nullptr;
    state_ = State::Waiting;

    // Looked up after the callback: if that took the menu off the screen, onExit has emptied the
    // table and the end is not passed on.
    engine::RefPtr<ScrollView> view = scrollViewFor(touch);
    if (!view) return;
    // The entry goes even when the view no longer takes touches, and the local reference keeps the
    // view alive through the call below.
    forgetTouch(touch);
    if (view->isTouchEnabled()) view->touchEnded(touch, event);
}

void ScrollMenuEx::touchCancelled(engine::Touch* touch, engine::Event* event) {
    // After a move the highlight is already gone, so only a Tracking item needs it removed.
    // Nothing fires on a cancel.
    if (state_ == State::Tracking && selectedItem_) selectedItem_->unselected();
    state_ = State::Waiting;
    selectedItem_ = nullptr;
    engine::RefPtr<ScrollView> view = scrollViewFor(touch);
    if (!view) return;
    forgetTouch(touch);
    if (view->isTouchEnabled()) view->touchCancelled(touch, event);
}

void ScrollMenuEx::onExit() {
    // A finger still down loses its view here, so its later end or cancel goes no further than the
    // menu.
    if (scrollViewsByTouch_) scrollViewsByTouch_->removeAllObjects();
    Menu::onExit();
}
