#pragma once

#include "engine/Sprite.h"

// The card that explains the better boost. It has nothing of its own: its layout document
// "BingoGame/BetterBoostInfo.ccbi" alone gives it its content.
class BetterBoostInfo : public engine::Sprite {
public:
    BetterBoostInfo() = default;
};
