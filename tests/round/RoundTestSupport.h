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

// Card records as the bingo game room hands them over, with their numbers kept here.
class CardRecords {
public:
    // Column c of row r holds 15c + 1 + (r + shift) mod 15: numbers of the right columns, no
    // repeats on the card.
    static std::vector<uint8_t> numbers(int shift) {
        std::vector<uint8_t> out(25);
        for (int cell = 0; cell < 25; ++cell)
            out[cell] = static_cast<uint8_t>(15 * (cell % 5) + 1 + (cell / 5 + shift) % 15);
        return out;
    }
    void add(int id, std::vector<uint8_t> nums, int32_t special = 0, std::array<uint8_t, 4> gifts = {},
             int announced = -1) {
        store_.push_back(std::move(nums));
        BingoGameNetwork::_GameCard card;
        card.cardID = id;
        card.numNumbers = announced >= 0 ? announced : static_cast<int32_t>(store_.back().size());
        std::copy(gifts.begin(), gifts.end(), card.giftCounts);
        card.specialPatternMask = special;
        cards_.push_back(card);
    }
    void addStandard(int count, int firstID = 1) {
        for (int i = 0; i < count; ++i) add(firstID + i, numbers(i));
    }
    // The records, their number pointers fixed to the storage.
    BingoGameNetwork::_GameCard* data() {
        for (size_t i = 0; i < cards_.size(); ++i) cards_[i].numbers = store_[i].empty() ? nullptr : store_[i].data();
        return cards_.data();
    }
    int count() const { return static_cast<int>(cards_.size()); }

private:
    std::vector<std::vector<uint8_t>> store_;
    std::vector<BingoGameNetwork::_GameCard> cards_;
};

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
        engine::Node* node = SceneUtils::loadNodeFromCCB("BingoGame/InGameScene.ccbi");
        InGameScene* round = dynamic_cast<InGameScene*>(node);
        if (!round) return nullptr;
        round->setCardNumRows(5);
        round->setCardNumCols(5);
        round->setIsMultiBingo(true);
        round->setRoomNum(o.roomNum);
        round->setFreeDaubIndex(12);
        round->setBetMultiplier(o.bet);
        round->setIsBlackout(o.blackout);
        round->setWinningPatterns(BingoCard::createWinningPatterns(o.blackout));
        round->setBallInterval(3);
        round->setTotalBalls(75);
        // From 75 down: the first balls are on none of the fixture's cards, so the ball clock calls
        // nothing a test daubs.
        engine::Array* order = engine::Array::create();
        for (int n = 75; n >= 1; --n) order->addObject(engine::Integer::create(n));
        round->setBingoBallNums(order);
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
