#pragma once

#include "engine/Sprite.h"

// The pop-up content that announces an updated privacy policy.
// Made by its layout loader from its layout document "Lobby/UpdatePolicyPopUpContent.ccbi".
class UpdatePolicyPopUpContent : public engine::Sprite {
public:
    UpdatePolicyPopUpContent() = default;
};
