// Scroll view drags, bounce and limits on the manual clock; the table view's cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTest.h"
#include "engine/ScrollView.h"
#include "engine/TableView.h"

namespace {

using namespace engine;
using engine::testing::advance;
using engine::testing::drag;
using engine::testing::tap;
using engine::testing::touchDown;
using engine::testing::touchMove;
using engine::testing::touchUp;

// Each test makes its own view through makeView, so direction and bounce are chosen in the test
// itself. With its lower-left corner at (100, 100), the view covers x 100 to 300 and y 100 to 200
// on screen, and the touch points below are picked from that area.
class ScrollViewTest : public WidgetTest {
protected:
    // A 200 x 100 view at (100, 100) over 600 x 300 of content.
    ScrollView* makeView(ScrollDirection direction, bool bounce) {
        ScrollView* view = ScrollView::create(Size(200, 100));
        view->setContainerSize(Size(600, 300));
        view->setDirection(direction);
        view->setBounceable(bounce);
        view->setPosition(Point(100, 100));
        scene->addChild(view);
        return view;
    }
};

TEST_F(ScrollViewTest, GeometryAndLimits) {
    ScrollView* view = makeView(ScrollDirection::Both, true);
    EXPECT_EQ(Size(200, 100), view->getContentSize());
    EXPECT_TRUE(view->isIgnoreAnchorPointForPosition());
    // The lower limit is view size minus content size: 200 - 600 = -400 across and 100 - 300 =
    // -200 up. At offset 0 the view shows the lower-left corner of the content, and at the minimum
    // it shows the upper-right one.
    EXPECT_EQ(Point(-400, -200), view->minContainerOffset());
    EXPECT_EQ(Point(0, 0), view->maxContainerOffset());
    Node* child = Node::create();
    view->addChild(child);
    // Children added to the view land in its container, which is what makes them move with the
    // offset.
    EXPECT_EQ(view->getContainer(), child->getParent());
    EXPECT_EQ(0, Director::getInstance()->getTouchDispatcher()->getPriority(view));
}

// The offset starts at its maximum, 0, so the last three rows move left and down, where a view
// without bounce still has room. From (200, 150) to (150, 120) the finger travels (-50, -30), and
// each direction keeps only its own part of that.
TEST_F(ScrollViewTest, DragsFollowTheAllowedAxisPastTheThresholdOnly) {
    struct Case {
        const char* name;
        ScrollDirection direction;
        Point to;  // from (200, 150)
        Point offset;
    } cases[] = {
        {"under the threshold", ScrollDirection::Both, Point(205, 150), Point(0, 0)},
        {"horizontal only", ScrollDirection::Horizontal, Point(150, 120), Point(-50, 0)},
        {"vertical only", ScrollDirection::Vertical, Point(150, 120), Point(0, -30)},
        {"both axes", ScrollDirection::Both, Point(150, 120), Point(-50, -30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view of the previous case covers the same area, so it has to leave the scene before
        // the next one is touched.
        scene->removeAllChildren();
        ScrollView* view = makeView(c.direction, false);
        touchDown(Point(200, 150));
        // A finger that is down counts as dragging before it has moved; the threshold only holds
        // back the offset.
        EXPECT_TRUE(view->isDragging());
        touchMove(c.to);
        EXPECT_EQ(c.offset, view->getContentOffset());
        touchUp(c.to);
        advance(3);  // coasting and settling end
        EXPECT_FALSE(view->isScrolling());
    }
}

TEST_F(ScrollViewTest, ARepeatedMoveIsZeroAndDuplicateBeginsAndEndsAreHarmless) {
    ScrollView* view = makeView(ScrollDirection::Horizontal, false);
    // The handlers are called directly instead of through the dispatcher, because the test has to
    // deliver the same begin, move and end twice.
    Touch* touch = Touch::create(5, Point(250, 150));
    ASSERT_TRUE(view->touchBegan(touch, nullptr));
    EXPECT_TRUE(view->touchBegan(touch, nullptr));  // delivered twice (a menu forwards it too)
    EXPECT_EQ(1u, view->getTouches()->count());
    touch->moveTo(Point(230, 150));
    view->touchMoved(touch, nullptr);
    // The touch has not moved since the last call, so this call must add nothing: the offset stays
    // at 230 - 250 = -20 instead of doubling to -40.
    view->touchMoved(touch, nullptr);  // the same move again
    EXPECT_EQ(Point(-20, 0), view->getContentOffset());
    EXPECT_TRUE(view->isTouchMoved());
    view->touchEnded(touch, nullptr);
    EXPECT_EQ(0u, view->getTouches()->count());
    view->touchEnded(touch, nullptr);  // a second end finds nothing
    EXPECT_FALSE(view->isDragging());

    // A touch outside the visible area, and a third finger, are refused.
    EXPECT_FALSE(view->touchBegan(Touch::create(6, Point(50, 50)), nullptr));
    // The first touch has ended, so both places are free again. Touches 7 and 8 take them, and 9
    // is refused although it lies inside the view.
    ASSERT_TRUE(view->touchBegan(Touch::create(7, Point(150, 150)), nullptr));
    ASSERT_TRUE(view->touchBegan(Touch::create(8, Point(160, 150)), nullptr));
    EXPECT_FALSE(view->touchBegan(Touch::create(9, Point(170, 150)), nullptr));
    view->clearTouchState();
    EXPECT_EQ(0u, view->getTouches()->count());
}

TEST_F(ScrollViewTest, WithoutBounceTheContainerStopsAtTheLimits) {
    ScrollView* view = makeView(ScrollDirection::Horizontal, false);
    // Starting 10 points short of the limit makes the first move land exactly on it: -390 + (280 -
    // 290) = -400. The next move asks for 80 more and must change nothing, and neither may the
    // coasting after release.
    view->setContentOffset(Point(-390, 0));
    touchDown(Point(290, 150));
    touchMove(Point(280, 150));
    EXPECT_EQ(Point(-400, 0), view->getContentOffset());
    touchMove(Point(200, 150));
    EXPECT_EQ(Point(-400, 0), view->getContentOffset());
    touchUp(Point(200, 150));
    advance(2);
    EXPECT_EQ(Point(-400, 0), view->getContentOffset());

    view->setContentOffset(Point(0, 0));
    drag(Point(110, 150), Point(290, 150), 4);
    advance(2);
    EXPECT_EQ(Point(0, 0), view->getContentOffset());
    // A direct set is clamped on each axis separately, even on the axis that cannot be dragged:
    // -1000 becomes -400 and 50 becomes 0.
    view->setContentOffset(Point(-1000, 50));
    EXPECT_EQ(Point(-400, 0), view->getContentOffset());
}

TEST_F(ScrollViewTest, WithBounceTheContainerGoesPastAndComesBack) {
    ScrollView* view = makeView(ScrollDirection::Horizontal, true);
    touchDown(Point(110, 150));
    // Two moves of 90 points add up to 180 past the limit of 0, so the container follows the
    // finger one to one there, without damping.
    touchMove(Point(200, 150));
    touchMove(Point(290, 150));
    EXPECT_EQ(Point(180, 0), view->getContentOffset());
    touchUp(Point(290, 150));
    // One frame of coasting finds it past the limit; it then settles back in 0.15 s.
    advance(0.1);
    EXPECT_TRUE(view->isScrolling());
    EXPECT_GT(view->getContentOffset().x, 0);
    advance(0.2);
    EXPECT_FALSE(view->isScrolling());
    EXPECT_EQ(Point(0, 0), view->getContentOffset());
}

TEST_F(ScrollViewTest, CoastingDecaysAndAnimatedOffsetsTakeTheirTime) {
    // The delegate lives on the test's stack while the scene keeps the view until teardown, so the
    // test must detach it before returning.
    struct Seen : ScrollViewDelegate {
        int scrolls = 0;
        void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    } seen;
    ScrollView* view = makeView(ScrollDirection::Horizontal, false);
    view->setDelegate(&seen);
    touchDown(Point(290, 150));
    touchMove(Point(280, 150));
    touchMove(Point(270, 150));  // last velocity: 10 points per move
    EXPECT_EQ(Point(-20, 0), view->getContentOffset());
    touchUp(Point(270, 150));
    // Coasting first applies the full last velocity, -20 - 10 = -30, and then 0.95 of it, -30 -
    // 9.5 = -39.5.
    engine::testing::runFrames(1);
    EXPECT_FLOAT_EQ(-30, view->getContentOffset().x);
    engine::testing::runFrames(1);
    EXPECT_FLOAT_EQ(-39.5f, view->getContentOffset().x);
    advance(3);
    EXPECT_FALSE(view->isScrolling());
    // 10 (1 + 0.95 + 0.95^2 ...) stops by itself (below 1 point a frame), well inside the limits.
    const float rest = view->getContentOffset().x;
    // The whole series adds up to at most 10 / 0.05 = 200 points, so coasting from -20 cannot pass
    // -220 and the limit at -400 plays no part in the stop.
    EXPECT_LT(rest, -150);
    EXPECT_GT(rest, -400);

    const int before = seen.scrolls;
    view->setContentOffset(Point(-100, 0), true);
    // The animated move must be under way after 0.1 s and complete after 0.2 s. The offset rises
    // from rest, which is below -150, towards -100, so the two strict bounds mean it is in
    // between.
    advance(0.1);
    EXPECT_GT(view->getContentOffset().x, rest);
    EXPECT_LT(view->getContentOffset().x, -100);
    advance(0.1);
    EXPECT_EQ(Point(-100, 0), view->getContentOffset());
    // More than two calls show that the delegate hears about the steps of the animation and not
    // just its end.
    EXPECT_GT(seen.scrolls, before + 2);
    view->setDelegate(nullptr);
}

// --- Table view ---

struct Rows : Object, TableViewDataSource, TableViewDelegate {
    // Tests change this number first and then call reloadData, insertCellAtIndex or
    // removeCellAtIndex, so the table finds a data source that already agrees with the change.
    unsigned count = 20;
    // The first counter goes up on each request for a cell, recycled or new; the second only when
    // a recycled cell was available.
    unsigned made = 0, reused = 0;
    std::vector<unsigned> touched;
    Size cellSizeForTable(TableView*) override { return Size(200, 30); }
    unsigned numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) override {
        TableViewCell* cell = table->dequeueCell();
        if (cell)
            ++reused;
        else
            cell = TableViewCell::create();
        ++made;
        // The tag keeps the row number the cell was built for. The table's own index can change
        // later when rows are inserted or removed, so comparing the two tells a moved cell from a
        // rebuilt one.
        cell->setTag(static_cast<int>(idx));
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
};

class TableViewTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The reference from new belongs to the fixture and is given back in TearDown, after the
        // table has let go of both of its pointers to this object.
        rows = new Rows();
        // 200 x 100 at (100, 100): three and a third rows of 30 are visible.
        table = TableView::create(rows, Size(200, 100));
        table->setDelegate(rows);
        // The fill order is set before reloadData so that the first layout already runs from the
        // top.
        table->setVerticalFillOrder(TableViewVerticalFillOrder::TopDown);
        table->setPosition(Point(100, 100));
        scene->addChild(table);
        table->reloadData();
    }
    void TearDown() override {
        table->setDelegate(nullptr);
        table->setDataSource(nullptr);
        rows->release();
        WidgetTest::TearDown();
    }
    std::vector<unsigned> shownRows() const {
        std::vector<unsigned> out;
        for (Object* o : *table->getCellsInView()) out.push_back(static_cast<TableViewCell*>(o)->getIdx());
        return out;
    }
    Rows* rows = nullptr;
    TableView* table = nullptr;
};

TEST_F(TableViewTest, TopDownReloadShowsTheFirstRowsAtTheTop) {
    EXPECT_EQ(Size(200, 600), table->getContainerSize());
    // The y axis points up, so the top of the content shows at the minimum offset, 100 - 600 =
    // -500.
    EXPECT_EQ(table->minContainerOffset(), table->getContentOffset());
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3}), shownRows());
    // Row 0 sits at the top of the content, which is at the top of the view.
    TableViewCell* first = table->cellAtIndex(0);
    ASSERT_NE(nullptr, first);
    // Row 0 starts at 600 - 30 = 570. Its upper edge is at 600 in the content, which gives 600 -
    // 500 + 100 = 200 on screen, the top edge of the view.
    EXPECT_EQ(Point(0, 570), first->getPosition());
    EXPECT_FLOAT_EQ(200, first->convertToWorldSpace(Point(0, 30)).y);
    EXPECT_EQ(nullptr, table->cellAtIndex(10));
}

