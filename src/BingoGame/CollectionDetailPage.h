#pragma once

#include "engine/Sprite.h"

// One room's collection page: its collectibles, their counts and the set rewards.
// Made by its layout loader from its layout document "BingoGame/CollectionDetailPage.ccbi".
class CollectionDetailPage : public engine::Sprite {
public:
    CollectionDetailPage() = default;
};
