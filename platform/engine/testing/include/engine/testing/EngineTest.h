#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/testing/EngineTesting.h"
#include "engine/testing/ManualClockTest.h"

namespace engine {
namespace testing {

// A test fixture with the manual clock and a 480 x 320 window. The test's life ends in its
// tear-down (endLife: the pool drained, every singleton torn down), while the fixture's members
// still exist, so lifetimes end inside the test (and ASan sees leaks and bad frees there).
class EngineTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        setUpWindow(480, 320);
    }
    void TearDown() override {
        endLife();
        ManualClockTest::TearDown();
    }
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
