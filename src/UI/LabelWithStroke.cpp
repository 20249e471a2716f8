/*
 * Builds text outlines by using the label itself as a brush. The addStroke overloads and both
 * setLabelString methods end in drawStroke, which borrows the label, draws it repeatedly into a
 * render texture and gives it back as it was; addStroke then attaches the result as a child. The
 * text must therefore be set before the outline is drawn, and an old outline removed before a new
 * one is made. Instances remember their outline size and colour so that setLabelString can rebuild
 * it, and find the outline again by its tag.
 */
#include "UI/LabelWithStroke.h"

#include "App/Create.h"

#include <cmath>

#include "engine/Actions.h"
#include "engine/Draw.h"
#include "engine/RenderTexture.h"
#include "engine/Texture.h"

using engine::Color3B;
using engine::Label;
using engine::Point;
using engine::RenderTexture;

namespace {
constexpr double kPi = 3.14159265358979323846;
// Copies per outline in addStroke: 24 around the circle puts one every 15 degrees.
constexpr int kOutlineCopies = 24;
}  // namespace

RenderTexture* LabelWithStroke::drawStroke(Label* label, float size, const Color3B& colour, int copies) {
    if (!label || !label->getTexture() || copies <= 0) return nullptr;
    const engine::Size picture = label->getTexture()->getContentSize();
    const float w = std::ceil(picture.width);
    const float h = std::ceil(picture.height);
    // Room for the outline on all four sides. A 99.5 x 30 picture rounds up to 100 x 30, and with
    // size 3 the texture is 106 x 36.
    RenderTexture* stroke = RenderTexture::create(static_cast<int>(w + 2 * size), static_cast<int>(h + 2 * size));
    if (!stroke) return nullptr;

    // The label is moved, whitened, shown and given another blend mode for the drawing, so its own
    // values are kept here and put back after end().
    const Point position = label->getPosition();
    const Color3B colourBefore = label->getColor();
    const bool visible = label->isVisible();
    const engine::BlendFunc blend = label->getBlendFunc();
    // White copies let the tint applied to the finished picture come out as exactly the requested
    // colour, whatever colour the text has.
    label->setColor(Color3B::WHITE);
    label->setVisible(true);
    // Additive blending lets overlapping copies build up instead of replacing one another.
    label->setBlendFunc(engine::BlendFunc{engine::GL_SRC_ALPHA, engine::GL_ONE});

    const Point centre(w / 2 + size, h / 2 + size);
    stroke->begin();
    engine::gl::blendEquation(engine::GL_FUNC_ADD);
    for (int i = 0; i < copies; ++i) {
        // Angle 0 is straight up: copy 0 lies at (0, +size) from the centre, and with 24 copies,
        // copy 6 is at 90 degrees, (+size, 0). Size 0 stacks all copies on the centre.
        const double angle = 2 * kPi * i / copies;
        label->setPosition(Point(centre.x + size * static_cast<float>(std::sin(angle)),
                                 centre.y + size * static_cast<float>(std::cos(angle))));
        // Visiting draws the label's children too, so an outline still attached would end up
        // inside the new one. The label's rotation is not reset either, so the picture shows the
        // text as turned at this moment.
        label->visit();
    }
    stroke->end();

    label->setPosition(position);
    label->setColor(colourBefore);
    label->setBlendFunc(blend);
    label->setVisible(visible);

    // In the label's own coordinates, as the picture is meant to become its child. The unrounded
    // size is used, so the outline stays centred on the text.
    stroke->setPosition(Point(picture.width / 2, picture.height / 2));
    if (engine::Texture* texture = stroke->getSprite()->getTexture()) texture->setAntiAliasTexParameters();
    stroke->getSprite()->setColor(colour);
    return stroke;
}

void LabelWithStroke::addStroke(Label* label, float size, int zOrder, bool reorder, const Color3B& colour, int tag,
                                int strokeZ) {
    RenderTexture* stroke = drawStroke(label, size, colour, kOutlineCopies);
    // A null label also ends here, because drawStroke returns null for it; below this line the
    // label can be used without a check.
    if (!stroke) return;
    label->addChild(stroke, strokeZ, tag);
    if (reorder && label->getParent()) label->getParent()->reorderChild(label, zOrder);
}

void LabelWithStroke::addStroke(Label* label, float size, const Color3B& colour) {
    // The zero z-order has no effect, since reorder is false: the label keeps its place in its
    // parent.
    addStroke(label, size, 0, false, colour, kStrokeTag, kStrokeZOrder);
}

void LabelWithStroke::addStroke(Label* label, float size, int zOrder, const Color3B& colour) {
    addStroke(label, size, zOrder, true, colour, kStrokeTag, kStrokeZOrder);
}

void LabelWithStroke::addStroke(engine::Node* parent, int labelTag, float size, int zOrder, const Color3B& colour) {
    addStroke(parent, labelTag, size, zOrder, colour, kStrokeTag, kStrokeZOrder);
}

