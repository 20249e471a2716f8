// The waiting room's round and purchase on the manual clock: the status and the countdown by the
// bingo game room's state, the purchase reply and the round scene it builds, the hand-over at the
// round's start, the card choices tapped with their limits, prices and dialogs, a refused
// purchase giving everything back, the rewarded-video offer and the tutorial round.
#include <gtest/gtest.h>

#include <jansson.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WaitingRoomTestSupport.h"

#include "App/RandomUtils.h"
#include "App/testing/RandomUtilsTesting.h"
#include "BingoGame/AutoDaubPopUp.h"
#include "BingoGame/BingoCard.h"
#include "Data/UserData.h"
#include "Lobby/TutorialLayer.h"
#include "Lobby/TutorialManager.h"
#include "Network/BingoGameProtocol.h"
#include "Shop/AdManager.h"
#include "Shop/PurchasePopUp.h"
#include "UI/Scale9Button.h"
#include "engine/Values.h"
#include "engine/standin/LiveObjects.h"

namespace waitingroom {
namespace {

using ExitGames::Common::TypedValue;

// Cards as a purchase reply hands them over, their numbers kept here.
struct Reply {
    // The cards and the details hold raw pointers into these vectors, so a reply must outlive
    // every use of them. A copied reply would still point into the original's buffers.
    std::vector<std::vector<uint8_t>> numbers;
    std::vector<BingoGameNetwork::_GameCard> cards;
    std::vector<uint8_t> balls;
    BingoGameNetwork::_GameDetails details;

    // The defaults, six seconds between balls and no blackout, suit tests that only need some
    // round built. The details keep whatever interval is passed in, even 0.
    explicit Reply(int count, int intervalMs = 6000, bool blackout = false) {
        // Every card gets its full set of 25 numbers before a pointer to any of them is taken in
        // the second loop.
        for (int i = 0; i < count; ++i) {
            std::vector<uint8_t> n(25);
            // Column c holds numbers from 15c + 1 to 15c + 15, and the card's index shifts the
            // rows. Cell 7 is row 1, column 2: card 0 gets 30 + 1 + 1 = 32 there and card 1 gets
            // 33. The modulo keeps later cards inside their column's range. The centre cell gets a
            // number like the others.
            for (int cell = 0; cell < 25; ++cell)
                n[cell] = static_cast<uint8_t>(15 * (cell % 5) + 1 + (cell / 5 + i) % 15);
            numbers.push_back(n);
        }
        for (int i = 0; i < count; ++i) {
            BingoGameNetwork::_GameCard c;
            c.cardID = 100 + i;
            c.numNumbers = 25;
            c.numbers = numbers[static_cast<size_t>(i)].data();
            cards.push_back(c);
        }
        // Falling order makes a value tell its place: index 0 holds 75 and index 74 holds 1. A
        // round that sorted the balls or made its own would show up at once.
        for (int b = 75; b >= 1; --b) balls.push_back(static_cast<uint8_t>(b));
        details.totalBalls = 75;
        details.ballIntervalMs = intervalMs;
        details.patternTrophyRewards = 2;
        details.isBlackout = blackout;
        details.balls = balls.data();
    }
};

// How many times one of the two ready voices played since the last look.
int readyVoices() {
    // Each match adds 1 and every other log entry adds 0. Those other entries are taken too, so a
    // test that wants them must read the log before calling this.
    int n = 0;
    for (const auto& call : engine::AudioEngine::getInstance()->takeLog())
        n += call.operation == "playEffect" &&
             (call.file == "Audio/Voice/readyGo.ogg" || call.file == "Audio/Voice/readyBingo.ogg");
    return n;
}

// A null array or an element that is not an Integer gives -1. No ball byte (0 to 255) and no
// pattern mask used here equals that, so a missing element fails the comparison instead of
// crashing the test.
int integerAt(engine::Array* a, unsigned i) {
    auto* n = a ? dynamic_cast<engine::Integer*>(a->objectAtIndex(i)) : nullptr;
    return n ? n->getValue() : -1;
}

// The round and purchase suite's room: seated in a game room with no cards (a purchase goes out),
// a player with 100 diamonds, 20 rubies and room for eight cards, room 1 at one diamond a card and
// one ruby an auto-daub, and no low-diamond pop-up (one at entry would cover the choices).
class WaitingRoundTest : public WaitingRoomTest {
protected:
    void SetUp() override {
        WaitingRoomTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so it has to be
        // checked here before anything uses the user or the room.
        if (HasFatalFailure()) return;
        seat();
        User* user = User::getCurrentUser();
        user->setDiamonds(100);
        user->setRuby(20);
        user->setCardLimit(8);
        roomData = RoomsData::getRoomDataByRoomNum(1);
        // The pointer is used on the next lines and by the tests, so a missing room has to stop
        // the set-up here.
        ASSERT_NE(roomData, nullptr);
        roomData->setOneCardCost(1);
        roomData->setAutoDaubCost(1);
        GameConfigs::getInstance()->setDiamondLowEnable(false);
    }

