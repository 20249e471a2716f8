// The busy notice: its layout, letter wave, delay and scale-out, and the shared notice's queue.
#include <string>
#include <vector>

#include "HiddenFrame.h"
#include "UI/HudLabel.h"
#include "UI/PopUpLayer.h"
#include "UiTestSupport.h"
#include "engine/BitmapLabel.h"
#include "engine/Menu.h"
#include "engine/TouchDispatcher.h"

namespace {

using engine::Point;
using engine::Size;
using engine::testing::tap;
using uitest::advance;
using uitest::Clicks;
using uitest::onScreen;
using uitest::runFrames;
using uitest::UiTest;

// The shared notice is reached through static calls, so its state would outlive a test. The
// fixture drops it on both sides of each test and gives each test three empty layers on the scene,
// which serve as the places a notice can be shown on.
class NoticeTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Starts the test with no notice and an empty queue. A tag still shown or queued from
        // earlier would change how the first show is handled.
        HudLabel::purgeSharedLabel();
        for (auto& layer : layers) {
            layer = engine::Layer::create();
            scene->addChild(layer);
        }
    }
    void TearDown() override {
        // The notice goes before the base fixture is torn down, while the scene and layers it may
        // hang on are still in place.
        HudLabel::purgeSharedLabel();
        UiTest::TearDown();
    }
    // The index of the layer the shared notice is on, or -1.
    int sharedLayer() const {
        // May be null when the notice could not be built, hence the check in the loop. The result
        // -1 therefore covers three cases: no notice, a notice without a parent, and a notice on
        // some node other than the three layers.
        HudLabel* notice = HudLabel::sharedLabel();
        for (int i = 0; i < 3; ++i)
            if (notice && notice->getParent() == layers[i]) return i;
        return -1;
    }
    // Held here too: a layer that leaves the screen in a step is still looked at afterwards.
    engine::RefPtr<engine::Layer> layers[3];
};

TEST_F(NoticeTest, TheHostessAndTheTextSitInTheHolderAtTheCentre) {
    HudLabel* notice = HudLabel::create("Loading∙∙∙");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getHolder()->getPosition(), Point(240, 160));
    const Size hostess = notice->getHostess()->getContentSize();
    const float textWidth = notice->getLabel()->getContentSize().width;
    EXPECT_EQ(notice->getHostess()->getAnchorPoint(), Point(0, 0.5f));
    // Hostess and text are centred as one block, with the text counted at 0.8 of its width
    // although it is drawn at 0.75. With a hostess 100 wide and a text 50 wide, x is -(100 + 40) /
    // 2 = -70. The left-edge anchor makes x the start of the block.
    EXPECT_EQ(notice->getHostess()->getPosition(), Point(-(hostess.width + 0.8f * textWidth) / 2, 20));
    EXPECT_EQ(notice->getLabel()->getParent(), notice->getHostess());
    // The text is a child of the hostess, so this position is measured from the hostess's own
    // corner and follows her when she is moved.
    EXPECT_EQ(notice->getLabel()->getPosition(), Point(0.8f * hostess.width, 0.2f * hostess.height));
    EXPECT_FLOAT_EQ(notice->getLabel()->getScale(), 0.75f);
    EXPECT_EQ(notice->getString(), "Loading∙∙∙");

    // A new text places the hostess anew and sets the holder back to full size.
    notice->getHolder()->setScale(0);
    notice->setString("Finding you a seat∙∙∙");
    EXPECT_FLOAT_EQ(notice->getHolder()->getScale(), 1);
    const float wider = notice->getLabel()->getContentSize().width;
    EXPECT_GT(wider, textWidth);
    // The hostess keeps her width, so the longer text alone moves her further left: half of 0.8
    // times the added width.
    EXPECT_FLOAT_EQ(notice->getHostess()->getPositionX(), -(hostess.width + 0.8f * wider) / 2);
    EXPECT_EQ(HudLabel::create(nullptr), nullptr);
}

