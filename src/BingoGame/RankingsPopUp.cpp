/*
 * Merges the round's winners and the player's bingos into one list and shows it in a table, with
 * the player's places above it if there are any. initWithInfo runs the steps in a fixed order: the
 * result is stored first, the merged list is built from it, and the table comes last because it
 * reads that list while loading. The pop-up is the table's data source and delegate, so the table
 * calls back into it for row counts, sizes and rows.
 */
#include "BingoGame/RankingsPopUp.h"

#include <algorithm>
#include <cmath>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/PositionUtils.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/RankingChartRow.h"
#include "engine/Array.h"
#include "engine/BitmapLabel.h"
#include "engine/SpriteFrame.h"

using engine::Point;
using engine::Size;

namespace {

unsigned lengthOf(const engine::Array* list) { return list ? list->count() : 0; }

// The list must not be null and i must be below its count; an object of another type gives null.
BingoWinner* winnerAt(const engine::Array* list, unsigned i) {
    return dynamic_cast<BingoWinner*>(list->objectAtIndex(i));
}

}  // namespace

RankingsPopUp::RankingsPopUp() : fullRankingList_(engine::Array::create()), hudSheet_(assets::kHudSheet) {}

RankingsPopUp::~RankingsPopUp() {
    // The table may outlive the pop-up for a moment (an action, the autorelease pool): it must
    // not call back into a destroyed pop-up.
    if (rankingTable_) {
        rankingTable_->setDelegate(nullptr);
        rankingTable_->setDataSource(nullptr);
    }
    removeAllChildrenWithCleanup(true);
}

RankingsPopUp* RankingsPopUp::create(PopUpDelegate* delegate, BingoGameResult* result) {
    return created(new RankingsPopUp(), [&](RankingsPopUp* popUp) { return popUp->initWithInfo(delegate, result); });
}

bool RankingsPopUp::initWithInfo(PopUpDelegate* delegate, BingoGameResult* result) {
    const float s = PositionUtils::getResolutionScale();
    // The base is set up first because the later steps add their labels and the table to its
    // button layer.
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(38, 45.9f, 350 * s, 270 * s), nullptr, "RANKINGS", 1, nullptr,
                                  Size(0, 0), false, 25, true))
        return false;
    setGameResult(result);
    constructFullRankingList();
    constructUserRanks();
    constructRankingChart();
    return true;
}

BingoGameResult* RankingsPopUp::getGameResult() const { return gameResult_.get(); }

// Changes the held result alone; the merged list, the places and the table stay as initWithInfo
// built them.
void RankingsPopUp::setGameResult(BingoGameResult* result) { gameResult_ = result; }

bool RankingsPopUp::hasBingos() const { return gameResult_ && lengthOf(gameResult_->getBingoList()) > 0; }

void RankingsPopUp::constructFullRankingList() {
    fullRankingList_->removeAllObjects();
    if (!gameResult_) return;
    // Ends as the rank of the last winner in the list, not the highest one seen, so the merge
    // relies on the winners being in rank order. It stays 0 when there are none.
    int lastRank = 0;
    if (engine::Array* winners = gameResult_->getWinnerList()) {
        for (unsigned i = 0; i < winners->count(); ++i)
            if (BingoWinner* winner = winnerAt(winners, i)) {
                fullRankingList_->addObject(winner);
                lastRank = winner->getRank();
            }
    }
    if (engine::Array* bingos = gameResult_->getBingoList()) {
        for (unsigned i = 0; i < bingos->count(); ++i) {
            BingoWinner* bingo = winnerAt(bingos, i);
            // Bingos up to lastRank count as already listed among the winners. With winners ranked
            // 1 to 5 and player bingos at 3 and 7, only the 7 is added. With no winners, each
            // bingo of rank 1 or more is added, and a rank of 0 is left out.
            if (bingo && bingo->getRank() > lastRank) fullRankingList_->addObject(bingo);
        }
    }
}

std::string RankingsPopUp::ordinal(int rank) {
    const char* suffix = "th";
    const int lastTwo = rank % 100;
    // Numbers ending in 10 to 19 keep "th" whatever their last digit: 112 gives 12 here and so
    // "112th", while 122 gives 22 and goes on to "122nd".
    if (lastTwo < 10 || lastTwo > 19) {
        switch (rank % 10) {
            case 1:
                suffix = "st";
                break;
            case 2:
                suffix = "nd";
                break;
            case 3:
                suffix = "rd";
                break;
            default:
                break;
        }
    }
    return std::to_string(rank) + suffix;
}

