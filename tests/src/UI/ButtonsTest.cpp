// Picture buttons, nine-slice buttons and their colour presets.
#include <string>

#include "UI/Button.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"
#include "UiTestSupport.h"
#include "engine/BitmapLabel.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/RenderTexture.h"
#include "engine/Scale9Sprite.h"

namespace {

using engine::Color3B;
using engine::Point;
using engine::Size;
using engine::testing::advance;
using engine::testing::runFrames;
using engine::testing::tap;
using engine::testing::touchDown;
using engine::testing::touchUp;
using uitest::Clicks;
using uitest::UiTest;

// Switches off the six effect flags and passes 0 for both trailing numbers, so a test built on
// this sees just the picture, the scale and the click. The result can be null, which is why
// callers assert on it before use.
Button* plainButton(Clicks& clicks, float scale = 1) {
    return Button::create("closeButton.png", &clicks, engine::handler(&Clicks::onItem), scale, false, false, false,
                          false, false, false, 0, 0);
}

class ButtonTest : public UiTest {};

// Both controls sit on the same point and report through the same callback name, so a single tap
// is contested between them. Two separate recorders are needed, since both would log "item" and
// one shared count could not tell who got the touch. The button's press sound must also play
// exactly once.
TEST_F(ButtonTest, APictureButtonTakesTheTouchBeforeAnOrdinaryMenu) {
    Clicks below, above;
    engine::Menu* menu = engine::Menu::create(uitest::item(below), nullptr);
    menu->setPosition(Point(200, 200));
    scene->addChild(menu);
    Button* button = plainButton(above);
    ASSERT_NE(button, nullptr);
    button->setPosition(Point(200, 200));
    scene->addChild(button);
    // The scene is stepped once between adding the nodes and touching them. The other tests in
    // this suite that send touches keep the same order.
    runFrames(1);
    tap(Point(200, 200));
    EXPECT_EQ(above.count("item"), 1);
    EXPECT_EQ(below.count("item"), 0);
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 1);
}

// Zero is an accepted scale, unlike a missing picture: create still returns a button, but its size
// is 0 x 0 and a tap exactly on its position does not reach the handler. The dialogs rely on this
// when they want a close button that exists but cannot be seen or pressed.
TEST_F(ButtonTest, ScaleZeroGivesNoSizeAndNoHit) {
    Clicks clicks;
    Button* button = plainButton(clicks, 0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getSize(), Size(0, 0));
    button->setPosition(Point(200, 200));
    scene->addChild(button);
    runFrames(1);
    tap(Point(200, 200));
    EXPECT_EQ(clicks.count("item"), 0);
}

// The pressed look needs no second picture. It is a separate sprite on the same texture, tinted to
// 204 per channel, which is 255 x 0.8, while the normal sprite stays white.
TEST_F(ButtonTest, ThePressedLookIsTheSamePictureAtEightyPerCent) {
    Clicks clicks;
    Button* button = plainButton(clicks, 2);
    ASSERT_NE(button, nullptr);
    // The cast has to succeed because the colour and texture checks below read sprite members that
    // the item's image type need not offer.
    auto* selected = dynamic_cast<engine::Sprite*>(button->getMenuItem()->getSelectedImage());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->getColor(), Color3B(204, 204, 204));
    EXPECT_EQ(button->getButtonSprite()->getColor(), Color3B::WHITE);
    EXPECT_EQ(button->getButtonSprite()->getTexture(), selected->getTexture());
    EXPECT_EQ(button->getSize(), Size(80, 80));  // the 40 x 40 frame at scale 2
    // The scale is carried by the menu item, so code that moves or animates the item must start
    // from 2 here and not from 1.
    EXPECT_FLOAT_EQ(button->getMenuItem()->getScale(), 2);
}

// An unknown frame name is tried with every effect flag on, so no effect may assume that a sprite
// was made. The second call passes a null name and a null handler. Both must give null and not a
// button without a picture.
TEST_F(ButtonTest, AMissingFrameMakesNoButton) {
    Clicks clicks;
    EXPECT_EQ(Button::create("noSuchFrame.png", &clicks, engine::handler(&Clicks::onItem), 1, true, true, true, true,
                             true, true, 1.1f, 1),
              nullptr);
    EXPECT_EQ(Button::create(nullptr, &clicks, nullptr, 1, false, false, false, false, false, false, 0, 0), nullptr);
}