TEST_F(TableViewTest, ScrollingRecyclesCellsAndTheDataSourceReusesThem) {
    // Adding positive y to the offset shows later rows.
    table->setContentOffset(table->getContentOffset() + Point(0, 90));
    // The offset is now -410, so the view covers content y 410 to 510, from row 3 (480 to 510)
    // down to a part of row 6 (390 to 420).
    EXPECT_EQ((std::vector<unsigned>{3, 4, 5, 6}), shownRows());
    EXPECT_EQ(3u, rows->reused);  // rows 4, 5 and 6 took the cells of rows 0, 1 and 2
    EXPECT_EQ(0u, table->getRecycledCount());
    table->setContentOffset(table->getContentOffset() + Point(0, 400));
    EXPECT_EQ((std::vector<unsigned>{16, 17, 18, 19}), shownRows());

    rows->count = 2;
    table->reloadData();
    EXPECT_EQ((std::vector<unsigned>{0, 1}), shownRows());
    // Two rows are 60 high in a view of 100, so the offset becomes 100 - 60 = 40. Of the four
    // cells that were showing, two are used again and two wait in the pool.
    EXPECT_EQ(Point(0, 40), table->getContentOffset());  // short content stays at the top
    EXPECT_EQ(2u, table->getRecycledCount());
    EXPECT_NE(nullptr, table->dequeueCell());
    EXPECT_EQ(1u, table->getRecycledCount());
}

