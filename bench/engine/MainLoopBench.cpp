// One main-loop pass (scheduler, action ticks, visit, pool drain) over a scene of 2,000 nodes of
// which 500 run actions, on the manual clock.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"

namespace {

using namespace engine;

void BM_MainLoopPass(benchmark::State& state) {
    auto clock = ManualClock::install();
    GLView* view = GLView::create("bench");
    view->setFrameSize(1280, 720);
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    Scene* scene = Scene::create();
    // The benchmark may run this function more than once: later runs replace the scene.
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);

    // 20 groups of 99 children under a layer each: 2,000 nodes with the scene and layers.
    const int kNodes = 2000, kAnimated = 500;
    int made = 1;  // the scene
    int animated = 0;
    while (made < kNodes) {
        Node* group = Layer::create();
        scene->addChild(group, made % 3);
        ++made;
        for (int i = 0; i < 99 && made < kNodes; ++i, ++made) {
            Node* n = Node::create();
            n->setContentSize(Size(20, 20));
            n->setPosition(static_cast<float>(made % 1280), static_cast<float>(made % 720));
            group->addChild(n, i % 5 - 2);
            if (animated < kAnimated && i % 4 == 0) {
                n->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Point(10, 0)),
                                                                    RotateBy::create(0.25f, 45),
                                                                    MoveBy::create(0.5f, Point(-10, 0)), nullptr)));
                ++animated;
            }
        }
    }
    clock->advance(1.0 / 60);
    director->mainLoop();  // enters the scene

    for (auto _ : state) {
        clock->advance(1.0 / 60);
        director->mainLoop();
    }
    state.counters["nodes"] = static_cast<double>(made);
    state.counters["actions"] = director->getActionManager()->numberOfRunningActions();
    state.counters["drawn"] = static_cast<double>(director->getLastDrawOrder().size());
    director->replaceScene(Scene::create());
    clock->advance(1.0 / 60);
    director->mainLoop();
}
BENCHMARK(BM_MainLoopPass)->Unit(benchmark::kMicrosecond);

}  // namespace
