// Outlined labels, the pop-up title, the label shadows and the counting label.
#include <cmath>
#include <string>
#include <vector>

#include "Data/User.h"
#include "UI/AnimationNumberLabel.h"
#include "UI/LabelUtils.h"
#include "UI/LabelWithStroke.h"
#include "UI/PopUpBoxLabel.h"
#include "UiTestSupport.h"
#include "engine/BitmapLabel.h"
#include "engine/RenderTexture.h"
#include "engine/Texture.h"

namespace {

using engine::Color3B;
using engine::Point;
using engine::RenderTexture;
using engine::Size;
using engine::testing::advance;
using engine::testing::runFrames;
using uitest::UiTest;

const Color3B kRed(200, 0, 0);

// The visits of `node` recorded in the picture.
std::vector<engine::DrawEntry> visitsOf(const RenderTexture* picture, const engine::Node* node) {
    std::vector<engine::DrawEntry> out;
    // Keeps the order of drawing, so index i in the result is the i-th copy. Visits to other
    // nodes, such as the label's children, are left out.
    for (const auto& entry : picture->getVisits())
        if (entry.node == node) out.push_back(entry);
    return out;
}

std::vector<RenderTexture*> outlines(const engine::Node* label) {
    std::vector<RenderTexture*> out;
    for (unsigned i = 0; i < label->getChildrenCount(); ++i)
        if (auto* rt = dynamic_cast<RenderTexture*>(label->getChildren()->objectAtIndex(i))) out.push_back(rt);
    return out;
}

// An outline is a picture made by drawing the label many times around a circle, then hung behind
// the label as a child. These tests read the draws recorded in that picture to check where and how
// each copy was made.
class OutlineTest : public UiTest {};

TEST_F(OutlineTest, TwentyFourWhiteCopiesAroundTheTextThenTheLabelIsRestored) {
    // "Hi" at 24 is 20.4 x 30: the picture is (21 + 6) x (30 + 6) for an outline of 3.
    LabelWithStroke* label =
        LabelWithStroke::create(Color3B(10, 20, 30), Point(50, 60), 3, kRed, "Hi", "fonts/grobold.ttf", 24);
    ASSERT_NE(label, nullptr);
    RenderTexture* stroke = label->getStroke();
    ASSERT_NE(stroke, nullptr);
    // Tag 1 is the default outline tag and the one under which new text looks for the outline to
    // replace. The z-order of -1 puts the outline behind the text.
    EXPECT_EQ(stroke->getTag(), 1);
    EXPECT_EQ(stroke->getZOrder(), -1);
    EXPECT_EQ(stroke->getSprite()->getContentSize().width, 27);
    EXPECT_EQ(stroke->getSprite()->getContentSize().height, 36);
    // Half the label's real size, 20.4 / 2 and 30 / 2, so the outline is centred on the text. The
    // rounding up to 21 affects the picture's size but not this position.
    EXPECT_FLOAT_EQ(stroke->getPositionX(), 10.2f);
    EXPECT_FLOAT_EQ(stroke->getPositionY(), 15);
    EXPECT_EQ(stroke->getSprite()->getColor(), kRed);
    EXPECT_TRUE(stroke->getSprite()->getTexture()->isAntiAliased());

    const auto visits = visitsOf(stroke, label);
    ASSERT_EQ(visits.size(), 24u);
    // The middle of the 27 x 36 picture, around which the copies are placed.
    const Point centre(13.5f, 18);
    for (size_t i = 0; i < visits.size(); ++i) {
        // 24 steps of 15 degrees make a full circle. Sine goes with x and cosine with y, so copy 0
        // is straight above the centre at (13.5, 21) and copy 6, at 90 degrees, is at (16.5, 18).
        const double a = i * 15 * 3.14159265358979323846 / 180;
        EXPECT_NEAR(visits[i].position.x, centre.x + 3 * std::sin(a), 1e-4) << "copy " << i;
        EXPECT_NEAR(visits[i].position.y, centre.y + 3 * std::cos(a), 1e-4) << "copy " << i;
        // The copies are white although the label is (10, 20, 30). The outline colour is a tint on
        // the finished picture, and a dark copy would darken that tint.
        EXPECT_EQ(visits[i].color, Color3B::WHITE);
        EXPECT_TRUE(visits[i].visible);
        EXPECT_EQ(visits[i].blend.src, engine::GL_SRC_ALPHA);
        EXPECT_EQ(visits[i].blend.dst, engine::GL_ONE);
        EXPECT_EQ(visits[i].blendEquation, engine::GL_FUNC_ADD);
    }

    // Drawing the copies changes the label's position, colour and blending, so each must be put
    // back to what it was. The label's own visibility is checked too.
    EXPECT_EQ(label->getPosition(), Point(50, 60));
    EXPECT_EQ(label->getColor(), Color3B(10, 20, 30));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getBlendFunc(), engine::BlendFunc{});
}

