// The paged scroll menu, the batch menu item and the snap scroll views.
#include <string>
#include <vector>

#include "UI/MenuItemSpriteWithBatch.h"
#include "UI/RadioMenu.h"
#include "UI/ScrollMenu.h"
#include "UI/ScrollMenuEx.h"
#include "UI/SnapScrollView.h"
#include "UiTestSupport.h"
#include "engine/Array.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace {

using engine::Point;
using engine::Size;
using engine::testing::advance;
using engine::testing::drag;
using engine::testing::tap;
using engine::testing::touchDown;
using engine::testing::touchMove;
using engine::testing::touchUp;
using uitest::Clicks;
using uitest::UiTest;

// A scroll menu that writes its hooks into a log.
class LoggingScrollMenu : public ScrollMenu {
public:
    // Follows the engine's two-step creation: the object goes to the autorelease pool only once
    // its init has succeeded. A failed init deletes it by hand, because no pool or parent owns it
    // yet, and the caller gets null.
    static LoggingScrollMenu* create(engine::Array* items, int startItem) {
        auto* menu = new LoggingScrollMenu();
        if (!menu->initWithViewSize(items, 30, 200, 160, "smallCheck.png", "checkBox.png", 20, 20, startItem)) {
            delete menu;
            return nullptr;
        }
        menu->autorelease();
        return menu;
    }
    void beginToScroll(engine::MenuItemSprite* item) override { log.push_back("begin " + name(item)); }
    void stoppedAtItem(engine::Node* container, engine::MenuItemSprite* item) override {
        // The suffix " elsewhere" appears when the hook is handed a container other than the
        // menu's own. A plain "stopped 1" in an expected log therefore checks that argument as
        // well as the item.
        log.push_back("stopped " + name(item) + (container == getContainer() ? "" : " elsewhere"));
    }
    void beginAtItem(engine::MenuItemSprite* item) override { log.push_back("at " + name(item)); }
    // Turns an item back into its index through its tag: with items tagged from 200, tag 201 logs
    // as "1". A null item logs as "none" instead of being dereferenced.
    static std::string name(engine::MenuItemSprite* item) {
        return item ? std::to_string(item->getTag() - kItemTagBase) : "none";
    }
    // Tests compare the whole vector, so both the order of the hooks and the absence of extra
    // calls are checked.
    std::vector<std::string> log;
};

// Three 30 x 30 items, 200 apart at y = 160, a 30-point threshold, dots 20 apart at y = 20. The
// window is 480 x 320.
class ScrollMenuTest : public UiTest {
protected:
    // The base SetUp comes first because the scene used below belongs to it. The ASSERT on the
    // menu is fatal, so googletest skips the test body when creation fails and no test runs with a
    // null menu.
    void SetUp() override {
        UiTest::SetUp();
        items = engine::Array::create();
        for (int i = 0; i < 3; ++i)
            items->addObject(engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName("checkBox.png"),
                                                            engine::Sprite::createWithSpriteFrameName("checkBox.png"),
                                                            &clicks, engine::handler(&Clicks::onItem)));
        menu = LoggingScrollMenu::create(items, 0);
        ASSERT_NE(menu, nullptr);
        scene->addChild(menu);
        uitest::runFrames(1);
        // Drops whatever the menu reported while it was built and shown, so that each test's log
        // holds only what its own actions cause.
        menu->log.clear();
    }
    engine::Node* container() const { return menu->getContainer(); }
    // A drag along y = 250 (above the items), the finger lifted at the end; then the slide's time.
    void dragBy(float dx, float fromX = 300) {
        // The five-argument log checks need the finger to stay inside the 480-point window, which
        // is why long drags pass their own start: -400 from 450 ends at 50, and +100 from 100 ends
        // at 200. The wait of 0.5 s outlasts the 0.3 s slide.
        drag(Point(fromX, 250), Point(fromX + dx, 250), 5);
        advance(0.5);
    }

    // Declared before the items that hold its address as their target. Members are destroyed in
    // reverse order, so it outlives the array below.
    Clicks clicks;
    // The fixture holds its own reference, since create() hands back an autoreleased array and the
    // tests compare against its items after frames have run.
    engine::RefPtr<engine::Array> items;
    LoggingScrollMenu* menu = nullptr;
};

