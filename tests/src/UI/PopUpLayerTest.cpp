// The pop-up base: its tree and geometry, the pop-in, touch routing to the controls inside, the
// close paths and the delegate.
#include <string>
#include <vector>

#include "UI/Button.h"
#include "UI/PopUpLayer.h"
#include "UI/Scale9Button.h"
#include "UiTestSupport.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/TouchDispatcher.h"

namespace {

using engine::Point;
using engine::Size;
using engine::testing::tap;
using engine::testing::touchCancel;
using engine::testing::touchDown;
using engine::testing::touchMove;
using engine::testing::touchUp;
using uitest::advance;
using uitest::Clicks;
using uitest::onScreen;
using uitest::runFrames;
using uitest::UiTest;

// A menu that takes every touch it is offered and logs what reaches it.
class RecordingMenu : public engine::Menu {
public:
    // The log is borrowed, not owned, and must outlive the menu. Several menus can share one log,
    // and the name in front of each entry shows who received the touch and in which order.
    static RecordingMenu* create(std::vector<std::string>* log, const std::string& name) {
        auto* menu = new RecordingMenu();
        menu->init();
        menu->log_ = log;
        menu->name_ = name;
        menu->autorelease();
        return menu;
    }
    // The comma operator logs first and then yields true. Every touch is therefore claimed,
    // wherever it lands, and the later phases of that touch follow.
    bool touchBegan(engine::Touch*, engine::Event*) override { return record("began"), true; }
    void touchMoved(engine::Touch*, engine::Event*) override { record("moved"); }
    void touchEnded(engine::Touch*, engine::Event*) override { record("ended"); }
    void touchCancelled(engine::Touch*, engine::Event*) override { record("cancelled"); }

private:
    void record(const std::string& what) { log_->push_back(name_ + " " + what); }
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

// Logs each report with the pop-up's tag and whether the pop-up was still on a parent.
class RecordingDelegate : public PopUpDelegate {
public:
    void closeButtonPressed(PopUpLayer* p) override { record("close", p); }
    void buttonPressed(PopUpLayer* p) override { record("button", p); }
    void button2Pressed(PopUpLayer* p) override { record("button2", p); }
    // Reads the tag and the parent from the pop-up itself, so the pop-up must still be alive when
    // its delegate is called, even if it has already left the scene.
    void record(const std::string& what, PopUpLayer* p) {
        log.push_back(what + " tag " + std::to_string(p->getTag()) + (p->getParent() ? " attached" : " detached"));
        // Runs last, after the entry is stored, because the callback may tear down the pop-up's
        // surroundings. The test for an empty function matters: calling an empty std::function
        // throws.
        if (onClose && what == "close") onClose();
    }
    std::vector<std::string> log;
    std::function<void()> onClose;
};

class PopUpTest : public UiTest {
protected:
    // The standard pop-up with a content layer, shown at `priority` and popped in fully.
    PopUpLayer* shown(PopUpDelegate* delegate, engine::Layer* content, int priority = 100,
                      const char* title = "Title") {
        PopUpLayer* popUp = PopUpLayer::create(delegate, content, title, "OK");
        // An ASSERT can only be used in a function that returns void, so this helper records the
        // failure and returns null. Callers check for null themselves.
        EXPECT_NE(popUp, nullptr);
        if (!popUp) return nullptr;
        popUp->show(scene, priority);
        // The pop-in ends at 0.65 s. Waiting 0.7 s leaves the container at full scale, so
        // positions taken for taps afterwards are the final ones.
        advance(0.7);
        return popUp;
    }
    // An empty content layer holding `menu` at its origin.
    static engine::Layer* contentWith(engine::Menu* menu, engine::Menu* second = nullptr) {
        engine::Layer* content = engine::Layer::create();
        menu->setPosition(Point(0, 0));
        content->addChild(menu);
        // The second menu is added after the first, and the routing tests expect touches to reach
        // them in that order.
        if (second) {
            second->setPosition(Point(0, 0));
            content->addChild(second);
        }
        return content;
    }
    static int childrenAtZ(engine::Node* node, int z) {
        int n = 0;
        // The comparison yields 0 or 1, so adding it up counts the children at that depth. The
        // tests use the depth to tell parts apart: 2 for stars and 3 for titles.
        for (auto* child : *node->getChildren()) n += static_cast<engine::Node*>(child)->getZOrder() == z;
        return n;
    }
};

TEST_F(PopUpTest, TheStandardPopUpTreeAndGeometry) {
    PopUpLayer* popUp = PopUpLayer::create(nullptr, nullptr, "Title", "OK");
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getContentSize(), Size(480, 320));
    EXPECT_EQ(popUp->getOpacity(), 150);
    engine::Sprite* container = popUp->getContainer();
    EXPECT_EQ(container->getPosition(), Point(240, 147));  // 46 % of 320 is 147.2, cut to 147
    auto* box = dynamic_cast<engine::Scale9Sprite*>(container->getChildByTag(PopUpLayer::kBoxTag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getZOrder(), 1);
    // The box takes 0.9 of the window's width and 0.84 of its height: 480 * 0.9 = 432 and 320 *
    // 0.84 = 268.8.
    EXPECT_FLOAT_EQ(box->getPreferredSize().width, 432);
    EXPECT_FLOAT_EQ(box->getPreferredSize().height, 268.8f);
    EXPECT_FLOAT_EQ(popUp->getPopUpPreferredSize().height, 268.8f);

    ASSERT_NE(popUp->getButton(), nullptr);
    EXPECT_EQ(popUp->getButton()->getParent(), popUp->getButtonLayer());
    EXPECT_FLOAT_EQ(popUp->getButton()->getPositionX(), 0);
    // Positions inside the container are measured from the box's centre, so a negative y lies in
    // its lower half. The box's bottom edge is at -134.4.
    EXPECT_FLOAT_EQ(popUp->getButton()->getPositionY(), -94.08f);
    EXPECT_EQ(popUp->getButton()->getPreferredSize(), Size(161, 51));

    // The 40 x 40 close button sits 0.2 of its size inside the box's top-right corner.
    Button* close = popUp->getCloseButton();
    ASSERT_NE(close, nullptr);
    // Half the box's width is 216, and 0.2 of the button's 40 points is 8, which leaves x = 208.
    // In the same way y is 134.4 - 8 = 126.4.
    EXPECT_FLOAT_EQ(close->getPositionX(), 216 - 8);
    EXPECT_FLOAT_EQ(close->getPositionY(), 134.4f - 8);
    EXPECT_EQ(close->getZOrder(), 4);
    EXPECT_EQ(popUp->getButtonLayer()->getZOrder(), 4);
    // Both sit at z-order 4, and among equals the engine goes by order of arrival. The button
    // layer must be added after the close button to be drawn above it.
    EXPECT_GT(popUp->getButtonLayer()->getOrderOfArrival(), close->getOrderOfArrival());
    EXPECT_EQ(childrenAtZ(container, 3), 1);  // the title
    EXPECT_EQ(childrenAtZ(container, 2), 2);  // the stars
}

TEST_F(PopUpTest, TitlePictureWinsAndStarsComeOnlyWithATitle) {
    struct Row {
        const char* name;
        const char* titleImage;
        const char* titleText;
        int titles, stars;
    };
    // With both a picture and a text only one title node is made, not two. The stars depend on
    // there being a title at all: the last row asks for them just like the others and gets none.
    const Row rows[] = {
        {"picture and text", "closeButton.png", "Text", 1, 2},
        {"text only", nullptr, "Text", 1, 2},
        {"neither", nullptr, nullptr, 0, 0},
    };
    for (const Row& row : rows) {
        PopUpLayer* popUp =
            PopUpLayer::create(nullptr, engine::Rect(50, 50, 300, 200), nullptr, 0, nullptr, row.titleImage,
                               row.titleText, 1, nullptr, nullptr, Size(), false, true, 25, true);
        ASSERT_NE(popUp, nullptr) << row.name;
        engine::Sprite* container = popUp->getContainer();
        EXPECT_EQ(childrenAtZ(container, 3), row.titles) << row.name;
        EXPECT_EQ(childrenAtZ(container, 2), row.stars) << row.name;
        EXPECT_EQ(popUp->getButton(), nullptr) << row.name;
        EXPECT_EQ(popUp->getOpacity(), 0) << row.name;
        popUp->setButtonPos(Point(5, 5));  // no button: nothing happens
        if (row.titleImage) {
            // The picture's centre: 0.1 of its own height above the box's upper edge.
            for (auto* child : *container->getChildren()) {
                auto* node = static_cast<engine::Node*>(child);
                if (node->getZOrder() == 3) {
                    // Half of the 200-point box is 100, and 0.1 of the picture's 40 points is 4.
                    // Only the picture row is checked here.
                    EXPECT_FLOAT_EQ(node->getPositionY(), 100 + 4) << row.name;
                }
            }
        }
    }
}

TEST_F(PopUpTest, ShowStoresThePriorityAndPopsIn) {
    PopUpLayer* popUp = PopUpLayer::create(nullptr, nullptr, nullptr, "OK");
    ASSERT_NE(popUp, nullptr);
    popUp->show(scene, 150);
    // One number serves two purposes: it is the z-order in the parent and the base for the touch
    // priority.
    EXPECT_EQ(popUp->getZOrder(), 150);
    EXPECT_EQ(popUp->getPriority(), 150);
    EXPECT_FLOAT_EQ(popUp->getContainer()->getScale(), 0);
    // The touch priority is the menu default of -128 less the pop-up's own 150, which makes -278.
    // Lower values are asked first, so a higher pop-up priority means earlier touches.
    EXPECT_EQ(engine::Director::getInstance()->getTouchDispatcher()->getPriority(popUp), -278);
    const struct {
        double at;
        float scale;
    } steps[] = {{0.15, 1.1f}, {0.30, 0.95f}, {0.45, 1.02f}, {0.65, 1.0f}};
    // The table holds times since show(), while advance() takes a step. Subtracting the time
    // already spent turns 0.15, 0.30, 0.45 and 0.65 into steps of 0.15, 0.15, 0.15 and 0.20.
    double now = 0;
    for (const auto& step : steps) {
        advance(step.at - now);
        now = step.at;
        EXPECT_NEAR(popUp->getContainer()->getScale(), step.scale, 1e-4) << "at " << step.at;
    }
    // The call must change nothing at all: the pop-up stays on the scene it was shown on.
    popUp->show(nullptr, 100);  // a null parent: nothing
    EXPECT_EQ(popUp->getParent(), scene);
}

TEST_F(PopUpTest, ItShieldsTheScreenAndHandsTouchesToEveryAcceptingControl) {
    Clicks below;
    // Two controls lie under the spot that will be tapped, a menu and a button with different
    // touch priorities. The pop-up has to be asked before both of them.
    engine::Menu* screenMenu = engine::Menu::create(uitest::item(below), nullptr);
    screenMenu->setPosition(Point(240, 160));
    scene->addChild(screenMenu);
    Button* screenButton = Button::create("closeButton.png", &below, engine::handler(&Clicks::onItem), 1, false, false,
                                          false, false, false, false, 0, 0);
    screenButton->setPosition(Point(240, 160));
    scene->addChild(screenButton);

    std::vector<std::string> log;
    RecordingMenu* one = RecordingMenu::create(&log, "one");
    RecordingMenu* two = RecordingMenu::create(&log, "two");
    PopUpLayer* popUp = shown(nullptr, contentWith(one, two));
    ASSERT_NE(popUp, nullptr);

    tap(Point(240, 160));
    EXPECT_EQ(below.count("item"), 0);  // neither the -128 menu nor the -129 button
    // The pop-up does not stop at the first control that accepts. Each phase goes to both menus
    // before the next phase begins, in the order in which they were added.
    EXPECT_EQ(log, (std::vector<std::string>{"one began", "two began", "one ended", "two ended"}));
    // The list of controls that accepted a touch exists only while that touch is down. After the
    // release the lookup gives null.
    EXPECT_EQ(popUp->getTouchControls(1), nullptr);

    log.clear();
    // A touch id of its own shows that the accepting controls are kept for each touch separately.
    // Both menus took this one, so its list holds two.
    touchDown(Point(100, 100), 7);
    ASSERT_NE(popUp->getTouchControls(7), nullptr);
    EXPECT_EQ(popUp->getTouchControls(7)->count(), 2u);
    touchMove(Point(110, 100), 7);
    two->setTouchEnabled(false);  // disabled after accepting: nothing more reaches it
    touchMove(Point(120, 100), 7);
    touchUp(Point(120, 100), 7);
    // The enabled state is checked again at every phase. The second menu took the touch and saw
    // one move, but once disabled it gets neither the next move nor the end.
    EXPECT_EQ(log,
              (std::vector<std::string>{"one began", "two began", "one moved", "two moved", "one moved", "one ended"}));

    // A touch on the backdrop with no control under it is still swallowed.
    popUp->cleanupScreen();
    tap(Point(20, 20));
    EXPECT_EQ(below.count("item"), 0);
}

TEST_F(PopUpTest, ACancelReachesEveryControlAndTheNextTouchWorks) {
    Clicks clicks;
    std::vector<std::string> log;
    engine::MenuItem* it = uitest::item(clicks);
    engine::Menu* menu = engine::Menu::create(it, nullptr);
    RecordingMenu* recorder = RecordingMenu::create(&log, "rec");
    PopUpLayer* popUp = shown(nullptr, contentWith(menu, recorder));
    ASSERT_NE(popUp, nullptr);
    // Taken after the pop-in has finished. While the container is still scaling, the item would be
    // at another place on the screen.
    const Point at = onScreen(it);

    touchDown(at);
    // Shows that the engine menu really accepted the touch. Without this the check for the waiting
    // state after the cancel would pass for a menu that was never pressed.
    EXPECT_EQ(menu->getState(), engine::Menu::State::Tracking);
    touchCancel(at);
    EXPECT_EQ(log, (std::vector<std::string>{"rec began", "rec cancelled"}));
    // The menu must be back in its waiting state, as an engine menu refuses new touches while it
    // is tracking one.
    EXPECT_EQ(menu->getState(), engine::Menu::State::Waiting);
    EXPECT_EQ(popUp->getTouchControls(1), nullptr);

    tap(at);
    // Exactly one click proves two things: the cancelled touch fired nothing, and the menu
    // answered the tap that followed.
    EXPECT_EQ(clicks.count("item"), 1);
}

TEST_F(PopUpTest, ASecondPopUpAtAHigherPriorityTakesTheTouches) {
    std::vector<std::string> log;
    // Priorities 100 and 150 give touch priorities of -228 and -278. The upper pop-up is asked
    // first and swallows the touch, so the lower one's menu logs nothing.
    PopUpLayer* lower = shown(nullptr, contentWith(RecordingMenu::create(&log, "lower")), 100);
    PopUpLayer* upper = shown(nullptr, contentWith(RecordingMenu::create(&log, "upper")), 150);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_GT(upper->getZOrder(), lower->getZOrder());
    tap(Point(240, 160));
    EXPECT_EQ(log, (std::vector<std::string>{"upper began", "upper ended"}));
}

TEST_F(PopUpTest, CloseScaleZeroGivesACloseButtonThatNeitherShowsNorAnswers) {
    RecordingDelegate delegate;
    PopUpLayer* popUp = PopUpLayer::create(&delegate, engine::Rect(50, 50, 300, 200), nullptr, nullptr, 0, nullptr,
                                           Size(), true, 25, true);
    ASSERT_NE(popUp, nullptr);
    popUp->show(scene, 100);
    advance(0.7);
    // The button object still exists at scale zero, so callers may use the pointer without a check
    // for null. Only its size is 0 by 0.
    ASSERT_NE(popUp->getCloseButton(), nullptr);
    EXPECT_EQ(popUp->getCloseButton()->getSize(), Size(0, 0));
    tap(onScreen(popUp->getCloseButton()->getMenuItem()));
    // Closing takes less than 0.4 s, so a close started by the tap would have finished by now and
    // removed the pop-up.
    advance(0.5);
    EXPECT_EQ(popUp->getParent(), scene);
    EXPECT_TRUE(delegate.log.empty());
}

TEST_F(PopUpTest, TheClosePaths) {
    struct Row {
        const char* name;
        bool withDelegate;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*act)(PopUpLayer*);
        bool removedAtOnce;
        bool removedAfterAnimation;
        int closeSounds;
        std::vector<std::string> reports;
    };
    // Only the close calls animate and play the sound. With a delegate, either button just reports
    // and leaves the pop-up in place. Without one, the first button removes it at once and in
    // silence, and the second does nothing.
    const Row rows[] = {
        {"close", true, [](PopUpLayer* p) { p->close(); }, false, true, 1, {"close tag 5 detached"}},
        {"close without delegate", true, [](PopUpLayer* p) { p->closeWithoutDelegate(); }, false, true, 1, {}},
        {"close, no delegate", false, [](PopUpLayer* p) { p->close(); }, false, true, 1, {}},
        {"button with delegate",
         true,
         [](PopUpLayer* p) { p->buttonPressed(); },
         false,
         false,
         0,
         {"button tag 5 attached"}},
        {"button, no delegate", false, [](PopUpLayer* p) { p->buttonPressed(); }, true, true, 0, {}},
        {"button 2 with delegate",
         true,
         [](PopUpLayer* p) { p->button2Pressed(); },
         false,
         false,
         0,
         {"button2 tag 5 attached"}},
        {"button 2, no delegate", false, [](PopUpLayer* p) { p->button2Pressed(); }, false, false, 0, {}},
    };
    for (const Row& row : rows) {
        // A new delegate for each row starts with an empty log, so no report from an earlier row
        // can be counted again.
        RecordingDelegate delegate;
        PopUpLayer* popUp = shown(row.withDelegate ? &delegate : nullptr, nullptr);
        ASSERT_NE(popUp, nullptr);
        // Keeps the pop-up alive after its parent drops it, since the checks below go on reading
        // its parent and opacity.
        engine::RefPtr<PopUpLayer> keep(popUp);
        popUp->setTag(5);
        // The result is ignored on purpose: reading the count also resets it. The sounds read
        // further down then belong to this row alone.
        effectsPlayed("Audio/Effects/closePopup");
        row.act(popUp);
        EXPECT_EQ(popUp->getParent() == nullptr, row.removedAtOnce) << row.name;
        // The backdrop goes dark-free at the very start of a close, before the box has finished
        // its animation.
        if (row.closeSounds) {
            EXPECT_EQ(popUp->getOpacity(), 0) << row.name;
        }
        // Selects the rows that close with an animation. The delegate hears of the close only when
        // the pop-up has gone, which is why their report reads "detached".
        if (row.removedAfterAnimation && !row.removedAtOnce) {
            EXPECT_TRUE(delegate.log.empty()) << row.name << ": nothing is reported before the animation ends";
        }
        advance(0.3);
        EXPECT_EQ(popUp->getParent() == nullptr, row.removedAtOnce) << row.name << ": still closing at 0.3 s";
        // Together with the check at 0.3 s this brackets the end of the closing animation: still
        // attached at 0.3 s, gone at 0.4 s.
        advance(0.1);
        EXPECT_EQ(popUp->getParent() == nullptr, row.removedAfterAnimation) << row.name;
        EXPECT_EQ(effectsPlayed("Audio/Effects/closePopup"), row.closeSounds) << row.name;
        // Gives late or repeated reports a further second to show up before the log is compared.
        advance(1);
        EXPECT_EQ(delegate.log, row.reports) << row.name;
        // Some rows leave the pop-up standing. It is taken down here so that the next row begins
        // without it.
        if (popUp->getParent()) popUp->removeFromParent();
    }
}

TEST_F(PopUpTest, TheCloseButtonClosesAndTheDefaultButtonReports) {
    RecordingDelegate delegate;
    PopUpLayer* popUp = shown(&delegate, nullptr);
    ASSERT_NE(popUp, nullptr);
    tap(onScreen(popUp->getButton()));
    // A tag of -1 is the engine's value for a node that was never given one. The pop-up stays up
    // after this report, so the close button can still be tapped.
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"button tag -1 attached"}));
    tap(onScreen(popUp->getCloseButton()->getMenuItem()));
    // The sound belongs to the press and is counted before any time has passed. The delegate's
    // report comes only after the animation.
    EXPECT_EQ(effectsPlayed("Audio/Effects/closePopup"), 1);
    advance(0.5);
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"button tag -1 attached", "close tag -1 detached"}));
}

