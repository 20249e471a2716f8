/*
 * Lays the items out one spacing apart in a menu as wide as the whole strip, and shows one by
 * sliding that menu left by whole spacings. The current item's index is the state the rest
 * follows: a release changes it by at most one, and the selected dot and the slide's target are
 * then worked out from it. Setting up builds the container and the dots first, hands both to
 * setContainer, and only then stores the count and spacing that placing the start item needs.
 * During a drag touchBegan resets the travel, touchMoved measures it and touchEnded decides by it.
 */
#include "UI/ScrollMenu.h"

#include "App/Create.h"

#include <algorithm>
#include <cmath>

#include "UI/RadioMenu.h"
#include "UI/ScrollMenuEx.h"
#include "engine/Actions.h"
#include "engine/Array.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"

using engine::Point;
using engine::Size;

namespace {

Size windowSize() { return engine::Director::getInstance()->getWinSize(); }

}  // namespace

ScrollMenu* ScrollMenu::create(engine::Array* items, float moveThreshold, float itemSpacing, float itemY,
                               const char* dotFrame, const char* selectedDotFrame, float dotSpacing, float dotY,
                               int startItem) {
    return created(new ScrollMenu(), [&](ScrollMenu* menu) {
        return menu->initWithViewSize(items, moveThreshold, itemSpacing, itemY, dotFrame, selectedDotFrame, dotSpacing,
                                      dotY, startItem);
    });
}

bool ScrollMenu::initWithViewSize(engine::Array* items, float moveThreshold, float itemSpacing, float itemY,
                                  const char* dotFrame, const char* selectedDotFrame, float dotSpacing, float dotY,
                                  int startItem) {
    if (!items) return false;
    const Size win = windowSize();
    if (!ScrollView::initWithViewSize(win, nullptr)) return false;
    engine::Menu* container = constructContainer(moveThreshold, items, itemSpacing, itemY);
    if (!container) return false;
    container->enableSound(false);
    const int count = static_cast<int>(items->count());
    // May be null, when a frame name is null for instance; the strip then works without dots.
    RadioMenu* dots = constructPageIndicators(dotFrame, selectedDotFrame, dotSpacing, dotY, count);

    setBounceable(true);
    setDirection(engine::ScrollDirection::Horizontal);
    setPosition(Point());
    setContentOffset(Point(), false);
    setContainer(container, dots);

    // Stored before startAtItemNum, which clamps to the count and multiplies by the spacing. With
    // the count still 0, any start item would become item 0. The call also runs the beginAtItem
    // hook, so a subclass hears it before create returns.
    numItems_ = count;
    itemSpacing_ = itemSpacing;
    moveThreshold_ = moveThreshold;
    startAtItemNum(startItem);
    return true;
}

engine::Menu* ScrollMenu::constructContainer(float moveThreshold, engine::Array* items, float itemSpacing,
                                             float itemY) {
    if (!items) return nullptr;
    ScrollMenuEx* menu = ScrollMenuEx::create(moveThreshold);
    if (!menu) return nullptr;
    const Size win = windowSize();
    const int count = static_cast<int>(items->count());
    for (int n = 0; n < count; ++n) {
        auto* item = dynamic_cast<engine::Node*>(items->objectAtIndex(static_cast<unsigned>(n)));
        if (!item) continue;
        // With a window 480 wide and a spacing of 200, items 0, 1 and 2 sit at x = 240, 440 and
        // 640. Moving the container to -200 brings item 1 to the middle, 240.
        item->setPosition(Point(win.width / 2 + static_cast<float>(n) * itemSpacing, itemY));
        // The tag comes from the index in the array, so an entry skipped above leaves a gap: its
        // place stays empty and itemAt gives null for it, while the later items keep their
        // numbers.
        menu->addChild(item, count - n, kItemTagBase + n);
    }
    menu->setAnchorPoint(Point());
    menu->setPosition(Point());
    // One window plus a spacing for each step between items: 480 + 200 x 2 = 880 for three items,
    // so with the last one centred (container at -400) the right edge meets the window's. The max
    // keeps an empty list at one window's width.
    menu->setContentSize(Size(win.width + itemSpacing * static_cast<float>(std::max(0, count - 1)), win.height));
    return menu;
}

RadioMenu* ScrollMenu::constructPageIndicators(const char* dotFrame, const char* selectedDotFrame, float dotSpacing,
                                               float dotY, int count) {
    if (!dotFrame || !selectedDotFrame) return nullptr;
    RadioMenu* dots = RadioMenu::create();
    if (!dots) return nullptr;
    const Size win = windowSize();
    const float first = win.width / 2 - static_cast<float>(count) * dotSpacing / 2 + dotSpacing;
    for (int i = 0; i < count; ++i) {
        engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(dotFrame);
        engine::Sprite* selected = engine::Sprite::createWithSpriteFrameName(selectedDotFrame);
        if (!normal || !selected) continue;
        engine::MenuItemSprite* dot = engine::MenuItemSprite::create(normal, selected);
        if (!dot) continue;
        // The dot takes the selected image's size, and both images are centred in it, so the dot
        // does not jump when the two frames differ in size.
        dot->setContentSize(selected->getContentSize());
        // Centred on the dot.
        for (engine::Node* image : {static_cast<engine::Node*>(normal), static_cast<engine::Node*>(selected)}) {
            image->setAnchorPoint(Point(0.5f, 0.5f));
            image->setPosition(Point(dot->getContentSize().width / 2, dot->getContentSize().height / 2));
        }
        dot->setPosition(Point(first + static_cast<float>(i) * dotSpacing, dotY));
        dots->addChild(dot, 0, kDotTagBase + i);
    }
    dots->setAnchorPoint(Point());
    dots->setPosition(Point());
    dots->setContentSize(win);
    return dots;
}

