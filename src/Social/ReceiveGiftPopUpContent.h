#pragma once

#include "engine/Sprite.h"

// The gift inbox pop-up's content: the received gifts and requests.
// Made by its layout loader from its layout document "Social/ReceiveGiftPopUpContent.ccbi".
class ReceiveGiftPopUpContent : public engine::Sprite {
public:
    ReceiveGiftPopUpContent() = default;
};