TEST_F(TableViewTest, UpdatesInsertsAndRemovals) {
    const unsigned before = rows->made;
    table->updateCellAtIndex(1);
    EXPECT_EQ(before + 1, rows->made);
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3}), shownRows());

    // A row inserted at the top pushes the content up: the view now shows rows 1 to 4, and the
    // old row 0 is row 1.
    rows->count = 21;
    table->insertCellAtIndex(0);
    // The content grew to 630 while the offset stayed at -500, so the new row 0 (600 to 630) lies
    // just above the visible part.
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3, 4}), shownRows());
    // The tag is still 0 although the index is now 1: the cell was moved, not requested again.
    EXPECT_EQ(0, table->cellAtIndex(1)->getTag());
    rows->count = 20;
    table->removeCellAtIndex(0);
    EXPECT_EQ(0, table->cellAtIndex(0)->getTag());
}

TEST_F(TableViewTest, ATapTouchesTheCellAndADragDoesNot) {
    tap(Point(150, 185));  // row 0 (y 170..200 on screen)
    tap(Point(150, 135));  // row 2 (y 110..140)
    EXPECT_EQ((std::vector<unsigned>{0, 2}), rows->touched);
    // The finger goes down on a row and comes up inside the view, but 45 points of travel make it
    // a scroll, so no cell is reported.
    drag(Point(150, 135), Point(150, 180), 4);
    EXPECT_EQ(2u, rows->touched.size());
    tap(Point(150, 50));  // outside the view
    EXPECT_EQ(2u, rows->touched.size());
}

}  // namespace
