// The tube in a shown round scene on the manual clock: filling and revealing, spending by a tap
// in paid, free and tutorial rounds, the ten-spend limit, the bulb's labels and the buy prompt,
// the purchase's outcomes and the hint arrow.
#include "TubeTestSupport.h"

#include "BingoGame/BingoCardScrollView.h"
#include "BingoGame/BingoGameResult.h"
#include "Shop/PurchaseManager.h"
#include "UI/ArrowTips.h"
#include "UI/DialogBox.h"
#include "engine/ParticleSystem.h"

namespace tubetest {
namespace {

// Adds nothing to the shared fixture but gives these tests a suite name of their own. They prepare
// the player, start a round, move the clock by hand and then read the tube, the player and the
// round's result.
class TubeScreenTest : public TubeTest {};

TEST_F(TubeScreenTest, ThreeQuickStepsFillInThreeMovesAndTheBoostShowsAfterFull) {
    // With one kind owned, the reveal can show nothing else.
    player()->setBoostCount(kMagicBoostBomb, 3);
    PowerBoostTube* t = startRound();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->isInitialised());
    const float full = t->getWater().fullHeight;
    ASSERT_GT(full, 0);
    engine::Node* body = t->getWaterLayerChild()->getWaterMiddleChild();
    const float bodyStart = body->getPositionY();
    // The body hangs a full tube height below its end position, so filling moves it from -full up
    // to 0.
    EXPECT_FLOAT_EQ(bodyStart, -full) << "the tube starts empty";

    // The first step pours and three wait. The tube is full after three, so the fourth is dropped
    // when its turn would come.
    for (int i = 0; i < 4; ++i) t->fill(0.2f);
    EXPECT_EQ(t->getWater().pendingFills, 3);
    // One 0.3 s move after another (the next starts as the last ends).
    const float slack = full / 10;
    // The first move begins after 0.2 s and lasts 0.3 s. The three moves therefore end at 0.5, 0.8
    // and 1.1 s, which is where the positions are read.
    advance(0.2 + 0.3);
    EXPECT_NEAR(body->getPositionY(), bodyStart + full / 3, slack) << "one move at a time";
    advance(0.3);
    EXPECT_NEAR(body->getPositionY(), bodyStart + 2 * full / 3, slack);
    // The extra 0.04 s puts the clock safely past the end of the last move, so the position can be
    // checked to 0.01 instead of the wider slack.
    advance(0.3 + 0.04);
    EXPECT_NEAR(body->getPositionY(), bodyStart + full, 0.01);
    EXPECT_TRUE(t->isFull());
    EXPECT_EQ(t->getWater().pendingFills, 0) << "the fourth step was lost on a full tube";
    EXPECT_EQ(effectsPlayed("Audio/Effects/waterBubble"), 3);

