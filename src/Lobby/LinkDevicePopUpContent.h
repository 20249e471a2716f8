#pragma once

#include "engine/Sprite.h"

// The link-device pop-up's content: move the game to or from another device.
// Made by its layout loader from its layout document "Lobby/LinkDevicePopUpContent.ccbi".
class LinkDevicePopUpContent : public engine::Sprite {
public:
    LinkDevicePopUpContent() = default;
};