void LabelWithStroke::addStroke(engine::Node* parent, int labelTag, float size, int zOrder, const Color3B& colour,
                                int tag, int strokeZ) {
    if (!parent) return;
    // A child that is not a Label turns into null in the cast, and the call then does nothing.
    addStroke(dynamic_cast<Label*>(parent->getChildByTag(labelTag)), size, zOrder, true, colour, tag, strokeZ);
}

void LabelWithStroke::setLabelString(Label* label, const char* text, int size, const Color3B& colour) {
    if (!label) return;
    // The order matters: the old outline must be gone before the label is drawn again, and the new
    // text must be set before its picture is measured and copied.
    label->removeChildByTag(kStrokeTag, false);
    label->setString(text);
    addStroke(label, static_cast<float>(size), colour);
}

LabelWithStroke* LabelWithStroke::create(const Color3B& textColour, const Point& position, float strokeSize,
                                         const Color3B& strokeColour, const char* text, const char* font,
                                         float fontSize, const engine::Size& dimensions, engine::TextAlignment hAlign,
                                         engine::VerticalTextAlignment vAlign) {
    return created(new LabelWithStroke(), [&](LabelWithStroke* label) {
        return label->initWithString(textColour, position, strokeSize, strokeColour, text, font, fontSize, dimensions,
                                     hAlign, vAlign);
    });
}

LabelWithStroke* LabelWithStroke::create(const Color3B& textColour, const Point& position, float strokeSize,
                                         const Color3B& strokeColour, const char* text, const char* font,
                                         float fontSize, const engine::Size& dimensions, engine::TextAlignment hAlign) {
    return create(textColour, position, strokeSize, strokeColour, text, font, fontSize, dimensions, hAlign,
                  engine::VerticalTextAlignment::Top);
}

LabelWithStroke* LabelWithStroke::create(const Color3B& textColour, const Point& position, float strokeSize,
                                         const Color3B& strokeColour, const char* text, const char* font,
                                         float fontSize) {
    // Centred here, while initWithString with the same arguments aligns left; this call passes its
    // own alignment to the full version.
    return create(textColour, position, strokeSize, strokeColour, text, font, fontSize, engine::Size(),
                  engine::TextAlignment::Center, engine::VerticalTextAlignment::Top);
}

LabelWithStroke* LabelWithStroke::create() { return created(new LabelWithStroke(), &LabelWithStroke::init); }

bool LabelWithStroke::initWithString(const Color3B& textColour, const Point& position, float strokeSize,
                                     const Color3B& strokeColour, const char* text, const char* font, float fontSize,
                                     const engine::Size& dimensions, engine::TextAlignment hAlign,
                                     engine::VerticalTextAlignment vAlign) {
    // Must succeed first, because the outline is drawn from the text picture it makes. On failure
    // no colour, position or outline is set.
    if (!Label::initWithString(text, font, fontSize, dimensions, hAlign, vAlign)) return false;
    setColor(textColour);
    setPosition(position);
    strokeSize_ = strokeSize;
    strokeColour_ = strokeColour;
    addStroke(this, strokeSize_, strokeColour_);
    return true;
}

bool LabelWithStroke::initWithString(const Color3B& textColour, const Point& position, float strokeSize,
                                     const Color3B& strokeColour, const char* text, const char* font, float fontSize,
                                     const engine::Size& dimensions, engine::TextAlignment hAlign) {
    return initWithString(textColour, position, strokeSize, strokeColour, text, font, fontSize, dimensions, hAlign,
                          engine::VerticalTextAlignment::Top);
}

bool LabelWithStroke::initWithString(const Color3B& textColour, const Point& position, float strokeSize,
                                     const Color3B& strokeColour, const char* text, const char* font, float fontSize) {
    return initWithString(textColour, position, strokeSize, strokeColour, text, font, fontSize, engine::Size(),
                          engine::TextAlignment::Left, engine::VerticalTextAlignment::Top);
}

void LabelWithStroke::setLabelString(const char* text) {
    removeChildByTag(kStrokeTag, false);
    setString(text);
    // A stored size of 2.8 is drawn as 2 here, though initWithString drew it as 2.8. The stored
    // value keeps its fraction, so repeated calls do not shrink it further.
    addStroke(this, std::trunc(strokeSize_), strokeColour_);
    // The new picture already contains the turned text, and a child also turns with its parent.
    // Turning the outline by the opposite angle prevents a double turn: at 30 degrees, 30 - 30
    // leaves the picture as drawn.
    if (getRotation() != 0)
        if (RenderTexture* stroke = getStroke()) stroke->setRotation(-getRotation());
}

// Applies the same counter-turn for an angle given by the caller; the label itself is not turned.
void LabelWithStroke::rotateStroke(float angle) {
    if (RenderTexture* stroke = getStroke()) stroke->setRotation(-angle);
}

void LabelWithStroke::runActionOnStroke(engine::Action* action) {
    RenderTexture* stroke = getStroke();
    // The action goes to the inner sprite because that is where drawStroke put the tint, not to
    // the render texture node.
    if (stroke && action) stroke->getSprite()->runAction(action);
}

// An outline added under another tag is not found, and a child with this tag but another type
// gives null.
RenderTexture* LabelWithStroke::getStroke() const { return dynamic_cast<RenderTexture*>(getChildByTag(kStrokeTag)); }
