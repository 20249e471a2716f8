// The render texture's records, the gl and draw recorders, menus and menu items.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "WidgetTest.h"
#include "engine/ClickSound.h"
#include "engine/Draw.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

namespace {

using namespace engine;
using engine::testing::tap;
using engine::testing::touchDown;
using engine::testing::touchMove;
using engine::testing::touchUp;

using RenderTextureTest = WidgetTest;

// One label is drawn 24 times around a small circle, the way a text outline is made. Each visit
// must store the look the label had at that moment, since the same node is moved between visits.
TEST_F(RenderTextureTest, VisitsBetweenBeginAndEndAreRecordedWithTheirLook) {
    Label* label = Label::create("Hi", "Arial", 24);
    label->setRotation(30);
    scene->addChild(label);
    RenderTexture* rt = RenderTexture::create(40, 50);
    ASSERT_NE(nullptr, rt);
    EXPECT_EQ(Size(40, 50), rt->getSprite()->getContentSize());
    EXPECT_TRUE(rt->getSprite()->isFlipY());

    label->setColor(Color3B::WHITE);
    label->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE});
    // Taking the log also empties it, so the later check for an empty log covers just what happens
    // from here on.
    gl::takeFrameDrawLog();
    rt->begin();
    // The equation is set once, before the visits, and has to show up in the entries of the visits
    // that follow.
    gl::blendEquation(GL_FUNC_ADD);
    const float size = 2;
    // From 0 to 345 in steps of 15 degrees makes 24 visits, so visit i stands at i * 15 degrees.
    for (int a = 0; a < 360; a += 15) {
        const float r = a * 3.14159265f / 180;
        // Sine goes to x and cosine to y, so angle 0 is straight up at (20, 27) and the turn runs
        // clockwise to (22, 25) at 90 degrees.
        label->setPosition(Point(20 + size * std::sin(r), 25 + size * std::cos(r)));
        label->visit();
    }
    rt->end();
    const std::vector<DrawEntry> visits = rt->getVisits();
    ASSERT_EQ(24u, visits.size());
    EXPECT_EQ(label, visits[0].node);
    // Exact comparison works here because sin(0) and cos(0) are exact; the later angles carry
    // rounding from the short value of pi.
    EXPECT_EQ(Point(20, 27), visits[0].position);
    EXPECT_NEAR(22, visits[6].position.x, 1e-4);  // 90 degrees
    EXPECT_FLOAT_EQ(30, visits[3].rotation);
    EXPECT_EQ(Color3B::WHITE, visits[5].color);
    EXPECT_EQ((BlendFunc{GL_SRC_ALPHA, GL_ONE}), visits[5].blend);
    EXPECT_EQ(GL_FUNC_ADD, visits[5].blendEquation);
    // Nothing leaked into the frame's log, and later visits are not recorded.
    EXPECT_TRUE(gl::takeFrameDrawLog().empty());
    label->visit();
    EXPECT_EQ(24u, rt->getVisits().size());

    // Beginning again with a clear drops the 24 earlier records, even though nothing is visited
    // this time.
    rt->beginWithClear(0, 0, 0, 0);
    rt->end();
    EXPECT_TRUE(rt->getVisits().empty());
    EXPECT_EQ(nullptr, RenderTexture::create(0, 10));
}

// The same recorder serves two logs, and begin and end switch between them: the blend and the
// rectangle go to the texture, the two scissor calls after end go to the frame.
TEST_F(RenderTextureTest, DrawingCallsGoToTheCurrentTargetOrTheFrameLog) {
    // Leftovers from setting up the window would otherwise shift the indexes checked in the frame
    // log.
    gl::takeFrameDrawLog();
    RenderTexture* rt = RenderTexture::create(10, 10);
    rt->begin();
    gl::blendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    draw::solidRect(Point(1, 2), Point(3, 4), Color4F(1, 1, 1, 1));
    rt->end();
    gl::enableScissor(1, 2, 3, 4);
    gl::disableScissor();

    const auto& log = rt->getDrawLog();
    // An assertion that stops the test, because the lines below index into the log.
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ(DrawEntry::Kind::BlendFunc, log[0].kind);
    EXPECT_EQ((BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}), log[0].blend);
    EXPECT_EQ(DrawEntry::Kind::SolidRect, log[1].kind);
    EXPECT_EQ(Point(3, 4), log[1].destination);
    const auto frame = gl::takeFrameDrawLog();
    ASSERT_EQ(2u, frame.size());
    EXPECT_EQ(Rect(1, 2, 3, 4), frame[0].rect);
    EXPECT_EQ(DrawEntry::Kind::DisableScissor, frame[1].kind);
}