    // Borrowed from the rooms table and not freed here. Tests change its costs in place, and the
    // set-up puts both back to 1 before each test.
    RoomData* roomData = nullptr;
};

// --- Status and countdown

TEST_F(WaitingRoundTest, TheStatusFollowsTheRoomsState) {
    ASSERT_NE(open(), nullptr);
    // The flag and the number go straight to updateGameStatusMsg. The other fields are what the
    // labels must show for that state.
    struct Case {
        BingoGameRoom::_GameState state;
        bool countdown;
        int n;
        const char* status;
        const char* units;  // null: number and units hidden
        const char* number;
    };
    // The state decides, not the flag: in kGameInRoom a running countdown of 5 still shows the
    // card prompt and no number. While others play, the number counts bingos; only in
    // kGameRoundPreparing does it count seconds.
    const Case cases[] = {
        {BingoGameRoom::kGameInLobby, false, 12, "\n\n\nCHOOSE NUMBER OF\nCARDS TO PLAY", nullptr, ""},
        {BingoGameRoom::kGameInRoom, true, 5, "\n\n\nCHOOSE NUMBER OF\nCARDS TO PLAY", nullptr, ""},
        {BingoGameRoom::kGameBuyingCards, false, 12, "GAME IN PROGRESS\nNEXT ROUND IN", "BINGOS", "12"},
        {BingoGameRoom::kGameCardsBought, false, 3, "GAME IN PROGRESS\nNEXT ROUND IN", "BINGOS", "3"},
        {BingoGameRoom::kGameRoundPreparing, true, 7, "NEXT ROUND IN", "SECONDS", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        room->setState(c.state);
        waiting->updateGameStatusMsg(c.countdown, c.n);
        // A number of seconds is written by an action on the label and not by the call itself, so
        // time must pass before the label is read.
        advance(0.6);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(waiting->getUnitsLabel()->isVisible(), c.units != nullptr);
        EXPECT_EQ(waiting->getCountDownLabel()->isVisible(), c.units != nullptr);
        // The text is compared only where the labels are visible. The empty number in the first
        // two rows is never checked.
        if (c.units) {
            EXPECT_EQ(waiting->getUnitsLabel()->getString(), c.units);
            EXPECT_EQ(text(waiting->getCountDownLabel()), c.number);
        }
    }
}

TEST_F(WaitingRoundTest, TheCountdownTicksOnTheSecondsLeftAndTheReadyVoiceNeedsCards) {
    // Both passes get the same countdown. The counter falls in both, but the number and the voice
    // appear only in the pass whose state stands for bought cards.
    for (bool bought : {true, false}) {
        SCOPED_TRACE(bought ? "cards bought" : "no cards");
        ASSERT_NE(open(), nullptr);
        room->setState(bought ? BingoGameRoom::kGameRoundPreparing : BingoGameRoom::kGameInRoom);
        effectsPlayed("");  // the log emptied
        // 10500 ms is 10 whole seconds and a half, so the counter starts at 10 and the ticks fall
        // at 0.501 s, 1.501 s and so on to 10.501 s.
        waiting->onEvent_GamePrepare(10500);
        EXPECT_EQ(waiting->getCountdownSeconds(), 10);
        // A non-zero end time marks a running countdown. The round's start sets it back to 0.
        EXPECT_NE(waiting->getCountdownEnd().tv_sec, 0);
        advance(0.45);
        EXPECT_EQ(waiting->getCountdownSeconds(), 10) << "the first tick comes at 0.501 s";
        advance(0.1);
        EXPECT_EQ(waiting->getCountdownSeconds(), 9);
        if (bought) {
            EXPECT_EQ(status(), "NEXT ROUND IN");
            // The label shows the value the tick found and the counter already holds the next one,
            // so after the first tick they read 10 and 9.
            EXPECT_EQ(text(waiting->getCountDownLabel()), "10");
        } else {
            EXPECT_EQ(status(), "\n\n\nCHOOSE NUMBER OF\nCARDS TO PLAY");
        }
        advance(8.0);  // 8.55 s: the tick of 8.501 s showed 2
        EXPECT_EQ(waiting->getCountdownSeconds(), 1);
        // This look also empties the log, so the count after the next step belongs to the tick at
        // 9.501 s alone.
        EXPECT_EQ(readyVoices(), 0);
        advance(1.0);  // the tick of 9.501 s shows 1
        EXPECT_EQ(readyVoices(), bought ? 1 : 0);
        if (bought) {
            EXPECT_EQ(text(waiting->getCountDownLabel()), "1");
        }
        // This runs to 12.55 s, well past the last tick, to show that the counter stops at 0 and
        // does not go negative. The label keeps its 1, as a 0 is never shown.
        advance(3.0);
        EXPECT_EQ(waiting->getCountdownSeconds(), 0) << "the tick of 10.501 s ends it";
        if (bought) {
            EXPECT_EQ(text(waiting->getCountDownLabel()), "1");
        }
        // The room leaves the scene so that the next pass opens a fresh one, with no countdown
        // left over from this pass.
        waiting->removeFromParent();
    }
}

TEST_F(WaitingRoundTest, TheReadyVoiceIsDrawnFromTheGamesRandomSource) {
    struct Case {
        int draw;  // what the source answers (0 to 2^31 - 1)
        const char* voice;
    };
    // The two voices split the source's range in half at 0x40000000, which is 2^30. The rows take
    // both ends and the two values on either side of the split, so a wrong comparison or a modulo
    // would pick the wrong voice.
    const Case cases[] = {{0, "Audio/Voice/readyGo.ogg"},
                          {0x3fffffff, "Audio/Voice/readyGo.ogg"},
                          {0x40000000, "Audio/Voice/readyBingo.ogg"},
                          {0x7fffffff, "Audio/Voice/readyBingo.ogg"}};
    ASSERT_NE(open(), nullptr);
    room->setState(BingoGameRoom::kGameRoundPreparing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        // The source answers the same number however often it is asked, so other draws in the same
        // call cannot shift the result.
        setRandSourceForTests([&c] { return c.draw; });
        // Emptied just before the update, so the voices collected below come from this one call.
        engine::AudioEngine::getInstance()->takeLog();
        // One second left is the value that plays the voice. Calling the update directly avoids
        // waiting through a countdown.
        waiting->updateGameStatusMsg(true, 1);
        std::vector<std::string> voices;
        for (const auto& call : engine::AudioEngine::getInstance()->takeLog())
            if (call.operation == "playEffect" && call.file.rfind("Audio/Voice/ready", 0) == 0)
                voices.push_back(call.file);
        // The whole list is compared, so a second voice or none fails as well as the wrong one.
        EXPECT_EQ(voices, std::vector<std::string>{c.voice});
    }
    // The last lambda refers to a case local to this test, so it must not stay installed after the
    // test returns.
    setRandSourceForTests(nullptr);
}

TEST_F(WaitingRoundTest, ACountdownNumberStoppedBeforeItIsWrittenLeavesNothingBehind) {
    ASSERT_NE(open(), nullptr);
    room->setState(BingoGameRoom::kGameRoundPreparing);
    waiting->updateGameStatusMsg(true, 7);
    // Long enough for the swell of the 7 to finish. Its objects are then gone before the count is
    // taken and cannot blur the comparison.
    advance(0.6);
    ASSERT_EQ(text(waiting->getCountDownLabel()), "7");
    // One frame, where the room's own animations make and free nothing.
    const long before = engine::liveObjectCount();
    waiting->updateGameStatusMsg(true, 6);  // the swell that writes 6 as it starts
    // Stopped before any frame has run, so the swell never starts and whatever it holds for
    // writing the 6 must be freed without being used.
    waiting->getCountDownLabel()->stopAllActions();
    runFrames(1);
    EXPECT_EQ(engine::liveObjectCount(), before) << "nothing the swell carried stays behind";
    advance(0.6);
    EXPECT_EQ(text(waiting->getCountDownLabel()), "7") << "the stopped swell wrote nothing";
}

TEST_F(WaitingRoundTest, InformationUpdatesAndOtherPlayersBingos) {
    ASSERT_NE(open(), nullptr);
    room->setState(BingoGameRoom::kGameRoundPreparing);
    // The arguments are players, cards and bingos left, and -1 means no news of that one. Here
    // only the bingo count changes.
    waiting->onEvent_GameInfoUpdate(-1, -1, 12);
    EXPECT_EQ(waiting->getNumBingoLabel()->getString(), "12");
    EXPECT_TRUE(waiting->getNumBingoLabel()->isVisible());
    EXPECT_TRUE(waiting->getBingoMsgLabel()->isVisible());
    EXPECT_EQ(waiting->getNumPlayerLabel()->getString(), "0") << "-1: left as it was";
    waiting->onEvent_GameInfoUpdate(31, 64, -1);
    EXPECT_EQ(waiting->getNumPlayerLabel()->getString(), "31");
    EXPECT_EQ(waiting->getNumCardLabel()->getString(), "64");

    // From here a round is being played by others. The bingos left then count down to the next
    // round, so they move from their own label to the countdown label.
    room->setState(BingoGameRoom::kGameCardsBought);
    waiting->onEvent_GameInfoUpdate(-1, -1, 9);
    EXPECT_FALSE(waiting->getNumBingoLabel()->isVisible());
    EXPECT_EQ(text(waiting->getCountDownLabel()), "9");

    // The two winners carry different counts, so the test can tell which one is shown. Taking the
    // first would give 8.
    BingoGameNetwork::_GameWinner winners[2];
    winners[0].bingoLeft = 8;
    winners[1].bingoLeft = 7;
    waiting->onEvent_GameBingoWin(winners, 2);
    EXPECT_EQ(text(waiting->getCountDownLabel()), "7") << "the last winner's bingos left";
    EXPECT_EQ(status(), "GAME IN PROGRESS\nNEXT ROUND IN");
}

TEST_F(WaitingRoundTest, ReturningFromTheCollectionSceneResumesTheCountdownFromItsEnd) {
    struct Case {
        double before;    // seconds of a 5 s countdown gone when the collection scene opens
        int shown;        // the number shown on return
        double nextTick;  // seconds to the next tick
    };
    // After 2.6 s of 5 s, 2.4 s are left: 2 is shown and the next tick comes after the 0.4 s
    // fraction plus 1 ms. After 4.5 s only 0.5 s is left, yet 1 is shown, not 0, and the tick that
    // ends it comes after 0.501 s.
    const Case cases[] = {{2.6, 2, 0.401}, {4.5, 1, 0.501}};
    engine::Director* director = engine::Director::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        ASSERT_NE(open(), nullptr);
        room->setState(BingoGameRoom::kGameRoundPreparing);
        waiting->onEvent_GamePrepare(5000);
        // The last tenth of the time passes with the collection scene on top. The number on return
        // is right only if it is worked out from the stored end time and not from the ticks the
        // room received.
        advance(c.before - 0.1);
        engine::Scene* collection = engine::Scene::create();
        collection->addChild(engine::Layer::create());
        director->pushScene(collection);
        waiting->markCollectionPushed();
        advance(0.1);
        director->popScene();
        runFrames(1);  // the waiting room enters again
        EXPECT_FALSE(waiting->getCollectionPushed());
        EXPECT_TRUE(waiting->getKeepMusic());
        EXPECT_EQ(waiting->getCountdownSeconds(), c.shown);
        EXPECT_EQ(text(waiting->getCountDownLabel()), std::to_string(c.shown));
        // The return itself took a frame: the tick comes 1/60 s before c.nextTick.
        advance(c.nextTick - 0.06);
        EXPECT_EQ(waiting->getCountdownSeconds(), c.shown) << "not yet";
        // The wait before this one ended about 0.04 s short of the tick, counting the frame of the
        // return. This step of 0.08 s carries the clock just past it.
        advance(0.08);
        EXPECT_EQ(waiting->getCountdownSeconds(), c.shown - 1) << "the tick on the countdown's own second";
        waiting->removeFromParent();
    }
}

// --- The purchase reply and the hand-over

TEST_F(WaitingRoundTest, APurchaseReplyBuildsTheRoundSceneFromTheDetails) {
    struct Case {
        int intervalMs;
        bool blackout;
        int bet;
        float interval;
        unsigned patterns;
    };
    // Intervals of 2000 ms and 0 ms both come out as 3.0 s, while 4500 ms passes through as 4.5 s.
    // An ordinary round has 13 winning patterns and a blackout only one.
    const Case cases[] = {{2000, false, 1, 3.0f, 13}, {4500, true, 3, 4.5f, 1}, {0, false, 2, 3.0f, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intervalMs);
        ASSERT_NE(open(c.bet), nullptr);
        Reply reply(2, c.intervalMs, c.blackout);
        // Written in place after the reply is built. The details' pointer still sees it because
        // the vector is not resized.
        reply.balls[3] = 0;  // outside 1 to 75: kept in its place
        reply.balls[4] = 200;
        room->setState(BingoGameRoom::kGameRoundPreparing);
        // The first argument is the result code: 0 accepts the purchase, and the refusal test
        // further down passes 4 with no cards.
        waiting->buyCardReturn(0, 2, reply.cards.data(), reply.details, false, 7);
        // The round must have taken its own copy by now. If it still read through the details'
        // pointer, the first ball below would be 1 and not 75.
        std::fill(reply.balls.begin(), reply.balls.end(), 1);  // the reply's bytes are gone
        InGameScene* round = waiting->getInGameScene();
        ASSERT_NE(round, nullptr);
        EXPECT_EQ(round->getNumCards(), 2);
        EXPECT_FLOAT_EQ(round->getBallInterval(), c.interval);
        EXPECT_EQ(round->getIsBlackout(), c.blackout);
        ASSERT_NE(round->getWinningPatterns(), nullptr);
        EXPECT_EQ(round->getWinningPatterns()->count(), c.patterns);
        if (c.blackout) {
            // 0x1FFFFFF has its 25 low bits set, one for each cell, so the single pattern asks for
            // the whole card.
            EXPECT_EQ(integerAt(round->getWinningPatterns(), 0), 0x1FFFFFF);
        }
        // The bet comes from the way the room was opened; the reply carries none.
        EXPECT_EQ(round->getBetMultiplier(), c.bet);
        EXPECT_EQ(round->getRoomNum(), 1);
        // Index 12 is the middle of the 25 cells: row 2, column 2.
        EXPECT_EQ(round->getFreeDaubIndex(), 12);
        EXPECT_EQ(round->getTotalBalls(), 75);
        ASSERT_EQ(round->getBingoBallNums()->count(), 75u);
        EXPECT_EQ(integerAt(round->getBingoBallNums(), 0), 75) << "copied";
        EXPECT_EQ(integerAt(round->getBingoBallNums(), 3), 0);
        EXPECT_EQ(integerAt(round->getBingoBallNums(), 4), 200);
        EXPECT_EQ(popUpTagged(waiting.get(), WaitingRoomScene::kBlackoutPatternTag) != nullptr, c.blackout)
            << "a blackout round shows its pattern once bought";
        waiting->removeFromParent();
    }
}

TEST_F(WaitingRoundTest, TheRoundSceneTakesOverOnlyWhenTheRoundStartsInStateEight) {
    const BingoGameRoom::_GameState states[] = {BingoGameRoom::kGameInRoom, BingoGameRoom::kGameCardsBought,
                                                BingoGameRoom::kGameRoundPreparing, BingoGameRoom::kGameRoundRunning};
    for (BingoGameRoom::_GameState state : states) {
        SCOPED_TRACE(state);
        // A hand-over replaces the running scene, so each pass begins with a new one of its own.
        // Comparing against it later shows whether the hand-over took place.
        engine::Director::getInstance()->replaceScene(scene = engine::Scene::create());
        runFrames(1);
        ASSERT_NE(open(), nullptr);
        Reply reply(1);
        // The round is built in the preparing state in every pass. The state under test is set
        // afterwards, so only the start event sees it.
        room->setState(BingoGameRoom::kGameRoundPreparing);
        waiting->buyCardReturn(0, 1, reply.cards.data(), reply.details, false, 5);
        room->setState(state);
        waiting->onEvent_GameStart(25, 40, 1200);
        runFrames(1);
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        const bool handedOver = running != scene;
        EXPECT_EQ(handedOver, state == BingoGameRoom::kGameRoundRunning);
        if (handedOver) {
            ASSERT_NE(running->getChildren(), nullptr);
            // The round goes in as the first child of a new scene. It must be the very object the
            // purchase built, not a second one.
            EXPECT_EQ(running->getChildren()->objectAtIndex(0), waiting->getInGameScene());
        } else {
            EXPECT_EQ(status(), state == BingoGameRoom::kGameInRoom ? "\n\n\nCHOOSE NUMBER OF\nCARDS TO PLAY"
                                                                    : "GAME IN PROGRESS\nNEXT ROUND IN");
            EXPECT_FALSE(waiting->getNumBingoLabel()->isVisible());
        }
        // The countdown is over in every state, even when the room stays on screen.
        EXPECT_EQ(waiting->getCountdownEnd().tv_sec, 0);
        // Lets go of this pass's room before the running scene is replaced again.
        waiting = nullptr;
    }
}

TEST_F(WaitingRoundTest, ARoundStartWhileTheCollectionSceneIsPushedPopsItFirst) {
    ASSERT_NE(open(), nullptr);
    Reply reply(1);
    room->setState(BingoGameRoom::kGameRoundPreparing);
    waiting->buyCardReturn(0, 1, reply.cards.data(), reply.details, false, 5);
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* collection = engine::Scene::create();
    collection->addChild(engine::Layer::create());
    director->pushScene(collection);
    runFrames(1);
    // The waiting room's scene lies below and the collection scene on top, so two are on the stack
    // before the round starts.
    ASSERT_EQ(director->getSceneCount(), 2u);
    // This mark goes with the push: it tells the room that another scene lies above its own.
    waiting->markCollectionPushed();
    room->setState(BingoGameRoom::kGameRoundRunning);
    waiting->onEvent_GameStart(25, 40, 0);
    runFrames(1);
    // With one scene left, the round has taken the waiting room's place. Had it replaced only the
    // top scene, the waiting room would still lie beneath it and the count would be 2.
    EXPECT_EQ(director->getSceneCount(), 1u) << "the collection scene is gone";
    engine::Scene* running = director->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->getChildren()->objectAtIndex(0), waiting->getInGameScene());
}

// --- The card purchase

TEST_F(WaitingRoundTest, TappingACardChoiceChecksTheLimitThePriceAndTheCurrency) {
    struct Case {
        const char* name;
        int limit, cost, bet, diamonds, cards;
        int dialog;  // the dialog's tag, 0: none
        bool offer;  // the auto-daub offer opens
        bool sent;   // the purchase went out at once
        int diamondsAfter;
    };
    // The price is cost times bet times cards: 10 x 3 x 4 = 120, so 119 is one short and 120 is
    // enough. The limit is inclusive, as three cards pass at a limit of 3. One or two cards go out
    // at once, while three or more open the offer first and take nothing until it is answered.
    const Case cases[] = {
        {"above the card limit", 3, 1, 1, 100, 4, WaitingRoomScene::kUnlockCardsTag, false, false, 100},
        {"one diamond short at bet 3", 8, 10, 3, 119, 4, WaitingRoomScene::kNotEnoughDiamondsTag, false, false, 119},
        {"the price at bet 3", 8, 10, 3, 120, 4, 0, true, false, 120},
        {"one card", 8, 2, 1, 20, 1, 0, false, true, 18},
        {"two cards at bet 2", 8, 2, 2, 20, 2, 0, false, true, 12},
        {"three cards open the offer", 3, 1, 1, 20, 3, 0, true, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A purchase sent in the pass before leaves the room in kGameBuyingCards, so the player is
        // seated again to start each case in kGameInRoom.
        seat();
        User::getCurrentUser()->setCardLimit(c.limit);
        User::getCurrentUser()->setDiamonds(c.diamonds);
        roomData->setOneCardCost(c.cost);
        ASSERT_NE(open(c.bet), nullptr);
        tapChoice(c.cards);
        if (c.dialog) {
            EXPECT_NE(popUpTagged(waiting.get(), c.dialog), nullptr);
            EXPECT_EQ(waiting->visibleChoices(), TestRoom::kChoices) << "nothing bought";
        } else {
            // This holds while the offer is still open too: the other choices are hidden as soon
            // as the tap is accepted, before anything is sent.
            EXPECT_EQ(waiting->visibleChoices(), 1) << "the bought choice alone";
            EXPECT_EQ(text(waiting->getNumCardBoughtLabel()),
                      "You bought " + std::to_string(c.cards) + (c.cards > 1 ? " cards" : " card"));
        }
        bool offered = false;
        for (PopUpLayer* p : popUps()) offered |= dynamic_cast<AutoDaubPopUp*>(p) != nullptr;
        EXPECT_EQ(offered, c.offer);
        EXPECT_EQ(purchaseSent(), c.sent);
        EXPECT_EQ(room->getState(), c.sent ? BingoGameRoom::kGameBuyingCards : BingoGameRoom::kGameInRoom);
        EXPECT_EQ(User::getCurrentUser()->getDiamonds(), c.diamondsAfter);
        if (c.sent) {
            const auto* call = script->lastOperation(1);
            EXPECT_EQ(call->parameters.contains(18), false) << "no auto-daub count";
            // The bet is sent only when it is above 1; at bet 1 the parameter is left out.
            EXPECT_EQ(call->parameters.contains(23), c.bet > 1);
        }
        waiting->removeFromParent();
        waiting = nullptr;
    }
}

TEST_F(WaitingRoundTest, TheUnlockDialogNamesTheNextLevelWithMoreCards) {
    // The shipped level table: 2 cards at level 1, 4 from level 6, 8 at the top.
    struct Case {
        int limit;
        const char* text;
    };
    // With a limit of 3, level 6 is the first that allows more, with 4 cards. With 8 no level
    // allows more, so the text names none.
    const Case cases[] = {{3, "Unlock more cards\nin level 6"}, {8, "Unlock more cards\nas you progress"}};
    for (const Case& c : cases) {
        ASSERT_NE(open(), nullptr);
        User::getCurrentUser()->setCardLimit(c.limit);
        waiting->showUnlockMoreCard();
        EXPECT_EQ(dialogText(WaitingRoomScene::kUnlockCardsTag), c.text);
        waiting->removeFromParent();
    }
}

TEST_F(WaitingRoundTest, TheAutoDaubOfferChargesRubiesByTheBetOrSaysTheyAreShort) {
    roomData->setOneCardCost(2);
    roomData->setAutoDaubCost(1);
    User::getCurrentUser()->setDiamonds(100);
    User::getCurrentUser()->setRuby(3);
    ASSERT_NE(open(2), nullptr);  // auto-daub at bet 2: x = 4, 4 rubies a card
    tapChoice(4);
    AutoDaubPopUp* offer = nullptr;
    for (PopUpLayer* p : popUps())
        if (auto* a = dynamic_cast<AutoDaubPopUp*>(p)) offer = a;
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getNumAutoDaubCards(), 3);
    EXPECT_EQ(offer->getCostPerCard(), 4);
    // The offer opens at 3 cards, and two steps down leave 1. The price is then 4 rubies against
    // the 3 the player has.
    offer->decrementAutoDaub(nullptr);
    offer->decrementAutoDaub(nullptr);  // one card: 4 rubies, 1 short
    waiting->playWithAutoDaub(offer);
    EXPECT_EQ(dialogText(WaitingRoomScene::kNotEnoughRubiesTag), "Not enough\nrubys!");
    EXPECT_FALSE(purchaseSent());
    EXPECT_NE(offer->getParent(), nullptr) << "the offer stays open";

    // Exactly the price, so the check must accept an equal amount. The same offer is played again,
    // which works because the failed try left it open.
    User::getCurrentUser()->setRuby(4);
    waiting->playWithAutoDaub(offer);
    ASSERT_TRUE(purchaseSent());
    const auto* call = script->lastOperation(1);
    EXPECT_EQ(TypedValue<int16_t>(call->parameters.getValue(18)).value(), 1);
    // Cost 2 at bet 2 for 4 cards takes 16 diamonds and leaves 84. Nothing was taken by the try
    // that was short of rubies.
    EXPECT_EQ(User::getCurrentUser()->getDiamonds(), 100 - 2 * 2 * 4);
    EXPECT_EQ(User::getCurrentUser()->getRuby(), 0);
    EXPECT_EQ(waiting->getNumAutoDaubCards(), 1);
}

TEST_F(WaitingRoundTest, ARefusedOrUnsentPurchaseGivesBackWhatItTookAndTheChoices) {
    roomData->setOneCardCost(3);
    User::getCurrentUser()->setDiamonds(50);
    User::getCurrentUser()->setRuby(10);
    ASSERT_NE(open(), nullptr);
    tapChoice(4);
    AutoDaubPopUp* offer = nullptr;
    for (PopUpLayer* p : popUps())
        if (auto* a = dynamic_cast<AutoDaubPopUp*>(p)) offer = a;
    ASSERT_NE(offer, nullptr);
    waiting->playWithAutoDaub(offer);  // 3 auto-daubed at 1 ruby
    ASSERT_TRUE(purchaseSent());
    // Four cards at 3 diamonds take 12 of the 50, and three auto-daubs take 3 of the 10 rubies.
    // Both are charged when the request goes out, before any reply.
    EXPECT_EQ(User::getCurrentUser()->getDiamonds(), 38);
    EXPECT_EQ(User::getCurrentUser()->getRuby(), 7);

    // The server refuses it: the room is back in state 4.
    room->setState(BingoGameRoom::kGameInRoom);
    BingoGameNetwork::_GameDetails zero;
    // A refusal brings no cards, so the pointer is null and the count 0. The refund has to come
    // from what the room remembers of the purchase, as the reply carries no prices.
    waiting->buyCardReturn(4, 0, nullptr, zero, false, 0);
    EXPECT_EQ(User::getCurrentUser()->getDiamonds(), 50);
    EXPECT_EQ(User::getCurrentUser()->getRuby(), 10);
    EXPECT_EQ(waiting->visibleChoices(), TestRoom::kChoices);
    EXPECT_FALSE(waiting->getNumCardBoughtLabel()->isVisible());
    EXPECT_EQ(waiting->choice(4)->getChildByTag(11), nullptr) << "the check mark is gone";
    EXPECT_EQ(waiting->getInGameScene(), nullptr);
    EXPECT_EQ(waiting->getNumAutoDaubCards(), 0);

    // The player buys again; this time the client cannot send it.
    NetworkLogic::getInstance()->getStateAccessor().initState(kNetDisconnected);
    // Forgets the first purchase, or purchaseSent would still find it and the check below would
    // mean nothing.
    script->clearCalls();
    // Two cards would cost 6 diamonds and skip the offer, so the tap goes straight to the failed
    // send.
    tapChoice(2);
    EXPECT_FALSE(purchaseSent());
    EXPECT_EQ(User::getCurrentUser()->getDiamonds(), 50) << "nothing taken for a request that did not go out";
    EXPECT_EQ(waiting->visibleChoices(), TestRoom::kChoices);
}

// A provider the not-enough-diamonds dialog asks.
class Provider : public RewardVideoAdProvider {
public:
    // The test sets these before each case. The amount is what the dialog's second button
    // promises.
    bool loaded = true, showable = true;
    int amount = 5;
    // The placements asked for, in order. The list is never emptied, so it grows over the
    // provider's whole life.
    std::vector<std::string> shown;
    bool isInitialized() override { return true; }
    bool isRewardVideoLoaded() override { return loaded; }
    bool showRewardVideo(const char* placement) override {
        shown.emplace_back(placement);
        return true;
    }
    bool canShowRewardVideo(const char*) override { return showable; }
    AdReward getAdRewardForAdPlacement(const char*) override { return {"diamond", amount}; }
};

TEST_F(WaitingRoundTest, TooFewDiamondsOfferAVideoOnlyWhenOneCanPay) {
    struct Case {
        const char* name;
        bool attached, adsOn, capped, loaded, showable;
        int amount;
        bool video;
    };
    // Each of the first six rows breaks a single condition of the last one, so each condition is
    // shown to block the video by itself. The paying row is the only one that shows a video, which
    // is why the list of placements can be compared with a single entry.
    const Case cases[] = {
        {"no provider", false, true, false, true, true, 5, false},
        {"ads off for the player", true, false, false, true, true, 5, false},
        {"the daily cap reached", true, true, true, true, true, 5, false},
        {"no video loaded", true, true, false, false, true, 5, false},
        {"the placement cannot show one", true, true, false, true, false, 5, false},
        {"the reward is 0", true, true, false, true, true, 0, false},
        {"a paying video", true, true, false, true, true, 5, true},
    };
    Provider provider;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdManager::getInstance()->setVideoProvider(c.attached ? &provider : nullptr);
        User::getCurrentUser()->setAdEnabled(c.adsOn);
        // With a daily frequency of 1 and one video already shown, the cap is reached. The other
        // rows use 0 for both, and a frequency of 0 must not count as a cap.
        json_t* settings = json_pack("{s:b, s:i}", "enable", c.adsOn, "daily_frequency", c.capped ? 1 : 0);
        AdManager::getInstance()->updateAdSettings(settings);
        // json_pack returned a new reference that belongs to the test, so it is released once the
        // settings have been handed over.
        json_decref(settings);
        User::getCurrentUser()->setAdDailyShownCount(c.capped ? 1 : 0);
        provider.loaded = c.loaded;
        provider.showable = c.showable;
        provider.amount = c.amount;
        // With no diamonds even one card at a cost of 1 is out of reach, so every row ends in the
        // dialog.
        User::getCurrentUser()->setDiamonds(0);
        ASSERT_NE(open(), nullptr);
        waiting->buyCards(waiting->choiceItem(1));  // the tap, past any low-diamond notice
        auto* dialog = dynamic_cast<DialogBox*>(popUpTagged(waiting.get(), WaitingRoomScene::kNotEnoughDiamondsTag));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getButtonTitle(), "Get Diamonds");
        if (c.video) {
            EXPECT_EQ(dialog->getMessage(), "Not enough diamonds!\n ");
            // The spaces after the number are part of the title and must match exactly.
            EXPECT_EQ(dialog->getButton2Title(), "Earn 5    ");
            waiting->button2Pressed(dialog);
            EXPECT_EQ(provider.shown, (std::vector<std::string>{"OutOfDiamond"}));
        } else {
            EXPECT_EQ(dialog->getMessage(), "Not enough\ndiamonds!");
            EXPECT_EQ(dialog->getButton2Title(), "");
        }
        waiting->removeFromParent();
    }
    // The manager holds a pointer to the local provider, so it is taken away before the provider
    // is destroyed.
    AdManager::getInstance()->setVideoProvider(nullptr);
}

