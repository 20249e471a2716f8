/*
 * Builds the column of stat bars and the goals board, and keeps a counted reference to each.
 * initWithInfo sizes the layer to the window, then each element is created, stored through its
 * setter and handed to place, which positions, scales and attaches it. A node is thus held twice,
 * by its member and as a child.
 */
#include "BingoGame/StatsColumn.h"

#include "App/Create.h"
#include "App/PositionUtils.h"
#include "UI/GoalsBoard.h"
#include "UI/StatsBar.h"
#include "UI/XPBar.h"
#include "engine/Director.h"

namespace {

constexpr float kBarScale = 0.95f;
constexpr float kBoardScale = 0.9f;

}  // namespace

StatsColumn::StatsColumn() = default;

// The children are detached while the members still hold the bars and the board; those references
// are released after this body.
StatsColumn::~StatsColumn() { removeAllChildrenWithCleanup(true); }

CoinBar* StatsColumn::getCoinBar() const { return coinBar_.get(); }
// Like the setters below, this swaps the reference only: it neither attaches the new node nor
// detaches the old one from the column.
void StatsColumn::setCoinBar(CoinBar* node) { coinBar_ = node; }
RubyBar* StatsColumn::getRubyBar() const { return rubyBar_.get(); }
void StatsColumn::setRubyBar(RubyBar* node) { rubyBar_ = node; }
DiamondBar* StatsColumn::getDiamondBar() const { return diamondBar_.get(); }
void StatsColumn::setDiamondBar(DiamondBar* node) { diamondBar_ = node; }
XPBar* StatsColumn::getXPBar() const { return xpBar_.get(); }
void StatsColumn::setXPBar(XPBar* node) { xpBar_ = node; }
MagicBoostBar* StatsColumn::getMagicBoostBar() const { return magicBoostBar_.get(); }
void StatsColumn::setMagicBoostBar(MagicBoostBar* node) { magicBoostBar_ = node; }
GoalsBoard* StatsColumn::getGoalsBoard() const { return goalsBoard_.get(); }
void StatsColumn::setGoalsBoard(GoalsBoard* node) { goalsBoard_ = node; }

StatsColumn* StatsColumn::create(int room) { return created(new StatsColumn(), &StatsColumn::initWithInfo, room); }

// The order matters: place works out positions from the content size, so that is set before
// anything is added, and addGoalChart reads roomID_.
bool StatsColumn::initWithInfo(int room) {
    if (!engine::Layer::init()) return false;
    roomID_ = room;
    setContentSize(engine::Director::getInstance()->getWinSize());
    addStatBars();
    addGoalChart();
    return true;
}

void StatsColumn::place(engine::Node* node, float x, float y, float scale) {
    // A bar whose picture is missing is left out; its getter answers null.
    if (!node) return;
    PositionUtils::setNodeRelativeToScreenResolution(node, x, y, getContentSize());
    node->setScale(scale);
    addChild(node);
}

// x and y are percentages of the column's size. The bars sit 11 to 11.6 apart, from experience at
// 93.8 down to diamonds at 49.2, with the board's 39 following below.
void StatsColumn::addStatBars() {
    setCoinBar(CoinBar::create());
    place(getCoinBar(), 89, 60.2f, kBarScale);
    setRubyBar(RubyBar::create());
    place(getRubyBar(), 89.2f, 82.2f, kBarScale);
    setDiamondBar(DiamondBar::create());
    place(getDiamondBar(), 89.2f, 49.2f, kBarScale);
    setMagicBoostBar(MagicBoostBar::create());
    place(getMagicBoostBar(), 89.2f, 71.2f, kBarScale);
    setXPBar(XPBar::create());
    place(getXPBar(), 90, 93.8f, kBarScale);
}

void StatsColumn::addGoalChart() {
    setGoalsBoard(GoalsBoard::create(roomID_, false));
    place(getGoalsBoard(), 89, 39, kBoardScale);
}
