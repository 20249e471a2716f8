#include "App/PositionUtils.h"

#include <cmath>

#include "engine/LayoutReader.h"
#include "engine/Node.h"

namespace {

// The same arithmetic as the layout reader's "percent" positions, so code and layout files put a
// node on the same whole point.
float percentOf(float reference, float percent) { return std::trunc(reference * percent / 100); }

}  // namespace

void PositionUtils::setNodeRelativeToScreenResolution(engine::Node* node, float x, float y, const engine::Size& size) {
    if (node == nullptr) return;
    node->setPosition(percentOf(size.width, x), percentOf(size.height, y));
}

float PositionUtils::getResolutionScale() { return engine::LayoutReader::getResolutionScale(); }
