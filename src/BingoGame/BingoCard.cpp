/*
 * Builds a bingo card, turns taps on its cells into daubs and tests the covered cells against the
 * winning patterns. Card state lives in 25-bit masks where bit i stands for cell i, counted row by
 * row from the top left. initWithCardNum sets up the frame and the cells layer, prepareBingoCard
 * then fills in the cells, and onEnter collects the patterns and registers for touches. A tap runs
 * from touchBegan to touchEnded, which calls daub or unDaub; these update the masks that
 * isBingoValid reads later.
 */
#include "BingoGame/BingoCard.h"

#include <cmath>
#include <string>

#include "App/AssetPaths.h"
#include "engine/BitmapLabel.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/TouchDispatcher.h"
#include "engine/Values.h"

#include "App/AppLog.h"
#include "App/Create.h"
#include "App/PositionUtils.h"
#include "App/RoomAssetsManager.h"
#include "Data/RoomsData.h"
#include "UI/AnimationHelper.h"
#include "UI/LabelUtils.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"
#include "UI/SnapScrollView.h"

#include "BingoGame/BingoCardCell.h"
#include "BingoGame/BingoDaub.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/MagicBoost.h"
#include "BingoGame/PowerBoostTube.h"

namespace {

constexpr const char* kNumberTexture = "fonts/Impact23-whiteOutline.png";
constexpr int kAutoCardLabelTag = 500;

// Room 0 stands in when no round scene exists.
int roomNumOfRound() {
    InGameScene* scene = InGameScene::sharedScene();
    return scene ? scene->getRoomNum() : 0;
}

void place(engine::Node* node, float x, float y, const engine::Size& size) {
    PositionUtils::setNodeRelativeToScreenResolution(node, x, y, size);
}

engine::Sprite* roomSprite(const char* frame) { return RoomsData::getSpriteByRoomNum(roomNumOfRound(), frame); }

}  // namespace

// Bit row * 5 + column stands for a cell. 0x3E0 has bits 5 to 9 set, which is row 1; 0x108421 has
// bits 0, 5, 10, 15 and 20, which is column 0; 0x1101011 has bits 0, 4, 12, 20 and 24.
const uint32_t BingoCard::kWinningPatterns[13] = {
    0x1F,      0x3E0,    0x7C00,   0xF8000,  0x1F00000,  // rows 0 to 4
    0x108421,  0x210842, 0x421084, 0x842108, 0x1084210,  // columns 0 to 4
    0x1101011,                                           // corners and centre
    0x1041041,                                           // from the top-left
    0x111110,                                            // from the top-right
};

// A blackout round gets a single pattern, so no row, column or diagonal can win it; otherwise the
// 13 masks are wrapped as Integers in table order.
engine::Array* BingoCard::createWinningPatterns(bool blackout) {
    engine::Array* patterns = engine::Array::create();
    if (blackout) {
        patterns->addObject(engine::Integer::create(static_cast<int>(kBlackoutMask)));
        return patterns;
    }
    for (uint32_t mask : kWinningPatterns) patterns->addObject(engine::Integer::create(static_cast<int>(mask)));
    return patterns;
}

// The pattern lists are made here because isBingoValid and onEnter use them without a null test.
BingoCard::BingoCard()
    : matchedPatterns_(engine::Array::create()),
      cardPatterns_(engine::Array::create()),
      matchedEntries_(engine::Array::create()),
      boostAnimationBatches_(engine::Dictionary::create()) {}

BingoCard* BingoCard::create(int cardNum) { return created(new BingoCard(), &BingoCard::initWithCardNum, cardNum); }

BingoCard::~BingoCard() {
    // Cells are reference counted and may outlive the card, so their back pointers are cleared
    // before the card goes.
    releaseCells();
    magicBoosts_.clear();
    BingoDaub::cleanupDaubAnimation();
    MagicBoost::cleanupAnimation();
}

