#pragma once

#include <cstdint>
#include <vector>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Geometry.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/SpriteSheetUse.h"
#include "engine/Touch.h"

#include "Network/BingoGameProtocol.h"
#include "UI/PopUpLayer.h"

namespace engine {
class ControlButton;
class ParticleSystem;
class Layer;
class SpriteBatchNode;
}  // namespace engine

class BingoCardCell;
class BingoDaub;
class MagicBoost;
class SnapScrollView;

// One 5 x 5 bingo card of the running round: the room's card frame with its title letters and
// decor, the card's numbered cells, the daubs on them and a BINGO button. Which cells count is
// kept in 25-bit masks (bit row x 5 + column, row 0 at the top, also the cell's index in the
// order of the card's numbers); a bingo is a mask of the round's winning patterns, or the card's
// own special pattern, fully covered. A short tap on a cell daubs it, or takes an unconfirmed
// daub off again; every touch also goes to the snap scroll view that pages through the cards.
// The card reads the round through InGameScene::sharedScene() and treats its absence as no
// round (no called numbers, no patterns, nothing to claim).
//
// The claim, its answer and the ten-second lock after a false claim, the celebration, and the
// magic boosts and gifts on the cells are written in their own files (BingoCardClaim.cpp,
// BingoCardCelebration.cpp, BingoCardBoosts.cpp) over the fields declared here.
class BingoCard : public engine::Sprite, public engine::TouchHandler, public PopUpDelegate {
public:
    static constexpr int kCardTagOffset = 100;
    static constexpr int kDecorTag = 1;
    static constexpr int kBingoStarsTag = 2;
    static constexpr int kNumberLabelTagBase = 200;
    static constexpr int kBingoButtonTag = 300;
    static constexpr int kBlackoutMessageTag = 400;
    static constexpr int kNumCells = 25;
    static constexpr uint32_t kBlackoutMask = 0x1FFFFFF;
    static constexpr float kCardWidth = 192.0f;
    static constexpr float kCardHeight = 251.5f;
    static constexpr float kCellsAreaSize = 182.0f;

    // The round's thirteen winning patterns, in order: rows 0 to 4, columns 0 to 4, the four
    // corners with the centre, the diagonal from the top-left and the one from the top-right.
    static const uint32_t kWinningPatterns[13];
    // A new array of the round's patterns as engine integers: the thirteen, or in a blackout round
    // the whole card alone.
    static engine::Array* createWinningPatterns(bool blackout);

    // A card at position cardNum of its page, for the running round's room; null when the base
    // image cannot be loaded.
    static BingoCard* create(int cardNum = 0);
    ~BingoCard() override;
    bool initWithCardNum(int cardNum);

    virtual engine::Array* getBingoCardCells() const { return bingoCardCells_; }
    // Retains the new array and lets the old cells go; each cell of the new one belongs to this
    // card from now on.
    virtual void setBingoCardCells(engine::Array* cells);
    virtual int getCardNumRows() const { return cardNumRows_; }
    virtual void setCardNumRows(int rows) { cardNumRows_ = rows; }
    virtual int getCardNumCols() const { return cardNumCols_; }
    virtual void setCardNumCols(int cols) { cardNumCols_ = cols; }
    virtual int getCardNum() const { return cardNum_; }
    virtual void setCardNum(int n) { cardNum_ = n; }
    virtual bool getAutoDaub() const { return autoDaub_; }
    virtual void setAutoDaub(bool on) { autoDaub_ = on; }
    virtual bool getIsBingo() const { return isBingo_; }
    virtual void setIsBingo(bool on) { isBingo_ = on; }
    virtual int getBetMultiplier() const { return betMultiplier_; }
    virtual void setBetMultiplier(int bet) { betMultiplier_ = bet; }
    virtual bool getBingoByInstantWin() const { return bingoByInstantWin_; }
    // Stores the flag, then validates, so the matched lists are filled before the claim.
    virtual void setBingoByInstantWin(bool on);

    // Fills the card from the server's record: the cells (a pattern cell where the record's
    // special mask has the cell's bit), their number labels, the batches, the free cell daubed and
    // confirmed, an empty boost slot per cell and the four gift counts. Only a record of exactly
    // rows x columns = 25 numbers, each from 1 to 75, gets cells; any other leaves the card without
    // cells (logged).
    void prepareBingoCard(BingoGameNetwork::_GameCard card, int rows, int cols, int freeIndex);
    // The cell part of prepareBingoCard: geometry, the card's tag and the cells. False when the
    // record was refused.
    bool prepareCardCellsInfo(BingoGameNetwork::_GameCard card, int rows, int cols, int freeIndex);
    // Whether a record can be a card: numNumbers is rows x columns = 25 and every number is 1 to 75.
    static bool isValidCardRecord(const BingoGameNetwork::_GameCard& card, int rows, int cols);

