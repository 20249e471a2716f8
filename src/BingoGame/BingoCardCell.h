#pragma once

#include "engine/Geometry.h"
#include "engine/Sprite.h"

class BingoCard;
class BingoDaub;

// One numbered square of a bingo card and its state flags. Its index is its place on the card,
// 0 to 24 row by row from the top-left, and also the tag of its daub in the card's daub batch.
// Its picture is the room frame "bingoCell.png" of the running round's room.
class BingoCardCell : public engine::Sprite {
public:
    // Null when init fails (the room frame is missing).
    static BingoCardCell* create(const engine::Point& position, int number, int index, bool isFree);
    ~BingoCardCell() override;
    bool init() override;

    // The card the cell belongs to: the running round's card of the cell's card id, else the card
    // that holds the cell; null when none.
    BingoCard* getBingoCard() const;
    // The daub on the cell (its card's daub of the cell's index); null when the card or the daub
    // is missing.
    BingoDaub* getDaub() const;
    // Darkens the cell to 80 % at once, shrinks it to 0.8 in 0.2 s, restores the colour and
    // springs back to full size.
    void animatePressed();

    int getCellIndex() const { return cellIndex; }
    int getCellNumber() const { return cellNumber; }
    bool getIsFree() const { return isFree; }
    int getCardID() const { return cardID; }
    void setCardID(int id) { cardID = id; }

    int cellIndex = 0;
    int cellNumber = 0;
    bool isPatternCell = false;
    bool isConfirmed = false;
    bool hasDaub = false;
    bool isFree = false;
    int cardID = 0;

protected:
    BingoCardCell() = default;
    // The room frame the cell shows.
    virtual const char* frameName() const { return "bingoCell.png"; }
    bool initWithRoomFrame();

private:
    friend class BingoCard;
    BingoCard* card_ = nullptr;  // not retained; the card clears it when it lets the cell go
};

// A cell of the card's special pattern, drawn with the room frame "bingoCellPattern.png".
class BingoCardPatternCell : public BingoCardCell {
public:
    static BingoCardPatternCell* create(const engine::Point& position, int number, int index, bool isFree);
    bool init() override;

protected:
    BingoCardPatternCell() { isPatternCell = true; }
    const char* frameName() const override { return "bingoCellPattern.png"; }
};