TEST_F(OutlineTest, AHiddenLabelIsDrawnVisibleAndStaysHidden) {
    engine::Label* label = engine::Label::create("Hi", "fonts/grobold.ttf", 24);
    label->setVisible(false);
    LabelWithStroke::addStroke(label, 2, kRed);
    RenderTexture* stroke = dynamic_cast<RenderTexture*>(label->getChildByTag(1));
    ASSERT_NE(stroke, nullptr);
    // A hidden node would draw nothing, so the label has to be made visible for the copies and
    // hidden again afterwards.
    for (const auto& visit : visitsOf(stroke, label)) EXPECT_TRUE(visit.visible);
    EXPECT_FALSE(label->isVisible());
}

TEST_F(OutlineTest, NewTextRebuildsTheOutlineWithAWholeStrokeSize) {
    LabelWithStroke* label =
        LabelWithStroke::create(Color3B::WHITE, Point(), 2.5f, kRed, "Hi", "fonts/grobold.ttf", 24);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStroke()->getSprite()->getContentSize().width, 26);  // 21 + 2 x 2.5, cut

    label->setLabelString("Hello");  // 0.55 + 0.55 + 0.30 + 0.30 + 0.55 of 24 = 54
    // Exactly one: the outline of the old text must be removed, not left behind the new one.
    ASSERT_EQ(outlines(label).size(), 1u);
    RenderTexture* stroke = label->getStroke();
    // The width is measured, not taken as 54, because a tiny excess in the float sum would be
    // rounded up to 55. The check below allows that difference.
    const float w = std::ceil(label->getTexture()->getContentSize().width);
    EXPECT_NEAR(w, 54, 1);
    // The stroke size of 2.5 is cut to 2 when the text changes, so the picture grows by 2 x 2 = 4
    // and not by 5.
    EXPECT_EQ(stroke->getSprite()->getContentSize().width, w + 4);
    EXPECT_EQ(stroke->getSprite()->getContentSize().height, 30 + 4);
    const auto visits = visitsOf(stroke, label);
    ASSERT_EQ(visits.size(), 24u);
    EXPECT_NEAR(visits[0].position.y, 15 + 2 + 2, 1e-4);  // radius 2, not 2.5
    EXPECT_EQ(stroke->getSprite()->getColor(), kRed);
}

TEST_F(OutlineTest, ARotatedLabelTurnsItsNewOutlineBack) {
    LabelWithStroke* label = LabelWithStroke::create(Color3B::WHITE, Point(), 2, kRed, "Hi", "fonts/grobold.ttf", 24);
    // The label is turned after its first outline was made, so only the outline built for the new
    // text has to deal with the angle.
    label->setRotation(30);
    label->setLabelString("Ho");
    RenderTexture* stroke = label->getStroke();
    ASSERT_NE(stroke, nullptr);
    // The copies are drawn with the label's 30 degrees already in them. As a child of the label
    // the picture would be turned a second time, and -30 cancels that.
    EXPECT_FLOAT_EQ(stroke->getRotation(), -30);
    for (const auto& visit : visitsOf(stroke, label)) EXPECT_FLOAT_EQ(visit.rotation, 30);
    // Takes the label's angle and gives the existing outline its opposite, so 45 becomes -45 on
    // the same picture.
    label->rotateStroke(45);
    EXPECT_FLOAT_EQ(stroke->getRotation(), -45);
}

