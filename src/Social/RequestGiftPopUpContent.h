#pragma once

#include "engine/Sprite.h"

// The request-gift pop-up's content: what to ask friends for.
// Made by its layout loader from its layout document "Social/RequestGiftPopUpContent.ccbi".
class RequestGiftPopUpContent : public engine::Sprite {
public:
    RequestGiftPopUpContent() = default;
};