TEST_F(NoticeTest, TheLettersBounceOneAfterAnother) {
    HudLabel* notice = HudLabel::create("abc");
    ASSERT_NE(notice, nullptr);
    notice->show(layers[0], 0, true, 50);
    engine::Array* glyphs = notice->getLabel()->getChildren();
    ASSERT_EQ(glyphs->count(), 3u);
    // The array hands out plain engine objects, so each glyph is cast to a node before its
    // vertical scale can be read. Index 0 is the first letter.
    auto height = [&](unsigned k) { return static_cast<engine::Node*>(glyphs->objectAtIndex(k))->getScaleY(); };
    advance(0.1);
    // A letter takes 0.1 s to stretch to 1.3 and 0.1 s to return, and the next one starts 0.1 s
    // later. At 0.1 s the first is at its peak while the second is about to start; at 0.2 s the
    // second is at its peak and the first is back at 1.
    EXPECT_NEAR(height(0), 1.3f, 1e-4);
    EXPECT_NEAR(height(1), 1.0f, 1e-4);
    advance(0.1);
    EXPECT_NEAR(height(0), 1.0f, 1e-4);
    EXPECT_NEAR(height(1), 1.3f, 1e-4);
    // Glyph 0 rests 0.3 + 0.1 x 3 s, then bounces again: up at 0.2 + 0.6 + 0.1 s.
    advance(0.7);
    EXPECT_NEAR(height(0), 1.3f, 1e-4);
}

TEST_F(NoticeTest, ShowAtZOrderBlocksTouchesBelowButNotAPopUpAbove) {
    Clicks below;
    engine::Menu* menu = engine::Menu::create(uitest::item(below), nullptr);
    menu->setPosition(Point(240, 160));
    scene->addChild(menu);
    HudLabel::showGlobalLabelByTag("Connecting∙∙∙", layers[0], 1, 0, 100);
    runFrames(1);
    HudLabel* notice = HudLabel::sharedLabel();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getZOrder(), 100);
    EXPECT_EQ(engine::Director::getInstance()->getTouchDispatcher()->getPriority(notice), -228);
    // This tap lands where the menu was placed, so the notice has to take it before the menu does.
    // The second tap, near the corner, goes through the same path away from the notice's centre.
    tap(Point(240, 160));
    tap(Point(10, 10));
    EXPECT_EQ(below.count("item"), 0);

    Clicks above;
    engine::MenuItem* item = uitest::item(above);
    engine::Menu* popUpMenu = engine::Menu::create(item, nullptr);
    popUpMenu->setPosition(Point(0, 0));
    engine::Layer* content = engine::Layer::create();
    content->addChild(popUpMenu);
    PopUpLayer* popUp = PopUpLayer::create(nullptr, content, nullptr, nullptr);
    ASSERT_NE(popUp, nullptr);
    // The pop-up is shown after the notice and with the high priority, which lets its menu receive
    // touches while the notice is still up and still blocking the menu underneath.
    popUp->show(scene, PopUpLayer::kPopUpPriorityHigh);
    advance(0.7);
    // The item's place is worked out only now, 0.7 s after the show, because the item sits inside
    // the pop-up's content and its own coordinates are not screen coordinates.
    tap(onScreen(item));
    EXPECT_EQ(above.count("item"), 1);
    // Checked again after the second round: the tap meant for the pop-up must not fall through to
    // the lower menu either.
    EXPECT_EQ(below.count("item"), 0);
}

TEST_F(NoticeTest, TheTextShowsAfterTheDelay) {
    HudLabel::showGlobalLabelByTag("Loading∙∙∙", layers[0], 1, 0.5f, 50);
    HudLabel* notice = HudLabel::sharedLabel();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->getLabel()->isVisible());
    // The two looks bracket the 0.5 s delay: at 0.45 s the text is still hidden, at 0.55 s it is
    // visible. The margin of 0.05 s on each side keeps frame rounding from deciding the result.
    advance(0.45);
    EXPECT_FALSE(notice->getLabel()->isVisible());
    advance(0.1);
    EXPECT_TRUE(notice->getLabel()->isVisible());
}

