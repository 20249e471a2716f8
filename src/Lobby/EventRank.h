#pragma once

#include "engine/Sprite.h"

// The trophy event's ranking page: the table of players and the player's own place.
// Made by its layout loader from its layout document "BingoGame/EventRank.ccbi".
class EventRank : public engine::Sprite {
public:
    EventRank() = default;
};
