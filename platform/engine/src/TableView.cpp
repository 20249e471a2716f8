/*
 * Shows a column of equal-height rows in a scroll view, with cells only for the rows in view.
 * refreshCells turns the container offset into an index range, moves cells outside it from
 * cellsUsed_ to cellsFreed_ and asks the data source for missing rows; the data source can reuse a
 * cell through dequeueCell. Scrolling, reloading and editing rows all go through that pass. Index
 * and position arithmetic uses the row count and size cached by updateContentSize, so these must
 * be renewed after the data changes. The touch methods add tap detection on top of the scrolling.
 */
#include "engine/TableView.h"

#include <algorithm>
#include <cmath>

#include "engine/Array.h"
#include "engine/standin/Create.h"

namespace engine {

TableViewCell* TableViewCell::create() {
    auto* cell = new TableViewCell();
    return createAutoreleased(cell, cell->init());
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size, Node* container) {
    auto* table = new TableView();
    table->dataSource_ = dataSource;
    return createAutoreleased(table, table->initWithViewSize(size, container));
}

TableView::~TableView() = default;

bool TableView::initWithViewSize(const Size& size, Node* container) {
    if (!ScrollView::initWithViewSize(size, container)) return false;
    if (!cellsUsed_) {
        cellsUsed_ = Array::create();
        cellsFreed_ = Array::create();
    }
    direction_ = ScrollDirection::Vertical;
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    ScrollView::setDelegate(delegate);
}

// Every row's position depends on the fill order, so cells on show force a full reload. With none
// on show, only the setting changes.
void TableView::setVerticalFillOrder(TableViewVerticalFillOrder order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    if (cellsUsed_->count() > 0) reloadData();
}

void TableView::updateContentSize() {
    count_ = dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0;
    cellSize_ = dataSource_ ? dataSource_->cellSizeForTable(this) : Size();
    // The negated comparison also catches NaN, which `<= 0` would let through. A height of 0 makes
    // refreshCells show no rows.
    if (!(cellSize_.height > 0) || !std::isfinite(cellSize_.height)) cellSize_.height = 0;
    if (!(cellSize_.width > 0) || !std::isfinite(cellSize_.width)) cellSize_.width = 0;
    setContainerSize(Size(cellSize_.width, count_ * cellSize_.height));
}

// Gives the row's lower edge in the container. With 5 rows of height 40, top-down puts row 0 at y
// 160 and row 4 at 0; the other order puts row 0 at 0. The cast keeps the subtraction in float,
// where it cannot wrap as unsigned would.
Point TableView::offsetForIndex(unsigned idx) const {
    if (fillOrder_ == TableViewVerticalFillOrder::TopDown)
        return Point(0, (static_cast<float>(count_) - idx - 1) * cellSize_.height);
    return Point(0, idx * cellSize_.height);
}

unsigned TableView::indexForContainerPoint(const Point& p) const {
    const float height = count_ * cellSize_.height;
    if (!p.isValid() || cellSize_.height <= 0 || p.y < 0 || p.y >= height) return TableViewCell::kInvalidIndex;
    const float fromStart = fillOrder_ == TableViewVerticalFillOrder::TopDown ? height - p.y : p.y;
    unsigned idx = static_cast<unsigned>(std::floor(fromStart / cellSize_.height));
    // A row owns its lower edge. With 5 top-down rows of 40, y 160 is 40 from the start and
    // divides to row 1, but it is the lower edge of row 0, so the index steps back. Likewise y 0
    // gives 5, corrected to 4.
    if (fillOrder_ == TableViewVerticalFillOrder::TopDown && fromStart == idx * cellSize_.height && idx > 0) --idx;
    return idx < count_ ? idx : TableViewCell::kInvalidIndex;
}

TableViewCell* TableView::cellAtIndex(unsigned idx) const {
    for (Object* o : *cellsUsed_) {
        auto* cell = static_cast<TableViewCell*>(o);
        if (cell->getIdx() == idx) return cell;
    }
    return nullptr;
}

// Returns null when nothing is queued. The RefPtr holds the cell while the array lets go of it,
// then hands that reference to the autorelease pool.
TableViewCell* TableView::dequeueCell() {
    if (cellsFreed_->count() == 0) return nullptr;
    RefPtr<Object> cell = cellsFreed_->objectAtIndex(0);
    cellsFreed_->removeObjectAtIndex(0);
    return static_cast<TableViewCell*>(cell.detach()->autorelease());  // the caller's until the frame ends
}

// The cell is held throughout, since leaving the array and the parent may drop its last
// references. The delegate is told first, while the cell is still in cellsUsed_ and not yet reset.
void TableView::recycleCell(TableViewCell* cell) {
    if (cell == touchedCell_) touchedCell_ = nullptr;
    KeepAlive keep(cell);
    if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
    cellsUsed_->removeObject(cell);
    if (!cellsFreed_->containsObject(cell)) cellsFreed_->addObject(cell);
    if (cell->getParent()) cell->getParent()->removeChild(cell, true);
    cell->reset();
}

// Needs a data source; refreshCells calls this only when there is one.
void TableView::showCell(unsigned idx) {
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    if (!cell) return;
    KeepAlive keep(cell);
    // The data source may return a cell that is still in either list, so it leaves both before
    // being inserted once.
    cellsFreed_->removeObject(cell);
    cellsUsed_->removeObject(cell);
    cell->setIdx(idx);
    cell->setAnchorPoint(Point());
    cell->setPosition(offsetForIndex(idx));
    if (cell->getParent() != container_) {
        if (cell->getParent()) cell->getParent()->removeChild(cell, false);
        container_->addChild(cell);
    }
    // Keeps cellsUsed_ in ascending index order.
    unsigned at = 0;
    while (at < cellsUsed_->count() && static_cast<TableViewCell*>(cellsUsed_->objectAtIndex(at))->getIdx() < idx) ++at;
    cellsUsed_->insertObject(cell, at);
}

void TableView::refreshCells() {
    // Data source and delegate callbacks run during the pass and may scroll or reload the table;
    // the flag stops a nested pass from changing the cells midway.
    if (refreshing_ || !container_) return;
    refreshing_ = true;
    KeepAlive keep(this);
    unsigned first = 1, last = 0;  // empty range
    if (dataSource_ && count_ > 0 && cellSize_.height > 0) {
        const float scaleY = container_->getScaleY() != 0 ? container_->getScaleY() : 1;
        // The offset is divided by the scale to get container coordinates. For 10 top-down rows of
        // 40, a view of 100 and offset -300 at scale 1, y runs from 300 to 400, which is 0 to 100
        // from the first row: rows 0 to 2.
        const float y0 = -getContentOffset().y / scaleY;
        const float y1 = y0 + viewSize_.height / scaleY;
        const float height = count_ * cellSize_.height;
        float from = y0, to = y1;  // distances from the first row's edge
        if (fillOrder_ == TableViewVerticalFillOrder::TopDown) {
            from = height - y1;
            to = height - y0;
        }
        const float lo = std::max(0.0f, std::floor(from / cellSize_.height));
        // Ceil minus one leaves out a row that only touches the edge: an end at 80 with rows of 40
        // gives 1, not 2.
        const float hi = std::ceil(to / cellSize_.height) - 1;
        // Tested while still float, because converting a negative or NaN value to unsigned is
        // undefined.
        if (hi >= 0 && lo < count_ && hi >= lo) {
            first = static_cast<unsigned>(lo);
            last = static_cast<unsigned>(std::min(hi, static_cast<float>(count_ - 1)));
        }
    }
    // Cells out of view go to the recycle queue.
    for (const RefPtr<TableViewCell>& cell : retainedSnapshot<TableViewCell>(cellsUsed_.get()))
        if (first > last || cell->getIdx() < first || cell->getIdx() > last) recycleCell(cell);
    for (unsigned idx = first; first <= last && idx <= last; ++idx)
        if (!cellAtIndex(idx)) showCell(idx);
    refreshing_ = false;
}

// Loops over a snapshot because recycleCell takes each cell out of cellsUsed_. Emptying that list
// makes refreshCells ask the data source for every visible row again, even if the offset did not
// change.
void TableView::reloadData() {
    for (const RefPtr<TableViewCell>& cell : retainedSnapshot<TableViewCell>(cellsUsed_.get())) recycleCell(cell);
    touchedCell_ = nullptr;
    updateContentSize();
    if (fillOrder_ == TableViewVerticalFillOrder::TopDown)
        setContentOffset(minContainerOffset(), false);
    else
        relocateContainer(false);
    refreshCells();
}

// Recycling leaves a gap that refreshCells fills from the data source. A row out of view has no
// cell to replace.
void TableView::updateCellAtIndex(unsigned idx) {
    if (idx >= count_ || !dataSource_) return;
    if (TableViewCell* cell = cellAtIndex(idx)) recycleCell(cell);
    refreshCells();
}

// Call once the data source counts the new row. Inserting at 2 with rows 1, 2, 3 on show renumbers
// them 1, 3, 4, and refreshCells fills the gap at 2.
void TableView::insertCellAtIndex(unsigned idx) {
    if (!dataSource_) return;
    for (Object* o : *cellsUsed_) {
        auto* cell = static_cast<TableViewCell*>(o);
        if (cell->getIdx() >= idx) cell->setIdx(cell->getIdx() + 1);
    }
    updateContentSize();
    // All cells are placed again: in top-down order a larger count raises the rows before the new
    // one.
    for (Object* o : *cellsUsed_) {
        auto* cell = static_cast<TableViewCell*>(o);
        cell->setPosition(offsetForIndex(cell->getIdx()));
    }
    refreshCells();
}

void TableView::removeCellAtIndex(unsigned idx) {
    if (!dataSource_) return;
    // Recycled before the renumbering, or the next row would take the same index. Removing 2 from
    // 1, 2, 3 leaves 1 and the old 3, now numbered 2.
    if (TableViewCell* cell = cellAtIndex(idx)) recycleCell(cell);
    for (Object* o : *cellsUsed_) {
        auto* cell = static_cast<TableViewCell*>(o);
        if (cell->getIdx() > idx) cell->setIdx(cell->getIdx() - 1);
    }
    updateContentSize();
    for (Object* o : *cellsUsed_) {
        auto* cell = static_cast<TableViewCell*>(o);
        cell->setPosition(offsetForIndex(cell->getIdx()));
    }
    refreshCells();
}

void TableView::didScroll() {
    refreshCells();
    ScrollView::didScroll();
}

void TableView::releaseTouchedCell() {
    TableViewCell* cell = touchedCell_;
    // Cleared before the callback, so a call back into here does not unhighlight twice.
    touchedCell_ = nullptr;
    if (cell && tableDelegate_) tableDelegate_->tableCellUnhighlight(this, cell);
}

bool TableView::touchBegan(Touch* touch, Event* event) {
    // Read before the base class handles the touch and may start tracking it.
    const bool wasTracked = touches_->containsObject(touch);
    if (!ScrollView::touchBegan(touch, event)) return false;
    if (!wasTracked && touches_->count() == 1) {
        const unsigned idx = indexForContainerPoint(container_->convertTouchToNodeSpace(touch));
        touchedCell_ = idx == TableViewCell::kInvalidIndex ? nullptr : cellAtIndex(idx);
        if (touchedCell_ && tableDelegate_) tableDelegate_->tableCellHighlight(this, touchedCell_);
    } else if (!wasTracked && touchedCell_) {
        releaseTouchedCell();  // a second finger: no tap
    }
    return true;
}

void TableView::touchMoved(Touch* touch, Event* event) {
    ScrollView::touchMoved(touch, event);
    if (touchedCell_ && isTouchMoved()) releaseTouchedCell();
}

void TableView::touchEnded(Touch* touch, Event* event) {
    KeepAlive keep(this);
    // A tap needs an unmoved touch that ends on the row it began on. The cell is held because the
    // unhighlight callback may recycle it.
    if (touchedCell_ && touches_->containsObject(touch) && !touchMoved_) {
        RefPtr<TableViewCell> cell = touchedCell_;
        const unsigned idx = indexForContainerPoint(container_->convertTouchToNodeSpace(touch));
        releaseTouchedCell();
        if (idx == cell->getIdx() && tableDelegate_) tableDelegate_->tableCellTouched(this, cell);
    } else if (touchedCell_ && touches_->containsObject(touch)) {
        releaseTouchedCell();
    }
    // Comes last, since the checks above read the tracked touches and the moved flag.
    ScrollView::touchEnded(touch, event);
}

void TableView::touchCancelled(Touch* touch, Event* event) {
    if (touchedCell_ && touches_->containsObject(touch)) releaseTouchedCell();
    ScrollView::touchCancelled(touch, event);
}

}  // namespace engine
