#pragma once

#include "engine/Sprite.h"

// The daily challenge pop-up's content: the day's tasks, their progress and the rewards.
// Made by its layout loader from its layout document "BingoGame/DailyChallengePopUpContent.ccbi".
class DailyChallengePopUpContent : public engine::Sprite {
public:
    DailyChallengePopUpContent() = default;
};
