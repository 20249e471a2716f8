// The kit's table rows and table views, and the on/off switch.
#include <set>
#include <string>
#include <vector>

#include "UI/ControlSwitch.h"
#include "UI/TableView.h"
#include "UiTestSupport.h"
#include "engine/Array.h"
#include "engine/Control.h"
#include "engine/Label.h"
#include "engine/RefPtr.h"
#include "engine/Texture.h"
#include "engine/Values.h"

namespace {

using engine::Point;
using engine::Size;
using engine::testing::advance;
using engine::testing::drag;
using engine::testing::tap;
using uitest::Clicks;
using uitest::onScreen;
using uitest::UiTest;

class SelectionWatcher : public SelectableTableDelegate {
public:
    void selectionChanged(SelectableTableView*) override { ++changes; }
    int changes = 0;
};

// The tests compare texture pointers, which works because the cache hands back the same texture
// for the same file.
engine::Texture* texture(const char* file) { return engine::TextureCache::getInstance()->addImage(file); }

// (306, 206) at (10, 10): a 300 x 200 table at (13, 13) with 4 rows in view, 10 rows, starting at
// row 8, row 2 highlighted.
class SelectableTableTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Three points of border on each side turn 306 x 206 at 10 into 300 x 200 at 13, and four
        // rows in view make each row 50 high.
        view = SelectableTableView::create(Size(306, 206), Point(10, 10), 4, 10, 8, 2, &watcher);
        ASSERT_NE(view, nullptr);
        scene->addChild(view);
        uitest::runFrames(1);
        effectsPlayed("Audio/Effects/buttonPress");
    }
    engine::TableView* table() const { return view->getTable(); }
    // Null when the row is scrolled out of view, as the table then has no cell for it.
    SelectableTableRow* row(int index) const {
        return dynamic_cast<SelectableTableRow*>(table()->cellAtIndex(static_cast<unsigned>(index)));
    }
    std::set<int> rowsInView() const {
        std::set<int> rows;
        for (unsigned i = 0; i < table()->getCellsInView()->count(); ++i)
            rows.insert(static_cast<int>(
                static_cast<engine::TableViewCell*>(table()->getCellsInView()->objectAtIndex(i))->getIdx()));
        return rows;
    }
    // Row 0 lies at the top of the container, so the top is the lowest offset, 200 - 10 * 50 =
    // -300, and offset 0 shows the last rows.
    void scrollToTop() { table()->setContentOffset(table()->minContainerOffset(), false); }
    void scrollToEnd() { table()->setContentOffset(Point(0, 0), false); }
    // Digit i is row i, taken from the recorded selection and not from the check boxes, so rows
    // out of view count too.
    std::string selection() const {
        std::string s;
        for (int i = 0; i < 10; ++i) s += view->isRowSelected(i) ? "1" : "0";
        return s;
    }
    // Goes through a simulated touch on the mark, so the row has to be in view. A failed ASSERT
    // here ends just this helper, not the test that called it.
    void tick(int index) {
        ASSERT_NE(row(index), nullptr) << "row " << index << " is not in view";
        tap(onScreen(row(index)->getCheckBox()->getToggleItem()));
    }

    SelectionWatcher watcher;
    SelectableTableView* view = nullptr;
};