TEST_F(WaitingRoundTest, TheDialogsLeadToTheShopsWhoseClosingReloadsTheBars) {
    struct Case {
        int tag;
        int tab;
    };
    for (const Case& c : {Case{WaitingRoomScene::kNotEnoughDiamondsTag, PurchasePopUp::kPurchaseTypeDiamond},
                          Case{WaitingRoomScene::kNotEnoughRubiesTag, PurchasePopUp::kPurchaseTypeRuby}}) {
        SCOPED_TRACE(c.tag);
        ASSERT_NE(open(), nullptr);
        if (c.tag == WaitingRoomScene::kNotEnoughDiamondsTag)
            waiting->showNotEnoughDiamonds();
        else
            waiting->showNotEnoughRuby();
        PopUpLayer* dialog = popUpTagged(waiting.get(), c.tag);
        ASSERT_NE(dialog, nullptr);
        // The first button leads to the shop, with the tab chosen by the dialog it was pressed on.
        // The second button is the one that plays a video.
        waiting->buttonPressed(dialog);
        auto* shop = dynamic_cast<PurchasePopUp*>(popUpTagged(waiting.get(), WaitingRoomScene::kShopTag));
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->getTab(), c.tab);
        EXPECT_EQ(shop->getOrigin(), "waitingroom");
        // Changed while the shop is open, as a purchase there would do. The bar must show the new
        // amount once the shop closes.
        User::getCurrentUser()->setDiamonds(77);
        waiting->closeButtonPressed(shop);
        EXPECT_EQ(waiting->getDiamondBar()->getCurrentDisplayValue(), 77);
        waiting->removeFromParent();
    }
}

