// The sprite builders on the shipped common sheet and images: nine-slice insets measured against
// each frame's place in the atlas, the shadow behind a sprite, the count badge, and what each
// answers when its frame or image is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "App/SpriteUtils.h"
#include "engine/Engine.h"
#include "engine/Label.h"
#include "engine/LayoutReader.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;

// The load and the isSheetLoaded check in SetUp use this one constant, so they can't come to ask
// about different sheets.
const char* const kSheet = "Images/Common/common.plist";

// Loads the common sheet before each test and empties the frame cache after it, so a frame that
// one test registers by hand is gone before the next. CountBadgeWithoutItsFrameIsNull depends on
// that.
class SpriteUtilsTest : public engine::testing::RunningSceneTest {
protected:
    void SetUp() override {
        engine::testing::RunningSceneTest::SetUp();
        // The root has to be set before the sheet is loaded, because kSheet is a relative path.
        // When the variable is not set, the root is left as it is.
        if (const char* dir = std::getenv("BINGO_ASSETS_DIR")) EngineFileUtils::getInstance()->setAssetsRoot(dir);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
        // A fatal failure in SetUp makes gtest skip the test body, so a sheet that did not load
        // shows up here and not as a null frame dereferenced later.
        ASSERT_TRUE(SpriteFrameCache::getInstance()->isSheetLoaded(kSheet));
    }
    void TearDown() override {
        // The scale is static and outlives a test. The badge test raises it as far as 4, so it
        // goes back to 1 here.
        LayoutReader::setResolutionScale(1);
        SpriteFrameCache::getInstance()->removeAllSpriteFrames();
        engine::testing::RunningSceneTest::TearDown();
    }

    // Gives the badge a frame of its own, cut from one of the common images.
    void loadBadgeFrame() {
        // The picture's content does not matter to the badge tests, only the name it is registered
        // under. The 20 x 20 cut lies well inside the 90 x 90 image.
        SpriteFrame* frame = SpriteFrame::create("Images/Common/popUpBox.png", Rect(0, 0, 20, 20));
        // ASSERT leaves only this helper, not the test that called it. The test then stops at its
        // own null check of the badge.
        ASSERT_NE(nullptr, frame);
        SpriteFrameCache::getInstance()->addSpriteFrame(frame, "redCircleCount.png");
    }

    // A sprite to stand in for "whatever the caller had": the out argument must be overwritten.
    Scale9Sprite* stale() { return Scale9Sprite::create("Images/Common/popUpBox.png"); }
};

// The arguments run left, top, right, bottom. Failures are reported at the lines in here, so a
// caller that loops over cases needs SCOPED_TRACE to tell which case failed.
void expectBands(const Scale9Sprite* sprite, float left, float top, float right, float bottom) {
    EXPECT_FLOAT_EQ(left, sprite->getInsetLeft());
    EXPECT_FLOAT_EQ(top, sprite->getInsetTop());
    EXPECT_FLOAT_EQ(right, sprite->getInsetRight());
    EXPECT_FLOAT_EQ(bottom, sprite->getInsetBottom());
}

