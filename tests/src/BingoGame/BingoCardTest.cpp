// A bingo card of the running round: built from the server's record, daubed by taps, validated
// against the round's patterns and its own, with the touch limits and the shared daub splash.
#include <gtest/gtest.h>

#include <cmath>

#include "BingoGame/BingoDaub.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/ExtraBallsPopUp.h"
#include "RoundTestSupport.h"
#include "engine/AnimationCache.h"
#include "engine/BitmapLabel.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTesting.h"

namespace {

using engine::testing::advance;
using engine::testing::drag;
using engine::testing::runFrames;
using engine::testing::tap;
using engine::testing::touchDown;
using engine::testing::touchMove;
using engine::testing::touchUp;
using roundtest::CardRecords;
using roundtest::RoundOptions;

// Bit i stands for cell i, counted row by row from the top-left. The set bits are 0, 4, 6, 8, 12,
// 16, 18, 20 and 24: nine cells, the free centre (12) shared by the two diagonals.
constexpr uint32_t kCross = 0x1151151;  // both diagonals

// Fixture for tests that need a card in a live round. Most take it from oneCard(); those that need
// odd records or several cards fill `records` and start the round themselves.
class BingoCardTest : public roundtest::RoundTest {
protected:
    // One card, entered and at rest after its room-in animation.
    BingoCard* oneCard(int32_t special = 0, const RoundOptions& o = RoundOptions()) {
        // Card id 7, with the gifts in the record's order: diamonds, coins, magic eggs, scissors.
        records.add(7, CardRecords::numbers(0), special, {1, 2, 0, 1});
        round = startRound(records, o);
        if (!round) return nullptr;
        // The wait matters to tests that tap: cell positions on screen are settled only once the
        // room has come in.
        advance(2);
        return card(round, 0);
    }
    // Calls the numbers of the cells and daubs them.
    void daubCells(BingoCard* c, std::initializer_list<int> cells, bool called = true) {
        // Goes straight to daub(), past the touch handling. The number is called first because
        // daub() confirms a cell by the numbers called up to then; with `called` false a number
        // not called earlier gives an unconfirmed daub.
        for (int i : cells) {
            BingoCardCell* cell = c->getCellByIndex(i);
            if (called) call(round, cell->cellNumber);
            c->daub(cell);
        }
    }
    // Keeps the order of the list, so comparisons against the result check the order of the
    // patterns as well as their cells.
    static std::vector<uint32_t> masks(engine::Array* list) {
        std::vector<uint32_t> out;
        for (engine::Object* o : *list)
            out.push_back(static_cast<uint32_t>(dynamic_cast<engine::Integer*>(o)->getValue()));
        return out;
    }