    // The tube is full at 1.1 s and the reveal is due at 1.3 s. This stops at 1.24 s, and the next
    // advance reaches 1.36 s.
    advance(0.1);
    EXPECT_FALSE(t->hasMagicBoost()) << "the reveal waits 0.2 s after full";
    advance(0.12);
    ASSERT_TRUE(t->hasMagicBoost());
    EXPECT_EQ(t->getCurrentBoost()->magicBoostID(), kMagicBoostBomb);
    EXPECT_TRUE(t->getCurrentBoost()->getSkipEarlyNumbers()) << "the round's first Bomb avoids the first balls";
    EXPECT_EQ(effectsPlayed("Audio/Effects/magicBoostReveal"), 1);
    // The reveal itself notes the boost as unspent; a paid spend clears the note later.
    EXPECT_EQ(player()->getLastUnusedBoost(), kMagicBoostBomb);
    EXPECT_NE(dynamic_cast<engine::ParticleSystem*>(bulb()->getChildByTag(PowerBoostTube::kRevealEffectTag)), nullptr);
    // A step on a full tube must neither queue nor replace the boost already shown.
    t->fill(0.2f);
    advance(1);
    EXPECT_EQ(t->getCurrentBoost()->magicBoostID(), kMagicBoostBomb) << "a full tube changes nothing";
}

// The same three Bombs go through each kind of round, and just the paid one takes a Bomb from the
// player: 3 - 1 = 2. The tap, its sound, the spend count and the drain are the same in all of
// them.
TEST_F(TubeScreenTest, SpendingInPaidFreeAndTutorialRounds) {
    struct Case {
        const char* name;
        bool freeBoosts, tutorial;
        int bombsLeft, consumed;
        _MagicBoostID lastUnused;
    } cases[] = {
        {"paid", false, false, 2, 1, static_cast<_MagicBoostID>(-1)},
        {"free", true, false, 3, 0, kMagicBoostBomb},
        {"tutorial", false, true, 3, 0, kMagicBoostBomb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player()->setBoostCount(kMagicBoostBomb, 3);
        // The value -1 stands for no unspent boost. The free and the tutorial case leave a Bomb
        // noted, so it is reset each time.
        player()->setLastUnusedBoost(static_cast<_MagicBoostID>(-1));
        // A free round picks by weight and not by what the player owns; without a weight it would
        // have nothing to show.
        setWeight(kMagicBoostBomb, 5);
        Round r = paidRound();
        r.freeBoosts = c.freeBoosts;
        r.tutorial = c.tutorial;
        PowerBoostTube* t = startRound(r);
        ASSERT_NE(t, nullptr);
        fillUp();
        ASSERT_TRUE(t->hasMagicBoost());
        EXPECT_EQ(t->getCurrentBoost()->magicBoostID(), kMagicBoostBomb);
        tapBulb();
        EXPECT_FALSE(t->hasMagicBoost());
        EXPECT_EQ(effectsPlayed("Audio/Effects/getBoost"), 1);
        EXPECT_EQ(player()->getBoostCount(kMagicBoostBomb), c.bombsLeft);
        EXPECT_EQ(round->getGameResult()->consumedBoosts[kMagicBoostBomb], c.consumed);
        EXPECT_EQ(player()->getLastUnusedBoost(), c.lastUnused)
            << "a boost of the tutorial or a free round stays the last unspent one";
        // Spends count towards the round's limit even when the player pays nothing for them.
        EXPECT_EQ(t->getRoundCounts().boostsUsed, 1);
        EXPECT_TRUE(t->getWater().isDraining());
        EXPECT_TRUE(t->getFrozenChild()->isVisible());

        // Steps during the drain are lost; when it ends the frost fades out.
        t->fill(0.2f);
        // The drain's length depends on the configs and the number of cards, so it is asked for
        // instead of written as a number.
        advance(t->getDrainDuration() + 0.1);
        EXPECT_FALSE(t->getWater().isDraining());
        EXPECT_TRUE(t->isEmpty());
        // The frost is still fading when the drain ends and needs this further time to become
        // invisible.
        advance(0.3);
        EXPECT_FALSE(t->getFrozenChild()->isVisible());
        // Still 0, so the step tried during the drain was not poured afterwards.
        EXPECT_FLOAT_EQ(t->getWater().level, 0);

        // startRound turns the tutorial on but does not turn it off, and the manager is shared, so
        // the next round would inherit it.
        TutorialManager::getInstance()->setInTutorial(false);
        round->removeFromParentAndCleanup(true);
        round = nullptr;
        runFrames(1);
    }
}

TEST_F(TubeScreenTest, ADoublePayoutActsAtOnceOtherKindsGoToEveryCard) {
    // Counts the filled slots of one card; the list's length comes back through the reference, and
    // slots can be empty.
    auto boostsOn = [this](unsigned c) {
        auto* card = dynamic_cast<BingoCard*>(round->getCardView()->getAllCards()->objectAtIndex(c));
        int count = 0, held = 0;
        const engine::RefPtr<MagicBoost>* slots = card->getMagicBoostList(count);
        for (int i = 0; i < count; ++i)
            if (slots[i]) ++held;
        return held;
    };
    // The single DoublePayout is used up by the first spend, so the FreeDaub given later is the
    // one kind left to reveal.
    player()->setBoostCount(kMagicBoostDoublePayout, 1);
    Round r = paidRound();
    r.cards = 2;
    PowerBoostTube* t = startRound(r);
    ASSERT_NE(t, nullptr);
    fillUp();
    ASSERT_TRUE(t->hasMagicBoost());
    tapBulb();
    EXPECT_EQ(round->getGameResult()->getNumDoublePayout(), 1);
    // The DoublePayout goes into the round's result and takes no slot on either card.
    EXPECT_EQ(boostsOn(0) + boostsOn(1), 0);
    // The drain has to finish first, because steps made during it are lost and the next fillUp
    // would not fill the tube.
    advance(t->getDrainDuration() + 0.5);

    player()->setBoostCount(kMagicBoostFreeDaub, 1);
    fillUp();
    ASSERT_TRUE(t->hasMagicBoost());
    EXPECT_EQ(t->getCurrentBoost()->magicBoostID(), kMagicBoostFreeDaub);
    tapBulb();
    EXPECT_EQ(boostsOn(0), 1);
    EXPECT_EQ(boostsOn(1), 1) << "every card gets its own";
    // Two cards received a boost, but the player is charged for one.
    EXPECT_EQ(round->getGameResult()->consumedBoosts[kMagicBoostFreeDaub], 1);
}

TEST_F(TubeScreenTest, DrainTimeGrowsWithTheCards) {
    // The configured 10 s lies under the minimum of 21 s, so the minimum counts. Two cards beyond
    // the first add 2 s each, giving 25 s.
    GameConfigs::getInstance()->setBoostDrainDuration(10);
    GameConfigs::getInstance()->setBoostDrainIncrement(2);
    Round r = paidRound();
    r.cards = 3;
    PowerBoostTube* t = startRound(r);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->getDrainDuration(), 21 + 2 * 2) << "at least 21 s, and each further card adds";
}

TEST_F(TubeScreenTest, AfterTenSpendsTheTubeFillsButShowsNoMore) {
    // Twice as many boosts as can be spent, so it is the limit that stops the reveals and not an
    // empty stock: 20 - 10 leaves 10.
    player()->setBoostCount(kMagicBoostFreeDaub, 20);
    PowerBoostTube* t = startRound();
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 10; ++i) {
        fillUp();
        ASSERT_TRUE(t->hasMagicBoost()) << i;
        tapBulb();
        // Each turn must start with the drain finished, or the next three steps would be lost.
        advance(t->getDrainDuration() + 0.5);
    }
    EXPECT_EQ(t->getRoundCounts().boostsUsed, 10);
    fillUp();
    EXPECT_TRUE(t->isFull());
    // The water still rises to the top; what the limit takes away is the reveal.
    EXPECT_FALSE(t->hasMagicBoost());
    EXPECT_FALSE(labelShown(PowerBoostTube::kNotAllowedLabelTag)) << "the limit is no out-of-boost state";
    EXPECT_EQ(player()->getBoostCount(kMagicBoostFreeDaub), 10);
}

