#pragma once

#include "engine/Sprite.h"

// The prize wheel pop-up's content: the wheel, its prizes and the spin button.
// Made by its layout loader from its layout document "BingoGame/SpinPopUpContent.ccbi".
class SpinPopUpContent : public engine::Sprite {
public:
    SpinPopUpContent() = default;
};
