/*
 * Drives the director frame by frame on a clock the tests move by hand, so frame times are exact.
 * Besides timing, it checks how frame and design size give the window size, how cache purgers are
 * called and removed, how teardown treats a node held only by its action, and which surface calls
 * are logged. The director is shared, so the tests work with differences or set up what they need
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/GL.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/testing/EngineTesting.h"
#include "testsupport/ManualClockFixture.h"

namespace {

using namespace engine;

// Lives on the test's stack, so it must be unscheduled before the test ends, or the scheduler
// would keep a pointer to a dead object.
struct DeltaRecorder : Object {
    std::vector<float> dts;
    void update(float dt) override { dts.push_back(dt); }
};

class DirectorTest : public testsupport::ManualClockTest {};

TEST_F(DirectorTest, FrameDeltaComesFromTheClock) {
    auto* director = Director::getInstance();
    DeltaRecorder rec;
    director->getScheduler()->scheduleUpdateForTarget(&rec, 0, false);
    // Later counts are compared with this value, so frames run before the test don't matter.
    uint64_t frames = director->getTotalFrames();
    director->mainLoop();  // first frame: dt 0
    // Moves the clock and runs one frame, the same as the advance and mainLoop pair after it.
    engine::testing::step(0.25);
    clock->advance(0.1);
    director->mainLoop();
    director->mainLoop();  // no time passed
    ASSERT_EQ(rec.dts.size(), 4u);
    EXPECT_FLOAT_EQ(rec.dts[0], 0);
    EXPECT_FLOAT_EQ(rec.dts[1], 0.25f);
    EXPECT_FLOAT_EQ(rec.dts[2], 0.1f);
    EXPECT_FLOAT_EQ(rec.dts[3], 0);
    EXPECT_EQ(director->getTotalFrames(), frames + 4);

    // Stopped animation: mainLoop does nothing; the first frame after start has dt 0.
    director->stopAnimation();
    engine::testing::step(1.0);
    EXPECT_EQ(rec.dts.size(), 4u);
    EXPECT_EQ(director->getTotalFrames(), frames + 4);
    director->startAnimation();
    // The first frame after a restart only sets the time base. Otherwise the recorder would get
    // the 0.5 s, or even the second spent stopped, as one large jump.
    engine::testing::step(0.5);
    ASSERT_EQ(rec.dts.size(), 5u);
    EXPECT_FLOAT_EQ(rec.dts[4], 0);
    director->getScheduler()->unscheduleUpdateForTarget(&rec);
}

// The fixed side keeps its design length and the other follows the frame's shape: 1280 * 320 / 720
// is about 568.9 wide, and 720 * 480 / 1280 is 270 high. A frame of 960 by 640 has the design's
// shape, so ShowAll gives the design size itself. The scale is frame over window, 2.25 in the
// first row.
TEST_F(DirectorTest, DesignPolicyGivesTheWindowSize) {
    struct Case {
        float fw, fh;
        ResolutionPolicy policy;
        Size win;
    } cases[] = {
        {1280, 720, ResolutionPolicy::FixedHeight, {1280.0f * 320 / 720, 320}},
        {1280, 720, ResolutionPolicy::FixedWidth, {480, 720.0f * 480 / 1280}},
        {960, 640, ResolutionPolicy::ShowAll, {480, 320}},
    };
    for (const Case& c : cases) {
        GLView* view = GLView::create("test");
        view->setFrameSize(c.fw, c.fh);
        view->setDesignSize(480, 320, c.policy);
        Director::getInstance()->setOpenGLView(view);
        Size win = Director::getInstance()->getWinSize();
        EXPECT_FLOAT_EQ(win.width, c.win.width);
        EXPECT_FLOAT_EQ(win.height, c.win.height);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.fw / c.win.width);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.fh / c.win.height);
    }
    // Frame pixels (y down) to window points (y up).
    GLView* view = GLView::create("test");
    view->setFrameSize(960, 640);
    view->setDesignSize(480, 320, ResolutionPolicy::FixedHeight);
    Director::getInstance()->setOpenGLView(view);
    EXPECT_EQ(view->frameToWindow(0, 0), Point(0, 320));
    EXPECT_EQ(view->frameToWindow(960, 640), Point(480, 0));
    // The scale is 2, so x is 240 * 2 = 480, and y is measured from the top: (320 - 80) * 2 = 480.
    EXPECT_EQ(view->windowToFrame(Point(240, 80)), Point(480, 480));

    Director::getInstance()->setContentScaleFactor(2);
    EXPECT_EQ(Director::getInstance()->getWinSizeInPixels(), Size(960, 640));
    // No frame runs in this test, so nothing else in it would drain the pool.
    AutoreleasePool::current()->drain();
}

TEST_F(DirectorTest, PurgeReachesRegisteredCaches) {
    auto* director = Director::getInstance();
    std::vector<std::string> calls;
    // The returned id is the only handle for removing this purger later; the second purger must
    // keep working without it.
    int texture = director->addCachePurger([&] { calls.push_back("textures"); });
    director->addCachePurger([&] { calls.push_back("frames"); });
    director->purgeCachedData();
    director->removeCachePurger(texture);
    director->purgeCachedData();
    EXPECT_EQ(calls, (std::vector<std::string>{"textures", "frames", "frames"}));
}

TEST_F(DirectorTest, ANodeHeldOnlyByItsRunningActionGoesWithTheDirector) {
    engine::testing::setUpWindow(480, 320);
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    engine::testing::runFrames(1);
    // A layer (touch-enabled, so its destructor tells the touch dispatcher) that only its own
    // action keeps alive once it has left the scene.
    struct Fading : Layer {
        void faded(Node*) {}
    };
    auto* layer = new Fading();
    layer->init();
    layer->autorelease();
    layer->setTouchEnabled(true);
    scene->addChild(layer);
    // The action refers back to the layer, and its 10 s delay is far from over when the test ends.
    // The two therefore keep each other alive until the action is dropped.
    layer->runAction(
        Sequence::createWithTwoActions(DelayTime::create(10), CallFuncN::create(layer, handler(&Fading::faded))));
    // Passing false leaves the action running. With true it would be stopped here, and the layer
    // would not last until the teardown.
    layer->removeFromParentAndCleanup(false);
    engine::testing::endLife();  // must not touch a dispatcher that is already gone
    SUCCEED();
}

TEST_F(DirectorTest, SurfaceCallsAreRecorded) {
    // Taking the log also empties it, so entries from earlier tests don't mix with the three calls
    // below.
    gl::takeSurfaceCallLog();
    gl::reinitPrimitives();
    ShaderCache::getInstance()->reloadDefaultShaders();
    Director::getInstance()->resetGLDefaults();
    EXPECT_EQ(gl::takeSurfaceCallLog(),
              (std::vector<std::string>{"gl::reinitPrimitives", "ShaderCache::reloadDefaultShaders",
                                        "Director::resetGLDefaults"}));
}

}  // namespace
