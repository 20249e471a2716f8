/*
 * Runs actions on nodes in a live scene, moves time on with advance or runFrames, and compares the
 * node's state with values worked out by hand. Small recorder types log which callbacks and
 * animation frames were reached, and in what order. Each frame drains the autorelease pool, so
 * whatever a test needs after a frame must be held by the scene, by a running action or by a
 * reference of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;
using engine::testing::advance;
using engine::testing::runFrames;

// A running scene to put nodes in.
class ActionTest : public engine::testing::RunningSceneTest {
protected:
    // The scene's reference keeps the node alive once the pool is drained, so the returned pointer
    // is good only while the node stays in the scene.
    Node* addNode() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
};

// Tests create this with new and so own a reference, which they release after the last look at the
// log.
struct Calls : Object {
    std::vector<std::string> log;
    Node* seen = nullptr;
    void call() { log.push_back("call"); }
    void callN(Node* n) {
        seen = n;
        log.push_back("callN");
    }
    void callND(Node* n, void* data) {
        seen = n;
        // The data pointer is cast without a check: it must point to a std::string that still
        // exists when the action runs.
        log.push_back(*static_cast<std::string*>(data));
    }
};

// Shows frames by remembering the last one.
struct FrameNode : Node, AnimationFrameTarget {
    // Not retained, so somebody else has to hold the frame for as long as it is used.
    Object* frame = nullptr;
    std::vector<int> shown;
    void showAnimationFrame(Object* f) override {
        frame = f;
        // The cast expects an Integer; these tests use numbers in place of sprite frames so that
        // the order can be compared as a list.
        shown.push_back(static_cast<Integer*>(f)->getValue());
    }
    Object* currentAnimationFrame() const override { return frame; }
};

// After 0.45 s the second move is 0.15 s into its 0.6 s, a quarter of the way: 10 - 2.5 = 7.5.
// Time left over when the first part ends has to go to the second, or it would lag behind.
TEST_F(ActionTest, SequenceCarriesTimeAcrossItsParts) {
    Node* n = addNode();
    n->runAction(Sequence::create(MoveBy::create(0.3f, Point(0, 10)), MoveBy::create(0.6f, Point(0, -10)), nullptr));
    advance(0.3);
    EXPECT_NEAR(n->getPositionY(), 10, 1e-3);
    advance(0.15);
    EXPECT_NEAR(n->getPositionY(), 7.5, 1e-2);
    advance(0.45);
    EXPECT_NEAR(n->getPositionY(), 0, 1e-3);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, StartValuesAreTakenAtRunTimeAndTheFirstStepIsNextFrame) {
    Node* n = addNode();
    n->setPosition(5, 5);
    // The start point is fixed by this call. Halfway, x is 5 + 100 / 2 = 55; taken from (50, 50)
    // it would be 77.5, and y would be 27.5 instead of 5.
    n->runAction(MoveTo::create(1, Point(105, 5)));
    n->setPosition(50, 50);  // after the start: the move still goes from (5, 5)
    EXPECT_EQ(n->getPosition(), Point(50, 50));
    advance(0.5);
    EXPECT_NEAR(n->getPositionX(), 55, 1e-2);
    EXPECT_NEAR(n->getPositionY(), 5, 1e-3);
}

// None of the four parts takes time, so a single frame has to run them all and drop the sequence.
// The last Hide decides the final visibility.
TEST_F(ActionTest, InstantChainCompletesInOneTick) {
    Node* n = addNode();
    Calls* calls = new Calls();
    std::vector<bool> visibleAtCall;
    n->runAction(Sequence::create(Hide::create(), CallFunc::create(calls, handler(&Calls::call)), Show::create(),
                                  Hide::create(), nullptr));
    runFrames(1);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(calls->log, (std::vector<std::string>{"call"}));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    calls->release();
}

// The duration is the larger of 1 and 2 s. At 1 s the move is complete and the rotation is at 45
// of 90 degrees, so the spawn still counts as running.
TEST_F(ActionTest, SpawnLastsAsLongAsItsLongestPart) {
    Node* n = addNode();
    auto* spawn = Spawn::create(MoveBy::create(1, Point(10, 0)), RotateBy::create(2, 90), nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 2);
    n->runAction(spawn);
    advance(1.0);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
    EXPECT_NEAR(n->getRotation(), 45, 0.1);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    advance(1.0);
    EXPECT_NEAR(n->getRotation(), 90, 1e-3);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

// The rotation adds no time, so the loop repeats every 0.1 s: one turn of 30 degrees by 0.15 s and
// two by 0.25 s. At 1.25 s twelve turns give 360, and the tolerance allows one turn more or less.
TEST_F(ActionTest, ZeroLengthRotateInsideRepeatForever) {
    Node* n = addNode();
    n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), RotateBy::create(0, 30), nullptr)));
    advance(0.15);
    EXPECT_FLOAT_EQ(n->getRotation(), 30);
    advance(0.1);
    EXPECT_FLOAT_EQ(n->getRotation(), 60);
    advance(1.0);
    EXPECT_NEAR(n->getRotation(), 360, 30.01);  // one turn per 0.1 s, whatever the frame phase
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
}

// Four rounds of 0.25 s fit into the second, 4 * 4 = 16. If each round dropped the time by which
// it overran, the sum would fall short of this tolerance.
TEST_F(ActionTest, RepeatForeverCarriesLeftoverTime) {
    Node* n = addNode();
    n->runAction(RepeatForever::create(MoveBy::create(0.25f, Point(4, 0))));
    advance(1.0);
    EXPECT_NEAR(n->getPositionX(), 16, 1e-2);
}

TEST_F(ActionTest, StopByTagStopsOnlyThatAction) {
    Node* n = addNode();
    Action* pulse = RepeatForever::create(RotateBy::create(1, 90));
    pulse->setTag(100);
    Action* move = MoveBy::create(1, Point(10, 0));
    move->setTag(103);
    n->runAction(pulse);
    n->runAction(move);
    EXPECT_EQ(n->getActionByTag(100), pulse);
    advance(0.5);
    n->stopActionByTag(100);
    EXPECT_EQ(n->getActionByTag(100), nullptr);
    EXPECT_EQ(n->getActionByTag(103), move);
    // The angle reached so far is kept: stopping neither finishes the rotation nor undoes it,
    // while the move runs on to its end.
    const float rotation = n->getRotation();
    advance(0.5);
    EXPECT_FLOAT_EQ(n->getRotation(), rotation);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
}

// The rows run in order on one layer, so each expectation builds on the rows before it and they
// can't be reordered. MoveBy goes from (40, 50) to (30, 55), ScaleBy turns 1.1 into 2.2 and 0.55,
// RotateBy turns 10 into -15, and Repeat adds 1 three times to the x of 1 that Place set.
TEST_F(ActionTest, EachActionReachesItsEndState) {
    ColorLayer* layer = ColorLayer::create(Color4B(10, 20, 30, 40), 100, 100);
    scene->addChild(layer);
    layer->setPosition(10, 10);
    layer->setScale(2);
    // From 350 the way to 10 crosses a full turn, and the row expects the angle to end as 10 and
    // not as 370.
    layer->setRotation(350);
    struct Case {
        const char* name;
        FiniteTimeAction* action;
        std::function<void()> check;
    };
    // Each frame drains the pool, so the table keeps its actions alive until they run.
    auto keep = [](FiniteTimeAction* a) {
        a->retain();
        return a;
    };
    std::vector<Case> cases = {
        {"MoveTo", keep(MoveTo::create(0.3f, Point(40, 50))), [&] { EXPECT_EQ(layer->getPosition(), Point(40, 50)); }},
        {"MoveBy", keep(MoveBy::create(0.2f, Point(-10, 5))), [&] { EXPECT_EQ(layer->getPosition(), Point(30, 55)); }},
        {"ScaleTo", keep(ScaleTo::create(0.15f, 1.1f)), [&] { EXPECT_FLOAT_EQ(layer->getScale(), 1.1f); }},
        {"ScaleBy", keep(ScaleBy::create(0.1f, 2, 0.5f)),
         [&] {
             EXPECT_FLOAT_EQ(layer->getScaleX(), 2.2f);
             EXPECT_FLOAT_EQ(layer->getScaleY(), 0.55f);
         }},
        {"RotateTo", keep(RotateTo::create(0.2f, 10)), [&] { EXPECT_NEAR(layer->getRotation(), 10, 1e-3); }},
        {"RotateBy", keep(RotateBy::create(0.2f, -25)), [&] { EXPECT_NEAR(layer->getRotation(), -15, 1e-3); }},
        {"FadeOut", keep(FadeOut::create(0.3f)), [&] { EXPECT_EQ(layer->getOpacity(), 0); }},
        {"FadeTo", keep(FadeTo::create(0.2f, 150)), [&] { EXPECT_EQ(layer->getOpacity(), 150); }},
        {"FadeIn", keep(FadeIn::create(0.35f)), [&] { EXPECT_EQ(layer->getOpacity(), 255); }},
        {"TintTo", keep(TintTo::create(0.3f, 255, 201, 11)),
         [&] { EXPECT_EQ(layer->getColor(), Color3B(255, 201, 11)); }},
        {"Place", keep(Place::create(Point(1, 2))), [&] { EXPECT_EQ(layer->getPosition(), Point(1, 2)); }},
        {"Hide", keep(Hide::create()), [&] { EXPECT_FALSE(layer->isVisible()); }},
        {"Show", keep(Show::create()), [&] { EXPECT_TRUE(layer->isVisible()); }},
        {"Repeat", keep(Repeat::create(MoveBy::create(0.1f, Point(1, 0)), 3)),
         [&] { EXPECT_NEAR(layer->getPositionX(), 4, 1e-4); }},
        {"Delay", keep(DelayTime::create(0.2f)), [&] { EXPECT_NEAR(layer->getPositionX(), 4, 1e-4); }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->runAction(c.action);
        // The two extra frames absorb rounding at the end of timed actions and give those without
        // a duration a frame to run in.
        advance(c.action->getDuration() + 2 * engine::testing::kFrame);
        EXPECT_EQ(layer->numberOfRunningActions(), 0u);
        c.check();
        // Balances the retain in keep; the action may be gone after this.
        c.action->release();
    }
    // Colour and opacity stay the layer's own: nothing cascades to children.
    ColorLayer* child = ColorLayer::create(Color4B(1, 2, 3, 200), 10, 10);
    layer->addChild(child);
    layer->runAction(FadeTo::create(0.1f, 7));
    advance(0.2);
    EXPECT_EQ(layer->getOpacity(), 7);
    EXPECT_EQ(child->getOpacity(), 200);
}

// The middle values are the curves worked out at 0.5. For the elastic ease, 2^-5 is the decay and
// 0.1 is a quarter of the period 0.4. For the back ease, t - 1 = -0.5 and its square is 0.25,
// giving about 1.088. The sine ease gives sin(45 degrees), the root of 0.5.
TEST_F(ActionTest, EaseCurvesAtTheirKeyPoints) {
    Node* n = addNode();
    struct Case {
        const char* name;
        ActionEase* ease;
        float at0, atHalf, at1;
    } cases[] = {
        {"EaseInOut 1.35", EaseInOut::create(MoveBy::create(1, Point(1, 0)), 1.35f), 0, 0.5f, 1},
        {"EaseElasticOut 0.4", EaseElasticOut::create(MoveBy::create(1, Point(1, 0)), 0.4f), 0,
         std::pow(2.0f, -5.0f) * std::sin((0.5f - 0.1f) * 2 * 3.14159265f / 0.4f) + 1, 1},
        {"EaseBackOut", EaseBackOut::create(MoveBy::create(1, Point(1, 0))), 0,
         0.25f * (2.70158f * -0.5f + 1.70158f) + 1, 1},
        {"EaseSineOut", EaseSineOut::create(MoveBy::create(1, Point(1, 0))), 0, std::sqrt(0.5f), 1},
    };
    // No frame has run yet, so the pool still holds the eases. Once frames run, only the plain
    // numbers of the table are read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.ease->ease(0), c.at0, 1e-5);
        EXPECT_NEAR(c.ease->ease(0.5f), c.atHalf, 1e-5);
        EXPECT_NEAR(c.ease->ease(1), c.at1, 1e-5);
    }
    // In the first half the curve is 0.5 * (2t)^rate, so t = 0.25 gives 0.5 * 0.5^1.35.
    EXPECT_NEAR(cases[0].ease->ease(0.25f), 0.5f * std::pow(0.5f, 1.35f), 1e-6);
    EXPECT_GT(cases[2].ease->ease(0.7f), 1.0f);  // the back ease overshoots

    // Driven through a node: the eased move ends exactly at its end.
    n->runAction(cases[2].ease);
    advance(0.5);
    EXPECT_NEAR(n->getPositionX(), cases[2].atHalf, 1e-3);
    // This brings the total to 1.1 s, past the end, so the overshoot has to settle at exactly 1.
    advance(0.6);
    EXPECT_NEAR(n->getPositionX(), 1, 1e-5);
}

TEST_F(ActionTest, CallFunctionsPassTheNodeAndTheData) {
    Node* n = addNode();
    Calls* calls = new Calls();
    std::string data = "payload";
    // The address of data is passed on as it is, so the string must outlive the sequence. Both
    // calls get the node that runs the sequence.
    n->runAction(Sequence::create(CallFuncN::create(calls, handler(&Calls::callN)),
                                  CallFuncND::create(calls, handler(&Calls::callND), &data), nullptr));
    runFrames(1);
    EXPECT_EQ(calls->log, (std::vector<std::string>{"callN", "payload"}));
    EXPECT_EQ(calls->seen, n);
    calls->release();
}

// The node's last owner removes it from inside a call-function: the node and the sequence that
// is still running its parts must survive the call.
struct SelfRemover : Node {
    // Static, because it is read after the object has been destroyed.
    static int destroyed;
    std::vector<std::string>* log = nullptr;
    ~SelfRemover() override { ++destroyed; }
    void removeMe(Node* n) {
        n->removeFromParentAndCleanup(true);
        // Touches members after the removal, which works only if the running action still holds a
        // reference to this object.
        log->push_back(n->getParent() ? "still attached" : "removed");
    }
    void after() { log->push_back("after"); }
};
int SelfRemover::destroyed = 0;

TEST_F(ActionTest, CallFuncNThatRemovesItsNodeIsSafe) {
    std::vector<std::string> log;
    auto* n = new SelfRemover();
    n->log = &log;
    scene->addChild(n);
    n->release();  // the scene holds the only reference
    n->runAction(Sequence::create(DelayTime::create(0.1f), CallFuncN::create(n, handler(&SelfRemover::removeMe)),
                                  CallFunc::create(n, handler(&SelfRemover::after)), nullptr));
    // Reset just before the run, so that the count covers this node alone. It must be exactly 1
    // afterwards: the references that carried the node through the call have to be given up too.
    SelfRemover::destroyed = 0;
    advance(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"removed"}));  // cleanup stopped the rest
    EXPECT_EQ(SelfRemover::destroyed, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ActionTest, AnimateShowsEachFrameAtItsBoundary) {
    auto* n = new FrameNode();
    scene->addChild(n);
    n->release();
    Array* frames = Array::create();
    for (int i = 0; i < 4; ++i) frames->addObject(Integer::create(i));
    Integer* original = Integer::create(99);
    n->showAnimationFrame(original);
    // Drops the 99 logged by the call above, so the list holds only what the animation shows.
    n->shown.clear();
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f);
    animation->setLoops(2);
    animation->setRestoreOriginalFrame(true);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.8f);
    n->runAction(Animate::create(animation));
    // Frames change at 0, 0.1, 0.2 and 0.3 s, so all four have appeared by 0.35 s, each logged
    // once although many ticks passed. The next 0.5 s goes beyond the full 4 * 0.1 * 2 = 0.8 s,
    // which adds the second loop and the restored 99.
    advance(0.35);
    EXPECT_EQ(n->shown, (std::vector<int>{0, 1, 2, 3}));
    advance(0.5);
    EXPECT_EQ(n->shown, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 99}));
    EXPECT_EQ(n->frame, original);
}

TEST_F(ActionTest, AnActionRunsOnOneNodeAtATime) {
    Node* a = addNode();
    Node* b = addNode();
    Action* move = MoveBy::create(1, Point(10, 0));
    a->runAction(move);
    // Starts after the first runAction, so the one message counted belongs to the refused second
    // start.
    LogCapture capture;
    b->runAction(move);
    EXPECT_EQ(b->numberOfRunningActions(), 0u);
    EXPECT_EQ(capture.count(), 1u);
    // Once stopped (and released by the manager) it is gone; a new one is needed.
    a->stopAction(move);
    EXPECT_EQ(a->numberOfRunningActions(), 0u);
}

}  // namespace
