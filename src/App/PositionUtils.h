#pragma once

#include "engine/Geometry.h"

namespace engine {
class Node;
}

// Placement by percentages of a size (usually the window) and the layout scale of the art tier.
class PositionUtils {
public:
    // Places the node at (x % of size.width, y % of size.height), each coordinate truncated toward
    // zero to a whole number, as the layout files' "percent" positions are. A null node is ignored.
    static void setNodeRelativeToScreenResolution(engine::Node* node, float x, float y, const engine::Size& size);
    // The factor by which layout files scale their sizes and offsets for the chosen art tier: the
    // one scale of the system (the layout reader's).
    static float getResolutionScale();
    // A length in layout points at that scale.
    static float scaled(float points) { return points * getResolutionScale(); }
};