TEST_F(ScrollMenuTest, ItemsAndDotsAreLaidOutByIndex) {
    // The menu hands out its container as a plain node. The cast checks that it really is the
    // touch-aware strip before its sound and threshold settings are read.
    auto* strip = dynamic_cast<ScrollMenuEx*>(container());
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->soundEnabled());
    EXPECT_EQ(strip->getMoveThreshold(), 30);
    // The width is one window plus one item spacing for each item after the first: 480 + 2 * 200 =
    // 880. That is just enough for the last item to reach the middle of the window.
    EXPECT_EQ(strip->getContentSize(), Size(480 + 400, 320));
    EXPECT_EQ(menu->getViewSize(), Size(480, 320));
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        engine::Node* item = strip->getChildByTag(200 + n);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item, items->objectAtIndex(static_cast<unsigned>(n)));
        // Item 0 starts at the window's centre, x = 240, and item 2 at 640. Moving the strip by
        // -200 * index therefore centres that item, which gives the -200 and -400 positions the
        // other tests expect.
        EXPECT_EQ(item->getPosition(), Point(240 + 200.0f * n, 160));
        // Earlier items lie above later ones: the three get z-orders 3, 2 and 1.
        EXPECT_EQ(item->getZOrder(), 3 - n);
        engine::Node* dot = menu->getPageIndicators()->getChildByTag(300 + n);
        ASSERT_NE(dot, nullptr);
        // Half the row's 60 points is taken off the centre and one spacing added back, so the dots
        // stand at x = 230, 250 and 270.
        EXPECT_EQ(dot->getPosition(), Point(240 - 30 + 20 + 20.0f * n, 20));
        EXPECT_EQ(dot->getContentSize(), Size(30, 30));  // the selected image's
    }
    EXPECT_EQ(menu->getPageIndicators()->getParent(), menu);  // does not scroll
    EXPECT_FALSE(menu->getPageIndicators()->isRadioTouchEnabled());
    EXPECT_EQ(menu->getPageIndicators()->getSelectedRadioItem(), menu->getPageIndicators()->getChildByTag(300));
    EXPECT_TRUE(menu->isBounceable());
    EXPECT_EQ(menu->getDirection(), engine::ScrollDirection::Horizontal);
}

// The comparison with the threshold is strict. A move of 30 points keeps the page and a move of 31
// turns it.
TEST_F(ScrollMenuTest, ADragOfExactlyTheThresholdSpringsBackAndOneMoreTurnsOnePage) {
    dragBy(-30);
    EXPECT_EQ(menu->getCurrentItemIndex(), 0);
    EXPECT_EQ(container()->getPosition(), Point(0, 0));
    // A drag that springs back still makes the full pair of calls. The stop names the same item as
    // the start, so a listener can tell from the two that no page was turned.
    EXPECT_EQ(menu->log, (std::vector<std::string>{"begin 0", "stopped 0"}));

    menu->log.clear();
    dragBy(-31);
    EXPECT_EQ(menu->getCurrentItemIndex(), 1);
    EXPECT_EQ(container()->getPosition(), Point(-200, 0));
    EXPECT_EQ(menu->getCurrentItem(), items->objectAtIndex(1));
    EXPECT_EQ(menu->getPageIndicators()->getSelectedRadioItem(), menu->getPageIndicators()->getChildByTag(301));
    // The begin hook gets the item that was current when the drag started, and the stop hook the
    // one the strip came to rest on.
    EXPECT_EQ(menu->log, (std::vector<std::string>{"begin 0", "stopped 1"}));

    menu->log.clear();
    dragBy(-400, 450);  // however long, one page
    EXPECT_EQ(menu->getCurrentItemIndex(), 2);
    EXPECT_EQ(container()->getPosition(), Point(-400, 0));
    EXPECT_EQ(menu->log, (std::vector<std::string>{"begin 1", "stopped 2"}));
}

