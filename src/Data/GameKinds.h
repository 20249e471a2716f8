#pragma once

// The kinds that the game data, the player and the round share: the magic-boost kinds with their
// configuration names, and the reward kinds. The round's boosts (BingoGame/MagicBoost.h) and
// reward icons (BingoGame/RewardType.h) take them from here.

// The kinds of magic boost. Counts of the kinds 0 to 7 travel together as arrays of eight; the
// scissors (9) exist only as a gift on a card.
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

// A tabled boost kind and its configuration name: the suffix of the keys built from the kind
// (the configuration's "Unlock_MagicBoost_<name>" and "MagicBoost_Prop_<name>", the level
// table's "boostReward_<id>_<name>", the player's "MagicBoost_<name>").
struct MagicBoostKind {
    _MagicBoostID id;
    const char* name;
};

// The eight tabled kinds 0 to 7, in id order.
inline constexpr int kNumMagicBoostKinds = 8;
inline constexpr MagicBoostKind kMagicBoostKinds[kNumMagicBoostKinds] = {
    {kMagicBoostDiamond, "Diamond"},           {kMagicBoostCoin, "Coin"},         {kMagicBoostMagicEgg, "Egg"},
    {kMagicBoostInstantWin, "InstantWin"},     {kMagicBoostElectric, "Electric"}, {kMagicBoostBomb, "Bomb"},
    {kMagicBoostDoublePayout, "DoublePayout"}, {kMagicBoostFreeDaub, "FreeDaub"},
};

// The kind of a reward, shared by rewards, gifts and event stages. The configuration keeps it as
// a plain integer; the gift inbox sends it in decimal when a gift is claimed.
enum _RewardType : int {
    kRewardTypeCoin = 1,
    kRewardTypeDiamond = 2,
    kRewardTypeXP = 3,
    kRewardTypeBoost = 4,
    kRewardTypeRuby = 5,
    kRewardTypeScissors = 6,
    kRewardTypeBetterBoost = 7,
    kRewardTypeInstantWin = 8,
    kRewardTypeElectric = 9,
    kRewardTypeBomb = 10,
    kRewardTypeDoublePayout = 11,
    kRewardTypeFreeDaub = 12,
    kRewardTypeSpin = 13,
    kRewardTypeCollectible = 14,
    kRewardTypeMagicEgg = 15,
    kRewardTypeRewardBox = 16,
};

constexpr int kRewardTypeFirst = kRewardTypeCoin;
constexpr int kRewardTypeLast = kRewardTypeRewardBox;