// Checks the particle effects on the sprite and the motion on the menu item in one button. No
// frame is run here, so the values read are those that create itself leaves behind, before an
// action has moved anything.
TEST_F(ButtonTest, TheEffectsDressTheSpriteAndTheItem) {
    Clicks clicks;
    Button* button = Button::create("closeButton.png", &clicks, engine::handler(&Clicks::onItem), 2, true, true, true,
                                    true, false, false, 1.1f, 0.5f);
    ASSERT_NE(button, nullptr);
    engine::Sprite* sprite = button->getButtonSprite();
    // Asserted, not just expected, because the next two lines index children 0 and 1. The order is
    // part of the check: sparkles are added first and stars second.
    ASSERT_EQ(sprite->getChildrenCount(), 2u);
    auto* sparkles = dynamic_cast<engine::ParticleSystem*>(sprite->getChildren()->objectAtIndex(0));
    auto* stars = dynamic_cast<engine::ParticleSystem*>(sprite->getChildren()->objectAtIndex(1));
    ASSERT_NE(sparkles, nullptr);
    ASSERT_NE(stars, nullptr);
    // Half the scaled size inside the unscaled sprite.
    EXPECT_EQ(sparkles->getPosition(), Point(40, 40));
    // The position above follows from the scale: a 40 x 40 frame at scale 2 is 80 wide, and half
    // of that is 40. At scale 1 the same rule would give 20.
    EXPECT_EQ(sparkles->getZOrder(), -1);
    EXPECT_EQ(sparkles->getTotalParticles(), 250u);
    EXPECT_FLOAT_EQ(sparkles->getEmissionRate(), 20);
    EXPECT_FLOAT_EQ(sparkles->getLife(), 1);
    EXPECT_FLOAT_EQ(sparkles->getAngleVar(), 180);
    EXPECT_FLOAT_EQ(sparkles->getStartSize(), 45);
    EXPECT_FLOAT_EQ(sparkles->getEndSizeVar(), 15);
    EXPECT_FLOAT_EQ(sparkles->getEndColorVar().g, 0.251f);
    EXPECT_TRUE(sparkles->isAutoRemoveOnFinish());
    EXPECT_FALSE(sparkles->isBlendAdditive());
    EXPECT_EQ(stars->getPosition(), Point(-2.5f, -2.5f));
    EXPECT_FLOAT_EQ(stars->getEmissionRate(), 80);

    engine::MenuItemSprite* item = button->getMenuItem();
    // The anchor is the middle of the bottom edge, so the tilt of -10 turns the item about its
    // foot and not about its centre. Changing the anchor would shift the picture even with the
    // same position.
    EXPECT_EQ(item->getAnchorPoint(), Point(0.5f, 0));
    EXPECT_FLOAT_EQ(item->getRotation(), -10);
    EXPECT_FLOAT_EQ(item->getPositionY(), 10);
    // Three motions share two running actions, so the count is not one per effect. Splitting or
    // merging the actions changes this number even if the movement looks the same.
    EXPECT_EQ(item->numberOfRunningActions(), 2u);  // breathing, bounce and swing
}

// The assets root is moved to an empty directory before create, so the effects find no texture
// file. The button's own picture is still found, because it is looked up as a sprite frame. A
// failed effect must therefore cost only itself: the button is returned and its sprite has no
// children.
TEST_F(ButtonTest, AMissingEffectTextureLeavesThatEffectOut) {
    testsupport::TempDir noArt;
    engine::EngineFileUtils::getInstance()->setAssetsRoot(noArt.path());
    Clicks clicks;
    Button* button = Button::create("closeButton.png", &clicks, engine::handler(&Clicks::onItem), 1, false, true, true,
                                    false, false, false, 0, 0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getButtonSprite()->getChildrenCount(), 0u);
}

