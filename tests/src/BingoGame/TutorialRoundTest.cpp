// The first game's round driven from the waiting room's set-up through every tutorial state to
// the tutorial's bingo with taps on the manual clock: each state's cut-outs, speech, tip and ball;
// extra daubs and closes out of order.
#include "TubeTestSupport.h"

#include "BingoGame/BingoCardCell.h"
#include "BingoGame/BingoCardScrollView.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/GameResultScene.h"
#include "BingoGame/WinningPatternPopUp.h"
#include "Lobby/TutorialLayer.h"
#include "UI/ArrowTips.h"

namespace tubetest {
namespace {

class TutorialRoundTest : public TubeTest {
protected:
    // The waiting room's set-up: state 3, one card (id 1) whose second column holds the first five
    // balls of the order, 28 bingos left, 80 players, nothing elapsed, then prepareTutorial.
    void startTutorial() {
        TutorialManager::getInstance()->setInTutorial(true);
        TutorialManager::getInstance()->setCurrTutorialState(3);
        round = roundtest::loadRoundScene(1, false, false);
        ASSERT_NE(round, nullptr);
        // Column 1 holds 16 to 20: the order starts with them.
        std::vector<int> order = {16, 17, 18, 19, 20};
        for (int n = 1; n <= 75; ++n)
            if (n < 16 || n > 20) order.push_back(n);
        round->setBingoBallNums(roundtest::ballOrder(order));
        records = roundtest::CardRecords();
        records.add(1, roundtest::CardRecords::numbers(0));
        round->prepareScene(records.count(), records.data(), 0, false, 0);
        round->prepareScene(28, 80, 0);
        round->prepareTutorial();
        holder = engine::Scene::create();
        holder->addChild(round);
        engine::Director::getInstance()->replaceScene(holder);
        runFrames(1);
        advance(3);  // the room comes in
    }

