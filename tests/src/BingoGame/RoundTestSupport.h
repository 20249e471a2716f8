#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "App/RoomAssetsManager.h"
#include "App/SceneUtils.h"
#include "BingoGame/BingoBallsLayer.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardCell.h"
#include "BingoGame/BingoCardScrollView.h"
#include "BingoGame/InGameScene.h"
#include "Data/RoomsData.h"
#include "Network/BingoGameProtocol.h"
#include "RoundScene.h"
#include "UI/LabelWithStroke.h"
#include "UiTestSupport.h"
#include "engine/BitmapLabel.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Values.h"

namespace roundtest {

using engine::testing::advance;
using engine::testing::runFrames;

struct RoundOptions {
    int roomNum = 1;
    int autoDaubCards = 0;
    bool freeBoostRound = false;
    bool blackout = false;
    int bet = 1;
    int bingosLeft = 30;
    int players = 12;
    int elapsedMs = 0;
    bool enter = true;
    bool ballClock = false;  // off: the test calls the numbers itself (call below)
};

// The round scene as the waiting room builds it, on the manual clock in a 480 x 320 window
// (a phone: two cards a page), with the shipped art.
class RoundTest : public uitest::UiTest {
protected:
    // Loads, sets up and (unless told otherwise) shows the round scene with the records.
    InGameScene* startRound(CardRecords& records, const RoundOptions& o = RoundOptions()) {
        InGameScene* round = loadRoundScene(o.roomNum, o.blackout);
        if (!round) return nullptr;
        round->setBetMultiplier(o.bet);
        round->setBallInterval(3);
        // From 75 down: the first balls are on none of the fixture's cards, so the ball clock calls
        // nothing a test daubs.
        round->setBingoBallNums(ballOrder(allBalls(true)));
        round->prepareScene(records.count(), records.data(), o.autoDaubCards, o.freeBoostRound, 5);
        round->prepareScene(o.bingosLeft, o.players, o.elapsedMs);
        holder = engine::Scene::create();
        holder->addChild(round);
        if (o.enter) {
            engine::Director::getInstance()->replaceScene(holder);
            runFrames(1);
            if (!o.ballClock) round->unschedule(engine::handler(&InGameScene::updateBalls));
        }
        return round;
    }
    static void call(InGameScene* round, int number) {
        round->getCalledBallNums()->addObject(engine::Integer::create(number));
    }
    static engine::Array* cardsOf(InGameScene* round) { return round->getCardView()->getAllCards(); }
    static BingoCard* card(InGameScene* round, unsigned i) {
        return dynamic_cast<BingoCard*>(cardsOf(round)->objectAtIndex(i));
    }
    // The window point of cell i's centre, moved by (dx, dy).
    static engine::Point cellOnScreen(BingoCard* c, int i, float dx = 0, float dy = 0) {
        engine::Point p = c->convertToWorldSpace(c->getCellPosition(i));
        return engine::Point(p.x + dx, p.y + dy);
    }
    engine::RefPtr<engine::Scene> holder;
};

}  // namespace roundtest
