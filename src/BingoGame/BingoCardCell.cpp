/*
 * Builds card squares from the running round's room art and links each one back to its card and
 * daub. Both kinds of square go through one template helper, whose init picks the picture through
 * the virtual frameName, so a pattern cell differs only in its frame and its flag. A square can be
 * made only while an InGameScene exists, because the room number comes from it.
 */
#include "BingoGame/BingoCardCell.h"

#include <string>

#include "App/Create.h"
#include "engine/Actions.h"

#include "Data/RoomsData.h"

#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoDaub.h"
#include "BingoGame/InGameScene.h"

namespace {

template <class Cell>
Cell* makeCell(Cell* cell, const engine::Point& position, int number, int index, bool freeCell) {
    // Init runs before the number, index and free flag are stored, so an init override still sees
    // their defaults (0, 0 and false).
    if (!created(cell, &Cell::init)) return nullptr;
    cell->cellNumber = number;
    cell->cellIndex = index;
    cell->setPosition(position);
    cell->isFree = freeCell;
    return cell;
}

}  // namespace

BingoCardCell* BingoCardCell::create(const engine::Point& position, int number, int index, bool freeCell) {
    return makeCell(new BingoCardCell(), position, number, index, freeCell);
}

BingoCardCell::~BingoCardCell() = default;

bool BingoCardCell::initWithRoomFrame() {
    InGameScene* scene = InGameScene::sharedScene();
    if (!scene) return false;
    const std::string frame = RoomsData::getSpriteNameByRoomNum(scene->getRoomNum(), frameName());
    return !frame.empty() && initWithSpriteFrameName(frame);
}

bool BingoCardCell::init() { return initWithRoomFrame(); }

BingoCard* BingoCardCell::getBingoCard() const {
    if (InGameScene* scene = InGameScene::sharedScene())
        if (BingoCard* card = scene->getBingoCardByID(cardID)) return card;
    return card_;
}

BingoDaub* BingoCardCell::getDaub() const {
    BingoCard* card = getBingoCard();
    return card ? card->getDaubOnCell(const_cast<BingoCardCell*>(this)) : nullptr;
}

void BingoCardCell::animatePressed() {
    // The colour is read before darkening, since the tint has to return to it: a channel of 200
    // drops to 160 and comes back once the 0.2 s shrink is over.
    const engine::Color3B colour = getColor();
    setColor(engine::Color3B(static_cast<engine::GLubyte>(colour.r * 0.8f),
                             static_cast<engine::GLubyte>(colour.g * 0.8f),
                             static_cast<engine::GLubyte>(colour.b * 0.8f)));
    runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 0.8f), engine::TintTo::create(0.01f, colour.r, colour.g, colour.b),
        engine::EaseElasticOut::create(engine::ScaleTo::create(0.2f, 1.0f), 0.6f), nullptr));
}

BingoCardPatternCell* BingoCardPatternCell::create(const engine::Point& position, int number, int index,
                                                   bool freeCell) {
    return makeCell(new BingoCardPatternCell(), position, number, index, freeCell);
}

bool BingoCardPatternCell::init() { return initWithRoomFrame(); }
