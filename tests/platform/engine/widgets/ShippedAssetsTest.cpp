// The art under assets/ that the UI kit names: the common sheets' frames, the small common
// images and the bitmap fonts with their pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;

// Needs the engine but no running scene, since the tests only create nodes and look at them.
class ShippedAssetsTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // With the variable unset the engine keeps the assets root it already has.
        if (const char* dir = std::getenv("BINGO_ASSETS_DIR")) EngineFileUtils::getInstance()->setAssetsRoot(dir);
    }
};

TEST_F(ShippedAssetsTest, TheCommonSheetsHoldTheKitsFrames) {
    // Both sheets go into the one shared cache, so a name is found whichever of the two holds it.
    // Moving a frame from one sheet to the other does not fail this test; dropping or renaming it
    // does.
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("Images/Common/common.plist");
    frames->addSpriteFramesWithFile("Images/Common/common2.plist");
    const char* names[] = {"closeButton.png",
                           "popUpStarsLeft.png",
                           "popUpStarsRight.png",
                           "hostess2.png",
                           "pop.png",
                           "smallHostess.png",
                           "greyButton.png",
                           "greyButtonPressed.png",
                           "pinkButton.png",
                           "pinkButtonPressed.png",
                           "yellowButton.png",
                           "yellowButtonPressed.png",
                           "yellowButtonSmall.png",
                           "yellowButtonPressedSmall.png",
                           "loadingspin.png",
                           "yellowArrow.png",
                           "coinBar.png",
                           "diamondBar.png",
                           "magicBoostBar.png",
                           "rubyBar.png",
                           "xpBar.png",
                           "xpStar.png",
                           "xpBarFill.png",
                           "checkBox.png",
                           "smallCheck.png",
                           "spinlight.png",
                           "glowBall.png",
                           "jackpot.png"};
    // An unknown frame name gives a null sprite. The check does not stop the loop, and the name is
    // printed with the failure, so one run lists all the missing frames.
    for (const char* name : names) EXPECT_NE(nullptr, Sprite::createWithSpriteFrameName(name)) << name;
}

TEST_F(ShippedAssetsTest, TheCommonImagesAndFontsLoad) {
    const char* images[] = {"empty.png",
                            "popUpBox.png",
                            "switchMask.png",
                            "switchOn.png",
                            "switchOff.png",
                            "switchThumb.png",
                            "arrow_left.png",
                            "arrow_right.png",
                            "progress_bar_fill.png",
                            "popUpRow.png",
                            "popUpHighlightRow.png",
                            "popUpHighlightRow2.png",
                            "transparentContainer.png",
                            "whiteBorderBox.png"};
    // These pictures are separate files loaded by path, unlike the frames above, so they need no
    // sheet in the cache.
    for (const char* image : images) EXPECT_NE(nullptr, Sprite::create(std::string("Images/Common/") + image)) << image;

    const char* fonts[] = {"Grobold12-pinkShadow",   "Grobold13-whiteOutline", "Grobold16-pinkOutline",
                           "Grobold17-black",        "Grobold19-whiteOutline", "Grobold20-white",
                           "Grobold21-pink",         "Grobold21-yellow",       "Grobold23-yellow-brownOutline",
                           "Grobold25-whiteOutline", "Grobold32-blue",         "Grobold32-pink",
                           "Grobold39-whiteOutline", "Grobold57-pink",         "Grobold57-yellow-brownOutline",
                           "Impact15-black",         "Impact18-white",         "Impact23-whiteOutline"};
    for (const char* font : fonts) {
        // The notices' dots and every printable character have glyphs.
        BitmapLabel* label = BitmapLabel::create("Connecting\xE2\x88\x99\xE2\x88\x99\xE2\x88\x99 12,345!",
                                                 std::string("fonts/") + font + ".fnt");
        // This one has to stop the test, because the loop below reads the label's children.
        ASSERT_NE(nullptr, label) << font;
        // A character that the font lacks still gets a child sprite, only with an empty size.
        // Counting children would therefore not reveal a missing glyph, but a width of 0 does.
        for (Object* o : *label->getChildren()) {
            auto* glyph = static_cast<Sprite*>(o);
            // A glyph's tag is its place in the text, counted in characters and not bytes:
            // "Connecting" takes 0 to 9, the three dots 10 to 12, and the space 13. A space has no
            // picture, so its width may be 0.
            if (glyph->getTag() == 13) continue;  // the space
            EXPECT_GT(glyph->getContentSize().width, 0) << font << " #" << glyph->getTag();
        }
    }
    // Loads the font's page picture directly as a batch texture, without going through the font
    // file.
    EXPECT_NE(nullptr, SpriteBatchNode::create("fonts/Impact23-whiteOutline.png", 58));
}

}  // namespace