TEST_F(TubeScreenTest, TapsOnAnEmptyBulbAfterTheRoundAndBesideTheBulb) {
    player()->setBoostCount(kMagicBoostFreeDaub, 2);
    PowerBoostTube* t = startRound();
    ASSERT_NE(t, nullptr);
    // Calling touchBegan directly gives its return value, which tells whether the tube claims the
    // touch; a simulated tap would hide that.
    engine::RefPtr<engine::Touch> onBulb(engine::Touch::create(7, bulbPoint()));
    EXPECT_TRUE(t->touchBegan(onBulb, nullptr)) << "an empty bulb takes the tap and does nothing";
    EXPECT_EQ(effectsPlayed("Audio/Effects/getBoost"), 0);
    // The point lies 200 to the right of the bulb's centre, outside the bulb.
    engine::RefPtr<engine::Touch> beside(engine::Touch::create(8, bulbPoint() + engine::Point(200, 0)));
    EXPECT_FALSE(t->touchBegan(beside, nullptr));

    fillUp();
    ASSERT_TRUE(t->hasMagicBoost());
    round->setIsRoundOver(true);
    EXPECT_FALSE(t->touchBegan(onBulb, nullptr)) << "after the round is over the tap is not taken";
    // The refused tap leaves the boost in the bulb and the player's count unchanged.
    EXPECT_TRUE(t->hasMagicBoost());
    EXPECT_EQ(player()->getBoostCount(kMagicBoostFreeDaub), 2);
}

