#pragma once

#include "engine/Sprite.h"

// The send-gift pop-up's content: the gift kinds and the friend list.
// Made by its layout loader from its layout document "Social/SendGiftPopUpContent.ccbi".
class SendGiftPopUpContent : public engine::Sprite {
public:
    SendGiftPopUpContent() = default;
};
