/*
 * Builds a playable round around the tube and gives the tests short ways to work it. SetUp
 * prepares the player and the purchase table, startRound loads and shows a round, and the helpers
 * then fill, tap and look at its tube. They all read the round that startRound stored, so it has
 * to run first. Time passes just when a test advances the clock, which is why the helpers contain
 * exact durations. A test that plays several rounds removes the old one before starting the next.
 */
#pragma once

#include <string>
#include <vector>

#include "App/GameManager.h"
#include "App/SceneUtils.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/PowerBoostTube.h"
#include "BingoGame/PowerBoostWaterLayer.h"
#include "BoostTestSupport.h"
#include "Lobby/TutorialManager.h"
#include "Network/BingoGameProtocol.h"
#include "RoundScene.h"
#include "engine/AudioEngine.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"

namespace tubetest {

using engine::testing::advance;
using engine::testing::runFrames;

// A round scene of room 1 with one or more cards, shown on the manual clock, and its tube; a
// purchase table with the in-game pack (2 boosts for 400 coins); every draw answers 0.
class TubeTest : public boosttest::BoostTest {
protected:
    // The tests compare the button's title with a written 400, so a new price has to be changed
    // there too.
    static constexpr int kCost = 400;

    void SetUp() override {
        BoostTest::SetUp();
        GameManager::getInstance()->setIsGameActive(true);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Common/common.plist");
        countDraws();
        purchases = engine::Dictionary::create();
        purchases->setObject(engine::Integer::create(2), "Purchase_Boost_InGame_Quantity");
        purchases->setObject(engine::Integer::create(kCost), "Purchase_Boost_InGame_Cost");
        purchases->setObject(engine::String::create("bingo.boost.ingame"), "Purchase_Boost_InGame_SKU");
        GameConfigs::getInstance()->setPurchaseData(purchases);
        // No tips and no coins, so neither the immediate hint arrow nor the buy prompt appears
        // unless a test asks for it.
        player()->setBoostTipsLeft(0);
        player()->setCoins(0);
    }
    void TearDown() override {
        // The tutorial manager is shared by all tests, so its state is put back even when a test
        // stopped halfway.
        TutorialManager::getInstance()->setInTutorial(false);
        TutorialManager::getInstance()->currTutorialState = TutorialManager::kTutorialStateNone;
        if (round) round->removeFromParentAndCleanup(true);
        round = nullptr;
        holder = nullptr;
        // A frame runs after both references are dropped and before the base fixture takes down
        // the rest.
        runFrames(1);
        BoostTest::TearDown();
    }

    struct Round {
        int cards;
        bool freeBoosts;
        bool blackout;
        bool tutorial;
    };
    static Round paidRound() { return Round{1, false, false, false}; }

    PowerBoostTube* startRound() { return startRound(paidRound()); }
    PowerBoostTube* startRound(Round r) {
        round = roundtest::loadRoundScene(1, r.blackout);
        if (!round) return nullptr;
        round->setBingoBallNums(roundtest::ballOrder(roundtest::allBalls()));
        records = roundtest::CardRecords();
        // Card ids count from 1, and each card gets the same numbers.
        for (int c = 0; c < r.cards; ++c) records.add(c + 1, roundtest::CardRecords::numbers(0));
        if (r.tutorial) TutorialManager::getInstance()->setInTutorial(true);
        // The records are a member, so the data passed here outlives this call.
        round->prepareScene(records.count(), records.data(), 0, r.freeBoosts, 5);
        round->prepareScene(30, 12, 0);
        holder = engine::Scene::create();
        holder->addChild(round);
        engine::Director::getInstance()->replaceScene(holder);
        runFrames(1);
        // The manager's flag is set before the scene is prepared, the round's own flag after it
        // has run a frame.
        if (r.tutorial) round->setInTutorial(true);
        advance(2);
        // Drops the sounds of the round's start, so effectsPlayed counts from here.
        engine::AudioEngine::getInstance()->takeLog();
        return round->getPowerBoostTube();
    }

    PowerBoostTube* tube() const { return round->getPowerBoostTube(); }
    engine::Node* bulb() const { return tube()->getBulbChild(); }
    engine::Point bulbPoint() const {
        engine::Node* b = bulb();
        return b->convertToWorldSpace(engine::Point(b->getContentSize().width / 2, b->getContentSize().height / 2));
    }
    // Three steps and the time they take, then the reveal's 0.2 s.
    void fillUp() {
        for (int i = 0; i < 3; ++i) tube()->fill(0.2f);
        // The third move ends at 1.1 s and the reveal follows at 1.3 s; the two advances reach
        // 1.15 and 1.4 s. The tube must be empty and not draining, or steps are lost.
        advance(0.2 + 3 * 0.3 + 0.05);
        advance(0.25);
    }
    void tapBulb() {
        engine::testing::tap(bulbPoint());
        runFrames(1);
    }
    bool labelShown(int tag) const {
        engine::Node* label = bulb()->getChildByTag(tag);
        // A label that was never created counts as not shown, so a test that needs the difference
        // looks up the child itself.
        return label && label->isVisible();
    }
    bool promptShown() const { return tube()->getBuyBoostPrompt()->isVisible(); }
    static int effectsPlayed(const std::string& name) {
        int count = 0;
        // Taking the log empties it: a second call counts just newer sounds, and asking for one
        // name also discards the others.
        for (const auto& call : engine::AudioEngine::getInstance()->takeLog())
            if (call.operation == "playEffect" && call.file == name + ".ogg") ++count;
        return count;
    }
    // The running scene's pop-ups of that tag.
    int dialogsTagged(int tag) const {
        int count = 0;
        engine::Layer* layer = SceneUtils::getCurrentRunningSceneLayer();
        // Without a running layer the count is 0.
        if (layer)
            for (engine::Object* o : *layer->getChildren())
                if (static_cast<engine::Node*>(o)->getTag() == tag) ++count;
        return count;
    }

    // A plain pointer to the table given to the configs, kept so that tests can change entries
    // later.
    engine::Dictionary* purchases = nullptr;
    engine::RefPtr<InGameScene> round;
    engine::RefPtr<engine::Scene> holder;
    roundtest::CardRecords records;
};

}  // namespace tubetest
