// The round scene's claims and answers, other players' wins, the counters and the round's end.
#include "RoundSceneFixture.h"

#include "engine/BitmapLabel.h"
#include "engine/Label.h"

#include "BingoGame/ExtraBallsPopUp.h"
#include "Data/User.h"
#include "UI/DialogBox.h"
#include "UI/LabelWithStroke.h"

namespace roundtest {
namespace {

using BingoGameNetwork::_BingoPayout;
using BingoGameNetwork::_GameWinner;
using BingoGameNetwork::BingoGameRoom;
namespace WinType = BingoGameNetwork::BingoWinType;

_BingoPayout payout(int coins, int diamonds) {
    _BingoPayout p;
    p.numCoins = coins;
    p.numDiamonds = diamonds;
    p.numRuby = 1;
    p.numEggs = 1;
    return p;
}

// Only rank and bingos left vary in most tests. The ID is the negated rank, so winners of
// different ranks get different IDs, and the name follows the rank too: rank 3 gives ID -3 and
// "Player 3".
_GameWinner winner(int rank, int left, int coins = 100, int diamonds = 2) {
    _GameWinner w;
    w.winnerID = -rank;
    w.rank = rank;
    w.bingoLeft = left;
    w.winnerName = "Player " + std::to_string(rank);
    w.numCoins = coins;
    w.numDiamonds = diamonds;
    return w;
}

struct AnswerRow {
    const char* name;
    int error;
    bool withPayout;
    int cardIndex;  // -1: a card of no round
    WinType::WinType type;
    bool won;
    // Number of pattern bingos the game result must show after the answer. Only an approved
    // special pattern raises it.
    int patternBingos;
};

const AnswerRow kAnswerRows[] = {
    {"refused", 5, true, 0, WinType::kWinNormal, false, 0},
    {"approved without the payout table", 0, false, 0, WinType::kWinNormal, false, 0},
    {"approved", 0, true, 0, WinType::kWinNormal, true, 0},
    {"approved special pattern", 0, true, 0, WinType::kWinSpecialPattern, true, 1},
    {"a card of no round", 0, true, -1, WinType::kWinNormal, false, 0},
};

class ClaimAnswerTest : public RoundSceneTest, public ::testing::WithParamInterface<AnswerRow> {};

INSTANTIATE_TEST_SUITE_P(Rows, ClaimAnswerTest, ::testing::ValuesIn(kAnswerRows),
                         [](const ::testing::TestParamInfo<AnswerRow>& row) { return std::to_string(row.index); });

TEST_P(ClaimAnswerTest, ApprovesWithItsPayoutAndRefusesWithoutOne) {
    const AnswerRow& row = GetParam();
    SCOPED_TRACE(row.name);
    enter(Round());
    card(0)->getBingoButton()->setEnabled(false);  // as the press left it
    const _BingoPayout pay = payout(120, 2);
    // Index 0 becomes card ID 41, the first card of the round. Index -1 becomes 99, an ID that
    // none of the round's cards has.
    const int id = row.cardIndex >= 0 ? 41 + row.cardIndex : 99;
    // The payout goes in as a pointer and may be null. Error 0 with a null payout must not count
    // as a win, because there would be no coins or diamonds to record.
    round->winGameReturn(row.error, id, row.type, 3, row.withPayout ? &pay : nullptr);
    EXPECT_EQ(card(0)->getIsBingo(), row.won);
    // For the card of no round the button is expected to stay disabled: that answer does not
    // concern card 0, whose own claim is still open.
    EXPECT_EQ(buttonEnabled(0), !row.won && row.cardIndex >= 0) << "refused: the button works again";
    EXPECT_EQ(bingos(), row.won ? 1 : 0);
    EXPECT_EQ(round->getGameResult()->getNumPatternBingo(), row.patternBingos);
    // The default round has two cards, so one win leaves one still to win and a refusal leaves
    // both.
    EXPECT_EQ(round->getCardsStillToWin(), row.won ? 1 : 2);
    if (row.won) {
        auto* w = dynamic_cast<BingoWinner*>(round->getGameResult()->getBingoList()->lastObject());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->getNumCoins(), 120);
        EXPECT_EQ(w->getNumDiamonds(), 2);
        EXPECT_EQ(w->getRank(), 3);
        EXPECT_EQ(w->getBingoLeft(), 0);
    }
}

TEST_F(RoundSceneTest, ASecondApprovalForTheSameCardChangesNothing) {
    enter(Round());
    const _BingoPayout pay = payout(120, 2);
    round->winGameReturn(0, 41, WinType::kWinNormal, 1, &pay);
    // Reading the count also uses it up, so the 0 expected below covers only what the second
    // answer plays.
    const int sounds = effectsPlayed("Audio/Voice/bingo");
    // The repeated answer carries another rank, yet neither the list of bingos nor the number of
    // open cards may move.
    round->winGameReturn(0, 41, WinType::kWinNormal, 2, &pay);
    EXPECT_EQ(bingos(), 1);
    EXPECT_EQ(round->getCardsStillToWin(), 1);
    EXPECT_EQ(effectsPlayed("Audio/Voice/bingo"), 0) << "no second celebration (" << sounds << " before)";
}

TEST_F(RoundSceneTest, TheLastCardsBingoEndsTheRoundFourSecondsLaterAndBuildsOneResultScreen) {
    Round r;
    // With a single card, its bingo leaves nothing to win, which is what ends the round at once.
    r.cards = 1;
    enter(r);
    const _BingoPayout pay = payout(50, 1);
    round->winGameReturn(0, 41, WinType::kWinNormal, 1, &pay);
    EXPECT_TRUE(round->getIsRoundOver());
    EXPECT_EQ(BingoGameRoom::getInstance()->getState(), BingoGameRoom::kGameInRoom) << "endGame";
    // Two paths now lead to the result screen, the delay after the last bingo and the end of the
    // banner. The test holds both to one screen.
    round->onEvent_GameFinish();  // the finish in the same second: its banner also leads on
    // 3.9 s and then 0.2 s bracket the four seconds: at 3.9 there is no screen yet, at 4.1 there
    // is.
    advanceFrames(3.9);
    EXPECT_EQ(resultScreen(), nullptr);
    advanceFrames(0.2);
    GameResultScene* result = resultScreen();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getGameResult(), round->getGameResult());
    EXPECT_EQ(result->getRoomNum(), 1);
    // Long enough for the banner's path to run out as well. Comparing the pointers would reveal a
    // replacement screen, not just a missing one.
    advanceFrames(3.0);
    EXPECT_EQ(resultScreen(), result) << "the banner's end builds no second one";
}

