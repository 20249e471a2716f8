#pragma once

#include <string>
#include <vector>

#include "UI/Button.h"
#include "UI/PopUpLayer.h"
#include "UiTestSupport.h"
#include "engine/SpriteFrame.h"

namespace roundpopups {

// The kit's running scene with the round's HUD sheet loaded too.
class RoundPopUpTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/BingoGame/inGameHUD.plist");
    }
};

// Taps a picture button (its menu item's centre) or any other node's anchor point.
inline void tapButton(Button* button) { engine::testing::tap(uitest::onScreen(button->getMenuItem())); }
inline void tapNode(engine::Node* node) { engine::testing::tap(uitest::onScreen(node)); }

// Logs each report with the pop-up's tag.
class Owner : public PopUpDelegate {
public:
    void closeButtonPressed(PopUpLayer* p) override { log.push_back("close " + std::to_string(p->getTag())); }
    void buttonPressed(PopUpLayer* p) override { log.push_back("button " + std::to_string(p->getTag())); }
    void button2Pressed(PopUpLayer* p) override { log.push_back("button2 " + std::to_string(p->getTag())); }
    std::vector<std::string> log;
};

}  // namespace roundpopups
