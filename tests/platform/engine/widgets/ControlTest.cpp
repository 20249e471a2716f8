// Control button, on/off switch, slider and edit box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WidgetTest.h"
#include "engine/ClickSound.h"
#include "engine/ControlButton.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/OnOffSwitch.h"
#include "engine/Scale9Sprite.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"

namespace {

using namespace engine;
using engine::testing::drag;
using engine::testing::tap;
using engine::testing::touchDown;
using engine::testing::touchMove;
using engine::testing::touchUp;

// Records the events in the order they arrive. It derives from Object because controls call their
// targets through an Object's member function.
struct Events : Object {
    std::vector<unsigned> seen;
    void onEvent(Object*, unsigned event) { seen.push_back(event); }
};

// Adds an event recorder and a sound counter to the widget scene. Both start afresh for each test
// but run on across the cases inside one, unless the test resets them.
class ControlTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        events = new Events();
        // The player captures the fixture, so TearDown must remove it before the fixture is
        // destroyed.
        ClickSound::setPlayer([this] { ++sounds; });
    }
    void TearDown() override {
        ClickSound::setPlayer(nullptr);
        // Balances the new in SetUp.
        events->release();
        WidgetTest::TearDown();
    }
    // A 100 x 40 button centred at (240, 160), listening to every event.
    ControlButton* makeButton() {
        // The button covers x 190 to 290 and y 140 to 180. The touch points in the tests below are
        // chosen against these edges.
        ControlButton* button =
            ControlButton::create(Label::create("Play", "Arial", 20), Scale9Sprite::create("tiny.png"));
        button->setPreferredSize(Size(100, 40));
        button->setPosition(Point(240, 160));
        button->addTargetWithActionForControlEvents(events, handler(&Events::onEvent), ControlEvent::All);
        scene->addChild(button);
        return button;
    }

    Events* events = nullptr;
    int sounds = 0;
};

TEST_F(ControlTest, ButtonSizeFollowsThePreferredSizeOrTheTitle) {
    ControlButton* button = ControlButton::create(Label::create("Play", "Arial", 20), Scale9Sprite::create("tiny.png"));
    ASSERT_NE(nullptr, button);
    // Title 0.55 x 20 + 0.30 x 20 + 0.55 x 20 x 2 = 39 wide, 25 high; margins 12 and 2. The
    // background's own size (37 x 21) is the first preferred size.
    EXPECT_EQ(Size(39 + 24, 25 + 4), button->getContentSize());
    // Larger than the 63 x 29 the title needs, so now the preferred size decides, and the title
    // moves to the middle at (50, 20).
    button->setPreferredSize(Size(100, 40));
    EXPECT_EQ(Size(100, 40), button->getContentSize());
    EXPECT_EQ(Size(100, 40), button->getBackgroundSprite()->getPreferredSize());
    EXPECT_EQ(Point(50, 20), button->getTitleLabel()->getPosition());
    button->setTitleForState("A much longer title", ControlState::Normal);
    // The preferred size is a lower limit: a title that needs more width than 100 makes the button
    // grow.
    EXPECT_GT(button->getContentSize().width, 100);
    EXPECT_EQ("A much longer title", static_cast<Label*>(button->getTitleLabel())->getString());
    EXPECT_EQ(nullptr, ControlButton::create(nullptr, nullptr));
}

