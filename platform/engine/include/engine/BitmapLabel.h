#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Node.h"

namespace engine {

class Texture;

// A parsed BMFont text file (".fnt"): the lines info, common, page, chars, char and kerning.
// Metrics are in pixels of the page textures.
class BMFontConfiguration : public Object {
public:
    struct Glyph {
        Rect rect;  // pixels in its page
        int xOffset = 0, yOffset = 0, xAdvance = 0;
        int page = 0;
    };

    // The configuration of a font file (name resolved through the file utilities), parsed once
    // and cached; null for a missing or malformed file.
    static BMFontConfiguration* createWithFile(const std::string& fntFile);
    // Parses the text of a font file; null when it is not one (no common line, no page, or a
    // value out of range).
    static BMFontConfiguration* parse(const std::string& text);
    // Drops the cached configurations no label holds.
    static void removeUnusedConfigurations();
    static void removeAllConfigurations();

    int getLineHeight() const { return lineHeight_; }
    int getBase() const { return base_; }
    int getScaleW() const { return scaleW_; }
    int getScaleH() const { return scaleH_; }
    // Page image names as written in the file (relative to the font file's folder).
    const std::vector<std::string>& getPageFiles() const { return pages_; }
    // The glyph of a character, or null.
    const Glyph* glyph(uint32_t code) const;
    int kerning(uint32_t first, uint32_t second) const;
    size_t getGlyphCount() const { return glyphs_.size(); }

private:
    BMFontConfiguration() = default;
    int lineHeight_ = 0, base_ = 0, scaleW_ = 0, scaleH_ = 0;
    std::vector<std::string> pages_;
    std::map<uint32_t, Glyph> glyphs_;
    std::map<uint64_t, int> kernings_;
};

// A bitmap-font label. It has one child sprite per character of its text, in text order, tagged
// with the character's index; spaces, line breaks and characters the font lacks are included
// with an empty rectangle, so "the k-th glyph" is the k-th character. Layout: the pen starts at
// 0; each glyph's bottom-left corner is at (pen + xoffset, base - yoffset - height) on its line,
// the pen then moves by xadvance plus the kerning; "\n" starts a new line lineHeight lower. The
// content size is (widest line, or `width` when > 0; lines x lineHeight), and the alignment
// shifts each line inside that width. Metrics are pixels divided by the content scale. Colour and
// opacity apply to the glyph sprites.
class BitmapLabel : public Node, public ColorOpacityProtocol, public LabelProtocol {
public:
    // Null for a missing or malformed .fnt or page image.
    static BitmapLabel* create(const std::string& text, const std::string& fntFile, float width = 0,
                               TextAlignment alignment = TextAlignment::Center, const Point& imageOffset = Point());
    // An empty label without a font.
    static BitmapLabel* create();
    // Out of line with the destructor: the handles need the complete types.
    BitmapLabel();
    ~BitmapLabel() override;
    bool init() override;
    virtual bool initWithString(const std::string& text, const std::string& fntFile, float width,
                                TextAlignment alignment, const Point& imageOffset);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return text_; }
    void setAlignment(TextAlignment alignment);
    TextAlignment getAlignment() const { return alignment_; }
    void setWidth(float width);
    float getWidth() const { return width_; }
    // Changes the font; false (nothing changed) when it cannot be loaded.
    bool setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return fntFile_; }
    BMFontConfiguration* getConfiguration() const { return configuration_; }
    Texture* getTexture() const { return texture_; }

    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override { return color_; }
    void setOpacity(GLubyte opacity) override;
    GLubyte getOpacity() const override { return opacity_; }

private:
    void rebuild();

    std::string text_;
    std::string fntFile_;
    float width_ = 0;
    TextAlignment alignment_ = TextAlignment::Center;
    Point imageOffset_;
    RefPtr<BMFontConfiguration> configuration_;
    Texture* texture_ = nullptr;  // page 0, held by pageTextures_
    std::vector<RefPtr<Texture>> pageTextures_;
    RefPtr<Array> glyphs_;  // the glyph sprites made by the last rebuild
    Color3B color_;
    GLubyte opacity_ = 255;
};

}  // namespace engine