TEST_F(WaitingRoundTest, AWatchedVideosRewardFliesIntoTheDiamondBar) {
    ASSERT_NE(open(), nullptr);
    User::getCurrentUser()->setDiamonds(10);
    // The bar is brought to 10 first, so the 15 expected below can only be this start plus the
    // reward.
    waiting->getDiamondBar()->updateFromDB();
    // The fraction is dropped and not rounded: 5.9 gives a label of +5, and the bar rises by 5.
    waiting->rewardVideoDidShowSucceeded("OutOfDiamond", true, 5.9f, "diamond", nullptr);
    bool label = false;
    for (engine::Object* o : *waiting->getChildren())
        if (auto* l = dynamic_cast<engine::BitmapLabel*>(o); l && l->getString() == "+5 Diamond") label = true;
    EXPECT_TRUE(label);
    // Long enough for the label to reach the bar and be removed, and for the bar to finish
    // counting.
    advance(3.0);
    EXPECT_EQ(waiting->getDiamondBar()->getCurrentDisplayValue(), 15) << "counted up by the reward";
    for (engine::Object* o : *waiting->getChildren())
        if (auto* l = dynamic_cast<engine::BitmapLabel*>(o)) {
            EXPECT_NE(l->getString(), "+5 Diamond") << "gone";
        }

    waiting->rewardVideoDidShowFailed("OutOfDiamond", 3, "no fill", nullptr);
    bool error = false;
    // The error dialog is looked for by its message, among all open pop-ups.
    for (PopUpLayer* p : popUps())
        if (auto* d = dynamic_cast<DialogBox*>(p)) error |= d->getMessage() == "Error showing video\nPlease try again";
    EXPECT_TRUE(error);
}

