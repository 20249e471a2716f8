#pragma once

#include "engine/Sprite.h"

// The friend-invitation event pop-up's content: the stages and their rewards.
// Made by its layout loader from its layout document "Social/InviteEventPopUpContent.ccbi".
class InviteEventPopUpContent : public engine::Sprite {
public:
    InviteEventPopUpContent() = default;
};
