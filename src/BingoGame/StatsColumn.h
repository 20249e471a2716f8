#pragma once

#include "engine/Layer.h"
#include "engine/RefPtr.h"

class CoinBar;
class DiamondBar;
class GoalsBoard;
class MagicBoostBar;
class RubyBar;
class XPBar;

// The result screen's column of the player's standing at the right edge: from the top down the
// experience, ruby, magic boost, coin and diamond bars and the room's goals board, placed by
// percentages of the window so the layout holds on any window size. The bars and the board count
// and animate themselves; the result screen reaches them through the getters. Each setter holds
// the new node and lets the old one go (the nodes are also the column's children).
class StatsColumn : public engine::Layer {
public:
    // Null when the layer cannot be made; a bar or board that cannot be made is left out.
    static StatsColumn* create(int room);
    ~StatsColumn() override;

    virtual bool initWithInfo(int room);

    virtual CoinBar* getCoinBar() const;
    virtual void setCoinBar(CoinBar* node);
    virtual RubyBar* getRubyBar() const;
    virtual void setRubyBar(RubyBar* node);
    virtual DiamondBar* getDiamondBar() const;
    virtual void setDiamondBar(DiamondBar* node);
    virtual XPBar* getXPBar() const;
    virtual void setXPBar(XPBar* node);
    virtual MagicBoostBar* getMagicBoostBar() const;
    virtual void setMagicBoostBar(MagicBoostBar* node);
    virtual GoalsBoard* getGoalsBoard() const;
    virtual void setGoalsBoard(GoalsBoard* node);

    int getRoomID() const { return roomID_; }

protected:
    StatsColumn();

    void addStatBars();
    void addGoalChart();

private:
    void place(engine::Node* node, float x, float y, float scale);

    engine::RefPtr<CoinBar> coinBar_;
    engine::RefPtr<RubyBar> rubyBar_;
    engine::RefPtr<DiamondBar> diamondBar_;
    engine::RefPtr<XPBar> xpBar_;
    engine::RefPtr<MagicBoostBar> magicBoostBar_;
    engine::RefPtr<GoalsBoard> goalsBoard_;
    int roomID_ = 0;
};
