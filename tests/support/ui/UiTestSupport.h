#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/GameManager.h"
#include "Data/UserData.h"
#include "Data/testing/UserDataTesting.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/MenuItem.h"
#include "engine/SpriteFrame.h"
#include "engine/testing/EngineTest.h"
#include "testsupport/TempDir.h"

namespace uitest {

using engine::testing::advance;
using engine::testing::runFrames;

// A running scene on the manual clock, the shipped art, a fresh settings store and an active game
// (so sounds play), with the audio log emptied.
class UiTest : public engine::testing::RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(writable.path() + "/");
        UserDataTesting::purge();
        GameManager::getInstance()->setIsGameActive(true);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Common/common.plist");
        engine::AudioEngine::getInstance()->takeLog();
    }
    void TearDown() override {
        UserDataTesting::purge();
        engine::EngineFileUtils::getInstance()->clearOverrides();
        RunningSceneTest::TearDown();
    }

    // How many times the effect (named without extension) was played since the last look.
    static int effectsPlayed(const std::string& name) {
        int count = 0;
        for (const auto& call : engine::AudioEngine::getInstance()->takeLog())
            if (call.operation == "playEffect" && call.file == name + ".ogg") ++count;
        return count;
    }

    testsupport::TempDir writable;
};

// A target that counts the calls of its handlers.
class Clicks : public engine::Object {
public:
    void onItem(engine::Object*) { log.push_back("item"); }
    void onControl(engine::Object*, unsigned event) { log.push_back("control " + std::to_string(event)); }
    int count(const std::string& what) const {
        int n = 0;
        for (const auto& entry : log) n += entry == what;
        return n;
    }
    std::vector<std::string> log;
};

// A plain item of the given size that reports to `clicks`.
inline engine::MenuItem* item(Clicks& clicks, const engine::Size& size = engine::Size(40, 40)) {
    engine::MenuItem* it = engine::MenuItem::create(&clicks, engine::handler(&Clicks::onItem));
    it->setContentSize(size);
    return it;
}

// The node's anchor point in window coordinates.
inline engine::Point onScreen(const engine::Node* node) { return node->convertToWorldSpaceAR(engine::Point()); }

}  // namespace uitest
