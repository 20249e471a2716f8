/*
 * Turns touches into selection and activation of menu items, and lines items up in a row or
 * column. touchBegan() claims a touch that lands on an item and starts tracking; moves shift the
 * highlight to the item under the finger, and the end activates the one under the release point,
 * if there is one. state_ keeps a second touch from starting meanwhile, and selectedItem_ is the
 * highlighted item or null during tracking. Removing the highlighted child ends the tracking.
 */
#include "engine/Menu.h"

#include <cstdarg>

#include "engine/Array.h"
#include "engine/ClickSound.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/TouchDispatcher.h"
#include "engine/standin/Create.h"

namespace engine {

Menu* Menu::create() { return createWithArray(nullptr); }

// The list must end with a null pointer, which is what stops the loop; a null first item gives an
// empty menu.
Menu* Menu::create(MenuItem* item, ...) {
    Array* items = Array::create();
    va_list args;
    va_start(args, item);
    for (MenuItem* i = item; i; i = va_arg(args, MenuItem*)) items->addObject(i);
    va_end(args);
    return createWithArray(items);
}

Menu* Menu::createWithArray(Array* items) {
    auto* menu = new Menu();
    return createAutoreleased(menu, menu->initWithArray(items));
}

Menu* Menu::createWithItem(MenuItem* item) { return create(item, nullptr); }

bool Menu::init() { return initWithArray(nullptr); }

bool Menu::initWithArray(Array* items) {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    setPosition(Point(win.width / 2, win.height / 2));
    setTouchEnabled(true);
    if (items) {
        for (Object* o : *items)
            if (auto* item = dynamic_cast<MenuItem*>(o)) addChild(item);
    }
    state_ = State::Waiting;
    selectedItem_ = nullptr;
    return true;
}

void Menu::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addHandler(this, kHandlerPriority, true);
}

MenuItem* Menu::itemForTouch(Touch* touch) {
    const Point location = touch->getLocation();
    const Point local = convertToNodeSpace(location);
    const auto& items = children_->data();
    // Goes from last to first, so that of two overlapping items the later child gets the touch.
    // rect() is in the menu's space, hence local.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // An item squashed to nothing (scale 0) has no inside, even on its degenerate rectangle.
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local) &&
            item->convertToNodeSpace(location).isValid())
            return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch, Event*) {
    if (state_ != State::Waiting || !visible_ || !enabled_) return false;
    // visible_ covers this node alone, so a hidden ancestor has to be looked for.
    for (Node* p = parent_; p; p = p->getParent())
        if (!p->isVisible()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    state_ = State::Tracking;
    item->selected();
    if (soundEnabled_) ClickSound::play();
    return true;
}

void Menu::touchMoved(Touch* touch, Event*) {
    if (state_ == State::Tracking) followTouch(touch);
}

// No item under the finger leaves nothing selected, and sliding back onto one selects it again.
void Menu::followTouch(Touch* touch) {
    MenuItem* current = itemForTouch(touch);
    if (current == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = current;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::touchEnded(Touch* touch, Event*) {
    if (state_ != State::Tracking) return;
    followTouch(touch);  // the release point decides
    state_ = State::Waiting;
    MenuItem* item = selectedItem_;
    if (!item) return;
    // The callback run by activate() may remove the item from the menu.
    KeepAlive keep(item);
    // Comes before activate(), where a toggle switches to its next sub-item; afterwards the wrong
    // one would be unselected.
    item->unselected();
    item->activate();
}

void Menu::touchCancelled(Touch*, Event*) {
    if (state_ != State::Tracking) return;
    if (selectedItem_) selectedItem_->unselected();
    state_ = State::Waiting;
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Forget the child before it goes, or the next move would call a node that may be gone.
    if (child && child == selectedItem_) {
        selectedItem_ = nullptr;
        state_ = State::Waiting;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup) {
    selectedItem_ = nullptr;
    state_ = State::Waiting;
    Layer::removeAllChildrenWithCleanup(cleanup);
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starts at minus one padding because the loop adds one per child. Widths 100 and 50 with
    // padding 10 give 160: centres at -30 and 55, outer edges at -80 and 80. Positions are
    // centres, matching the middle anchor MenuItem sets.
    float total = -padding;
    for (Object* o : *children_) {
        auto* n = static_cast<Node*>(o);
        total += n->getContentSize().width * n->getScaleX() + padding;
    }
    float x = -total / 2;
    for (Object* o : *children_) {
        auto* n = static_cast<Node*>(o);
        const float w = n->getContentSize().width * n->getScaleX();
        n->setPosition(Point(x + w / 2, 0));
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float total = -padding;
    for (Object* o : *children_) {
        auto* n = static_cast<Node*>(o);
        total += n->getContentSize().height * n->getScaleY() + padding;
    }
    // Runs downward from the top, so the first child is highest: heights 40 and 20 with padding 10
    // give centres 15 and -25.
    float y = total / 2;
    for (Object* o : *children_) {
        auto* n = static_cast<Node*>(o);
        const float h = n->getContentSize().height * n->getScaleY();
        n->setPosition(Point(0, y - h / 2));
        y -= h + padding;
    }
}

}  // namespace engine
