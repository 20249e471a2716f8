#pragma once

#include "engine/Label.h"

namespace engine {
class Action;
class RenderTexture;
}  // namespace engine

// A text label with a coloured outline. The engine's labels have none, so the outline is the
// label's own text picture drawn white around a circle of the outline's size into a render
// texture, tinted with the outline colour and kept as a child behind the text (tag 1, z -1 unless
// said otherwise). The outline is a snapshot: only setLabelString rebuilds it when the text
// changes. The static operations outline any text label, also the plain ones of layout files.
class LabelWithStroke : public engine::Label {
public:
    static constexpr int kStrokeTag = 1;
    static constexpr int kStrokeZOrder = -1;

    // Outlines `label` (nothing for a null label or one without a text picture). With `reorder`
    // the label also moves to `zOrder` in its parent.
    static void addStroke(engine::Label* label, float size, int zOrder, bool reorder, const engine::Color3B& colour,
                          int tag, int strokeZ);
    static void addStroke(engine::Label* label, float size, const engine::Color3B& colour);
    static void addStroke(engine::Label* label, float size, int zOrder, const engine::Color3B& colour);
    // The label is `parent`'s child tagged `labelTag`.
    static void addStroke(engine::Node* parent, int labelTag, float size, int zOrder, const engine::Color3B& colour);
    static void addStroke(engine::Node* parent, int labelTag, float size, int zOrder, const engine::Color3B& colour,
                          int tag, int strokeZ);
    // Drops the outline tagged 1 (without cleanup), sets the text and outlines it anew.
    static void setLabelString(engine::Label* label, const char* text, int size, const engine::Color3B& colour);

    // The outline picture alone (not added): `copies` white draws of the label spaced evenly
    // around a circle of radius `size`, tinted `colour`, placed at the text picture's centre.
    // Null for a null label or one without a text picture.
    static engine::RenderTexture* drawStroke(engine::Label* label, float size, const engine::Color3B& colour,
                                             int copies);

    static LabelWithStroke* create(const engine::Color3B& textColour, const engine::Point& position, float strokeSize,
                                   const engine::Color3B& strokeColour, const char* text, const char* font,
                                   float fontSize, const engine::Size& dimensions, engine::TextAlignment hAlign,
                                   engine::VerticalTextAlignment vAlign);
    static LabelWithStroke* create(const engine::Color3B& textColour, const engine::Point& position, float strokeSize,
                                   const engine::Color3B& strokeColour, const char* text, const char* font,
                                   float fontSize, const engine::Size& dimensions, engine::TextAlignment hAlign);
    // No dimensions, centred, top.
    static LabelWithStroke* create(const engine::Color3B& textColour, const engine::Point& position, float strokeSize,
                                   const engine::Color3B& strokeColour, const char* text, const char* font,
                                   float fontSize);
    // An empty label with the engine's defaults and no outline.
    static LabelWithStroke* create();
    static LabelWithStroke* node() { return create(); }

    using engine::Label::initWithString;
    bool initWithString(const engine::Color3B& textColour, const engine::Point& position, float strokeSize,
                        const engine::Color3B& strokeColour, const char* text, const char* font, float fontSize,
                        const engine::Size& dimensions, engine::TextAlignment hAlign,
                        engine::VerticalTextAlignment vAlign);
    bool initWithString(const engine::Color3B& textColour, const engine::Point& position, float strokeSize,
                        const engine::Color3B& strokeColour, const char* text, const char* font, float fontSize,
                        const engine::Size& dimensions, engine::TextAlignment hAlign);
    // Left-aligned, no dimensions.
    bool initWithString(const engine::Color3B& textColour, const engine::Point& position, float strokeSize,
                        const engine::Color3B& strokeColour, const char* text, const char* font, float fontSize);

    // Rebuilds the outline with the stored colour and the stored size cut to a whole number,
    // turned back by the label's rotation.
    void setLabelString(const char* text);
    void rotateStroke(float angle);
    // The outline's picture runs the action (so the outline can fade or tint with the text).
    void runActionOnStroke(engine::Action* action);

    float getStrokeSize() const { return strokeSize_; }
    const engine::Color3B& getStrokeColour() const { return strokeColour_; }
    // The outline child (tag 1), or null.
    engine::RenderTexture* getStroke() const;

private:
    float strokeSize_ = 0;
    engine::Color3B strokeColour_;
};
