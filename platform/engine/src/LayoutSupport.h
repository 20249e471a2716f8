#pragma once

#include <string>

#include "engine/LayoutReader.h"

namespace engine {

class SpriteFrame;

namespace detail {

// The content size percentages refer to: the parent's, or the window's for the root.
Size referenceSize(Node* parent);

// A size property in the object's "sizeUnit" (points, scaled or percent of the reference).
bool readLayoutSize(const LayoutProperties& properties, const char* key, Node* parent, Size& out);

// The picture an object names: "frame" (after loading "sheet") or "file". Null (and logged once)
// when it names one that cannot be found; null without a log when it names none.
SpriteFrame* readLayoutPicture(const LayoutProperties& picture, LayoutReader* reader);

}  // namespace detail
}  // namespace engine
