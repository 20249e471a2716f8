#pragma once

#include "engine/Sprite.h"

// The player's final standing in a finished trophy event and its reward.
// Made by its layout loader from its layout document "BingoGame/EventRankStandContent.ccbi".
class EventRankStandContent : public engine::Sprite {
public:
    EventRankStandContent() = default;
};
