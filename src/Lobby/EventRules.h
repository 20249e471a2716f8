#pragma once

#include "engine/Sprite.h"

// The trophy event's rules page.
// Made by its layout loader from its layout document "BingoGame/EventRules.ccbi".
class EventRules : public engine::Sprite {
public:
    EventRules() = default;
};
