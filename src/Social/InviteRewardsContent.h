#pragma once

#include "engine/Sprite.h"

// The rewards earned by inviting friends.
// Made by its layout loader from its layout document "Social/InviteRewardsContent.ccbi".
class InviteRewardsContent : public engine::Sprite {
public:
    InviteRewardsContent() = default;
};
