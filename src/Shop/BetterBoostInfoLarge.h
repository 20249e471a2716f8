#pragma once

#include "engine/Sprite.h"

// The large card that explains the better boost, with its price.
// Made by its layout loader from its layout document "BingoGame/BetterBoostInfoLarge.ccbi".
class BetterBoostInfoLarge : public engine::Sprite {
public:
    BetterBoostInfoLarge() = default;
};