TEST_F(NoticeTest, TheScaleOutThenAReShowAtFullSize) {
    HudLabel::showGlobalLabelByTag("Connecting∙∙∙", layers[0], 1, 0, 50);
    HudLabel* notice = HudLabel::sharedLabel();
    ASSERT_NE(notice, nullptr);
    HudLabel::hideGlobalLabelByTag(1, false);
    // The shared notice counts as hidden as soon as the hide is called, although it stays on its
    // layer until the scale-out ends. Code that needs to know whether it is still on screen has to
    // look at the parent.
    EXPECT_FALSE(HudLabel::isGlobalLabelShowing());
    EXPECT_EQ(notice->getParent(), layers[0]);
    advance(0.1);
    // The scale-out has two halves of 0.1 s: the holder first grows to 1.2, then shrinks to 0.
    EXPECT_NEAR(notice->getHolder()->getScale(), 1.2f, 1e-4);
    advance(0.1);
    EXPECT_NEAR(notice->getHolder()->getScale(), 0, 1e-4);
    // The removal from the layer comes after the shrinking, so one more frame runs before the
    // parent is checked.
    runFrames(1);
    EXPECT_EQ(notice->getParent(), nullptr);

    HudLabel::showGlobalLabelByTag("Loading∙∙∙", layers[1], 2, 0, 50);
    // The pointer taken before the hide is still the shared notice: it is detached and used again,
    // not built anew for the second request.
    EXPECT_EQ(notice->getParent(), layers[1]);
    EXPECT_FLOAT_EQ(notice->getHolder()->getScale(), 1);
    EXPECT_EQ(HudLabel::getGlobalLabelString(), "Loading∙∙∙");

    // A show in the middle of a scale-out stops it.
    HudLabel::hideGlobalLabelByTag(2, false);
    // Stops halfway, at the 1.2 peak, with the notice still on its old layer. The next show must
    // both move it and cancel the rest of the scale-out.
    advance(0.1);
    HudLabel::showGlobalLabelByTag("Again", layers[2], 3, 0, 50);
    // Half a second is well past the 0.1 s the old scale-out had left. Had it kept running, the
    // holder would now be at 0 and the notice off the new layer.
    advance(0.5);
    EXPECT_EQ(notice->getParent(), layers[2]);
    EXPECT_FLOAT_EQ(notice->getHolder()->getScale(), 1);
}

