#include "BingoGame/BingoCardCell.h"

#include "UI/Autorelease.h"

BingoCardCell* BingoCardCell::create(const engine::Point& position, int number, int index, bool freeCell) {
    auto* cell = new BingoCardCell();
    if (!cell->init()) {
        delete cell;
        return nullptr;
    }
    cell->cellNumber = number;
    cell->cellIndex = index;
    cell->setPosition(position);
    cell->isFree = freeCell;
    cell->autorelease();
    return cell;
}

BingoCardCell::~BingoCardCell() = default;

bool BingoCardCell::init() { return Sprite::init(); }
