/*
 * Lays out text with estimated character widths and gives a sprite a texture of the resulting
 * size. Label's setters store their value, and those that affect the layout call updatePicture,
 * which lays the text out again and replaces the texture. While pictureHeld_ is set, updatePicture
 * only notes that work is due, and releasePicture then does it once for all the changes.
 */
#include "engine/Label.h"

#include <algorithm>

#include "Utf8.h"
#include "engine/Texture.h"
#include "engine/standin/Create.h"

namespace engine {

// Estimates a width by character class, scaled by f, for which the layout passes the font size. At
// 20, 'i' gives 6, 'a' 11, 'W' 17, and a character from 0x2E80 upward the full 20.
float textAdvance(uint32_t c, float f) {
    switch (c) {
        case ' ':
        case '.':
        case ',':
        case ':':
        case ';':
        case '!':
        case '\'':
        case '|':
        case 'i':
        case 'l':
        case 'I':
            return 0.30f * f;
        case 'M':
        case 'W':
        case 'm':
        case 'w':
        case '@':
        case '%':
            return 0.85f * f;
        default:
            return c >= 0x2E80 ? 1.00f * f : 0.55f * f;
    }
}

namespace {

// Lays the text out into `layout`, whose line list is emptied and refilled (a label keeps its
// list between texts, so laying out again allocates nothing for it).
void layoutTextInto(TextLayout& layout, const std::string& text, float fontSize, const Size& dimensions,
                    TextAlignment hAlign, VerticalTextAlignment vAlign) {
    layout.size = Size();
    layout.lines.clear();
    thread_local std::vector<detail::Utf8Char> decoded;
    detail::decodeUtf8(text, decoded);
    const std::vector<detail::Utf8Char>& chars = decoded;
    // Zero stands for no wrapping; lines then break at newlines only.
    const float wrapWidth = dimensions.width > 0 ? dimensions.width : 0;
    auto emit = [&](size_t from, size_t to) {  // characters [from, to)
        TextLayout::Line line;
        for (size_t k = from; k < to; ++k) line.width += textAdvance(chars[k].code, fontSize);
        // Offsets and lengths count bytes, so the cut falls on character boundaries. An empty
        // range still adds a line, which keeps blank lines in the height.
        if (to > from) {
            const size_t begin = chars[from].offset;
            line.text = text.substr(begin, chars[to - 1].offset + chars[to - 1].length - begin);
        }
        layout.lines.push_back(std::move(line));
    };

    size_t lineStart = 0;
    // Runs one step past the last character so that the final line is emitted without a closing
    // newline. Empty text gives one empty line, and "a\n" gives two.
    for (size_t end = 0; end <= chars.size(); ++end) {
        if (end < chars.size() && chars[end].code != '\n') continue;
        // One hard line: characters [lineStart, end).
        size_t start = lineStart;
        while (true) {
            float width = 0;
            size_t lastSpace = start;
            bool haveSpace = false, wrapped = false;
            for (size_t i = start; i < end; ++i) {
                const float advance = textAdvance(chars[i].code, fontSize);
                // The test i > start lets each line take at least one character. Without it, a
                // character wider than the wrap width would leave start unchanged and the loop
                // would never end.
                if (wrapWidth > 0 && i > start && width + advance > wrapWidth) {
                    // Breaks at the last space and drops it. With size 20 and width 60, "abc def"
                    // reaches 50 after 'd', and 'e' would make 61, so "abc" is emitted and the
                    // next line starts at 'd'. With no space, or just one at the line's start, the
                    // word itself is split.
                    if (haveSpace && lastSpace > start) {
                        emit(start, lastSpace);
                        start = lastSpace + 1;
                    } else {
                        emit(start, i);
                        start = i;
                    }
                    wrapped = true;
                    break;
                }
                if (chars[i].code == ' ') {
                    lastSpace = i;
                    haveSpace = true;
                }
                width += advance;
            }
            if (!wrapped) {
                emit(start, end);
                break;
            }
        }
        lineStart = end + 1;
    }

    const float lineHeight = 1.25f * fontSize;
    float widest = 0;
    for (const auto& line : layout.lines) widest = std::max(widest, line.width);
    const float textHeight = layout.lines.size() * lineHeight;
    // A given dimension wins over the measured one, even when the text is larger.
    layout.size.width = wrapWidth > 0 ? wrapWidth : widest;
    layout.size.height = dimensions.height > 0 ? dimensions.height : textHeight;
    float top = 0;
    // Text taller than the box gets a negative top: 75 of text in a height of 50 starts at -12.5
    // when centred and at -25 when aligned to the bottom.
    if (vAlign == VerticalTextAlignment::Center) top = (layout.size.height - textHeight) / 2;
    if (vAlign == VerticalTextAlignment::Bottom) top = layout.size.height - textHeight;
    for (auto& line : layout.lines) {
        if (hAlign == TextAlignment::Center) line.x = (layout.size.width - line.width) / 2;
        if (hAlign == TextAlignment::Right) line.x = layout.size.width - line.width;
        line.top = top;
        top += lineHeight;
    }
    if (decoded.capacity() > 4096) std::vector<detail::Utf8Char>().swap(decoded);  // a long text's buffer goes
}

}  // namespace

TextLayout layoutText(const std::string& text, float fontSize, const Size& dimensions, TextAlignment hAlign,
                      VerticalTextAlignment vAlign) {
    TextLayout layout;
    layoutTextInto(layout, text, fontSize, dimensions, hAlign, vAlign);
    return layout;
}

// --- Label ---

Label* Label::create() {
    auto* label = new Label();
    return createAutoreleased(label, label->init());
}

Label* Label::create(const char* text, const char* fontName, float fontSize) {
    auto* label = new Label();
    return createAutoreleased(label, label->initWithString(text, fontName, fontSize));
}

Label* Label::create(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                     TextAlignment hAlign, VerticalTextAlignment vAlign) {
    auto* label = new Label();
    return createAutoreleased(label, label->initWithString(text, fontName, fontSize, dimensions, hAlign, vAlign));
}

void Label::releasePicture() {
    // Must be cleared before updatePicture is called, which would otherwise just mark the work as
    // pending again.
    pictureHeld_ = false;
    if (!picturePending_) return;
    picturePending_ = false;
    updatePicture();
}

bool Label::init() { return initWithString("", "Arial", 12); }

bool Label::initWithString(const char* text, const char* fontName, float fontSize) {
    return initWithString(text, fontName, fontSize, Size(), TextAlignment::Center, VerticalTextAlignment::Top);
}

bool Label::initWithString(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                           TextAlignment hAlign, VerticalTextAlignment vAlign) {
    // Null text makes initialization fail, whereas a null font name falls back to Arial and a
    // negative size becomes 0.
    if (!text || !Sprite::init()) return false;
    text_ = text;
    fontName_ = fontName ? fontName : "Arial";
    fontSize_ = fontSize > 0 ? fontSize : 0;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    updatePicture();
    return true;
}

void Label::setString(const std::string& text) {
    // Unchanged text skips the layout and the new texture.
    if (text == text_) return;
    text_ = text;
    updatePicture();
}

void Label::setString(const char* text) {
    // Null is ignored and the current text stays.
    if (text) setString(std::string(text));
}

void Label::setFontName(const std::string& name) {
    fontName_ = name;  // the metrics do not depend on the font
}

void Label::setFontSize(float size) {
    fontSize_ = size > 0 ? size : 0;
    updatePicture();
}

void Label::setDimensions(const Size& dimensions) {
    dimensions_ = dimensions;
    updatePicture();
}

void Label::setHorizontalAlignment(TextAlignment alignment) {
    hAlign_ = alignment;
    updatePicture();
}

void Label::setVerticalAlignment(VerticalTextAlignment alignment) {
    vAlign_ = alignment;
    updatePicture();
}

void Label::updatePicture() {
    // Returns before the layout too, so layout_ keeps describing the earlier text until the hold
    // is released.
    if (pictureHeld_) {
        picturePending_ = true;
        return;
    }
    layoutTextInto(layout_, text_, fontSize_, dimensions_, hAlign_, vAlign_);
    if (text_.empty()) {
        // The layout of empty text still has one line's height, so the size is set to zero here
        // and the texture is removed.
        layout_.size = Size();
        Sprite::setTexture(nullptr);
        Sprite::setTextureRect(Rect());
        return;
    }
    Texture* picture = Texture::createWithContentSize(layout_.size);
    Sprite::setTexture(picture);
    // The rectangle starts at the origin and takes its size from the new texture, so the sprite
    // shows the whole picture.
    Sprite::setTextureRect(Rect(Point(), picture->getContentSize()));
}

}  // namespace engine
