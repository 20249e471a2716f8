/*
 * Builds three kinds of sprite: stretchable ones with equal insets, black shadows attached to an
 * existing sprite, and a round badge showing a number. Images come from the shared frame and
 * texture caches, so named frames have to be loaded beforehand. When an image is missing, callers
 * get null or false and nothing is attached.
 */
#include "App/SpriteUtils.h"

#include <cmath>

#include "App/AssetPaths.h"
#include "App/PositionUtils.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

namespace {

const char* const kRedCircleCountFrame = "redCircleCount.png";

// An opacity given as a number, as the whole number the nodes take. Values outside 0 to 255 (and
// NaN) are held to the range rather than converted out of it.
engine::GLubyte opacityByte(float opacity) {
    // Written as a negation because every comparison with NaN is false, which sends NaN to 0 as
    // well.
    if (!(opacity > 0)) return 0;
    if (opacity >= 255) return 255;
    return static_cast<engine::GLubyte>(opacity);
}

}  // namespace

void SpriteUtils::getScale9SpriteWithInset(const std::string& name, float inset, engine::Scale9Sprite*& sprite,
                                           bool fromSpriteFrame) {
    using engine::Rect;
    sprite = nullptr;
    if (fromSpriteFrame) {
        engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->spriteFrameByName(name);
        if (frame == nullptr) return;
        // A frame sprite is as large as the frame's rectangle, so the insets stay inside it.
        const Rect& rect = frame->getRect();
        // Insets are counted in the texture, so the frame's origin is added: a 40 by 40 frame at
        // (100, 60) with inset 10 gives a centre of 20 by 20 at (110, 70). The inset must stay
        // below half of each side, or no centre is left.
        const Rect capInsets(rect.origin.x + inset, rect.origin.y + inset, rect.size.width - 2 * inset,
                             rect.size.height - 2 * inset);
        sprite = engine::Scale9Sprite::createWithSpriteFrame(frame, capInsets);
        return;
    }
    engine::Texture* texture = engine::TextureCache::getInstance()->addImage(name);
    if (texture == nullptr) return;
    const engine::Size size = texture->getContentSize();
    const Rect capInsets(inset, inset, size.width - 2 * inset, size.height - 2 * inset);
    sprite = engine::Scale9Sprite::create(name, Rect(engine::Point(), size), capInsets);
}

bool SpriteUtils::createShadowWithSpriteFrameName(engine::Sprite* sprite, const char* frameName, float opacity,
                                                  const engine::Point& offset) {
    if (sprite == nullptr || frameName == nullptr) return false;
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->spriteFrameByName(frameName);
    if (frame == nullptr) return false;
    engine::Sprite* shadow = engine::Sprite::createWithSpriteFrame(frame);
    if (shadow == nullptr) return false;
    // Black tint removes the frame's colours and leaves its shape.
    shadow->setColor(engine::Color3B(0, 0, 0));
    shadow->setOpacity(opacityByte(opacity));
    // With the anchor in the corner, offset (0, 0) would put a frame of the sprite's own size
    // exactly under it.
    shadow->setAnchorPoint(engine::Point(0, 0));
    shadow->setPosition(offset);
    sprite->addChild(shadow, -1);
    return true;
}

engine::Sprite* SpriteUtils::createRedCircleCountSprite(int n) {
    engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName(kRedCircleCountFrame);
    if (badge == nullptr) return nullptr;
    const float scale = PositionUtils::getResolutionScale();
    const std::string text = std::to_string(n);
    // At scale 2 the font size is 15.4 and the position (14, 16). The text is not shrunk for long
    // numbers, and if the label cannot be made the badge is returned without one.
    engine::Label* count = engine::Label::create(text.c_str(), assets::kGroboldFont, 7.7f * scale);
    if (count != nullptr) {
        count->setColor(engine::Color3B(255, 255, 255));
        count->setPosition(7 * scale, 8 * scale);
        badge->addChild(count);
    }
    return badge;
}
