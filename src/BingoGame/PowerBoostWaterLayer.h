#pragma once

#include "engine/Layer.h"

// The water that rises inside the power-boost tube; .
// Made by its layout loader from any document that names its class.
class PowerBoostWaterLayer : public engine::Layer {
public:
    PowerBoostWaterLayer() = default;
};
