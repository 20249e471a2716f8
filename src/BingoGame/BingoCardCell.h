#pragma once

#include "engine/Geometry.h"
#include "engine/Sprite.h"

class BingoCard;

// One numbered square of a bingo card and its state flags. Its index is its place on the card,
// 0 to 24 row by row from the top-left. So far the cell is the least the card's neighbours and
// the animation helper's ripple need: it is drawn without its room picture, and it answers the
// card that holds it (the card links its cells when it takes them) until the round scene's
// lookup by card id exists.
class BingoCardCell : public engine::Sprite {
public:
    // Null when init fails.
    static BingoCardCell* create(const engine::Point& position, int number, int index, bool isFree);
    ~BingoCardCell() override;
    bool init() override;

    // The card the cell belongs to; null when none.
    BingoCard* getBingoCard() const { return card_; }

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

private:
    friend class BingoCard;
    BingoCard* card_ = nullptr;  // not retained; the card clears it when it lets the cell go
};
