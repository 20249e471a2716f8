#pragma once

#include "engine/ScrollView.h"

namespace engine {

class TableView;

// A row of a table view. Its index is the row it shows (kInvalidIndex while unused).
class TableViewCell : public Node {
public:
    static constexpr unsigned kInvalidIndex = 0xFFFFFFFFu;

    static TableViewCell* create();
    unsigned getIdx() const { return idx_; }
    void setIdx(unsigned idx) { idx_ = idx; }
    // Back to unused.
    virtual void reset() { idx_ = kInvalidIndex; }

private:
    unsigned idx_ = kInvalidIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size cellSizeForTable(TableView* table) = 0;
    virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) = 0;
    virtual unsigned numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A touch that began and ended on the cell without becoming a drag.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {
        (void)table;
        (void)cell;
    }
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {
        (void)table;
        (void)cell;
    }
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {
        (void)table;
        (void)cell;
    }
};

enum class TableViewVerticalFillOrder { TopDown, BottomUp };

// A vertical list of equally tall cells asked from a data source. The container is
// (cell width, count x cell height); top-down, cell i sits at y = height - (i + 1) x cell
// height, bottom-up at i x cell height. Only the cells in view exist: a cell that scrolls out is
// removed and kept in a recycle queue (dequeueCell hands one back), a cell that scrolls in is
// asked from the data source. After reloadData a top-down table shows its first rows (offset =
// minContainerOffset); adding positive y to the offset shows later rows.
class TableView : public ScrollView {
public:
    static TableView* create(TableViewDataSource* dataSource, const Size& size, Node* container = nullptr);
    ~TableView() override;
    virtual bool initWithViewSize(const Size& size, Node* container = nullptr) override;

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getTableDelegate() const { return tableDelegate_; }
    void setVerticalFillOrder(TableViewVerticalFillOrder order);
    TableViewVerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    // Recycles every cell, asks the data source again and shows the first rows.
    void reloadData();
    // The cell showing a row, or null when that row is not in view.
    TableViewCell* cellAtIndex(unsigned idx) const;
    // A recycled cell (autoreleased), or null.
    TableViewCell* dequeueCell();
    // Asks the data source for the row again (when it is in view).
    void updateCellAtIndex(unsigned idx);
    // The data source has gained a row at idx / lost the row at idx.
    void insertCellAtIndex(unsigned idx);
    void removeCellAtIndex(unsigned idx);
    // The cells in view, in row order.
    Array* getCellsInView() const { return cellsUsed_; }
    unsigned getRecycledCount() const { return cellsFreed_->count(); }

    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;

protected:
    void didScroll() override;

private:
    void updateContentSize();
    Point offsetForIndex(unsigned idx) const;
    // The row under a point of the container, or kInvalidIndex.
    unsigned indexForContainerPoint(const Point& p) const;
    void showCell(unsigned idx);
    void recycleCell(TableViewCell* cell);
    void refreshCells();
    void releaseTouchedCell();

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    TableViewVerticalFillOrder fillOrder_ = TableViewVerticalFillOrder::BottomUp;
    RefPtr<Array> cellsUsed_;  // in row order
    RefPtr<Array> cellsFreed_;
    unsigned count_ = 0;
    Size cellSize_;
    TableViewCell* touchedCell_ = nullptr;  // one of cellsUsed_
    bool refreshing_ = false;
};

}  // namespace engine
