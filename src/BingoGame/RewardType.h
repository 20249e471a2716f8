#pragma once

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

// Where a reward icon puts its amount label.
enum _RewardDisplayType : int {
    kRewardDisplayRight = 0,
    kRewardDisplayBelow = 1,
    kRewardDisplayLowerRight = 2,
};
