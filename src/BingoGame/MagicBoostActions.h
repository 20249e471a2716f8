#pragma once

#include "engine/RefPtr.h"

#include "BingoGame/MagicBoost.h"

namespace engine {
class Sprite;
}

// The boosts that change the play: the Bomb, the Electric, the InstantWin and the FreeDaub sit on
// a cell of every card; the DoublePayout acts from the tube.

// Daubs its cell and the four next to it, with explosions; Bombs next to each other set each
// other off.
class MagicBoostBomb : public MagicBoost {
public:
    static constexpr const char* kMainTexture = "Animations/ExplosionMain.png";
    static constexpr const char* kMainSheet = "Animations/ExplosionMain.plist";
    static constexpr const char* kSecondaryTexture = "Animations/ExplosionSecondary.png";
    static constexpr const char* kSecondarySheet = "Animations/ExplosionSecondary.plist";

    static MagicBoostBomb* create();
    _MagicBoostID magicBoostID() const override { return kMagicBoostBomb; }
    MagicBoost* createNewBoost() const override { return create(); }
    const char* getSpriteName() const override { return "magicBoost/bomb.png"; }
    void showOnPowerTube(engine::Node* bulb) override;
    void showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) override;
    void activate(BingoCardCell* cell) override;

    // Daubs the cell through its card after `delay` (pressing it when asked) and floats its
    // experience; false when the card daubed nothing now.
    bool animateDaub(BingoCardCell* cell, float delay, bool pressed);
    // Daubs the neighbours above, left, below and right, each after 0.6 s plus 0, 0.1 or 0.2 s.
    void findAndActivateNeighbor(BingoCardCell* cell);
    // The smaller explosion over a neighbour after `delay`.
    void activateSecondary(BingoCardCell* cell, float delay);
    void bombSound();
    void ambientAnimationOnCell();

    // The two explosions shared by every Bomb, loaded once until cleanupAnimation.
    static void initAnimation();
    static void cleanupAnimation();
    static bool isAnimationLoaded();
};

// The bump every cell of a Bomb's ripple makes after `delay`.
void cellRippleEffectHandler(BingoCardCell* cell, float delay);

// Comes in pairs: daubing one daubs every Electric of its card, one after another.
class MagicBoostElectric : public MagicBoost {
public:
    static MagicBoostElectric* create();
    ~MagicBoostElectric() override;
    bool init() override;
    _MagicBoostID magicBoostID() const override { return kMagicBoostElectric; }
    MagicBoost* createNewBoost() const override { return create(); }
    const char* getSpriteName() const override { return "magicBoost/electric1.png"; }
    void showOnPowerTube(engine::Node* bulb) override;
    // Only the turning loop shows in the cell; a card that has this one Electric alone gets a
    // partner in another free cell.
    void showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) override;
    void hideFromCell() override;
    void activate(BingoCardCell* cell) override;
    void ambientAnimationOnCell();

    engine::Sprite* getLoopSprite() const { return loop_; }

private:
    void hideFromCellCallback();

    engine::RefPtr<engine::Sprite> loop_;
    float loopAngle_ = 0;
};

// Daubs its cell and claims a bingo for its card at once.
class MagicBoostInstantWin : public MagicBoost {
public:
    static MagicBoostInstantWin* create();
    ~MagicBoostInstantWin() override;
    bool init() override;
    _MagicBoostID magicBoostID() const override { return kMagicBoostInstantWin; }
    MagicBoost* createNewBoost() const override { return create(); }
    const char* getSpriteName() const override { return "magicBoost/instantwin1.png"; }
    void showOnPowerTube(engine::Node* bulb) override;
    void showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) override;
    void activate(BingoCardCell* cell) override;
    engine::Node* getOverlay() const { return overlay_; }

private:
    void hideFromCellCallback();
    engine::RefPtr<engine::Node> overlay_;
};

// Daubs its own cell 0.3 s after it is placed, called or not.
class MagicBoostFreeDaub : public MagicBoost {
public:
    static MagicBoostFreeDaub* create();
    _MagicBoostID magicBoostID() const override { return kMagicBoostFreeDaub; }
    MagicBoost* createNewBoost() const override { return create(); }
    const char* getSpriteName() const override { return "magicBoost/freedaub.png"; }
    void showOnPowerTube(engine::Node* bulb) override;
    void showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) override;
    void activate(BingoCardCell* cell) override;
};

// Raises the round's payout multiplier by one the moment it is spent.
class MagicBoostDoublePayout : public MagicBoost {
public:
    static MagicBoostDoublePayout* create();
    _MagicBoostID magicBoostID() const override { return kMagicBoostDoublePayout; }
    MagicBoost* createNewBoost() const override { return create(); }
    const char* getSpriteName() const override { return "magicBoost/doublepayout.png"; }
    void showOnPowerTube(engine::Node* bulb) override;
    // Never placed on a card.
    void showInCell(BingoCardCell*, engine::SpriteBatchNode*) override {}
    // The tube calls it with a null cell: labels and a light wheel over the round, then one more
    // DoublePayout in the result.
    void activate(BingoCardCell* cell) override;
    void storeToGameResult(BingoGameResult* result, int roomNum) override;
};