    // The centre of cell i in the card's coordinates.
    engine::Point getCellPosition(int index) const;
    BingoCardCell* getCellByIndex(int index) const;
    // The cells above, left of, below and right of the cell with that index (null where there is
    // none; left and right only on the same row).
    void getNeighbouringCells(int index, BingoCardCell*& up, BingoCardCell*& left, BingoCardCell*& down,
                              BingoCardCell*& right) const;

    // A daub by the player or the round's auto-daub: always shows the daub; it counts (covered
    // mask, experience, tube fill, splash) only when the cell's number has been called.
    void daub(BingoCardCell* cell);
    // Takes an unconfirmed daub off; a confirmed or free one stays.
    void unDaub(BingoCardCell* cell);
    // The daub sprite for a cell at its position in the daub batch, the cell marked daubed; no mask
    // changes. Null for a null cell.
    BingoDaub* createDaubOnCell(BingoCardCell* cell);
    // The daub experience (the room's per daub x the bet, a bet below 2 counting as 1) into the
    // round's result, shown as "+%d XP" over the cell.
    void addXP(BingoCardCell* cell, int zOrder, float delay);
    // The experience one confirmed daub gives on this card.
    int xpPerDaub() const;
    bool checkCalledNumber(int number) const;

    // Appends every complete pattern (all of them with multi-bingo, else the first) to the matched
    // lists; true while any pattern was ever matched.
    bool isBingoValid();
    // 1 (special pattern) when a matched pattern is the card's special pattern, else 0.
    BingoGameNetwork::BingoWinType::WinType getWinningType() const;
    // The breathing of the special-pattern cells (nothing without a special pattern).
    void animateSpecialBingoPattern();

    // --- Touches
    bool isTouchingCard(engine::Touch* touch) const;
    // The cells layer's area around its centre.
    engine::Rect cardRect() const;
    // The index formula alone: row x columns + column of the point (card coordinates), with
    // column = ceil((x - origin.x) / width) - 1 and row = ceil((origin.y - y) / height) - 1. It can
    // lie outside the card, or name the wrong cell for a point beside the grid.
    int getClosestCellIndex(const engine::Point& p) const;
    // The cell under the point: the index when its column and row each lie from 0 to 4, else -1.
    int getCellIndexAt(const engine::Point& p) const;
    // One cell's height at the card's vertical scale: the longest drag that still counts as a tap.
    float getCellSize() const;
    static engine::Size getCardSize() { return engine::Size(kCardWidth, kCardHeight); }
    // The scroll view that pages through the cards (the parent of the page's container), or null.
    SnapScrollView* getBingoCardScrollView() const;
    float getScrollMoveDelta() const;

    BingoDaub* getDaubOnCell(BingoCardCell* cell) const;
    engine::Node* getDecor() const { return getChildByTag(kDecorTag); }
    engine::ControlButton* getBingoButton() const;
    uint32_t getSpecialPattern() const { return specialPattern_; }
    static int tagIDGivenCardID(int cardID) { return cardID + kCardTagOffset; }
    static int cardIDGivenTagID(int tagID) { return tagID - kCardTagOffset; }
    int getCardID() const { return cardIDGivenTagID(getTag()); }

    uint32_t getCoveredMask() const { return coveredMask_; }
    uint32_t getEverCoveredMask() const { return everCoveredMask_; }
    uint32_t getBoostMask() const { return boostMask_; }
    uint32_t getDaubedMask() const { return daubedMask_; }
    engine::Array* getMatchedPatterns() const { return matchedPatterns_; }
    engine::Array* getCardPatterns() const { return cardPatterns_; }
    engine::Array* getMatchedEntries() const { return matchedEntries_; }
    engine::Layer* getCellsLayer() const { return cellsLayer_; }
    int getRoomID() const { return roomId_; }
    bool getBadBingoLocked() const { return badBingoLocked_; }
    int getGiftDiamonds() const { return giftDiamonds_; }
    int getGiftCoins() const { return giftCoins_; }
    int getGiftMagicEggs() const { return giftMagicEggs_; }
    int getGiftScissors() const { return giftScissors_; }
    engine::SpriteBatchNode* getDaubAnimationBatch() const { return daubAnimationBatch_; }