TEST_F(OutlineTest, AnOutlineOfAnotherTagSurvivesNewText) {
    engine::Label* label = engine::Label::create("Hi", "fonts/grobold.ttf", 24);
    engine::Node* parent = engine::Node::create();
    parent->addChild(label, 0, 7);
    // Finds the label by its tag 7 in the parent, sets the label's z-order to 3 and gives the
    // outline tag 5 instead of the default 1.
    LabelWithStroke::addStroke(parent, 7, 2, 3, kRed, 5, -2);
    EXPECT_EQ(label->getZOrder(), 3);
    LabelWithStroke::setLabelString(label, "Ho", 2, kRed);
    // New text replaces only an outline with tag 1. The one with tag 5 is left alone and a new one
    // with tag 1 is added, which makes two.
    EXPECT_EQ(outlines(label).size(), 2u);
    EXPECT_NE(label->getChildByTag(5), nullptr);
    EXPECT_NE(label->getChildByTag(1), nullptr);
}

TEST_F(OutlineTest, NothingHappensWithoutALabelOrAPicture) {
    LabelWithStroke::addStroke(static_cast<engine::Label*>(nullptr), 2, kRed);
    LabelWithStroke::addStroke(static_cast<engine::Node*>(nullptr), 1, 2, 0, kRed);
    engine::Label* empty = engine::Label::create("", "fonts/grobold.ttf", 24);
    LabelWithStroke::addStroke(empty, 2, kRed);
    // An empty text gives no picture to draw into, so no child may be added.
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    LabelWithStroke* blank = LabelWithStroke::create();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->getStroke(), nullptr);
}

TEST_F(OutlineTest, ThePopUpTitleHasThreeRingsAndWideRingsUseSeventyTwoCopies) {
    PopUpBoxLabel* title = PopUpBoxLabel::create("Title");
    ASSERT_NE(title, nullptr);
    const auto rings = outlines(title);
    ASSERT_EQ(rings.size(), 3u);
    // Text "Title" at 28: 0.55 + 0.30 + 0.55 + 0.30 + 0.55 = 2.25 x 28 = 63 wide, 35 high; the
    // picture is the box of 67 x 39.
    EXPECT_EQ(title->getDimensions(), Size(67, 39));
    struct Expected {
        int z;
        int size;
        Color3B colour;
    };
    // Listed from back to front. The widest ring lies deepest, so each narrower one covers its
    // inner part and leaves a band of the wider colour: 5 - 3 = 2 of the first and 3 - 2 = 1 of
    // the second. In the reverse order the widest ring would hide the others.
    const Expected expected[] = {
        {-3, 5, Color3B(0, 164, 218)}, {-2, 3, Color3B(0, 118, 164)}, {-1, 2, Color3B(0, 0, 0)}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rings[i]->getZOrder(), expected[i].z);
        EXPECT_EQ(rings[i]->getSprite()->getColor(), expected[i].colour);
        // The widths are 67 + 10 = 77, then 73 and 71. Each ring is built from the same box, not
        // around the ring before it.
        EXPECT_EQ(rings[i]->getSprite()->getContentSize().width, 67 + 2 * expected[i].size) << "ring " << i;
        EXPECT_EQ(visitsOf(rings[i], title).size(), 24u);
    }
    // With several rings, the size reported is that of the widest.
    EXPECT_EQ(title->getStrokeSize(), 5);

    RenderTexture* wide = title->createStroke(10, Color3B::BLACK);
    ASSERT_NE(wide, nullptr);
    // Together with the next check this pins the switch between 9 and 10: size 9 still uses 24
    // copies, size 10 uses 72. On a wide circle 24 copies would lie too far apart to form a smooth
    // edge.
    EXPECT_EQ(visitsOf(wide, title).size(), 72u);
    EXPECT_EQ(visitsOf(title->createStroke(9, Color3B::BLACK), title).size(), 24u);
}

