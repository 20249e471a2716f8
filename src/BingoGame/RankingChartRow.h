#pragma once

#include "engine/Geometry.h"
#include "engine/TableView.h"

namespace engine {
class Layer;
}
class BingoWinner;

// One row of the round's rankings: the rank, the winner's name ("You!" for the player's own
// bingo under a generated "gamer" name) and icons of what the bingo paid (diamonds and coins
// always; magic eggs, collectible eggs, trophies while the event is live, and rubies when there
// were any, with their counts). The player's own rows have the highlighted background.
class RankingChartRow : public engine::TableViewCell {
public:
    static engine::Size cellSize();
    // An autoreleased row; null when it cannot be made. A null winner leaves the row empty.
    static RankingChartRow* create(BingoWinner* winner);
    ~RankingChartRow() override;

    virtual bool initWithInfo(BingoWinner* winner);
    // Empties the content and fills it for the winner (a null winner leaves it empty).
    void setWinner(BingoWinner* winner);

    engine::Layer* getContentLayer() const { return contentLayer_; }

    // The name as the row shows it, and the font it is drawn in: the game's font when every
    // byte is below 128, "Arial" otherwise.
    static std::string displayName(const BingoWinner* winner);
    static const char* nameFont(const std::string& name);

protected:
    RankingChartRow() = default;

private:
    engine::Layer* contentLayer_ = nullptr;  // a child
};
