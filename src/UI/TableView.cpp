/*
 * Builds a scrolling list of rows on the engine's table view, plus a variant with check boxes.
 * initWithInfo works out the sizes first, then constructTable makes the table, which asks this
 * object for the row count, cell size and cells. Each cell is made by createRow and filled by
 * setUpRow, the two methods a subclass overrides. A tick goes from the check box to its row's
 * toggled, then to rowToggled, which updates rowSelection_ and tells the delegate. Rows are thrown
 * away and remade, so that array, not the row, holds the selection.
 */
#include "UI/TableView.h"

#include "App/AssetPaths.h"
#include "App/Create.h"

#include <algorithm>

#include "App/PositionUtils.h"
#include "App/SpriteUtils.h"
#include "engine/SpriteFrame.h"
#include "engine/Values.h"

using engine::Point;
using engine::Size;

// --- TableRow ---

TableRow::TableRow() { commonSheet_.hold(assets::kCommonSheet); }

TableRow::~TableRow() = default;

TableRow* TableRow::create(bool highlighted, Size size, int index) {
    return created(new TableRow(), &TableRow::initWithInfo, highlighted, size, index);
}

bool TableRow::initWithInfo(bool highlighted, Size size, int index) {
    if (!init()) return false;
    rowSize_ = size;
    index_ = index;
    highlighted_ = highlighted;
    // Starts null because the helper hands the sprite back through this argument; still null
    // afterwards means it failed.
    engine::Scale9Sprite* background = nullptr;
    SpriteUtils::getScale9SpriteWithInset(highlighted ? assets::kPopUpHighlightRowPicture : assets::kPopUpRowPicture,
                                          10 * PositionUtils::getResolutionScale(), background, false);
    if (!background) return false;
    background_ = background;
    background->setPreferredSize(size);
    background->setAnchorPoint(Point(0.5f, 0.5f));
    // Anchored at its middle, the background covers the row exactly: for a 300 x 40 row it sits at
    // (150, 20).
    background->setPosition(Point(size.width / 2, size.height / 2));
    addChild(background, 1);
    setContentSize(size);
    return true;
}

// --- SelectableTableRow ---

SelectableTableRow* SelectableTableRow::create(bool highlighted, Size size, int index,
                                               SelectableRowDelegate* delegate) {
    // The class has two initWithInfo overloads, so a lambda picks the one that takes the delegate.
    return created(new SelectableTableRow(),
                   [&](SelectableTableRow* row) { return row->initWithInfo(highlighted, size, index, delegate); });
}

SelectableTableRow::~SelectableTableRow() {
    rowDelegate_ = nullptr;
    // The box may be retained elsewhere and outlive the row, so it must not keep a pointer to it.
    // The box is still valid here, as children are released later, by the base destructor.
    if (checkBox_) checkBox_->setDelegate(nullptr);
}

bool SelectableTableRow::initWithInfo(bool highlighted, Size size, int index, SelectableRowDelegate* delegate) {
    if (!TableRow::initWithInfo(highlighted, size, index)) return false;
    rowDelegate_ = delegate;
    checkBox_ = CheckBox::create(this, 1.25f);
    if (!checkBox_) return false;
    checkBox_->setPosition(Point(22, size.height / 2 - 1));
    // Z-order 2 puts the box above the background, which is at 1.
    addChild(checkBox_, 2);
    return true;
}

void SelectableTableRow::toggled(CheckBox* box) {
    if (rowDelegate_ && box) rowDelegate_->rowToggled(this, box->isSet());
}

void SelectableTableRow::setSelection(bool set) {
    if (checkBox_) checkBox_->setSelection(set);
}

// A box 30 wide gives 41; without a box only the gap of 11 is left.
float SelectableTableRow::getLeftMargin() const { return (checkBox_ ? checkBox_->getSize().width : 0) + 11; }

// --- TableView ---