TEST_F(OutlineTest, ShadowsSitBehindTheTextAndMirroredInsideTheOutline) {
    engine::Label* plain = engine::Label::create("Hi", "fonts/grobold.ttf", 24);
    ASSERT_TRUE(LabelUtils::createShadowWithLabel(plain, 127.6f, Point(2, 3)));
    auto* shadow = dynamic_cast<engine::Sprite*>(plain->getChildren()->objectAtIndex(0));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getZOrder(), -1);
    EXPECT_EQ(shadow->getColor(), Color3B::BLACK);
    // The opacity of 127.6 is cut to a whole number, not rounded to 128.
    EXPECT_EQ(shadow->getOpacity(), 127);
    EXPECT_EQ(shadow->getAnchorPoint(), Point(0, 0));
    EXPECT_EQ(shadow->getPosition(), Point(2, 3));

    LabelWithStroke* outlined =
        LabelWithStroke::create(Color3B::WHITE, Point(), 2, kRed, "Hi", "fonts/grobold.ttf", 24);
    ASSERT_TRUE(LabelUtils::createShadowWithLabel(outlined, 100, Point(2, 3)));
    // With an outline present, the shadow becomes a child of the outline's sprite and not of the
    // label, so it takes the outer shape, as the shared texture below confirms.
    engine::Sprite* picture = outlined->getStroke()->getSprite();
    ASSERT_EQ(picture->getChildrenCount(), 1u);
    auto* mirrored = static_cast<engine::Sprite*>(picture->getChildren()->objectAtIndex(0));
    // The y offset changes sign inside the outline's picture: (2, 3) is stored as (2, -3).
    EXPECT_EQ(mirrored->getPosition(), Point(2, -3));
    EXPECT_EQ(mirrored->getTexture(), picture->getTexture());

    EXPECT_FALSE(LabelUtils::createShadowWithLabel(static_cast<engine::Label*>(nullptr), 100, Point()));
    // A label created without text has no picture to make a shadow from, so the call reports false
    // just as it does for null.
    EXPECT_FALSE(LabelUtils::createShadowWithLabel(LabelWithStroke::create(), 100, Point()));
}

TEST_F(OutlineTest, GlyphsMoveIntoTheBatchAtTheirPlaceOnScreen) {
    engine::BitmapLabel* label = engine::BitmapLabel::create("AB", "fonts/Grobold20-white.fnt");
    ASSERT_NE(label, nullptr);
    label->setPosition(Point(100, 50));
    ASSERT_EQ(label->getChildrenCount(), 2u);
    auto* first = static_cast<engine::Node*>(label->getChildren()->objectAtIndex(0));
    // Saved before the move, because the glyph's position is rewritten for the batch's
    // coordinates.
    const Point firstAt = first->getPosition();
    auto* batch = engine::SpriteBatchNode::create("fonts/Grobold20-white.png");
    ASSERT_NE(batch, nullptr);
    LabelUtils::addBMLabelToBatchNode(label, batch, 4);
    EXPECT_EQ(label->getChildrenCount(), 0u);
    ASSERT_EQ(batch->getChildrenCount(), 2u);
    // Moved last to first: the first glyph arrives last.
    auto* moved = static_cast<engine::Node*>(batch->getChildren()->objectAtIndex(1));
    EXPECT_EQ(moved, first);
    const Size size = label->getContentSize();
    // Adds the label's position and takes off half its size, as the label is anchored at its
    // centre. With a label of 40 x 20 and a glyph at (10, 10), the result is (10 + 100 - 20, 10 +
    // 50 - 10) = (90, 50).
    EXPECT_EQ(moved->getPosition(), Point(firstAt.x + 100 - size.width / 2, firstAt.y + 50 - size.height / 2));
    EXPECT_EQ(moved->getZOrder(), 4);
}

// --- Counting ---

