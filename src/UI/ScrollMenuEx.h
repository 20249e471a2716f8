#pragma once

#include <cstdarg>

#include "engine/Dictionary.h"
#include "engine/Menu.h"
#include "engine/RefPtr.h"

namespace engine {
class Array;
class MenuItem;
class ScrollView;
}  // namespace engine

// A menu that works inside scroll views: a finger that starts on an item can still drag the list,
// and the item fires only on a tap. Each touch is first offered to the scroll views the menu sits
// in (nearest first); the outermost one that accepts is kept for that touch and gets its moves,
// its end and its cancel. A nearer one that accepted before it is handed the cancel at once, so
// that it does not hold the touch for good (a scroll view that holds a touch it never sees end
// takes every later one as a second finger, and from the third on none at all). The first move
// removes the highlight; on release the item fires when the last move's horizontal travel from the
// start stayed within the threshold (vertical travel does not count), before the scroll view sees
// the end. A touch on an item outside the visible area of its scroll views is refused, so an item
// scrolled out of view cannot be pressed; the scroll view it went to keeps it (the dispatcher
// hands it the rest), and so does the entry until a later touch of that id. The menu forgets
// every entry when it leaves the screen: an entry holds its scroll view, an ancestor that holds
// the menu, so a kept one would keep both alive for good.
class ScrollMenuEx : public engine::Menu {
public:
    static ScrollMenuEx* create(float moveThreshold);
    // Items up to the first null.
    static ScrollMenuEx* create(float moveThreshold, engine::MenuItem* item, ...);
    static ScrollMenuEx* create(float moveThreshold, engine::Array* items);
    static ScrollMenuEx* createWithItem(float moveThreshold, engine::MenuItem* item);

    using engine::Menu::init;
    using engine::Menu::initWithArray;
    virtual bool init(float moveThreshold);
    virtual bool initWithItems(float moveThreshold, engine::MenuItem* item, ...);
    virtual bool initWithArray(float moveThreshold, engine::Array* items);

    // Whether the touch lies in the visible area of any scroll view the menu sits in.
    bool checkIfTouchIsInsideScrollView(engine::Touch* touch);
    // The node's ancestors, its parent first and the root last (autoreleased).
    static engine::Array* getAllParent(engine::Node* node);

    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
    void touchCancelled(engine::Touch* touch, engine::Event* event) override;
    void onExit() override;

    float getMoveThreshold() const { return moveThreshold_; }
    float getMoveDistanceX() const { return moveDistanceX_; }

private:
    bool initWithItemList(float moveThreshold, engine::MenuItem* first, va_list rest);
    // The scroll view kept for the touch, or null.
    engine::ScrollView* scrollViewFor(engine::Touch* touch) const;
    void forgetTouch(engine::Touch* touch);

    float moveDistanceX_ = 0;
    engine::Point touchBeganPoint_;
    engine::Point touchMovedPoint_;
    float moveThreshold_ = 0;
    engine::RefPtr<engine::Dictionary> scrollViewsByTouch_;  // "%ld" touch id -> the scroll view kept
};