// Fails only when the empty base picture cannot be loaded. Frame, letters, decor and button are
// each skipped when their art is missing, so later code has to expect a card without them.
bool BingoCard::initWithCardNum(int number) {
    const int roomNum = roomNumOfRound();
    roomId_ = RoomsData::getRoomIDByRoomNum(roomNum);
    if (!initWithFile(assets::kEmptyPicture)) return false;
    const engine::Size size = getContentSize();
    const float s = PositionUtils::getResolutionScale();

    const std::string frameName = RoomsData::getSpriteNameByRoomNum(roomNum, "bingoCardFrame.png");
    if (engine::Scale9Sprite* frame =
            frameName.empty() ? nullptr : engine::Scale9Sprite::createWithSpriteFrameName(frameName)) {
        frame->setPreferredSize(getCardSize());
        place(frame, 0, 12500, size);
        addChild(frame, 0);
    }
    for (int k = 1; k <= 5; ++k) {
        const std::string letter = "bingoTitle" + std::to_string(k) + ".png";
        if (engine::Sprite* title = roomSprite(letter.c_str())) {
            // The five letters stand 3690 units apart: k = 1 lands at -7400, k = 3 at -20 and k =
            // 5 at 7360.
            place(title, -7400.0f + 3690.0f * static_cast<float>(k - 1), 23050, size);
            addChild(title, 1);
        }
    }
    cardNum_ = number;

    RoomData* room = RoomsData::getRoomData(roomId_);
    // In a room with several decors the card number alternates between two pictures: card 3 gives
    // 3 % 2 + 1 = 2, card 4 gives 1.
    const int decorIndex = room && room->getMultiRoomDecor() ? (cardNum_ % 2) + 1 : 1;
    const std::string decorName = RoomsData::getRoomName(roomId_) + "/cardDecor" + std::to_string(decorIndex) + ".png";
    if (engine::Sprite* decor = engine::Sprite::createWithSpriteFrameName(decorName)) {
        place(decor, 0, 26100, size);
        addChild(decor, 2, kDecorTag);
    }

    cellsLayer_ = engine::Layer::create();
    cellsLayer_->setContentSize(engine::Size(kCellsAreaSize * s, kCellsAreaSize * s));
    // With the anchor respected and set to the middle, the layer's position is its centre.
    // prepareCardCellsInfo and cardRect both count on that.
    cellsLayer_->ignoreAnchorPointForPosition(false);
    cellsLayer_->setAnchorPoint(engine::Point(0.5f, 0.5f));
    place(cellsLayer_, 0, 12500, size);
    addChild(cellsLayer_, 1);

    // The button's frames are on the common sheet, which the screen before the round need not
    // have left loaded.
    commonSheet_.hold(assets::kCommonSheet);
    LabelWithStroke* title = LabelWithStroke::create(
        engine::Color3B::WHITE, engine::Point(0, 0), 2 * s, engine::Color3B(185, 95, 37), "BINGO", assets::kGroboldFont,
        16 * s, engine::Size(80 * s, 23 * s), engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
    if (Scale9Button* button = title
                                   ? Scale9Button::create(title, "yellowButtonSmall.png",
                                                          "yellowButtonPressedSmall.png", engine::Size(96 * s, 33 * s),
                                                          this, engine::handler(&BingoCard::callBingo), false, 10 * s)
                                   : nullptr) {
        place(button, 0, 1700, size);
        addChild(button, 1, kBingoButtonTag);
    }
    return true;
}

// Clears the back pointer only on cells that still name this card, so a cell that has since been
// given to another card keeps its new owner.
void BingoCard::releaseCells() {
    if (!bingoCardCells_) return;
    for (engine::Object* o : *bingoCardCells_)
        if (auto* cell = dynamic_cast<BingoCardCell*>(o))
            if (cell->card_ == this) cell->card_ = nullptr;
}

void BingoCard::setBingoCardCells(engine::Array* cells) {
    // The extra reference keeps the incoming array alive while the old one is let go, which
    // matters when both are the same array.
    engine::RefPtr<engine::Array> held(cells);
    releaseCells();
    bingoCardCells_ = cells;
    if (!cells) return;
    for (engine::Object* o : *cells)
        if (auto* cell = dynamic_cast<BingoCardCell*>(o)) cell->card_ = this;
}

void BingoCard::setBingoByInstantWin(bool on) {
    bingoByInstantWin_ = on;
    // Run for its side effect: it records the matched patterns, and the result is not used here.
    isBingoValid();
}

// --- Filling --------------------------------------------------------------------------------

bool BingoCard::isValidCardRecord(const BingoGameNetwork::_GameCard& card, int rows, int cols) {
    // Count and pointer are tested before the loop, which reads exactly kNumCells entries from
    // numbers.
    if (rows <= 0 || cols <= 0 || rows * cols != kNumCells || card.numNumbers != kNumCells || !card.numbers)
        return false;
    for (int i = 0; i < kNumCells; ++i)
        if (card.numbers[i] < 1 || card.numbers[i] > 75) return false;
    return true;
}

// Works out the cell grid, then makes one cell per number. The grid values are set before the
// record is checked because getCellPosition needs them inside the loop. On failure the card is
// left with an empty cell array, not a null one.
bool BingoCard::prepareCardCellsInfo(BingoGameNetwork::_GameCard card, int rows, int cols, int freeIndex) {
    cardNumRows_ = rows;
    cardNumCols_ = cols;
    const engine::Size area = cellsLayer_ ? cellsLayer_->getContentSize() : engine::Size();
    const engine::Point centre = cellsLayer_ ? cellsLayer_->getPosition() : engine::Point();
    cellSize_ = engine::Size(cols > 0 ? area.width / static_cast<float>(cols) : 0,
                             rows > 0 ? area.height / static_cast<float>(rows) : 0);
    // The origin is the top-left corner of the cells area in the card's own coordinates. As y
    // grows upwards, rows are later subtracted from it.
    cellsOrigin_ = engine::Point(centre.x - area.width / 2, centre.y + area.height / 2);
    setTag(tagIDGivenCardID(card.cardID));
    // An empty array goes in first, so that both failure returns below leave no cells of an
    // earlier fill behind.
    setBingoCardCells(engine::Array::create());

    if (!isValidCardRecord(card, rows, cols)) {
        AppLog::warning("BingoCard: card %d has no cells: its record holds %d numbers, not 25 numbers of 1 to 75",
                        card.cardID, card.numNumbers);
        return false;
    }
    engine::Array* cells = engine::Array::createWithCapacity(kNumCells);
    const uint32_t special = static_cast<uint32_t>(card.specialPatternMask);
    for (int i = 0; i < kNumCells; ++i) {
        const bool free = i == freeIndex;
        // Bit i of the special mask turns cell i into a pattern cell, which createDaubOnCell later
        // marks with a pattern daub.
        BingoCardCell* cell = (special >> i) & 1u
                                  ? BingoCardPatternCell::create(getCellPosition(i), card.numbers[i], i, free)
                                  : BingoCardCell::create(getCellPosition(i), card.numbers[i], i, free);
        if (!cell) {
            AppLog::warning("BingoCard: card %d has no cells: the room's cell picture is missing", card.cardID);
            // The cells made so far are dropped with their local array; the card takes over either
            // the full set or none.
            return false;
        }
        cell->setCardID(card.cardID);
        cells->addObject(cell);
    }
    setBingoCardCells(cells);
    return true;
}

// Fills the card from its network record. The order matters: cells come first, then the batches
// they are drawn in, then labels and the free daub, which go into those batches. A record without
// valid cells still gets its batches and gift counts.
void BingoCard::prepareBingoCard(BingoGameNetwork::_GameCard card, int rows, int cols, int freeIndex) {
    const bool withCells = prepareCardCellsInfo(card, rows, cols, freeIndex);
    // Bits beyond the card's 25 cells name no cell.
    const uint32_t special = static_cast<uint32_t>(card.specialPatternMask) & kBlackoutMask;
    // The special pattern is taken over only when there are cells, as a card without them could
    // not cover it.
    if (special != 0 && withCells) specialPattern_ = special;

    const std::string sheet = RoomAssetsManager::getRoomSpriteSheetPath(roomId_);
    // A batch that cannot be made is stored as null. For cells, labels and daubs the code that
    // uses the batch tests for this, and cells and daubs then become direct children of the card.
    auto add = [this](engine::SpriteBatchNode* batch, int z) {
        if (batch) addChild(batch, z);
        return batch;
    };
    cellBatch_ = add(engine::SpriteBatchNode::create(sheet, 29), 1);
    numberBatch_ = add(engine::SpriteBatchNode::create(kNumberTexture, 58), 3);
    daubBatch_ = add(engine::SpriteBatchNode::create(sheet, 29), 4);
    daubAnimationBatch_ = add(BingoDaub::createBatchNode(), 5);
    BingoDaub::initDaubAnimation();
    boostBatch_ = add(MagicBoost::createBatchNode(), 2);
    hudBatch_ = add(engine::SpriteBatchNode::create(assets::kHudTexture, 29), 11);

    addNumberLabels();
    // One empty slot per cell, in cell order, so daub can look up a boost by cell index. A card
    // without cells gets no slots, hence the size test there.
    magicBoosts_.assign(bingoCardCells_ ? bingoCardCells_->count() : 0, nullptr);
    giftDiamonds_ = card.giftCounts[0];
    giftCoins_ = card.giftCounts[1];
    giftMagicEggs_ = card.giftCounts[2];
    giftScissors_ = card.giftCounts[3];
}

// Hangs the cells into their batch, puts the numbers over them and covers the free cell.
void BingoCard::addNumberLabels() {
    if (!bingoCardCells_) return;
    for (engine::Object* o : *bingoCardCells_) {
        auto* cell = dynamic_cast<BingoCardCell*>(o);
        if (!cell) continue;
        const int i = cell->cellIndex;
        if (cellBatch_)
            cellBatch_->addChild(cell);
        else
            addChild(cell, 1);
        if (engine::BitmapLabel* label =
                engine::BitmapLabel::create(std::to_string(cell->cellNumber), assets::kImpact23WhiteOutlineFont)) {
            label->setPosition(cell->getPosition());
            if (label->getTexture()) label->getTexture()->setAntiAliasTexParameters();
            // The tag is the base plus the cell index, which lets a label be found again from its
            // cell.
            addChild(label, 2, kNumberLabelTagBase + i);
            if (numberBatch_) LabelUtils::addBMLabelToBatchNode(label, numberBatch_, 1);
        }
        // The free cell starts daubed, covered and confirmed. With free index 12 the bit is
        // 0x1000, so row 2 (0x7C00) needs just four more cells. As daub and unDaub both turn free
        // cells away, this state stays as it is set here.
        if (cell->isFree) {
            createDaubOnCell(cell);
            const uint32_t bit = 1u << i;
            coveredMask_ |= bit;
            everCoveredMask_ |= bit;
            daubedMask_ |= bit;
            cell->isConfirmed = true;
            cell->hasDaub = true;
        }
    }
}

// Gives the centre of a cell in card coordinates. With five columns, index 7 is column 2 of row 1:
// 2.5 cell widths right of the origin and 1.5 cell heights below it. A column count of 0 is read
// as 1 to avoid dividing by zero.
engine::Point BingoCard::getCellPosition(int index) const {
    const int cols = cardNumCols_ > 0 ? cardNumCols_ : 1;
    return engine::Point(cellsOrigin_.x + cellSize_.width * static_cast<float>(index % cols) + cellSize_.width / 2,
                         cellsOrigin_.y - cellSize_.height * static_cast<float>(index / cols) - cellSize_.height / 2);
}

// Null for an index outside the array, so callers can pass the -1 of an untouched cell.
BingoCardCell* BingoCard::getCellByIndex(int index) const {
    if (!bingoCardCells_ || index < 0 || static_cast<unsigned>(index) >= bingoCardCells_->count()) return nullptr;
    return dynamic_cast<BingoCardCell*>(bingoCardCells_->objectAtIndex(static_cast<unsigned>(index)));
}

// Sets the four cells beside an index, with null where the card ends. With five columns, index 7
// gives 2 above, 12 below, 6 left and 8 right.
void BingoCard::getNeighbouringCells(int index, BingoCardCell*& up, BingoCardCell*& left, BingoCardCell*& down,
                                     BingoCardCell*& right) const {
    up = left = down = right = nullptr;
    const int cols = cardNumCols_;
    const int count = bingoCardCells_ ? static_cast<int>(bingoCardCells_->count()) : 0;
    if (cols <= 0) return;
    if (index - cols >= 0 && index - cols < count) up = getCellByIndex(index - cols);
    if (index + cols >= 0 && index + cols < count) down = getCellByIndex(index + cols);
    // The column test keeps the search from wrapping to another row: for index 5, 4 % 5 = 4 is not
    // 5 % 5 - 1 = -1, so there is no left cell. The test for the right side works the same way at
    // index 9.
    if (index >= 1 && index <= count && (index - 1) % cols == index % cols - 1) left = getCellByIndex(index - 1);
    if (index >= 0 && index + 1 < count && (index + 1) % cols == index % cols + 1) right = getCellByIndex(index + 1);
}

// --- Daubs ----------------------------------------------------------------------------------

bool BingoCard::checkCalledNumber(int number) const {
    InGameScene* scene = InGameScene::sharedScene();
    engine::Array* called = scene ? scene->getCalledBallNums() : nullptr;
    // Without a round scene or its list, a number counts as not called.
    if (!called) return false;
    for (engine::Object* o : *called) {
        auto* ball = dynamic_cast<engine::Integer*>(o);
        if (!ball) break;
        if (ball->getValue() == number) return true;
    }
    return false;
}

// Makes the mark for a cell and tags it with the cell index, the key by which getDaubOnCell finds
// it. hasDaub is set only once a mark exists; on null the cell is unchanged.
BingoDaub* BingoCard::createDaubOnCell(BingoCardCell* cell) {
    if (!cell) return nullptr;
    const engine::Point position = getCellPosition(cell->cellIndex);
    BingoDaub* daub = cell->isPatternCell ? BingoPatternDaub::create(position) : BingoDaub::create(position);
    if (!daub) return nullptr;
    if (daubBatch_)
        daubBatch_->addChild(daub, 1, cell->cellIndex);
    else
        addChild(daub, 4, cell->cellIndex);
    cell->hasDaub = true;
    return daub;
}

BingoDaub* BingoCard::getDaubOnCell(BingoCardCell* cell) const {
    if (!cell) return nullptr;
    // Has to pick the same parent that createDaubOnCell used, or the tag lookup would miss.
    engine::Node* holder = daubBatch_ ? static_cast<engine::Node*>(daubBatch_) : const_cast<BingoCard*>(this);
    return dynamic_cast<BingoDaub*>(holder->getChildByTag(cell->cellIndex));
}

// Handles a tap on an undaubed cell in one of three ways. A called number with a boost waiting
// fires the boost; a called number without one is covered, confirmed and earns XP; an uncalled
// number gets a mark that unDaub can take off again.
void BingoCard::daub(BingoCardCell* cell) {
    if (!cell || cell->isFree || cell->hasDaub) return;
    const int index = cell->cellIndex;
    if (index < 0 || index >= kNumCells) return;
    const uint32_t bit = 1u << index;
    daubedMask_ |= bit;
    const bool called = checkCalledNumber(cell->cellNumber);
    InGameScene* scene = InGameScene::sharedScene();
    if (scene && scene->getInTutorial()) scene->nextTutorialStep();

    // isConfirmed keeps the tube from being filled twice for the same cell.
    if (called && !cell->isConfirmed) {
        if (PowerBoostTube* tube = scene ? scene->getPowerBoostTube() : nullptr) tube->fill(0.2f);
        if (static_cast<size_t>(index) < magicBoosts_.size() && magicBoosts_[static_cast<size_t>(index)]) {
            // The local reference holds the boost while its slot and mask bit are cleared.
            // Emptying the slot before activate means this boost cannot be started from it a
            // second time. The method then returns without drawing a mark or setting the covered
            // bits itself.
            engine::RefPtr<MagicBoost> boost = magicBoosts_[static_cast<size_t>(index)];
            magicBoosts_[static_cast<size_t>(index)] = nullptr;
            boostMask_ &= ~bit;
            boost->activate(cell);
            return;
        }
    }

    BingoDaub* mark = createDaubOnCell(cell);
    if (called) {
        // The masks are set even when the mark could not be made, so a missing picture does not
        // cost the player a covered cell.
        coveredMask_ |= bit;
        everCoveredMask_ |= bit;
        // XP and the confirming animation come once per cell; from here on unDaub refuses the
        // cell.
        if (!cell->isConfirmed) {
            cell->isConfirmed = true;
            if (mark) mark->animateDaub(cell, daubAnimationBatch_, true);
            addXP(cell, 7, 0.2f);
        }
        return;
    }
    if (!mark) {
        daubedMask_ &= ~bit;  // nothing shows, so nothing is daubed
        return;
    }
    mark->animateDaub(cell, daubAnimationBatch_, false);
}

// Takes back a mark on a number that was not confirmed. Confirmed and free cells are refused, so a
// correct daub cannot be tapped away. everCoveredMask_ is left alone here, unlike the two other
// masks.
void BingoCard::unDaub(BingoCardCell* cell) {
    if (!cell || cell->isFree || !cell->hasDaub || cell->isConfirmed) return;
    BingoDaub* mark = getDaubOnCell(cell);
    if (!mark) return;
    mark->getParent()->removeChild(mark, false);
    const uint32_t bit = 1u << cell->cellIndex;
    daubedMask_ &= ~bit;
    coveredMask_ &= ~bit;
    cell->hasDaub = false;
}

// A multiplier below 2 counts as 1: with 10 XP per daub, multipliers 0 and 1 give 10, and 3 gives
// 30. An unknown room gives 0.
int BingoCard::xpPerDaub() const {
    RoomData* room = RoomsData::getRoomData(roomId_);
    const int perDaub = room ? room->getNumXPPerDaub() : 0;
    return perDaub * (betMultiplier_ < 2 ? 1 : betMultiplier_);
}

void BingoCard::addXP(BingoCardCell* cell, int zOrder, float delay) {
    if (!cell) return;
    const int amount = xpPerDaub();
    InGameScene* scene = InGameScene::sharedScene();
    // The result is credited right away; the delay is handed only to the text shown over the cell.
    // Without a scene or result the text still appears.
    if (BingoGameResult* result = scene ? scene->getGameResult() : nullptr) result->addXP(amount);
    const std::string text = "+" + std::to_string(amount) + " XP";
    AnimationHelper::showTextOverCell(text.c_str(), getCellPosition(cell->cellIndex), zOrder, delay, this);
}

// --- Validation -----------------------------------------------------------------------------

bool BingoCard::isBingoValid() {
    // Compares the patterns with the covered cells and appends those that match to two lists.
    // Nothing is cleared here, so matches from earlier calls stay in and count towards the return
    // value.
    InGameScene* scene = InGameScene::sharedScene();
    const bool multi = scene && scene->getIsMultiBingo();
    for (engine::Object* o : *cardPatterns_) {
        auto* entry = dynamic_cast<engine::Integer*>(o);
        // An empty mask has to end the loop, since it has no uncovered bit and would match even a
        // bare card.
        if (!entry || entry->getValue() == 0) break;
        const uint32_t pattern = static_cast<uint32_t>(entry->getValue());
        // What remains is the part of the pattern not yet covered. For row 0 (0x1F) with 0x1E
        // covered, 0x1 is left and the pattern is passed over; with 0x1F covered, 0 is left and it
        // matches.
        if ((pattern & ~coveredMask_) != 0) continue;
        matchedPatterns_->addObject(engine::Integer::create(entry->getValue()));
        // This list keeps the entry object from cardPatterns_ itself, while the one above gets a
        // new Integer of the same value.
        matchedEntries_->addObject(entry);
        // Outside multi bingo the first match in list order is enough.
        if (!multi) break;
    }
    return matchedPatterns_->count() > 0;
}

// Reads the matches that isBingoValid recorded, so that has to run first. With no match, or no
// special pattern on the card, the answer is the normal win.
BingoGameNetwork::BingoWinType::WinType BingoCard::getWinningType() const {
    if (specialPattern_ != 0)
        for (engine::Object* o : *matchedPatterns_)
            if (auto* mask = dynamic_cast<engine::Integer*>(o))
                if (static_cast<uint32_t>(mask->getValue()) == specialPattern_)
                    return BingoGameNetwork::BingoWinType::kWinSpecialPattern;
    return BingoGameNetwork::BingoWinType::kWinNormal;
}

void BingoCard::animateSpecialBingoPattern() {
    if (specialPattern_ == 0 || !bingoCardCells_) return;
    for (engine::Object* o : *bingoCardCells_)
        if (auto* cell = dynamic_cast<BingoCardCell*>(o))
            if (cell->cellIndex >= 0 && cell->cellIndex < kNumCells && ((specialPattern_ >> cell->cellIndex) & 1u))
                AnimationHelper::ambientScale(cell, 1.1f, 0.5f);
}

// --- Scene entry ----------------------------------------------------------------------------

void BingoCard::onEnter() {
    engine::Sprite::onEnter();
    engine::Director::getInstance()->getTouchDispatcher()->addHandler(this, 0, true);
    // Filled only while empty, so entering the scene again does not add the patterns a second
    // time.
    if (cardPatterns_->count() == 0) {
        InGameScene* scene = InGameScene::sharedScene();
        if (engine::Array* patterns = scene ? scene->getWinningPatterns() : nullptr)
            for (engine::Object* o : *patterns)
                if (auto* mask = dynamic_cast<engine::Integer*>(o)) cardPatterns_->addObject(mask);
        // The special pattern goes behind the round's own patterns, which means isBingoValid tests
        // it last.
        if (specialPattern_ != 0) {
            cardPatterns_->addObject(engine::Integer::create(static_cast<int>(specialPattern_)));
            animateSpecialBingoPattern();
        }
    }
    // An auto-daub card trades its bingo button for a label. The tag test keeps a second label
    // from being added on re-entry.
    if (autoDaub_ && !getChildByTag(kAutoCardLabelTag)) {
        if (engine::ControlButton* button = getBingoButton()) {
            button->setVisible(false);
            button->setEnabled(false);
        }
        if (engine::BitmapLabel* label = engine::BitmapLabel::create("Auto Card", assets::kGrobold21PinkFont)) {
            label->setAnchorPoint(engine::Point(1, 0));
            label->setScale(0.7f);
            place(label, 8800, 350, getContentSize());
            addChild(label, 0, kAutoCardLabelTag);
        }
    }
}

void BingoCard::onExit() {
    // Pairs with the registration in onEnter, so the dispatcher stops calling a card that has left
    // the scene.
    engine::Director::getInstance()->getTouchDispatcher()->removeHandler(this);
    engine::Sprite::onExit();
}

// --- Touches --------------------------------------------------------------------------------

engine::Rect BingoCard::cardRect() const {
    // The rectangle is centred on 0,0 because isTouchingCard converts the touch relative to the
    // layer's anchor, which is its middle. Without a cells layer it is empty.
    const engine::Size size = cellsLayer_ ? cellsLayer_->getContentSize() : engine::Size();
    return engine::Rect(-size.width / 2, -size.height / 2, size.width, size.height);
}

bool BingoCard::isTouchingCard(engine::Touch* touch) const {
    InGameScene* scene = InGameScene::sharedScene();
    // A locked card, a missing scene and a finished round each turn touches away before any
    // geometry is worked out.
    if (!touch || !cellsLayer_ || badBingoLocked_ || !scene || scene->getIsRoundOver()) return false;
    return cardRect().containsPoint(cellsLayer_->convertTouchToNodeSpaceAR(touch));
}

// Turns a point in card coordinates into an index without limiting it to the card: with five
// columns, row 1 and column -1 give 4. Use getCellIndexAt where the point may lie outside.
int BingoCard::getClosestCellIndex(const engine::Point& p) const {
    if (cellSize_.width <= 0 || cellSize_.height <= 0) return -1;
    const int column = static_cast<int>(std::ceil((p.x - cellsOrigin_.x) / cellSize_.width)) - 1;
    const int row = static_cast<int>(std::ceil((cellsOrigin_.y - p.y) / cellSize_.height)) - 1;
    return row * cardNumCols_ + column;
}

int BingoCard::getCellIndexAt(const engine::Point& p) const {
    if (!p.isValid() || cellSize_.width <= 0 || cellSize_.height <= 0) return -1;
    // With cells 40 wide, a point 50 right of the origin gives ceil(1.25) - 1 = column 1. A point
    // exactly on a border, at 40, belongs to the cell before it, and one at 0 gives -1, which is
    // outside.
    const float x = std::ceil((p.x - cellsOrigin_.x) / cellSize_.width) - 1;
    const float y = std::ceil((cellsOrigin_.y - p.y) / cellSize_.height) - 1;
    // The range is tested on the floats, before the casts, because converting a float too large
    // for int is undefined. Written as a negated condition, it also turns away NaN.
    if (!(x >= 0 && x < static_cast<float>(cardNumCols_) && y >= 0 && y < static_cast<float>(cardNumRows_))) return -1;
    return static_cast<int>(y) * cardNumCols_ + static_cast<int>(x);
}

// The touch is converted to the card's space, the one cellsOrigin_ is measured in. The count test
// matters for a card whose record failed: its grid exists but its array is empty.
bool BingoCard::touchIsOnCell(engine::Touch* touch, int& index) const {
    index = getCellIndexAt(convertTouchToNodeSpace(touch));
    return index >= 0 && bingoCardCells_ && static_cast<unsigned>(index) < bingoCardCells_->count();
}

// The cell height after the card's own scaling; touchEnded uses it as the longest drag that still
// counts as a tap.
float BingoCard::getCellSize() const { return cellSize_.height * getScaleY(); }

// Expects the card to sit in a page, the page in a container and the container in the scroll view.
// Null when a step is missing or the last node is of another type.
SnapScrollView* BingoCard::getBingoCardScrollView() const {
    engine::Node* page = getParent();
    engine::Node* container = page ? page->getParent() : nullptr;
    return container ? dynamic_cast<SnapScrollView*>(container->getParent()) : nullptr;
}

float BingoCard::getScrollMoveDelta() const {
    SnapScrollView* view = getBingoCardScrollView();
    return view ? view->getMoveDelta() : 0;
}

engine::ControlButton* BingoCard::getBingoButton() const {
    return dynamic_cast<engine::ControlButton*>(getChildByTag(kBingoButtonTag));
}

bool BingoCard::touchBegan(engine::Touch* touch, engine::Event* event) {
    SnapScrollView* view = getBingoCardScrollView();
    // The scroll view is handed the touch first, so a swipe that starts on a cell can still scroll
    // the cards.
    if (view && view->isTouchEnabled()) view->touchBegan(touch, event);
    touchStart_ = touch->getLocation();
    dragX_ = dragY_ = maxDragY_ = 0;
    int index = -1;
    // The touch is claimed only over a cell of a card without a bingo; the cell is remembered for
    // touchEnded.
    if (isTouchingCard(touch) && !isBingo_ && touchIsOnCell(touch, index)) {
        touchedCell_ = index;
        return true;
    }
    return false;
}

void BingoCard::touchMoved(engine::Touch* touch, engine::Event* event) {
    SnapScrollView* view = getBingoCardScrollView();
    if (view && view->isTouchEnabled()) view->touchMoved(touch, event);
    touchCurrent_ = touch->getLocation();
    dragX_ = touchStart_.x - touchCurrent_.x;
    dragY_ = touchStart_.y - touchCurrent_.y;
    // Keeps the largest vertical distance so far. With a limit of 40, a finger that goes 60 up and
    // returns to 5 ends with dragY_ at 5 but maxDragY_ at 60, so touchEnded does not take it for a
    // tap.
    maxDragY_ = std::max(maxDragY_, std::fabs(dragY_));
}

// Decides whether the touch was a tap and toggles the mark if so. The finger has to lift over a
// cell, but endIndex only proves that: the cell acted on is the one where the touch began.
void BingoCard::touchEnded(engine::Touch* touch, engine::Event* event) {
    const float limit = getCellSize();
    int endIndex = -1;
    if (isTouchingCard(touch) && !isBingo_ && touchIsOnCell(touch, endIndex) && std::fabs(dragY_) <= limit &&
        std::fabs(dragX_) <= limit && maxDragY_ <= limit) {
        if (BingoCardCell* cell = getCellByIndex(touchedCell_)) {
            // A cell with number 0 does not react to taps.
            if (cell->cellNumber != 0) {
                if (cell->hasDaub)
                    unDaub(cell);
                else
                    daub(cell);
            }
        }
    }
    // Reset whether or not it was a tap, so that no later touch acts on this cell.
    touchedCell_ = -1;
    SnapScrollView* view = getBingoCardScrollView();
    if (view && view->isTouchEnabled()) view->touchEnded(touch, event);
}

// Drops the remembered cell without daubing and lets the scroll view end its own tracking.
void BingoCard::touchCancelled(engine::Touch* touch, engine::Event* event) {
    touchedCell_ = -1;
    SnapScrollView* view = getBingoCardScrollView();
    if (view && view->isTouchEnabled()) view->touchCancelled(touch, event);
}