class CountingTest : public UiTest {
protected:
    // Counts from `from` to `to`; returns the texts shown, each once, until it stops (or after
    // 2 s). The counting timer (0.017 s) fires at most once per 1/60 s frame.
    std::vector<std::string> count(int from, int to, float duration, bool sound = true) {
        // Starts with an empty text so that the loop can tell "nothing shown yet" from a first
        // number.
        label = engine::Label::create("", "fonts/grobold.ttf", 20);
        // A scale other than 1 shows whether the swelling is relative to the label's own scale:
        // 1.5 x 2 gives 3, while a fixed target would give 1.5.
        label->setScale(2);
        counter = AnimationNumberLabel::create(label, from, to);
        counter->setPlaySound(sound);
        scene->addChild(counter);
        scene->addChild(label);
        counter->startAnimate(duration, 0);
        std::vector<std::string> texts;
        // The 120 frames are the 2 s limit, which ends the loop even if the counter never stops.
        // The text is read after each frame and before the next check, so the number set in the
        // final frame is caught too.
        for (int frame = 0; frame < 120 && counter->isCounting(); ++frame) {
            runFrames(1);
            ++frames;
            const std::string shown = label->getString();
            // Compares only with the last text kept, which is enough to drop frames without a
            // change.
            if (!shown.empty() && (texts.empty() || texts.back() != shown)) texts.push_back(shown);
        }
        return texts;
    }

    // The label and counter belong to the latest call of count and stay set afterwards, so a test
    // can look at the final scale and value.
    engine::Label* label = nullptr;
    AnimationNumberLabel* counter = nullptr;
    // Adds up over calls, so a test that counts more than once must set it back to 0 if it checks
    // the frames.
    int frames = 0;
};

TEST_F(CountingTest, ZeroToAThousandInAboutAThirdOfASecondWithATickPerStep) {
    const auto texts = count(0, 1000, 0.3f);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "1000");
    int previous = 0;
    for (const auto& text : texts) {
        // Starting from 0 and requiring each number to be greater also means that the starting 0
        // itself is never shown.
        EXPECT_GT(std::stoi(text), previous);
        previous = std::stoi(text);
    }
    // 0.3 s is 18 frames of 1/60 s. The range leaves room for the timer, whose 0.017 s is slightly
    // longer than a frame.
    EXPECT_GE(frames, 16);
    EXPECT_LE(frames, 22);
    EXPECT_EQ(effectsPlayed("Audio/Effects/scoreUpdate"), static_cast<int>(texts.size()));
    EXPECT_FALSE(counter->isCounting());
    // Read right after the last number, at the peak of the swelling. The 0.35 s that follow are
    // enough for the label to return to its own scale.
    EXPECT_FLOAT_EQ(label->getScale(), 3);  // swollen to 1.5 x its own scale
    advance(0.35);
    EXPECT_FLOAT_EQ(label->getScale(), 2);  // and back
}

TEST_F(CountingTest, StepsRoundAwayFromTheStart) {
    struct Case {
        int from, to;
        float duration;
        std::vector<std::string> texts;
    };
    // A short range moves by whole ones and begins one step from the start: 0 to 3 shows 1 first,
    // 10 to 4 shows 9. Equal ends still show their number once, and a duration of zero or less
    // jumps straight to the end.
    const Case cases[] = {
        {0, 3, 0.3f, {"1", "2", "3"}},
        {10, 4, 0.3f, {"9", "8", "7", "6", "5", "4"}},
        {5, 5, 0.3f, {"5"}},
        {0, 500, 0, {"500"}},
        {7, 2, -1, {"2"}},
    };
    for (const Case& c : cases) {
        frames = 0;
        EXPECT_EQ(count(c.from, c.to, c.duration), c.texts) << c.from << " -> " << c.to << " in " << c.duration;
        EXPECT_EQ(counter->getCurrentValue(), c.to);
        // At most two frames per number, so 0 to 3 is over within 6 frames and does not stretch to
        // the 18 of the full 0.3 s.
        EXPECT_LE(frames, 2 * static_cast<int>(c.texts.size()));
    }
}

TEST_F(CountingTest, SilentUnlessTheSoundIsOn) {
    count(0, 3, 0.3f, false);
    EXPECT_EQ(effectsPlayed("Audio/Effects/scoreUpdate"), 0);
    // The user's setting outranks the counter's own: the second count asks for sound and must
    // still play nothing.
    User::getCurrentUser()->setEffectsOff(true);
    count(0, 3, 0.3f, true);
    EXPECT_EQ(effectsPlayed("Audio/Effects/scoreUpdate"), 0);
}

}  // namespace