TableView* TableView::create(Size size, Point position, float visibleRows, int numRows, int startRow,
                             int highlightedRow) {
    return created(new TableView(), &TableView::initWithInfo, size, position, visibleRows, numRows, startRow,
                   highlightedRow);
}

TableView::~TableView() {
    // table_ is counted, so another holder could keep the table alive after this layer; clearing
    // both pointers stops it from calling back into a destroyed object.
    if (table_) {
        table_->setDelegate(nullptr);
        table_->setDataSource(nullptr);
    }
}

bool TableView::initWithInfo(Size size, Point position, float visibleRows, int numRows, int startRow,
                             int highlightedRow) {
    // Written as a negated comparison so that NaN is refused along with zero and negatives;
    // visibleRows is a divisor below.
    if (!Layer::init() || !(visibleRows > 0)) return false;
    // For example, a size of 306 x 206 with 4 visible rows gives a view of 300 x 200, a row share
    // of 300 x 50 and a row of 300 x 49.
    viewSize_ = Size(size.width - 6, size.height - 6);
    visibleRows_ = visibleRows;
    rowSize_ = Size(viewSize_.width, viewSize_.height / visibleRows);
    numRows_ = std::max(0, numRows);
    startRow_ = startRow;
    highlightedRow_ = highlightedRow;
    tablePosition_ = Point(position.x + 3, position.y + 3);
    rowCellSize_ = Size(rowSize_.width, rowSize_.height - 1);
    // Must come after all the fields above, since the table reads them through the call-backs
    // while it loads. Being virtual, createRow and setUpRow already reach the subclass here.
    constructTable();
    return table_ != nullptr;
}

void TableView::constructTable() {
    engine::TableView* table = engine::TableView::create(this, viewSize_);
    // table_ stays null, which initWithInfo reports as failure.
    if (!table) return;
    table_ = table;
    addChild(table);
    table->setDelegate(this);
    table->setVerticalFillOrder(engine::TableViewVerticalFillOrder::TopDown);
    table->setPosition(tablePosition_);
    table->reloadData();

    const float rowHeight = rowSize_.height;
    const float contentHeight = static_cast<float>(numRows_) * rowHeight;
    // An empty table also leaves here, as its content height is 0. The start row is ignored
    // because there is nowhere to scroll.
    if (viewSize_.height >= contentHeight) {
        table->setTouchEnabled(false);
        return;
    }
    // Brings the start row into range: with 10 rows, 99 becomes 9 and -1 becomes 0.
    const int start = std::max(0, startRow_ < numRows_ ? startRow_ : numRows_ - 1);
    // Stops the last row from rising above the bottom of the view. With 10 rows of 50 in a view of
    // 200, start row 3 scrolls down 150, while row 9 would need 450 and is held to 300.
    const float down = std::min(static_cast<float>(start) * rowHeight, contentHeight - viewSize_.height);
    const Point offset = table->getContentOffset();
    // The offset left by reloadData is taken as the top of the list; a larger y moves the content
    // up and so shows later rows.
    table->setContentOffset(Point(offset.x, offset.y + down), false);
}

TableRow* TableView::createRow(bool highlighted, int index) {
    return TableRow::create(highlighted, rowCellSize_, index);
}

// The table spaces cells by the full share, while createRow uses the shorter rowCellSize_; the
// difference is the 1 point gap between rows.
Size TableView::cellSizeForTable(engine::TableView*) { return rowSize_; }

unsigned TableView::numberOfCellsInTableView(engine::TableView*) { return static_cast<unsigned>(numRows_); }

engine::TableViewCell* TableView::tableCellAtIndex(engine::TableView*, unsigned index) {
    const int row = static_cast<int>(index);
    // Indices start at 0, so a highlightedRow_ of -1 highlights nothing.
    TableRow* made = createRow(row == highlightedRow_, row);
    if (made) setUpRow(made, row);
    return made;
}

// --- SelectableTableView ---