// One step of the shared notice and what shows after it.
struct Step {
    enum Op { Show, Hide, LeaveScreen } op;
    // Also picks the text through textOf, so for a Show it must be 1, 2 or 3. LeaveScreen does not
    // read it and its row carries 0.
    long tag;
    int layer;  // for Show: the layer; for LeaveScreen: the layer that is removed
    // After the step:
    bool showing;
    // Null when no notice is expected. The text, z-order and visibility checks are then skipped,
    // and the zOrder in that row is not looked at.
    const char* text;
    int onLayer;
    int zOrder;
    // Counts waiting requests only. The one being shown is not included, so a first show leaves it
    // at 0.
    unsigned queued;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

const char* textOf(long tag) {
    // The tag is the index, with an empty entry at 0 because tags start at 1. There is no bounds
    // check, so a new tag needs a new entry here.
    static const char* const texts[] = {"", "Connecting∙∙∙", "Loading∙∙∙", "Finding you a seat∙∙∙"};
    return texts[tag];
}

TEST_F(NoticeTest, TheSharedNoticeQueue) {
    constexpr long A = 1, B = 2, C = 3;
    // To read a row: {Hide, A, 0, true, "Loading∙∙∙", 1, 11, 1} hides A, after which B's text
    // shows on layer 1 at z-order 10 + 1 = 11, with C still queued. In the duplicates scenario the
    // first request for a tag wins: B is asked for on layer 1, then on 2, and appears on 1. A
    // layer leaving the screen does not shorten the queue at once; its entry is dropped when its
    // turn comes.
    const Scenario scenarios[] = {
        {"A, B and C in turn",
         {{Step::Show, A, 0, true, "Connecting∙∙∙", 0, 10, 0},
          {Step::Show, B, 1, true, "Connecting∙∙∙", 0, 10, 1},
          {Step::Show, C, 2, true, "Connecting∙∙∙", 0, 10, 2},
          {Step::Hide, A, 0, true, "Loading∙∙∙", 1, 11, 1},
          {Step::Hide, B, 0, true, "Finding you a seat∙∙∙", 2, 12, 0},
          {Step::Hide, C, 0, false, nullptr, -1, 0, 0}}},
        {"hide B first",
         {{Step::Show, A, 0, true, "Connecting∙∙∙", 0, 10, 0},
          {Step::Show, B, 1, true, "Connecting∙∙∙", 0, 10, 1},
          {Step::Hide, B, 0, true, "Connecting∙∙∙", 0, 10, 0},
          {Step::Hide, A, 0, false, nullptr, -1, 0, 0}}},
        {"duplicates",
         {{Step::Show, A, 0, true, "Connecting∙∙∙", 0, 10, 0},
          {Step::Show, A, 1, true, "Connecting∙∙∙", 0, 10, 0},
          {Step::Show, B, 1, true, "Connecting∙∙∙", 0, 10, 1},
          {Step::Show, B, 2, true, "Connecting∙∙∙", 0, 10, 1},
          {Step::Hide, A, 0, true, "Loading∙∙∙", 1, 11, 0},
          {Step::Hide, B, 0, false, nullptr, -1, 0, 0}}},
        {"a hide for a tag neither shown nor queued",
         {{Step::Show, A, 0, true, "Connecting∙∙∙", 0, 10, 0},
          {Step::Hide, C, 0, true, "Connecting∙∙∙", 0, 10, 0},
          {Step::Hide, A, 0, false, nullptr, -1, 0, 0},
          {Step::Hide, A, 0, false, nullptr, -1, 0, 0}}},
        {"a queued layer that left the screen is skipped",
         {{Step::Show, A, 0, true, "Connecting∙∙∙", 0, 10, 0},
          {Step::Show, B, 1, true, "Connecting∙∙∙", 0, 10, 1},
          {Step::Show, C, 2, true, "Connecting∙∙∙", 0, 10, 2},
          {Step::LeaveScreen, 0, 1, true, "Connecting∙∙∙", 0, 10, 2},
          {Step::Hide, A, 0, true, "Finding you a seat∙∙∙", 2, 12, 0},
          {Step::Hide, C, 0, false, nullptr, -1, 0, 0}}},
        {"the only queued layer left the screen: the notice hides and does not hold later requests",
         {{Step::Show, A, 0, true, "Connecting∙∙∙", 0, 10, 0},
          {Step::Show, B, 1, true, "Connecting∙∙∙", 0, 10, 1},
          {Step::LeaveScreen, 0, 1, true, "Connecting∙∙∙", 0, 10, 1},
          {Step::Hide, A, 0, false, nullptr, -1, 0, 0},
          {Step::Show, C, 2, true, "Finding you a seat∙∙∙", 2, 12, 0}}},
    };
    for (const Scenario& scenario : scenarios) {
        // The scenarios share one test body, so the reset done by SetUp has to be repeated here.
        // Otherwise tags left showing, as C is at the end of the last scenario, would leak into
        // the next.
        HudLabel::purgeSharedLabel();
        for (auto& layer : layers) {
            // A layer that a LeaveScreen step took away has no parent any more, so only those
            // still on the scene are removed.
            if (layer->getParent()) layer->removeFromParent();
            layer = engine::Layer::create();
            scene->addChild(layer);
        }
        int n = 0;
        for (const Step& step : scenario.steps) {
            const std::string where = std::string(scenario.name) + ", step " + std::to_string(++n);
            switch (step.op) {
                case Step::Show:
                    // A delay of 0 makes the text visible from the start, and the z-order of 10
                    // plus the layer index shows that a queued request keeps its own z-order until
                    // it is shown.
                    HudLabel::showGlobalLabelByTag(textOf(step.tag), layers[step.layer], step.tag, 0, 10 + step.layer);
                    break;
                case Step::Hide:
                    // Hides at once, so the next request is already up after the single frame
                    // below instead of after a scale-out of 0.2 s.
                    HudLabel::hideGlobalLabelByTag(step.tag, true);
                    break;
                case Step::LeaveScreen:
                    // The array still holds the layer, so it is off the scene but not destroyed.
                    // The queue must skip it because it is off the screen, not because the object
                    // has gone.
                    layers[step.layer]->removeFromParent();
                    break;
            }
            runFrames(1);
            EXPECT_EQ(HudLabel::isGlobalLabelShowing(), step.showing) << where;
            EXPECT_EQ(sharedLayer(), step.onLayer) << where;
            EXPECT_EQ(HudLabel::getGlobalQueueCount(), step.queued) << where;
            if (step.text) {
                EXPECT_EQ(HudLabel::getGlobalLabelString(), step.text) << where;
                EXPECT_EQ(HudLabel::sharedLabel()->getZOrder(), step.zOrder) << where;
                // A notice that follows another shows at once, with its text visible.
                EXPECT_TRUE(HudLabel::sharedLabel()->getLabel()->isVisible()) << where;
            }
        }
    }
}

TEST_F(NoticeTest, NullTextOrLayerIsIgnored) {
    HudLabel::showGlobalLabelByTag(nullptr, layers[0], 1, 0, 50);
    // The text is valid here and only the layer is null, so each argument is tested by itself.
    // Neither call may leave a notice showing.
    HudLabel::showGlobalLabelByTag("Loading∙∙∙", nullptr, 1, 0, 50);
    EXPECT_FALSE(HudLabel::isGlobalLabelShowing());
}

TEST_F(NoticeTest, MissingArtMakesNoNoticeAndTheNextCallTriesAgain) {
    {
        // The frame is hidden only while this object lives. The inner block ends that before the
        // second half of the test asks for the notice again.
        uitest::HiddenFrame hostess("smallHostess.png");
        ASSERT_TRUE(hostess.valid());
        EXPECT_EQ(HudLabel::create("Loading∙∙∙"), nullptr);
        EXPECT_EQ(HudLabel::sharedLabel(), nullptr);
        HudLabel::showGlobalLabelByTag("Loading∙∙∙", layers[0], 1, 0, 50);
        HudLabel::showGlobalLabelByTag("Connecting∙∙∙", layers[1], 2, 0, 50);
        EXPECT_FALSE(HudLabel::isGlobalLabelShowing());
        // With no notice to show, a second tag must not be queued behind the first: nothing would
        // ever hide the first and let the second through.
        EXPECT_EQ(HudLabel::getGlobalQueueCount(), 0u);
        HudLabel::hideGlobalLabelByTag(1, true);
        EXPECT_EQ(layers[0]->getChildrenCount(), 0u);
    }
    // Uses tag 1 again on purpose. Had the failed request been remembered as shown, this one would
    // be taken for a duplicate and ignored.
    HudLabel::showGlobalLabelByTag("Loading∙∙∙", layers[0], 1, 0, 50);
    EXPECT_TRUE(HudLabel::isGlobalLabelShowing());
    EXPECT_EQ(sharedLayer(), 0);
    EXPECT_EQ(HudLabel::getGlobalLabelString(), "Loading∙∙∙");
    EXPECT_EQ(HudLabel::getGlobalLabelTag(), 1);
}

TEST_F(NoticeTest, APrivateNoticeHidesAtOnceOrWithTheScaleOut) {
    HudLabel* notice = HudLabel::create("Loading∙∙∙");
    ASSERT_NE(notice, nullptr);
    // Hiding takes the notice off its layer, which may hold the last reference. This one keeps the
    // pointer valid for the checks and for the second show.
    engine::RefPtr<HudLabel> keep(notice);
    notice->show(layers[0], 0, true, 50);
    notice->hide(true);
    // No frame runs between the hide and this check, so an immediate hide must detach the notice
    // within the call itself.
    EXPECT_EQ(notice->getParent(), nullptr);
    notice->show(layers[1], 0, false, 50);
    EXPECT_EQ(notice->getParent(), layers[1]);
    notice->hide(false);
    // At 0.15 s the 0.2 s scale-out is still running and the notice must stay on its layer. The
    // next 0.1 s and one frame take it past the end and through the removal.
    advance(0.15);
    EXPECT_EQ(notice->getParent(), layers[1]);
    advance(0.1);
    runFrames(1);
    EXPECT_EQ(notice->getParent(), nullptr);
}

}  // namespace
