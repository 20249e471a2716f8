/*
 * Shows a rectangle of a texture, optionally described by a sprite frame, and groups sprites that
 * share one texture. The sprite initialisers end in the three-argument initWithTexture, which
 * resets the visible state; later changes go through setDisplayFrame, setTexture or
 * setTextureRect. Those keep texture, rectangle, frame and blend mode in step: a frame is
 * remembered only while the sprite still shows what that frame describes.
 */
#include "engine/Sprite.h"

#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/standin/Create.h"
#include "engine/standin/Log.h"

namespace engine {

// --- Sprite ---

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return createAutoreleased(s, s->init());
}

Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    return createAutoreleased(s, s->initWithFile(file));
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    auto* s = new Sprite();
    return createAutoreleased(s, s->initWithFile(file, rect));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = new Sprite();
    return createAutoreleased(s, s->initWithSpriteFrameName(name));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    return createAutoreleased(s, frame && s->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* s = new Sprite();
    return createAutoreleased(s, texture && s->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    auto* s = new Sprite();
    return createAutoreleased(s, texture && s->initWithTexture(texture, rect));
}

Sprite::Sprite() = default;

Sprite::~Sprite() = default;

bool Sprite::init() { return initWithTexture(nullptr, Rect(), false); }

bool Sprite::initWithTexture(Texture* texture) {
    Rect rect;
    // Without a texture the rectangle stays empty, which setTexture later takes as a sign to use
    // the whole of the texture it is given.
    if (texture) rect.size = texture->getContentSize();
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    flipX_ = flipY_ = false;
    color_ = Color3B::WHITE;
    opacity_ = 255;
    texture_ = texture;  // before the frame goes: the frame may be what keeps `texture`
    frame_.reset();
    blend_ = defaultBlendFor(texture_);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    // The initialiser has just cleared frame_ and taken the rectangle's size as the untrimmed
    // size. This second step stores the frame and its real original size.
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        logLine(LogLevel::Debug, "Sprite: no sprite frame '" + name + "'");
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithFile(const std::string& file) {
    Texture* texture = TextureCache::getInstance()->addImage(file);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture* texture = TextureCache::getInstance()->addImage(file);
    return texture && initWithTexture(texture, rect);
}

void Sprite::setTextureRect(const Rect& rect) {
    // A rectangle chosen by hand no longer matches the frame. The three-argument overload leaves
    // frame_ alone, because setDisplayFrame sets it just before calling that one.
    frame_.reset();
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    untrimmedSize_ = untrimmedSize;
    // The node takes the size of the trimmed rectangle; the untrimmed size is only stored, for
    // displayFrame to pass on.
    setContentSize(rect.size);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame_ = frame;
    if (frame->getTexture() != texture_) {
        // Holding the old texture until the end of the block keeps it alive for the comparison
        // below. The blend mode follows the new texture only if it still equals the old default,
        // so a different mode set by the caller survives.
        const RefPtr<Texture> old = std::move(texture_);
        texture_ = frame->getTexture();
        if (blend_ == defaultBlendFor(old)) blend_ = defaultBlendFor(texture_);
    }
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

SpriteFrame* Sprite::displayFrame() const {
    // Gives back the stored frame if there is one. Otherwise each call builds a new frame from the
    // current state, so two results can describe the same picture and still be different objects.
    if (frame_) return frame_;
    if (!texture_) return nullptr;
    return SpriteFrame::createWithTexture(texture_, rect_, rectRotated_, Point(), untrimmedSize_);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Compares texture and rectangle rather than pointers, so an equal frame object also matches.
    // Rotation, offset and original size play no part.
    return frame && frame->getTexture() == texture_ && frame->getRect() == rect_;
}

void Sprite::setTexture(Texture* texture) {
    if (texture == texture_) return;
    const RefPtr<Texture> old = std::move(texture_);
    texture_ = texture;
    if (blend_ == defaultBlendFor(old)) blend_ = defaultBlendFor(texture_);
    frame_.reset();
    // Only a 0 by 0 rectangle, such as init() leaves, is replaced by the whole texture. Any other
    // rectangle is kept, even if the new texture has a different size.
    if (texture_ && rect_.size.width == 0 && rect_.size.height == 0)
        setTextureRect(Rect(Point(), texture_->getContentSize()), false, texture_->getContentSize());
}

SpriteBatchNode* Sprite::getBatchNode() const { return dynamic_cast<SpriteBatchNode*>(parent_); }

void Sprite::showAnimationFrame(Object* frame) {
    if (auto* f = dynamic_cast<SpriteFrame*>(frame)) setDisplayFrame(f);
}

Object* Sprite::currentAnimationFrame() const { return displayFrame(); }

BlendFunc Sprite::defaultBlendFor(const Texture* texture) {
    BlendFunc blend;
    // Only a texture without premultiplied alpha needs the source alpha factor. A null texture
    // gets the default-constructed blend, the same as a premultiplied one.
    if (texture && !texture->hasPremultipliedAlpha()) blend = BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    return blend;
}

// --- SpriteBatchNode ---

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, unsigned capacity) {
    Texture* texture = TextureCache::getInstance()->addImage(file);
    return texture ? createWithTexture(texture, capacity) : nullptr;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture* texture, unsigned capacity) {
    auto* batch = new SpriteBatchNode();
    return createAutoreleased(batch, batch->initWithTexture(texture, capacity));
}

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() = default;

bool SpriteBatchNode::initWithTexture(Texture* texture, unsigned capacity) {
    if (!texture || !Node::init()) return false;
    setTexture(texture);
    capacity_ = capacity > 0 ? capacity : 29;
    return true;
}

void SpriteBatchNode::setTexture(Texture* texture) { texture_ = texture; }

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log(LogLevel::Warning, "SpriteBatchNode: only sprites can be added");
        return;
    }
    // The texture must be the same object, not merely an equal image. A refused child is logged
    // and stays without this parent, since the method returns nothing to the caller.
    if (sprite->getTexture() != texture_) {
        log(LogLevel::Warning, "SpriteBatchNode: a sprite of another texture was not added");
        return;
    }
    Node::addChild(child, zOrder, tag);
    // Grows by a third plus one: the 30th child takes a capacity of 29 to 29 + 9 + 1 = 39. The
    // extra one lets a capacity below 3 grow at all.
    if (getChildrenCount() > capacity_) capacity_ = capacity_ + capacity_ / 3 + 1;
}

}  // namespace engine