// A layout being read sets a button's properties in a row with its layout deferred: the button
// stays as it was until the deferral ends and then looks exactly as if each setter had laid it out.
TEST_F(ControlTest, ADeferredLayoutEndsAsTheSettersOneByOneWould) {
    // The same setter function is applied to two buttons, one laid out at once and one deferred,
    // and the results are compared.
    struct Case {
        const char* name;
        std::function<void(ControlButton*)> set;
    };
    // The second case replaces the title, the label and the title again, so the last setting must
    // win in both buttons. The last case ends a deferral in which nothing changed, which must not
    // alter the button either.
    const Case cases[] = {
        {"preferred size and margins",
         [](ControlButton* b) {
             b->setPreferredSize(Size(100, 40));
             b->setMargins(30, 10);
         }},
        {"a longer title, a colour, a new label",
         [](ControlButton* b) {
             b->setTitleForState("A much longer title", ControlState::Normal);
             b->setTitleColorForState(Color3B(10, 20, 30), ControlState::Normal);
             b->setTitleLabelForState(Label::create("x", "Arial", 30), ControlState::Normal);
             b->setTitleForState("Again", ControlState::Normal);
         }},
        {"a new background, then disabled",
         [](ControlButton* b) {
             b->setBackgroundSpriteForState(Scale9Sprite::create("tiny.png"), ControlState::Normal);
             b->setPreferredSize(Size(120, 50));
             b->setShiftLabelOnTouchDown(true);
             b->setEnabled(false);
         }},
        {"nothing set", [](ControlButton*) {}},
    };
    // Both buttons start out identical, so any difference at the end comes from the deferral.
    auto make = [] {
        return ControlButton::create(Label::create("Play", "Arial", 20), Scale9Sprite::create("tiny.png"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlButton* direct = make();
        c.set(direct);
        ControlButton* deferred = make();
        const Size before = deferred->getContentSize();
        // Has to be switched on before the setters run, and the size is compared before it is
        // switched off: that is the moment when the collected changes take effect.
        deferred->setLayoutDeferred(true);
        c.set(deferred);
        EXPECT_EQ(before, deferred->getContentSize()) << "laid out before the deferral ended";
        deferred->setLayoutDeferred(false);

        EXPECT_EQ(direct->getContentSize(), deferred->getContentSize());
        auto* directLabel = static_cast<Label*>(direct->getTitleLabel());
        auto* deferredLabel = static_cast<Label*>(deferred->getTitleLabel());
        EXPECT_EQ(directLabel->getString(), deferredLabel->getString());
        EXPECT_EQ(directLabel->getPosition(), deferredLabel->getPosition());
        EXPECT_EQ(directLabel->getColor(), deferredLabel->getColor());
        EXPECT_EQ(directLabel->isVisible(), deferredLabel->isVisible());
        EXPECT_EQ(direct->getBackgroundSprite()->getPreferredSize(),
                  deferred->getBackgroundSprite()->getPreferredSize());
        EXPECT_EQ(direct->getBackgroundSprite()->getPosition(), deferred->getBackgroundSprite()->getPosition());
        // An extra child would mean that a replaced label or background had been left attached to
        // one of the buttons.
        EXPECT_EQ(direct->getChildrenCount(), deferred->getChildrenCount());
    }
}

TEST_F(ControlTest, ButtonEventsForReleasesInsideAndOutside) {
    // With the right edge at x 290, the second case goes 245 (drag inside), 400 (exit), 420 (drag
    // outside), back to 240 (enter), then up inside. A move that crosses the edge reports only the
    // crossing. In the third case the first move already leaves, so no drag outside comes before
    // the release.
    struct Case {
        const char* name;
        std::vector<Point> moves;
        Point release;
        std::vector<unsigned> expected;
    } cases[] = {
        {"tap", {}, Point(240, 160), {ControlEvent::TouchDown, ControlEvent::TouchUpInside}},
        {"drag out and back",
         {Point(245, 160), Point(400, 160), Point(420, 160), Point(240, 165)},
         Point(240, 165),
         {ControlEvent::TouchDown, ControlEvent::TouchDragInside, ControlEvent::TouchDragExit,
          ControlEvent::TouchDragOutside, ControlEvent::TouchDragEnter, ControlEvent::TouchUpInside}},
        {"release outside",
         {Point(400, 160)},
         Point(400, 160),
         {ControlEvent::TouchDown, ControlEvent::TouchDragExit, ControlEvent::TouchUpOutside}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old button has to go, or it would lie under the new one and could take the touch.
        // The recorder is shared by the cases and is emptied as well.
        scene->removeAllChildren();
        events->seen.clear();
        ControlButton* button = makeButton();
        touchDown(Point(240, 160));
        EXPECT_TRUE(button->isPushed());
        EXPECT_TRUE(button->isHighlighted());
        for (const Point& p : c.moves) touchMove(p);
        touchUp(c.release);
        EXPECT_EQ(c.expected, events->seen);
        EXPECT_FALSE(button->isPushed());
        EXPECT_FALSE(button->isHighlighted());
    }
    // Not reset between the cases: three presses, one of them released outside, make three sounds.
    EXPECT_EQ(3, sounds);
}

TEST_F(ControlTest, RefusedWhenDisabledHiddenOrOutside) {
    // The last point lies 20 above the button's top edge at y 180. The hidden parent is the scene
    // itself.
    struct Case {
        const char* name;
        std::function<void(ControlButton*)> arrange;
        Point at;
    } cases[] = {
        {"disabled", [](ControlButton* b) { b->setEnabled(false); }, Point(240, 160)},
        {"hidden", [](ControlButton* b) { b->setVisible(false); }, Point(240, 160)},
        {"hidden parent", [](ControlButton* b) { b->getParent()->setVisible(false); }, Point(240, 160)},
        {"outside", [](ControlButton*) {}, Point(240, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        // Undoes the hidden parent case, which hides the whole scene; otherwise a later case would
        // be refused for the wrong reason.
        scene->setVisible(true);
        events->seen.clear();
        ControlButton* button = makeButton();
        c.arrange(button);
        // Called directly, not through the touch helpers, so the refusal itself can be read from
        // the return value.
        EXPECT_FALSE(button->touchBegan(Touch::create(1, c.at), nullptr));
        EXPECT_FALSE(button->isHighlighted());
        EXPECT_TRUE(events->seen.empty());
    }
    scene->setVisible(true);
    EXPECT_EQ(0, sounds);
}

TEST_F(ControlTest, HighlightZoomsAndShiftsTheTitle) {
    ControlButton* button = makeButton();
    Node* title = button->getTitleLabel();
    touchDown(Point(240, 160));
    // Zooming is on by default and shifting is not, so the scale changes while the title keeps its
    // place.
    EXPECT_FLOAT_EQ(1.1f, button->getScale());
    EXPECT_EQ(Point(50, 20), title->getPosition());
    touchUp(Point(240, 160));
    EXPECT_FLOAT_EQ(1, button->getScale());

    // Zoom off and shift on, to see the second effect by itself.
    button->setZoomOnTouchDown(false);
    button->setShiftLabelOnTouchDown(true);
    Scale9Sprite* pressed = Scale9Sprite::create("photo.jpg");
    button->setBackgroundSpriteForState(pressed, ControlState::Highlighted);
    touchDown(Point(240, 160));
    EXPECT_FLOAT_EQ(1, button->getScale());
    // The title moves from (50, 20) to (51.5, 18) while the button is held, and back on release.
    EXPECT_EQ(Point(1.03f * 50, 0.9f * 20), title->getPosition());
    EXPECT_EQ(pressed, button->getBackgroundSprite());
    EXPECT_TRUE(pressed->isVisible());
    // The button shows one background at a time: the normal one is hidden, not removed, and can
    // still be fetched by its state.
    EXPECT_FALSE(button->getBackgroundSpriteForState(ControlState::Normal)->isVisible());
    touchUp(Point(240, 160));
    EXPECT_EQ(Point(50, 20), title->getPosition());

    button->enableSound(false);
    tap(Point(240, 160));
    // Three presses so far, but the last one came after the sound was switched off.
    EXPECT_EQ(2, sounds);
}

TEST_F(ControlTest, SwitchTapsToggleAndDragsSettleOnTheThumbsSide) {
    // Mask 37 x 21 (tiny.png), thumb 37 x 21 as well would not move: use a smaller thumb part.
    Sprite* thumb = Sprite::create("tiny.png", Rect(0, 0, 10, 21));
    OnOffSwitch* sw =
        OnOffSwitch::create(Sprite::create("tiny.png"), Sprite::create("photo.jpg"), Sprite::create("photo.jpg"), thumb,
                            Label::create("on", "Arial", 10), Label::create("off", "Arial", 10));
    ASSERT_NE(nullptr, sw);
    sw->setPosition(Point(240, 160));
    // Only value changes are recorded, so the events count real switches and not touches.
    sw->addTargetWithActionForControlEvents(events, handler(&Events::onEvent), ControlEvent::ValueChanged);
    scene->addChild(sw);
    ASSERT_TRUE(sw->isOn());
    EXPECT_FLOAT_EQ(37 - 5, sw->getThumbX());

    tap(Point(240, 160));
    EXPECT_FALSE(sw->isOn());
    EXPECT_FLOAT_EQ(5, sw->getThumbX());
    // A drag a little past the middle: on. A drag that stays short of it: stays off.
    drag(Point(230, 160), Point(245, 160), 3);
    EXPECT_TRUE(sw->isOn());
    drag(Point(250, 160), Point(238, 160), 3);
    EXPECT_TRUE(sw->isOn());  // the thumb went from 32 to 20, still right of 18.5
    // This time 15 to the left: 32 becomes 17, which is short of the middle.
    drag(Point(250, 160), Point(235, 160), 3);
    EXPECT_FALSE(sw->isOn());
    // The tap and two of the three drags changed the value; the drag that settled back on the same
    // side reported nothing.
    EXPECT_EQ(3u, events->seen.size());
    sw->setOn(false, true);  // no change, no event
    EXPECT_EQ(3u, events->seen.size());
    EXPECT_EQ(nullptr, OnOffSwitch::create(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(ControlTest, SliderValuesComeFromTheTouchAndClamp) {
    Slider* slider = Slider::create("tiny.png", "tiny.png", "photo.jpg");
    ASSERT_NE(nullptr, slider);
    slider->setMinimumValue(10);
    slider->setMaximumValue(20);
    // With the anchor in the corner, the position is the track's left end and x converts to a
    // value directly.
    slider->setAnchorPoint(Point(0, 0));
    slider->setPosition(Point(100, 100));  // the track covers x 100..137
    slider->addTargetWithActionForControlEvents(events, handler(&Events::onEvent), ControlEvent::ValueChanged);
    scene->addChild(slider);
    EXPECT_FLOAT_EQ(10, slider->getValue());

    // The value is 10 + (x - 100) / 37 x 10, so x 118.5, half of the track, gives 15.
    struct Case {
        float x;
        float value;
    } cases[] = {{100, 10}, {137, 20}, {118.5f, 15}};
    for (const Case& c : cases) {
        tap(Point(c.x, 110));
        EXPECT_NEAR(c.value, slider->getValue(), 1e-4) << c.x;
    }
    // A drag that leaves the track keeps clamping to the ends.
    touchDown(Point(110, 110));
    // A touch that began on the track stays with the slider wherever it goes, so x 400 means the
    // maximum and x 0 the minimum.
    touchMove(Point(400, 110));
    EXPECT_FLOAT_EQ(20, slider->getValue());
    touchMove(Point(0, 110));
    touchUp(Point(0, 110));
    EXPECT_FLOAT_EQ(10, slider->getValue());
    // The progress image is cut to the value's share of the track: nothing at the minimum, all 37
    // at the maximum.
    EXPECT_FLOAT_EQ(0, slider->getProgressSprite()->getContentSize().width);
    slider->setValue(99);
    EXPECT_FLOAT_EQ(20, slider->getValue());
    EXPECT_FLOAT_EQ(37, slider->getProgressSprite()->getContentSize().width);
    // One image that cannot be loaded is enough for no slider to be made.
    EXPECT_EQ(nullptr, Slider::create("tiny.png", "missing.png", "photo.jpg"));
}

// Writes each delegate call down as text, so a test can compare order and content in one step. For
// the return call it asks the box itself, which shows what the box holds at that moment.
struct BoxListener : EditBoxDelegate {
    std::vector<std::string> calls;
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { calls.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { calls.push_back("changed " + text); }
    void editBoxReturn(EditBox* box) override { calls.push_back(std::string("return ") + box->getText()); }
};

TEST_F(ControlTest, EditBoxTypingIsCutToTheMaximumLength) {
    EditBox* box = EditBox::create(Size(200, 40), Scale9Sprite::create("tiny.png"));
    ASSERT_NE(nullptr, box);
    BoxListener listener;
    box->setDelegate(&listener);
    box->setMaxLength(10);
    box->setPlaceHolder("Code");
    box->setPosition(Point(240, 160));
    scene->addChild(box);
    // The placeholder is only displayed; it never counts as the text.
    EXPECT_STREQ("", box->getText());
    EXPECT_EQ("Code", box->getDisplayLabel()->getString());

    tap(Point(240, 160));
    EXPECT_TRUE(box->isEditing());
    box->simulateTyping("ABCDEFGHIJKLMN");
    EXPECT_STREQ("ABCDEFGHIJ", box->getText());
    // The text is cut before the delegate hears of it: 14 letters were typed, but the change
    // already reports 10. The typing also ends the editing, with the end before the return.
    EXPECT_EQ((std::vector<std::string>{"begin", "changed ABCDEFGHIJ", "end", "return ABCDEFGHIJ"}), listener.calls);
    EXPECT_FALSE(box->isEditing());

    // Characters, not bytes: "é" is two bytes.
    box->setMaxLength(3);
    // Four characters in eight bytes are cut to three in six. Counting bytes would have split the
    // second é.
    box->simulateTyping("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_STREQ("\xC3\xA9\xC3\xA9\xC3\xA9", box->getText());
    box->setInputFlag(EditBox::InputFlag::Password);
    // One star for each character, so three and not six.
    EXPECT_EQ("***", box->getDisplayLabel()->getString());
    // The listener lives on this function's stack while the box stays in the scene, so the box
    // must let go of it before the test returns.
    box->setDelegate(nullptr);
}

}  // namespace
