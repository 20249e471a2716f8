#pragma once

#include "engine/Layer.h"

// The round scene: the player's cards, the called balls, the boosts and the claims.
// Made by its layout loader from its layout document "BingoGame/InGameScene.ccbi".
class InGameScene : public engine::Layer {
public:
    InGameScene() = default;
};