TEST_F(TubeScreenTest, RevealRulesOverARound) {
    // Only InstantWins and Bombs owned: a blackout round shows no InstantWin at all.
    player()->setBoostCount(kMagicBoostInstantWin, 5);
    Round blackout = paidRound();
    blackout.blackout = true;
    PowerBoostTube* t = startRound(blackout);
    ASSERT_NE(t, nullptr);
    fillUp();
    EXPECT_FALSE(t->hasMagicBoost());
    // The two labels tell different states apart: this one means boosts are owned but the round's
    // rules rule them out, the other that none are left.
    EXPECT_TRUE(labelShown(PowerBoostTube::kNotAllowedLabelTag)) << "boosts owned, none allowed";
    EXPECT_FALSE(labelShown(PowerBoostTube::kOutOfBoostLabelTag));
    round->removeFromParentAndCleanup(true);
    round = nullptr;
    runFrames(1);

    // A normal round: one InstantWin, then never again.
    t = startRound();
    fillUp();
    ASSERT_TRUE(t->hasMagicBoost());
    EXPECT_EQ(t->getCurrentBoost()->magicBoostID(), kMagicBoostInstantWin);
    EXPECT_TRUE(t->getCurrentBoost()->getSkipEarlyNumbers());
    tapBulb();
    advance(t->getDrainDuration() + 0.5);
    fillUp();
    // Four InstantWins are still owned here; the round's rule keeps them back, not the stock.
    EXPECT_FALSE(t->hasMagicBoost()) << "a second InstantWin";
    EXPECT_TRUE(labelShown(PowerBoostTube::kNotAllowedLabelTag));
}

TEST_F(TubeScreenTest, BombsStopAfterTwoAndADoublePayoutCountsAsOne) {
    // The pick (every draw 0) takes the lowest kind owned and allowed.
    auto reveals = [this](PowerBoostTube* t, int rounds) {
        // Collects the kinds shown, spending each one, and stops at the first full tube without a
        // boost. A list shorter than the rounds asked for therefore means that nothing was left to
        // show.
        std::vector<int> shown;
        for (int i = 0; i < rounds; ++i) {
            fillUp();
            if (!t->hasMagicBoost()) break;
            shown.push_back(t->getCurrentBoost()->magicBoostID());
            tapBulb();
            advance(t->getDrainDuration() + 0.5);
        }
        return shown;
    };
    player()->setBoostCount(kMagicBoostDoublePayout, 2);
    player()->setBoostCount(kMagicBoostBomb, 5);
    PowerBoostTube* t = startRound();
    ASSERT_NE(t, nullptr);
    // Two Bombs reach the limit, the DoublePayout comes next and excludes itself, and the fourth
    // round finds nothing, so three kinds are listed for four rounds.
    EXPECT_EQ(reveals(t, 4), (std::vector<int>{kMagicBoostBomb, kMagicBoostBomb, kMagicBoostDoublePayout}))
        << "no Bomb after two, one DoublePayout";
    EXPECT_TRUE(labelShown(PowerBoostTube::kNotAllowedLabelTag));
    round->removeFromParentAndCleanup(true);
    round = nullptr;
    runFrames(1);

    // Without Bombs the DoublePayout has to come first, which puts the Bomb count at 1 before any
    // Bomb is shown.
    player()->setBoostCount(kMagicBoostBomb, 0);
    t = startRound();
    fillUp();
    ASSERT_TRUE(t->hasMagicBoost());
    EXPECT_EQ(t->getCurrentBoost()->magicBoostID(), kMagicBoostDoublePayout);
    tapBulb();
    advance(t->getDrainDuration() + 0.5);
    // Given in the middle of the round so its counts stay. One Bomb raises the count from 1 to 2,
    // and the other four can't be shown.
    player()->setBoostCount(kMagicBoostBomb, 5);
    EXPECT_EQ(reveals(t, 3), (std::vector<int>{kMagicBoostBomb})) << "a DoublePayout and a Bomb end the Bombs";
}

