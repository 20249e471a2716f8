#pragma once

#include "engine/Object.h"

// The kinds of magic boost. Counts of the kinds 0 to 7 travel together as arrays of eight.
enum _MagicBoostID : int {
    kMagicBoostDiamond = 0,
    kMagicBoostCoin = 1,
    kMagicBoostMagicEgg = 2,
    kMagicBoostInstantWin = 3,
    kMagicBoostElectric = 4,
    kMagicBoostBomb = 5,
    kMagicBoostDoublePayout = 6,
    kMagicBoostFreeDaub = 7,
    kMagicBoostToolScissors = 9,
};

class MagicBoost;

// One row of the boost table: the kind, its configuration name (the suffix of the keys built
// from it) and the function that creates the kind's boost.
struct MagicBoostConfigEntry {
    int boostID;
    const char* name;
    MagicBoost* (*create)();
};

// A magic boost of the round. So far only the boost table is here; the boosts themselves come
// with the round, and until then each row's create answers null (logged the first time).
class MagicBoost : public engine::Object {
public:
    static constexpr int kNumKinds = 8;

    // The table of the eight kinds in id order; count is set to 8.
    static const MagicBoostConfigEntry* getConfig(int& count);

protected:
    MagicBoost() = default;
};