TEST_F(ScrollMenuTest, TheEndsSpringBackAndStillReportTheStop) {
    // 100 points is well over the threshold, but there is no item before the first, so the strip
    // returns to 0 and the index stays.
    dragBy(100, 100);
    EXPECT_EQ(menu->getCurrentItemIndex(), 0);
    EXPECT_EQ(container()->getPosition(), Point(0, 0));
    // Jumps to the last item without a drag. The jump reports through the "at" hook, so the log is
    // cleared before the drag that is being checked.
    menu->startAtItemNum(2);
    menu->log.clear();
    dragBy(-100);
    EXPECT_EQ(menu->getCurrentItemIndex(), 2);
    EXPECT_EQ(container()->getPosition(), Point(-400, 0));
    EXPECT_EQ(menu->log, (std::vector<std::string>{"begin 2", "stopped 2"}));
}

TEST_F(ScrollMenuTest, TheSlideTakesThreeTenthsOfASecond) {
    drag(Point(300, 250), Point(200, 250), 5);
    // Checks the slide from both sides: at 0.25 s it is still short of -200 and no stop has been
    // logged, and at 0.35 s it has arrived. The stop report belongs to the end of the slide, not
    // to the release of the finger.
    advance(0.25);
    EXPECT_GT(container()->getPositionX(), -200);
    EXPECT_EQ(menu->log, (std::vector<std::string>{"begin 0"}));
    advance(0.1);
    EXPECT_EQ(container()->getPosition(), Point(-200, 0));
    EXPECT_EQ(menu->log, (std::vector<std::string>{"begin 0", "stopped 1"}));
}

TEST_F(ScrollMenuTest, ADragStartedOnAnItemTurnsThePageWithoutFiringIt) {
    // The touch goes down on the item itself, so the strip has to take over a press the item could
    // have claimed. 80 points to the left is past the threshold and turns the page, while the
    // click log must stay empty.
    drag(uitest::onScreen(menu->getCurrentItem()), uitest::onScreen(menu->getCurrentItem()) + Point(-80, 0), 5);
    advance(0.5);
    EXPECT_EQ(menu->getCurrentItemIndex(), 1);
    EXPECT_TRUE(clicks.log.empty());
}

// The first tap lands on the item and the second on bare strip above it. Neither counts as a
// scroll, so there is not even a "begin" entry.
TEST_F(ScrollMenuTest, ATapFiresTheItemAndNeitherSnapsNorReportsAStop) {
    tap(uitest::onScreen(menu->getCurrentItem()));
    tap(Point(300, 250));
    advance(0.5);
    EXPECT_EQ(clicks.count("item"), 1);
    EXPECT_EQ(menu->getCurrentItemIndex(), 0);
    EXPECT_TRUE(menu->log.empty());
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 0);  // the strip's sound is off
}

TEST_F(ScrollMenuTest, ANewDragStopsARunningSlide) {
    drag(Point(300, 250), Point(200, 250), 5);
    // The first drag has set a slide towards -200 going, and 0.1 s is a third of its time. The
    // strip is thus caught part of the way there when the next finger lands.
    advance(0.1);
    const float during = container()->getPositionX();
    touchDown(Point(300, 250));
    touchMove(Point(290, 250));
    touchMove(Point(280, 250));
    // The finger stays down for longer than a whole slide would need. A slide that survived the
    // touch would have carried the strip to -200 by the end of this wait.
    advance(0.5);
    EXPECT_EQ(container()->getActionByTag(ScrollMenu::kSnapActionTag), nullptr);
    EXPECT_NE(container()->getPositionX(), -200);
    // The finger moved 20 points to the left, so the strip may follow by about that much. The
    // bound leaves another 10 points of slack.
    EXPECT_GT(container()->getPositionX(), during - 30);
    touchUp(Point(280, 250));
    advance(0.5);
    // The second drag covers only 20 points, below the threshold of 30, so the release goes home
    // to the current item. That is item 1, chosen by the first drag although its slide never
    // finished.
    EXPECT_EQ(container()->getPosition(), Point(-200, 0));
}

