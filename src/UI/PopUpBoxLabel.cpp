/*
 * Builds a title label whose nested outlines are attached once, during init. The text is made
 * first, its box is then enlarged, and the rings are drawn from the result, so later text changes
 * do not reach them.
 */
#include "UI/PopUpBoxLabel.h"

#include "App/AssetPaths.h"
#include "App/Create.h"

#include <cmath>

#include "App/PositionUtils.h"
#include "UI/LabelWithStroke.h"
#include "engine/RenderTexture.h"

PopUpBoxLabel* PopUpBoxLabel::create(const char* text) {
    return created(new PopUpBoxLabel(), [&](PopUpBoxLabel* label) { return label->init(text); });
}

bool PopUpBoxLabel::init(const char* text) {
    const float s = PositionUtils::getResolutionScale();
    if (!initWithString(text, assets::kGroboldFont, 28 * s, engine::Size(), engine::TextAlignment::Center,
                        engine::VerticalTextAlignment::Center))
        return false;
    const engine::Size own = getContentSize();
    // Must come before the rings, since drawStroke measures the label's picture.
    setDimensions(engine::Size(own.width + 4 * s, own.height + 4 * s));
    struct Ring {
        float size;
        engine::Color3B colour;
        int z;
    };
    const Ring rings[] = {{2 * s, engine::Color3B(0, 0, 0), -1},
                          {3 * s, engine::Color3B(0, 118, 164), -2},
                          {5 * s, engine::Color3B(0, 164, 218), -3}};
    // Sizes are cut to whole numbers: at scale 1.5 the rings are 3, 4 and 7. A ring that cannot be
    // drawn is skipped.
    for (const Ring& ring : rings)
        if (engine::RenderTexture* stroke = createStroke(static_cast<int>(ring.size), ring.colour))
            addChild(stroke, ring.z);
    strokeSize_ = 5;
    return true;
}

engine::RenderTexture* PopUpBoxLabel::createStroke(int size, const engine::Color3B& colour) {
    // More copies keep wide outlines smooth: at radius 10, 24 copies would lie about 2.6 apart, 72
    // lie about 0.9 apart.
    return LabelWithStroke::drawStroke(this, static_cast<float>(size), colour, size >= 10 ? 72 : 24);
}
