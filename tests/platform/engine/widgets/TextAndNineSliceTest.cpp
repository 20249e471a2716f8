// Nine-slice sizing, TTF label metrics and bitmap-font glyphs.
#include <gtest/gtest.h>

#include <string>

#include "WidgetTest.h"
#include "engine/BitmapLabel.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace {

using namespace engine;

using NineSliceTest = WidgetTest;

TEST_F(NineSliceTest, BordersKeepTheirSizeWhileTheCentreStretches) {
    // tiny.png is 37 x 21.
    struct Case {
        const char* name;
        // Insets are a rectangle in the picture with y running down from the top. For (4, 5, 20,
        // 10) in 37 x 21 that leaves left 4, right 37 - 4 - 20 = 13, top 5 and bottom 21 - 5 - 10
        // = 6. An empty rectangle splits the picture into thirds.
        Rect capInsets;
        Size preferred;
        // When the borders do not fit they shrink in proportion. In the last row 4 + 13 = 17 has
        // to fit in 8.5, so the widths halve to 2 and 6.5; 6 + 5 = 11 has to fit in 5.5, so the
        // heights halve to 3 and 2.5.
        float left, right, bottom, top;  // expected border widths in the node
    } cases[] = {
        {"default centre third", Rect(), Size(100, 60), 37.0f / 3, 37.0f / 3, 7, 7},
        {"explicit insets", Rect(4, 5, 20, 10), Size(100, 60), 4, 13, 6, 5},
        {"smaller than the borders", Rect(4, 5, 20, 10), Size(8.5f, 5.5f), 2, 6.5f, 3, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scale9Sprite* nine = Scale9Sprite::create("tiny.png", Rect(), c.capInsets);
        ASSERT_NE(nullptr, nine);
        EXPECT_EQ(Size(37, 21), nine->getPreferredSize());
        nine->setPreferredSize(c.preferred);
        EXPECT_EQ(c.preferred, nine->getContentSize());
        // The nine parts run row by row from the bottom left: 0 and 2 are the bottom corners, 6
        // and 8 the top ones.
        const auto& parts = nine->getParts();
        ASSERT_EQ(9u, parts.size());
        EXPECT_FLOAT_EQ(c.left, parts[0].destination.size.width);
        EXPECT_FLOAT_EQ(c.right, parts[2].destination.size.width);
        EXPECT_FLOAT_EQ(c.bottom, parts[0].destination.size.height);
        EXPECT_FLOAT_EQ(c.top, parts[6].destination.size.height);
        // The parts tile the preferred size exactly.
        EXPECT_FLOAT_EQ(c.preferred.width, parts[8].destination.getMaxX());
        EXPECT_FLOAT_EQ(c.preferred.height, parts[8].destination.getMaxY());
        // Corners show the picture's corners unstretched: the top-left part comes from the
        // texture's top-left.
        EXPECT_EQ(Point(0, 0), parts[6].source.origin);
    }
}

TEST_F(NineSliceTest, FrameInsetsAreInTheAtlasAndBandsCanBeSetOneByOne) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet-format2.plist");
    SpriteFrame* blue = SpriteFrameCache::getInstance()->spriteFrameByName("blue.png");  // (0, 20, 30, 12)
    // The frame's rectangle moved in by 3 on every side (as the game's inset helper builds it).
    Scale9Sprite* nine = Scale9Sprite::createWithSpriteFrameName("blue.png", Rect(3, 23, 24, 6));
    ASSERT_NE(nullptr, nine);
    // The insets are measured from the frame's own edges, not from the atlas: left 3 - 0, top 23 -
    // 20, right 30 - 3 - 24 and bottom 12 - 3 - 6 all come to 3.
    EXPECT_FLOAT_EQ(3, nine->getInsetLeft());
    EXPECT_FLOAT_EQ(3, nine->getInsetTop());
    EXPECT_FLOAT_EQ(3, nine->getInsetRight());
    EXPECT_FLOAT_EQ(3, nine->getInsetBottom());
    EXPECT_EQ(blue->getRect().origin, nine->getParts()[6].source.origin);

    // Changing one band leaves the other three alone, so the centre gives up the space: it starts
    // at x 10 and is 30 - 10 - 3 = 17 wide.
    nine->setInsetLeft(10);
    EXPECT_EQ(Rect(10, 23, 17, 6), nine->getCapInsets());
    EXPECT_EQ(nullptr, Scale9Sprite::createWithSpriteFrameName("nothing.png"));
    EXPECT_EQ(nullptr, Scale9Sprite::create("missing.png"));
}

