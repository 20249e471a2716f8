#pragma once

#include "engine/Sprite.h"

// The about page of the settings: version, support and policies.
// Made by its layout loader from its layout document "Lobby/AboutSettingsPopUpContent.ccbi".
class AboutSettingsPopUpContent : public engine::Sprite {
public:
    AboutSettingsPopUpContent() = default;
};
