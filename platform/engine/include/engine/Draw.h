#pragma once

#include <vector>

#include "engine/Geometry.h"
#include "engine/Types.h"

namespace engine {

class Node;

// One recorded drawing step. Headless: the engine draws nothing, it records what it would draw.
struct DrawEntry {
    enum class Kind { Visit, BlendFunc, BlendEquation, EnableScissor, DisableScissor, SolidRect, Clear };
    Kind kind = Kind::Visit;

    // Visit: the node (only good while it lives) and what it looked like when it was drawn.
    Node* node = nullptr;
    Point position;       // the node's position in its parent (the target's space for the node visited)
    Point worldPosition;  // its anchor point in world space
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    Color3B color;
    GLubyte opacity = 255;
    bool visible = true;
    BlendFunc blend;
    GLenum blendEquation = GL_FUNC_ADD;

    // BlendFunc: blend.src / blend.dst. BlendEquation: blendEquation.
    // EnableScissor: rect. SolidRect: origin, destination, fill. Clear: fill.
    Rect rect;
    Point origin, destination;
    Color4F fill;
};

// Where drawing calls made outside node visits go: the current render target records them, or,
// without one, the frame's log.
class DrawRecorder {
public:
    virtual ~DrawRecorder() = default;
    virtual void recordDrawEntry(const DrawEntry& entry) = 0;
};

namespace gl {
void blendFunc(GLenum src, GLenum dst);
void blendEquation(GLenum mode);
void enableScissor(float x, float y, float width, float height);
void disableScissor();
// The calls recorded while no render target was current, oldest first (at most the last 4096);
// the log is emptied by the call.
std::vector<DrawEntry> takeFrameDrawLog();
}  // namespace gl

namespace draw {
// A filled rectangle between two corners.
void solidRect(const Point& origin, const Point& destination, const Color4F& color);
}  // namespace draw

}  // namespace engine
