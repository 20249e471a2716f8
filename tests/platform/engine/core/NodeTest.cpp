/*
 * Checks the behaviour a scene graph relies on: child ordering, enter and exit propagation,
 * actions and timers pausing off stage, coordinate conversion and visiting. The tests build small
 * node trees, and those that need a live tree attach them to the fixture's running scene, step
 * frames with runFrames or advance, then compare the outcome with values worked out by hand. Nodes
 * start out owned by the autorelease pool and gain a reference from their parent, so a node that
 * must outlive a frame while off stage is retained by its test. Life-cycle order is observed
 * through Probe nodes that write to one log vector owned by the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;
using engine::testing::advance;
using engine::testing::runFrames;

// Records its life-cycle calls into a shared log.
struct Probe : Node {
    std::string name;
    // Borrowed, not owned: the vector must outlive the life-cycle calls that still write to it.
    std::vector<std::string>* log;
    // Runs at the very start of onExit, before the base class walks the children, so a test can
    // change the tree in the middle of a parent's exit walk.
    std::function<void(Probe*)> onExitHook;
    Probe(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    // The reference from new is handed to the autorelease pool, so the returned probe stays alive
    // past the next drain only if a parent or the caller retains it.
    static Probe* make(const std::string& n, std::vector<std::string>* l) {
        auto* p = new Probe(n, l);
        p->init();
        p->autorelease();
        return p;
    }
    void onEnter() override {
        Node::onEnter();
        // Logged after the base call, which recurses into the children, so a child's line precedes
        // its parent's.
        log->push_back("enter " + name);
    }
    void onExit() override {
        if (onExitHook) onExitHook(this);
        Node::onExit();
        log->push_back("exit " + name);
    }
    void cleanup() override {
        Node::cleanup();
        log->push_back("cleanup " + name);
    }
};

// The scene supplied by the base fixture is already running, so adding a node to it triggers
// onEnter at once rather than at the next frame.
class NodeTest : public engine::testing::RunningSceneTest {
protected:
    // Returns the tags in child order. The child array is dereferenced unchecked and its members
    // are cast to Node unchecked, so call this only for a parent that has an array of children.
    static std::vector<int> tags(Node* parent) {
        std::vector<int> out;
        for (Object* o : *parent->getChildren()) out.push_back(static_cast<Node*>(o)->getTag());
        return out;
    }
};

TEST_F(NodeTest, ChildrenAreOrderedByZThenArrival) {
    Node* parent = Node::create();
    struct Add {
        int z, tag;
    } adds[] = {{0, 1}, {-1, 2}, {0, 3}, {5, 4}, {-1, 5}, {0, 6}};
    // Each child goes behind the existing ones of equal z. Tag 2 at z -1 goes ahead of tag 1, tag
    // 5 lands behind tag 2, and tags 3 and 6 queue up behind tag 1, which gives 2, 5, 1, 3, 6, 4.
    for (const Add& a : adds) parent->addChild(Node::create(), a.z, a.tag);
    EXPECT_EQ(tags(parent), (std::vector<int>{2, 5, 1, 3, 6, 4}));

    // Reordering moves the child behind the others of its new z.
    parent->reorderChild(parent->getChildByTag(1), 0);
    // Tag 1 already had z 0, yet it still leaves its place and rejoins behind tag 6: reordering to
    // the same z is not a no-op.
    EXPECT_EQ(tags(parent), (std::vector<int>{2, 5, 3, 6, 1, 4}));
    // Changing z on the child itself re-sorts the parent's list too: tag 4 drops from last place
    // to the end of the z -1 group, behind 2 and 5.
    parent->getChildByTag(4)->setZOrder(-1);
    EXPECT_EQ(tags(parent), (std::vector<int>{2, 5, 4, 3, 6, 1}));

    // addChild(child) uses the child's own z-order and tag.
    Node* own = Node::create();
    own->setZOrder(-5);
    own->setTag(7);
    parent->addChild(own);
    EXPECT_EQ(tags(parent).front(), 7);
}

TEST_F(NodeTest, DrawOrderPutsNegativeZBeforeTheParentAndSkipsHiddenSubtrees) {
    Node* root = Node::create();
    Node* behind = Node::create();
    Node* front = Node::create();
    Node* hidden = Node::create();
    Node* underHidden = Node::create();
    root->addChild(front, 1);
    root->addChild(behind, -1);
    root->addChild(hidden, 2);
    hidden->addChild(underHidden);
    hidden->setVisible(false);
    scene->addChild(root);
    // The draw order is recorded while a frame is drawn, so one must run before it is read. Child
    // z decides the place around the parent: -1 comes before root, 1 after it. The hidden node
    // takes its own visible child out with it.
    runFrames(1);
    EXPECT_EQ(Director::getInstance()->getLastDrawOrder(), (std::vector<Node*>{scene, behind, root, front}));
}

TEST_F(NodeTest, GetChildByTagFindsTheFirstInChildOrder) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a, 3, 9);
    parent->addChild(b, 1, 9);
    // Both children carry tag 9. The later arrival wins the lookup because its z of 1 sorts ahead
    // of z 3.
    EXPECT_EQ(parent->getChildByTag(9), b);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    // Removes a single match, the first in child order, which leaves the other child with tag 9 to
    // be found next.
    parent->removeChildByTag(9);
    EXPECT_EQ(parent->getChildByTag(9), a);
}

TEST_F(NodeTest, AChildWithAParentIsNotAddedTwice) {
    Node* p1 = Node::create();
    Node* p2 = Node::create();
    Node* c = Node::create();
    p1->addChild(c);
    // Created after the valid addChild, so the two log lines counted below come from the two
    // refused calls, one of them to the parent the child already has.
    LogCapture capture;
    p2->addChild(c);
    p1->addChild(c);
    EXPECT_EQ(c->getParent(), p1);
    EXPECT_EQ(p1->getChildrenCount(), 1u);
    EXPECT_EQ(p2->getChildrenCount(), 0u);
    EXPECT_EQ(capture.count(), 2u);
}

TEST_F(NodeTest, EnterExitRecurseAndRemovalCleansUp) {
    std::vector<std::string> log;
    Probe* parent = Probe::make("parent", &log);
    Probe* child = Probe::make("child", &log);
    parent->addChild(child);
    EXPECT_TRUE(log.empty());  // not running yet
    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"enter child", "enter parent"}));
    EXPECT_TRUE(child->isRunning());
    log.clear();
    // Without a second argument the removal also cleans up. The exit walk finishes for the whole
    // subtree before the cleanup walk starts, and both report children first.
    scene->removeChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"exit child", "exit parent", "cleanup child", "cleanup parent"}));
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeTest, RemovalWithAndWithoutCleanupStopsOrKeepsActions) {
    Node* kept = Node::create();
    Node* cleaned = Node::create();
    // Removal drops the scene's reference and the frames run by advance drain the pool, so these
    // references keep both nodes usable until the end.
    kept->retain();
    cleaned->retain();
    scene->addChild(kept);
    scene->addChild(cleaned);
    kept->runAction(MoveBy::create(1, Point(10, 0)));
    cleaned->runAction(MoveBy::create(1, Point(10, 0)));
    // Half of a one-second move by 10, so both nodes stand at x = 5 when they leave the scene.
    advance(0.5);
    scene->removeChild(kept, false);
    scene->removeChild(cleaned, true);
    EXPECT_EQ(kept->numberOfRunningActions(), 1u);
    EXPECT_EQ(cleaned->numberOfRunningActions(), 0u);
    advance(0.5);  // off stage: paused
    EXPECT_NEAR(kept->getPositionX(), 5, 1e-3);
    scene->addChild(kept);  // back on stage: resumes where it was
    // The kept action has half a second left and takes its node from 5 to 10. The cleaned node
    // lost its action and stays at 5 although time went on.
    advance(0.5);
    EXPECT_NEAR(kept->getPositionX(), 10, 1e-3);
    EXPECT_NEAR(cleaned->getPositionX(), 5, 1e-3);
    kept->release();
    cleaned->release();
}

TEST_F(NodeTest, ActionsAndTimersOfANodeOffStageStartWhenItEnters) {
    struct Ticker : Node {
        int ticks = 0;
        void tick(float) { ++ticks; }
    };
    Node* parent = Node::create();
    parent->retain();  // off stage nothing else holds it across frames
    auto* child = new Ticker();
    child->autorelease();
    parent->addChild(child);
    child->runAction(MoveBy::create(0.5f, Point(0, 10)));
    child->schedule(handler(&Ticker::tick), 0);
    // Longer than the whole half-second move, so an action that ran off stage would already have
    // finished and shown up in the position.
    advance(1.0);
    EXPECT_EQ(child->getPositionY(), 0);
    EXPECT_EQ(child->ticks, 0);
    scene->addChild(parent);
    advance(0.5);
    EXPECT_NEAR(child->getPositionY(), 10, 1e-3);
    // An interval of 0 ticks once per frame, and half a second at 60 frames a second makes 30. The
    // second spent off stage is not made up for, or there would be 90.
    EXPECT_EQ(child->ticks, 30);
    parent->release();
}

TEST_F(NodeTest, NodeRemovedDuringItsParentsExitWalk) {
    std::vector<std::string> log;
    Probe* parent = Probe::make("parent", &log);
    Probe* first = Probe::make("first", &log);
    Probe* second = Probe::make("second", &log);
    parent->addChild(first);
    parent->addChild(second);
    scene->addChild(parent);
    // The first child's exit removes (and frees) its sibling.
    first->onExitHook = [&](Probe*) { parent->removeChild(second, true); };
    // Drops the three enter lines, so the counts below see just what the removal produces.
    log.clear();
    scene->removeChild(parent);
    // Only the sibling left the parent. The first child stays attached, since the scene removed
    // the parent and not the parent's children.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    // The sibling exits once, from its removal, and is not visited again by the walk.
    EXPECT_EQ(std::count(log.begin(), log.end(), "exit second"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "exit first"), 1);
}

TEST_F(NodeTest, UserObjectIsRetained) {
    Node* n = Node::create();
    Integer* value = Integer::create(3);
    n->setUserObject(value);
    // One reference belongs to the pool and one to the node. Setting null gives the node's
    // reference back.
    EXPECT_EQ(value->retainCount(), 2u);
    n->setUserObject(nullptr);
    EXPECT_EQ(value->retainCount(), 1u);
}

TEST_F(NodeTest, AnchorRelativeConversionOfTheCentre) {
    Node* n = Node::create();
    n->setContentSize(Size(200, 100));
    n->setAnchorPoint(Point(0.5f, 0.5f));
    // The anchor lies at (100, 50) inside a 200 by 100 node, so this position puts the bottom-left
    // corner on the world origin. Node space then equals world space, and the AR variant differs
    // from it by the anchor offset.
    n->setPosition(100, 50);
    scene->addChild(n);
    EXPECT_EQ(n->convertToNodeSpaceAR(Point(100, 50)), Point(0, 0));
    EXPECT_EQ(n->convertToNodeSpace(Point(100, 50)), Point(100, 50));
    EXPECT_EQ(n->convertToWorldSpace(Point(0, 0)), Point(0, 0));
    EXPECT_EQ(n->boundingBox(), Rect(0, 0, 200, 100));

    // Anchor ignored: placed by its bottom-left corner.
    n->ignoreAnchorPointForPosition(true);
    EXPECT_EQ(n->convertToWorldSpace(Point(0, 0)), Point(100, 50));
    // The anchor no longer shifts the node but still serves as the origin of the AR conversions:
    // corner (100, 50) plus anchor offset (100, 50).
    EXPECT_EQ(n->convertToWorldSpaceAR(Point(0, 0)), Point(200, 100));
}

TEST_F(NodeTest, TransformsChainScaleAndClockwiseRotation) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    child->setPosition(10, 0);
    child->setRotation(90);  // clockwise: +x turns into -y
    parent->addChild(child);
    scene->addChild(parent);
    // Step by step: the clockwise turn takes (5, 0) to (0, -5), the child's position makes it (10,
    // -5), the parent's scale (20, -10), and the parent's position (120, 90).
    Point p = child->convertToWorldSpace(Point(5, 0));
    EXPECT_NEAR(p.x, 120, 1e-4);
    EXPECT_NEAR(p.y, 90, 1e-4);
    Point back = child->convertToNodeSpace(p);
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    // The visit transform is read after a frame has visited the child, and must agree with the
    // conversion computed on demand above.
    runFrames(1);
    EXPECT_NEAR(child->getVisitTransform().apply(Point(5, 0)).x, 120, 1e-4);
}

TEST_F(NodeTest, ScaleZeroAnywhereOnTheChainMeansNoHit) {
    struct Case {
        const char* name;
        float parentScale, childScaleX, childScaleY;
        bool hit;
    } cases[] = {
        {"plain", 1, 1, 1, true},
        {"node at scale 0", 1, 0, 0, false},
        {"node flat in x", 1, 0, 1, false},
        {"ancestor at scale 0", 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        Node* child = Node::create();
        child->setContentSize(Size(50, 50));
        parent->addChild(child);
        scene->addChild(parent);
        parent->setScale(c.parentScale);
        child->setScaleX(c.childScaleX);
        child->setScaleY(c.childScaleY);
        // Converting into node space needs the inverse of the whole chain, and a scale of 0 on
        // even one axis has none. The result is then an invalid point, which no rectangle
        // contains.
        Point local = child->convertToNodeSpace(Point(0, 0));
        EXPECT_EQ(Rect(0, 0, 50, 50).containsPoint(local), c.hit);
        EXPECT_EQ(local.isValid(), c.hit);
        // Takes this case's tree off the running scene before the next one is built.
        scene->removeChild(parent);
    }
}

TEST_F(NodeTest, TouchConversionUsesTheTouchLocation) {
    Node* n = Node::create();
    n->setPosition(40, 30);
    scene->addChild(n);
    Touch* t = Touch::create(1, Point(50, 45));
    EXPECT_EQ(n->convertTouchToNodeSpace(t), Point(10, 15));
    // The location has y growing upwards, while the view location counts y down from the top of a
    // view 320 high, so 45 becomes 275.
    EXPECT_EQ(t->getLocationInView(), Point(50, 320 - 45));
}

TEST_F(NodeTest, VisitsGoToTheCurrentRenderTarget) {
    struct Recorder : RenderTarget {
        std::vector<Node*> visits;
        void recordVisit(Node* node) override { visits.push_back(node); }
    } recorder;
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    // Visits are recorded by the target pushed last. The recorder lives on the stack, so it has to
    // be popped before it goes out of scope. The nodes are not in the scene: visit is called
    // directly, without a frame.
    Director::getInstance()->pushRenderTarget(&recorder);
    a->visit();
    Director::getInstance()->popRenderTarget(&recorder);
    EXPECT_EQ(recorder.visits, (std::vector<Node*>{a, b}));
    EXPECT_EQ(Director::getInstance()->getCurrentRenderTarget(), nullptr);
}

TEST_F(NodeTest, LayoutPropertiesAreStoredPerNode) {
    Node* n = Node::create();
    // Asking for a name that was not set yields a null value rather than an error.
    EXPECT_TRUE(n->getLayoutProperty("speed").isNull());
    n->setLayoutProperty("speed", Value(1.5));
    n->setLayoutProperty("label", Value("Go"));
    EXPECT_FLOAT_EQ(n->getLayoutProperty("speed").asFloat(), 1.5f);
    EXPECT_EQ(n->getLayoutProperty("label").asString(), "Go");
    EXPECT_TRUE(n->hasLayoutProperty("label"));
}

}  // namespace
