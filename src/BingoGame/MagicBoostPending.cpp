// The boosts' effects on the cards come with the round's cards; until then they do nothing.
#include "BingoGame/MagicBoostActions.h"
#include "BingoGame/MagicBoostCollection.h"

// The empty bodies let the boost classes link and be shown without touching a card or a result.
// The collection members are also defined in MagicBoostCollection.cpp, and a program can link only
// one definition of each.
void MagicBoost::activate(BingoCardCell*) {}
void MagicBoostCollectionBase::activate(BingoCardCell*) {}
// False is the answer for "nothing was daubed", which is true of an empty body.
bool MagicBoostCollectionBase::collect(BingoCardCell*) { return false; }
void MagicBoostCollectionBase::initAnimation() {}
void MagicBoostCollectionBase::cleanupAnimation() {}
void MagicBoostDiamond::activate(BingoCardCell*) {}
// The result is left as it was, so no prize is counted.
void MagicBoostDiamond::storeToGameResult(BingoGameResult*, int) {}
void MagicBoostCoin::activate(BingoCardCell*) {}
void MagicBoostCoin::storeToGameResult(BingoGameResult*, int) {}
void MagicBoostMagicEgg::activate(BingoCardCell*) {}
void MagicBoostMagicEgg::storeToGameResult(BingoGameResult*, int) {}
void ToolScissors::activate(BingoCardCell*) {}
void ToolScissors::storeToGameResult(BingoGameResult*, int) {}
void MagicBoostBomb::activate(BingoCardCell*) {}
// False again tells the caller that the card daubed nothing.
bool MagicBoostBomb::animateDaub(BingoCardCell*, float, bool) { return false; }
void MagicBoostBomb::findAndActivateNeighbor(BingoCardCell*) {}
void MagicBoostBomb::activateSecondary(BingoCardCell*, float) {}
void MagicBoostBomb::bombSound() {}
void cellRippleEffectHandler(BingoCardCell*, float) {}
// This replaces the base placement too, so no loop appears and no partner is added.
void MagicBoostElectric::showInCell(BingoCardCell*, engine::SpriteBatchNode*) {}
void MagicBoostElectric::activate(BingoCardCell*) {}
void MagicBoostInstantWin::activate(BingoCardCell*) {}
// Without a placement the timed daub is not started either.
void MagicBoostFreeDaub::showInCell(BingoCardCell*, engine::SpriteBatchNode*) {}
void MagicBoostFreeDaub::activate(BingoCardCell*) {}
void MagicBoostDoublePayout::activate(BingoCardCell*) {}
void MagicBoostDoublePayout::storeToGameResult(BingoGameResult*, int) {}