    CardRecords records;
    // Null until a round is started; call() and the cell helpers need it set.
    InGameScene* round = nullptr;
};

TEST_F(BingoCardTest, TheFourteenMasksCoverTheirCells) {
    auto maskOf = [](std::initializer_list<int> cells) {
        uint32_t m = 0;
        for (int c : cells) m |= 1u << c;
        return m;
    };
    // The order is part of the check: five rows from the top, five columns from the left, the four
    // corners with the centre, then the diagonals. Row 0 is 0x1F and column 0 is 0x108421 (bits 0,
    // 5, 10, 15, 20).
    const uint32_t expected[13] = {
        maskOf({0, 1, 2, 3, 4}),      maskOf({5, 6, 7, 8, 9}),      maskOf({10, 11, 12, 13, 14}),
        maskOf({15, 16, 17, 18, 19}), maskOf({20, 21, 22, 23, 24}), maskOf({0, 5, 10, 15, 20}),
        maskOf({1, 6, 11, 16, 21}),   maskOf({2, 7, 12, 17, 22}),   maskOf({3, 8, 13, 18, 23}),
        maskOf({4, 9, 14, 19, 24}),   maskOf({0, 4, 12, 20, 24}),   maskOf({0, 6, 12, 18, 24}),
        maskOf({4, 8, 12, 16, 20})};
    engine::RefPtr<engine::Array> round13 = BingoCard::createWinningPatterns(false);
    EXPECT_EQ(masks(round13), std::vector<uint32_t>(std::begin(expected), std::end(expected)));
    engine::RefPtr<engine::Array> blackout = BingoCard::createWinningPatterns(true);
    // A blackout round swaps the thirteen patterns for a single mask with all 25 bits set, so no
    // line can win there.
    EXPECT_EQ(masks(blackout), std::vector<uint32_t>{0x1FFFFFF});
}

TEST_F(BingoCardTest, TheCardIsBuiltFromItsRecord) {
    BingoCard* c = oneCard(kCross);
    ASSERT_NE(c, nullptr);
    // The tag is the id plus 100, and cardIDGivenTagID() takes the 100 off again.
    EXPECT_EQ(c->getTag(), 107);
    EXPECT_EQ(BingoCard::cardIDGivenTagID(c->getTag()), 7);
    EXPECT_EQ(round->getBingoCardByID(7), c);
    ASSERT_EQ(c->getBingoCardCells()->count(), 25u);
    const std::vector<uint8_t> numbers = CardRecords::numbers(0);
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        BingoCardCell* cell = c->getCellByIndex(i);
        EXPECT_EQ(cell->cellIndex, i);
        EXPECT_EQ(cell->cellNumber, numbers[static_cast<size_t>(i)]);
        EXPECT_EQ(cell->cardID, 7);
        EXPECT_EQ(cell->getBingoCard(), c);
        EXPECT_EQ(cell->isPatternCell, ((kCross >> i) & 1u) != 0);
        // The flag and the class have to agree: a cell of the card's own pattern is a
        // BingoCardPatternCell, any other is not.
        EXPECT_EQ(dynamic_cast<BingoCardPatternCell*>(cell) != nullptr, cell->isPatternCell);
        EXPECT_NE(c->getChildByTag(BingoCard::kNumberLabelTagBase + i), nullptr);
        EXPECT_EQ(cell->getPosition(), c->getCellPosition(i));
    }
    // Row by row from the top-left, 182 / 5 points a cell around the cells layer's centre.
    const engine::Point first = c->getCellPosition(0);
    EXPECT_NEAR(c->getCellPosition(1).x - first.x, 36.4f, 1e-3);
    // y grows upwards, so cell 5, one row down, has the smaller y.
    EXPECT_NEAR(first.y - c->getCellPosition(5).y, 36.4f, 1e-3);
    EXPECT_NEAR(c->getCellPosition(12).x, c->getCellsLayer()->getPositionX(), 1e-3);
    EXPECT_NEAR(c->getCellPosition(12).y, c->getCellsLayer()->getPositionY(), 1e-3);

    // The free centre: daubed, confirmed and counting from the start, its number under the daub.
    BingoCardCell* centre = c->getCellByIndex(12);
    EXPECT_TRUE(centre->isFree && centre->isConfirmed && centre->hasDaub);
    EXPECT_NE(centre->getDaub(), nullptr);
    EXPECT_NE(dynamic_cast<BingoPatternDaub*>(centre->getDaub()), nullptr) << "the centre is a pattern cell here";
    // The three masks start equal and part later: the daubed mask also takes daubs on numbers not
    // yet called, the covered mask takes confirmed ones.
    EXPECT_EQ(c->getCoveredMask(), 1u << 12);
    EXPECT_EQ(c->getDaubedMask(), 1u << 12);
    EXPECT_EQ(c->getEverCoveredMask(), 1u << 12);

    EXPECT_EQ(c->getSpecialPattern(), kCross);
    EXPECT_EQ(c->getGiftDiamonds(), 1);
    EXPECT_EQ(c->getGiftCoins(), 2);
    EXPECT_EQ(c->getGiftMagicEggs(), 0);
    EXPECT_EQ(c->getGiftScissors(), 1);
    EXPECT_NE(c->getDecor(), nullptr);
    ASSERT_NE(c->getBingoButton(), nullptr);
    EXPECT_TRUE(c->getBingoButton()->isVisible());
    // The round's thirteen patterns, then the card's own.
    EXPECT_EQ(c->getCardPatterns()->count(), 14u);
}

