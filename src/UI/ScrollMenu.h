#pragma once

#include "engine/ScrollView.h"

namespace engine {
class Array;
class Menu;
class MenuItemSprite;
}  // namespace engine

class RadioMenu;

// A full-screen, horizontally paged strip of menu items with a row of page dots. Item n sits at
// (W/2 + n x spacing, itemY) in a scroll-aware menu (tag 200 + n, z-order count - n, its click
// sound off); its dot (tag 300 + n) sits in a radio menu that takes no touches and does not
// scroll. A drag longer than the threshold turns one item on release, a shorter one springs
// back; the slide (0.3 s, action tag 100 on the container) ends with stoppedAtItem. A tap is
// the item menu's: the strip does not snap. Subclasses hear the three moments through the hooks.
class ScrollMenu : public engine::ScrollView {
public:
    static constexpr int kItemTagBase = 200;
    static constexpr int kDotTagBase = 300;
    static constexpr int kSnapActionTag = 100;
    static constexpr float kSnapDuration = 0.3f;

    static ScrollMenu* create(engine::Array* items, float moveThreshold, float itemSpacing, float itemY,
                              const char* dotFrame, const char* selectedDotFrame, float dotSpacing, float dotY,
                              int startItem);
    using engine::ScrollView::initWithViewSize;
    // False when `items` is null or the scroll view cannot be made.
    virtual bool initWithViewSize(engine::Array* items, float moveThreshold, float itemSpacing, float itemY,
                                  const char* dotFrame, const char* selectedDotFrame, float dotSpacing, float dotY,
                                  int startItem);

    // Hooks, empty here: a drag starts (on the item that was current), the strip comes to rest on
    // an item, the strip is set to an item.
    virtual void beginToScroll(engine::MenuItemSprite* item) { (void)item; }
    virtual void stoppedAtItem(engine::Node* container, engine::MenuItemSprite* item) {
        (void)container;
        (void)item;
    }
    virtual void beginAtItem(engine::MenuItemSprite* item) { (void)item; }

    engine::Menu* constructContainer(float moveThreshold, engine::Array* items, float itemSpacing, float itemY);
    // Null when either frame name is null. An item whose frame is missing is left out.
    RadioMenu* constructPageIndicators(const char* dotFrame, const char* selectedDotFrame, float dotSpacing, float dotY,
                                       int count);
    void setContainer(engine::Node* container, RadioMenu* dots);

    // Shows item n at once (an n outside the items is brought into range).
    void startAtItemNum(int n);
    void moveToCurrentItem();
    engine::MenuItemSprite* getCurrentItem() const;
    engine::Point getPositionOfCurrentItem() const;
    int getCurrentItemIndex() const { return currentItem_; }
    int getNumItems() const { return numItems_; }
    float getMoveDistanceX() const { return moveDistanceX_; }
    RadioMenu* getPageIndicators() const { return pageIndicators_; }

    // Onto the scroll menu itself, not into the scrolling container.
    using engine::ScrollView::addChild;
    void addChild(engine::Node* child, int zOrder, int tag) override;

    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;

private:
    engine::MenuItemSprite* itemAt(int n) const;
    void snapFinished();

    int numItems_ = 0;
    int currentItem_ = 0;
    float moveDistanceX_ = 0;
    engine::Point touchBeganPoint_;
    engine::Point touchMovedPoint_;
    RadioMenu* pageIndicators_ = nullptr;  // a child
    float itemSpacing_ = 0;
    float moveThreshold_ = 0;
    bool firstMove_ = false;
};