TEST_F(PopUpTest, AParentThatReleasesThePopUpWhileItCloses) {
    RecordingDelegate delegate;
    engine::Layer* parent = engine::Layer::create();
    scene->addChild(parent);
    PopUpLayer* popUp = PopUpLayer::create(&delegate, nullptr, nullptr, "OK");
    ASSERT_NE(popUp, nullptr);
    popUp->show(parent, 100);
    advance(0.7);
    // Releases the references that create() left in the pool. From here on the objects live only
    // through the node tree, so removing a node can really free it.
    engine::AutoreleasePool::current()->drain();  // the parent holds the last references
    // The owner tears its screen down when told, dropping the parent and the pop-up with it.
    delegate.onClose = [&] { parent->removeFromParent(); };
    // The delegate removes the parent from inside the report, in the middle of the pop-up's own
    // closing step. After the wait below neither pointer may be used, so the checks look only at
    // the delegate and the scene.
    popUp->close();
    advance(0.5);
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"close tag -1 detached"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(PopUpTest, SetButtonReplacesAndBindsTheButton) {
    RecordingDelegate delegate;
    PopUpLayer* popUp = shown(&delegate, nullptr);
    ASSERT_NE(popUp, nullptr);
    // Holds the first button past its replacement, so that its missing parent can be checked.
    engine::RefPtr<Scale9Button> old(popUp->getButton());
    // Created with no target and no handler. The pop-up binds its own when it takes the button,
    // which is what makes the taps below reach the delegate.
    GreyButton* grey = GreyButton::create("Other", 17, Size(100, 45), nullptr, nullptr);
    grey->setPosition(Point(0, 0));
    popUp->setButton(grey);
    // A null button is ignored. The grey one stays in place and keeps working.
    popUp->setButton(nullptr);
    EXPECT_EQ(popUp->getButton(), grey);
    EXPECT_EQ(old->getParent(), nullptr);
    PinkButton* pink = PinkButton::create("Two", 17, Size(100, 45), nullptr, nullptr);
    // The buttons are 45 high and their centres 60 apart, so they do not overlap and each tap can
    // hit only one.
    pink->setPosition(Point(0, -60));
    popUp->setButton2(pink);
    tap(onScreen(grey));
    tap(onScreen(pink));
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"button tag -1 attached", "button2 tag -1 attached"}));
}

