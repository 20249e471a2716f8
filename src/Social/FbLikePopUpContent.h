#pragma once

#include "engine/Sprite.h"

// The pop-up content that asks the player to like the game's Facebook page for a bonus.
// Made by its layout loader from its layout document "Social/FbLikePopUpContent.ccbi".
class FbLikePopUpContent : public engine::Sprite {
public:
    FbLikePopUpContent() = default;
};
