#pragma once

// The reward kinds (_RewardType) are the game data's; a reward icon adds where it shows its
// amount.
#include "Data/GameKinds.h"

// Where a reward icon puts its amount label.
enum _RewardDisplayType : int {
    kRewardDisplayRight = 0,
    kRewardDisplayBelow = 1,
    kRewardDisplayLowerRight = 2,
};