TEST_F(RoundSceneTest, OtherWinnersShowATenthApartAndALaterEventDropsThePendingOnes) {
    enter(Round());
    const _GameWinner three[] = {winner(1, 29), winner(2, 28), winner(3, 27)};
    round->onEvent_GameBingoWin(three, 3);
    engine::BitmapLabel* counter = round->getWinnersLeftLabel();
    engine::Label* rank = round->getWinnerRankLabel();
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(rank, nullptr);
    // The first winner of an event appears in the next frame; the others follow a tenth of a
    // second apart.
    runFrames(1);
    EXPECT_EQ(counter->getString(), "29");
    EXPECT_EQ(rank->getString(), "1");
    // Half of the tenth, so the second winner of the first event is still pending when the next
    // event arrives.
    advanceFrames(0.05);
    const _GameWinner one[] = {winner(4, 26)};
    round->onEvent_GameBingoWin(one, 1);
    // Half a second would be enough for both pending winners to appear, so a counter still at 26
    // means that they were cancelled and not merely late.
    advanceFrames(0.5);
    EXPECT_EQ(counter->getString(), "26") << "the second and third of the first event were dropped";
    EXPECT_EQ(rank->getString(), "4");
    EXPECT_EQ(round->getGameResult()->getWinnerList()->count(), 4u) << "their records stay";
    // The counter must be back at its normal size once the updates are over.
    EXPECT_FLOAT_EQ(counter->getScale(), 1.0f);
}

