#pragma once

#include "engine/Sprite.h"

// The bonus pop-up content of the first-game tutorial.
// Made by its layout loader from its layout document "Lobby/TutorialBonusPopUpContent.ccbi".
class TutorialBonusPopUpContent : public engine::Sprite {
public:
    TutorialBonusPopUpContent() = default;
};
