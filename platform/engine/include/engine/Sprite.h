#pragma once

#include <string>

#include "engine/Animation.h"
#include "engine/Node.h"

namespace engine {

class SpriteBatchNode;
class SpriteFrame;
class Texture;

// Nodes drawn with a blend function of their own.
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blend) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

// A textured rectangle. Anchor (0.5, 0.5); content size = the rectangle's size in points. Every
// create that cannot find its file, frame or texture returns null. Colour, opacity, flips and the
// blend function are the sprite's own (nothing cascades to children).
class Sprite : public Node, public ColorOpacityProtocol, public BlendProtocol, public AnimationFrameTarget {
public:
    // An empty sprite (no texture, size 0 x 0).
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    // Out of line with the destructor: the texture and frame handles need their complete types.
    Sprite();
    ~Sprite() override;

    bool init() override;
    virtual bool initWithTexture(Texture* texture);
    virtual bool initWithTexture(Texture* texture, const Rect& rect);
    virtual bool initWithTexture(Texture* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);

    // The part of the texture shown, in points; the content size follows it.
    virtual void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

    virtual void setDisplayFrame(SpriteFrame* frame);
    // The frame shown: the one given last, or a new frame of the current texture and rectangle.
    SpriteFrame* displayFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    Texture* getTexture() const { return texture_; }
    // Keeps the rectangle; a sprite without one takes the whole texture.
    virtual void setTexture(Texture* texture);

    void setFlipX(bool flip) { flipX_ = flip; }
    void setFlipY(bool flip) { flipY_ = flip; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    void setBlendFunc(const BlendFunc& blend) override { blend_ = blend; }
    const BlendFunc& getBlendFunc() const override { return blend_; }

    void setColor(const Color3B& color) override { color_ = color; }
    const Color3B& getColor() const override { return color_; }
    void setOpacity(GLubyte opacity) override { opacity_ = opacity; }
    GLubyte getOpacity() const override { return opacity_; }

    // The batch node the sprite is a child of, or null.
    SpriteBatchNode* getBatchNode() const;

    void showAnimationFrame(Object* frame) override;
    Object* currentAnimationFrame() const override;

protected:
    // The blend a texture asks for: premultiplied alpha (ONE, ONE_MINUS_SRC_ALPHA) or straight
    // alpha (SRC_ALPHA, ONE_MINUS_SRC_ALPHA).
    static BlendFunc defaultBlendFor(const Texture* texture);

    RefPtr<Texture> texture_;
    RefPtr<SpriteFrame> frame_;  // the frame last displayed
    Rect rect_;
    bool rectRotated_ = false;
    Size untrimmedSize_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_;
    Color3B color_;
    GLubyte opacity_ = 255;
};

// A node whose children are sprites of one texture, drawn together. Other children, or sprites
// of another texture, are refused with one log line.
class SpriteBatchNode : public Node {
public:
    static SpriteBatchNode* create(const std::string& file, unsigned capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture* texture, unsigned capacity = 29);
    SpriteBatchNode();
    ~SpriteBatchNode() override;
    virtual bool initWithTexture(Texture* texture, unsigned capacity);

    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;

    Texture* getTexture() const { return texture_; }
    void setTexture(Texture* texture);
    // Grows when more sprites are added.
    unsigned getCapacity() const { return capacity_; }

private:
    RefPtr<Texture> texture_;
    unsigned capacity_ = 0;
};

}  // namespace engine
