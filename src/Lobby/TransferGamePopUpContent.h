#pragma once

#include "engine/Sprite.h"

// The transfer page of the link-device pop-up: this device's pass code.
// Made by its layout loader from its layout document "Lobby/TransferGamePopUpContent.ccbi".
class TransferGamePopUpContent : public engine::Sprite {
public:
    TransferGamePopUpContent() = default;
};
