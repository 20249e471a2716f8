// Arrow tips, the speech-bubble tips, the busy spinner and the spinner layer.
#include <cmath>

#include "UI/ArrowTips.h"
#include "UI/LabelWithStroke.h"
#include "UI/LoadingSpin.h"
#include "UI/TipsLabel.h"
#include "UiTestSupport.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/RefPtr.h"

namespace {

using engine::Point;
using engine::Size;
using engine::testing::advance;
using engine::testing::runFrames;
using engine::testing::tap;
using uitest::Clicks;
using uitest::UiTest;

// The common sheet gone, as an install without its art would be.
void dropCommonSheet(const testsupport::TempDir& empty) {
    // Both steps are needed: the frames already loaded would still be found in the cache, and the
    // old assets root would still hold the sheet to load them from again.
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("Images/Common/common.plist");
    engine::EngineFileUtils::getInstance()->setAssetsRoot(empty.path());
}

// Compares with a tolerance of 0.001, because a position reached by an animation is summed up from
// frame steps and need not be exact. Positions that are set directly are compared with EXPECT_EQ
// instead.
void expectNear(const Point& actual, const Point& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

class ArrowTest : public UiTest {};

// Walks each direction through one life: created hidden, placed by its head, shown, nodding there
// and back, then removed.
TEST_F(ArrowTest, TheHeadLiesTenPointsFromThePointOnTheSideItPointsFrom) {
    // "yellowArrow.png" is 40 x 30 as drawn.
    struct Case {
        _ArrowDirection direction;
        Point home;  // for a head at (200, 150)
        Point nod;   // the travel of a nod
        float rotation;
        bool flipped;
    };
    // The home lies half the picture plus 10 points from the head. Left and right use the width,
    // 40 / 2 + 10 = 30, so a left arrow sits at 200 + 30 = 230. Up and down use the height, 30 / 2
    // + 10 = 25, so an up arrow sits at 150 - 25 = 125. The sizes are those of the unturned
    // picture, even where the arrow is rotated by 90 degrees.
    const Case cases[] = {
        {kArrowDirectionLeft, Point(230, 150), Point(-10, 0), 90, false},
        {kArrowDirectionRight, Point(170, 150), Point(10, 0), -90, false},
        {kArrowDirectionUp, Point(200, 125), Point(0, 10), 0, true},
        {kArrowDirectionDown, Point(200, 175), Point(0, -10), 0, false},
    };
    for (const Case& c : cases) {
        ArrowTips* arrow = ArrowTips::create(c.direction);
        ASSERT_NE(arrow, nullptr);
        EXPECT_FALSE(arrow->isVisible());
        EXPECT_FLOAT_EQ(arrow->getRotation(), c.rotation);
        EXPECT_EQ(arrow->isFlipY(), c.flipped);
        scene->addChild(arrow);
        arrow->setArrowHeadPos(Point(200, 150));
        EXPECT_EQ(arrow->getPosition(), c.home);
        arrow->show(0);
        EXPECT_TRUE(arrow->isVisible());
        // The three checks fall at 0.3, 0.9 and 1.2 seconds after show: the far end of the nod,
        // home again, and the far end of the next one.
        advance(0.3);
        expectNear(arrow->getPosition(), c.home + c.nod, "after the move there");
        advance(0.6);
        expectNear(arrow->getPosition(), c.home, "after the move back");
        advance(0.3);
        expectNear(arrow->getPosition(), c.home + c.nod, "the next nod");
        // hide(true) takes the arrow out of its parent, which may drop the last reference to it.
        // This one keeps the object alive so that getParent can still be asked.
        engine::RefPtr<engine::Node> heldArrow(arrow);
        arrow->hide(true);
        EXPECT_EQ(arrow->getParent(), nullptr);
    }
}

// A pending show counts as shown, so a second call must not start another nod. Hiding must put the
// arrow back home from wherever the nod has taken it.
TEST_F(ArrowTest, HidingInMidNodReturnsHomeAndTwoShowsNodOnce) {
    ArrowTips* arrow = ArrowTips::create(kArrowDirectionUp);
    scene->addChild(arrow);
    arrow->setArrowHeadPos(Point(100, 100));
    const Point home = arrow->getPosition();
    arrow->show(0.5f);
    arrow->show(0);  // still waiting for its delay: ignored
    EXPECT_FALSE(arrow->isVisible());
    advance(0.5);
    EXPECT_TRUE(arrow->isVisible());
    advance(0.3);
    // Two nods running together would have carried the arrow 20 points instead of 10.
    expectNear(arrow->getPosition(), home + Point(0, 10), "one nod, not two");

    // This is 0.1 seconds into the way back, so the arrow is neither at home nor at the far end
    // when it is hidden.
    advance(0.1);
    arrow->hide(false);
    // An exact comparison, as hide sets the position at once instead of letting the nod finish.
    EXPECT_EQ(arrow->getPosition(), home);
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_EQ(arrow->numberOfRunningActions(), 0u);

    // The arrow is reused after hide(false), which leaves it in its parent. A nod begun from a
    // leftover offset would miss this point.
    arrow->show(0);
    advance(0.3);
    expectNear(arrow->getPosition(), home + Point(0, 10), "nods again from home");
}

TEST_F(ArrowTest, NoArrowWithoutItsFrame) {
    testsupport::TempDir empty;
    dropCommonSheet(empty);
    EXPECT_EQ(ArrowTips::create(kArrowDirectionDown), nullptr);
}

class TipsTest : public UiTest {};

// A null text gives the default "TAP!". The test then follows the bubble from its measurements to
// its place, its nod and its return.
TEST_F(TipsTest, ARightTipSitsLeftOfItsHeadAndNodsRight) {
    TipsLabel* tip = TipsLabel::create(nullptr, kTipsDirectionRight);
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->isVisible());
    LabelWithStroke* text = tip->getTextLabel();
    EXPECT_EQ(text->getString(), "TAP!");
    EXPECT_FLOAT_EQ(text->getStrokeSize(), 2);
    EXPECT_EQ(text->getStrokeColour(), engine::Color3B(189, 74, 124));
    // The bubble is as high as its picture and 30 points wider than the text.
    EXPECT_FLOAT_EQ(tip->getTipsSize().width, text->getContentSize().width + 30);
    EXPECT_FLOAT_EQ(tip->getTipsSize().height, 40);
    // 5 points away from the arrow side, 1.5 down, in the 1 x 1 node.
    EXPECT_EQ(text->getPosition(), Point(0.5f - 5, 0.5f - 1.5f));

    scene->addChild(tip);
    tip->setArrowHeadPos(Point(300, 200));
    // The distance is half the bubble plus 10 points: a bubble 100 wide would have its centre at
    // 300 - 60 = 240. The width depends on the text, so it is read from the tip and not written
    // out.
    const Point home(300 - (tip->getTipsSize().width / 2 + 10), 200);
    expectNear(tip->getPosition(), home, "home");
    tip->show(0);
    advance(0.3);
    expectNear(tip->getPosition(), home + Point(10, 0), "nodded right");
    // Stops halfway through the way back, so that the exact home position below can come only from
    // hide.
    advance(0.15);
    tip->hide(false);
    EXPECT_EQ(tip->getPosition(), home);
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(TipsTest, ALeftTipSitsRightOfItsHeadAndShowsAfterItsDelay) {
    TipsLabel* tip = TipsLabel::create("GET MORE!", kTipsDirectionLeft);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getTextLabel()->getPosition(), Point(0.5f + 5, 0.5f - 1.5f));
    scene->addChild(tip);
    tip->setArrowHeadPos(Point(100, 100));
    const Point home(100 + tip->getTipsSize().width / 2 + 10, 100);
    expectNear(tip->getPosition(), home, "home");
    tip->show(1);
    // The delay is 1 second, so the tip is still hidden at 0.9 and appears at 1.0. The nod starts
    // after the delay, which puts its far end at 1.3.
    advance(0.9);
    EXPECT_FALSE(tip->isVisible());
    advance(0.1);
    EXPECT_TRUE(tip->isVisible());
    advance(0.3);
    expectNear(tip->getPosition(), home + Point(-10, 0), "nodded left");
    engine::RefPtr<engine::Node> heldTip(tip);
    tip->hide(true);
    EXPECT_EQ(tip->getParent(), nullptr);
}

class SpinnerTest : public UiTest {};

TEST_F(SpinnerTest, TurnsInThirtyDegreeStepsEveryTenthOfASecond) {
    LoadingSpin* spin = LoadingSpin::create();
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(spin->isVisible());
    EXPECT_FALSE(spin->isAnimating());
    scene->addChild(spin);
    spin->startAnimating();
    spin->startAnimating();  // a second start changes nothing
    runFrames(1);
    // Taken as the base for what follows, since the first frame may or may not have turned the
    // spinner already. The remainder check holds for either: 0 and 30 are both whole steps.
    const float first = spin->getRotation();
    EXPECT_FLOAT_EQ(std::fmod(first, 30.0f), 0);
    advance(1.2);  // twelve steps: one whole turn
    // The angle keeps growing and is not wrapped at 360. Had the second start added another timer,
    // twelve steps would have given 720 more degrees instead of 360.
    EXPECT_FLOAT_EQ(spin->getRotation(), first + 360);
    advance(0.1);
    EXPECT_FLOAT_EQ(spin->getRotation(), first + 390);

    spin->stopAnimating();
    EXPECT_FALSE(spin->isVisible());
    const float stopped = spin->getRotation();
    advance(0.5);
    EXPECT_FLOAT_EQ(spin->getRotation(), stopped);
    // Visibility follows the animation: a stopped spinner that was made visible from outside is
    // hidden again by updateVisibility.
    spin->setVisible(true);
    spin->updateVisibility();
    EXPECT_FALSE(spin->isVisible());
}

// The menu item and the spinner share the point (240, 160), so a tap there tests whether the layer
// above takes the touch before the menu does.
TEST_F(SpinnerTest, TheLayerSwallowsEveryTouchWhileShown) {
    Clicks clicks;
    engine::Menu* menu = engine::Menu::create(uitest::item(clicks), nullptr);
    menu->setPosition(Point(240, 160));
    auto* screen = engine::Layer::create();
    screen->addChild(menu);
    scene->addChild(screen);
    LoadingSpinLayer* layer = LoadingSpinLayer::create();
    ASSERT_NE(layer, nullptr);
    // Keeps the layer alive past hide, which removes it from its parent, so that its state can be
    // read afterwards.
    engine::RefPtr<engine::Node> heldLayer(layer);
    ASSERT_NE(layer->getSpin(), nullptr);
    EXPECT_EQ(layer->getSpin()->getOpacity(), 150);
    EXPECT_EQ(layer->getSpin()->getPosition(), Point(240, 160));

    layer->show(screen);
    EXPECT_EQ(layer->getParent(), screen);
    EXPECT_EQ(layer->getZOrder(), 50);
    EXPECT_TRUE(layer->getSpin()->isAnimating());
    auto* other = engine::Layer::create();
    scene->addChild(other);
    layer->show(other);  // already shown: stays where it is
    EXPECT_EQ(layer->getParent(), screen);
    runFrames(1);

    tap(Point(240, 160));
    tap(Point(10, 10));
    EXPECT_EQ(clicks.count("item"), 0);

    layer->hide();
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_FALSE(layer->getSpin()->isAnimating());
    runFrames(1);
    // The same tap now reaches the item, which shows that the zero above came from the layer and
    // not from a tap that missed.
    tap(Point(240, 160));
    EXPECT_EQ(clicks.count("item"), 1);
}

// A missing picture costs the layer its spinner but not its purpose. getSpin returns null here, so
// show and hide have to work without one.
TEST_F(SpinnerTest, WithoutItsSpinnerTheLayerStillDimsAndBlocks) {
    testsupport::TempDir empty;
    dropCommonSheet(empty);
    EXPECT_EQ(LoadingSpin::create(), nullptr);
    Clicks clicks;
    engine::Menu* menu = engine::Menu::create(uitest::item(clicks), nullptr);
    auto* screen = engine::Layer::create();
    screen->addChild(menu);
    scene->addChild(screen);
    LoadingSpinLayer* layer = LoadingSpinLayer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getSpin(), nullptr);
    // The backdrop must be the sole child, as the line after it reads index 0 without looking
    // further.
    ASSERT_EQ(layer->getChildrenCount(), 1u);
    auto* backdrop = dynamic_cast<engine::ColorLayer*>(layer->getChildren()->objectAtIndex(0));
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(backdrop->getOpacity(), 170);
    layer->show(screen);
    runFrames(1);
    tap(Point(240, 160));
    EXPECT_EQ(clicks.count("item"), 0);
    layer->hide();
    runFrames(1);
    tap(Point(240, 160));
    EXPECT_EQ(clicks.count("item"), 1);
}

}  // namespace
