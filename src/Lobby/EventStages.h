#pragma once

#include "engine/Sprite.h"

// The trophy event's stages page: each stage's room, goal and reward.
// Made by its layout loader from its layout document "BingoGame/EventStages.ccbi".
class EventStages : public engine::Sprite {
public:
    EventStages() = default;
};