// --- Menus ---

struct Clicks : Object {
    std::vector<std::string> log;
    // The cast relies on the sender being a node, which holds for the menu items that call this.
    // The tag tells the items apart, so item 2 logs "pressed 2".
    void pressed(Object* sender) { log.push_back("pressed " + std::to_string(static_cast<Node*>(sender)->getTag())); }
};

// Fixture with a menu of two items, a log of their callbacks and a counter in place of real click
// sounds. A test calls makeMenu itself, so tests that need another menu can start from an empty
// scene.
class MenuTest : public WidgetTest {
public:
    void SetUp() override {
        WidgetTest::SetUp();
        // The new object starts with one reference, which belongs to the fixture and is given back
        // in TearDown.
        clicks = new Clicks();
        ClickSound::setPlayer([this] { ++sounds; });
    }
    void TearDown() override {
        // The installed player captures this fixture, so it has to go before the fixture does; a
        // later click would otherwise write to a dead counter.
        ClickSound::setPlayer(nullptr);
        clicks->release();
        WidgetTest::TearDown();
    }
    // Two 37 x 21 items side by side: item 1 centred at window (140, 100), item 2 at (240, 100).
    Menu* makeMenu() {
        a = MenuItemImage::create("tiny.png", "photo.jpg", clicks, handler(&Clicks::pressed));
        b = MenuItemImage::create("tiny.png", "", clicks, handler(&Clicks::pressed));
        a->setTag(1);
        b->setTag(2);
        // The argument list has no count, so the closing nullptr marks its end.
        Menu* menu = Menu::create(a, b, nullptr);
        // A menu starts at the window's centre, (240, 160). Moving it to the origin makes the item
        // positions below equal to window positions.
        menu->setPosition(Point(0, 0));
        a->setPosition(Point(140, 100));
        b->setPosition(Point(240, 100));
        scene->addChild(menu);
        return menu;
    }

    Clicks* clicks = nullptr;
    // Counts calls of the installed player; swapping the player for null stops the count.
    int sounds = 0;
    // Both items belong to the menu, not to the fixture. Each makeMenu call points these at new
    // items, so a pointer kept from an earlier menu may be stale.
    MenuItemImage* a = nullptr;
    MenuItemImage* b = nullptr;
};

TEST_F(MenuTest, DefaultPlacementAndPriority) {
    Menu* menu = Menu::create();
    scene->addChild(menu);
    EXPECT_EQ(Point(240, 160), menu->getPosition());
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(Size(480, 320), menu->getContentSize());
    // A priority can be looked up because adding the menu to the running scene registered it with
    // the dispatcher.
    EXPECT_EQ(Menu::kHandlerPriority, Director::getInstance()->getTouchDispatcher()->getPriority(menu));
    EXPECT_TRUE(menu->soundEnabled());
}

