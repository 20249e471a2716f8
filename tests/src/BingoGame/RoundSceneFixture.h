#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RoundTestSupport.h"
#include "engine/Array.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"
#include "engine/Values.h"

#include "App/TimeUtils.h"
#include "BingoGame/BingoBallsLayer.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/GameResultScene.h"
#include "BingoGame/InGameScene.h"
#include "Network/BingoGameRoom.h"

namespace roundtest {

constexpr double kFrame = 1.0 / 60;

// Card n's cell (row, column) holds 15 x column + row + 1 + n (n from 0 to 4 keeps every column
// in its range); the ball order calls card 0's top row first (1, 16, 31, 46, 61), then the rest
// of 1 to 75 in ascending order.
inline uint8_t cardNumber(int card, int cell) { return static_cast<uint8_t>(15 * (cell % 5) + cell / 5 + 1 + card); }

inline std::vector<uint8_t> topRowFirst() {
    std::vector<uint8_t> balls = {1, 16, 31, 46, 61};
    for (uint8_t n = 1; n <= 75; ++n)
        if (std::find(balls.begin(), balls.end(), n) == balls.end()) balls.push_back(n);
    return balls;
}

// The round scene as the waiting room builds it, with the ball order, the interval and the round
// of the test, entered with the bingo game room in a running round (offline: claims are not sent).
class RoundSceneTest : public RoundTest {
protected:
    struct Round {
        int cards = 2;
        int autoDaubCards = 0;
        int bet = 1;
        float interval = 3;
        int elapsedMs = 0;
        int bingosLeft = 30;
        int players = 12;
        bool blackout = false;
        std::vector<uint8_t> balls = topRowFirst();
    };

    void SetUp() override {
        RoundTest::SetUp();
        BingoGameNetwork::BingoGameRoom::getInstance()->setState(BingoGameNetwork::BingoGameRoom::kGameRoundRunning);
    }
    void TearDown() override {
        round = nullptr;
        RoundTest::TearDown();
    }

    void enter(const Round& r) {
        CardRecords records;
        for (int c = 0; c < r.cards; ++c) {
            std::vector<uint8_t> nums(25);
            for (int cell = 0; cell < 25; ++cell) nums[static_cast<size_t>(cell)] = cardNumber(c, cell);
            records.add(41 + c, nums);
        }
        RoundOptions o;
        o.autoDaubCards = r.autoDaubCards;
        o.bet = r.bet;
        o.blackout = r.blackout;
        o.bingosLeft = r.bingosLeft;
        o.players = r.players;
        o.elapsedMs = r.elapsedMs;
        o.enter = false;
        round = startRound(records, o);
        ASSERT_NE(round, nullptr);
        round->setIsMultiBingo(false);
        round->setBallInterval(r.interval);
        round->setTotalBalls(static_cast<int>(r.balls.size()));
        engine::Array* order = engine::Array::create();
        for (uint8_t b : r.balls) order->addObject(engine::Integer::create(b));
        round->setBingoBallNums(order);
        engine::Director::getInstance()->replaceScene(holder);
        runFrames(1);
    }

    // Seconds since the round's start (the scene's clock).
    double sinceStart() const {
        return static_cast<double>(TimeUtils::timeDiffTilNowMS(round->getRoundStart())) / 1000.0;
    }
    // Frames until the round's clock reads t.
    void advanceTo(double t) {
        while (sinceStart() + 1e-6 < t) runFrames(1);
    }

    BingoCard* card(int index) const { return round->getBingoCardByID(41 + index); }
    int calledCount() const {
        return round->getCalledBallNums() ? static_cast<int>(round->getCalledBallNums()->count()) : 0;
    }
    int rackCount() const {
        auto* rack = dynamic_cast<BingoBallsLayer*>(round->getBallsLayerNode());
        return rack ? static_cast<int>(rack->getBalls()->count()) : -1;
    }
    bool buttonEnabled(int index) const {
        engine::ControlButton* button = card(index)->getBingoButton();
        return button && button->isEnabled();
    }
    // The result screen, once the scene has been replaced by one holding it.
    static GameResultScene* resultScreen() {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        if (!running || !running->getChildren()) return nullptr;
        for (engine::Object* o : *running->getChildren())
            if (auto* result = dynamic_cast<GameResultScene*>(o)) return result;
        return nullptr;
    }
    int bingos() const {
        engine::Array* list = round->getGameResult()->getBingoList();
        return list ? static_cast<int>(list->count()) : 0;
    }
    static void advanceFrames(double seconds) { advance(seconds); }

    engine::RefPtr<InGameScene> round;
};

}  // namespace roundtest
