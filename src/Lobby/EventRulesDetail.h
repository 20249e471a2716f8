#pragma once

#include "engine/Sprite.h"

// The detailed rules of a trophy event, opened from its rules page.
// Made by its layout loader from its layout document "BingoGame/EventRulesDetail.ccbi".
class EventRulesDetail : public engine::Sprite {
public:
    EventRulesDetail() = default;
};
