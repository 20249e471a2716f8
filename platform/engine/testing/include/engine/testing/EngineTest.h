#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/testing/EngineTesting.h"

namespace engine {
namespace testing {

// A test fixture with the manual clock and a 480 x 320 window. The pool is drained at the end of
// the test so lifetimes end inside it (and ASan sees leaks and bad frees there).
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = ManualClock::install();
        setUpWindow(480, 320);
    }
    void TearDown() override {
        AutoreleasePool::current()->drain();
        Clock::set(nullptr);
    }

    std::shared_ptr<ManualClock> clock;
};

// EngineTest with an empty scene already running (entered by one frame); tests add nodes to it.
class RunningSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Director* director = Director::getInstance();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        runFrames(1);
    }

    Scene* scene = nullptr;
};

}  // namespace testing
}  // namespace engine