TEST_F(BingoCardTest, TheBingoButtonIsThereAndTakesATapWhateverSheetsTheScreenBeforeLoaded) {
    // The waiting room hands over without the common sheet loaded (the lobby that loaded it is
    // gone): the card loads what its button needs.
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("Images/Common/common.plist");
    BingoCard* c = oneCard();
    ASSERT_NE(c, nullptr);
    engine::ControlButton* bingo = c->getBingoButton();
    ASSERT_NE(bingo, nullptr);
    // Completes row 0, so the press is a good claim. Without a complete pattern it would count as
    // a bad bingo and lock the card.
    daubCells(c, {0, 1, 2, 3, 4});
    // Capturing starts after the daubs, so the message found below comes from the press.
    engine::LogCapture log;
    const engine::Size size = bingo->getContentSize();
    tap(bingo->convertToWorldSpace(engine::Point(size.width / 2, size.height / 2)));
    EXPECT_TRUE(log.contains("the claim of card 7")) << "the press reaches the claim (no server here to take it)";
    EXPECT_FALSE(c->getBadBingoLocked());
}

// Sprites below the node that show the frame.
int spritesShowing(engine::Node* node, engine::SpriteFrame* frame) {
    int n = 0;
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if (sprite && frame && sprite->isFrameDisplayed(frame)) ++n;
    for (engine::Object* child : *node->getChildren()) n += spritesShowing(static_cast<engine::Node*>(child), frame);
    return n;
}

TEST_F(BingoCardTest, TheExtraBallsOfferClosingLeavesTheCardTheCommonSheet) {
    // Two screens draw from the common sheet: the extra-balls offer over the round, and the card,
    // whose celebration makes its light wheels from it only when a bingo comes. The offer that
    // closes first takes nothing from the card.
    BingoCard* c = oneCard();
    ASSERT_NE(c, nullptr);
    {
        // The block bounds the test's own reference: after removal from the parent and the closing
        // brace, what is left is the pool's hold, which the next frame releases.
        engine::RefPtr<ExtraBallsPopUp> offer = ExtraBallsPopUp::create(nullptr, 1, 1, 30);
        ASSERT_NE(offer, nullptr);
        offer->show(round->getParent(), PopUpLayer::kPopUpPriorityNormal);
        advance(0.5);
        offer->removeFromParentAndCleanup(true);
    }
    runFrames(1);  // the pool lets the offer go
    engine::SpriteFrame* ray = engine::SpriteFrameCache::getInstance()->spriteFrameByName("spinlight.png");
    ASSERT_NE(ray, nullptr) << "the card still holds the common sheet";
    // Run after the offer is gone, because the wheels look up their frames at this moment and not
    // when the card is built.
    c->runBingoAnimation();
    EXPECT_EQ(spritesShowing(c, ray), 12 + 12 + 24) << "the three light wheels of the celebration";
}

TEST_F(BingoCardTest, TheLayoutIsTheSameInPointsAtEveryArtTier) {
    // The card places its children in per cent of its base picture: at the medium and large tiers
    // (content scale 2 and 4) that picture must still be one point, or every child collapses onto
    // the card's origin and the BINGO button covers the centre cell.
    struct Tier {
        const char* folder;
        float scale;
    };
    engine::Director* director = engine::Director::getInstance();
    engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
    // Scale and art folder belong to singletons that outlive this test, so both are kept here and
    // put back at the end.
    const float scaleBefore = director->getContentScaleFactor();
    const std::string folderBefore = files->getArtFolder();
    engine::Point buttonAtSmallTier;
    // The small tier has to stay first: its button position is the reference for the other two.
    for (const Tier& tier : {Tier{"", 1}, Tier{"medium", 2}, Tier{"large", 4}}) {
        SCOPED_TRACE(tier.folder);
        files->setArtFolder(tier.folder);
        director->setContentScaleFactor(tier.scale);
        // oneCard() adds to `records`, so without a fresh set the second pass would start a round
        // with card 7 in it twice.
        records = CardRecords();
        BingoCard* c = oneCard();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getContentSize(), engine::Size(1, 1));
        ASSERT_NE(c->getBingoButton(), nullptr);
        if (tier.scale == 1) buttonAtSmallTier = c->getBingoButton()->getPosition();
        EXPECT_EQ(c->getBingoButton()->getPosition(), buttonAtSmallTier);
        // Half of the 182-point grid is 91 points, so a distance over 100 from the cells' centre
        // lies beyond the outer row.
        EXPECT_GT(std::fabs(c->getBingoButton()->getPositionY() - c->getCellsLayer()->getPositionY()), 100.0f)
            << "the button sits below the cells, not on the centre cell";
    }
    files->setArtFolder(folderBefore);
    director->setContentScaleFactor(scaleBefore);
}