TEST_F(SelectableTableTest, GeometryStartRowAndBackgrounds) {
    EXPECT_EQ(view->getViewSize(), Size(300, 200));
    EXPECT_EQ(view->getRowSize(), Size(300, 50));
    // One point less than the row, which leaves a gap between neighbouring rows.
    EXPECT_EQ(view->getRowCellSize(), Size(300, 49));
    EXPECT_EQ(table()->getPosition(), Point(13, 13));
    EXPECT_EQ(table()->getViewSize(), Size(300, 200));
    EXPECT_EQ(table()->getParent(), view);
    EXPECT_EQ(table()->getVerticalFillOrder(), engine::TableViewVerticalFillOrder::TopDown);
    EXPECT_TRUE(table()->isTouchEnabled());
    // Start row 8 is too close to the end: the top offset (-300) moved by +300 shows rows 6 to 9.
    EXPECT_EQ(table()->minContainerOffset(), Point(0, -300));
    // Eight rows down would be 8 * 50 = 400, past the 300 there is to scroll, so the offset stops
    // at 0.
    EXPECT_EQ(table()->getContentOffset(), Point(0, 0));
    EXPECT_EQ(rowsInView(), (std::set<int>{6, 7, 8, 9}));

    scrollToTop();
    EXPECT_EQ(rowsInView(), (std::set<int>{0, 1, 2, 3}));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        SelectableTableRow* r = row(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getIndex(), i);
        EXPECT_EQ(r->getRowSize(), Size(300, 49));
        EXPECT_EQ(r->getBackground()->getPreferredSize(), Size(300, 49));
        EXPECT_EQ(r->getBackground()->getPosition(), Point(150, 24.5f));
        EXPECT_EQ(r->getBackground()->getZOrder(), 1);
        EXPECT_EQ(r->getBackground()->getTexture(),
                  texture(i == 2 ? "Images/Common/popUpHighlightRow2.png" : "Images/Common/popUpRow.png"));
        EXPECT_EQ(r->getCheckBox()->getPosition(), Point(22, 49 / 2.0f - 1));
        EXPECT_EQ(r->getCheckBox()->getZOrder(), 2);
        // The box is 30 * 1.25 = 37.5 wide, so the margin comes to 48.5.
        EXPECT_FLOAT_EQ(r->getLeftMargin(), 30 * 1.25f + 11);
        EXPECT_FALSE(r->getCheckBox()->isSet());
        EXPECT_EQ(r->getPositionY(), 50.0f * (9 - i));
    }
}

TEST_F(SelectableTableTest, StartRowsNearTheTopAndWithoutAHighlight) {
    SelectableTableView* top = SelectableTableView::create(Size(306, 206), Point(10, 10), 4, 10, 0, -1, nullptr);
    EXPECT_EQ(top->getTable()->getContentOffset(), Point(0, -300));
    // Three rows of 50 are 150 down from the top, which is within range; start row 42 below is
    // limited to the end.
    SelectableTableView* third = SelectableTableView::create(Size(306, 206), Point(10, 10), 4, 10, 3, -1, nullptr);
    EXPECT_EQ(third->getTable()->getContentOffset(), Point(0, -300 + 150));
    SelectableTableView* past = SelectableTableView::create(Size(306, 206), Point(10, 10), 4, 10, 42, -1, nullptr);
    EXPECT_EQ(past->getTable()->getContentOffset(), Point(0, 0));
    for (unsigned i = 0; i < top->getTable()->getCellsInView()->count(); ++i) {
        auto* r = static_cast<TableRow*>(top->getTable()->getCellsInView()->objectAtIndex(i));
        EXPECT_EQ(r->getBackground()->getTexture(), texture("Images/Common/popUpRow.png"));
    }
}

TEST_F(SelectableTableTest, APlayersTickIsRecordedAndReportedOnce) {
    tick(7);
    EXPECT_EQ(selection(), "0000000100");
    EXPECT_TRUE(row(7)->getCheckBox()->isSet());
    EXPECT_EQ(watcher.changes, 1);
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 1);
    tick(7);
    EXPECT_EQ(selection(), "0000000000");
    EXPECT_EQ(watcher.changes, 2);
}

TEST_F(SelectableTableTest, SelectAllThenOneTickOff) {
    view->selectAll(true);
    EXPECT_EQ(selection(), "1111111111");
    // Changes made by code are not reported; the watcher hears of the player's ticks alone.
    EXPECT_EQ(watcher.changes, 0);
    EXPECT_EQ(table()->getContentOffset(), Point(0, 0));  // the rows are made again where they were
    EXPECT_TRUE(row(9)->getCheckBox()->isSet());
    tick(8);
    EXPECT_EQ(selection(), "1111111101");
    EXPECT_EQ(watcher.changes, 1);
    view->setRowSelection(0, false);
    EXPECT_EQ(selection(), "0111111101");
    EXPECT_EQ(watcher.changes, 1);
}

