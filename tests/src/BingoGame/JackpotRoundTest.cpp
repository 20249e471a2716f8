// The legend jackpot end to end: a fixed round of eight cards at bet 3 on the realtime server in
// which all eight win; the result screen's chain runs rankings, trophies, the jackpot and the
// rewards; the server pays the jackpot's rubies once with the round's rewards (the jackpot pop-up
// only shows them), and a second reward claim for the round is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RoundServerFixture.h"
#include "Web/WebFrame.h"
#include "engine/ControlButton.h"
#include "engine/HttpRequest.h"
#include "servers/realtime/RoundRewards.h"

#include "BingoGame/BetMoreJackpotPopUp.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardCell.h"
#include "Data/GameConfigs.h"
#include "UI/Button.h"
#include "Web/testing/WebFrameTesting.h"

namespace roundtest {
namespace {

using BingoGameNetwork::BingoGameRoom;

constexpr int kLevel = 1;
constexpr int kCards = 8;
constexpr int kBet = 3;

// Every card: column c holds 15c + 1 to 15c + 5 from the top, so the five balls 1, 16, 31, 46 and
// 61 complete the top row of all of them.
std::vector<uint8_t> cardNumbers() {
    std::vector<uint8_t> numbers;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column) numbers.push_back(static_cast<uint8_t>(15 * column + 1 + row));
    return numbers;
}

std::vector<uint8_t> ballOrderTopRowFirst() {
    std::vector<uint8_t> balls = {1, 16, 31, 46, 61};
    for (int b = 1; b <= 75; ++b)
        if (std::find(balls.begin(), balls.end(), b) == balls.end()) balls.push_back(static_cast<uint8_t>(b));
    return balls;
}

class JackpotRoundTest : public RoundServerTest {
protected:
    void configureRounds(servers::rt::RoundSettings& settings) override {
        settings.countdownMs = 3000;
        settings.bots = 0;
        settings.bingosPerRound = kCards;
        settings.seed = 5;
        settings.legendJackpot = 40;
        // Live whatever the clock reads (the manual clock is installed after this).
        settings.event.startTime = 1;
        settings.event.endTime = 4102444800;  // 2100
        settings.event.type = 1;
        servers::rt::FixedRound fixed;
        for (int i = 0; i < kCards; ++i) fixed.cards.push_back({cardNumbers(), 0});
        fixed.balls = ballOrderTopRowFirst();
        settings.faults->fixRound(fixed);
    }
    void makePlayer(servers::Player& p) override {
        p.account.displayName = "Jo";
        p.game.level = 20;
        p.game.diamond = 5000;
        p.game.ruby = 5000;
    }
    void SetUp() override {
        RoundServerTest::SetUp();
        // The client's configuration names the server's jackpot, as the configuration both read.
        GameConfigs::getInstance()->setLegendJackpot(rounds.legendJackpot);
        // The collection find and anything else for the web backend goes nowhere.
        webframe::setSendHookForTesting([](engine::HttpRequest*) {});
    }
    void TearDown() override {
        webframe::setSendHookForTesting(nullptr);
        RoundServerTest::TearDown();
    }
    int storeRubies() { return store->find(player.account.id)->game.ruby; }