// Replaces the container and the dots together. A null container only clears: the other children
// and the dots go, and the old container stays.
void ScrollMenu::setContainer(engine::Node* container, RadioMenu* dots) {
    // Everything but the scrolling container goes; the container is replaced below.
    const engine::RefPtr<engine::Array> children = engine::Array::createWithArray(getChildren());
    // Goes through a copy of the child list, because removing from the live list while indexing it
    // would skip the child after each one removed. The new container is spared too, in case it is
    // already a child.
    for (unsigned i = 0; i < children->count(); ++i) {
        auto* child = static_cast<engine::Node*>(children->objectAtIndex(i));
        if (child != container_ && child != container) Node::removeChild(child, true);
    }
    // The old dots were removed with the other children, so the pointer must not outlive them.
    pageIndicators_ = nullptr;
    if (!container) return;
    if (dots) {
        pageIndicators_ = dots;
        dots->setTouchEnabled(false);
        Node::addChild(dots, 0, dots->getTag());
    }
    ScrollView::setContainer(container);
    setViewSize(viewSize_);
}

engine::MenuItemSprite* ScrollMenu::itemAt(int n) const {
    // Null without a container, for a tag nobody has, or for a node that is not a MenuItemSprite.
    // The hooks get this result unchecked, so a subclass must be ready for a null item.
    return container_ ? dynamic_cast<engine::MenuItemSprite*>(container_->getChildByTag(kItemTagBase + n)) : nullptr;
}

engine::MenuItemSprite* ScrollMenu::getCurrentItem() const { return itemAt(currentItem_); }

Point ScrollMenu::getPositionOfCurrentItem() const {
    return Point(-itemSpacing_ * static_cast<float>(currentItem_), 0);
}

void ScrollMenu::startAtItemNum(int n) {
    // With 5 items, 9 becomes 4 and -1 becomes 0. The max comes last so that an empty strip, whose
    // upper bound is -1, still ends at 0.
    currentItem_ = std::max(0, std::min(n, numItems_ - 1));
    if (pageIndicators_) pageIndicators_->setSelectedRadioItemByTag(kDotTagBase + currentItem_);
    if (container_) {
        // A slide still running would go on moving the container away from the position set next.
        container_->stopActionByTag(kSnapActionTag);
        container_->setPosition(getPositionOfCurrentItem());
    }
    beginAtItem(getCurrentItem());
}

// Slides to whatever currentItem_ already says; callers change the index first. The dot switches
// at the start of the slide, not at its end.
void ScrollMenu::moveToCurrentItem() {
    if (pageIndicators_) pageIndicators_->setSelectedRadioItemByTag(kDotTagBase + currentItem_);
    if (!container_) return;
    // Two slides at once would pull the container to different places. The stopped sequence never
    // reaches its callback, so stoppedAtItem is heard only for a slide that runs to its end.
    container_->stopActionByTag(kSnapActionTag);
    engine::Action* snap =
        engine::Sequence::create(engine::MoveTo::create(kSnapDuration, getPositionOfCurrentItem()),
                                 engine::CallFunc::create(this, engine::handler(&ScrollMenu::snapFinished)), nullptr);
    snap->setTag(kSnapActionTag);
    container_->runAction(snap);
}

void ScrollMenu::snapFinished() { stoppedAtItem(container_, getCurrentItem()); }

void ScrollMenu::addChild(engine::Node* child, int zOrder, int tag) { Node::addChild(child, zOrder, tag); }

bool ScrollMenu::touchBegan(engine::Touch* touch, engine::Event* event) {
    const bool taken = ScrollView::touchBegan(touch, event);
    if (isVisible()) {
        // Measured in the scroll menu's own space, which stays put while the container moves, so
        // the travel is the finger's. This also runs for a touch the scroll view refuses and for a
        // second finger, which restarts the measurement.
        touchBeganPoint_ = convertTouchToNodeSpace(touch);
        touchMovedPoint_ = touchBeganPoint_;
        moveDistanceX_ = 0;
        firstMove_ = true;
    }
    return taken;
}

void ScrollMenu::touchMoved(engine::Touch* touch, engine::Event* event) {
    ScrollView::touchMoved(touch, event);
    if (!isVisible()) return;
    // The slide is stopped here only once the finger moves.
    if (firstMove_) {
        if (container_) container_->stopActionByTag(kSnapActionTag);
        beginToScroll(getCurrentItem());
        firstMove_ = false;
    }
    touchMovedPoint_ = convertTouchToNodeSpace(touch);
    moveDistanceX_ = touchMovedPoint_.x - touchBeganPoint_.x;
}

// Does not call the scroll view's own touchEnded, so the clearing of the touches and drag flags
// has to be done here.
void ScrollMenu::touchEnded(engine::Touch* touch, engine::Event*) {
    if (!isVisible()) return;
    if (touches_->containsObject(touch)) {
        if (touches_->count() == 1 && isTouchMoved()) {
            // With a threshold of 50, a travel of -51 goes to the next item and exactly -50
            // springs back. At either end of the strip the index stays, and the slide below
            // returns to the same item.
            if (std::fabs(moveDistanceX_) > moveThreshold_) {
                if (moveDistanceX_ < 0 && currentItem_ < numItems_ - 1)
                    ++currentItem_;
                else if (moveDistanceX_ > 0 && currentItem_ > 0)
                    --currentItem_;
            }
            moveToCurrentItem();
        }
        // Drops the other fingers as well: when they lift later, they are no longer in the set and
        // cannot turn another page.
        touches_->removeAllObjects();
    }
    if (touches_->count() == 0) {
        dragging_ = false;
        touchMoved_ = false;
    }
}