SelectableTableView* SelectableTableView::create(Size size, Point position, float visibleRows, int numRows,
                                                 int startRow, int highlightedRow, SelectableTableDelegate* delegate) {
    return created(new SelectableTableView(), [&](SelectableTableView* view) {
        return view->initWithInfo(size, position, visibleRows, numRows, startRow, highlightedRow, delegate);
    });
}

SelectableTableView::~SelectableTableView() { selectionDelegate_ = nullptr; }

bool SelectableTableView::initWithInfo(Size size, Point position, float visibleRows, int numRows, int startRow,
                                       int highlightedRow, SelectableTableDelegate* delegate) {
    // The base call already loads the table, before rowSelection_ exists. Rows made then skip the
    // selection in setUpRow and stay as created, with nothing yet selected.
    if (!TableView::initWithInfo(size, position, visibleRows, numRows, startRow, highlightedRow)) return false;
    selectionDelegate_ = delegate;
    // Uses numRows_, which the base has raised to at least 0, and not the raw argument, which
    // would turn into a huge unsigned number if negative.
    engine::Array* selection = engine::Array::createWithCapacity(static_cast<unsigned>(numRows_));
    for (int i = 0; i < numRows_; ++i) selection->addObject(engine::Integer::create(0));
    rowSelection_ = selection;
    return true;
}

TableRow* SelectableTableView::createRow(bool highlighted, int index) {
    return SelectableTableRow::create(highlighted, rowCellSize_, index, this);
}

void SelectableTableView::setUpRow(TableRow* row, int index) {
    TableView::setUpRow(row, index);
    auto* selectable = dynamic_cast<SelectableTableRow*>(row);
    // Besides the first load, this covers an array from setRowSelection that is shorter than the
    // table: rows past its end get no selection applied.
    if (!selectable || !rowSelection_ || index < 0 || static_cast<unsigned>(index) >= rowSelection_->count()) return;
    auto* entry = dynamic_cast<engine::Integer*>(rowSelection_->objectAtIndex(static_cast<unsigned>(index)));
    selectable->setSelection(entry && entry->getValue() != 0);
}

// The result tells rowToggled whether anything was written, so a row without an entry causes no
// notice.
bool SelectableTableView::replaceEntry(int row, bool set) {
    if (!rowSelection_ || row < 0 || static_cast<unsigned>(row) >= rowSelection_->count()) return false;
    rowSelection_->replaceObjectAtIndex(static_cast<unsigned>(row), engine::Integer::create(set ? 1 : 0));
    return true;
}

void SelectableTableView::rowToggled(SelectableTableRow* row, bool set) {
    if (!row || !replaceEntry(row->getIndex(), set)) return;
    // Told last, so a delegate that reads the selection already sees the new state.
    if (selectionDelegate_) selectionDelegate_->selectionChanged(this);
}

void SelectableTableView::setRowSelection(engine::Array* selection) {
    // The array is shared, not copied: later ticks write into the caller's array, and rows on
    // screen stay as they are until they are made again.
    if (selection) rowSelection_ = selection;
}

void SelectableTableView::setRowSelection(int row, bool set) { replaceEntry(row, set); }

bool SelectableTableView::isRowSelected(int row) const {
    if (!rowSelection_ || row < 0 || static_cast<unsigned>(row) >= rowSelection_->count()) return false;
    auto* entry = dynamic_cast<engine::Integer*>(rowSelection_->objectAtIndex(static_cast<unsigned>(row)));
    return entry && entry->getValue() != 0;
}

void SelectableTableView::selectAll(bool set) {
    // The entries must be written before the reload, because setUpRow reads them for each new row.
    // The delegate is not told.
    if (rowSelection_)
        for (unsigned i = 0; i < rowSelection_->count(); ++i)
            rowSelection_->replaceObjectAtIndex(i, engine::Integer::create(set ? 1 : 0));
    if (!table_) return;
    // Read before reloadData and put back afterwards, so the list does not jump if the reload
    // moves it.
    const Point offset = table_->getContentOffset();
    table_->reloadData();
    table_->setContentOffset(offset, false);
}
