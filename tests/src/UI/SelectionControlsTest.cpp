// The check box and the radio menu.
#include <string>
#include <vector>

#include "HiddenFrame.h"
#include "UI/CheckBox.h"
#include "UI/RadioMenu.h"
#include "UiTestSupport.h"
#include "engine/MenuItem.h"
#include "engine/RefPtr.h"

namespace {

using engine::Point;
using engine::testing::tap;
using engine::testing::touchCancel;
using engine::testing::touchDown;
using engine::testing::touchMove;
using engine::testing::touchUp;
using uitest::Clicks;
using uitest::onScreen;
using uitest::UiTest;

// Records what the box says when it tells its delegate.
class BoxWatcher : public CheckBoxDelegate {
public:
    // Reads the state at the moment of the call, so the log also shows whether the box had changed
    // before it reported.
    void toggled(CheckBox* box) override { states.push_back(box->isSet()); }
    std::vector<bool> states;
};

class CheckBoxTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        box = CheckBox::create(&watcher, 1.25f);
        ASSERT_NE(box, nullptr);
        box->setPosition(Point(200, 150));
        scene->addChild(box);
        uitest::runFrames(1);
        // Reading the count also restarts it, so the tests count from here.
        effectsPlayed("Audio/Effects/buttonPress");
    }
    BoxWatcher watcher;
    CheckBox* box = nullptr;
};

TEST_F(CheckBoxTest, StartsClearSizedByTheScaleWithADisabledBoxUnderAToggle) {
    EXPECT_FALSE(box->isSet());
    EXPECT_TRUE(watcher.states.empty());
    EXPECT_EQ(box->getMoveThreshold(), 2);
    EXPECT_EQ(box->getSize(), engine::Size(30 * 1.25f, 30 * 1.25f));  // "checkBox.png" is 30 x 30
    ASSERT_NE(box->getBoxItem(), nullptr);
    // The box item is disabled and lies under the toggle, which leaves taps to the toggle alone.
    EXPECT_FALSE(box->getBoxItem()->isEnabled());
    EXPECT_EQ(box->getBoxItem()->getZOrder(), 1);
    engine::MenuItemToggle* toggle = box->getToggleItem();
    EXPECT_EQ(toggle->getZOrder(), 2);
    EXPECT_EQ(toggle->getScale(), 1.25f);
    ASSERT_EQ(toggle->getSubItems()->count(), 2u);
    EXPECT_TRUE(static_cast<engine::Node*>(toggle->getSubItems()->objectAtIndex(0))->isVisible());
    EXPECT_FALSE(static_cast<engine::Node*>(toggle->getSubItems()->objectAtIndex(1))->isVisible());
    // Index 1 goes with the clear state, so reading 1 as ticked would invert the box.
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
}

TEST_F(CheckBoxTest, SetSelectionNeverTellsTheDelegate) {
    box->setSelection(true);
    EXPECT_TRUE(box->isSet());
    box->setSelection(false);
    EXPECT_FALSE(box->isSet());
    EXPECT_TRUE(watcher.states.empty());
}

TEST_F(CheckBoxTest, EachTapTellsTheDelegateOnceAfterTheStateChanged) {
    tap(Point(200, 150));
    tap(Point(200, 150));
    tap(Point(200, 150));
    // The first value is the state after the first tap: a report sent before the change would
    // start with false.
    EXPECT_EQ(watcher.states, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(box->isSet());
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 3);
}

TEST_F(CheckBoxTest, TheBoxOutsideTheMarkTakesNoTap) {
    // The mark is 24 x 1.25 = 30 points wide, the box 37.5: 17 points off the centre is box only.
    tap(Point(200 + 17, 150));
    // The mark reaches 15 points from the centre and the box 18.75, so 17 falls between the two
    // edges.
    EXPECT_TRUE(watcher.states.empty());
    EXPECT_FALSE(box->isSet());
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 0);  // nothing took the touch
}

TEST_F(CheckBoxTest, ATwoPointSlideStillTogglesAndALongerOneDoesNot) {
    // The limit is the move threshold of 2, inclusive and the same both ways. The state carries
    // over from case to case: set by the first slide, cleared by the second, then unchanged twice.
    // That is why each case compares with the state before it, and why two reports are expected at
    // the end.
    const struct {
        float dx;
        bool toggles;
    } cases[] = {{2, true}, {-2, true}, {2.5f, false}, {-6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        const bool before = box->isSet();
        touchDown(Point(200, 150));
        touchMove(Point(200 + c.dx, 150));
        touchUp(Point(200 + c.dx, 150));
        EXPECT_EQ(box->isSet() != before, c.toggles);
    }
    EXPECT_EQ(watcher.states.size(), 2u);
}

// Either frame missing makes create() return null rather than a box with a part left out.
TEST_F(CheckBoxTest, AMissingFrameGivesNoBox) {
    for (const char* frame : {"checkBox.png", "smallCheck.png"}) {
        uitest::HiddenFrame hidden(frame);
        ASSERT_TRUE(hidden.valid());
        EXPECT_EQ(CheckBox::create(&watcher, 1), nullptr) << frame;
    }
}

// Three 40 x 40 items at x = 100, 200 and 300 (y = 100); A is current.
class RadioMenuTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        a = uitest::item(clicks);
        b = uitest::item(clicks);
        c = uitest::item(clicks);
        radio = RadioMenu::create(a, b, c, nullptr);
        ASSERT_NE(radio, nullptr);
        radio->setPosition(Point(0, 0));
        float x = 100;
        int tag = 1;
        for (engine::MenuItem* it : {a, b, c}) {
            it->setPosition(Point(x, 100));
            it->setTag(tag++);
            x += 100;
        }
        // The lookup goes by tag, so it has to follow the loop that hands out tags 1 to 3.
        radio->setSelectedRadioItemByTag(1);
        scene->addChild(radio);
        uitest::runFrames(1);
        effectsPlayed("Audio/Effects/buttonPress");
    }
    // One digit per item in the order a, b, c: "010" means that b alone is highlighted. Checked
    // next to getSelectedRadioItem(), it shows a highlight that strays from the current item.
    std::string selection() const {
        std::string s;
        for (engine::MenuItem* it : {a, b, c}) s += it->isSelected() ? "1" : "0";
        return s;
    }
    Point at(engine::MenuItem* it) const { return onScreen(it); }

