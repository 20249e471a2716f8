// A whole round against the realtime server on 127.0.0.1, on the manual clock, through the result
// screen: the reward claim and the egg claims go to the server, which decides what they pay, and
// afterwards the player holds what the server's store holds. Leaving waits for both egg claims.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RoundServerFixture.h"

#include "BingoGame/BingoGameResult.h"
#include "BingoGame/GameResultScene.h"
#include "BingoGame/WaitingRoomScene.h"
#include "Data/User.h"
#include "UI/PopUpLayer.h"

namespace roundtest {
namespace {

using BingoGameNetwork::BingoGameRoom;

constexpr int kRoomID = 1;  // open from level 1

class ResultAgainstServerTest : public RoundServerTest {
protected:
    void configureRounds(servers::rt::RoundSettings& settings) override {
        playByShippedTables(settings);
        if (HasFatalFailure()) return;
        settings.countdownMs = 4000;
        settings.bots = 2;
        settings.bingosPerRound = 4;
        settings.seed = 23;
    }
    void makePlayer(servers::Player& p) override {
        p.account.displayName = "Ann";
        p.game.level = 2;
        p.game.xp = 150;
        p.game.coin = 900;
        p.game.diamond = 100;
        p.game.ruby = 20;
        p.game.scissors = 4;
        p.game.boost[5] = 2;
    }

    // The player as the client holds him equals the server's store.
    void expectPlayerIsTheStores(const char* when) {
        SCOPED_TRACE(when);
        const servers::GameData g = store->find(player.account.id)->game;
        User* user = User::getCurrentUser();
        EXPECT_EQ(user->getLevel(), g.level);
        EXPECT_EQ(user->getXP(), g.xp);
        EXPECT_EQ(user->getCoins(), g.coin);
        EXPECT_EQ(user->getDiamonds(), g.diamond);
        EXPECT_EQ(user->getRuby(), g.ruby);
        EXPECT_EQ(user->getScissors(), g.scissors);
        EXPECT_EQ(user->getTotalTrophy(), g.trophy);
        EXPECT_EQ(user->getEventTrophy(), g.eventTrophy);
        for (int kind = 0; kind < 8; ++kind)
            EXPECT_EQ(user->getBoostCount(static_cast<_MagicBoostID>(kind)), g.boost[static_cast<size_t>(kind)])
                << "boost " << kind;
    }
};

TEST_F(ResultAgainstServerTest, AfterTheRoundThePlayerHoldsWhatTheServerHolds) {
    // The client starts from the store's values, as after a login.
    {
        const servers::GameData g = store->find(player.account.id)->game;
        User* user = User::getCurrentUser();
        user->setLevel(static_cast<int>(g.level));
        user->setXP(static_cast<int>(g.xp));
        user->setCoins(static_cast<int>(g.coin));
        user->setDiamonds(static_cast<int>(g.diamond));
        user->setRuby(static_cast<int>(g.ruby));
        user->setScissors(static_cast<int>(g.scissors));
    }
    const int level = kRoomID;
    joinRoom(level);
    BingoGameRoom* room = BingoGameRoom::getInstance();
    // Two cards, one daubing itself (the server lets every card but one do so).
    ASSERT_TRUE(room->buyCard(2, 1, 1));
    ASSERT_TRUE(frames([&] { return recorder.bought(); }, 30)) << nettest::joined(recorder.calls);
    ASSERT_TRUE(frames([&] { return recorder.started(); }, 30));
    buildScene(level, 1);
    const double roundTime = 1.5 + 80.0 * recorder.details.ballIntervalMs / 1000.0;

    // The round plays until the server finishes it; the extra balls are refused.
    ASSERT_TRUE(frames(
        [&] {
            if (auto* offer = dynamic_cast<PopUpLayer*>(round->getChildByTag(InGameScene::kExtraBallsOfferTag)))
                offer->close();
            return resultScreen() != nullptr;
        },
        roundTime));
    GameResultScene* result = resultScreen();
    engine::RefPtr<GameResultScene> keep(result);
    ASSERT_TRUE(frames([&] { return recorder.hasPrefix("claimRewardsReturn"); }, 5));
    EXPECT_EQ(recorder.last("claimRewardsReturn").rfind("claimRewardsReturn 0", 0), 0u)
        << recorder.last("claimRewardsReturn");
    EXPECT_TRUE(result->getRewardsClaimed());
    expectPlayerIsTheStores("after the reward claim");

    // Two egg claims: the round's eggs opened with the scissors held, then a pop-up's prize.
    BingoGameResult* record = result->getGameResult();
    engine::Array* eggs = engine::Array::create();
    const int scissors = User::getCurrentUser()->getScissors();
    if (engine::Array* found = record->getMagicEggs())
        for (unsigned i = 0; i < found->count() && static_cast<int>(i) < scissors; ++i)
            eggs->addObject(found->objectAtIndex(i));
    result->claimMagicEggReward(eggs, 0, static_cast<int>(eggs->count()));
    BingoGameNetwork::_GameResult prize;
    prize.numCoins = 10;
    result->claimGameReward(prize);
    EXPECT_EQ(result->getPendingClaims(), 2);
    // Leaving now waits behind "Loading" until both have been answered.
    result->gotoWaitingRoom();
    EXPECT_NE(result->getLoadingLabel(), nullptr);
    EXPECT_FALSE(result->isLeaving());
    ASSERT_TRUE(frames([&] { return recorder.count("claimEggsReturn") == 2; }, 5));
    EXPECT_EQ(result->getPendingClaims(), 0);
    EXPECT_EQ(result->getLoadingLabel(), nullptr);
    EXPECT_TRUE(result->isLeaving());
    expectPlayerIsTheStores("after the egg claims");
    frames([] { return false; }, 0.5);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    bool waiting = false;
    for (engine::Object* o : *running->getChildren()) waiting = waiting || dynamic_cast<WaitingRoomScene*>(o);
    EXPECT_TRUE(waiting) << "back in the room's waiting room";
}

}  // namespace
}  // namespace roundtest
