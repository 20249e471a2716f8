#pragma once

#include "engine/Array.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"

class BingoCardCell;

// One 5 x 5 bingo card of the running round. So far it holds its cells in index order and
// answers a cell's neighbours (what the animation helper's ripple walks); the cells link back to
// the card while it holds them.
class BingoCard : public engine::Sprite {
public:
    // A card of 5 x 5 without cells, on "Images/Common/empty.png"; null when that cannot be made.
    static BingoCard* create();
    ~BingoCard() override;
    bool init() override;

    virtual engine::Array* getBingoCardCells() const { return bingoCardCells_; }
    // Retains the new array and lets the old cells go; each cell of the new one belongs to this
    // card from now on.
    virtual void setBingoCardCells(engine::Array* cells);
    virtual int getCardNumRows() const { return cardNumRows_; }
    virtual void setCardNumRows(int rows) { cardNumRows_ = rows; }
    virtual int getCardNumCols() const { return cardNumCols_; }
    virtual void setCardNumCols(int cols) { cardNumCols_ = cols; }

    // The cell of an index; null outside 0 to cells - 1.
    BingoCardCell* getCellByIndex(int index) const;
    // The cells above, left of, below and right of the cell with that index (null where there is
    // none; left and right only on the same row).
    void getNeighbouringCells(int index, BingoCardCell*& up, BingoCardCell*& left, BingoCardCell*& down,
                              BingoCardCell*& right) const;

protected:
    BingoCard() = default;

private:
    void releaseCells();

    engine::RefPtr<engine::Array> bingoCardCells_;
    int cardNumRows_ = 5;
    int cardNumCols_ = 5;
};
