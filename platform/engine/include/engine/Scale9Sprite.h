#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

class SpriteFrame;
class Texture;

// A nine-slice sprite: a picture cut into a 3 x 3 grid by its cap insets, whose corners keep their
// size while the edges and the centre stretch to the preferred size. The content size is the
// preferred size (by default the picture's size). The cap insets are the centre rectangle in the
// texture's coordinates (points), like the picture's own rectangle; a zero rectangle means the
// centre third of the picture. Colour and opacity apply to the nine parts, which are kept as
// records (headless: nothing is drawn) rather than child nodes.
class Scale9Sprite : public Node, public ColorOpacityProtocol {
public:
    // One of the nine parts: where it sits in the node and which rectangle of the texture it shows.
    struct Part {
        Rect destination;  // node space, points
        Rect source;       // texture space, points
    };

    // An empty nine-slice sprite (no picture, size 0 x 0).
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    ~Scale9Sprite() override;

    bool init() override;
    virtual bool initWithTexture(Texture* texture, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);

    // Replaces the picture, keeping the preferred size when one was set.
    bool setSpriteFrame(SpriteFrame* frame);

    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return preferredSize_; }
    // Same as setPreferredSize.
    void setContentSize(const Size& size) override;

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    // Widths of the border bands, measured from the picture's edges.
    void setInsetLeft(float inset);
    void setInsetTop(float inset);
    void setInsetRight(float inset);
    void setInsetBottom(float inset);
    float getInsetLeft() const { return insetLeft_; }
    float getInsetTop() const { return insetTop_; }
    float getInsetRight() const { return insetRight_; }
    float getInsetBottom() const { return insetBottom_; }

    // The picture's own size and rectangle in its texture.
    const Size& getOriginalSize() const { return rect_.size; }
    const Rect& getTextureRect() const { return rect_; }
    Texture* getTexture() const { return texture_; }
    bool isRotated() const { return rotated_; }

    // The parts, row by row from the bottom-left: bottom-left, bottom, bottom-right, left, centre,
    // right, top-left, top, top-right. Empty without a picture.
    const std::vector<Part>& getParts() const { return parts_; }

    void setColor(const Color3B& color) override { color_ = color; }
    const Color3B& getColor() const override { return color_; }
    void setOpacity(GLubyte opacity) override { opacity_ = opacity; }
    GLubyte getOpacity() const override { return opacity_; }

private:
    void setInsetsFromBands();
    void updateBands();
    void layoutParts();

    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Rect capInsets_;
    float insetLeft_ = 0, insetTop_ = 0, insetRight_ = 0, insetBottom_ = 0;
    Size preferredSize_;
    std::vector<Part> parts_;
    Color3B color_;
    GLubyte opacity_ = 255;
};

}  // namespace engine
