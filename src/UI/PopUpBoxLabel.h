#pragma once

#include "engine/Label.h"

namespace engine {
class RenderTexture;
}

// A pop-up box's title: white 28-point "fonts/grobold.ttf" text in a box 2 points larger on every
// side, framed by three nested outlines: 2 points black, 3 points (0, 118, 164) and 5 points
// (0, 164, 218), at z -1, -2 and -3.
class PopUpBoxLabel : public engine::Label {
public:
    // Null when the text label cannot be made.
    static PopUpBoxLabel* create(const char* text);
    using engine::Label::init;
    bool init(const char* text);

    // The width of the outermost outline.
    float getStrokeSize() const { return strokeSize_; }
    // One outline picture (not added): drawn as the outlined labels' are, from 24 copies up to a
    // size of 9 and from 72 copies from 10 on.
    engine::RenderTexture* createStroke(int size, const engine::Color3B& colour);

private:
    float strokeSize_ = 0;
};
