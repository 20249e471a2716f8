// The waiting room against the realtime server's rounds on 127.0.0.1, on the manual clock, both
// playing by the room and level tables the web backend serves (the app's own "RoomData.xml" and
// "LevelData.xml"): join, the purchase charged alike on both sides, the countdown, the hand-over
// at the start, a late purchase into a running round, and a purchase the server refuses.
#include <gtest/gtest.h>

#include <string>

#include "RoundServerFixture.h"
#include "WaitingRoomTestSupport.h"

#include "BingoGame/AutoDaubPopUp.h"
#include "BingoGame/InGameScene.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Network/BingoGameRoom.h"

namespace waitingroom {
namespace {

using BingoGameNetwork::BingoGameRoom;

constexpr int kRoomID = 2;  // the shipped table: 2 diamonds a card, 5.5 s between balls

class WaitingRoomAgainstServerTest : public roundtest::RoundServerTest {
protected:
    void configureRounds(servers::rt::RoundSettings& settings) override {
        playByShippedTables(settings);
        if (HasFatalFailure()) return;
        settings.countdownMs = countdownMs;
        settings.bots = 2;
        settings.seed = 5;
    }
    void makePlayer(servers::Player& p) override {
        p.account.displayName = "Ann";
        p.game.level = playerLevel;
        p.game.diamond = 100;
        p.game.ruby = 20;
    }
    void SetUp() override {
        RoundServerTest::SetUp();
        User* user = User::getCurrentUser();  // as the login would have set it from the server
        user->setDiamonds(100);
        user->setRuby(20);
        user->setCardLimit(8);
        roomNum = RoomsData::getRoomOrderByID(kRoomID);
    }
    void TearDown() override {
        if (waiting) BingoGameRoom::getInstance()->unregisterForCallback(waiting.get());
        waiting = nullptr;
        RoundServerTest::TearDown();
    }

    // The waiting room of the room, on the running scene and hearing the bingo game room.
    void openWaitingRoom() {
        waiting = TestRoom::make(roomNum, 1);
        ASSERT_NE(waiting, nullptr);
        BingoGameRoom::getInstance()->unregisterForCallback(waiting.get());
        BingoGameRoom::getInstance()->registerForCallback(waiting.get());
        scene->addChild(waiting);
        runFrames(1);
    }
    void tapChoice(int cards) {
        engine::MenuItem* item = waiting->choiceItem(cards);
        ASSERT_NE(item, nullptr);
        engine::testing::tap(item->convertToWorldSpace(engine::Point(20, 20)));
        runFrames(1);
    }
    bool handedOver() const {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return waiting && waiting->getInGameScene() && running && running->getChildren() &&
               running->getChildren()->count() > 0 &&
               running->getChildren()->objectAtIndex(0) == waiting->getInGameScene();
    }
    int64_t storedDiamonds() const { return store->find(player.account.id)->game.diamond; }