std::string RankingsPopUp::ranksText(engine::Array* bingos) {
    if (lengthOf(bingos) == 0) return std::string();
    std::string text;
    // A flag is needed beside k because the bingo at index 0 may be skipped, and the text would
    // then begin with " & ".
    bool first = true;
    for (unsigned k = 0; k < bingos->count(); ++k) {
        BingoWinner* bingo = winnerAt(bingos, k);
        if (!bingo || bingo->getRank() < 1) continue;
        // Built as a string: a long run of places cannot overrun a fixed buffer.
        if (first)
            text += ordinal(bingo->getRank());
        else
            text += (k == 4 ? " &\n" : " & ") + ordinal(bingo->getRank());
        first = false;
    }
    return text + " Place!";
}

void RankingsPopUp::constructUserRanks() {
    if (!hasBingos()) return;
    const float s = PositionUtils::getResolutionScale();
    engine::Layer* layer = getButtonLayer();
    if (engine::BitmapLabel* won = engine::BitmapLabel::create("You Won", assets::kGrobold21PinkFont)) {
        won->setPosition(Point(0, 105 * s));
        layer->addChild(won, 2);
    }
    engine::Array* bingos = gameResult_->getBingoList();
    ranksLabel_ = engine::BitmapLabel::create(ranksText(bingos), assets::kGrobold57YellowBrownOutlineFont, 0,
                                              engine::TextAlignment::Center);
    if (!ranksLabel_) return;
    ranksLabel_->setPosition(Point(0, 68 * s));
    ranksLabel_->setScale(0.6f);
    // Three or more places can outgrow the space, so the label is fitted to 45 by 310 units. At
    // resolution scale 1, a label of 775 by 100 gives 0.45 for the height and 0.4 for the width,
    // and the smaller, 0.4, replaces the 0.6. The size test keeps an empty label from dividing by
    // zero.
    if (bingos->count() >= 3) {
        const Size size = ranksLabel_->getContentSize();
        if (size.width > 0 && size.height > 0) {
            const float fit = std::min(45 * s / size.height, (350 - 40) * s / size.width);
            if (fit < 1) ranksLabel_->setScale(fit);
        }
    }
    layer->addChild(ranksLabel_, 2);
}

void RankingsPopUp::constructRankingChart() {
    const float s = PositionUtils::getResolutionScale();
    const float height = std::floor((hasBingos() ? 157 : 220) * s);
    rankingTable_ = engine::TableView::create(this, Size(325 * s, height));
    if (!rankingTable_) return;
    rankingTable_->setDelegate(this);
    rankingTable_->setDirection(engine::ScrollDirection::Vertical);
    rankingTable_->setVerticalFillOrder(engine::TableViewVerticalFillOrder::TopDown);
    rankingTable_->setPosition(Point(-159 * s, -113 * s));
    getButtonLayer()->addChild(rankingTable_);
    rankingTable_->reloadData();

    const unsigned length = fullRankingList_->count();
    const float rowHeight = RankingChartRow::cellSize().height;
    const float listHeight = length * rowHeight;
    // At resolution scale 1 a row is 30 high, so 5 rows fit the 157 table under the places and 7
    // fit the 220 one; one row more makes the list scroll.
    if (length == 0 || listHeight <= height) {
        rankingTable_->setTouchEnabled(false);
        return;
    }
    if (!hasBingos()) return;
    // The player's first bingo at the top, unless the end of the list comes first. A rank of 0
    // counts as beyond the end.
    BingoWinner* first = winnerAt(gameResult_->getBingoList(), 0);
    const int rank = first ? first->getRank() : 0;
    // Rank 1 is row 0. The test for rank 1 or more comes before the cast, since a negative number
    // would wrap to a huge unsigned one.
    unsigned index = rank >= 1 ? static_cast<unsigned>(rank - 1) : length;
    if (index >= length) index = length - 1;
    // Capped so that the list's end never rises above the table's bottom. With 20 rows of 30 in a
    // 157 table the cap is 443: rank 4 scrolls down 90, while rank 18 would need 510 and gets 443.
    const float down = std::min(rowHeight * index, listHeight - height);
    const Point top = rankingTable_->minContainerOffset();
    rankingTable_->setContentOffset(Point(top.x, top.y + down), false);
}

Size RankingsPopUp::cellSizeForTable(engine::TableView*) { return RankingChartRow::cellSize(); }

engine::TableViewCell* RankingsPopUp::tableCellAtIndex(engine::TableView*, unsigned idx) {
    // An index past the end gives the table no cell. Otherwise a new row is made at each call;
    // cells are not reused.
    if (!fullRankingList_ || idx >= fullRankingList_->count()) return nullptr;
    return RankingChartRow::create(winnerAt(fullRankingList_.get(), idx));
}

unsigned RankingsPopUp::numberOfCellsInTableView(engine::TableView*) { return lengthOf(fullRankingList_.get()); }

void RankingsPopUp::tableCellTouched(engine::TableView*, engine::TableViewCell*) {}

void RankingsPopUp::scrollViewDidScroll(engine::ScrollView*) {}

void RankingsPopUp::scrollViewDidZoom(engine::ScrollView*) {}