TEST_F(ScrollMenuTest, TheDotsFollowTheCurrentItemAndNeverTheFinger) {
    RadioMenu* dots = menu->getPageIndicators();
    // Tapping the third dot must change neither the selection nor the page, because touch is
    // switched off for the row. The dots only display the index that the menu sets.
    tap(uitest::onScreen(dots->getChildByTag(302)));
    EXPECT_EQ(dots->getSelectedRadioItem(), dots->getChildByTag(300));
    EXPECT_EQ(menu->getCurrentItemIndex(), 0);
    dragBy(-100);
    EXPECT_EQ(dots->getSelectedRadioItem(), dots->getChildByTag(301));
    // Selecting a new dot has to clear the old one as well. The lookup by tag returns a plain
    // node, hence the cast to ask for the selected state.
    EXPECT_FALSE(static_cast<engine::MenuItem*>(dots->getChildByTag(300))->isSelected());
}

// With three items the valid range is 0 to 2, so 7 becomes 2 and -3 becomes 0. The strip is in
// place as soon as the call returns, and the hook reports the clamped index, not the one asked
// for.
TEST_F(ScrollMenuTest, StartItemsOutsideTheRangeAreClamped) {
    menu->startAtItemNum(7);
    EXPECT_EQ(menu->getCurrentItemIndex(), 2);
    EXPECT_EQ(container()->getPosition(), Point(-400, 0));
    menu->startAtItemNum(-3);
    EXPECT_EQ(menu->getCurrentItemIndex(), 0);
    EXPECT_EQ(menu->log, (std::vector<std::string>{"at 2", "at 0"}));
    // A null item array fails the creation, and the caller gets null instead of an empty menu.
    EXPECT_EQ(ScrollMenu::create(nullptr, 30, 200, 160, "a", "b", 20, 20, 0), nullptr);
}

TEST_F(ScrollMenuTest, WithOneItemTheContentIsTheWindowAndEveryDragSpringsBack) {
    engine::Array* one = engine::Array::create();
    one->addObject(engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName("checkBox.png"), nullptr));
    LoggingScrollMenu* single = LoggingScrollMenu::create(one, 0);
    // The fixture's three-item menu leaves the scene first, so that the drag can reach only the
    // menu under test.
    scene->removeChild(menu);
    scene->addChild(single);
    EXPECT_EQ(single->getContainer()->getContentSize(), Size(480, 320));
    // 200 points is far past the threshold, yet item 0 is both the first and the last. The content
    // is 480 + 0 * 200 wide, and the strip must come back to 0.
    drag(Point(300, 250), Point(100, 250), 5);
    advance(0.5);
    EXPECT_EQ(single->getCurrentItemIndex(), 0);
    EXPECT_EQ(single->getContainer()->getPosition(), Point(0, 0));
}

// Four sprites of the common atlas, which all share its texture.
class BatchItemTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        normal = engine::Sprite::createWithSpriteFrameName("checkBox.png");
        selected = engine::Sprite::createWithSpriteFrameName("smallCheck.png");
        disabled = engine::Sprite::createWithSpriteFrameName("xpStar.png");
        // A batch node draws its children with a single texture, so it is created on the texture
        // of one of the sprites it is going to hold.
        batch = engine::SpriteBatchNode::createWithTexture(normal->getTexture());
        item = MenuItemSpriteWithBatch::create(batch, normal, selected, disabled);
        ASSERT_NE(item, nullptr);
    }
    engine::Sprite* normal = nullptr;
    engine::Sprite* selected = nullptr;
    engine::Sprite* disabled = nullptr;
    engine::SpriteBatchNode* batch = nullptr;
    MenuItemSpriteWithBatch* item = nullptr;
};