TEST_F(RoundSceneTest, TheFewBingosVoicePlaysOnceBelowAThirdOfTheHighest) {
    enter(Round());  // 30 bingos left: the threshold is 10
    // Discards the sounds of entering the round, so the first report starts with an empty log.
    effectsPlayed("");
    struct Report {
        int left;
        int voice, notify;
    };
    // A report of 20 is above the threshold and stays silent, and so does 0. The 0 stands before
    // the 10 so that a voice wrongly played for it would show. 10 itself already counts as few and
    // plays both sounds; 5 and 1 bring only the notification, since the voice is used up.
    const Report reports[] = {{20, 0, 0}, {0, 0, 0}, {10, 1, 1}, {5, 0, 1}, {1, 0, 1}};
    int rank = 1;
    for (const Report& rep : reports) {
        const _GameWinner w[] = {winner(rank++, rep.left)};
        round->onEvent_GameBingoWin(w, 1);
        advanceFrames(0.3);
        // Taking the log empties it, so each report is judged by its own sounds.
        const auto log = engine::AudioEngine::getInstance()->takeLog();
        int voice = 0, notify = 0;
        for (const auto& call : log) {
            voice += call.file == "Audio/Voice/fewBingosLeft.ogg";
            notify += call.file == "Audio/Effects/winnerNotify.ogg";
        }
        EXPECT_EQ(voice, rep.voice) << rep.left << " left";
        EXPECT_EQ(notify, rep.notify) << rep.left << " left";
    }
}

TEST_F(RoundSceneTest, InfoUpdatesChangeOnlyTheCountersTheyCarryWhileTheRoundRuns) {
    enter(Round());
    // A value of -1 means that the update does not carry that counter. The new highest of 45 moves
    // the threshold from 10 to 45 / 3 = 15.
    round->onEvent_GameInfoUpdate(-1, 40, 45);
    EXPECT_EQ(round->getWinnersLeftLabel()->getString(), "45");
    EXPECT_EQ(round->getPlayersLabel()->getString(), "12") << "players -1 keeps the counter";
    EXPECT_EQ(round->getHighestBingosLeft(), 45);
    EXPECT_EQ(round->getFewBingosThreshold(), 15);
    round->onEvent_GameInfoUpdate(20, 40, -1);
    EXPECT_EQ(round->getPlayersLabel()->getString(), "20");
    EXPECT_EQ(round->getWinnersLeftLabel()->getString(), "45");
    BingoGameRoom::getInstance()->setState(BingoGameRoom::kGameInRoom);
    // Outside the running state the whole update is ignored, although both counters carry valid
    // values here.
    round->onEvent_GameInfoUpdate(7, 40, 3);
    EXPECT_EQ(round->getPlayersLabel()->getString(), "20") << "only in the running round";
}

