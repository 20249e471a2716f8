// The cards the realtime server deals, bought through the bingo game room and made into the round
// scene from the reply itself, as the waiting room does while the reply's cards exist; and the
// server's spoiled cards, which become cards without cells.
#include <gtest/gtest.h>

#include <string>

#include "App/GameManager.h"
#include "App/SceneUtils.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardCell.h"
#include "BingoGame/BingoCardScrollView.h"
#include "BingoGame/InGameScene.h"
#include "Data/RoomsData.h"
#include "Data/UserData.h"
#include "Data/testing/UserDataTesting.h"
#include "GameLoopbackFixture.h"
#include "engine/Array.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrame.h"
#include "engine/Values.h"
#include "engine/testing/EngineTesting.h"
#include "servers/realtime/BingoRounds.h"
#include "testsupport/TempDir.h"

namespace nettest {
namespace {

using BingoGameNetwork::BingoGameRoom;

constexpr int kLevel = 2;

// Builds the round scene inside the buy reply, from the reply's cards.
class SceneBuilder : public RecordingGameListener {
public:
    void buyCardReturn(int e, int count, BingoGameNetwork::_GameCard* c, BingoGameNetwork::_GameDetails d, bool stop,
                       int extendCost) override {
        // Recorded first, so a refused buy is in the log too. The scene is built only for a reply
        // with cards; otherwise round keeps its old value, which is why a test clears it before
        // buying again.
        RecordingGameListener::buyCardReturn(e, count, c, d, stop, extendCost);
        if (e != 0 || count == 0) return;
        round = dynamic_cast<InGameScene*>(SceneUtils::loadNodeFromCCB("BingoGame/InGameScene.ccbi"));
        if (!round) return;
        round->setCardNumRows(5);
        round->setCardNumCols(5);
        round->setIsMultiBingo(true);
        round->setRoomNum(RoomsData::getRoomOrderByID(kLevel));
        round->setFreeDaubIndex(12);
        round->setIsBlackout(d.isBlackout);
        round->setWinningPatterns(BingoCard::createWinningPatterns(d.isBlackout));
        // The interval is held at 3 seconds or more: 2500 ms gives 3.0 and 6000 ms gives 6.0. The
        // cast comes before the division, so 3500 ms stays 3.5 instead of dropping to 3.
        round->setBallInterval(static_cast<float>(std::max(3000, d.ballIntervalMs)) / 1000);
        round->setTotalBalls(d.totalBalls);
        round->setPatternTrophyRewards(d.patternTrophyRewards);
        engine::Array* order = engine::Array::create();
        for (int k = 0; k < d.totalBalls; ++k) order->addObject(engine::Integer::create(d.balls[k]));
        round->setBingoBallNums(order);
        // Comes last, after the settings above, and takes c straight from the reply, so it can't
        // be put off until the callback has returned.
        round->prepareScene(count, c, 0, false, extendCost);
    }
    engine::RefPtr<InGameScene> round;
};

class RoundFromServerTest : public GameLoopbackTest {
protected:
    void SetUp() override {
        // The base goes first, because the lines below use the store, the account and the room.
        // The writable path is moved to the temporary directory before the purge, so that the
        // purge acts there.
        GameLoopbackTest::SetUp();
        engine::testing::setUpWindow(480, 320);
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(writable.path() + "/");
        UserDataTesting::purge();
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Common/common.plist");
        store->modify(ann.account.id, [](servers::Player& p) { p.game.diamond = 100; });
        room->registerForCallback(&builder);
    }
    void TearDown() override {
        // The builder is taken off the room first, so no callback can reach it during the
        // tear-down, and the scene is released before the base is torn down. The purge precedes
        // clearOverrides so that it still acts on the temporary directory.
        room->unregisterForCallback(&builder);
        builder.round = nullptr;
        UserDataTesting::purge();
        engine::EngineFileUtils::getInstance()->clearOverrides();
        GameLoopbackTest::TearDown();
    }
    void configure(servertest::ServersOptions& options) override {
        rounds.bots = 0;
        rounds.seed = 11;
        // The settings are handed over here, but faults is reached through a pointer, so a fault
        // set later through the fixture's own rounds still takes effect at the server.
        options.rounds = rounds;
    }
    // Buys the cards in a room of the level; the scene is built in the reply.
    void buy(int cards) {
        toRoom(kLevel);
        // A failed ASSERT leaves only this helper and the test body carries on, so the test checks
        // the number of cards again before using them.
        ASSERT_TRUE(room->buyCard(cards, 0, 1));
        ASSERT_TRUE(pump([&] { return builder.hasPrefix("buyCardReturn"); }));
        ASSERT_NE(builder.round, nullptr);
    }
    BingoCard* cardOf(int i) { return builder.round->getBingoCardByID(builder.cards[static_cast<size_t>(i)].cardID); }

