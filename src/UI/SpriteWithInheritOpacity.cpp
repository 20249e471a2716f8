/*
 * Creates sprites that pass each opacity set on them straight to their direct children; the
 * factories turn a null file, frame or name away before the engine sees it.
 */
#include "UI/SpriteWithInheritOpacity.h"

#include "App/Create.h"

#include "engine/SpriteFrame.h"

SpriteWithInheritOpacity* SpriteWithInheritOpacity::create(const char* file) {
    if (!file) return nullptr;
    // A lambda is used because initWithFile is overloaded, so a plain member pointer would be
    // ambiguous.
    return created(new SpriteWithInheritOpacity(),
                   [&](SpriteWithInheritOpacity* sprite) { return sprite->initWithFile(std::string(file)); });
}

SpriteWithInheritOpacity* SpriteWithInheritOpacity::createWithSpriteFrame(engine::SpriteFrame* frame) {
    if (!frame) return nullptr;
    return created(new SpriteWithInheritOpacity(), &SpriteWithInheritOpacity::initWithSpriteFrame, frame);
}

SpriteWithInheritOpacity* SpriteWithInheritOpacity::createWithSpriteFrameName(const char* name) {
    if (!name) return nullptr;
    return createWithSpriteFrame(engine::SpriteFrameCache::getInstance()->spriteFrameByName(name));
}

bool SpriteWithInheritOpacity::initWithSpriteFrame(engine::SpriteFrame* frame) {
    return Sprite::initWithSpriteFrame(frame);
}

bool SpriteWithInheritOpacity::initWithFile(const std::string& file) { return Sprite::initWithFile(file); }

// Children get the same value, not a product: a child at 128 under a sprite set to 200 becomes
// 200. A child added later keeps its own opacity until the next call.
void SpriteWithInheritOpacity::setOpacity(engine::GLubyte opacity) {
    Sprite::setOpacity(opacity);
    engine::Array* children = getChildren();
    for (unsigned i = 0; i < children->count(); ++i)
        if (auto* child = dynamic_cast<engine::ColorOpacityProtocol*>(children->objectAtIndex(i)))
            child->setOpacity(opacity);
}
