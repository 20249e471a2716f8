#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "App/GameManager.h"
#include "App/SceneUtils.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardCell.h"
#include "BingoGame/BingoCardScrollView.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/MagicBoost.h"
#include "BoostTestSupport.h"
#include "Network/BingoGameProtocol.h"
#include "RoundScene.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"

namespace boosttest {

using engine::testing::advance;
using engine::testing::runFrames;

// A round scene of room 1 with cards whose cell i holds 15 (i mod 5) + 1 + i / 5 (so column 0
// holds 1 to 5 and column 1 holds 16 to 20), the ball order 1 to 75, on the manual clock; every
// draw answers 0 unless a test scripts it (a placement takes the lowest free cell).
class BoostCardTest : public BoostTest {
protected:
    void SetUp() override {
        BoostTest::SetUp();
        GameManager::getInstance()->setIsGameActive(true);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Common/common.plist");
        countDraws();
    }
    void TearDown() override {
        if (round) round->removeFromParentAndCleanup(true);
        round = nullptr;
        holder = nullptr;
        runFrames(1);
        BoostTest::TearDown();
    }

    static int numberOf(int cell) { return 15 * (cell % 5) + 1 + cell / 5; }

    // Loads and sets up the round scene with `cards` cards (ids 1 up) and shows it unless told not
    // to (a scene not shown places no gifts by itself).
    InGameScene* startRound(int cards = 1, std::array<uint8_t, 4> gifts = {}, bool enter = true) {
        round = roundtest::loadRoundScene();
        if (!round) return nullptr;
        round->setBingoBallNums(roundtest::ballOrder(roundtest::allBalls()));
        records = roundtest::CardRecords();
        for (int c = 0; c < cards; ++c) records.add(c + 1, roundtest::CardRecords::numbers(0), 0, gifts);
        round->prepareScene(records.count(), records.data(), 0, false, 5);
        round->prepareScene(30, 12, 0);
        holder = engine::Scene::create();
        holder->addChild(round);
        if (enter) {
            engine::Director::getInstance()->replaceScene(holder);
            runFrames(1);
            advance(2);  // the room comes in
        }
        engine::AudioEngine::getInstance()->takeLog();
        return round;
    }
    BingoCard* card(unsigned i = 0) const {
        return dynamic_cast<BingoCard*>(round->getCardView()->getAllCards()->objectAtIndex(i));
    }
    BingoCardCell* cell(int i, unsigned c = 0) const { return card(c)->getCellByIndex(i); }
    MagicBoost* slot(int i, unsigned c = 0) const {
        int count = 0;
        const engine::RefPtr<MagicBoost>* slots = card(c)->getMagicBoostList(count);
        return i >= 0 && i < count ? slots[i].get() : nullptr;
    }
    std::vector<int> boostCells(unsigned c = 0) const {
        std::vector<int> cells;
        for (int i = 0; i < 25; ++i)
            if (slot(i, c)) cells.push_back(i);
        return cells;
    }
    void callNumber(int number) { round->getCalledBallNums()->addObject(engine::Integer::create(number)); }
    bool confirmed(int i, unsigned c = 0) const { return cell(i, c)->isConfirmed; }

    // How many times the effect (named without extension) was played since the last look.
    static int effectsPlayed(const std::string& name) {
        int count = 0;
        for (const auto& call : engine::AudioEngine::getInstance()->takeLog())
            if (call.operation == "playEffect" && call.file == name + ".ogg") ++count;
        return count;
    }
    // The "+n XP" texts floating over the card (shown or still to show).
    int xpTexts(unsigned c = 0) const {
        int count = 0;
        for (engine::Object* o : *card(c)->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(o))
                if (label->getString().find(" XP") != std::string::npos) ++count;
        return count;
    }
    // The sprites shown in the card's batch of that sheet image.
    int visibleIn(const char* sheet, unsigned c = 0) const {
        engine::SpriteBatchNode* batch = card(c)->getMagicBoostAnimationBatchNode(sheet);
        int count = 0;
        if (batch)
            for (engine::Object* o : *batch->getChildren())
                if (static_cast<engine::Node*>(o)->isVisible()) ++count;
        return count;
    }

    engine::RefPtr<InGameScene> round;
    engine::RefPtr<engine::Scene> holder;
    roundtest::CardRecords records;
};

}  // namespace boosttest
