#pragma once

#include <string>

#include "UI/PopUpLayer.h"
#include "engine/RefPtr.h"
#include "engine/SpriteSheetUse.h"
#include "engine/TableView.h"

namespace engine {
class Array;
class BitmapLabel;
}  // namespace engine
class BingoGameResult;

// "RANKINGS", the first pop-up after a round: every bingo of the round in the server's rank
// order (the announced winners, then the player's own bingos ranked after the last
// announcement), one row each, and, when the player won, "You Won" with the player's places
// ("1st & 3rd Place!") above a shorter list that opens scrolled to the player's first bingo.
// A list that fits the table does not scroll. Main thread only.
class RankingsPopUp : public PopUpLayer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    // Null when the pop-up base cannot be built; the caller shows it.
    static RankingsPopUp* create(PopUpDelegate* delegate, BingoGameResult* result);
    ~RankingsPopUp() override;

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(PopUpDelegate* delegate, BingoGameResult* result);

    // Held; the old one is let go.
    virtual BingoGameResult* getGameResult() const;
    virtual void setGameResult(BingoGameResult* result);

    // "1st", "2nd", "3rd", "4th", "11th", "21st", ...
    static std::string ordinal(int rank);
    // The places of the player's bingos in order: "1st & 2nd & 3rd & 4th &\n5th Place!"; bingos
    // ranked below 1 add nothing. Empty without bingos.
    static std::string ranksText(engine::Array* bingos);

    engine::Array* getFullRankingList() const { return fullRankingList_.get(); }
    engine::TableView* getRankingTable() const { return rankingTable_; }
    engine::BitmapLabel* getRanksLabel() const { return ranksLabel_; }

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;

protected:
    RankingsPopUp();

    void constructFullRankingList();
    void constructUserRanks();
    void constructRankingChart();

private:
    bool hasBingos() const;

    engine::RefPtr<BingoGameResult> gameResult_;
    engine::RefPtr<engine::Array> fullRankingList_;
    engine::TableView* rankingTable_ = nullptr;  // a child of the button layer
    engine::BitmapLabel* ranksLabel_ = nullptr;  // a child of the button layer
    engine::SpriteSheetUse hudSheet_;
};
