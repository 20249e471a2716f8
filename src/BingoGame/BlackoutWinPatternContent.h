#pragma once

#include "engine/Sprite.h"

// The blackout room's win pattern, shown before its round.
// Made by its layout loader from its layout document "BingoGame/BlackoutWinPatternContent.ccbi".
class BlackoutWinPatternContent : public engine::Sprite {
public:
    BlackoutWinPatternContent() = default;
};
