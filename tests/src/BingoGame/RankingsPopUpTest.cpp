// The rankings pop-up: ordinals and the headline of the player's places, the full list (the
// announced winners, then the player's later bingos), the table's height, its scrolling to the
// player's first bingo (or not at all), the rows ("You!", the name's font, the icons and counts)
// and the table let go of a destroyed pop-up.
#include <algorithm>
#include <string>
#include <vector>

#include "BingoGame/BingoGameResult.h"
#include "BingoGame/RankingChartRow.h"
#include "BingoGame/RankingsPopUp.h"
#include "Data/User.h"
#include "RoundPopUpTestSupport.h"
#include "UI/LabelWithStroke.h"
#include "engine/Array.h"
#include "engine/BitmapLabel.h"
#include "engine/RefPtr.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

namespace {

using engine::Point;

constexpr uint64_t kPlayerID = 4242;

// Coins and diamonds are fixed at 100 and 2, so a row has two icons even when the other amounts
// are 0. The default id 7 makes the winner someone other than the player.
BingoWinner* winner(short rank, uint64_t id = 7, const char* name = "Ann", int eggs = 0, int collectible = 0,
                    int ruby = 0, int trophy = 0) {
    return BingoWinner::create(100, 2, eggs, collectible, ruby, trophy, rank, id, name, 0);
}

engine::Array* bingosRanked(const std::vector<short>& ranks) {
    engine::Array* list = engine::Array::create();
    for (short rank : ranks) list->addObject(winner(rank, kPlayerID, "gamer1"));
    return list;
}

class RankingsTest : public roundpopups::RoundPopUpTest {
protected:
    void SetUp() override {
        RoundPopUpTest::SetUp();
        // Set after the base fixture's set-up, so nothing done there can overwrite it; own bingos
        // are told by this id.
        User::getCurrentUser()->setID(kPlayerID);
    }
    // A round whose server announced winners ranked 1..announced (others) and whose player won
    // the bingos of `own` ranks.
    static BingoGameResult* round(int announced, const std::vector<short>& own) {
        BingoGameResult* result = BingoGameResult::create();
        // A rank in `own` that was announced is in the result twice: as a winner under the
        // player's id and as a bingo. round(6, {2, 5}) holds six winners and two bingos, yet the
        // pop-up must list six rows, not eight.
        for (int rank = 1; rank <= announced; ++rank) {
            bool mine = false;
            for (short r : own) mine = mine || r == rank;
            result->addWinner(mine ? winner(static_cast<short>(rank), kPlayerID, "gamer1")
                                   : winner(static_cast<short>(rank)));
        }
        for (short rank : own) result->addBingo(winner(rank, kPlayerID, "gamer1"));
        return result;
    }
    static std::vector<int> ranksListed(RankingsPopUp* popUp) {
        std::vector<int> ranks;
        for (engine::Object* object : *popUp->getFullRankingList())
            ranks.push_back(static_cast<BingoWinner*>(object)->getRank());
        return ranks;
    }
    // How far down from its top the table shows.
    static float scrolledDown(RankingsPopUp* popUp) {
        // The offset's y grows as the table moves down, so its distance from the smallest offset
        // is 0 at the top and 203 at the end of 12 rows.
        engine::TableView* table = popUp->getRankingTable();
        return table->getContentOffset().y - table->minContainerOffset().y;
    }
};

TEST(RankingsText, OrdinalsAndTheHeadlineOfThePlayersPlaces) {
    // The last two digits come before the last one: 11, 12, 13 and 111 take "th", while 102 ends
    // in 02 and takes "nd".
    const std::vector<std::pair<int, std::string>> ordinals = {
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"},   {12, "12th"},
        {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {111, "111th"}, {102, "102nd"},
    };
    for (const auto& [rank, text] : ordinals) EXPECT_EQ(RankingsPopUp::ordinal(rank), text) << rank;

    EXPECT_EQ(RankingsPopUp::ranksText(bingosRanked({3})), "3rd Place!");
    EXPECT_EQ(RankingsPopUp::ranksText(bingosRanked({1, 3})), "1st & 3rd Place!");
    EXPECT_EQ(RankingsPopUp::ranksText(bingosRanked({1, 2, 3, 4, 5})), "1st & 2nd & 3rd & 4th &\n5th Place!");
    EXPECT_EQ(RankingsPopUp::ranksText(bingosRanked({1, 2, 3, 4, 5, 6})), "1st & 2nd & 3rd & 4th &\n5th & 6th Place!");
    // A bingo without a rank adds nothing but still counts towards the fifth place's line break.
    EXPECT_EQ(RankingsPopUp::ranksText(bingosRanked({0, 2})), "2nd Place!");
    // Rank 1 writes "1st", the three zeros write neither text nor "&", and rank 5 is the fifth
    // bingo, so it starts a new line although it is the second place named.
    EXPECT_EQ(RankingsPopUp::ranksText(bingosRanked({1, 0, 0, 0, 5})), "1st &\n5th Place!");
    EXPECT_EQ(RankingsPopUp::ranksText(bingosRanked({})), "");
    EXPECT_EQ(RankingsPopUp::ranksText(nullptr), "");
}

TEST_F(RankingsTest, TheListHoldsTheAnnouncedBingosThenThePlayersLaterOnes) {
    struct Case {
        int announced;
        std::vector<short> own;
        std::vector<int> listed;
    };
    // With 3 announced and own ranks 2, 4 and 5, rank 2 is already among the winners and is not
    // repeated, while 4 and 5 are added behind them. Nothing announced leaves the player's bingo
    // as the one row.
    const std::vector<Case> cases = {
        {6, {9}, {1, 2, 3, 4, 5, 6, 9}}, {6, {2, 5}, {1, 2, 3, 4, 5, 6}},
        {3, {2, 4, 5}, {1, 2, 3, 4, 5}}, {0, {1}, {1}},
        {4, {}, {1, 2, 3, 4}},           {0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced * 100 + static_cast<int>(c.own.size()));
        RankingsPopUp* popUp = RankingsPopUp::create(nullptr, round(c.announced, c.own));
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(ranksListed(popUp), c.listed);
        EXPECT_EQ(popUp->numberOfCellsInTableView(popUp->getRankingTable()), c.listed.size());
        // The index one past the last row must give no cell rather than read beyond the list.
        EXPECT_EQ(popUp->tableCellAtIndex(popUp->getRankingTable(), static_cast<unsigned>(c.listed.size())), nullptr);
    }
    RankingsPopUp* none = RankingsPopUp::create(nullptr, nullptr);
    ASSERT_NE(none, nullptr) << "no result shows an empty list";
    EXPECT_EQ(none->numberOfCellsInTableView(none->getRankingTable()), 0u);
}

TEST_F(RankingsTest, WithoutBingosNoHeadlineATallerTableAtItsTop) {
    RankingsPopUp* popUp = RankingsPopUp::create(nullptr, round(12, {}));
    ASSERT_NE(popUp, nullptr);
    // Shown in a scene because the container's place on screen is checked below; the other tests
    // in this fixture read the pop-up right after it is created.
    popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
    EXPECT_EQ(popUp->getRanksLabel(), nullptr);
    EXPECT_EQ(popUp->getRankingTable()->getViewSize(), engine::Size(325, 220));
    EXPECT_EQ(popUp->getRankingTable()->getPosition(), Point(-159, -113));
    EXPECT_TRUE(popUp->getRankingTable()->isTouchEnabled()) << "twelve rows do not fit";
    EXPECT_FLOAT_EQ(scrolledDown(popUp), 0);
    EXPECT_EQ(popUp->getOpacity(), 0) << "no dimmed backdrop";
    EXPECT_NEAR(uitest::onScreen(popUp->getContainer()).x, 480 * 0.38f, 0.5f);
}

TEST_F(RankingsTest, TheTableOpensAtThePlayersFirstBingoUnlessTheEndComesFirst) {
    struct Case {
        int announced;
        std::vector<short> own;
        float down;
        bool scrolls;
    };
    // Rows are 30 high and the table 157: 12 rows leave 203 to scroll, 13 leave 233. A rank of 0
    // counts as beyond the end.
    const std::vector<Case> cases = {
        {12, {4, 9}, 90, true}, {12, {11}, 203, true}, {12, {1}, 0, true}, {12, {0}, 203, true},
        {12, {30}, 233, true},  {5, {3}, 0, false},    {4, {5}, 0, false},
    };
    // Rank 4 is the fourth row with three rows of 30 above it: 90. Rank 11 would need 300 but the
    // table stops at 203. Rank 30 is added as a thirteenth row, hence 233; rank 0 still leaves
    // 203, so it adds none. Five rows make 150 and fit in 157, so touch is off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced * 100 + c.own[0]);
        RankingsPopUp* popUp = RankingsPopUp::create(nullptr, round(c.announced, c.own));
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(popUp->getRankingTable()->getViewSize(), engine::Size(325, 157));
        EXPECT_EQ(popUp->getRankingTable()->isTouchEnabled(), c.scrolls);
        EXPECT_FLOAT_EQ(scrolledDown(popUp), c.down);
    }
}

TEST_F(RankingsTest, TheHeadlineShrinksToFitWithThreeBingosOrMore) {
    RankingsPopUp* one = RankingsPopUp::create(nullptr, round(2, {1}));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(one->getRanksLabel(), nullptr);
    EXPECT_EQ(one->getRanksLabel()->getString(), "1st Place!");
    EXPECT_FLOAT_EQ(one->getRanksLabel()->getScale(), 0.6f);
    EXPECT_EQ(one->getRanksLabel()->getPosition(), Point(0, 68));

    RankingsPopUp* many = RankingsPopUp::create(nullptr, round(8, {1, 2, 3, 4, 5, 6}));
    ASSERT_NE(many, nullptr);
    engine::BitmapLabel* label = many->getRanksLabel();
    ASSERT_NE(label, nullptr);
    const engine::Size size = label->getContentSize();
    // The scale that fits the unscaled label into 310 by 45: a size of 620 by 60 gives the smaller
    // of 0.5 and 0.75, so 0.5. A label that fits at full size is expected at 0.6, like a single
    // place.
    const float fit = std::min(45 / size.height, 310 / size.width);
    EXPECT_FLOAT_EQ(label->getScale(), fit < 1 ? fit : 0.6f);
    EXPECT_LE(label->getScale() * size.width, 310.5f);
}

// The icons of a row by x (pictures at y 15) and its count texts, in child order.
struct RowContent {
    std::vector<float> iconsAt;
    std::vector<std::string> counts;
    std::string name;
    std::string font;
};

RowContent contentOf(RankingChartRow* row) {
    RowContent out;
    // Type and height sort the children: a label at y 10 is a count, a sprite at y 15 a picture,
    // and others are passed over. The stroke label holds the name and is tried first, so its text
    // cannot end up among the counts.
    for (engine::Object* object : *row->getContentLayer()->getChildren()) {
        auto* node = static_cast<engine::Node*>(object);
        if (auto* stroke = dynamic_cast<LabelWithStroke*>(node)) {
            out.name = stroke->getString();
            out.font = stroke->getFontName();
        } else if (auto* label = dynamic_cast<engine::BitmapLabel*>(node)) {
            if (node->getPosition().y == 10) out.counts.push_back(label->getString());
        } else if (dynamic_cast<engine::Sprite*>(node) && node->getPosition().y == 15) {
            out.iconsAt.push_back(node->getPosition().x);
        }
    }
    return out;
}

TEST_F(RankingsTest, RowsShowTheNameAndWhatTheBingoPaid) {
    struct Case {
        uint64_t id;
        std::string name;
        int eggs, collectible, ruby, trophy;
        std::string shownName;
        std::string font;
        std::vector<float> iconsAt;
        std::vector<std::string> counts;
    };
    // Coins and diamonds take 296 and 274. Three eggs and two collectibles follow at 250 and 226,
    // with counts "+3" and "+2"; a single egg has no count. A ruby icon sits 28 left of its
    // neighbour instead of 24. The player's own "gamer123" becomes "You!" but his "Maria" stays,
    // and a name outside ASCII switches to Arial.
    const std::vector<Case> cases = {
        {kPlayerID, "gamer123", 0, 0, 0, 0, "You!", "fonts/grobold.ttf", {296, 274}, {}},
        {kPlayerID, "Maria", 1, 0, 0, 0, "Maria", "fonts/grobold.ttf", {296, 274, 250}, {}},
        {7, "gamer9", 3, 2, 0, 0, "gamer9", "fonts/grobold.ttf", {296, 274, 250, 226}, {"+3", "+2"}},
        // Trophies show only while an event is live; rubies always, with their count also for 1.
        {7, "Zo\xC3\xAB", 0, 1, 1, 4, "Zo\xC3\xAB", "Arial", {296, 274, 250, 222}, {"+1"}},
        {7, "Bob", 0, 0, 5, 0, "Bob", "fonts/grobold.ttf", {296, 274, 246}, {"+5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RankingChartRow* row =
            RankingChartRow::create(winner(3, c.id, c.name.c_str(), c.eggs, c.collectible, c.ruby, c.trophy));
        ASSERT_NE(row, nullptr);
        const RowContent content = contentOf(row);
        EXPECT_EQ(content.name, c.shownName);
        EXPECT_EQ(content.font, c.font);
        EXPECT_EQ(content.iconsAt, c.iconsAt);
        EXPECT_EQ(content.counts, c.counts);
    }
    EXPECT_EQ(RankingChartRow::cellSize(), engine::Size(320, 30));
}

TEST_F(RankingsTest, ThePlayersRowsAreHighlighted) {
    // Sprites of one picture file share its cached texture, so comparing texture pointers tells
    // which picture the row's background uses.
    engine::Sprite* highlight = engine::Sprite::create("Images/Common/popUpHighlightRow.png");
    engine::Sprite* plain = engine::Sprite::create("Images/Common/popUpRow.png");
    ASSERT_TRUE(highlight && plain);
    for (bool own : {true, false}) {
        RankingChartRow* row = RankingChartRow::create(winner(1, own ? kPlayerID : 9));
        ASSERT_NE(row, nullptr);
        engine::Scale9Sprite* background = nullptr;
        for (engine::Object* object : *row->getChildren())
            if (auto* sprite = dynamic_cast<engine::Scale9Sprite*>(object)) background = sprite;
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->getTexture(), (own ? highlight : plain)->getTexture());
        EXPECT_EQ(background->getContentSize(), engine::Size(320, 30));
        EXPECT_EQ(background->getPosition(), Point(160, 15));
    }
    // A null winner still gives a row, with nothing in its content layer.
    RankingChartRow* empty = RankingChartRow::create(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentLayer()->getChildrenCount(), 0u);
}

TEST_F(RankingsTest, ATableThatOutlivesThePopUpCallsNothingOnIt) {
    engine::RefPtr<engine::TableView> table;
    {
        // The inner block drops the test's own reference to the pop-up while the table's is kept.
        // The frame run afterwards lets references due for release at its end go, so the pop-up is
        // destroyed before the table is looked at.
        engine::RefPtr<RankingsPopUp> popUp = RankingsPopUp::create(nullptr, round(12, {2}));
        ASSERT_NE(popUp.get(), nullptr);
        table = popUp->getRankingTable();
        EXPECT_EQ(table->getDataSource(), popUp.get());
    }
    engine::testing::runFrames(1);
    EXPECT_EQ(table->getDataSource(), nullptr);
    EXPECT_EQ(table->getTableDelegate(), nullptr);
    // Both calls normally reach the data source or the delegate; had the destroyed pop-up not been
    // cleared from the table, they would run on freed memory.
    table->reloadData();
    table->setContentOffset(Point(0, 0));
}

}  // namespace
