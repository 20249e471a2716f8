#pragma once

#include "engine/Sprite.h"

// The welcome bonus pop-up content of a new player.
// Made by its layout loader from its layout document "Lobby/NewUserBonusPopUpContent.ccbi".
class NewUserBonusPopUpContent : public engine::Sprite {
public:
    NewUserBonusPopUpContent() = default;
};