TEST_F(BatchItemTest, TheImagesLiveInTheBatchWithTagsOneTwoThree) {
    EXPECT_EQ(batch->getParent(), item);
    EXPECT_EQ(batch->getZOrder(), 1);
    EXPECT_EQ(batch->getChildrenCount(), 3u);
    // The tag is how an image's role is found inside the batch: 1 for normal, 2 for selected, 3
    // for disabled. A replacement has to take over the tag of the image it replaces.
    EXPECT_EQ(batch->getChildByTag(1), normal);
    EXPECT_EQ(batch->getChildByTag(2), selected);
    EXPECT_EQ(batch->getChildByTag(3), disabled);
    // With the anchor in the lower left corner an image's origin coincides with the item's, and
    // the item takes its size from the normal image.
    EXPECT_EQ(normal->getAnchorPoint(), Point(0, 0));
    EXPECT_EQ(item->getContentSize(), normal->getContentSize());
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(selected->isVisible());
    // All three images stay in the batch throughout, and a change of state only switches which one
    // is visible.
    item->selected();
    EXPECT_TRUE(selected->isVisible());
    EXPECT_FALSE(normal->isVisible());
    item->unselected();
    item->setEnabled(false);
    EXPECT_TRUE(disabled->isVisible());
}

TEST_F(BatchItemTest, ReplacingAnImageSwapsItInTheBatchAndRepeatsChangeNothing) {
    // Keeps the replaced sprite alive. Once the batch lets go of it, this reference allows its
    // parent to be read.
    engine::RefPtr<engine::Sprite> oldNormal = normal;
    engine::Sprite* bigger = engine::Sprite::createWithSpriteFrameName("coinBar.png");
    item->setNormalImage(bigger);
    EXPECT_EQ(batch->getChildByTag(1), bigger);
    EXPECT_EQ(oldNormal->getParent(), nullptr);
    EXPECT_EQ(item->getContentSize(), bigger->getContentSize());
    EXPECT_EQ(batch->getChildrenCount(), 3u);

    // The sprite already sits in the batch as the normal image, and a node can have only one
    // parent and one tag. Setting it again, or offering it for the other two roles, is ignored, so
    // the count stays 3 and the old images stay in place.
    item->setNormalImage(bigger);
    item->setSelectedImage(bigger);
    item->setDisabledImage(bigger);
    EXPECT_EQ(batch->getChildrenCount(), 3u);
    EXPECT_EQ(item->getSelectedImage(), selected);
    EXPECT_EQ(item->getDisabledImage(), disabled);
}

TEST_F(BatchItemTest, WithoutABatchOrANormalImageThereIsNoItem) {
    EXPECT_EQ(MenuItemSpriteWithBatch::create(nullptr, engine::Sprite::createWithSpriteFrameName("checkBox.png"),
                                              nullptr, nullptr),
              nullptr);
    // A fresh batch is used because the fixture's own already belongs to its item. The missing
    // normal image is then the reason for the refusal.
    engine::SpriteBatchNode* other = engine::SpriteBatchNode::createWithTexture(normal->getTexture());
    EXPECT_EQ(MenuItemSpriteWithBatch::create(other, nullptr, nullptr, nullptr), nullptr);
}

// A snap view that writes its hooks into a log.
class LoggingPages : public SnapScrollView_Pages {
public:
    // Builds plain layers as pages and fixes the threshold at 50. Zero pages makes an empty array,
    // which init refuses, so the result is null.
    static LoggingPages* create(int pages, float pageSize, int start, engine::ScrollDirection direction,
                                bool fast = false) {
        engine::Array* layers = engine::Array::create();
        for (int i = 0; i < pages; ++i) layers->addObject(engine::Layer::create());
        auto* view = new LoggingPages();
        if (!view->initWithPages(layers, pageSize, start, direction, 50, fast)) {
            delete view;
            return nullptr;
        }
        view->autorelease();
        return view;
    }
    using SnapScrollView_Pages::beginAtItem;
    using SnapScrollView_Pages::beginToScroll;
    using SnapScrollView_Pages::stoppedAtItem;
    // An override hides every other overload of the same name in the base. The using declarations
    // above keep those callable on this class.
    void beginToScroll(engine::Layer* page, int index) override { log.push_back("begin " + name(page, index)); }
    void stoppedAtItem(engine::Layer* page, int index) override { log.push_back("stopped " + name(page, index)); }
    void beginAtItem(engine::Layer* page, int index) override { log.push_back("at " + name(page, index)); }
    // Looks the page up again by its index and marks a mismatch or a null page. An expected entry
    // such as "stopped 1" thus proves that both hook arguments agree.
    std::string name(engine::Layer* page, int index) const {
        return std::to_string(index) + (page == getPage(index) && page ? "" : " (wrong page)");
    }
    std::vector<std::string> log;
};

