#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/FileUtils.h"
#include "engine/Widgets.h"
#include "engine/testing/EngineTest.h"

// A running 480 x 320 scene on the manual clock, with the assets root on the fixture folder:
// tiny.png (37 x 21), photo.jpg (45 x 29), sheet.png (64 x 64) with sheet-format0..3.plist (the
// same three frames in each format) and rotated.plist, font.fnt with font.png.
class WidgetTest : public engine::testing::RunningSceneTest {
protected:
    void SetUp() override {
        engine::EngineFileUtils::getInstance()->setAssetsRoot(WIDGET_FIXTURES_DIR);
        RunningSceneTest::SetUp();
    }

    static std::string fixture(const std::string& name) { return std::string(WIDGET_FIXTURES_DIR) + "/" + name; }
};