TEST_F(MenuTest, TouchBeganRefusals) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so the menu and the fixture are passed in; the fixture
        // gives access to item a.
        std::function<void(Menu*, MenuTest*)> arrange;
        // Item 1 is 37 x 21 around (140, 100), so it covers x 121.5 to 158.5 and y 89.5 to 110.5.
        // The edge case touches the corner (158.5, 110.5), which still counts as inside. Item 2
        // starts at x 221.5, which leaves 190 in the gap.
        Point at;
        bool claimed;
    } cases[] = {
        {"an item", [](Menu*, MenuTest*) {}, Point(140, 100), true},
        {"the item's edge", [](Menu*, MenuTest*) {}, Point(140 + 18.5f, 100 + 10.5f), true},
        {"between items", [](Menu*, MenuTest*) {}, Point(190, 100), false},
        {"menu disabled", [](Menu* m, MenuTest*) { m->setEnabled(false); }, Point(140, 100), false},
        {"item disabled", [](Menu*, MenuTest* t) { t->a->setEnabled(false); }, Point(140, 100), false},
        {"item hidden", [](Menu*, MenuTest* t) { t->a->setVisible(false); }, Point(140, 100), false},
        {"ancestor hidden",
         [](Menu* m, MenuTest*) {
             Node* holder = Node::create();
             // Leaving the scene drops the scene's reference, so one is held until the holder has
             // taken its own.
             m->retain();
             m->removeFromParentAndCleanup(false);
             holder->addChild(m);
             m->release();
             holder->setVisible(false);
             Director::getInstance()->getRunningScene()->addChild(holder);
         },
         Point(140, 100), false},
        {"item scaled to zero", [](Menu*, MenuTest* t) { t->a->setScale(0); }, Point(140, 100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the menu, or the hidden holder, of the case before.
        scene->removeAllChildren();
        Menu* menu = makeMenu();
        c.arrange(menu, this);
        Touch* touch = Touch::create(7, c.at);
        // The handler is called directly instead of through the dispatcher, so that its return
        // value, the claim on the touch, can be seen.
        EXPECT_EQ(c.claimed, menu->touchBegan(touch, nullptr));
        EXPECT_EQ(c.claimed ? Menu::State::Tracking : Menu::State::Waiting, menu->getState());
        EXPECT_EQ(c.claimed, a->isSelected());
        if (c.claimed) {
            // A second touch while tracking is refused.
            EXPECT_FALSE(menu->touchBegan(Touch::create(8, c.at), nullptr));
            // Ends the tracking without activating the item, before the next round empties the
            // scene.
            menu->touchCancelled(touch, nullptr);
        }
    }
}

// The item under the finger at release is the one that fires, not the item first pressed.
TEST_F(MenuTest, TheSelectionFollowsTheFingerAndTheReleaseActivates) {
    makeMenu();
    touchDown(Point(140, 100));
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(1, sounds);
    touchMove(Point(190, 100));  // off both items
    EXPECT_FALSE(a->isSelected());
    touchMove(Point(240, 100));  // onto item 2
    EXPECT_TRUE(b->isSelected());
    touchUp(Point(240, 100));
    EXPECT_FALSE(b->isSelected());
    // Item 1 was pressed first but had lost the selection, so it logs nothing.
    EXPECT_EQ(std::vector<std::string>{"pressed 2"}, clicks->log);

    // Down on one item and up off every item: nothing fires.
    touchDown(Point(140, 100), 2);
    touchMove(Point(300, 300), 2);
    touchUp(Point(300, 300), 2);
    EXPECT_EQ(1u, clicks->log.size());
    // One sound for each of the two presses. Sliding onto item 2 and releasing there added none.
    EXPECT_EQ(2, sounds);
}

TEST_F(MenuTest, SelectedImagesAndTheSoundSwitch) {
    Menu* menu = makeMenu();
    EXPECT_TRUE(a->getNormalImage()->isVisible());
    touchDown(Point(140, 100));
    EXPECT_FALSE(a->getNormalImage()->isVisible());
    EXPECT_TRUE(a->getSelectedImage()->isVisible());
    touchUp(Point(140, 100));
    EXPECT_TRUE(a->getNormalImage()->isVisible());
    // The selected picture is 45 x 29, but showing it must not change the item's size, or the
    // touch area would alter with a press.
    EXPECT_EQ(Size(37, 21), a->getContentSize());

    menu->enableSound(false);
    tap(Point(240, 100));
    // Still the single sound from the first press: the switch mutes the click while the callback
    // goes on working, as the log below shows.
    EXPECT_EQ(1, sounds);
    EXPECT_EQ((std::vector<std::string>{"pressed 1", "pressed 2"}), clicks->log);
    ClickSound::setPlayer(nullptr);
    menu->enableSound(true);
    tap(Point(240, 100));  // no player installed: silent, still works
    EXPECT_EQ(3u, clicks->log.size());
}

TEST_F(MenuTest, AnItemRemovedWhileTrackedIsForgotten) {
    Menu* menu = makeMenu();
    touchDown(Point(140, 100));
    // The menu must drop its pointer to the tracked item along with the child, since the release
    // of the same finger is still to come.
    menu->removeChild(a);
    EXPECT_EQ(Menu::State::Waiting, menu->getState());
    EXPECT_EQ(nullptr, menu->getSelectedItem());
    // This touch began on an item that is gone; with no selection left, there is nothing to
    // activate.
    touchUp(Point(140, 100));
    EXPECT_TRUE(clicks->log.empty());
}

// The callback reads the index from its sender, so the order inside activate shows: starting at 0,
// three activations report 1, 0, 1. Calling back first would give 0, 1, 0.
TEST_F(MenuTest, ToggleAdvancesBeforeCallingBack) {
    struct Seen : Object {
        std::vector<unsigned> indexes;
        void toggled(Object* sender) { indexes.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); }
    };
    Seen* seen = new Seen();
    MenuItem* on = MenuItemImage::create("tiny.png", "");
    MenuItem* off = MenuItemImage::create("photo.jpg", "");
    MenuItemToggle* toggle = MenuItemToggle::createWithTarget(seen, handler(&Seen::toggled), on, off, nullptr);
    ASSERT_NE(nullptr, toggle);
    EXPECT_EQ(on, toggle->selectedItem());
    EXPECT_EQ(Size(37, 21), toggle->getContentSize());
    toggle->activate();
    toggle->activate();
    toggle->activate();
    EXPECT_EQ((std::vector<unsigned>{1, 0, 1}), seen->indexes);
    EXPECT_EQ(off, toggle->selectedItem());
    // The shown choice is the toggle's child and the other one has no parent; the toggle takes
    // over the shown item's size, here 45 x 29 instead of 37 x 21.
    EXPECT_EQ(off->getParent(), toggle);
    EXPECT_EQ(nullptr, on->getParent());
    EXPECT_EQ(Size(45, 29), toggle->getContentSize());
    toggle->setEnabled(false);
    toggle->activate();
    // A disabled toggle neither advances nor calls back, even when activated by code instead of by
    // touch.
    EXPECT_EQ(3u, seen->indexes.size());
    seen->release();
}

