#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BingoGame/WaitingRoomScene.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Network/BingoGameRoom.h"
#include "UI/DialogBox.h"
#include "UiTestSupport.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"

namespace waitingroom {

using BingoGameNetwork::BingoGameRoom;
using engine::testing::advance;
using engine::testing::runFrames;

struct Entry {
    int roomNum = 1;
    int bet = 1;
    bool inEventGame = false;
    bool freeBoostRound = false;
    bool promptNotification = false;
    bool keepMusic = false;
};

// The waiting room as the lobby's room card opens it, on the manual clock in a 480 x 320 window
// with the shipped art, a fresh player and configuration, and the bingo game room in a chosen
// state (no server: a join only moves the room to "joining").
class WaitingRoomTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        User::purgeForTests();
        GameConfigs::purgeForTests();
        BingoGameRoom::getInstance()->setState(BingoGameRoom::kGameOffline);
    }
    void TearDown() override {
        holder = nullptr;
        layer = nullptr;
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        runFrames(2);
        BingoGameRoom::getInstance()->setState(BingoGameRoom::kGameOffline);
        GameConfigs::purgeForTests();
        User::purgeForTests();
        UiTest::TearDown();
    }

    // Loads the scene with the room in `state` and runs it for one frame (entry).
    WaitingRoomScene* enter(BingoGameRoom::_GameState state, const Entry& e = Entry()) {
        BingoGameRoom::getInstance()->setState(state);
        holder = WaitingRoomScene::loadScene(false, e.roomNum, e.bet, e.inEventGame, e.freeBoostRound,
                                             e.promptNotification, e.keepMusic);
        if (!holder) return nullptr;
        layer = dynamic_cast<WaitingRoomScene*>(holder->getChildren()->objectAtIndex(0));
        engine::Director::getInstance()->replaceScene(holder);
        runFrames(1);
        return layer;
    }
    // Lets the scene go: another scene runs and the fixture's holds are dropped.
    void leaveScene() {
        holder = nullptr;
        layer = nullptr;
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        runFrames(2);
    }

    template <class T>
    T* popUp(int tag) const {
        return layer ? dynamic_cast<T*>(layer->getChildByTag(tag)) : nullptr;
    }
    // The pop-ups of a kind on the scene.
    template <class T>
    std::vector<T*> popUps() const {
        std::vector<T*> out;
        if (!layer) return out;
        for (engine::Object* o : *layer->getChildren())
            if (auto* p = dynamic_cast<T*>(o)) out.push_back(p);
        return out;
    }
    // The texts of the scene's direct children that are labels.
    std::vector<std::string> labelTexts() const {
        std::vector<std::string> out;
        if (!layer) return out;
        for (engine::Object* o : *layer->getChildren())
            if (auto* l = dynamic_cast<engine::LabelProtocol*>(o)) out.push_back(l->getString());
        return out;
    }

    engine::RefPtr<engine::Scene> holder;
    WaitingRoomScene* layer = nullptr;
};

}  // namespace waitingroom
