#pragma once

#include "engine/Sprite.h"

// The video bonus offered after a round: watch a video to raise the round's payout.
// Made by its layout loader from its layout document "BingoGame/PostGameVideoBonusPopUpContent.ccbi".
class PostGameVideoBonusPopUpContent : public engine::Sprite {
public:
    PostGameVideoBonusPopUpContent() = default;
};