TEST_F(MenuTest, LabelItemsAndAlignment) {
    MenuItemLabel* item = MenuItemLabel::create(Label::create("Hi", "Arial", 24), clicks, handler(&Clicks::pressed));
    ASSERT_NE(nullptr, item);
    EXPECT_NEAR(20.4f, item->getContentSize().width, 1e-4);
    item->setString("Mw");
    // Both strings have two characters, yet the width doubles from 20.4 to 40.8: it depends on
    // which letters are shown, and the item resizes with its label.
    EXPECT_NEAR(40.8f, item->getContentSize().width, 1e-4);
    item->setEnabled(false);
    // Disabling greys the label itself, and enabling has to bring back the colour it had before.
    EXPECT_EQ(Color3B(126, 126, 126), static_cast<Label*>(item->getLabel())->getColor());
    item->setEnabled(true);
    EXPECT_EQ(Color3B::WHITE, static_cast<Label*>(item->getLabel())->getColor());

    Menu* menu = makeMenu();
    menu->alignItemsHorizontallyWithPadding(6);
    // The row is 37 + 6 + 37 = 80 wide and centred on the menu's origin, so it starts at -40 and
    // the item centres lie at -21.5 and 21.5.
    EXPECT_FLOAT_EQ(-(37 + 6) / 2.0f, a->getPositionX());
    EXPECT_FLOAT_EQ((37 + 6) / 2.0f, b->getPositionX());
}

}  // namespace
