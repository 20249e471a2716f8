#pragma once

#include "engine/Sprite.h"

// The pop-up content that promotes the sibling game.
// Made by its layout loader from its layout document "Lobby/TesmirPromoPopUpContent.ccbi".
class TesmirPromoPopUpContent : public engine::Sprite {
public:
    TesmirPromoPopUpContent() = default;
};
