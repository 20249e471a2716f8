#pragma once

#include <vector>

#include "engine/Draw.h"
#include "engine/Node.h"

namespace engine {

class Sprite;

// An off-screen picture. Between begin() and end() every node visit is recorded as a draw entry
// (the node keeps its own rotation and scale), together with the gl:: and draw:: calls made in
// that time. The picture is a child sprite of w x h points, centred on the node and flipped in y
// (so what was drawn at (x, y) shows at (x, -y) relative to the centre).
class RenderTexture : public Node, public RenderTarget, public DrawRecorder {
public:
    // Whole pixels; null for a zero size.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;
    virtual bool initWithWidthAndHeight(int width, int height);

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Empties the drawing and records the clear colour.
    void clear(float r, float g, float b, float a);
    bool isDrawing() const { return drawing_; }

    Sprite* getSprite() const { return sprite_; }
    // Everything drawn since the last clear, in order.
    const std::vector<DrawEntry>& getDrawLog() const { return log_; }
    // The visit entries only.
    std::vector<DrawEntry> getVisits() const;

    void recordVisit(Node* node) override;
    void recordDrawEntry(const DrawEntry& entry) override;

private:
    Sprite* sprite_ = nullptr;  // also a child
    std::vector<DrawEntry> log_;
    GLenum blendEquation_ = GL_FUNC_ADD;
    bool drawing_ = false;
};

}  // namespace engine