class SnapScrollViewTest : public UiTest {
protected:
    // Returns null when creation failed, leaving the scene as it was. The log is not cleared here:
    // it already holds the "at" entry for the start page, so tests that count entries clear it
    // first.
    LoggingPages* show(int pages, float pageSize, int start, engine::ScrollDirection direction, bool fast = false) {
        LoggingPages* view = LoggingPages::create(pages, pageSize, start, direction, fast);
        if (view) scene->addChild(view);
        uitest::runFrames(1);
        return view;
    }
};

TEST_F(SnapScrollViewTest, HorizontalDragsAgainstTheThreshold) {
    LoggingPages* view = show(3, 480, 0, engine::ScrollDirection::Horizontal);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->log, (std::vector<std::string>{"at 0"}));
    EXPECT_TRUE(view->isBounceable());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->getPage(i)->getPosition(), Point(480.0f * i, 0));
    // The rows depend on their order, since each drag starts from the page the last one left. From
    // page 0 they give 0, 1, 2, 2, 2, 1, 0, 0, which covers both sides of the threshold in each
    // direction and a push past either end.
    const struct {
        float dx;
        int page;
    } drags[] = {{-50, 0}, {-51, 1}, {-300, 2}, {-300, 2}, {50, 2}, {51, 1}, {300, 0}, {300, 0}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.dx);
        view->log.clear();
        // Leftward drags start at 400 and rightward ones at 80, so that even 300 points stay
        // within the 480-point window: they end at 100 and 380.
        const float from = d.dx < 0 ? 400 : 80;
        drag(Point(from, 160), Point(from + d.dx, 160), 5);
        EXPECT_EQ(view->getMoveDelta(), d.dx);  // kept after the release
        advance(0.4);
        EXPECT_EQ(view->getCurrentPageIndex(), d.page);
        EXPECT_EQ(view->getContainer()->getPosition(), Point(-480.0f * d.page, 0));
        // Fatal, because the next line reads the second entry and would run off a shorter log.
        ASSERT_EQ(view->log.size(), 2u);
        EXPECT_EQ(view->log[1], "stopped " + std::to_string(d.page));
    }
}

TEST_F(SnapScrollViewTest, TheMoveDeltaDuringAndAfterATouch) {
    LoggingPages* view = show(3, 480, 1, engine::ScrollDirection::Horizontal);
    touchDown(Point(300, 160));
    EXPECT_EQ(view->getMoveDelta(), 0);
    touchMove(Point(280, 160));
    // Only the scrolling axis counts. The finger has gone from x = 300 to 260, which gives -40,
    // and its 10 points of vertical drift are left out.
    touchMove(Point(260, 170));
    EXPECT_EQ(view->getMoveDelta(), -40);
    touchUp(Point(260, 170));
    EXPECT_EQ(view->getMoveDelta(), -40);
    touchDown(Point(300, 160));
    // A new touch resets the delta to 0. Until then the value of the last drag stays readable,
    // even after the finger is lifted.
    EXPECT_EQ(view->getMoveDelta(), 0);
    touchUp(Point(300, 160));
}

TEST_F(SnapScrollViewTest, ATapNeitherSnapsNorReportsAStop) {
    LoggingPages* view = show(3, 480, 1, engine::ScrollDirection::Horizontal);
    view->log.clear();
    tap(Point(300, 160));
    advance(0.5);
    EXPECT_TRUE(view->log.empty());
    EXPECT_EQ(view->getContainer()->getPosition(), Point(-480, 0));
}

