// The scroll-aware menu and the click sound of menus and control buttons.
#include <string>
#include <vector>

#include "Data/User.h"
#include "UI/ScrollMenuEx.h"
#include "UiTestSupport.h"
#include "engine/Menu.h"
#include "engine/RefPtr.h"
#include "engine/ScrollView.h"
#include "engine/Touch.h"

namespace {

using engine::Point;
using engine::Size;
using engine::testing::advance;
using engine::testing::drag;
using engine::testing::runFrames;
using engine::testing::tap;
using engine::testing::touchDown;
using engine::testing::touchMove;
using engine::testing::touchUp;
using uitest::Clicks;
using uitest::UiTest;

// A scroll view that writes what it is handed into a shared log, and counts its ends.
class SpyScrollView : public engine::ScrollView {
public:
    static inline int destroyed = 0;
    ~SpyScrollView() override { ++destroyed; }
    static SpyScrollView* create(const Size& size, std::vector<std::string>* log, const std::string& name) {
        auto* view = new SpyScrollView();
        view->initWithViewSize(size);
        view->autorelease();
        view->log_ = log;
        view->name_ = name;
        return view;
    }
    bool touchBegan(engine::Touch* touch, engine::Event* event) override {
        const bool taken = ScrollView::touchBegan(touch, event);
        if (taken) log_->push_back(name_ + " began");
        return taken;
    }
    void touchMoved(engine::Touch* touch, engine::Event* event) override {
        log_->push_back(name_ + " moved");
        ScrollView::touchMoved(touch, event);
    }
    void touchEnded(engine::Touch* touch, engine::Event* event) override {
        log_->push_back(name_ + " ended");
        ScrollView::touchEnded(touch, event);
    }
    void touchCancelled(engine::Touch* touch, engine::Event* event) override {
        log_->push_back(name_ + " cancelled");
        ScrollView::touchCancelled(touch, event);
    }

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

// A 200 x 100 scroll view with its corner at (100, 100) and a menu at its origin with one item
// at (50, 50): the item's centre is at (150, 150) on screen.
class ScrollMenuExTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        view = SpyScrollView::create(Size(200, 100), &clicks.log, "view");
        view->setContainerSize(Size(400, 100));
        view->setPosition(Point(100, 100));
        view->setContentOffset(Point(0, 0));
        scene->addChild(view);
        menu = ScrollMenuEx::create(10, uitest::item(clicks), nullptr);
        menu->setPosition(Point(0, 0));
        item = static_cast<engine::MenuItem*>(menu->getChildren()->objectAtIndex(0));
        item->setPosition(Point(50, 50));
        view->addChild(menu);
        runFrames(1);
        at = uitest::onScreen(item);
        effectsPlayed("Audio/Effects/buttonPress");
    }

    Clicks clicks;
    SpyScrollView* view = nullptr;
    ScrollMenuEx* menu = nullptr;
    engine::MenuItem* item = nullptr;
    Point at;
};

TEST_F(ScrollMenuExTest, OnlyTheLastMovesHorizontalTravelDecides) {
    ASSERT_EQ(at, Point(150, 150));
    struct Case {
        const char* what;
        std::vector<Point> moves;  // offsets from the start
        bool fires;
    };
    const Case cases[] = {
        {"a tap", {}, true},
        {"exactly the threshold", {Point(10, 0)}, true},
        {"exactly the threshold to the left", {Point(-10, 0)}, true},
        {"one point over", {Point(11, 0)}, false},
        {"out and back within", {Point(40, 0), Point(5, 0)}, true},
        {"purely vertical", {Point(0, 30), Point(0, 45)}, true},
        {"back within but then out", {Point(5, 0), Point(30, 0)}, false},
    };
    for (const Case& c : cases) {
        view->setContentOffset(Point(0, 0));
        runFrames(1);
        clicks.log.clear();
        touchDown(at);
        for (const Point& move : c.moves) touchMove(at + move);
        touchUp(at + (c.moves.empty() ? Point() : c.moves.back()));
        runFrames(30);
        EXPECT_EQ(clicks.count("item"), c.fires ? 1 : 0) << c.what;
    }
}

TEST_F(ScrollMenuExTest, TheHighlightGoesAtTheFirstMoveAndTheItemFiresBeforeTheViewSeesTheEnd) {
    touchDown(at);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(menu->getState(), engine::Menu::State::Tracking);
    touchMove(at + Point(1, 0));
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(menu->getState(), engine::Menu::State::Waiting);
    touchUp(at + Point(1, 0));
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"view began", "view moved", "item", "view ended"}));
}

TEST_F(ScrollMenuExTest, AnItemOutsideTheVisibleAreaIsNotClaimedAndSilent) {
    item->setPosition(Point(250, 50));  // at (350, 150): beyond the view's right edge at 300
    runFrames(1);
    const Point outside = uitest::onScreen(item);
    ASSERT_EQ(outside, Point(350, 150));
    tap(outside);
    EXPECT_EQ(clicks.count("item"), 0);
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 0);

    // Scrolled into view, it can be pressed.
    view->setContentOffset(Point(-100, 0));
    runFrames(1);
    tap(uitest::onScreen(item));
    EXPECT_EQ(clicks.count("item"), 1);
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 1);
}