TEST_F(BingoCardTest, ARecordThatIsNotACardGivesACardWithoutCells) {
    std::vector<uint8_t> zero = CardRecords::numbers(0), high = CardRecords::numbers(0);
    // Valid numbers run from 1 to 75; 0 and 76 sit just outside. One bad number, wherever it
    // stands, costs the card all its cells and not just that one.
    zero[3] = 0;
    high[24] = 76;
    std::vector<uint8_t> longer = CardRecords::numbers(0), shorter = CardRecords::numbers(0);
    longer.push_back(9);
    shorter.pop_back();
    const struct {
        const char* what;
        std::vector<uint8_t> numbers;
        int announced;
    } rows[] = {{"24 numbers", shorter, -1},
                {"26 numbers", longer, -1},
                {"a 0", zero, -1},
                {"a 76", high, -1},
                {"no numbers", {}, 25}};
    int id = 1;
    // Each record carries row 0 (0x1F) as its special pattern, so the 0 expected below shows that
    // the pattern is dropped together with the cells.
    for (const auto& row : rows) records.add(id++, row.numbers, 0x1F, {}, row.announced);
    // Opened before the round starts, since the message is logged while the cards are built.
    engine::LogCapture log;
    round = startRound(records);
    ASSERT_NE(round, nullptr);
    advance(2);
    ASSERT_EQ(cardsOf(round)->count(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].what);
        BingoCard* c = round->getBingoCardByID(i + 1);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getBingoCardCells()->count(), 0u);
        EXPECT_EQ(c->getSpecialPattern(), 0u);
        // Callers of getCellByIndex() have to expect null on such a card, even for the free
        // centre.
        EXPECT_EQ(c->getCellByIndex(12), nullptr);
        EXPECT_FALSE(c->isBingoValid());
    }
    EXPECT_TRUE(log.contains("has no cells"));
    // A tap where the cells would be daubs nothing and breaks nothing.
    BingoCard* first = round->getBingoCardByID(1);
    // The cells layer sits where the centre cell would be, so this tap lands in the middle of the
    // empty grid.
    tap(first->convertToWorldSpace(first->getCellsLayer()->getPosition()));
    EXPECT_EQ(first->getDaubedMask(), 0u);
}

TEST_F(BingoCardTest, ARepeatedNumberIsStillACard) {
    std::vector<uint8_t> twice = CardRecords::numbers(0);
    // Cells 0 and 5 now both hold 1. Length and range are what rejects a record; duplicates are
    // let through.
    twice[5] = twice[0];
    records.add(3, twice);
    round = startRound(records);
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(card(round, 0)->getBingoCardCells()->count(), 25u);
}

TEST_F(BingoCardTest, TapsDaubUnconfirmedAndConfirmedCells) {
    BingoCard* c = oneCard();
    ASSERT_NE(c, nullptr);
    BingoCardCell* cell = c->getCellByIndex(0);
    // The result is ignored on purpose: this look uses up the sounds played so far, so the count
    // of 1 below belongs to the first tap.
    effectsPlayed("Audio/Effects/daub");

    tap(cellOnScreen(c, 0));
    EXPECT_TRUE(cell->hasDaub);
    EXPECT_FALSE(cell->isConfirmed);
    EXPECT_EQ(c->getDaubedMask(), (1u << 12) | 1u);
    EXPECT_EQ(c->getCoveredMask(), 1u << 12) << "a number not called counts for nothing";
    EXPECT_EQ(round->getGameResult()->getNumXP(), 0);
    EXPECT_EQ(effectsPlayed("Audio/Effects/daub"), 1);
    tap(cellOnScreen(c, 0));
    EXPECT_FALSE(cell->hasDaub) << "a second tap takes it off";
    EXPECT_EQ(cell->getDaub(), nullptr);
    EXPECT_EQ(c->getDaubedMask(), 1u << 12);

    // The same cell, now with its number called: the tap gives a confirmed daub, which enters the
    // covered mask, earns experience and can't be tapped off.
    call(round, cell->cellNumber);
    tap(cellOnScreen(c, 0));
    EXPECT_TRUE(cell->isConfirmed);
    EXPECT_EQ(c->getCoveredMask(), (1u << 12) | 1u);
    EXPECT_EQ(round->getGameResult()->getNumXP(), 1);
    tap(cellOnScreen(c, 0));
    EXPECT_TRUE(cell->hasDaub) << "a confirmed daub stays";
    EXPECT_EQ(round->getGameResult()->getNumXP(), 1) << "experience once";

    // The free cell ignores taps.
    tap(cellOnScreen(c, 12));
    EXPECT_TRUE(c->getCellByIndex(12)->hasDaub);
    EXPECT_EQ(c->getDaubedMask(), (1u << 12) | 1u);

    // The round's auto-daub: an unconfirmed daub becomes a confirmed one.
    BingoCardCell* other = c->getCellByIndex(1);
    c->daub(other);
    call(round, other->cellNumber);
    // Taking the daub off and setting it again makes daub() look at the called numbers anew. The
    // first, unconfirmed daub earned nothing, so the total goes from 1 to 2.
    c->unDaub(other);
    c->daub(other);
    EXPECT_TRUE(other->isConfirmed);
    EXPECT_EQ(round->getGameResult()->getNumXP(), 2);
}