TEST_F(SpriteUtilsTest, NineSliceFromAFrameInsetsTheFramesPlaceInTheAtlas) {
    // Frames at the atlas origin and well away from it: the insets follow the frame's rectangle.
    struct {
        const char* frame;
        // 5.5 shows that a fractional inset is not rounded, and 0 that the cap rectangle may be
        // the whole frame.
        float inset;
    } cases[] = {{"closeButton.png", 10}, {"yellowButton.png", 12}, {"spinlight.png", 5.5f}, {"xpBarFill.png", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const Rect atlas = SpriteFrameCache::getInstance()->spriteFrameByName(c.frame)->getRect();
        // If the builder left its argument alone, the sprite would still be non-null but would
        // carry the rectangle of popUpBox.png, and the checks below would catch it.
        Scale9Sprite* sprite = stale();
        SpriteUtils::getScale9SpriteWithInset(c.frame, c.inset, sprite, true);
        ASSERT_NE(nullptr, sprite);
        EXPECT_EQ(atlas, sprite->getTextureRect());
        // Cap insets are a rectangle in sheet coordinates, not four margins. For closeButton.png,
        // a 40 x 40 frame at (x, y) with inset 10, it is (x + 10, y + 10, 20, 20).
        EXPECT_EQ(Rect(atlas.origin.x + c.inset, atlas.origin.y + c.inset, atlas.size.width - 2 * c.inset,
                       atlas.size.height - 2 * c.inset),
                  sprite->getCapInsets());
        expectBands(sprite, c.inset, c.inset, c.inset, c.inset);
        EXPECT_EQ(atlas.size, sprite->getContentSize());

        // Stretched, the corners keep their size and show the atlas corner of the frame.
        sprite->setPreferredSize(Size(atlas.size.width * 3, atlas.size.height * 2));
        // The index 6 ties this test to the order in which getParts lists the pieces. The piece
        // wanted is the one whose source begins at the frame's own origin.
        const Scale9Sprite::Part& topLeft = sprite->getParts()[6];
        EXPECT_EQ(Rect(atlas.origin.x, atlas.origin.y, c.inset, c.inset), topLeft.source);
        // At three times the width, a plain stretch would turn closeButton.png's corner of 10 into
        // 30.
        EXPECT_FLOAT_EQ(c.inset, topLeft.destination.size.width);
    }
}

TEST_F(SpriteUtilsTest, NineSliceFromAnImageUsesTheWholeImage) {
    Scale9Sprite* sprite = stale();
    SpriteUtils::getScale9SpriteWithInset("Images/Common/popUpBox.png", 20, sprite, false);
    ASSERT_NE(nullptr, sprite);
    // With no atlas offset the origin is (0, 0), and an inset of 20 on both sides leaves 90 - 2 x
    // 20 = 50 for the middle.
    EXPECT_EQ(Rect(0, 0, 90, 90), sprite->getTextureRect());
    EXPECT_EQ(Rect(20, 20, 50, 50), sprite->getCapInsets());
    expectBands(sprite, 20, 20, 20, 20);
    // The sprite must use the very texture object the cache holds under this path, not a second
    // copy.
    EXPECT_EQ(TextureCache::getInstance()->textureForKey("Images/Common/popUpBox.png"), sprite->getTexture());
}

TEST_F(SpriteUtilsTest, NineSliceWithInsetsWiderThanThePictureStaysInsideIt) {
    Scale9Sprite* sprite = nullptr;
    SpriteUtils::getScale9SpriteWithInset("closeButton.png", 30, sprite, true);  // a 40 x 40 frame
    ASSERT_NE(nullptr, sprite);
    // Two insets of 30 ask for 60 out of 40, which would leave a middle of -20. Only the sum is
    // limited here; how the cut is shared between the two sides is left open.
    EXPECT_LE(sprite->getInsetLeft() + sprite->getInsetRight(), 40);
    EXPECT_LE(sprite->getInsetTop() + sprite->getInsetBottom(), 40);
    // 200 stretches the 40-wide frame while 10 squeezes its height, so one layout covers both
    // directions.
    sprite->setPreferredSize(Size(200, 10));
    for (const Scale9Sprite::Part& part : sprite->getParts()) {
        EXPECT_GE(part.source.size.width, 0);
        EXPECT_GE(part.source.size.height, 0);
    }
}

// Several names would be valid with the other flag value, which shows that the builder does not
// fall back from frames to images or the other way round.
TEST_F(SpriteUtilsTest, NineSliceOfAMissingPictureHandsBackNull) {
    struct {
        const char* name;
        bool fromSpriteFrame;
    } cases[] = {
        {"noSuchFrame.png", true},
        {"", true},
        {"Images/Common/popUpBox.png", true},  // an image file is not a frame
        {"Images/Common/noSuchImage.png", false},
        {"closeButton.png", false},  // nor is a frame an image file
        {"", false},
        {"Images/Common/common.plist", false},  // not a picture at all
    };
    for (const auto& c : cases) {
        Scale9Sprite* sprite = stale();
        SpriteUtils::getScale9SpriteWithInset(c.name, 4, sprite, c.fromSpriteFrame);
        EXPECT_EQ(nullptr, sprite) << "'" << c.name << "' from frame " << c.fromSpriteFrame;
    }
}

TEST_F(SpriteUtilsTest, ShadowSitsBehindTheSpriteInBlack) {
    Sprite* button = Sprite::createWithSpriteFrameName("yellowButton.png");
    ASSERT_NE(nullptr, button);
    // The draw order checked at the end comes from the running scene, so the button has to be part
    // of it.
    scene->addChild(button);
    ASSERT_TRUE(SpriteUtils::createShadowWithSpriteFrameName(button, "yellowButton.png", 127.9f, Point(3, -4)));

    ASSERT_EQ(1u, button->getChildrenCount());
    auto* shadow = dynamic_cast<Sprite*>(button->getChildren()->objectAtIndex(0));
    ASSERT_NE(nullptr, shadow);
    EXPECT_TRUE(shadow->isFrameDisplayed(SpriteFrameCache::getInstance()->spriteFrameByName("yellowButton.png")));
    EXPECT_EQ(Color3B(0, 0, 0), shadow->getColor());
    // 127.9 is cut to 127, not rounded to 128.
    EXPECT_EQ(127, shadow->getOpacity());
    EXPECT_EQ(Point(0, 0), shadow->getAnchorPoint());
    EXPECT_EQ(Point(3, -4), shadow->getPosition());
    // A child with a negative order is drawn before its parent. That is what puts the shadow
    // behind, and the draw order below confirms it.
    EXPECT_EQ(-1, shadow->getZOrder());
    EXPECT_EQ(Color3B::WHITE, button->getColor());  // the sprite itself is untouched

    engine::testing::runFrames(1);
    const std::vector<Node*>& order = Director::getInstance()->getLastDrawOrder();
    // For a node that was not drawn, find gives the end and so the list's size. The ASSERT below
    // uses this to rule out an undrawn shadow before the two places are compared.
    auto at = [&](Node* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    ASSERT_LT(at(shadow), static_cast<long>(order.size()));
    EXPECT_LT(at(shadow), at(button));
}

TEST_F(SpriteUtilsTest, ShadowOpacityIsHeldToTheByteRange) {
    // Converting a NaN or an out-of-range float to an integer is undefined in C++, so the limits
    // have to be applied before the cast. Inside the range the fraction is dropped: 200.5 gives
    // 200.
    const struct {
        float given;
        int expected;
    } cases[] = {{0, 0}, {0.9f, 0}, {200.5f, 200}, {255, 255}, {300, 255}, {-20, 0}, {NAN, 0}, {INFINITY, 255}};
    for (const auto& c : cases) {
        // A sprite without a picture will do as the parent, and a new one for each case keeps the
        // shadow at index 0.
        Sprite* sprite = Sprite::create();
        ASSERT_TRUE(SpriteUtils::createShadowWithSpriteFrameName(sprite, "pop.png", c.given, Point()));
        auto* shadow = static_cast<Sprite*>(sprite->getChildren()->objectAtIndex(0));
        EXPECT_EQ(c.expected, shadow->getOpacity()) << c.given;
    }
}

TEST_F(SpriteUtilsTest, ShadowWithoutSpriteNameOrFrameAddsNothing) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("pop.png");
    EXPECT_FALSE(SpriteUtils::createShadowWithSpriteFrameName(nullptr, "pop.png", 100, Point()));
    EXPECT_FALSE(SpriteUtils::createShadowWithSpriteFrameName(sprite, nullptr, 100, Point()));
    EXPECT_FALSE(SpriteUtils::createShadowWithSpriteFrameName(sprite, "noSuchFrame.png", 100, Point()));
    EXPECT_FALSE(SpriteUtils::createShadowWithSpriteFrameName(sprite, "", 100, Point()));
    // One count after the four refusals shows that none of them left a half-made child behind.
    EXPECT_EQ(0u, sprite->getChildrenCount());
}

TEST_F(SpriteUtilsTest, CountBadgeShowsTheNumberAtTheResolutionScale) {
    loadBadgeFrame();
    // INT_MIN has no positive counterpart in an int, so text made by negating first would go
    // wrong. Its 11 characters are the longest an int can need.
    const struct {
        int n;
        float scale;
        const char* text;
    } cases[] = {{12, 1, "12"}, {0, 2, "0"}, {-3, 1.5f, "-3"}, {INT_MIN, 1, "-2147483648"}, {INT_MAX, 4, "2147483647"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Set before the badge is built, because the font size and the label's place are both
        // expected to carry this factor.
        LayoutReader::setResolutionScale(c.scale);
        Sprite* badge = SpriteUtils::createRedCircleCountSprite(c.n);
        ASSERT_NE(nullptr, badge);
        EXPECT_TRUE(badge->isFrameDisplayed(SpriteFrameCache::getInstance()->spriteFrameByName("redCircleCount.png")));
        ASSERT_EQ(1u, badge->getChildrenCount());
        auto* label = dynamic_cast<Label*>(badge->getChildren()->objectAtIndex(0));
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(c.text, label->getString());
        EXPECT_EQ("fonts/grobold.ttf", label->getFontName());
        EXPECT_FLOAT_EQ(7.7f * c.scale, label->getFontSize());
        EXPECT_EQ(Color3B(255, 255, 255), label->getColor());
        // Size and place grow together: at scale 2 the font is 15.4 and the label stands at (14,
        // 16).
        EXPECT_EQ(Point(7 * c.scale, 8 * c.scale), label->getPosition());
    }
}

TEST_F(SpriteUtilsTest, CountBadgeWithoutItsFrameIsNull) {
    // The common sheet has no redCircleCount.png, so without loadBadgeFrame the lookup finds
    // nothing.
    EXPECT_EQ(nullptr, SpriteUtils::createRedCircleCountSprite(12));
}

}  // namespace