    testsupport::TempDir writable;
    servers::rt::RoundSettings rounds;
    SceneBuilder builder;
};

INSTANTIATE_TEST_SUITE_P(Tcp, RoundFromServerTest, ::testing::Values(ExitGames::Photon::ConnectionProtocol::Tcp),
                         gameTransportName);

TEST_P(RoundFromServerTest, TheSceneHoldsTheDealtCardsAsTheServerSentThem) {
    buy(3);
    ASSERT_EQ(builder.cards.size(), 3u);
    EXPECT_EQ(builder.round->getNumCards(), 3);
    ASSERT_EQ(builder.round->getCardView()->getAllCards()->count(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        BingoCard* card = cardOf(i);
        ASSERT_NE(card, nullptr);
        const BingoGameNetwork::_GameCard& record = builder.cards[static_cast<size_t>(i)];
        ASSERT_EQ(card->getBingoCardCells()->count(), 25u);
        for (int cell = 0; cell < 25; ++cell) {
            BingoCardCell* c = card->getCellByIndex(cell);
            EXPECT_EQ(c->cellNumber, builder.numbers[static_cast<size_t>(i)][static_cast<size_t>(cell)]);
            // Each column has its own range of 15 numbers: cell 7 is in column 2 (7 % 5), so its
            // number must lie in 31 to 45. The same index picks the cell's bit in the pattern
            // mask, here bit 7.
            EXPECT_GE(c->cellNumber, 15 * (cell % 5) + 1);
            EXPECT_LE(c->cellNumber, 15 * (cell % 5) + 15);
            EXPECT_EQ(c->isPatternCell, ((static_cast<uint32_t>(record.specialPatternMask) >> cell) & 1u) != 0);
        }
        EXPECT_TRUE(card->getCellByIndex(12)->isConfirmed) << "the free centre is daubed";
        // Bit 12 alone: no cell but the free centre may count as covered in a freshly dealt card.
        EXPECT_EQ(card->getCoveredMask(), 1u << 12);
        EXPECT_EQ(card->getSpecialPattern(), static_cast<uint32_t>(record.specialPatternMask));
        EXPECT_EQ(card->getGiftDiamonds(), record.giftCounts[0]);
        EXPECT_EQ(card->getGiftCoins(), record.giftCounts[1]);
        EXPECT_EQ(card->getGiftMagicEggs(), record.giftCounts[2]);
        EXPECT_EQ(card->getGiftScissors(), record.giftCounts[3]);
    }
    EXPECT_EQ(room->getState(), BingoGameRoom::kGameRoundPreparing);
}

TEST_P(RoundFromServerTest, SpoiledCardsBecomeCardsWithoutCellsAndARepeatedNumberStaysACard) {
    // The first three faults must still give a card object, but with an empty cell list; a
    // repeated number is accepted and the card keeps its 25 cells.
    const struct {
        servers::rt::CardFault fault;
        bool cells;
    } rows[] = {{servers::rt::CardFault::TwentyFour, false},
                {servers::rt::CardFault::TwentySix, false},
                {servers::rt::CardFault::OutOfRange, false},
                {servers::rt::CardFault::Repeated, true}};
    toRoom(kLevel);
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.fault));
        rounds.faults->malformedCards = static_cast<int>(row.fault);
        builder.round = nullptr;
        if (builder.hasPrefix("buyCardReturn")) {
            // The server sells once a round: the next row buys for the next round.
            builder.calls.clear();
            // Each step moves the clock on by one second and runs a frame, for at most 1000
            // seconds, until the next round's prepare call is heard. The log was cleared just
            // before, so an older prepare can't end the wait at once.
            for (int step = 0; step < 1000 && !builder.hasPrefix("prepare"); ++step) {
                clock->advanceMicros(1000000);
                frame();
            }
            ASSERT_TRUE(builder.hasPrefix("prepare"));
            // A buy leaves the room in kGameRoundPreparing, as the test above shows, so the state
            // is put back by hand before the next buy.
            room->setState(BingoGameRoom::kGameInRoom);
        }
        builder.calls.clear();
        ASSERT_TRUE(room->buyCard(1, 0, 1));
        ASSERT_TRUE(pump([&] { return builder.hasPrefix("buyCardReturn"); }));
        ASSERT_NE(builder.round, nullptr);
        BingoCard* card = cardOf(0);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getBingoCardCells()->count(), row.cells ? 25u : 0u);
    }
}

}  // namespace
}  // namespace nettest