TEST_F(BingoCardTest, ExperienceIsTheRoomsPerDaubTimesTheBet) {
    BingoCard* c = oneCard();
    ASSERT_NE(c, nullptr);
    const int perDaub = RoomsData::getRoomData(c->getRoomID())->getNumXPPerDaub();
    // With 0 per daub every product below would be 0 and the multiplier would go untested.
    ASSERT_GE(perDaub, 1);
    // Pairs of bet and expected factor. A bet of 0 counts as 1, so a card without a bet still
    // earns experience.
    for (const auto& row : {std::make_pair(0, 1), std::make_pair(1, 1), std::make_pair(2, 2), std::make_pair(3, 3)}) {
        c->setBetMultiplier(row.first);
        EXPECT_EQ(c->xpPerDaub(), perDaub * row.second) << "bet " << row.first;
    }
}

TEST_F(BingoCardTest, ValidationRecordsEveryCompletePatternAndTheWinType) {
    BingoCard* c = oneCard(kCross);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isBingoValid());
    EXPECT_EQ(c->getWinningType(), BingoGameNetwork::BingoWinType::kWinNormal);

    // Row 0 and column 0 completed by the same last daub: both are recorded.
    daubCells(c, {1, 2, 3, 4, 5, 10, 15, 20});
    EXPECT_FALSE(c->isBingoValid());
    daubCells(c, {0});
    EXPECT_TRUE(c->isBingoValid());
    // Matches come in the order of the pattern list: the row (0x1F) before the column (0x108421).
    EXPECT_EQ(masks(c->getMatchedPatterns()), (std::vector<uint32_t>{0x1F, 0x108421}));
    EXPECT_EQ(c->getWinningType(), BingoGameNetwork::BingoWinType::kWinNormal);

    // The cross: the diagonals and the card's own pattern together, so the win type is special.
    daubCells(c, {6, 18, 24, 8, 16});
    EXPECT_TRUE(c->isBingoValid());
    EXPECT_EQ(c->getWinningType(), BingoGameNetwork::BingoWinType::kWinSpecialPattern);

    // Once every pattern entry is won and removed, the card stays valid.
    c->getCardPatterns()->removeAllObjects();
    EXPECT_TRUE(c->isBingoValid());
}

TEST_F(BingoCardTest, WithoutMultiBingoOnlyTheFirstCompletePatternIsRecorded) {
    BingoCard* c = oneCard();
    ASSERT_NE(c, nullptr);
    // Set after the card is built, so the flag has to be read when the card is validated.
    round->setIsMultiBingo(false);
    daubCells(c, {1, 2, 3, 4, 5, 10, 15, 20, 0});
    EXPECT_TRUE(c->isBingoValid());
    // The last daub, cell 0, completes row 0 and column 0 at once; the row stands first in the
    // pattern list and is the one kept.
    EXPECT_EQ(masks(c->getMatchedPatterns()), std::vector<uint32_t>{0x1F});
}

TEST_F(BingoCardTest, ABlackoutRoundWinsOnlyWithTheWholeCard) {
    RoundOptions o;
    o.blackout = true;
    BingoCard* c = oneCard(0, o);
    ASSERT_NE(c, nullptr);
    // Row 0 and column 0 together, enough for two wins in an ordinary round.
    daubCells(c, {0, 1, 2, 3, 4, 5, 10, 15, 20});
    EXPECT_FALSE(c->isBingoValid());
    // Goes over the nine cells above a second time as well; calling and daubing them again must
    // leave them covered.
    for (int i = 0; i < 25; ++i)
        if (i != 12) daubCells(c, {i});
    EXPECT_TRUE(c->isBingoValid());
    EXPECT_EQ(masks(c->getMatchedPatterns()), std::vector<uint32_t>{0x1FFFFFF});
}