TEST_F(PopUpTest, PlacementHelpers) {
    PopUpLayer* popUp = PopUpLayer::create(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(popUp, nullptr);
    popUp->setPositionPercentage(Point(25, 50));
    // The percentages refer to the window: 25 % of 480 is 120 and 50 % of 320 is 160.
    EXPECT_EQ(popUp->getContainer()->getPosition(), Point(120, 160));
    EXPECT_EQ(popUp->getPositionPercentage(), Point(25, 50));
    // The result is the offset from the container's position: 130 - 120 = 10 and 150 - 160 = -10.
    EXPECT_EQ(popUp->convertPointRelativeToPopUp(Point(130, 150)), Point(10, -10));

    engine::Node* root = engine::Node::create();
    engine::Node* a = engine::Node::create();
    engine::Node* b = engine::Node::create();
    engine::Node* a1 = engine::Node::create();
    root->addChild(a);
    root->addChild(b);
    a->addChild(a1);
    engine::Array* all = PopUpLayer::getAllChildren(root);
    ASSERT_EQ(all->count(), 3u);
    // The walk goes level by level: both children of the root come before the grandchild, even
    // though that hangs under the first of them. The root itself is not in the list.
    EXPECT_EQ(all->objectAtIndex(0), a);
    EXPECT_EQ(all->objectAtIndex(1), b);
    EXPECT_EQ(all->objectAtIndex(2), a1);
}

// The box is essential, so a missing image for it fails the whole creation. The title is optional,
// and the pop-up is still made without it.
TEST_F(PopUpTest, MissingBoxArtFailsTheCreation) {
    EXPECT_EQ(PopUpLayer::create(nullptr, engine::Rect(50, 50, 300, 200), "Images/Common/noSuchBox.png", 10, nullptr,
                                 nullptr, nullptr, 1, nullptr, nullptr, Size(), true, false, 25, true),
              nullptr);
    // A missing title picture is left out, with its stars.
    PopUpLayer* popUp =
        PopUpLayer::create(nullptr, engine::Rect(50, 50, 300, 200), nullptr, 0, nullptr, "noSuchTitle.png", nullptr, 1,
                           nullptr, nullptr, Size(), true, true, 25, true);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(childrenAtZ(popUp->getContainer(), 2), 0);
}

}  // namespace