    // Daubs the called numbers on a hand card and presses BINGO once its pattern is complete.
    void playByHand(BingoCard* card) {
        if (card->getIsBingo() || !card->getBingoButton() || !card->getBingoButton()->isEnabled()) return;
        for (engine::Object* o : *round->getCalledBallNums()) {
            const int n = static_cast<engine::Integer*>(o)->getValue();
            for (engine::Object* c : *card->getBingoCardCells()) {
                auto* cell = static_cast<BingoCardCell*>(c);
                if (cell->getCellNumber() == n && !cell->hasDaub) card->daub(cell);
            }
        }
        const uint32_t topRow = 0x1F;
        if ((card->getCoveredMask() & topRow) == topRow && card->getMatchedPatterns()->count() == 0)
            card->callBingo(nullptr, 0);
    }
};

TEST_F(JackpotRoundTest, EightBingosAtBetThreeRunTheChainThroughTheJackpotPaidOnceByTheServer) {
    joinRoom(kLevel);
    BingoGameRoom* room = BingoGameRoom::getInstance();
    // The server allows fewer auto-daubed cards than cards: one card is played by hand.
    ASSERT_TRUE(room->buyCard(kCards, kCards - 1, kBet));
    ASSERT_TRUE(frames([&] { return recorder.bought(); }, 30)) << recorder.last("buyCardReturn");
    ASSERT_EQ(recorder.cards.size(), size_t(kCards));
    ASSERT_TRUE(frames([&] { return recorder.started(); }, 30));
    buildScene(kLevel, kCards - 1, kBet);
    std::vector<BingoCard*> handCards;
    for (const auto& c : recorder.cards) {
        BingoCard* card = round->getBingoCardByID(c.cardID);
        ASSERT_NE(card, nullptr);
        if (!card->getAutoDaub()) handCards.push_back(card);
    }
    ASSERT_EQ(handCards.size(), 1u);

    const int interval = recorder.details.ballIntervalMs;
    ASSERT_TRUE(frames(
        [&] {
            for (BingoCard* card : handCards) playByHand(card);
            return round->getIsRoundOver() || resultScreen() != nullptr ||
                   round->getChildByTag(InGameScene::kExtraBallsOfferTag) != nullptr;
        },
        2 + 12.0 * interval / 1000.0));
    ASSERT_EQ(round->getGameResult()->getBingoList()->count(), unsigned(kCards)) << "every card won";
    int approved = 0;
    for (int e : recorder.claimAnswers()) approved += e == 0;
    EXPECT_EQ(approved, kCards);

    // Every card has won: no extra balls are offered (one would be declined); the result screen
    // claims the round's rewards.
    const int rubiesBefore = storeRubies();
    ASSERT_TRUE(frames(
        [&] {
            if (auto* offer = static_cast<PopUpLayer*>(round->getChildByTag(InGameScene::kExtraBallsOfferTag)))
                if (offer->getParent()) offer->close();
            return resultScreen() != nullptr;
        },
        15));
    GameResultScene* result = resultScreen();
    EXPECT_TRUE(result->didWinJackpot());
    EXPECT_GT(round->getGameResult()->getNumTrophy(), 0) << "rank trophies while the event is live";
    ASSERT_TRUE(frames([&] { return recorder.hasPrefix("claimRewardsReturn"); }, 10));
    EXPECT_EQ(recorder.last("claimRewardsReturn"), "claimRewardsReturn 0 props");
    const int rubiesAfterClaim = storeRubies();
    const servers::rt::RoundRoom* served = rounds.room(kLevel);
    ASSERT_NE(served, nullptr);
    const int jackpot = rounds.legendJackpot * served->cardCost;
    EXPECT_GT(jackpot, 0);
    EXPECT_EQ(rubiesAfterClaim - rubiesBefore, result->getResultRuby() + jackpot)
        << "the round's rubies and the jackpot, once";

    // The chain, closing each pop-up as the player would once it can be closed.
    std::vector<int> tags;
    int jackpotShown = 0;
    for (int step = 0; step < 12 && !result->isLeaving(); ++step) {
        if (!frames([&] { return result->getCurrentPopUp() != nullptr || result->isLeaving(); }, 15)) break;
        PopUpLayer* popUp = result->getCurrentPopUp();
        if (!popUp) break;
        const int tag = result->getCurrentPopUpTag();
        // A completed event stage follows the trophies with the same tag: one step of the chain.
        if (tags.empty() || tags.back() != tag) tags.push_back(tag);
        if (auto* jackpotPopUp = dynamic_cast<BetMoreJackpotPopUp*>(popUp)) {
            jackpotShown = jackpotPopUp->getJackpotAmount();
            ASSERT_TRUE(frames([&] { return jackpotPopUp->getCloseButton()->isVisible(); }, 15));
        }
        popUp->close();
        ASSERT_TRUE(frames([&] { return result->getCurrentPopUp() != popUp; }, 3)) << "tag " << tag;
        if (tag == kResultRewardsTag) break;
    }
    std::string seen;
    for (int tag : tags) seen += " " + std::to_string(tag);
    ASSERT_GE(tags.size(), 4u) << seen;
    EXPECT_EQ(std::vector<int>(tags.begin(), tags.begin() + 4),
              (std::vector<int>{kResultRankingsTag, kResultTrophyRewardsTag, kResultJackpotTag, kResultRewardsTag}));
    EXPECT_EQ(jackpotShown,
              RoomsData::getRoomData(kLevel)->getOneCardCost() * GameConfigs::getInstance()->getLegendJackpot());
    frames([] { return false; }, 2);
    EXPECT_EQ(storeRubies(), rubiesAfterClaim) << "the jackpot pop-up pays nothing again";

    // The round's rewards are claimed once.
    ASSERT_TRUE(room->claimRewards(BingoGameNetwork::_GameResult{}, 0, 0));
    ASSERT_TRUE(frames([&] { return recorder.count("claimRewardsReturn") == 2; }, 5));
    EXPECT_NE(recorder.last("claimRewardsReturn"), "claimRewardsReturn 0 props") << "a second claim is refused";
    EXPECT_EQ(storeRubies(), rubiesAfterClaim);
}

}  // namespace
}  // namespace roundtest