TEST_F(BingoCardTest, ThePointOnACellLiesInsideTheGridOnly) {
    BingoCard* c = oneCard();
    ASSERT_NE(c, nullptr);
    // The centre of cell 0 moved half a cell (18.2) left and up gives the grid's top-left corner.
    const engine::Point origin = c->getCellPosition(0) + engine::Point(-18.2f, 18.2f);
    const float w = 36.4f;
    const struct {
        const char* where;
        float x, y;  // from the grid's top-left corner, y downwards
        int index;
    } rows[] = {
        {"centre of the free cell", 2.5f * w, 2.5f * w, 12},
        {"just inside the top-left corner", 0.01f, 0.01f, 0},
        {"on the left edge, third row", 0, 2.5f * w, -1},
        {"left of the grid", -5, 2.5f * w, -1},
        {"on the top edge", 2.5f * w, 0, -1},
        {"above the grid", 2.5f * w, -3, -1},
        {"on the right edge", 5 * w, 0.5f * w, 4},
        {"right of the grid", 5 * w + 3, 0.5f * w, -1},
        {"on the bottom edge", 0.5f * w, 5 * w, 20},
        {"below the grid", 0.5f * w, 5 * w + 3, -1},
        {"between two cells", w, 0.5f * w, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        EXPECT_EQ(c->getCellIndexAt(engine::Point(origin.x + row.x, origin.y - row.y)), row.index);
    }
    // The bare formula names the last cell of the row above for a point on the left edge.
    EXPECT_EQ(c->getClosestCellIndex(engine::Point(origin.x, origin.y - 2.5f * w)), 9);
}

TEST_F(BingoCardTest, ATapMayMoveUpToOneCellHeight) {
    BingoCard* c = oneCard();
    ASSERT_NE(c, nullptr);
    const float t = c->getCellSize();
    ASSERT_NEAR(t, 36.4f, 1e-3);
    const struct {
        const char* what;
        float dx, dy;
        bool excursion;  // out by two cells and back before the end
        bool daubs;
    } rows[] = {{"still", 0, 0, false, true},
                {"one cell down", 0, -t + 0.1f, false, true},
                {"one cell sideways", t - 0.1f, 0, false, true},
                {"more than a cell down", 0, -t - 2, false, false},
                {"more than a cell sideways", t + 2, 0, false, false},
                {"out and back", 0, 0, true, false}};
    // Each row gets a fresh cell, 6 to 11, so no daub carries over. A seventh row would reach cell
    // 12, which is daubed from the start.
    int cell = 6;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const engine::Point start = cellOnScreen(c, cell);
        const engine::Point end = cellOnScreen(c, cell, row.dx, row.dy);
        touchDown(start);
        if (row.excursion) touchMove(cellOnScreen(c, cell, 0, -2 * t));
        touchMove(end);
        touchUp(end);
        EXPECT_EQ(c->getCellByIndex(cell)->hasDaub, row.daubs);
        ++cell;
    }
}

TEST_F(BingoCardTest, ATouchEndingOnAnotherCellDaubsTheCellWhereItBegan) {
    BingoCard* c = oneCard();
    ASSERT_NE(c, nullptr);
    // From 10 points right of cell 0's centre to 10 left of cell 1's: 36.4 - 20 = 16.4 points,
    // across the border but within the movement limit.
    touchDown(cellOnScreen(c, 0, 10, 0));
    touchMove(cellOnScreen(c, 1, -10, 0));
    touchUp(cellOnScreen(c, 1, -10, 0));
    EXPECT_TRUE(c->getCellByIndex(0)->hasDaub);
    EXPECT_FALSE(c->getCellByIndex(1)->hasDaub);
    // A touch beginning beside the grid and ending on a cell daubs nothing.
    touchDown(cellOnScreen(c, 0, -40, 0));
    touchUp(cellOnScreen(c, 0));
    EXPECT_EQ(c->getDaubedMask(), (1u << 12) | 1u);
}