using LabelTest = WidgetTest;

TEST_F(LabelTest, PictureSizesFollowTheEngineMetrics) {
    // Widths add up per letter in proportion to the font size, and a line is 1.25 times the font
    // size high. "Hi" at 24 is (0.55 + 0.3) x 24 = 20.4 wide and 30 high; the full-width forms
    // take one font size each.
    struct Case {
        const char* text;
        float fontSize;
        Size dimensions;
        Size picture;
        // Lines are counted as laid out, not as visible: with a height of 40 the picture is cut to
        // 40, yet all three lines of 25 remain in the layout. In a width of 50 four letters of 11
        // points fit, so the ten-letter word needs three lines.
        size_t lines;
    } cases[] = {
        {"Hi", 24, Size(), Size(20.4f, 30), 1},
        {"Mw", 10, Size(), Size(17, 12.5f), 1},
        {"\xE4\xBD\xA0\xEF\xBC\x9A", 10, Size(), Size(20, 12.5f), 1},  // two CJK / full-width forms
        {"ab\nc", 20, Size(), Size(22, 50), 2},
        {"Hello world again", 20, Size(100, 0), Size(100, 75), 3},
        {"Hello world again", 20, Size(100, 40), Size(100, 40), 3},
        {"Abcdefghij", 20, Size(50, 0), Size(50, 75), 3},  // one long word is cut
        {"a b", 20, Size(300, 0), Size(300, 25), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Rows with a width go through the create call that wraps; the others let the text decide
        // the picture's size.
        Label* label = c.dimensions.width > 0
                           ? Label::create(c.text, "fonts/grobold.ttf", c.fontSize, c.dimensions, TextAlignment::Left)
                           : Label::create(c.text, "Arial", c.fontSize);
        ASSERT_NE(nullptr, label);
        EXPECT_NEAR(c.picture.width, label->getContentSize().width, 1e-4);
        EXPECT_NEAR(c.picture.height, label->getContentSize().height, 1e-4);
        EXPECT_EQ(c.lines, label->getLayout().lines.size());
        ASSERT_NE(nullptr, label->getTexture());
        EXPECT_NEAR(c.picture.width, label->getTexture()->getContentSize().width, 1e-4);
    }
}

TEST_F(LabelTest, WrappingBreaksAtTheLastSpaceAndAlignmentOnlyPlacesLines) {
    Label* label = Label::create("Hello world again", "Arial", 20, Size(100, 0), TextAlignment::Right,
                                 VerticalTextAlignment::Bottom);
    const TextLayout& layout = label->getLayout();
    ASSERT_EQ(3u, layout.lines.size());
    // The space at which a line breaks belongs to neither line, so it does not count in the width
    // used for alignment.
    EXPECT_EQ("Hello", layout.lines[0].text);
    EXPECT_EQ("world", layout.lines[1].text);
    EXPECT_EQ("again", layout.lines[2].text);
    EXPECT_FLOAT_EQ(100 - 45, layout.lines[0].x);  // H e l l o = 11 + 11 + 6 + 6 + 11
    // The height given is 0, so the picture is as high as its text and bottom alignment has
    // nothing to shift.
    EXPECT_FLOAT_EQ(25, layout.lines[1].top);

    label->setDimensions(Size(100, 100));
    // Three lines of 25 leave 25 points free in a height of 100. Bottom alignment puts all of it
    // above the text, and centring puts half of it there, 12.5.
    EXPECT_FLOAT_EQ(25, label->getLayout().lines[0].top);  // bottom-aligned in 100
    label->setVerticalAlignment(VerticalTextAlignment::Center);
    EXPECT_FLOAT_EQ(12.5f, label->getLayout().lines[0].top);
    EXPECT_EQ(Size(100, 100), label->getContentSize());
}

TEST_F(LabelTest, DefaultsEmptyTextAndNullText) {
    Label* label = Label::create();
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("", label->getString());
    EXPECT_EQ("Arial", label->getFontName());
    EXPECT_FLOAT_EQ(12, label->getFontSize());
    EXPECT_EQ(Color3B::WHITE, label->getColor());
    EXPECT_EQ(Size(), label->getContentSize());
    EXPECT_EQ(nullptr, label->getTexture());
    // Null text is refused at creation, whereas an empty label is valid and simply has no texture.
    EXPECT_EQ(nullptr, Label::create(nullptr, "Arial", 12));

    label->setString("Hi");
    label->setFontSize(24);
    EXPECT_NEAR(20.4f, label->getContentSize().width, 1e-4);
    // On an existing label a null string is ignored and the old text stays.
    label->setString(static_cast<const char*>(nullptr));
    EXPECT_EQ("Hi", label->getString());
    // A shadow made from the text picture has the picture's size.
    EXPECT_EQ(label->getContentSize(), Sprite::createWithTexture(label->getTexture())->getContentSize());
}

using BitmapLabelTest = WidgetTest;

TEST_F(BitmapLabelTest, OneGlyphChildPerCharacterInTextOrder) {
    // font.fnt: line 20, base 16; A 10x14 xoffset 1 yoffset 2 advance 11; B 10x14 advance 12;
    // space advance 5; kerning A-B -1.
    BitmapLabel* label = BitmapLabel::create("A B\xE2\x82\xAC", "font.fnt", 0, TextAlignment::Left);
    ASSERT_NE(nullptr, label);
    ASSERT_EQ(4u, label->getChildrenCount());  // A, space, B, the euro sign (not in the font)
    // Glyph sprites are tagged with their place in the text, so a test can fetch one by character
    // index.
    auto glyph = [&](int k) { return static_cast<Sprite*>(label->getChildByTag(k)); };
    EXPECT_EQ(label->getChildren()->objectAtIndex(1), glyph(1));
    EXPECT_EQ(Size(10, 14), glyph(0)->getContentSize());
    // The space and the unknown character get empty sprites, which keeps the tags in step with the
    // text.
    EXPECT_EQ(Size(), glyph(1)->getContentSize());
    EXPECT_EQ(Rect(12, 0, 10, 14), glyph(2)->getTextureRect());
    EXPECT_EQ(Size(), glyph(3)->getContentSize());
    // A at pen 0: corner (1, 16 - 2 - 14 = 0); its centre is 5, 7 further.
    EXPECT_EQ(Point(6, 7), glyph(0)->getPosition());
    // B at pen 11 + 5 (no kerning across the space).
    EXPECT_EQ(Point(16 + 5, 7), glyph(2)->getPosition());
    // The width is the sum of the advances, 11 + 5 + 12 = 28. The missing euro sign adds nothing.
    EXPECT_EQ(Size(28, 20), label->getContentSize());
}

TEST_F(BitmapLabelTest, KerningLinesAndAlignment) {
    BitmapLabel* label = BitmapLabel::create("AB\nA", "font.fnt", 0, TextAlignment::Center);
    ASSERT_NE(nullptr, label);
    // The line break counts as a character with its own child, so the A on the second line has tag
    // 3, not 2.
    ASSERT_EQ(4u, label->getChildrenCount());
    // Line 0 "AB": A at 0, B at 11 - 1 = 10; width 22. Line 1 "A": width 11, centred: + 5.5.
    EXPECT_EQ(Size(22, 40), label->getContentSize());
    auto glyph = [&](int k) { return static_cast<Sprite*>(label->getChildByTag(k)); };
    EXPECT_EQ(Point(10 + 5, 20 + 7), glyph(1)->getPosition());
    EXPECT_EQ(Point(5.5f + 6, 7), glyph(3)->getPosition());

    label->setAlignment(TextAlignment::Right);
    // The short line now starts at 22 - 11 = 11, and the centre of A lies 6 past its pen position.
    // With the width set to 50 the same line starts at 50 - 11 = 39.
    EXPECT_EQ(Point(11 + 6, 7), glyph(3)->getPosition());
    label->setWidth(50);
    EXPECT_EQ(Size(50, 40), label->getContentSize());
    EXPECT_EQ(Point(39 + 6, 7), glyph(3)->getPosition());

    label->setColor(Color3B(1, 2, 3));
    label->setOpacity(9);
    EXPECT_EQ(Color3B(1, 2, 3), glyph(0)->getColor());
    EXPECT_EQ(9, glyph(3)->getOpacity());
}

TEST_F(BitmapLabelTest, GlyphsMovedAwayStayWithTheirNewOwner) {
    BitmapLabel* label = BitmapLabel::create("AB", "font.fnt");
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(label->getTexture(), 4);
    while (label->getChildrenCount() > 0) {
        auto* g = static_cast<Node*>(label->getChildren()->lastObject());
        // The label may hold the last reference, so the glyph is retained across the move from one
        // parent to the other.
        g->retain();
        label->removeChild(g, false);
        batch->addChild(g);
        g->release();
    }
    // The new text must get sprites of its own. Taking back the moved ones would pull them out of
    // the batch, so both parents have to end with two children.
    label->setString("BA");
    EXPECT_EQ(2u, batch->getChildrenCount());
    EXPECT_EQ(2u, label->getChildrenCount());
}

TEST_F(BitmapLabelTest, MissingOrBrokenFontsGiveNull) {
    EXPECT_EQ(nullptr, BitmapLabel::create("x", "missing.fnt"));
    struct Case {
        const char* name;
        const char* text;
    } broken[] = {
        {"no common line", "page id=0 file=\"font.png\"\nchar id=65 x=0 y=0 width=1 height=1\n"},
        {"no page", "common lineHeight=10 base=8\n"},
        {"zero line height", "common lineHeight=0 base=8\npage id=0 file=\"a.png\"\n"},
        {"absolute page", "common lineHeight=10 base=8\npage id=0 file=\"/etc/passwd\"\n"},
        {"page outside the folder", "common lineHeight=10 base=8\npage id=0 file=\"../a.png\"\n"},
        {"glyph on a missing page",
         "common lineHeight=10 base=8\npage id=0 file=\"a.png\"\n"
         "char id=65 x=0 y=0 width=1 height=1 page=3\n"},
        {"negative size",
         "common lineHeight=10 base=8\npage id=0 file=\"a.png\"\nchar id=65 x=0 y=0 width=-1 height=1\n"},
        {"number too large", "common lineHeight=99999999999 base=8\npage id=0 file=\"a.png\"\n"},
    };
    // Each text breaks one rule, and one broken line is enough to reject the whole font; there is
    // no partly loaded result.
    for (const Case& c : broken) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nullptr, BMFontConfiguration::parse(c.text));
    }
    // A well-formed text must still parse, so the failures above come from their defects. The
    // space inside the quotes also shows that a quoted value is not split at blanks.
    BMFontConfiguration* ok = BMFontConfiguration::parse("common lineHeight=10 base=8\npage id=0 file=\"a b.png\"\n");
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ("a b.png", ok->getPageFiles()[0]);
}

}  // namespace
