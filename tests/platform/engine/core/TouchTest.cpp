/*
 * Feeds touches and back keys into the engine and compares the order in which handlers hear of
 * them. A touch is offered by priority, lowest number first, and a handler that returns true from
 * touchBegan claims it and gets its later phases; a claim by a swallowing handler also ends the
 * search. Several tests remove, add or destroy handlers in the middle of a dispatch. The fixture's
 * shared log collects the calls, and make() registers handlers that the fixture owns until
 * teardown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;
using engine::testing::runFrames;
using engine::testing::tap;
using engine::testing::touchDown;
using engine::testing::touchMove;
using engine::testing::touchUp;

// A handler object that logs "<name> <phase>" and claims as told.
struct Handler : Object, TouchHandler {
    std::string name;
    std::vector<std::string>* log;
    bool claims = true;
    std::function<void(Touch*)> onBegan, onEnded;
    static int alive;

    Handler(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) { ++alive; }
    ~Handler() override {
        --alive;
        // Takes the handler out of the dispatcher as it dies, so that no pointer to it is left
        // there.
        Director::getInstance()->getTouchDispatcher()->removeHandler(this);
    }
    bool touchBegan(Touch* t, Event*) override {
        log->push_back(name + " began");
        // The log entry comes first, so whatever the hook changes is seen to happen after this
        // call began.
        if (onBegan) onBegan(t);
        return claims;
    }
    void touchMoved(Touch*, Event*) override { log->push_back(name + " moved"); }
    void touchEnded(Touch* t, Event*) override {
        log->push_back(name + " ended");
        if (onEnded) onEnded(t);
    }
    void touchCancelled(Touch*, Event*) override { log->push_back(name + " cancelled"); }
};
int Handler::alive = 0;

class TouchTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dispatcher = Director::getInstance()->getTouchDispatcher();
        Handler::alive = 0;
    }
    void TearDown() override {
        // Releases the reference that came from new. It runs before the base teardown because the
        // destructor still asks the director for its dispatcher.
        for (Handler* h : owned) h->release();
        EngineTest::TearDown();
    }
    Scene* runScene() {
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // The scene starts running at a frame boundary, so without this frame, layers added by the
        // caller would not be entered yet.
        runFrames(1);
        return scene;
    }
    // claims is the answer that touchBegan will give, while swallows has an effect only when the
    // handler does claim.
    Handler* make(const std::string& name, int priority, bool swallows, bool claims = true) {
        auto* h = new Handler(name, &log);
        h->claims = claims;
        owned.push_back(h);
        dispatcher->addHandler(h, priority, swallows);
        return h;
    }
    TouchDispatcher* dispatcher = nullptr;
    std::vector<std::string> log;
    std::vector<Handler*> owned;
};

TEST_F(TouchTest, PriorityOrderWithTiesLatestFirst) {
    // None of the four claims the touch, so the tap leaves no "ended" entries and the log shows
    // the search order alone.
    make("low", 0, false, false);
    make("tieOld", -128, false, false);
    make("first", -228, false, false);
    make("tieNew", -128, false, false);
    tap(Point(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"first began", "tieNew began", "tieOld began", "low began"}));
}

TEST_F(TouchTest, SwallowingClaimEndsTheSearchAndOthersStillSeeNonSwallowedTouches) {
    // The sharer claims without swallowing, so the search goes on. The swallower then ends it, and
    // "below" is never asked.
    make("sharer", -10, false);
    make("swallower", 0, true);
    make("below", 5, false);
    touchDown(Point(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"sharer began", "swallower began"}));
    log.clear();
    touchMove(Point(12, 10));
    touchUp(Point(12, 10));
    // Only the claimants, in claim order.
    EXPECT_EQ(log, (std::vector<std::string>{"sharer moved", "swallower moved", "sharer ended", "swallower ended"}));
}

TEST_F(TouchTest, RefusedTouchGetsNoFollowUp) {
    // This handler is set to swallow but refuses, so the touch still travels on to the taker.
    make("refuser", 0, true, false);
    Handler* taker = make("taker", 1, true);
    touchDown(Point(1, 1));
    touchMove(Point(2, 2));
    touchUp(Point(2, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"refuser began", "taker began", "taker moved", "taker ended"}));
    EXPECT_EQ(dispatcher->claimCount(taker), 0u);
}

TEST_F(TouchTest, ChangesDuringADispatchWaitForItsEnd) {
    Handler* remover = make("remover", 0, false);
    Handler* victim = make("victim", 1, false);
    auto* late = new Handler("late", &log);
    owned.push_back(late);
    // The removal counts at once, so the victim is not asked although it comes next. The added
    // handler has to wait, although its priority of -100 would put it first.
    remover->onBegan = [&](Touch*) {
        dispatcher->addHandler(late, -100, false);
        dispatcher->removeHandler(victim);
    };
    touchDown(Point(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"remover began"}));  // victim removed, late not yet in
    // Cleared so that the next tap does not add and remove the same handlers again.
    remover->onBegan = nullptr;
    touchUp(Point(5, 5));
    log.clear();
    tap(Point(5, 5), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"late began", "remover began", "late ended", "remover ended"}));
}

TEST_F(TouchTest, HandlerRemovedDuringADispatchLosesItsClaimWithoutCancel) {
    Handler* a = make("a", 0, false);
    Handler* b = make("b", 1, false);
    touchDown(Point(5, 5));
    // a claimed first and so hears of the end first. It removes b just before b's turn, and b then
    // gets neither an end nor a cancel.
    a->onEnded = [&](Touch*) { dispatcher->removeHandler(b); };
    touchUp(Point(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "b began", "a ended"}));
    EXPECT_EQ(dispatcher->claimCount(b), 0u);
}

// A pop-up whose only owner is its parent; closing removes it from inside its own handler.
struct PopUp : Layer {
    std::vector<std::string>* log;
    static int destroyed;
    ~PopUp() override { ++destroyed; }
    void registerWithTouchDispatcher() override {
        // At -228 and swallowing, the pop-up takes the tap before the handler at 0, which is why
        // "below" logs nothing.
        Director::getInstance()->getTouchDispatcher()->addHandler(this, -228, true);
    }
    bool touchBegan(Touch*, Event*) override { return true; }
    void touchEnded(Touch*, Event*) override {
        removeFromParentAndCleanup(true);
        log->push_back(getParent() ? "attached" : "closed");  // still alive here
    }
};
int PopUp::destroyed = 0;

TEST_F(TouchTest, PopUpThatFreesItselfInsideItsTouchEnded) {
    PopUp::destroyed = 0;
    Scene* scene = runScene();
    auto* popup = new PopUp();
    popup->init();
    popup->log = &log;
    popup->setTouchEnabled(true);
    scene->addChild(popup, 100);
    // Leaves the parent as the only owner, so the removal inside touchEnded drops the last lasting
    // reference while that method is still running.
    popup->release();
    make("below", 0, false);
    tap(Point(100, 100));
    EXPECT_EQ(log, (std::vector<std::string>{"closed"}));
    // The object outlives its own callback but is gone by the time the tap has returned.
    EXPECT_EQ(PopUp::destroyed, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(TouchTest, HandlerDestroyedWhileHoldingAClaimIsNotCalled) {
    Scene* scene = runScene();
    struct Claimer : Layer {
        int calls = 0;
        // The comparison is true from the first call on, so this counts the call and claims the
        // touch in one step.
        bool touchBegan(Touch*, Event*) override { return ++calls > 0; }
        void touchMoved(Touch*, Event*) override { ++calls; }
        void touchEnded(Touch*, Event*) override { ++calls; }
    };
    auto* claimer = new Claimer();
    claimer->init();
    claimer->setTouchEnabled(true);
    scene->addChild(claimer);
    claimer->release();
    Handler* other = make("other", 5, false);
    touchDown(Point(10, 10));
    EXPECT_EQ(dispatcher->claimCount(claimer), 1u);
    scene->removeChild(claimer);  // exits, unregisters, goes away
    // After this frame the claimer may be freed, so the pointer is not used again and the later
    // checks look at the other handler.
    runFrames(1);
    touchMove(Point(11, 10));
    touchUp(Point(11, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"other began", "other moved", "other ended"}));
    EXPECT_EQ(dispatcher->claimCount(other), 0u);
}

TEST_F(TouchTest, SeveralTouchesAreDispatchedOneByOne) {
    make("h", 0, false);
    GLView* view = Director::getInstance()->getOpenGLView();
    std::vector<long> ids;
    owned[0]->onBegan = [&](Touch* t) { ids.push_back(t->getID()); };
    // Each entry is an id followed by x and y. The touches are handled in the order given, 7
    // before 3, and are not sorted by id.
    view->injectTouches(TouchPhase::Began, {{7, 10, 10}, {3, 20, 20}});
    EXPECT_EQ(ids, (std::vector<long>{7, 3}));
    view->injectTouches(TouchPhase::Ended, {{3, 20, 20}, {7, 10, 10}});
    EXPECT_EQ(view->activeTouchCount(), 0u);
    // Follow-ups for an id that never began are ignored.
    log.clear();
    view->injectTouches(TouchPhase::Moved, {{9, 1, 1}});
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, DisabledDispatchDropsTouchesAndCancelsClaims) {
    make("h", 0, false);
    touchDown(Point(10, 10));
    // Switching off cancels the open claim immediately, without waiting for the next touch event.
    dispatcher->setDispatchEvents(false);
    EXPECT_EQ(log, (std::vector<std::string>{"h began", "h cancelled"}));
    touchMove(Point(11, 11));
    touchUp(Point(11, 11));
    tap(Point(1, 1), 2);
    // The rest of the old touch and a whole new tap are dropped, so the log stays at its two
    // entries.
    EXPECT_EQ(log.size(), 2u);
    dispatcher->setDispatchEvents(true);
    tap(Point(1, 1), 3);
    // The tap after switching on again adds "began" and "ended", so 2 + 2 = 4.
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(TouchTest, TouchLocationsComeFromTheFrameThroughTheView) {
    // A 960 by 640 pixel window shows 480 by 320 units, so two pixels make one unit.
    GLView* view = engine::testing::setUpWindow(960, 640, 480, 320);
    Handler* h = make("h", 0, false);
    Point start, location, previous;
    h->onBegan = [&](Touch* t) { start = t->getStartLocation(); };
    h->onEnded = [&](Touch* t) {
        location = t->getLocation();
        previous = t->getPreviousLocation();
    };
    view->injectTouches(TouchPhase::Began, {{1, 100, 600}});  // pixels, y down
    view->injectTouches(TouchPhase::Moved, {{1, 120, 580}});
    view->injectTouches(TouchPhase::Ended, {{1, 140, 560}});
    // x is 100 / 2 = 50, and y is flipped before scaling: (640 - 600) / 2 = 20.
    EXPECT_EQ(start, Point(50, 20));
    // The previous location is that of the move, the event just before the end: 120 / 2 = 60 and
    // (640 - 580) / 2 = 30.
    EXPECT_EQ(previous, Point(60, 30));
    EXPECT_EQ(location, Point(70, 40));
}

TEST_F(TouchTest, LayerRegistersWhileRunning) {
    struct Tappable : Layer {
        int began = 0;
        bool touchBegan(Touch*, Event*) override {
            ++began;
            return true;
        }
    };
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    auto* layer = new Tappable();
    layer->init();
    layer->autorelease();
    layer->setTouchEnabled(true);
    scene->addChild(layer);
    EXPECT_FALSE(dispatcher->hasHandler(layer));  // the scene enters at the next frame
    runFrames(1);
    EXPECT_TRUE(dispatcher->hasHandler(layer));
    EXPECT_EQ(dispatcher->getPriority(layer), 0);
    EXPECT_EQ(layer->getContentSize(), Size(480, 320));
    tap(Point(1, 1));
    EXPECT_EQ(layer->began, 1);
    // On a running layer the switch takes effect at once, with no frame in between.
    layer->setTouchEnabled(false);
    EXPECT_FALSE(dispatcher->hasHandler(layer));
    layer->setTouchEnabled(true);
    EXPECT_TRUE(dispatcher->hasHandler(layer));
    // The extra reference keeps the layer valid for the check after the scene has let go of it.
    layer->retain();
    scene->removeChild(layer);
    EXPECT_FALSE(dispatcher->hasHandler(layer));
    layer->release();
}

TEST_F(TouchTest, BackKeyReachesHandlersInRegistrationOrder) {
    struct BackLayer : Layer {
        std::string name;
        std::vector<std::string>* log;
        void keyBackClicked() override { log->push_back(name); }
    };
    Scene* scene = runScene();
    std::vector<BackLayer*> layers;
    for (const char* name : {"lobby", "dialog"}) {
        auto* l = new BackLayer();
        l->init();
        l->name = name;
        l->log = &log;
        l->setBackKeyEnabled(true);
        scene->addChild(l);
        l->release();
        // These are plain pointers that own nothing. The scene keeps the layers alive, so
        // layers[0] must not be used once it has been removed.
        layers.push_back(l);
    }
    engine::testing::backKey();
    EXPECT_EQ(log, (std::vector<std::string>{"lobby", "dialog"}));
    scene->removeChild(layers[0]);
    engine::testing::backKey();
    // The log was not cleared, so it holds both entries of the first key press and the single one
    // of the second.
    EXPECT_EQ(log, (std::vector<std::string>{"lobby", "dialog", "dialog"}));
}

}  // namespace
