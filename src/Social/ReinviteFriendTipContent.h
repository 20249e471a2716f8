#pragma once

#include "engine/Sprite.h"

// The tip that a friend can be invited again.
// Made by its layout loader from its layout document "Social/ReinviteFriendTipContent.ccbi".
class ReinviteFriendTipContent : public engine::Sprite {
public:
    ReinviteFriendTipContent() = default;
};
