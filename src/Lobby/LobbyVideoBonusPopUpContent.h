#pragma once

#include "engine/Sprite.h"

// The lobby's video bonus pop-up content: watch a video for a reward.
// Made by its layout loader from its layout document "Lobby/LobbyVideoBonusPopUpContent.ccbi".
class LobbyVideoBonusPopUpContent : public engine::Sprite {
public:
    LobbyVideoBonusPopUpContent() = default;
};
