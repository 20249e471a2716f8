#pragma once

#include "engine/Layer.h"
#include "engine/RefPtr.h"

class BingoGameResult;
class StatsColumn;

// The screen after a round: so far it takes the round's record from the round scene and keeps it
// with the room and the round's flags; its rewards, pop-ups and way back are still to come (its
// first construction says so in the log).
class GameResultScene : public engine::Layer {
public:
    // The result screen of the room with that lobby position for the round's record (held; a null
    // record is allowed and shows an empty round).
    static GameResultScene* create(int roomNum, BingoGameResult* result);
    ~GameResultScene() override;

    // The result screen last constructed while it lives; null before the first and after its
    // destruction. Pop-ups treat null as no result screen.
    static GameResultScene* sharedScene();

    // The column of stat bars the rewards fly into (held); null until one is set.
    StatsColumn* getStatsColumn() const;
    void setStatsColumn(StatsColumn* column);

    void setInEventGame(bool on) { inEventGame_ = on; }
    bool getInEventGame() const { return inEventGame_; }
    void setBetMultiplier(int bet) { betMultiplier_ = bet; }
    int getBetMultiplier() const { return betMultiplier_; }
    int getRoomNum() const { return roomNum_; }
    BingoGameResult* getGameResult() const { return result_.get(); }

protected:
    GameResultScene();
    bool initWithResult(int roomNum, BingoGameResult* result);

private:
    int roomNum_ = 0;
    bool inEventGame_ = false;
    int betMultiplier_ = 1;
    engine::RefPtr<BingoGameResult> result_;
    engine::RefPtr<StatsColumn> statsColumn_;
};