// Runs the three colour presets through one table. The outline grows with the font size: 10 gives
// 1, 17 gives 2, 25 gives 3 and 31 gives 4. The small yellow variant breaks the pattern, with 1 at
// size 31 where the large one has 4.
TEST_F(ButtonTest, PresetOutlinesFollowTheFontSize) {
    struct Case {
        const char* what;
        Scale9Button* button;
        int outline;
        Color3B colour;
        const char* normalFrame;
    };
    Clicks clicks;
    const auto action = engine::handler(&Clicks::onControl);
    const Size size(120, 44);
    // The buttons are created while the table is filled, so a null from any factory shows up only
    // in the loop, where the row's name is added to the failure message.
    const Case cases[] = {
        {"grey 17", GreyButton::create("OK", 17, size, &clicks, action), 2, Color3B(146, 141, 143), "greyButton.png"},
        {"pink 25", PinkButton::create("OK", 25, size, &clicks, action), 3, Color3B(189, 74, 124), "pinkButton.png"},
        {"yellow 10", YellowButton::create("OK", 10, size, &clicks, action, false), 1, Color3B(185, 95, 37),
         "yellowButton.png"},
        {"yellow 31", YellowButton::create("OK", 31, size, &clicks, action, false), 4, Color3B(185, 95, 37),
         "yellowButton.png"},
        {"small yellow 31", YellowButton::create("OK", 31, size, &clicks, action, true), 1, Color3B(185, 95, 37),
         "yellowButtonSmall.png"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.button, nullptr) << c.what;
        // The outline can be read only from a LabelWithStroke, so a preset that fell back to a
        // plain label stops here.
        auto* title = dynamic_cast<LabelWithStroke*>(c.button->getTitleLabelForState(engine::ControlState::Normal));
        ASSERT_NE(title, nullptr) << c.what;
        EXPECT_EQ(title->getStrokeSize(), c.outline) << c.what;
        EXPECT_EQ(title->getStroke()->getSprite()->getColor(), c.colour) << c.what;
        EXPECT_EQ(title->getFontName(), "fonts/grobold.ttf");
        EXPECT_FALSE(c.button->getZoomOnTouchDown());
        EXPECT_TRUE(c.button->getShiftLabelOnTouchDown());
        EXPECT_EQ(c.button->getPreferredSize(), size);
        // Compares pointers: the pressed state must have a background object of its own and not
        // share the normal one.
        EXPECT_NE(c.button->getBackgroundSpriteForState(engine::ControlState::Highlighted),
                  c.button->getBackgroundSpriteForState(engine::ControlState::Normal));
    }
    // The same rule is asked for directly, so the function and the presets above cannot drift
    // apart unnoticed.
    EXPECT_EQ(presetOutlineSize(17), 2);
    EXPECT_EQ(presetOutlineSize(25), 3);
}

// The two buttons differ in the flag that picks the moment of firing, and each writes to its own
// log. The flag set to true reports on touch down, false reports on lifting inside.
TEST_F(ButtonTest, TouchDownFiresAtOnceAndUpInsideOnlyOnLiftingInside) {
    Clicks downClicks, upClicks;
    auto* downLabel = engine::Label::create("Go", "fonts/grobold.ttf", 16);
    Scale9Button* onDown = Scale9Button::create(downLabel, "greyButton.png", "greyButtonPressed.png", Size(100, 40),
                                                &downClicks, engine::handler(&Clicks::onControl), true, 0);
    auto* upLabel = engine::Label::create("Go", "fonts/grobold.ttf", 16);
    Scale9Button* onUp = Scale9Button::create(upLabel, "greyButton.png", "greyButtonPressed.png", Size(100, 40),
                                              &upClicks, engine::handler(&Clicks::onControl), false, 8);
    ASSERT_NE(onDown, nullptr);
    ASSERT_NE(onUp, nullptr);
    onDown->setPosition(Point(100, 100));
    onUp->setPosition(Point(300, 100));
    scene->addChild(onDown);
    scene->addChild(onUp);
    runFrames(1);

    touchDown(Point(100, 100));
    EXPECT_EQ(downClicks.log.size(), 1u);
    // Lifting must not add a second entry for the button that has already fired on touch down.
    touchUp(Point(100, 100));
    EXPECT_EQ(downClicks.log.size(), 1u);

    touchDown(Point(300, 100));
    EXPECT_TRUE(upClicks.log.empty());
    // While pressed the title sits right of and below the centre, and the button does not zoom.
    EXPECT_NEAR(upLabel->getPositionX(), 1.03f * 50, 1e-3);
    // The button is 100 x 40, so its centre is (50, 20). The pressed title belongs at x = 1.03 x
    // 50 = 51.5 and y = 0.9 x 20 = 18. The tolerance absorbs float rounding.
    EXPECT_NEAR(upLabel->getPositionY(), 0.9f * 20, 1e-3);
    EXPECT_FLOAT_EQ(onUp->getScale(), 1);
    touchUp(Point(300, 100));
    EXPECT_EQ(upClicks.log.size(), 1u);

    touchDown(Point(300, 100));
    touchUp(Point(300, 300));  // lifted outside
    EXPECT_EQ(upClicks.log.size(), 1u);
    // The sound belongs to the press and not to the action: one press on the first button and two
    // on the second make 3, although the last press was lifted outside and reported nothing.
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 3);
}

