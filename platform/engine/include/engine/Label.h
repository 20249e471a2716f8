#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Sprite.h"

namespace engine {

// Nodes that show a text (TTF and bitmap-font labels), for code that handles either.
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

// The engine's text metrics. Every font has the same, deterministic metrics (the font name does
// not matter): advances of 0.30 f for space and . , : ; ! ' | i l I, 0.85 f for M W m w @ %,
// 1.00 f from U+2E80 on (CJK and full-width forms), 0.55 f for everything else; lines 1.25 f high.
struct TextLayout {
    struct Line {
        std::string text;
        float width = 0;
        // The line's left edge and its top, measured from the picture's left and top edges.
        float x = 0;
        float top = 0;
    };
    Size size;  // the picture
    std::vector<Line> lines;
};

float textAdvance(uint32_t codePoint, float fontSize);
// Lays the UTF-8 text out. "\n" breaks lines. With a width > 0, lines wider than it wrap at the
// last space before the overflow (a word longer than the width is cut at the character that
// overflows) and the picture is that wide; with a height > 0 the picture is that high. The
// alignments only place the lines inside the picture.
TextLayout layoutText(const std::string& text, float fontSize, const Size& dimensions = Size(),
                      TextAlignment hAlign = TextAlignment::Left,
                      VerticalTextAlignment vAlign = VerticalTextAlignment::Top);

// A TTF text label: a sprite whose picture is the rendered text (the size of the text layout; it
// may be fractional). Default colour white. Any font name is accepted. An empty text has no
// picture and a size of 0 x 0; a null text fails create.
class Label : public Sprite, public LabelProtocol {
public:
    // "", "Arial", 12.
    static Label* create();
    static Label* create(const char* text, const char* fontName, float fontSize);
    static Label* create(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                         TextAlignment hAlign, VerticalTextAlignment vAlign = VerticalTextAlignment::Top);

    bool init() override;
    virtual bool initWithString(const char* text, const char* fontName, float fontSize);
    virtual bool initWithString(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                                TextAlignment hAlign, VerticalTextAlignment vAlign = VerticalTextAlignment::Top);

    void setString(const std::string& text) override;
    // A null text is ignored.
    void setString(const char* text);
    const std::string& getString() const override { return text_; }

    void setFontName(const std::string& name);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextAlignment alignment);
    TextAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(VerticalTextAlignment alignment);
    VerticalTextAlignment getVerticalAlignment() const { return vAlign_; }

    // How the text was laid out in the picture.
    const TextLayout& getLayout() const { return layout_; }

private:
    friend class LabelLoader;

    // The layout reader's loader holds the picture while it applies a document's properties,
    // so that its setters make it once, when it lets go.
    void holdPicture() { pictureHeld_ = true; }
    void releasePicture();
    void updatePicture();

    bool pictureHeld_ = false;
    bool picturePending_ = false;
    std::string text_;
    std::string fontName_ = "Arial";
    float fontSize_ = 12;
    Size dimensions_;
    TextAlignment hAlign_ = TextAlignment::Left;
    VerticalTextAlignment vAlign_ = VerticalTextAlignment::Top;
    TextLayout layout_;
};

}  // namespace engine