TEST_F(SnapScrollViewTest, TheFastSnapTakesTwoTenths) {
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast);
        LoggingPages* view = show(2, 480, 0, engine::ScrollDirection::Horizontal, fast);
        view->log.clear();
        drag(Point(400, 160), Point(300, 160), 5);
        // 0.21 s lies between the two slide times. The fast view has logged both its begin and its
        // stop by now, and the normal one only its begin. At 0.31 s both are done.
        advance(0.21);
        EXPECT_EQ(view->log.size(), fast ? 2u : 1u);
        advance(0.1);
        EXPECT_EQ(view->log.size(), 2u);
        // Clears the scene for the second round, so that the next view is alone in receiving the
        // drag.
        scene->removeChild(view);
    }
}

TEST_F(SnapScrollViewTest, VerticalPagesStackFromTheTopAndAnUpwardDragShowsTheNext) {
    LoggingPages* view = show(3, 320, 0, engine::ScrollDirection::Vertical);
    // The engine's y axis points up, so the first page gets the highest place: 640, 320 and 0. The
    // container starts at -640 to bring page 0 into the window, and rises by 320 for each page.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->getPage(i)->getPosition(), Point(0, 320.0f * (2 - i)));
    EXPECT_EQ(view->getContainer()->getPosition(), Point(0, 320 - 320 * 3));
    view->log.clear();
    drag(Point(240, 100), Point(240, 200), 5);
    // The finger went up by 100 and the delta is -100. The sign is turned for vertical views so
    // that a negative delta means the next page in both directions.
    EXPECT_EQ(view->getMoveDelta(), -100);
    advance(0.4);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(view->getContainer()->getPosition(), Point(0, -320));
    EXPECT_EQ(view->log, (std::vector<std::string>{"begin 0", "stopped 1"}));
    // With page 1 showing, pages 0 and 2 are out of view, and the list keeps them in page order.
    EXPECT_EQ(view->getNotInViewPages()->count(), 2u);
    EXPECT_EQ(view->getNotInViewPages()->objectAtIndex(1), view->getPage(2));
    EXPECT_EQ(view->getAllPages()->count(), 3u);
    EXPECT_EQ(view->getCurrentPage(), view->getPage(1));
    EXPECT_EQ(view->getPage(3), nullptr);
}

// Bounce is off for a single page, but a drag still runs the whole cycle of begin, slide and stop,
// so listeners get their pair of calls here too.
TEST_F(SnapScrollViewTest, OnePageHasNoBounceButStillSlidesHomeAfterAMove) {
    LoggingPages* view = show(1, 480, 0, engine::ScrollDirection::Horizontal);
    EXPECT_FALSE(view->isBounceable());
    view->log.clear();
    drag(Point(400, 160), Point(200, 160), 5);
    advance(0.4);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_EQ(view->getContainer()->getPosition(), Point(0, 0));
    EXPECT_EQ(view->log, (std::vector<std::string>{"begin 0", "stopped 0"}));
}

TEST_F(SnapScrollViewTest, StartPagesAreClampedAndBadArgumentsGiveNoView) {
    // Page 9 of 3 is clamped to index 2, which puts the container at -2 * 480 = -960. Later calls
    // to startAtPageNum are clamped in the same way.
    LoggingPages* view = show(3, 480, 9, engine::ScrollDirection::Horizontal);
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
    EXPECT_EQ(view->getContainer()->getPosition(), Point(-960, 0));
    view->startAtPageNum(-1);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_EQ(view->log, (std::vector<std::string>{"at 2", "at 0"}));

    EXPECT_EQ(LoggingPages::create(0, 480, 0, engine::ScrollDirection::Horizontal), nullptr);
    EXPECT_EQ(SnapScrollView_Pages::create(nullptr, 480, 0, engine::ScrollDirection::Horizontal, 50, false), nullptr);
    // Paging needs a single axis, so a view that scrolls in both directions is refused.
    EXPECT_EQ(LoggingPages::create(2, 480, 0, engine::ScrollDirection::Both), nullptr);
    EXPECT_EQ(SnapScrollView::create(nullptr, 480, 2, 0, engine::ScrollDirection::Horizontal, 50, false), nullptr);
}

}  // namespace
