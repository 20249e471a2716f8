#pragma once

#include "engine/Sprite.h"

// The settings pop-up's content: sound, music, notifications and the account buttons.
// Made by its layout loader from its layout document "Lobby/SettingsPopUpContent.ccbi".
class SettingsPopUpContent : public engine::Sprite {
public:
    SettingsPopUpContent() = default;
};
