// The card view: pages of two or four cards by screen height, the grid, the auto-daub cards last,
// the scale when two rows do not fit, and the card-scroll tip.
#include <gtest/gtest.h>

#include "Data/User.h"
#include "RoundTestSupport.h"
#include "engine/testing/EngineTesting.h"

namespace {

using engine::testing::advance;
using engine::testing::runFrames;
using roundtest::CardRecords;
using roundtest::RoundOptions;

// Starts a real round with a given number of standard cards and hands out its card view.
// GoogleTest builds a new fixture for each test, so records and round never carry over. A test
// that needs another screen calls setUpWindow before view(), because the cards are laid out while
// the round starts.
class CardViewTest : public roundtest::RoundTest {
protected:
    // Gives null when the round did not start or has no card view, so each test asserts on the
    // result before using it.
    BingoCardScrollView* view(int cards, int autoCards = 0) {
        records.addStandard(cards);
        RoundOptions o;
        o.autoDaubCards = autoCards;
        round = startRound(records, o);
        return round ? round->getCardView() : nullptr;
    }
    // Positions are compared as a percentage of the window's width, which lets phone and
    // large-screen tests state their columns in the same terms.
    static float percentX(engine::Node* n) {
        return n->getPositionX() * 100 / engine::Director::getInstance()->getWinSize().width;
    }
    CardRecords records;
    InGameScene* round = nullptr;
};

// Pages are the card count divided by the page size, rounded up: 5 cards at 2 a page make 3. The
// grid is that of a full page, so 3 cards at 2 a page still have two columns although the last
// page holds one card. No cards give 0 pages but a 1 by 1 grid, so the grid is never without a row
// or column.
TEST_F(CardViewTest, PagesAndGridForOneToEightCardsOnBothScreens) {
    const struct {
        int cards, perPage, pages, rows, cols;
    } rows[] = {{1, 2, 1, 1, 1}, {2, 2, 1, 1, 2}, {3, 2, 2, 1, 2}, {4, 2, 2, 1, 2}, {5, 2, 3, 1, 2}, {6, 2, 3, 1, 2},
                {7, 2, 4, 1, 2}, {8, 2, 4, 1, 2}, {1, 4, 1, 1, 1}, {2, 4, 1, 1, 2}, {3, 4, 1, 2, 2}, {4, 4, 1, 2, 2},
                {5, 4, 2, 2, 2}, {6, 4, 2, 2, 2}, {7, 4, 2, 2, 2}, {8, 4, 2, 2, 2}, {0, 2, 0, 1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.cards) + " cards, " + std::to_string(row.perPage) + " a page");
        EXPECT_EQ(BingoCardScrollView::numPagesFor(row.cards, row.perPage), row.pages);
        int r = 0, c = 0;
        BingoCardScrollView::gridFor(row.cards, row.perPage, r, c);
        EXPECT_EQ(r, row.rows);
        EXPECT_EQ(c, row.cols);
    }
}

// Auto-daub cards are counted from the end of the records and then split by page. With 6 cards, 2
// a page and 3 auto cards, the records at 3, 4 and 5 are auto: none on the first page, one on the
// second, two on the third. Asking for 9 of 3 cards makes all of them auto and no more.
TEST_F(CardViewTest, TheAutoDaubCardsAreTheLastRecords) {
    const struct {
        int cards, perPage, autoCards;
        std::vector<int> perPageAuto;
    } rows[] = {{6, 4, 2, {0, 2}}, {6, 2, 3, {0, 1, 2}}, {3, 2, 9, {2, 1}}, {4, 4, 0, {0}}, {5, 4, 1, {0, 1}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cards);
        for (size_t p = 0; p < row.perPageAuto.size(); ++p)
            EXPECT_EQ(
                BingoCardScrollView::autoDaubCardsOnPage(static_cast<int>(p), row.cards, row.perPage, row.autoCards),
                row.perPageAuto[p])
                << "page " << p;
    }
}

// Zero cards would mean zero pages, so create refuses and callers have to expect null.
TEST_F(CardViewTest, NoCardsMakeNoView) { EXPECT_EQ(BingoCardScrollView::create(0, nullptr, 5, 5, 12, 0, 1), nullptr); }

