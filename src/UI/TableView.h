#pragma once

#include "UI/CheckBox.h"
#include "engine/Array.h"
#include "engine/Layer.h"
#include "engine/RefPtr.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteSheetUse.h"
#include "engine/TableView.h"

// One row of a kit table: a nine-slice background ("Images/Common/popUpRow.png", or
// "Images/Common/popUpHighlightRow2.png" for the highlighted row, corners 10 x s) of the row's
// size, centred, at z-order 1.
class TableRow : public engine::TableViewCell {
public:
    // Null when the background cannot be made.
    static TableRow* create(bool highlighted, engine::Size size, int index);
    ~TableRow() override;
    virtual bool initWithInfo(bool highlighted, engine::Size size, int index);

    virtual engine::Size getRowSize() const { return rowSize_; }
    virtual void setRowSize(engine::Size size) { rowSize_ = size; }
    virtual int getIndex() const { return index_; }
    virtual void setIndex(int index) { index_ = index; }

    engine::Scale9Sprite* getBackground() const { return background_; }
    bool isHighlighted() const { return highlighted_; }

protected:
    TableRow();

private:
    engine::Size rowSize_;
    int index_ = 0;
    engine::RefPtr<engine::Scale9Sprite> background_;
    bool highlighted_ = false;
    engine::SpriteSheetUse commonSheet_;
};

class SelectableTableRow;
class SelectableTableView;

class SelectableRowDelegate {
public:
    virtual ~SelectableRowDelegate() = default;
    virtual void rowToggled(SelectableTableRow* row, bool set) = 0;
};

class SelectableTableDelegate {
public:
    virtual ~SelectableTableDelegate() = default;
    virtual void selectionChanged(SelectableTableView* table) = 0;
};

// A row with a check box (scale 1.25, at (22, row height / 2 - 1), z-order 2); the row tells its
// delegate when the player ticks or clears it.
class SelectableTableRow : public TableRow, public CheckBoxDelegate {
public:
    static SelectableTableRow* create(bool highlighted, engine::Size size, int index, SelectableRowDelegate* delegate);
    ~SelectableTableRow() override;
    using TableRow::initWithInfo;
    virtual bool initWithInfo(bool highlighted, engine::Size size, int index, SelectableRowDelegate* delegate);

    void toggled(CheckBox* box) override;
    virtual bool getIsSet() const { return isSet_; }
    virtual void setIsSet(bool set) { isSet_ = set; }

    // Sets the check box; nobody is told.
    void setSelection(bool set);
    // Where subclasses start the row's content: the check box's width + 11.
    float getLeftMargin() const;
    CheckBox* getCheckBox() const { return checkBox_; }

private:
    bool isSet_ = false;
    CheckBox* checkBox_ = nullptr;  // a child
    SelectableRowDelegate* rowDelegate_ = nullptr;
};

// A layer that owns one engine table view and feeds it: `numRows` equally tall rows, `visibleRows`
// of which fill the view (the given size less 6 points each way, at the given position plus
// (3, 3)); each row is 1 point less tall than its share. Rows fill top-down, are made anew every
// time the table asks (never reused), and the highlighted row has the highlight background.
// When every row fits the table takes no touches; otherwise it starts scrolled to the start row
// (or as far as the content allows). Subclasses fill rows in setUpRow.
class TableView : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    // Null when the layer cannot be made or visibleRows is not above 0.
    static TableView* create(engine::Size size, engine::Point position, float visibleRows, int numRows, int startRow,
                             int highlightedRow);
    ~TableView() override;
    using engine::Layer::init;
    virtual bool initWithInfo(engine::Size size, engine::Point position, float visibleRows, int numRows, int startRow,
                              int highlightedRow);

    virtual engine::TableView* getTable() const { return table_; }
    virtual void setTable(engine::TableView* table) { table_ = table; }
    virtual void constructTable();
    virtual void setUpRow(TableRow* row, int index) {
        (void)row;
        (void)index;
    }
    virtual TableRow* createRow(bool highlighted, int index);

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned index) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override {
        (void)table;
        (void)cell;
    }
    void scrollViewDidScroll(engine::ScrollView* view) override { (void)view; }
    void scrollViewDidZoom(engine::ScrollView* view) override { (void)view; }

    const engine::Size& getViewSize() const { return viewSize_; }
    const engine::Size& getRowSize() const { return rowSize_; }
    const engine::Size& getRowCellSize() const { return rowCellSize_; }
    const engine::Point& getTablePosition() const { return tablePosition_; }
    int getNumRows() const { return numRows_; }
    int getHighlightedRow() const { return highlightedRow_; }

protected:
    engine::Size viewSize_;
    float visibleRows_ = 0;
    engine::Size rowSize_;
    int numRows_ = 0;
    int startRow_ = 0;
    int highlightedRow_ = -1;
    engine::Point tablePosition_;
    engine::Size rowCellSize_;
    engine::RefPtr<engine::TableView> table_;  // a child
};

// A table whose rows have check boxes. The selection (one Integer per row, 1 selected) outlives
// every reload and is shown by each row as it is made; the delegate hears only the player's ticks.
// Entries the selection does not have (an index past its end) are never written.
class SelectableTableView : public TableView, public SelectableRowDelegate {
public:
    static SelectableTableView* create(engine::Size size, engine::Point position, float visibleRows, int numRows,
                                       int startRow, int highlightedRow, SelectableTableDelegate* delegate);
    ~SelectableTableView() override;
    using TableView::initWithInfo;
    virtual bool initWithInfo(engine::Size size, engine::Point position, float visibleRows, int numRows, int startRow,
                              int highlightedRow, SelectableTableDelegate* delegate);

    void rowToggled(SelectableTableRow* row, bool set) override;
    virtual engine::Array* getRowSelection() const { return rowSelection_; }
    // Replaces the selection array; a null array leaves the selection as it was.
    virtual void setRowSelection(engine::Array* selection);

    // Replaces one entry (nothing outside the array); rows already shown are not refreshed.
    void setRowSelection(int row, bool set);
    // Every entry := set, then the rows are made again (the scroll position is kept).
    void selectAll(bool set);
    bool isRowSelected(int row) const;

    TableRow* createRow(bool highlighted, int index) override;
    void setUpRow(TableRow* row, int index) override;

    void setSelectionDelegate(SelectableTableDelegate* delegate) { selectionDelegate_ = delegate; }

private:
    bool replaceEntry(int row, bool set);

    engine::RefPtr<engine::Array> rowSelection_;
    SelectableTableDelegate* selectionDelegate_ = nullptr;
};
