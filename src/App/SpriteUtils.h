#pragma once

#include <string>

#include "engine/Geometry.h"

namespace engine {
class Scale9Sprite;
class Sprite;
}  // namespace engine

// Sprite builders shared by the screens. Frames come from the sprite-frame cache, so the sheets
// that hold them must be loaded first; every builder answers null (or false) when its frame or
// image is not there.
class SpriteUtils {
public:
    // A nine-slice sprite whose four corners are `inset` points wide, handed back through `sprite`
    // (autoreleased; null when the frame or image is missing). From a sprite frame the cap insets
    // are the frame's rectangle in its atlas moved in by `inset` on each side; from an image file
    // the whole image is used and the cap insets are (inset, inset, width - 2 inset,
    // height - 2 inset).
    static void getScale9SpriteWithInset(const std::string& name, float inset, engine::Scale9Sprite*& sprite,
                                         bool fromSpriteFrame);

    // Adds a black copy of the frame behind `sprite` (a child at z-order -1, anchor (0, 0), at
    // `offset`) with the given opacity (0 to 255). False, adding nothing, when the sprite or the
    // name is null or no frame of that name is loaded.
    static bool createShadowWithSpriteFrameName(engine::Sprite* sprite, const char* frameName, float opacity,
                                                const engine::Point& offset);

    // The red count badge ("redCircleCount.png") showing n; null when its frame is not loaded.
    static engine::Sprite* createRedCircleCountSprite(int n);
};