TEST_F(TubeScreenTest, LabelsAndPromptByCoinsAndBoostsOwned) {
    struct Case {
        const char* name;
        int coins, bombs;
        bool prompt;
        int label;
    } cases[] = {
        {"no boost, coins enough", kCost, 0, true, PowerBoostTube::kOutOfBoostLabelTag},
        {"no boost, coins short", kCost - 1, 0, false, PowerBoostTube::kOutOfBoostLabelTag},
        {"boosts owned", kCost, 2, false, 0},
    };
    // The prompt needs both an empty stock and enough coins: 400 coins show it, 399 do not. The
    // out-of-boost label depends on the stock alone, so it shows in both of those rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player()->setCoins(c.coins);
        player()->setBoostCount(kMagicBoostBomb, c.bombs);
        PowerBoostTube* t = startRound();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getBoostCost(), kCost);
        engine::ControlButton* button = t->getBuyBoostBtn();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getTitleForState(engine::ControlState::Normal), "   400");
        auto* text = dynamic_cast<engine::LabelProtocol*>(t->getBuyBoostPrompt()->getChildByTag(2));
        ASSERT_NE(text, nullptr);
        // The number is the pack's quantity from the purchase table of the fixture.
        EXPECT_EQ(text->getString(), "Get 2");
        EXPECT_EQ(promptShown(), c.prompt);
        EXPECT_EQ(t->getBuyBoostTips()->isShown(), c.prompt);
        // The arrow and the button's pulse come and go with the prompt, so a hidden prompt leaves
        // no pulse running.
        EXPECT_EQ(button->getActionByTag(PowerBoostTube::kBuyPulseActionTag) != nullptr, c.prompt);
        EXPECT_EQ(labelShown(PowerBoostTube::kOutOfBoostLabelTag), c.label == PowerBoostTube::kOutOfBoostLabelTag);
        EXPECT_FALSE(labelShown(PowerBoostTube::kNotAllowedLabelTag));
        round->removeFromParentAndCleanup(true);
        round = nullptr;
        runFrames(1);
    }
}

TEST_F(TubeScreenTest, AFreeRoundShowsNoLabelPromptOrBuyArrow) {
    // More coins than the price, so it is the free round that hides the prompt and not a lack of
    // coins.
    player()->setCoins(5000);
    Round r = paidRound();
    r.freeBoosts = true;
    PowerBoostTube* t = startRound(r);
    ASSERT_NE(t, nullptr);
    fillUp();  // no weights: nothing to pick
    EXPECT_FALSE(t->hasMagicBoost());
    EXPECT_FALSE(promptShown());
    // Checks for null and not just for invisible: a free round does not create the labels at all.
    EXPECT_EQ(bulb()->getChildByTag(PowerBoostTube::kOutOfBoostLabelTag), nullptr);
    EXPECT_EQ(bulb()->getChildByTag(PowerBoostTube::kNotAllowedLabelTag), nullptr);
    EXPECT_EQ(t->getBuyBoostTips(), nullptr);
}

// Hands each result code straight to the tube without a request. Code 0 reveals, 1 changes nothing
// and stays silent, 2 and 3 each bring their own message.
TEST_F(TubeScreenTest, EachPurchaseOutcome) {
    struct Case {
        int code;
        const char* message;
        bool revealed;
    } cases[] = {
        {0, nullptr, true},
        {1, nullptr, false},
        {2, PowerBoostTube::kPurchaseErrorText, false},
        {3, PowerBoostTube::kPurchasePendingText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        player()->setCoins(kCost);
        // The successful case leaves Coin boosts behind, which would hide the prompt in the cases
        // after it.
        player()->setBoostCount(kMagicBoostCoin, 0);
        PowerBoostTube* t = startRound();
        ASSERT_NE(t, nullptr);
        // Fills the tube with nothing owned, so it stands full without a boost and a successful
        // purchase can reveal without further steps.
        fillUp();
        ASSERT_TRUE(promptShown());
        // What the purchase manager would have granted before calling back with success.
        if (c.code == 0) player()->setBoostCount(kMagicBoostCoin, 2);
        int boosts[8] = {};
        // The numbers passed are all zero, even on success, so the reveal rests on the player's
        // own count set above.
        t->purchaseCallback(c.code, 0, 0, 0, 0, 0, boosts, nullptr);
        EXPECT_EQ(t->hasMagicBoost(), c.revealed) << "a purchase on a full tube reveals at once";
        EXPECT_EQ(promptShown(), c.code != 0);
        EXPECT_EQ(labelShown(PowerBoostTube::kOutOfBoostLabelTag), c.code != 0);
        EXPECT_FALSE(t->getPurchaseInProgress());
        EXPECT_TRUE(t->getBuyBoostBtn()->isEnabled());
        EXPECT_EQ(dialogsTagged(PowerBoostTube::kPurchaseDialogTag), c.message ? 1 : 0);
        if (c.message) {
            auto* dialog = dynamic_cast<DialogBox*>(round->getChildByTag(PowerBoostTube::kPurchaseDialogTag));
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->getMessage(), c.message);
            // Plays the dialog's ok by passing the dialog as the sender; the clock then runs on so
            // that it can close.
            t->buttonPressed(dialog);
            advance(1);
            EXPECT_EQ(dialogsTagged(PowerBoostTube::kPurchaseDialogTag), 0) << "ok closes the message";
        }
        round->removeFromParentAndCleanup(true);
        round = nullptr;
        runFrames(1);
    }
}

