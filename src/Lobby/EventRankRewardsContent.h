#pragma once

#include "engine/Sprite.h"

// The rewards of the trophy event's ranks.
// Made by its layout loader from its layout document "BingoGame/EventRankRewardsContent.ccbi".
class EventRankRewardsContent : public engine::Sprite {
public:
    EventRankRewardsContent() = default;
};