TEST_F(BingoCardTest, TouchesDaubNothingOnceTheRoundIsOverOrTheCardHasWon) {
    BingoCard* c = oneCard();
    ASSERT_NE(c, nullptr);
    round->setIsRoundOver(true);
    tap(cellOnScreen(c, 0));
    // Each flag is cleared before the next is tried, so each has to block the tap by itself. The
    // taps use different cells, so the mask would show which one got through.
    round->setIsRoundOver(false);
    c->setIsBingo(true);
    tap(cellOnScreen(c, 1));
    c->setIsBingo(false);
    EXPECT_EQ(c->getDaubedMask(), 1u << 12);
    // The counter-check: with both flags cleared the same kind of tap daubs, so the blocked ones
    // were not simply misses.
    tap(cellOnScreen(c, 2));
    EXPECT_EQ(c->getDaubedMask(), (1u << 12) | (1u << 2));
}

TEST_F(BingoCardTest, TheSpecialCellsBreatheFromEntry) {
    BingoCard* c = oneCard(kCross);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c->getCellByIndex(i)->numberOfRunningActions() > 0, ((kCross >> i) & 1u) != 0);
    }
}

TEST_F(BingoCardTest, TheDaubSplashIsSharedDroppedWithACardAndBuiltAgain) {
    auto* cache = engine::AnimationCache::getInstance();
    BingoCard* c = oneCard();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(BingoDaub::isDaubAnimationBuilt());
    ASSERT_NE(cache->animationByName("DaubAnimation"), nullptr);
    EXPECT_EQ(engine::Animation::createWithSpriteFrames(engine::Array::create(), 1) != nullptr, true);

    // A confirmed daub plays it at the cell in the card's splash batch.
    BingoCardCell* cell = c->getCellByIndex(0);
    call(round, cell->cellNumber);
    c->daub(cell);
    EXPECT_EQ(c->getDaubAnimationBatch()->getChildrenCount(), 1u);
    // 1.18 s in all, the last 0.1 s being a margin past the end of the splash.
    advance(0.33 + 0.75 + 0.1);
    EXPECT_EQ(c->getDaubAnimationBatch()->getChildrenCount(), 0u) << "the splash removes itself";

    // Any card's destruction drops it; the next splash builds it again.
    {
        // A card that never joins a round. Its destruction drops the shared animation although `c`
        // is still alive, so no card may count on the animation staying in the cache.
        engine::RefPtr<BingoCard> spare = BingoCard::create(0);
        ASSERT_NE(spare, nullptr);
    }
    runFrames(1);  // the pool lets the spare card go
    EXPECT_FALSE(BingoDaub::isDaubAnimationBuilt());
    EXPECT_EQ(cache->animationByName("DaubAnimation"), nullptr);
    BingoDaub::cleanupDaubAnimation();  // twice in a row: nothing more to drop
    BingoDaub::playAnimationSprite(engine::Point(), 0, nullptr);
    EXPECT_FALSE(BingoDaub::isDaubAnimationBuilt()) << "a splash without a parent does nothing";
    // With a parent given, playing the splash builds the missing animation first and puts it back
    // in the cache under its name.
    BingoDaub::playAnimationSprite(engine::Point(), 0, c->getDaubAnimationBatch());
    EXPECT_TRUE(BingoDaub::isDaubAnimationBuilt());
    EXPECT_NE(cache->animationByName("DaubAnimation"), nullptr);
}

TEST_F(BingoCardTest, ThePressEffectDarkensTheCellAndRestoresIt) {
    BingoCard* c = oneCard();
    ASSERT_NE(c, nullptr);
    BingoCardCell* cell = c->getCellByIndex(3);
    // Set before the press, as this is the colour the effect has to return to. Pressed is 80 per
    // cent, rounded down: 200 gives 160, 100 gives 80, and 51 gives 40.8, so 40.
    cell->setColor(engine::Color3B(200, 100, 51));
    cell->animatePressed();
    EXPECT_EQ(cell->getColor(), engine::Color3B(160, 80, 40));
    advance(0.25);
    EXPECT_EQ(cell->getColor(), engine::Color3B(200, 100, 51));
    // The colour is back after 0.25 s; the scale is checked a second later, once it has settled at
    // 1.
    advance(1);
    EXPECT_FLOAT_EQ(cell->getScale(), 1.0f);
}

}  // namespace
