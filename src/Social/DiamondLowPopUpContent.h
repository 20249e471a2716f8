#pragma once

#include "engine/Sprite.h"

// The pop-up content shown when the player runs low on diamonds: ask friends or buy.
// Made by its layout loader from its layout document "Social/DiamondLowPopUpContent.ccbi".
class DiamondLowPopUpContent : public engine::Sprite {
public:
    DiamondLowPopUpContent() = default;
};