TEST(RoundOverBanner, WaitsTwoSecondsRightAfterAnOwnBingo) {
    struct Case {
        int64_t now, last;
        float delay;
    };
    // The delay is what remains of two seconds since the last own bingo: 0 s ago gives 2, 1 s ago
    // gives 1, 2 s ago or more gives 0. A last bingo that lies in the future (999 against 1000)
    // gives 0 and not 3.
    const Case cases[] = {{1000, 1000, 2}, {1001, 1000, 1}, {1002, 1000, 0}, {1000, 0, 0}, {999, 1000, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(InGameScene::roundOverBannerDelay(c.now, c.last), c.delay) << c.now - c.last;
}

class ExtraBallsOfferTest : public RoundSceneTest {
protected:
    // Finishes a round whose cards are all still open and lets the banner run out. Returns null if
    // no offer was put up, so callers assert on it before use.
    PopUpLayer* offerAfterTheBanner() {
        enter(Round());
        round->onEvent_GameFinish();
        advanceFrames(3.0);
        return dynamic_cast<PopUpLayer*>(round->getChildByTag(InGameScene::kExtraBallsOfferTag));
    }
};

TEST_F(ExtraBallsOfferTest, DeclinedLeadsToTheResultScreen) {
    PopUpLayer* offer = offerAfterTheBanner();
    ASSERT_NE(offer, nullptr) << "cards still to win: the offer";
    // Calls the scene's handler directly, in place of a tap on the popup's close button.
    round->closeButtonPressed(offer);
    runFrames(2);
    EXPECT_NE(resultScreen(), nullptr);
}

TEST_F(ExtraBallsOfferTest, ABuyThatCannotBeSentShowsTheErrorThenTheResultScreen) {
    PopUpLayer* offer = offerAfterTheBanner();
    ASSERT_NE(offer, nullptr);
    BingoGameRoom::getInstance()->setState(BingoGameRoom::kGameInRoom);  // offline: nothing is sent
    round->buttonPressed(offer);
    auto* error = dynamic_cast<PopUpLayer*>(round->getChildByTag(InGameScene::kExtraBallsErrorTag));
    ASSERT_NE(error, nullptr);
    // The result screen has to wait until the player has dismissed the error.
    EXPECT_EQ(resultScreen(), nullptr);
    round->buttonPressed(error);
    runFrames(2);
    EXPECT_NE(resultScreen(), nullptr);
}

TEST_F(RoundSceneTest, ARefusedPurchaseShowsTheErrorAndTakesNoRubies) {
    enter(Round());
    User* user = User::getCurrentUser();
    // Gives the player enough rubies for the purchase that succeeds further down.
    user->incrementRuby(10);
    const int rubies = user->getRuby();
    round->extendGameReturn(4);
    EXPECT_NE(round->getChildByTag(InGameScene::kExtraBallsErrorTag), nullptr);
    EXPECT_FALSE(round->getInExtraBallsState());
    EXPECT_EQ(user->getRuby(), rubies);
    // Code 0 is the accepted purchase. Only this one takes the price of 5 rubies; the refusal
    // before it left the balance alone.
    round->extendGameReturn(0);
    EXPECT_EQ(user->getRuby(), rubies - 5);
}

TEST_F(RoundSceneTest, AnExtraBallBingoIsRecordedFromTheLastWinnerAtTheBet) {
    Round r;
    r.bet = 3;
    enter(r);
    // The other player's win, with 120 coins and 2 diamonds at rank 2, is the base for the record
    // below.
    const _GameWinner last[] = {winner(2, 3, 120, 2)};
    round->onEvent_GameBingoWin(last, 1);
    round->extendGameReturn(0);
    round->handleExtendGameBingo(41, WinType::kWinSpecialPattern);
    EXPECT_TRUE(card(0)->getIsBingo());
    ASSERT_EQ(bingos(), 1);
    auto* record = dynamic_cast<BingoWinner*>(round->getGameResult()->getBingoList()->lastObject());
    // The last winner's payout times the bet: 120 * 3 = 360 coins and 2 * 3 = 6 diamonds. The rank
    // is the one after the last winner, 2 + 1 = 3.
    EXPECT_EQ(record->getNumCoins(), 360);
    EXPECT_EQ(record->getNumDiamonds(), 6);
    EXPECT_EQ(record->getRank(), 3);
    EXPECT_EQ(round->getGameResult()->getNumExtendBingo(), 1);
    EXPECT_EQ(round->getGameResult()->getNumExtendPatternBingo(), 1);
    round->handleExtendGameBingo(41, WinType::kWinNormal);
    EXPECT_EQ(bingos(), 1) << "a card wins once";
    // Card 42 is the second and last open card, so its win ends the round. Unlike a last bingo in
    // normal play, it leaves the room state at running.
    round->handleExtendGameBingo(42, WinType::kWinNormal);
    EXPECT_TRUE(round->getIsRoundOver());
    EXPECT_EQ(BingoGameRoom::getInstance()->getState(), BingoGameRoom::kGameRoundRunning) << "no endGame";
    advanceFrames(4.1);
    EXPECT_NE(resultScreen(), nullptr);
}

}  // namespace
}  // namespace roundtest