TEST_F(SelectableTableTest, RowsScrolledOutAndBackAreNewAndShowTheSelection) {
    tick(9);
    SelectableTableRow* before = row(9);
    // Holds the old row so that its memory cannot be reused; otherwise the new row 9 could get the
    // same address and the check that they differ would fail by chance.
    engine::RefPtr<SelectableTableRow> kept = before;
    scrollToTop();
    EXPECT_EQ(row(9), nullptr);
    // Row 1 is on screen now; the value must outlive its row, which is gone after the next scroll
    // and made again by the one after.
    view->setRowSelection(1, true);
    scrollToEnd();
    ASSERT_NE(row(9), nullptr);
    EXPECT_NE(row(9), before);  // rows are never reused
    EXPECT_TRUE(row(9)->getCheckBox()->isSet());
    EXPECT_FALSE(row(8)->getCheckBox()->isSet());
    scrollToTop();
    EXPECT_TRUE(row(1)->getCheckBox()->isSet());
    EXPECT_FALSE(row(0)->getCheckBox()->isSet());
    EXPECT_EQ(watcher.changes, 1);
}

TEST_F(SelectableTableTest, SelectionsOutsideTheArrayChangeNothing) {
    // 10 is the first index past the end: the call neither grows the array nor changes an entry.
    view->setRowSelection(10, true);
    view->setRowSelection(-1, true);
    EXPECT_EQ(view->getRowSelection()->count(), 10u);
    EXPECT_EQ(selection(), "0000000000");

    // A shorter array: the rows past its end show clear, and their ticks write nothing.
    engine::Array* three = engine::Array::create();
    for (int i = 0; i < 3; ++i) three->addObject(engine::Integer::create(1));
    // The table takes this very array, not a copy, so the count checks below look at the array the
    // table works on.
    view->setRowSelection(three);
    EXPECT_EQ(view->getRowSelection(), three);
    // Goes by the array's length and not by the ten rows, so nothing is appended.
    view->selectAll(true);
    EXPECT_EQ(three->count(), 3u);
    EXPECT_FALSE(row(9)->getCheckBox()->isSet());
    tick(9);
    EXPECT_EQ(three->count(), 3u);
    EXPECT_EQ(watcher.changes, 0);

    // Null is ignored, and the array already in use stays.
    view->setRowSelection(nullptr);
    EXPECT_EQ(view->getRowSelection(), three);
}

TEST_F(SelectableTableTest, ATableWhoseRowsAllFitDoesNotScroll) {
    // The fixture's table fills the same rectangle and would otherwise lie under the touches meant
    // for the small one. The scene was holding it, so view is not used again.
    scene->removeChild(view);
    SelectableTableView* small = SelectableTableView::create(Size(306, 206), Point(10, 10), 4, 4, 3, -1, &watcher);
    scene->addChild(small);
    uitest::runFrames(1);
    EXPECT_FALSE(small->getTable()->isTouchEnabled());
    const Point offset = small->getTable()->getContentOffset();
    EXPECT_EQ(offset, Point(0, 0));
    drag(Point(150, 50), Point(150, 190), 5);
    advance(0.5);
    EXPECT_EQ(small->getTable()->getContentOffset(), offset);
    // The boxes still tick.
    tap(onScreen(static_cast<SelectableTableRow*>(small->getTable()->cellAtIndex(3))->getCheckBox()->getToggleItem()));
    EXPECT_EQ(watcher.changes, 1);
}

TEST_F(SelectableTableTest, NoVisibleRowsGivesNoTable) {
    // The row height is the view height divided by the visible rows (200 / 4 = 50), so zero has no
    // answer and a negative count no meaning.
    EXPECT_EQ(TableView::create(Size(306, 206), Point(10, 10), 0, 10, 0, -1), nullptr);
    EXPECT_EQ(TableView::create(Size(306, 206), Point(10, 10), -2, 10, 0, -1), nullptr);
}

TEST_F(UiTest, ControlSwitchTellsItsTargetOfEachChange) {
    Clicks clicks;
    ControlSwitch* control = ControlSwitch::create(&clicks, engine::handler(&Clicks::onControl));
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->getOnLabel(), nullptr);
    EXPECT_EQ(control->getOnLabel()->getString(), "on");
    EXPECT_EQ(control->getOffLabel()->getString(), "off");
    EXPECT_EQ(control->getOnLabel()->getFontSize(), 13);
    EXPECT_EQ(control->getOnLabel()->getFontName(), "fonts/grobold.ttf");
    // The starting state is read, not assumed, so the two real changes work from either.
    const bool on = control->isOn();
    control->setOn(on);  // no change
    control->setOn(!on);
    control->setOn(on);
    // Three calls give two events, because the first one set the state it already had.
    EXPECT_EQ(clicks.count("control " + std::to_string(engine::ControlEvent::ValueChanged)), 2);
}

}  // namespace
