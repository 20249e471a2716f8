#pragma once

#include "engine/Sprite.h"

// A sprite whose opacity carries over to its direct children that have one, so a composite icon
// fades as one piece. Deeper descendants follow only when their parent passes it on (as another
// SpriteWithInheritOpacity does).
class SpriteWithInheritOpacity : public engine::Sprite {
public:
    // Null when the file is null or cannot be loaded.
    static SpriteWithInheritOpacity* create(const char* file);
    // Null when the frame is null.
    static SpriteWithInheritOpacity* createWithSpriteFrame(engine::SpriteFrame* frame);
    // Null when the sprite-frame cache has no frame of that name.
    static SpriteWithInheritOpacity* createWithSpriteFrameName(const char* name);

    bool initWithSpriteFrame(engine::SpriteFrame* frame) override;
    using engine::Sprite::initWithFile;
    bool initWithFile(const std::string& file) override;

    void setOpacity(engine::GLubyte opacity) override;
};