TEST_F(ScrollMenuExTest, TheClickSoundsAtBeganEvenForADragAndNotWhenSwitchedOff) {
    drag(at, at + Point(60, 0), 6);
    EXPECT_EQ(clicks.count("item"), 0);
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 1);

    menu->enableSound(false);
    runFrames(30);
    tap(at);
    EXPECT_EQ(clicks.count("item"), 1);
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 0);

    menu->enableSound(true);
    User::getCurrentUser()->setEffectsOff(true);
    tap(at);
    EXPECT_EQ(clicks.count("item"), 2);
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 0);
}

// outer (the whole window) > inner (200 x 100 at (100, 100)) > menu.
class NestedScrollMenuExTest : public ScrollMenuExTest {
protected:
    void SetUp() override {
        ScrollMenuExTest::SetUp();
        outer = SpyScrollView::create(Size(480, 320), &clicks.log, "outer");
        engine::RefPtr<engine::Node> heldView(view);
        view->removeFromParentAndCleanup(false);
        outer->addChild(view);
        scene->addChild(outer);
        runFrames(1);
        clicks.log.clear();
    }
    SpyScrollView* outer = nullptr;
};

TEST_F(NestedScrollMenuExTest, TheOutermostScrollViewThatAcceptedKeepsTheTouch) {
    touchDown(at);
    touchMove(at + Point(2, 0));
    touchUp(at + Point(2, 0));
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"view began", "outer began", "view cancelled", "outer moved",
                                                    "item", "outer ended"}));

    clicks.log.clear();
    touchDown(at, 2);
    engine::testing::touchCancel(at, 2);
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"view began", "outer began", "view cancelled", "outer cancelled"}));
    EXPECT_FALSE(item->isSelected());

    // Only the inner view accepts: it keeps the touch.
    outer->setTouchEnabled(false);
    clicks.log.clear();
    touchDown(at, 3);
    touchMove(at + Point(2, 0), 3);
    touchUp(at + Point(2, 0), 3);
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"view began", "view moved", "item", "view ended"}));
}

// The inner view lets go of a touch the outer one took: one that held it would take the next
// touch as a second finger and not scroll for it (and refuse every touch from the third on).
TEST_F(NestedScrollMenuExTest, TheInnerListStillScrollsAfterTapsTheOuterOneKept) {
    for (long id = 1; id <= 2; ++id) tap(at, id);
    EXPECT_EQ(clicks.count("item"), 2);
    // A drag beside the item, on the inner list alone (the outer one held still).
    outer->setTouchEnabled(false);
    const Point empty(280, 120);
    ASSERT_EQ(view->getContentOffset(), Point(0, 0));
    drag(empty, empty + Point(-60, 0), 6, 3);
    EXPECT_LT(view->getContentOffset().x, -40) << "the inner list did not follow the drag";
}

// A touch the menu refuses (on the view, beside the item) leaves its entry until the menu leaves
// the screen; the entry holds the scroll view, which holds the menu.
TEST_F(ScrollMenuExTest, AScrollViewWithAMenuGoesAwayAfterATouchTheMenuRefused) {
    tap(Point(280, 120));
    EXPECT_EQ(clicks.count("item"), 0);
    // Offered by the menu, then again by the dispatcher once the menu refused it.
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"view began", "view began", "view ended"}));
    const int before = SpyScrollView::destroyed;
    view->removeFromParentAndCleanup(true);
    view = nullptr;
    engine::AutoreleasePool::current()->drain();
    EXPECT_EQ(SpyScrollView::destroyed, before + 1) << "the scroll view and its menu hold each other";
}

TEST_F(ScrollMenuExTest, AMenuInNoScrollViewWorksByTheSameRules) {
    Clicks own;
    ScrollMenuEx* plain = ScrollMenuEx::createWithItem(2, uitest::item(own));
    plain->setPosition(Point(400, 280));
    scene->addChild(plain);
    runFrames(1);
    const Point centre(400, 280);
    tap(centre);
    EXPECT_EQ(own.count("item"), 1);
    drag(centre, centre + Point(3, 0), 3);
    EXPECT_EQ(own.count("item"), 1);
    drag(centre, centre + Point(0, 15), 3);
    EXPECT_EQ(own.count("item"), 2);
    EXPECT_EQ(ScrollMenuEx::getAllParent(plain)->count(), 1u);
}

TEST_F(ScrollMenuExTest, ThePlainMenuAndTheControlButtonClickThroughTheGameManager) {
    Clicks own;
    engine::Menu* plain = engine::Menu::create(uitest::item(own), nullptr);
    plain->setPosition(Point(400, 40));
    scene->addChild(plain);
    runFrames(1);
    tap(Point(400, 40));
    EXPECT_EQ(own.count("item"), 1);
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 1);
    GameManager::getInstance()->setIsGameActive(false);
    tap(Point(400, 40));
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 0);
}

}  // namespace