TEST_F(TubeScreenTest, WithoutAConfiguredCostThePriceIsZeroAndATapBuysNothing) {
    // The configs were given this same dictionary in SetUp, so removing the key here takes the
    // price away from the tube as well.
    purchases->removeObjectForKey("Purchase_Boost_InGame_Cost");
    player()->setCoins(kCost);
    PowerBoostTube* t = startRound();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getBuyBoostBtn()->getTitleForState(engine::ControlState::Normal), "   0");
    // Calls the button's handler directly. With the price at 0 it stops before any request, so
    // nothing is pending and the button stays usable, although the player has coins.
    t->doPurchaseBoost(nullptr, 0);
    EXPECT_FALSE(t->getPurchaseInProgress());
    EXPECT_TRUE(t->getBuyBoostBtn()->isEnabled());
    EXPECT_FALSE(PurchaseManager::getInstance()->isVirtualPurchasePending("bingo.boost.ingame"));
}

TEST_F(TubeScreenTest, HintArrowAtOnceWhileTipsAreLeftElseAfterEightSeconds) {
    player()->setBoostCount(kMagicBoostFreeDaub, 5);
    // One tip is left, so the first reveal brings the arrow at once and the second has to wait.
    player()->setBoostTipsLeft(1);
    PowerBoostTube* t = startRound();
    ASSERT_NE(t, nullptr);
    fillUp();
    ASSERT_NE(t->getBoostTips(), nullptr);
    EXPECT_TRUE(t->getBoostTips()->isShown());
    EXPECT_EQ(t->getBoostTips()->getParent(), bulb());
    tapBulb();
    EXPECT_EQ(t->getBoostTips(), nullptr) << "the spend removes the arrow";
    // The spend uses up the tip: 1 goes to 0.
    EXPECT_EQ(player()->getBoostTipsLeft(), 0);
    advance(t->getDrainDuration() + 0.5);

    fillUp();
    ASSERT_TRUE(t->hasMagicBoost());
    EXPECT_EQ(t->getBoostTips(), nullptr);
    // fillUp ends about 0.1 s after the reveal, so this reaches roughly 7.6 s, just short of 8;
    // the next 0.6 s passes it.
    advance(7.5);
    EXPECT_EQ(t->getBoostTips(), nullptr);
    advance(0.6);
    ASSERT_NE(t->getBoostTips(), nullptr);
    EXPECT_TRUE(t->getBoostTips()->isShown());
    tapBulb();
    EXPECT_EQ(player()->getBoostTipsLeft(), 0) << "never below 0";
    advance(t->getDrainDuration() + 0.5);

    // A tap before the 8 s cancels the delayed arrow.
    fillUp();
    advance(3);
    tapBulb();
    // Runs well past the time the arrow was due, so a delayed arrow that had survived the tap
    // would be seen.
    advance(10);
    EXPECT_EQ(t->getBoostTips(), nullptr);
}

}  // namespace
}  // namespace tubetest
