#pragma once

#include "engine/Sprite.h"

// The load page of the link-device pop-up: another device's id and pass code.
// Made by its layout loader from its layout document "Lobby/LoadGamePopUpContent.ccbi".
class LoadGamePopUpContent : public engine::Sprite {
public:
    LoadGamePopUpContent() = default;
};
