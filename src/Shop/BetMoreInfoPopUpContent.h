#pragma once

#include "engine/Sprite.h"

// The pop-up content that explains betting more per card.
// Made by its layout loader from its layout document "BingoGame/BetMoreInfoPopUpContent.ccbi".
class BetMoreInfoPopUpContent : public engine::Sprite {
public:
    BetMoreInfoPopUpContent() = default;
};