TEST_F(CardViewTest, OnAPhoneThreeCardsTakeTwoPagesAndTheAutoCardIsTheLast) {
    BingoCardScrollView* v = view(3, 1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(BingoCardScrollView::getMaxNumCardsPerRow(), 2);
    ASSERT_EQ(v->getNumPages(), 2);
    engine::Array* all = v->getAllCards();
    ASSERT_EQ(all->count(), 3u);
    engine::Layer* second = v->getPage(1);
    ASSERT_EQ(second->getChildrenCount(), 1u);
    auto* last = dynamic_cast<BingoCard*>(second->getChildren()->objectAtIndex(0));
    EXPECT_EQ(last->getTag(), BingoCard::tagIDGivenCardID(3));
    EXPECT_EQ(last->getCardNum(), 0) << "its place within its page";
    // The card keeps the left column of a two-column page although nothing stands beside it. A
    // view with a single card in all puts it near the middle instead, at about 48.
    EXPECT_NEAR(percentX(last), 34, 0.5);
    EXPECT_TRUE(last->getAutoDaub());
    EXPECT_FALSE(v->getCardByTag(BingoCard::tagIDGivenCardID(1))->getAutoDaub());
    EXPECT_EQ(v->getCardByTag(BingoCard::tagIDGivenCardID(9)), nullptr);
    // The first page is the one shown at the start, with two of the three cards. The two lists
    // together account for every card.
    EXPECT_EQ(v->getCardsInView()->count(), 2u);
    EXPECT_EQ(v->getCardsNotInView()->count(), 1u);
    EXPECT_EQ(last->getBingoCardScrollView(), v);

    // The auto card: "Auto Card" and no BINGO button.
    EXPECT_FALSE(last->getBingoButton()->isVisible());
    EXPECT_FALSE(last->getBingoButton()->isEnabled());
    bool label = false;
    for (engine::Object* o : *last->getChildren())
        if (auto* text = dynamic_cast<engine::BitmapLabel*>(o)) label = label || text->getString() == "Auto Card";
    EXPECT_TRUE(label);
}

TEST_F(CardViewTest, OneCardSitsAlone) {
    BingoCardScrollView* v = view(1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getNumPages(), 1);
    EXPECT_NEAR(percentX(card(round, 0)), 48.1, 0.5);
}

TEST_F(CardViewTest, OnALargeScreenThreeCardsFillTwoRowsAndTheBottomRowHidesItsDecor) {
    // The window has to be set before the round starts, since the number of cards on a page
    // follows the screen.
    engine::testing::setUpWindow(960, 640);
    BingoCardScrollView* v = view(3);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(BingoCardScrollView::getMaxNumCardsPerRow(), 4);
    ASSERT_EQ(v->getNumPages(), 1);
    advance(2);  // the cards' drop into place
    BingoCard* first = v->getCardByTag(101);
    BingoCard* second = v->getCardByTag(102);
    BingoCard* third = v->getCardByTag(103);
    EXPECT_NEAR(percentX(first), 41, 0.5);
    EXPECT_NEAR(percentX(second), 70, 0.5);
    EXPECT_NEAR(percentX(third), 41, 0.5);
    EXPECT_FLOAT_EQ(first->getScale(), 1);
    // The rows fill from the top: the first two cards stand at about 270.7 and the third below
    // them at 12.8, back in the left column. At full scale a card needs 251.5 of height, which
    // both rows have here.
    EXPECT_NEAR(first->getPositionY(), 640 * 0.03f + 251.5f, 1);
    EXPECT_NEAR(third->getPositionY(), 640 * 0.02f, 1);
    EXPECT_TRUE(first->getDecor()->isVisible());
    EXPECT_FALSE(third->getDecor()->isVisible());
}

TEST_F(CardViewTest, TwoRowsThatDoNotFitScaleTheirCards) {
    // A large screen's frame with a window of half its height.
    engine::testing::setUpWindow(960, 640, 480, 320);
    BingoCardScrollView* v = view(4);
    ASSERT_NE(v, nullptr);
    // Two rows share what is left of the height after 65: 255 / 2 is 127.5 for each, against the
    // 251.5 a card needs, so the scale is about 0.507. A single row has the whole 255, which is
    // enough, and stays at 1 rather than growing.
    const float scale = (320 - 65) / 2.0f / 251.5f;
    EXPECT_NEAR(BingoCardsRow::cardScaleFor(2, 320, 1), scale, 1e-5);
    EXPECT_FLOAT_EQ(BingoCardsRow::cardScaleFor(1, 320, 1), 1);
    for (engine::Object* o : *v->getAllCards()) EXPECT_NEAR(dynamic_cast<BingoCard*>(o)->getScale(), scale, 1e-5);
    // The swipe threshold and the tap limit follow the scaled cell.
    EXPECT_NEAR(card(round, 0)->getCellSize(), 36.4f * scale, 1e-3);
}

TEST_F(CardViewTest, TheFirstStopPastTheFirstPageUsesUpOneScrollTip) {
    User::getCurrentUser()->setCardScrollTipsLeft(0);
    User::getCurrentUser()->setCardScrollTipsLeft(2);
    BingoCardScrollView* v = view(4);
    ASSERT_NE(v, nullptr);
    advance(4);  // the scroll notice and its demonstration
    // The stop is reported by hand, as the view rests on its first page already. Only a stop on a
    // later page shows that the player has learned to scroll.
    v->stoppedAtItem(v->getPage(0), 0);
    EXPECT_EQ(User::getCurrentUser()->getCardScrollTipsLeft(), 2) << "the first page uses none";
    // A drag upward of more than one cell pages on.
    BingoCard* c = card(round, 0);
    // The drag starts on a cell that a tap could daub and moves 120, well over the 36.4 of a
    // full-size cell. It therefore has to count as a page turn, and the cell's hasDaub is checked
    // to make sure the touch wasn't taken as a tap too.
    engine::testing::drag(cellOnScreen(c, 7), cellOnScreen(c, 7, 0, 120), 6);
    advance(1);
    EXPECT_EQ(v->getCurrentPageIndex(), 1);
    EXPECT_EQ(User::getCurrentUser()->getCardScrollTipsLeft(), 1);
    EXPECT_FALSE(c->getCellByIndex(7)->hasDaub) << "a drag daubs nothing";
    // A second stop past the first page must leave the count at 1. Without a per-view limit,
    // paging back and forth would use up all the tips in one round.
    v->stoppedAtItem(v->getPage(1), 1);
    EXPECT_EQ(User::getCurrentUser()->getCardScrollTipsLeft(), 1) << "one tip per view";
}

}  // namespace