    // --- The claim (BingoCardClaim.cpp): the BINGO button's handler.
    void callBingo(engine::Object* sender, unsigned event);
    // The server's answer to the card's claim: approved, the card celebrates and its matched
    // patterns cannot be claimed again; refused, the button works again.
    void bingoApproval(bool approved);
    // A false claim: the card is locked for ten seconds with a countdown sign (and, in a blackout
    // round without the whole card daubed, a message); nothing reaches the server.
    void handleBadBingo();
    void badBingoCountDown(float dt);
    // Closes the blackout message (tag 400).
    void buttonPressed(PopUpLayer* popUp) override;
    // --- The celebration (BingoCardCelebration.cpp).
    void restartBingoStarAnimation();
    void runBingoAnimation();
    // Pulses the cells of one pattern in index order, 0.05 s apart.
    void animateBingoPattern(unsigned mask);
    void bingoEffectOnCell(BingoCardCell* cell);
    // The BINGO title entering after the delay; null without its frame.
    static engine::Sprite* createBingoImage(float delay);
    static engine::ParticleSystem* createBingoStarsAnimation(const engine::Point& position, float delay);
    // --- Boosts and gifts (BingoCardBoosts.cpp).
    // The card's gift boosts: diamonds, coins, eggs, then scissors, each placed as a boost.
    void addGiftToCard();
    // A copy of the boost on a free cell (in the tutorial the kind's fixed cell, whose earlier boost
    // leaves the card). True when placed, and when skipped on a locked card or after the round;
    // false when no cell is free or the chosen cell is missing. The flag is not read.
    bool addMagicBoost(MagicBoost* boost, bool flag);
    // One more boost of the kind on another free cell, never on fromCell (an Electric's partner).
    bool addPartnerBoost(MagicBoost* boost, int fromCell);
    // Daubs the cell for a boost, called or not: the new confirmed daub; null when the cell is
    // confirmed already, or holds a boost (which then activates after the delay).
    BingoDaub* daubFromBoost(BingoCardCell* cell, float delay);
    // Activates the boost waiting on the cell, if any, taking it off its slot.
    void delayedMagicBoostActivation(BingoCardCell* cell);
    // The slots, one per cell; count is set to the number of cells.
    const engine::RefPtr<MagicBoost>* getMagicBoostList(int& count) const;
    // The card's batch of that sheet image for boost effects, made on the first request (z 6).
    engine::SpriteBatchNode* createMagicBoostAnimationBatchNode(const char* path);
    engine::SpriteBatchNode* getMagicBoostAnimationBatchNode(const char* path) const;
    engine::SpriteBatchNode* getBoostBatch() const { return boostBatch_; }

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
    void touchCancelled(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;

protected:
    BingoCard();
    // Boosts (BingoCardBoosts.cpp).
    bool placeBoost(MagicBoost* boost, int avoidCell);
    // Action call-backs; the data is the cell's index (UI/ActionNumber.h).
    void activateBoostAfterDelay(engine::Node* node, void* cellIndex);

    void releaseCells();
    void addNumberLabels();
    bool touchIsOnCell(engine::Touch* touch, int& index) const;
    void removeNode(engine::Node* node);
    void runCellEffectAfter(BingoCardCell* cell, float delay);
    void cellEffectCalled(engine::Node* node, void* cellIndex);

    engine::RefPtr<engine::Array> bingoCardCells_;
    int cardNumRows_ = 5;
    int cardNumCols_ = 5;
    int cardNum_ = 0;
    bool autoDaub_ = false;
    bool isBingo_ = false;
    int betMultiplier_ = 1;
    engine::Layer* cellsLayer_ = nullptr;
    engine::Size cellSize_;
    engine::Point cellsOrigin_;
    uint32_t coveredMask_ = 0;
    uint32_t everCoveredMask_ = 0;
    uint32_t boostMask_ = 0;
    uint32_t daubedMask_ = 0;
    engine::RefPtr<engine::Array> matchedPatterns_;
    engine::RefPtr<engine::Array> cardPatterns_;
    engine::RefPtr<engine::Array> matchedEntries_;
    uint32_t specialPattern_ = 0;
    // The boost waiting on each cell (one slot per cell), children of boostBatch.
    std::vector<engine::RefPtr<MagicBoost>> magicBoosts_;
    int giftDiamonds_ = 0;
    int giftCoins_ = 0;
    int giftMagicEggs_ = 0;
    int giftScissors_ = 0;
    engine::SpriteBatchNode* cellBatch_ = nullptr;
    engine::SpriteBatchNode* numberBatch_ = nullptr;
    engine::SpriteBatchNode* daubBatch_ = nullptr;
    engine::SpriteBatchNode* daubAnimationBatch_ = nullptr;
    engine::SpriteBatchNode* boostBatch_ = nullptr;
    engine::SpriteBatchNode* hudBatch_ = nullptr;
    // Sheet path -> batch node of the boost animations.
    engine::RefPtr<engine::Dictionary> boostAnimationBatches_;
    int roomId_ = 0;
    engine::Node* badBingoLabel_ = nullptr;
    engine::Node* badBingoSprite_ = nullptr;
    int badBingoCountdown_ = 0;
    bool badBingoLocked_ = false;
    bool bingoByInstantWin_ = false;
    int touchedCell_ = -1;
    float dragX_ = 0;
    float dragY_ = 0;
    float maxDragY_ = 0;
    engine::Point touchStart_;
    engine::Point touchCurrent_;

private:
    engine::SpriteSheetUse commonSheet_;  // the BINGO button's frames
};
