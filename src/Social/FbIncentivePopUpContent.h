#pragma once

#include "engine/Sprite.h"

// The pop-up content that offers a reward for connecting to Facebook.
// Made by its layout loader from its layout document "Social/FbIncentivePopUpContent.ccbi".
class FbIncentivePopUpContent : public engine::Sprite {
public:
    FbIncentivePopUpContent() = default;
};
