// One round of the round scene against the realtime server's rounds on 127.0.0.1, on the manual
// clock: the player's room, cards and round come from the server, the scene calls the balls on
// its own clock, claims at the server, sees the simulated players win, and ends with the banner,
// the extra balls and the hand-over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RoundServerFixture.h"
#include "engine/ControlButton.h"

#include "BingoGame/BingoCard.h"
#include "BingoGame/MagicBoost.h"

namespace roundtest {
namespace {

using BingoGameNetwork::BingoGameRoom;

constexpr int kLevel = 3;  // farm: 6 s between balls

class RoundAgainstServerTest : public RoundServerTest {
protected:
    void configureRounds(servers::rt::RoundSettings& settings) override {
        settings.countdownMs = 5000;
        settings.bots = 3;
        // One fewer than the cards in play: the round finishes once every card but the one never
        // claimed has won, so the auto-daub card wins and balls are left for the extra ones.
        settings.bingosPerRound = 7;
        settings.seed = 11;
    }
    void makePlayer(servers::Player& p) override {
        p.account.displayName = "Ann";
        p.game.diamond = 100;
        p.game.ruby = 20;
        p.game.boost[5] = 1;  // one Bomb
    }
    void buildScene() { RoundServerTest::buildScene(kLevel, 1); }
};

TEST_F(RoundAgainstServerTest, ARoundOnTheServersClockFromTheFirstBallToTheResultScreen) {
    BingoGameRoom* room = BingoGameRoom::getInstance();
    ASSERT_TRUE(room->connectLobby());
    ASSERT_TRUE(frames([&] { return room->getState() == BingoGameRoom::kGameInLobby; }, 30))
        << "room " << room->getState() << " logic " << NetworkLogic::getInstance()->getState() << " master "
        << server->recorded(servers::rt::Role::Master).size() << " connections "
        << server->connectionCount(servers::rt::Role::Master) << " error "
        << NetworkLogic::getInstance()->getLastError();
    ASSERT_TRUE(room->connectGame(kLevel, 12));
    ASSERT_TRUE(frames([&] { return room->getState() == BingoGameRoom::kGameInRoom; }, 30));
    ASSERT_TRUE(room->buyCard(2, 1, 1));
    ASSERT_TRUE(frames([&] { return recorder.bought(); }, 30));
    ASSERT_EQ(recorder.cards.size(), 2u);
    ASSERT_TRUE(frames([&] { return recorder.started(); }, 30));
    const int interval = recorder.details.ballIntervalMs;
    ASSERT_GE(interval, 3000);
    buildScene();
    engine::WallTime start;
    TimeUtils::getCurrTimeInStruct(start);
    TimeUtils::addTimeMS(start, -recorder.startValue(2));

    // Every ball within a frame of the server's due time, until the round's finish.
    int lastCalled = 0;
    std::string offTime;  // balls called more than a frame off their due time (the scene opens a frame late)
    BingoCard* autoCard = nullptr;
    BingoCard* handCard = nullptr;
    for (int id : {recorder.cards[0].cardID, recorder.cards[1].cardID}) {
        BingoCard* c = round->getBingoCardByID(id);
        ASSERT_NE(c, nullptr);
        (c->getAutoDaub() ? autoCard : handCard) = c;
    }
    ASSERT_TRUE(autoCard && handCard);

    bool refusedOnce = false;
    servers::rt::RoundFaults& faults = *rounds.faults;
    while (!recorder.finished() && secondsSince(start) < 1.5 + 76.0 * interval / 1000.0) {
        frame();
        const int now = called();
        if (now > lastCalled) {
            for (int k = lastCalled; k < now; ++k) {
                const double due = 1.5 + k * interval / 1000.0;
                if (std::abs(secondsSince(start) - due) > 1.5 * kFrame)
                    offTime += " " + std::to_string(k) + "@" + std::to_string(secondsSince(start));
            }
            lastCalled = now;
        }
        // The hand card: daub what is called; when a pattern completes, press BINGO once with the
        // server told to refuse it.
        if (!refusedOnce && handCard->getBingoButton() && handCard->getBingoButton()->isEnabled()) {
            for (engine::Object* o : *round->getCalledBallNums()) {
                const int n = static_cast<engine::Integer*>(o)->getValue();
                for (engine::Object* c : *handCard->getBingoCardCells()) {
                    auto* cell = static_cast<BingoCardCell*>(c);
                    if (cell->getCellNumber() == n && !cell->hasDaub) handCard->daub(cell);
                }
            }
            if (handCard->getMatchedPatterns()->count() == 0 && [&] {
                    for (uint32_t p : BingoCard::kWinningPatterns)
                        if ((handCard->getCoveredMask() & p) == p) return true;
                    return false;
                }()) {
                faults.forceBadBingo = 1;
                const size_t answers = recorder.claimAnswers().size();
                handCard->callBingo(nullptr, 0);
                EXPECT_FALSE(handCard->getBingoButton()->isEnabled()) << "pending";
                ASSERT_TRUE(frames([&] { return recorder.claimAnswers().size() > answers; }, 5));
                EXPECT_EQ(recorder.claimAnswers().back(), 5);
                EXPECT_TRUE(handCard->getBingoButton()->isEnabled()) << "refused: the button works again";
                EXPECT_FALSE(handCard->getIsBingo());
                refusedOnce = true;
            }
        }
    }
    ASSERT_TRUE(recorder.finished());
    // A tube boost used is reported to the server; the scissors are no boost of the player's.
    round->consumeMagicBoost(kMagicBoostToolScissors);
    round->consumeMagicBoost(kMagicBoostBomb);
    ASSERT_TRUE(frames([&] { return recorder.hasPrefix("consumeBoostsReturn"); }, 2));
    EXPECT_EQ(recorder.count("consumeBoostsReturn"), 1);
    EXPECT_EQ(recorder.last("consumeBoostsReturn"), "consumeBoostsReturn 0");
    EXPECT_EQ(store->find(player.account.id)->game.boost[5], 0);
    EXPECT_EQ(offTime, "") << "balls off the server's due time by more than a frame";
    EXPECT_GT(lastCalled, 10);
    EXPECT_GT(recorder.count("bingoWin"), 0) << "the simulated players won";
    EXPECT_GT(round->getGameResult()->getWinnerList()->count(), 0u);
    ASSERT_TRUE(autoCard->getIsBingo());
    {
        auto* own = dynamic_cast<BingoWinner*>(round->getGameResult()->getBingoList()->lastObject());
        ASSERT_NE(own, nullptr);
        EXPECT_GE(own->getRank(), 1);
        EXPECT_GE(own->getNumCoins(), rounds.room(kLevel)->minCoins) << "the server's payout";
        int approved = 0;
        for (int e : recorder.claimAnswers()) approved += e == 0;
        EXPECT_EQ(approved, 1) << "the auto card claimed once while its claim was out";
    }

    // The banner, the offer, the extra balls and the hand-over.
    ASSERT_TRUE(frames([&] { return round->getChildByTag(InGameScene::kExtraBallsOfferTag) != nullptr; }, 5));
    const int rubies = store->find(player.account.id)->game.ruby;
    const int beforeExtra = called();
    round->buttonPressed(static_cast<PopUpLayer*>(round->getChildByTag(InGameScene::kExtraBallsOfferTag)));
    ASSERT_TRUE(frames([&] { return recorder.hasPrefix("extendGameReturn"); }, 5));
    EXPECT_EQ(recorder.last("extendGameReturn"), "extendGameReturn 0");
    EXPECT_EQ(store->find(player.account.id)->game.ruby, rubies - recorder.extendCost()) << "the server charged";
    EXPECT_TRUE(round->getInExtraBallsState());
    ASSERT_TRUE(frames([&] { return round->getIsRoundOver(); }, 6.0 * interval / 1000.0));
    EXPECT_EQ(called(), beforeExtra + 5) << "auto " << autoCard->getIsBingo() << " hand " << handCard->getIsBingo()
                                         << " left " << round->getCardsStillToWin();
    ASSERT_TRUE(frames([&] { return resultScreen() != nullptr; }, 6));
    EXPECT_EQ(resultScreen()->getGameResult(), round->getGameResult());
}

}  // namespace
}  // namespace roundtest