public:
    Clicks clicks;
    // Public because TouchSequences writes &RadioMenuTest::b; a derived class, which each TEST_F
    // is, may not form that pointer to a protected member of its base.
    engine::MenuItem* a = nullptr;
    engine::MenuItem* b = nullptr;
    engine::MenuItem* c = nullptr;
    RadioMenu* radio = nullptr;
};

TEST_F(RadioMenuTest, SettingTheCurrentItemIsSilent) {
    EXPECT_EQ(radio->getSelectedRadioItem(), a);
    EXPECT_EQ(selection(), "100");
    radio->setSelectedRadioItem(c);
    EXPECT_EQ(selection(), "001");
    // An unknown tag leaves c current instead of clearing the choice.
    radio->setSelectedRadioItemByTag(99);  // no such child
    EXPECT_EQ(radio->getSelectedRadioItem(), c);
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 0);
    EXPECT_TRUE(clicks.log.empty());
}

TEST_F(RadioMenuTest, TouchSequences) {
    struct Case {
        const char* name;
        std::vector<std::pair<char, engine::MenuItem * RadioMenuTest::*>> steps;  // d/m/u/c at an item
        Point off;                                                                // used for a null item
        engine::MenuItem* RadioMenuTest::*current;
        const char* shown;
        int fired;
        int clicksHeard;
    };
    using T = RadioMenuTest;
    // The click belongs to touching down on an item that is not current: the tap on a is silent
    // though it fires, and the cancelled touch on b is heard though it does not. A move hands the
    // choice to the item under the finger, and moving off the items keeps the last one. A release
    // over c with no move before it counts as no choice, so a comes back and nothing fires.
    const Case cases[] = {
        {"tap another item", {{'d', &T::b}, {'u', &T::b}}, Point(), &T::b, "010", 1, 1},
        {"tap the current item", {{'d', &T::a}, {'u', &T::a}}, Point(), &T::a, "100", 1, 0},
        {"slide off every item", {{'d', &T::b}, {'m', nullptr}, {'u', nullptr}}, Point(450, 300), &T::b, "010", 1, 1},
        {"slide on to a third item", {{'d', &T::b}, {'m', &T::c}, {'u', &T::c}}, Point(), &T::c, "001", 1, 1},
        {"release over another item", {{'d', &T::b}, {'u', &T::c}}, Point(), &T::a, "100", 0, 1},
        {"cancelled", {{'d', &T::b}, {'c', &T::b}}, Point(), &T::a, "100", 0, 1},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // Earlier cases can leave b or c current, so a is put back first. The log and the sound
        // count still hold the last case's entries and are emptied too.
        radio->setSelectedRadioItem(a);
        clicks.log.clear();
        effectsPlayed("Audio/Effects/buttonPress");
        for (const auto& step : cs.steps) {
            // A null member pointer means a touch away from the items, at cs.off.
            const Point p = step.second ? at(this->*step.second) : cs.off;
            switch (step.first) {
                case 'd':
                    touchDown(p);
                    break;
                case 'm':
                    touchMove(p);
                    break;
                case 'u':
                    touchUp(p);
                    break;
                default:
                    touchCancel(p);
                    break;
            }
        }
        EXPECT_EQ(radio->getSelectedRadioItem(), this->*cs.current);
        EXPECT_EQ(selection(), cs.shown);
        EXPECT_EQ(clicks.count("item"), cs.fired);
        EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), cs.clicksHeard);
        // The menu must be back in Waiting even after a cancel or a release elsewhere, ready for
        // the next case's touch.
        EXPECT_EQ(radio->getState(), engine::Menu::State::Waiting);
    }
}

TEST_F(RadioMenuTest, TheClickDoesNotDependOnTheMenusSoundSwitch) {
    radio->enableSound(false);
    tap(at(b));
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 1);
}

TEST_F(RadioMenuTest, WithTouchesOffItIgnoresTouchesButFollowsTheOwner) {
    radio->setTouchEnabled(false);
    EXPECT_TRUE(radio->isTouchEnabled());  // still registered with the dispatcher
    tap(at(b));
    EXPECT_EQ(radio->getSelectedRadioItem(), a);
    EXPECT_TRUE(clicks.log.empty());
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 0);
    // The switch stops the player, not code: tag 3 still makes c current.
    radio->setSelectedRadioItemByTag(3);
    EXPECT_EQ(selection(), "001");
    radio->setTouchEnabled(true);
    tap(at(b));
    EXPECT_EQ(radio->getSelectedRadioItem(), b);
}

}  // namespace
