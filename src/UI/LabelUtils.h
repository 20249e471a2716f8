#pragma once

#include "engine/Geometry.h"

namespace engine {
class BitmapLabel;
class Label;
class SpriteBatchNode;
}  // namespace engine
class LabelWithStroke;

// Small helpers for text labels: moving a bitmap-font label's glyphs into a sprite batch, and
// drop shadows behind a label's text or behind its outline.
class LabelUtils {
public:
    // Moves every glyph, last to first, out of the label into the batch at `zOrder`, keeping its
    // place on screen (the label is taken as centred and the batch as sharing the label's
    // parent). The label is left empty.
    static void addBMLabelToBatchNode(engine::BitmapLabel* label, engine::SpriteBatchNode* batch, int zOrder);
    // A black copy of the text picture at `opacity`, anchored at its corner at `offset`, behind
    // the text (z -1). False for a null label or when the copy cannot be made.
    static bool createShadowWithLabel(engine::Label* label, float opacity, const engine::Point& offset);
    // The same behind the outline: inside the outline's picture, which is drawn upside down, so at
    // (offset.x, -offset.y). False when the label is null, has no children or its first child has
    // no picture.
    static bool createShadowWithLabel(LabelWithStroke* label, float opacity, const engine::Point& offset);
};