// --- The first-game tutorial

TEST_F(WaitingRoundTest, TheTutorialSetsUpItsBarsAndOverlayAndItsTapStartsTheFixedRound) {
    // Set before the room opens, so the room is in the tutorial from its first moment, and cleared
    // at the end because the manager is shared with the other tests.
    TutorialManager::getInstance()->setInTutorial(true);
    ASSERT_NE(open(), nullptr);
    waiting->prepareTutorial();
    // These are the tutorial's own figures. The user still has the 100 diamonds and 20 rubies of
    // the set-up, so the bars are not reading the user here.
    EXPECT_EQ(waiting->getDiamondBar()->getCurrentDisplayValue(), 19);
    EXPECT_EQ(waiting->getBoostBar()->getCurrentDisplayValue(), 25);
    EXPECT_EQ(waiting->getRubyBar()->getCurrentDisplayValue(), 45);
    ASSERT_NE(waiting->getTutorialLayer(), nullptr);
    EXPECT_EQ(waiting->getTutorialLayer()->getParent(), waiting.get());
    EXPECT_EQ(waiting->getTutorialLayer()->getZOrder(), 3);

    waiting->buyCards(waiting->choiceItem(1));
    EXPECT_FALSE(purchaseSent()) << "the tutorial buys nothing";
    EXPECT_EQ(TutorialManager::getInstance()->currTutorialState, TutorialManager::kTutorialStateGameStart);
    InGameScene* round = waiting->getInGameScene();
    ASSERT_NE(round, nullptr);
    EXPECT_FLOAT_EQ(round->getBallInterval(), 3.0f);
    ASSERT_EQ(round->getBingoBallNums()->count(), 75u);
    // The round opens with five fixed balls, then goes on with 1 and 2 and ends on 75. The count
    // of 75 shows that the five do not make the list longer.
    const int first[] = {20, 26, 28, 24, 29, 1, 2};
    for (unsigned i = 0; i < 7; ++i) EXPECT_EQ(integerAt(round->getBingoBallNums(), i), first[i]) << i;
    EXPECT_EQ(integerAt(round->getBingoBallNums(), 74), 75);
    EXPECT_EQ(round->getNumCards(), 1);
    // No start event is sent here: the tap alone hands over to the round, and the director needs
    // one frame to make the new scene the running one.
    runFrames(1);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(running->getChildren(), nullptr);
    EXPECT_EQ(running->getChildren()->objectAtIndex(0), round);
    TutorialManager::getInstance()->setInTutorial(false);
}

}  // namespace
}  // namespace waitingroom
