#pragma once

#include "engine/Sprite.h"

// The round's power-boost tube, which fills as the player daubs.
// Made by its layout loader from any document that names its class.
class PowerBoostTube : public engine::Sprite {
public:
    PowerBoostTube() = default;
};
