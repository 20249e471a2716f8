// The ripple over a card's cells and the card's neighbours.
#include <cstdlib>
#include <map>
#include <vector>

#include "App/RoomAssetsManager.h"
#include "App/SceneUtils.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardCell.h"
#include "BingoGame/InGameScene.h"
#include "UI/AnimationHelper.h"
#include "UiTestSupport.h"
#include "engine/Array.h"
#include "engine/RefPtr.h"
#include "engine/SpriteFrame.h"

namespace {

using uitest::UiTest;

// Builds a full 5 x 5 card for each test, with indices running along the rows from 0 to 24, and
// logs what the ripple calls back with. The expected delays come from the index arithmetic in
// distance(), not from where the cells are placed.
class RippleTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Cells show the running round's room frames.
        round = dynamic_cast<InGameScene*>(SceneUtils::loadNodeFromCCB("BingoGame/InGameScene.ccbi"));
        ASSERT_NE(round, nullptr);
        round->setRoomNum(1);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            RoomAssetsManager::getRoomPlistPathByRoomNum(1));
        card = BingoCard::create();
        ASSERT_NE(card, nullptr);
        engine::Array* cells = engine::Array::create();
        // The 25 cells share one point, so the order of a ripple cannot come from their positions.
        // Index 12 (row 2, column 2) is the centre, the one cell created with a true last
        // argument.
        for (int i = 0; i < 25; ++i) cells->addObject(BingoCardCell::create(engine::Point(), i + 1, i, i == 12));
        card->setBingoCardCells(cells);
    }
    BingoCardCell* cell(int i) const { return card->getCellByIndex(i); }
    // Runs a ripple and records the calls in order.
    void ripple(BingoCardCell* start) {
        calls.clear();
        AnimationHelper::rippleEffect(
            start,
            [this](BingoCardCell* c, float delay) {
                calls.push_back({c->cellIndex, delay});
            },
            1.0f, 0.5f);
    }
    // Steps between two cells along rows and columns, five cells to a row: from 0 to 24 it is 4 +
    // 4 = 8, from 12 to 0 it is 2 + 2 = 4.
    static int distance(int a, int b) { return std::abs(a / 5 - b / 5) + std::abs(a % 5 - b % 5); }
    // Twenty-five calls with no index repeated mean that the ripple reached the whole card;
    // emplace reports a repeat by returning false.
    void expectEachCellOnceByDistanceFrom(int start) {
        ASSERT_EQ(calls.size(), 25u);
        std::map<int, float> delays;
        for (const auto& call : calls) {
            EXPECT_TRUE(delays.emplace(call.first, call.second).second) << "cell " << call.first << " twice";
            EXPECT_FLOAT_EQ(call.second, 1.0f + 0.5f * static_cast<float>(distance(start, call.first)))
                << "cell " << call.first;
        }
    }

    engine::RefPtr<InGameScene> round;
    engine::RefPtr<BingoCard> card;
    std::vector<std::pair<int, float>> calls;
};

TEST_F(RippleTest, NeighboursStayOnTheirRowAndInsideTheCard) {
    // -1 stands for no neighbour. Cells 4 and 5 are the wrap cases: their indices differ by one,
    // but one ends a row and the other starts the next, so neither is beside the other.
    const struct {
        int index, up, left, down, right;
    } cases[] = {{0, -1, -1, 5, 1}, {24, 19, 23, -1, -1}, {5, 0, -1, 10, 6}, {4, -1, 3, 9, -1}, {12, 7, 11, 17, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Left uninitialised, so getNeighbouringCells must write all four, null included, before
        // index() reads them.
        BingoCardCell *up, *left, *down, *right;
        card->getNeighbouringCells(c.index, up, left, down, right);
        auto index = [](BingoCardCell* x) { return x ? x->cellIndex : -1; };
        EXPECT_EQ(index(up), c.up);
        EXPECT_EQ(index(left), c.left);
        EXPECT_EQ(index(down), c.down);
        EXPECT_EQ(index(right), c.right);
    }
    EXPECT_EQ(card->getCellByIndex(25), nullptr);
    EXPECT_EQ(card->getCellByIndex(-1), nullptr);
}

TEST_F(RippleTest, FromACornerTheOppositeCornerIsInTheNinthRing) {
    ripple(cell(0));
    expectEachCellOnceByDistanceFrom(0);
    EXPECT_EQ(calls.back(), std::make_pair(24, 1.0f + 8 * 0.5f));
    // Within a ring, cells come in the order they were found (up, left, down, right).
    const std::vector<int> firstSix = {0, 5, 1, 10, 6, 2};
    // Cell 0 finds 5 below and 1 to its right; 5 then finds 10 and 6, and 1 adds just 2, as 6 is
    // already taken.
    for (size_t k = 0; k < firstSix.size(); ++k) EXPECT_EQ(calls[k].first, firstSix[k]);
}

TEST_F(RippleTest, FromTheCentreTheCornersAreInTheFifthRing) {
    ripple(cell(12));
    expectEachCellOnceByDistanceFrom(12);
    for (const auto& call : calls) {
        if (call.first == 0 || call.first == 4 || call.first == 20 || call.first == 24) {
            EXPECT_FLOAT_EQ(call.second, 1.0f + 4 * 0.5f);
        }
    }
}

TEST_F(RippleTest, ACellOnNoCardOrNoCellGivesNothing) {
    engine::RefPtr<BingoCardCell> loose = BingoCardCell::create(engine::Point(), 7, 3, false);
    ripple(loose);
    EXPECT_TRUE(calls.empty());
    ripple(nullptr);
    EXPECT_TRUE(calls.empty());
    // A card that lets its cells go leaves them on no card.
    engine::RefPtr<BingoCardCell> kept = cell(6);
    // kept holds its own reference, so cell 6 survives the card dropping the array.
    card->setBingoCardCells(nullptr);
    EXPECT_EQ(kept->getBingoCard(), nullptr);
    ripple(kept);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RippleTest, ACellOutlivingItsCardIsOnNoCard) {
    engine::RefPtr<BingoCardCell> kept = cell(3);
    EXPECT_EQ(kept->getBingoCard(), card.get());
    // Drops the fixture's reference; the pool still has its own, hence the frame before the check.
    card.reset();
    uitest::runFrames(1);  // the pool lets the card go
    EXPECT_EQ(kept->getBingoCard(), nullptr);
}

}  // namespace
