#pragma once

#include "engine/Sprite.h"

// The mini event pop-up's content: the event's goal, reward and countdown.
// Made by its layout loader from its layout document "BingoGame/SimpleEventDetailContent.ccbi".
class SimpleEventDetailContent : public engine::Sprite {
public:
    SimpleEventDetailContent() = default;
};
