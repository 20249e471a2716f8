#pragma once

#include <cstdint>
#include <functional>

#include "App/AssetPaths.h"
#include "Data/GameKinds.h"  // _MagicBoostID and the kinds' configuration names
#include "UI/SpriteWithInheritOpacity.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class Array;
class Node;
class SpriteBatchNode;
}  // namespace engine

class BingoCardCell;
class BingoGameResult;

class MagicBoost;

// One row of the boost table: the kind, its configuration name (kMagicBoostKinds, the suffix of
// the keys built from it) and the function that creates the kind's boost.
struct MagicBoostConfigEntry {
    int boostID;
    const char* name;
    MagicBoost* (*create)();
};

// A power-up of the round: revealed by the boost tube, spent onto every card (or, for the
// DoublePayout, at once), or dealt with a card as a gift. It waits over a cell until the cell is
// daubed and then activates; each kind has its own effect and most store a reward in the round's
// result. A sprite of the in-game HUD sheet whose opacity carries to its children.
class MagicBoost : public SpriteWithInheritOpacity {
public:
    static constexpr int kNumKinds = kNumMagicBoostKinds;
    static constexpr const char* kHudSheet = assets::kHudSheet;
    static constexpr const char* kHudTexture = assets::kHudTexture;

    // The table of the eight kinds in id order; count is set to 8.
    static const MagicBoostConfigEntry* getConfig(int& count);
    // A new batch node of the HUD texture (capacity 29), in which a card draws its boosts.
    static engine::SpriteBatchNode* createBatchNode();

    // The free-round pick: a kind that is unlocked and not excluded, by its configured weight;
    // null when no weight is left. The lists hold engine integers of kinds; null counts as empty.
    static MagicBoost* getRandFreeBoost(engine::Array* excluded);
    // The pick from the player's own boosts: in proportion to the counts owned of the kinds not
    // excluded, except that the kind last revealed and left unspent comes back eight times in ten.
    // The pick carries the skip-early flag when its kind is in skipEarly. Null when the player owns
    // nothing to pick.
    static MagicBoost* getRandBoostFromUserProfile(engine::Array* excluded, engine::Array* skipEarly);
    // The weight total of the free-round pick.
    static int getUnlockedBoostPropTotal(engine::Array* excluded);
    // Whether the array holds an engine integer equal to the id (false for null or empty).
    static bool isBoostInArray(engine::Array* array, _MagicBoostID id);
    // The player's count of a kind 0 to 7 up or down by one (never below 0), saved; other ids
    // change nothing.
    static void incrementMagicBoost(_MagicBoostID id);
    static void decrementMagicBoost(_MagicBoostID id);
    // Drops the boosts' shared animations (explosions, daub splash, collection ring); the next
    // activation builds them again. A card calls it when it goes.
    static void cleanupAnimation();

    bool init() override;

    virtual _MagicBoostID magicBoostID() const = 0;
    // A new autoreleased boost of the same kind, without the skip-early flag; null when it cannot
    // be made.
    virtual MagicBoost* createNewBoost() const = 0;
    // Adds the boost to the tube's bulb and pulses it for ever (null bulb: nothing).
    virtual void showOnPowerTube(engine::Node* bulb);
    virtual void hideFromPowerTube();
    // Places the boost over the cell in the card's boost batch with a pop (null either: nothing).
    virtual void showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch);
    virtual void hideFromCell();
    // The kind's effect on the daubed cell (or null). The base body stores the kind's reward in
    // the running round's result.
    virtual void activate(BingoCardCell* cell) = 0;
    virtual const char* getSpriteName() const = 0;
    // The kind's reward for the round's result in the room of that number (base: nothing).
    virtual void storeToGameResult(BingoGameResult* result, int roomNum);
    virtual bool getSkipEarlyNumbers() const { return skipEarlyNumbers_; }
    virtual void setSkipEarlyNumbers(bool skip) { skipEarlyNumbers_ = skip; }

protected:
    MagicBoost() = default;

    // The base pulse: scale by 1.1 in 0.4 s and back, for ever.
    void runPulse();

private:
    bool skipEarlyNumbers_ = false;
    engine::SpriteSheetUse hudSheet_;  // its own and its effects' frames
};

// The boost of a tabled kind (0 to 7) through its table row; null for another id or a failed init.
MagicBoost* createMagicBoost(int id);

// The fixed cell a boost of that kind goes to in the tutorial (cell 0 for ids outside the table).
int tutorialBoostCell(int id);

// The mask of the bits from cellCount upward: the cells a card of that many cells does not have
// (0 for 32 or more, all bits for 0 or fewer).
uint32_t cellsBeyond(int cellCount);

// Where a boost lands among the clear bits of `occupied` (bit = cell index): a uniform draw over
// the free cells, drawn again while `isEarly` says the cell's number is among the first balls,
// at most `tries` draws in all (the last one stays). -1 when no cell is free. Without isEarly
// one draw decides.
int pickBoostCell(uint32_t occupied, int tries, const std::function<bool(int index)>& isEarly);