// Visibility is tested at two levels in turn. First the holder is hidden while the button's own
// flag is still true, then the holder is shown and the button itself is hidden. A check of the
// button's own flag alone would miss the first case.
TEST_F(ButtonTest, AHiddenButtonOrOneUnderAHiddenNodeIsNotPressed) {
    Clicks clicks;
    YellowButton* button =
        YellowButton::create("OK", 20, Size(100, 40), &clicks, engine::handler(&Clicks::onControl), false);
    ASSERT_NE(button, nullptr);
    engine::Node* holder = engine::Node::create();
    holder->addChild(button);
    button->setPosition(Point(200, 200));
    scene->addChild(holder);
    runFrames(1);
    holder->setVisible(false);
    tap(Point(200, 200));
    holder->setVisible(true);
    button->setVisible(false);
    tap(Point(200, 200));
    EXPECT_TRUE(clicks.log.empty());
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 0);
    // The last tap is the control: the same point and the same binding now work, so the silence
    // before came from hiding and not from a wrong position.
    button->setVisible(true);
    tap(Point(200, 200));
    EXPECT_EQ(clicks.log.size(), 1u);
}

// A new title must go into the existing outlined label, so that text and stroke change together.
// The button is created without target or action, which leaves the log free to show whether half a
// binding was accepted.
TEST_F(ButtonTest, TitlesChangeThroughTheOutlineAndBindingsNeedBothHalves) {
    Clicks clicks;
    PinkButton* button = PinkButton::create("Old", 20, Size(100, 40), nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    button->setTitleLabel("Newer");
    auto* title = dynamic_cast<LabelWithStroke*>(button->getTitleLabelForState(engine::ControlState::Normal));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Newer");
    EXPECT_NE(title->getStroke(), nullptr);

    // One call lacks the target and the other lacks the action. Neither may register, and the tap
    // below must pass without a call through a null half.
    button->addTargetWithAction(nullptr, engine::handler(&Clicks::onControl), false);
    button->addTargetWithAction(&clicks, nullptr, false);
    button->setPosition(Point(200, 200));
    scene->addChild(button);
    runFrames(1);
    tap(Point(200, 200));
    EXPECT_TRUE(clicks.log.empty());
    EXPECT_EQ(Scale9Button::create(title, "noSuchFrame.png", "greyButtonPressed.png", Size(10, 10), nullptr, nullptr,
                                   false, 0),
              nullptr);
}

TEST_F(ButtonTest, ABitmapFontTitleAndAnInsetBackground) {
    Clicks clicks;
    Scale9Button* button =
        Scale9Button::create("Go", "fonts/Grobold20-white.fnt", "yellowButton.png", "yellowButtonPressed.png",
                             Size(120, 44), &clicks, engine::handler(&Clicks::onControl), false, 10);
    ASSERT_NE(button, nullptr);
    EXPECT_NE(dynamic_cast<engine::BitmapLabel*>(button->getTitleLabelForState(engine::ControlState::Normal)), nullptr);
    // The 100 x 40 frame's place in its atlas, moved in by 10 on every side.
    const engine::Rect frame =
        engine::SpriteFrameCache::getInstance()->spriteFrameByName("yellowButton.png")->getRect();
    // The insets are in atlas coordinates, hence the frame's origin in the sum. The size loses 10
    // on both sides: 100 - 20 = 80 and 40 - 20 = 20. Reading the frame from the cache keeps the
    // test valid if the atlas is packed differently.
    EXPECT_EQ(button->getBackgroundSpriteForState(engine::ControlState::Normal)->getCapInsets(),
              engine::Rect(frame.origin.x + 10, frame.origin.y + 10, 80, 20));
    // Both pictures exist here, so the null result comes from the font file alone.
    EXPECT_EQ(Scale9Button::create("Go", "fonts/noSuchFont.fnt", "yellowButton.png", "yellowButtonPressed.png",
                                   Size(120, 44), nullptr, nullptr, false, 0),
              nullptr);
}

}  // namespace
