#include "BingoGame/BingoCard.h"

#include "UI/Autorelease.h"

#include "BingoGame/BingoCardCell.h"

BingoCard* BingoCard::create() {
    auto* card = new BingoCard();
    return autoreleasedOrNull(card, card->init());
}

BingoCard::~BingoCard() { releaseCells(); }

bool BingoCard::init() { return initWithFile("Images/Common/empty.png"); }

void BingoCard::releaseCells() {
    if (!bingoCardCells_) return;
    for (unsigned i = 0; i < bingoCardCells_->count(); ++i)
        if (auto* cell = dynamic_cast<BingoCardCell*>(bingoCardCells_->objectAtIndex(i)))
            if (cell->card_ == this) cell->card_ = nullptr;
}

void BingoCard::setBingoCardCells(engine::Array* cells) {
    engine::RefPtr<engine::Array> held(cells);
    releaseCells();
    bingoCardCells_ = cells;
    if (!cells) return;
    for (unsigned i = 0; i < cells->count(); ++i)
        if (auto* cell = dynamic_cast<BingoCardCell*>(cells->objectAtIndex(i))) cell->card_ = this;
}

BingoCardCell* BingoCard::getCellByIndex(int index) const {
    if (!bingoCardCells_ || index < 0 || static_cast<unsigned>(index) >= bingoCardCells_->count()) return nullptr;
    return dynamic_cast<BingoCardCell*>(bingoCardCells_->objectAtIndex(static_cast<unsigned>(index)));
}

void BingoCard::getNeighbouringCells(int index, BingoCardCell*& up, BingoCardCell*& left, BingoCardCell*& down,
                                     BingoCardCell*& right) const {
    up = left = down = right = nullptr;
    const int cols = cardNumCols_;
    const int count = bingoCardCells_ ? static_cast<int>(bingoCardCells_->count()) : 0;
    if (cols <= 0) return;
    if (index - cols >= 0 && index - cols < count) up = getCellByIndex(index - cols);
    if (index + cols >= 0 && index + cols < count) down = getCellByIndex(index + cols);
    if (index >= 1 && index <= count && (index - 1) % cols == index % cols - 1) left = getCellByIndex(index - 1);
    if (index >= 0 && index + 1 < count && (index + 1) % cols == index % cols + 1) right = getCellByIndex(index + 1);
}
