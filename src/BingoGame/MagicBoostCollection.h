#pragma once

#include "engine/RefPtr.h"

#include "BingoGame/MagicBoost.h"

class CollectionAnimation;

// The boosts that are prizes, collected by daubing their cell: the Diamond, the Coin, the
// MagicEgg and the ToolScissors. Their common activation daubs the cell, lets the picture rise
// and fade over the card, floats the daub's experience and plays the collection reveal.
class MagicBoostCollectionBase : public MagicBoost {
public:
    ~MagicBoostCollectionBase() override;

    // The common collection (nothing without a cell, its card or the card's splash batch).
    void activate(BingoCardCell* cell) override;

    // The daub splash shared by the collected boosts: loaded by the first activation, dropped
    // together with the collection ring.
    static void initAnimation();
    static void cleanupAnimation();

    CollectionAnimation* getCollectionAnimation() const { return collectionAnimation_; }

protected:
    MagicBoostCollectionBase();
    // The common collection; false when nothing was daubed (the prize is stored all the same).
    bool collect(BingoCardCell* cell);

private:
    engine::RefPtr<CollectionAnimation> collectionAnimation_;
};

// Diamonds: a cluster of three on the tube, a single diamond in a cell.
class MagicBoostDiamond : public MagicBoostCollectionBase {
public:
    static MagicBoostDiamond* create();
    bool init() override;
    _MagicBoostID magicBoostID() const override { return kMagicBoostDiamond; }
    MagicBoost* createNewBoost() const override { return create(); }
    const char* getSpriteName() const override { return "magicBoost/diamond.png"; }
    void showOnPowerTube(engine::Node* bulb) override;
    void showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) override;
    void activate(BingoCardCell* cell) override;
    // The room's diamonds per boost.
    void storeToGameResult(BingoGameResult* result, int roomNum) override;
};

// Coins: a pile of three on the tube, a single coin in a cell, a burst of coins when collected.
class MagicBoostCoin : public MagicBoostCollectionBase {
public:
    static MagicBoostCoin* create();
    bool init() override;
    _MagicBoostID magicBoostID() const override { return kMagicBoostCoin; }
    MagicBoost* createNewBoost() const override { return create(); }
    const char* getSpriteName() const override { return "coin.png"; }
    void showOnPowerTube(engine::Node* bulb) override;
    void showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) override;
    // Nothing at all (no prize either) for a cell without its card.
    void activate(BingoCardCell* cell) override;
    // The room's coins per boost.
    void storeToGameResult(BingoGameResult* result, int roomNum) override;
    // The coin sound and the burst started again.
    void restartBurst(engine::Node* burst);
};

// A magic egg, opened after the round; it wobbles in its cell.
class MagicBoostMagicEgg : public MagicBoostCollectionBase {
public:
    static MagicBoostMagicEgg* create();
    _MagicBoostID magicBoostID() const override { return kMagicBoostMagicEgg; }
    MagicBoost* createNewBoost() const override { return create(); }
    const char* getSpriteName() const override { return "magicBoost/magicEgg.png"; }
    void showOnPowerTube(engine::Node* bulb) override;
    void showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) override;
    void activate(BingoCardCell* cell) override;
    // A new egg of at most the room's items per egg.
    void storeToGameResult(BingoGameResult* result, int roomNum) override;
};

// One pair of scissors (opens an egg). Only a gift on a card: not in the boost table.
class ToolScissors : public MagicBoostCollectionBase {
public:
    static ToolScissors* create();
    _MagicBoostID magicBoostID() const override { return kMagicBoostToolScissors; }
    MagicBoost* createNewBoost() const override { return create(); }
    const char* getSpriteName() const override { return "magicBoost/scissors.png"; }
    void showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) override;
    void activate(BingoCardCell* cell) override;
    void storeToGameResult(BingoGameResult* result, int roomNum) override;
};
