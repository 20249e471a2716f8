/*
 * Runs scenes through the director and compares the order of their lifecycle callbacks with an
 * expected list. A scene change is only queued by the call and takes effect in the next frame, so
 * each test makes the request, runs a frame and then looks at the log. Scenes start autoreleased,
 * so after a frame they live only as long as the director or another owner holds them. The last
 * test drives an Application object directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;
using engine::testing::advance;
using engine::testing::runFrames;

struct LoggedScene : Scene {
    std::string name;
    std::vector<std::string>* log;
    static LoggedScene* make(const std::string& name, std::vector<std::string>* log) {
        auto* s = new LoggedScene();
        s->init();
        s->name = name;
        s->log = log;
        // Hands the first reference to the pool, so the caller must give the scene to the director
        // before the pool drains.
        s->autorelease();
        return s;
    }
    void onEnter() override {
        // The base class runs first in each override, so the log entry means that its work is
        // already done.
        Scene::onEnter();
        log->push_back("enter " + name);
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log->push_back("finished " + name);
    }
    void onExit() override {
        Scene::onExit();
        log->push_back("exit " + name);
    }
    void cleanup() override {
        Scene::cleanup();
        log->push_back("cleanup " + name);
    }
};

class SceneTest : public engine::testing::EngineTest {
protected:
    std::vector<std::string> log;
};

TEST_F(SceneTest, SceneChangesApplyAtTheNextFrame) {
    auto* director = Director::getInstance();
    LoggedScene* a = LoggedScene::make("a", &log);
    director->runWithScene(a);
    // With no scene running yet, the queued one is reported. Later, while b waits to replace a,
    // the scene still running is reported.
    EXPECT_EQ(director->getRunningScene(), a);  // before the first frame
    EXPECT_TRUE(log.empty());
    runFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "finished a"}));
    EXPECT_EQ(a->getContentSize(), Size(480, 320));

    log.clear();
    LoggedScene* b = LoggedScene::make("b", &log);
    director->replaceScene(b);
    EXPECT_EQ(director->getRunningScene(), a);
    runFrames(1);
    // The old scene is left and cleaned up before the new one enters.
    EXPECT_EQ(log, (std::vector<std::string>{"exit a", "cleanup a", "enter b", "finished b"}));
    EXPECT_EQ(director->getRunningScene(), b);

    log.clear();
    LoggedScene* c = LoggedScene::make("c", &log);
    director->pushScene(c);
    runFrames(1);
    // b gets no cleanup here, because a push keeps it on the stack below c.
    EXPECT_EQ(log, (std::vector<std::string>{"exit b", "enter c", "finished c"}));
    EXPECT_EQ(director->getSceneCount(), 2u);

    log.clear();
    director->popScene();
    runFrames(1);
    // The popped scene is cleaned up, and b enters a second time without having been rebuilt.
    EXPECT_EQ(log, (std::vector<std::string>{"exit c", "cleanup c", "enter b", "finished b"}));
    EXPECT_EQ(director->getRunningScene(), b);

    // Starts here so that it counts just the one message logged by the refused pop.
    LogCapture capture;
    director->popScene();  // nothing below: ignored
    runFrames(1);
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_EQ(capture.count(), 1u);
}

struct Counted : Scene {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;

TEST_F(SceneTest, ReplacedSceneIsReleased) {
    Counted::alive = 0;
    auto* first = new Counted();
    first->init();
    first->autorelease();
    Director::getInstance()->runWithScene(first);
    runFrames(1);
    // The pool has let go by now, so the director's reference is what keeps the scene alive.
    EXPECT_EQ(Counted::alive, 1);
    Director::getInstance()->replaceScene(Scene::create());
    runFrames(1);
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(SceneTest, FadeTransitionHoldsTouchesThenShowsItsScene) {
    auto* director = Director::getInstance();
    director->runWithScene(LoggedScene::make("a", &log));
    runFrames(1);
    LoggedScene* b = LoggedScene::make("b", &log);
    // The transition is a scene of its own that runs in place of b until the fade ends, which is
    // why b is not yet the running scene below.
    director->replaceScene(FadeTransition::create(0.3f, b));
    runFrames(1);
    EXPECT_FALSE(director->getTouchDispatcher()->isDispatchEvents());
    EXPECT_NE(director->getRunningScene(), b);
    advance(0.3);
    // One more frame lets the switch from the transition to b take effect once the 0.3 s are over.
    runFrames(1);
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_TRUE(director->getTouchDispatcher()->isDispatchEvents());
    EXPECT_EQ(log.back(), "finished b");
}

TEST_F(SceneTest, ApplicationRunsLaunchOnceAndKeepsSlotOrder) {
    struct App : Application {
        std::vector<std::string> calls;
        bool applicationDidFinishLaunching() override {
            calls.push_back("launch");
            return true;
        }
        void applicationDidEnterBackground() override { calls.push_back("background"); }
        void applicationWillEnterForeground() override { calls.push_back("foreground"); }
        // Resign and active are recorded so that their absence from the expected list shows that
        // the background and foreground calls do not trigger them.
        void applicationWillResignActive() override { calls.push_back("resign"); }
        void applicationDidBecomeActive() override { calls.push_back("active"); }
    };
    App app;
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_TRUE(app.run());
    // The second run still reports success but adds no second "launch" entry.
    EXPECT_TRUE(app.run());
    ApplicationProtocol* protocol = &app;
    protocol->applicationDidEnterBackground();
    protocol->applicationWillEnterForeground();
    EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "background", "foreground"}));
    EXPECT_EQ(app.getTargetPlatform(), TargetPlatform::Android);
    app.setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 30);
}

}  // namespace