    static int state() { return TutorialManager::getInstance()->currTutorialState; }
    TutorialLayer* layer() const { return round->getTutorialLayer(); }
    BingoCard* card() const { return round->getBingoCardByID(1); }
    engine::Point cellPoint(int i) const { return card()->convertToWorldSpace(card()->getCellPosition(i)); }
    void tapCell(int i) {
        engine::testing::tap(cellPoint(i));
        runFrames(1);
    }
    void tapElsewhere() {
        engine::testing::tap(engine::Point(5, 5));
        runFrames(1);
    }
    bool called(int number) const {
        for (engine::Object* o : *round->getCalledBallNums())
            if (static_cast<engine::Integer*>(o)->getValue() == number) return true;
        return false;
    }
    int timesCalled(int number) const {
        int n = 0;
        for (engine::Object* o : *round->getCalledBallNums())
            if (static_cast<engine::Integer*>(o)->getValue() == number) ++n;
        return n;
    }
    bool holeOver(const engine::Point& p) const { return layer()->isInHole(p); }
    // The tip's arrow points at the cut-out of that index.
    void expectTip(int cutOut) const {
        ASSERT_NE(layer()->getTip(), nullptr);
        EXPECT_EQ(layer()->getTipCutOut(), cutOut);
    }
};

TEST_F(TutorialRoundTest, EveryStateFromTheFirstBallToTheTutorialBingo) {
    player()->setLastUnusedBoost(static_cast<_MagicBoostID>(-1));
    ASSERT_NO_FATAL_FAILURE(startTutorial());
    ASSERT_NE(layer(), nullptr);
    EXPECT_TRUE(round->getInTutorial());
    // The first five balls count as called; the first is shown and announced.
    EXPECT_EQ(timesCalled(16), 2);
    EXPECT_TRUE(called(20));
    EXPECT_EQ(effectsPlayed("Audio/Voice/ball_16"), 1);
    EXPECT_TRUE(layer()->isTintShown());
    EXPECT_TRUE(layer()->isHostessShown());
    EXPECT_EQ(layer()->getSpeech(), "Tap on the number\nwhen it is called");
    expectTip(0);
    EXPECT_TRUE(holeOver(cellPoint(1)));
    EXPECT_FALSE(holeOver(cellPoint(6)));

    // State 3: the daub of cell 1 passes through its hole; 1.5 s later the tube's speech (4).
    tapCell(1);
    EXPECT_TRUE(card()->getCellByIndex(1)->hasDaub);
    EXPECT_EQ(state(), 3);
    advance(1.6);
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(layer()->getSpeech(), "Magic Boost tube is filled\nevery time you daub!");
    EXPECT_TRUE(holeOver(round->tutorialBulbCutOut()->getPosition()));
    EXPECT_FALSE(holeOver(cellPoint(1)));

    // State 4: any tap; the second ball and cell 6 (5).
    tapElsewhere();
    EXPECT_EQ(state(), 5);
    EXPECT_EQ(effectsPlayed("Audio/Voice/ball_17"), 1);
    EXPECT_TRUE(holeOver(cellPoint(6)));
    EXPECT_FALSE(layer()->isHostessShown());
    expectTip(2);

    // A tap beside the holes is swallowed: cell 0 stays undaubed.
    tapCell(0);
    EXPECT_FALSE(card()->getCellByIndex(0)->hasDaub);
    EXPECT_EQ(state(), 5);

    tapCell(6);
    advance(1.6);
    EXPECT_EQ(state(), 6);
    EXPECT_EQ(layer()->getSpeech(), "You've found a Magic Egg!\nCollect gifts as you play!");
    EXPECT_TRUE(layer()->isHostessShown());

    // State 6: any tap; the third ball and cell 11 added (7).
    tapElsewhere();
    EXPECT_EQ(state(), 7);
    EXPECT_EQ(effectsPlayed("Audio/Voice/ball_18"), 1);
    EXPECT_TRUE(holeOver(cellPoint(11)));
    EXPECT_TRUE(holeOver(cellPoint(6))) << "added to the holes";
    expectTip(3);

    // State 7: the daub of cell 11 charges the tube (8).
    tapCell(11);
    EXPECT_EQ(state(), 8);
    EXPECT_EQ(layer()->getSpeech(),
              "Magic Boost tube is fully charged!\nAdd Magic Boost to your card to\nincrease your chance of winning!");
    expectTip(1);
    PowerBoostTube* t = tube();
    advance(1.5);
    ASSERT_TRUE(t->hasMagicBoost());
    EXPECT_EQ(t->getCurrentBoost()->magicBoostID(), kMagicBoostBomb) << "the tutorial's boost is always a Bomb";
    EXPECT_EQ(t->getBoostTips(), nullptr) << "no hint arrow in the tutorial";

    // State 8: the tap on the bulb spends it, for free, and calls the fourth ball (9).
    const int bombs = player()->getBoostCount(kMagicBoostBomb);
    engine::testing::tap(round->tutorialBulbCutOut()->getPosition());
    runFrames(1);
    EXPECT_FALSE(t->hasMagicBoost());
    EXPECT_EQ(state(), 9);
    EXPECT_EQ(player()->getBoostCount(kMagicBoostBomb), bombs);
    EXPECT_EQ(effectsPlayed("Audio/Voice/ball_19"), 1);
    EXPECT_TRUE(holeOver(cellPoint(16)));
    expectTip(4);

    // State 9: the daub of cell 16 (10); the Bomb's speech 1.5 s later.
    tapCell(16);
    EXPECT_EQ(state(), 10);
    EXPECT_TRUE(holeOver(cellPoint(21)));
    advance(1.6);
    EXPECT_EQ(layer()->getSpeech(),
              "Wow! You've just triggered the\nBomb Magic Boost! Neighboring\nspaces are daubed for free!");

    // State 10: any tap opens the winning patterns (11); closing them shows the BINGO button (12).
    tapElsewhere();
    EXPECT_EQ(state(), 11);
    WinningPatternPopUp* shown = nullptr;
    for (engine::Object* o : *round->getChildren())
        if (auto* p = dynamic_cast<WinningPatternPopUp*>(o)) shown = p;
    ASSERT_NE(shown, nullptr);
    shown->close();
    advance(1);
    EXPECT_EQ(state(), 12);
    EXPECT_EQ(layer()->getSpeech(), "You've got a winning\npattern! Tap to Bingo!");
    expectTip(0);

    // State 12: BINGO; the fixed win, and the result scene 4 s later.
    tapCell(21);  // the last cell of the column (a daub passes through its hole)
    engine::ControlButton* bingo = card()->getBingoButton();
    ASSERT_NE(bingo, nullptr);
    const engine::Size size = bingo->getContentSize();
    engine::testing::tap(bingo->convertToWorldSpace(engine::Point(size.width / 2, size.height / 2)));
    runFrames(1);
    EXPECT_EQ(state(), 13);
    EXPECT_FALSE(round->getInTutorial());
    EXPECT_FALSE(layer()->isTintShown());
    EXPECT_TRUE(card()->getIsBingo());
    BingoGameResult* result = round->getGameResult();
    ASSERT_EQ(result->getBingoList()->count(), 1u);
    auto* winner = dynamic_cast<BingoWinner*>(result->getBingoList()->objectAtIndex(0));
    ASSERT_NE(winner, nullptr);
    EXPECT_EQ(winner->getNumCoins(), 260);
    EXPECT_EQ(winner->getNumDiamonds(), 4);
    EXPECT_EQ(winner->getNumRuby(), 10);
    EXPECT_EQ(winner->getRank(), 1);
    advance(3.8);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), holder.get());
    advance(0.4);
    runFrames(2);
    engine::Scene* next = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(next, holder.get());
    EXPECT_NE(dynamic_cast<GameResultScene*>(next->getChildren()->objectAtIndex(0)), nullptr);
}

TEST_F(TutorialRoundTest, ExtraDaubsAndClosesOutOfOrderFollowTheStateOnly) {
    ASSERT_NO_FATAL_FAILURE(startTutorial());
    // Two daubs in state 3: two delayed steps; the second finds state 4 and does nothing.
    tapCell(1);
    card()->daub(card()->getCellByIndex(7));
    advance(1.6);
    EXPECT_EQ(state(), 4);

    // A closed pop-up outside state 11 advances by the table all the same.
    round->closeButtonPressed(nullptr);
    EXPECT_EQ(state(), 5);

    // After the bingo every further call only schedules a step that does nothing.
    TutorialManager::getInstance()->setCurrTutorialState(13);
    round->nextTutorialStep();
    advance(2);
    EXPECT_EQ(state(), 13);
}

}  // namespace
}  // namespace tubetest