    int countdownMs = 8000;
    int playerLevel = 12;
    int roomNum = 0;
    engine::RefPtr<TestRoom> waiting;
};

TEST_F(WaitingRoomAgainstServerTest, JoinBuyCountDownAndHandOverAtTheStart) {
    joinRoom(kRoomID);
    openWaitingRoom();
    tapChoice(2);
    ASSERT_TRUE(frames([&] { return recorder.bought(); }, 10));
    EXPECT_EQ(User::getCurrentUser()->getDiamonds(), 96) << "2 cards at 2 diamonds";
    EXPECT_EQ(storedDiamonds(), 96) << "the server charged what the screen showed";
    EXPECT_EQ(BingoGameRoom::getInstance()->getState(), BingoGameRoom::kGameRoundPreparing);
    ASSERT_NE(waiting->getInGameScene(), nullptr);
    EXPECT_EQ(waiting->getInGameScene()->getNumCards(), 2);
    EXPECT_FLOAT_EQ(waiting->getInGameScene()->getBallInterval(), 5.5f) << "the served interval";
    EXPECT_GT(waiting->getCountdownSeconds(), 0) << "the countdown the purchase reply announced";
    EXPECT_NE(waiting->getStatusLabel()->getString(), "NEXT ROUND IN") << "nothing shown until the first tick";
    ASSERT_TRUE(frames([&] { return waiting->getStatusLabel()->getString() == "NEXT ROUND IN"; }, 2));
    EXPECT_FALSE(handedOver());
    ASSERT_TRUE(frames([&] { return recorder.started(); }, 10));
    runFrames(1);
    EXPECT_TRUE(handedOver());
    EXPECT_EQ(recorder.startValue(2), 0) << "on time: nothing elapsed";
}

class LateBuyerTest : public WaitingRoomAgainstServerTest {
protected:
    void SetUp() override {
        countdownMs = 500;
        WaitingRoomAgainstServerTest::SetUp();
    }
};

TEST_F(LateBuyerTest, APurchaseIntoARunningRoundGetsTheElapsedTimeAndHandsOverAtOnce) {
    joinRoom(kRoomID);
    ASSERT_TRUE(frames([&] { return recorder.started(); }, 5)) << "the round runs";
    frames([] { return false; }, 4);  // 4 s into it
    openWaitingRoom();
    recorder.calls.clear();
    tapChoice(1);
    ASSERT_TRUE(frames([&] { return recorder.bought() && recorder.started(); }, 10));
    EXPECT_GE(recorder.startValue(2), 4000) << "the elapsed time of the running round";
    runFrames(1);
    EXPECT_TRUE(handedOver());
    EXPECT_EQ(storedDiamonds(), 98);
    EXPECT_EQ(User::getCurrentUser()->getDiamonds(), 98);
}

class RefusedPurchaseTest : public WaitingRoomAgainstServerTest {
protected:
    void SetUp() override {
        playerLevel = 1;  // the level table lets level 1 buy 2 cards
        WaitingRoomAgainstServerTest::SetUp();
    }
};

TEST_F(RefusedPurchaseTest, APurchaseTheServerRefusesTakesNothingOnEitherSide) {
    joinRoom(kRoomID);
    openWaitingRoom();
    tapChoice(4);  // the client believes in a limit of 8; auto-daub offered
    AutoDaubPopUp* offer = nullptr;
    for (PopUpLayer* p : popUpsOf(waiting.get()))
        if (auto* a = dynamic_cast<AutoDaubPopUp*>(p)) offer = a;
    ASSERT_NE(offer, nullptr);
    waiting->playWithAutoDaub(offer);
    EXPECT_EQ(User::getCurrentUser()->getDiamonds(), 92) << "taken at the send";
    ASSERT_TRUE(frames([&] { return recorder.hasPrefix("buyCardReturn"); }, 10));
    EXPECT_EQ(recorder.last("buyCardReturn"), "buyCardReturn 4 0 null 0");
    EXPECT_EQ(storedDiamonds(), 100);
    EXPECT_EQ(store->find(player.account.id)->game.ruby, 20);
    EXPECT_EQ(User::getCurrentUser()->getDiamonds(), 100) << "given back";
    EXPECT_EQ(User::getCurrentUser()->getRuby(), 20);
    EXPECT_EQ(waiting->visibleChoices(), TestRoom::kChoices) << "the choices again";
    EXPECT_EQ(BingoGameRoom::getInstance()->getState(), BingoGameRoom::kGameInRoom);

    // Within the limit the next try goes through (once the offer has closed).
    frames([] { return false; }, 1);
    tapChoice(2);
    ASSERT_TRUE(frames([&] { return recorder.bought(); }, 10)) << nettest::joined(recorder.calls);
    EXPECT_EQ(storedDiamonds(), 96);
    EXPECT_EQ(User::getCurrentUser()->getDiamonds(), 96);
}

}  // namespace
}  // namespace waitingroom
