// The result screen's claims at the realtime server: what the reward claim carries, what its
// reply does to the player and what it works out as the server's extras, egg claims with only the
// collection rewards not claimed before, and leaving while egg claims wait for their replies.
#include <string>
#include <vector>

#include "ResultSceneSupport.h"
#include "engine/NotificationCenter.h"

#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/RoomsData.h"
#include "UI/HudLabel.h"

namespace resulttest {
namespace {

// Counts "BingoNotification_ClaimRewardsReturn".
class ClaimWatcher : public engine::Object {
public:
    ClaimWatcher() {
        engine::NotificationCenter::getInstance()->addObserver(this, engine::handler(&ClaimWatcher::heard),
                                                               "BingoNotification_ClaimRewardsReturn", nullptr);
    }
    ~ClaimWatcher() override {
        // Watchers are locals of a test; one that stayed registered would be called after its
        // destruction by the next notification.
        engine::NotificationCenter::getInstance()->removeObserver(this, "BingoNotification_ClaimRewardsReturn");
    }
    void heard(engine::Object*) { ++count; }
    int count = 0;
};

TEST_F(ResultSceneTest, TheRewardClaimCarriesTheRoundAsItStoodAndTheTotalsFollow) {
    setPlayer(5, 0);
    // Collected on the cards: 40 experience, 25 coins, 2 diamonds, a scissors and one double
    // payout; a bingo paying 100 coins, 1 diamond and 3 rubies, and one more made during the
    // extra balls on the card's special pattern.
    BingoGameResult* result = makeResult({});
    result->setNumXP(40);
    result->setNumCoins(25);
    result->setNumDiamonds(2);
    result->setNumScissors(1);
    result->setNumDoublePayout(1);
    result->addBingo(BingoWinner::create(100, 1, 0, 0, 3, 0, 1, 100001, "gamer1", 0));
    result->addExtendBingo(1);
    result->addExtendPatternBingo(1);
    ASSERT_NE(open(result), nullptr);

    // 3 is the message of the reward claim, 4 that of the egg claims; opening the screen is enough
    // to send the one expected here.
    const std::vector<ParameterTable> claims = sent(3);
    ASSERT_EQ(claims.size(), 1u);
    // Order: experience, coins, diamonds, scissors, double payouts, rubies. The coins are the 25
    // from the cards; a claim sent after totalling would carry 225.
    EXPECT_EQ(amounts(claims[0]), (std::vector<int>{40, 25, 2, 1, 1, 0})) << "before totalling: no bingo payouts";
    EXPECT_EQ(boostCounts(claims[0]), std::vector<int>(8, 0));
    EXPECT_EQ(byteAt(claims[0], 5), 1) << "extra-ball bingos";
    EXPECT_EQ(byteAt(claims[0], 6), 1) << "extra-ball special patterns";
    // Totalled after the claim, doubled by the double payout.
    EXPECT_EQ(result->getNumCoins(), 25 + 200);
    // The double payout doubles what the bingo pays and not what the cards gave: 25 + 2 x 100
    // coins, 2 + 2 x 1 diamonds, 2 x 3 rubies.
    EXPECT_EQ(result->getNumDiamonds(), 2 + 2);
    EXPECT_EQ(result->getNumRuby(), 6);
    EXPECT_EQ(scene->getResultCoins(), 225);
    EXPECT_EQ(scene->getResultDiamonds(), 4);
    EXPECT_EQ(scene->getResultRuby(), 6);
    // Sending is not enough: the claim counts as made once its reply has come.
    EXPECT_FALSE(scene->getRewardsClaimed());
}

TEST_F(ResultSceneTest, TheRewardReplyOverwritesThePlayerAndWorksOutTheServersExtras) {
    // The player holds 1000 coins, 50 diamonds, 10 rubies and some boosts; the round totals 225
    // coins, 4 diamonds and 6 rubies. The reply's boosts are given as the number above the
    // player's (kind 0 carries the difference).
    GameConfigs::getInstance()->setLegendJackpot(50);
    // The card cost and level 3's rewards are read from the loaded tables, so the cases hold
    // whatever those tables say.
    const int cardCost = RoomsData::getRoomDataByRoomNum(1)->getOneCardCost();
    LevelData* level3 = LevelsData::getLevelData(3);
    ASSERT_NE(level3, nullptr);
    const int levelCoins = level3->getCoinReward();
    const int levelDiamonds = level3->getDiamondReward();
    struct Case {
        const char* name;
        int bingos, bet;
        BingoGameNetwork::_PlayerProperties reply;
        GameResultScene::ClaimExtras extras;
    };
    // An extra is the reply less what the player held and the round's totals: 1525 - (1000 + 225)
    // = 300 coins and 64 - (50 + 4) = 10 diamonds. A cut gives negative extras, 1100 - 1225 =
    // -125. Level rewards and the jackpot's rubies, card cost x 50, are taken off as well, which
    // leaves 0.
    const Case cases[] = {
        {"the server paid what the client counted", 1, 1, properties(2, 40, 1225, 54, 16), {0, 0, 0, 0}},
        {"the server paid more: an event stage's prize", 1, 1, properties(2, 40, 1525, 64, 18, {2}), {300, 10, 2, 2}},
        {"the server cut the client's figures",
         1,
         1,
         properties(2, 40, 1100, 50, 10, {uint16_t(-2)}),
         {-125, -4, -6, -2}},
        {"a level-up: the level's rewards are not extras",
         1,
         1,
         properties(3, 10, 1225 + levelCoins, 54 + levelDiamonds, 16, {1}),
         {0, 0, 0, 0}},
        {"a jackpot round: the legend jackpot is not an extra",
         8,
         3,
         properties(2, 40, 1225, 54, 16 + cardCost * 50),
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPlayer(2, 0, 1000, 50, 10);
        BingoGameResult* result = makeResult({});
        // The bingos pay 225 coins, 4 diamonds and 6 rubies together, whatever their number.
        result->setNumCoins(0);
        // The first bingo carries the whole pay and the others 0, so the jackpot's eight bingos
        // total the same as one.
        for (int i = 0; i < c.bingos; ++i)
            result->addBingo(BingoWinner::create(i == 0 ? 225 : 0, i == 0 ? 4 : 0, 0, 0, i == 0 ? 6 : 0, 0,
                                                 static_cast<short>(i + 1), 100001, "gamer1", 0));
        ASSERT_NE(open(result, c.bet), nullptr);
        BingoGameNetwork::_PlayerProperties reply = c.reply;
        const int held = User::getCurrentUser()->getTotalBoostCount();
        // A case lowers the count by 2; with fewer held, the unsigned number below would wrap
        // round to a huge one.
        ASSERT_GE(held, 2);
        // uint16_t(-2) is 65534 and the cast to int16_t turns it back into -2: with 10 held the
        // reply says 8.
        reply.boosts[0] = static_cast<uint16_t>(held + static_cast<int16_t>(c.reply.boosts[0]));
        // Made after the screen is open, so it counts what the reply posts and nothing before.
        ClaimWatcher watcher;
        scene->claimRewardsReturn(0, &reply);
        User* user = User::getCurrentUser();
        EXPECT_EQ(user->getLevel(), reply.level);
        EXPECT_EQ(user->getXP(), c.reply.xp);
        EXPECT_EQ(user->getCoins(), c.reply.coins);
        EXPECT_EQ(user->getDiamonds(), c.reply.diamonds);
        EXPECT_EQ(user->getRuby(), c.reply.ruby);
        EXPECT_EQ(user->getScissors(), 3);
        EXPECT_EQ(user->getEventTrophy(), 7);
        EXPECT_EQ(user->getBoostCount(static_cast<_MagicBoostID>(0)), reply.boosts[0]);
        EXPECT_EQ(user->getBoostCount(static_cast<_MagicBoostID>(1)), 0);
        // The reply replaces the boosts instead of adding to them: what the player held of other
        // kinds drops to 0, so the total equals kind 0.
        EXPECT_EQ(user->getTotalBoostCount(), reply.boosts[0]);
        const GameResultScene::ClaimExtras& extras = scene->getClaimExtras();
        EXPECT_EQ(extras.coins, c.extras.coins);
        EXPECT_EQ(extras.diamonds, c.extras.diamonds);
        EXPECT_EQ(extras.ruby, c.extras.ruby);
        EXPECT_EQ(extras.boosts, c.extras.boosts);
        EXPECT_TRUE(scene->getRewardsClaimed());
        EXPECT_EQ(watcher.count, 1);
    }
}

TEST_F(ResultSceneTest, AFailedRewardReplyLeavesThePlayerButStillReleasesTheWaiting) {
    const BingoGameNetwork::_PlayerProperties reply = properties(9, 1, 99999, 999, 999, {9, 9});
    struct Case {
        const char* name;
        int error;
        const BingoGameNetwork::_PlayerProperties* props;
    } cases[] = {
        {"refused", 3, &reply},
        {"no properties", 0, nullptr},
    };
    // The refused reply carries full properties, so the error code has to stop the copying; the
    // other has no error, and the null pointer must not be read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPlayer(2, 5, 1000, 50, 10);
        ASSERT_NE(open(makeResult({1})), nullptr);
        ClaimWatcher watcher;
        scene->claimRewardsReturn(c.error, c.props);
        User* user = User::getCurrentUser();
        EXPECT_EQ(user->getLevel(), 2);
        EXPECT_EQ(user->getXP(), 5);
        EXPECT_EQ(user->getCoins(), 1000);
        EXPECT_EQ(user->getDiamonds(), 50);
        // Set on failure too, along with the notification; whatever waits for either would
        // otherwise wait for good.
        EXPECT_TRUE(scene->getRewardsClaimed());
        EXPECT_EQ(watcher.count, 1);
    }
}

TEST_F(ResultSceneTest, EggClaimsSumTheEggsAndOnlyTheCollectionRewardsNotClaimedBefore) {
    setPlayer(5, 0);
    BingoGameResult* result = makeResult({});
    ASSERT_NE(open(result), nullptr);

    // First opening: two eggs by scissors; a collection reward they completed.
    result->addCollectionReward(collectionReward(100, 2, 1, {3, 9}));
    engine::Array* first = engine::Array::create();
    first->addObject(egg(50, 0, 0, 1, 0));
    first->addObject(egg(0, 3, 20, 1, 1));
    // Arguments after the eggs: coins spent, then scissors used.
    scene->claimMagicEggReward(first, 0, 2);
    // Second opening: one egg for coins; a second reward.
    result->addCollectionReward(collectionReward(0, 0, 4, {7}));
    engine::Array* second = engine::Array::create();
    second->addObject(egg(0, 0, 0, 0, 2));
    scene->claimMagicEggReward(second, 300, 0);
    // A pop-up's prize.
    BingoGameNetwork::_GameResult prize;
    prize.numRuby = 40;
    scene->claimGameReward(prize);

    const std::vector<ParameterTable> claims = sent(4);
    ASSERT_EQ(claims.size(), 3u);
    // xp, coins, diamonds, scissors, double payouts, rubies
    EXPECT_EQ(amounts(claims[0]), (std::vector<int>{20, 150, 5, 0, 0, 1}));
    // First claim: 50 coins of an egg and 100 of the reward make 150, 3 and 2 diamonds make 5.
    // Among the boosts each egg gives one of kind 4, the second egg one of kind 7 and the reward
    // one of kind 3.
    EXPECT_EQ(boostCounts(claims[0]), (std::vector<int>{0, 0, 0, 1, 2, 0, 0, 1})) << "kind 9 is not a boost";
    EXPECT_EQ(byteAt(claims[0], 3), 2) << "scissors used";
    EXPECT_EQ(shortAt(claims[0], 4), 0) << "no coins spent";
    // Claiming the whole record again would give 100 coins, 2 diamonds and 5 rubies here; the
    // screen has to remember how far it has claimed.
    EXPECT_EQ(amounts(claims[1]), (std::vector<int>{0, 0, 0, 0, 0, 4})) << "only the second reward";
    // Two of kind 7 come from the egg and one from the second reward.
    EXPECT_EQ(boostCounts(claims[1]), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(byteAt(claims[1], 3), 0);
    EXPECT_EQ(shortAt(claims[1], 4), 300);
    // No reward was added since, so the prize's 40 rubies travel alone.
    EXPECT_EQ(amounts(claims[2]), (std::vector<int>{0, 0, 0, 0, 0, 40}));
    EXPECT_EQ(byteAt(claims[2], 3), 0);
    EXPECT_EQ(shortAt(claims[2], 4), 0);
    EXPECT_EQ(scene->getPendingClaims(), 3) << "every egg claim waits for its reply, the prize's too";
    EXPECT_EQ(result->getCollectionRewards()->count(), 2u) << "the record keeps listing them all";
}

TEST_F(ResultSceneTest, TheEggReplyOverwritesThePlayerOnlyWhenItSucceeded) {
    setPlayer(2, 0, 1000, 50, 10);
    ASSERT_NE(open(makeResult({})), nullptr);
    scene->claimMagicEggReward(engine::Array::create(), 0, 1);
    scene->claimMagicEggReward(engine::Array::create(), 0, 1);
    ASSERT_EQ(scene->getPendingClaims(), 2);
    // Figures unlike the player's, so that a copy made despite the error would show.
    const BingoGameNetwork::_PlayerProperties failed = properties(7, 0, 5, 5, 5);
    scene->claimEggsReturn(4, &failed);
    EXPECT_EQ(User::getCurrentUser()->getCoins(), 1000);
    EXPECT_EQ(scene->getPendingClaims(), 1) << "a refused claim counts as answered";
    const BingoGameNetwork::_PlayerProperties ok = properties(3, 10, 1400, 60, 10);
    scene->claimEggsReturn(0, &ok);
    EXPECT_EQ(User::getCurrentUser()->getCoins(), 1400);
    EXPECT_EQ(User::getCurrentUser()->getLevel(), 3);
    EXPECT_EQ(scene->getPendingClaims(), 0);
    // A third reply to two claims must leave the count at 0; at -1, the next claim would bring it
    // to 0 and leaving would not wait for it.
    scene->claimEggsReturn(0, &ok);
    EXPECT_EQ(scene->getPendingClaims(), 0) << "an unexpected reply does not go below 0";
}

TEST_F(ResultSceneTest, LeavingWaitsBehindLoadingForEveryPendingEggClaim) {
    struct Case {
        const char* name;
        bool byPlayNow;  // leave through the room unlock's button, else at the chain's end
        Went destination;
    } cases[] = {
        {"back to the waiting room", false, Went::WaitingRoom},
        {"to the unlocked room", true, Went::Lobby},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPlayer(2, 0);
        ASSERT_NE(open(makeResult({0, 0, 0, 0, 200})), nullptr);
        // Both claims go out before the chain is walked and stay unanswered until it has ended, so
        // leaving has to wait at that point.
        scene->claimMagicEggReward(engine::Array::create(), 0, 1);
        BingoGameNetwork::_GameResult prize;
        prize.numCoins = 10;
        scene->claimGameReward(prize);
        ASSERT_EQ(scene->getPendingClaims(), 2);

        // 200 experience from level 2 leaves 30 on level 3, which brings the room unlock; 0 as the
        // last tag matches no pop-up, so the walk runs to the end.
        const std::vector<int> tags = walkChain(
            [&](int tag) {
                if (tag == kResultRewardsTag) scene->getStatsCol()->getXPBar()->updateValue(30, 3);
            },
            c.byPlayNow ? kResultRoomUnlockTag : 0);
        if (c.byPlayNow) {
            ASSERT_EQ(tags.back(), kResultRoomUnlockTag);
            scene->getCurrentPopUp()->buttonPressed();
            advance(1.0);
            EXPECT_TRUE(scene->getGoToLobby());
        }
        ASSERT_NE(scene->getLoadingLabel(), nullptr) << "Loading shows while claims are pending";
        EXPECT_FALSE(scene->isLeaving());
        EXPECT_EQ(wentTo(), Went::Nowhere);

        const BingoGameNetwork::_PlayerProperties reply = properties(3, 30, 1010, 50, 10);
        // The first reply brings the count from 2 to 1 and must not end the wait; the second
        // brings it to 0, and the screen leaves by itself, to the place chosen before the wait.
        scene->claimEggsReturn(0, &reply);
        EXPECT_NE(scene->getLoadingLabel(), nullptr) << "one reply of two";
        EXPECT_FALSE(scene->isLeaving());
        scene->claimEggsReturn(0, &reply);
        EXPECT_EQ(scene->getLoadingLabel(), nullptr);
        EXPECT_TRUE(scene->isLeaving());
        EXPECT_EQ(wentTo(), c.destination);
    }
}

TEST_F(ResultSceneTest, AClaimThatCannotBeSentIsNotWaitedFor) {
    setPlayer(5, 0);
    ASSERT_NE(open(makeResult({})), nullptr);
    // The connection to the game room is gone.
    BingoGameNetwork::BingoGameRoom::getInstance()->setState(BingoGameNetwork::BingoGameRoom::kGameInLobby);
    scene->claimMagicEggReward(engine::Array::create(), 0, 1);
    EXPECT_TRUE(sent(4).empty());
    // No reply can come to a claim that was not sent; counted as pending, it would keep Loading up
    // for good.
    EXPECT_EQ(scene->getPendingClaims(), 0);
    EXPECT_EQ(walkChain(), (std::vector<int>{2}));
    EXPECT_EQ(scene->getLoadingLabel(), nullptr);
    EXPECT_EQ(wentTo(), Went::WaitingRoom);
}

}  // namespace
}  // namespace resulttest
