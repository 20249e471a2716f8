#pragma once

#include "engine/Sprite.h"

// The free boost offered in the round: what it does and the button that takes it.
// Made by its layout loader from its layout document "BingoGame/FreeBoostContent.ccbi".
class FreeBoostContent : public engine::Sprite {
public:
    FreeBoostContent() = default;
};
