// The card's side of the magic boosts: where a boost lands, how a boost daubs, chained
// activations, and the batches the boosts' effects draw into.
#include "BingoGame/BingoCard.h"

#include <algorithm>

#include "App/RandomUtils.h"
#include "UI/ActionNumber.h"

#include "engine/Actions.h"
#include "engine/Dictionary.h"
#include "engine/Sprite.h"
#include "engine/Values.h"

#include "BingoGame/BingoCardCell.h"
#include "BingoGame/BingoDaub.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/MagicBoost.h"
#include "BingoGame/MagicBoostCollection.h"

namespace {

// Whether the number is among the first n balls of the round's order.
bool amongFirstBalls(int number, int n) {
    // Without a scene or a ball order the answer is false, so no number counts as early.
    InGameScene* scene = InGameScene::sharedScene();
    engine::Array* balls = scene ? scene->getBingoBallNums() : nullptr;
    if (!balls) return false;
    // A negative n becomes 0 and an n past the end becomes the array's size, so objectAtIndex
    // stays in range; n = 20 reads entries 0 to 19.
    const unsigned count = std::min(balls->count(), static_cast<unsigned>(std::max(0, n)));
    for (unsigned k = 0; k < count; ++k)
        if (auto* ball = dynamic_cast<engine::Integer*>(balls->objectAtIndex(k)))
            if (ball->getValue() == number) return true;
    return false;
}

}  // namespace

// No cell has index -1, so nothing is avoided.
bool BingoCard::addMagicBoost(MagicBoost* boost, bool /*flag*/) { return placeBoost(boost, -1); }

bool BingoCard::addPartnerBoost(MagicBoost* boost, int fromCell) { return placeBoost(boost, fromCell); }

// Chooses a cell, copies the boost, then fills the slot and its mask bit together; later code
// relies on a set bit meaning a waiting boost.
bool BingoCard::placeBoost(MagicBoost* boost, int avoidCell) {
    if (!boost) return false;
    const int cellCount = static_cast<int>(magicBoosts_.size());
    InGameScene* scene = InGameScene::sharedScene();
    int index = -1;
    if (scene && scene->getInTutorial()) {
        index = tutorialBoostCell(boost->magicBoostID());
        // A partner never lands where it came from (the tutorial has one cell per kind).
        if (index == avoidCell || !getCellByIndex(index) || index >= cellCount) return false;
    } else {
        if (badBingoLocked_ || (scene && scene->getIsRoundOver())) return true;
        // A set bit means the cell cannot be chosen. The ever-covered mask is used, so a cell
        // whose daub was taken off again stays excluded. The test for a full card compares all 32
        // bits, so the bits past the last cell must be set too.
        uint32_t occupied = everCoveredMask_ | boostMask_ | cellsBeyond(cellCount);
        // The range check keeps the shift defined; an avoidCell of 7 adds bit 0x80, and -1 adds
        // nothing.
        if (avoidCell >= 0 && avoidCell < 32) occupied |= 1u << avoidCell;
        if (occupied == 0xFFFFFFFFu) return false;
        int tries = 6;
        // This number goes to the picker and is also how many first balls count as early. For an
        // instant win it is 20 unless the draw is below 1.
        if (boost->magicBoostID() == kMagicBoostInstantWin) tries = randrange(10) < 1 ? 6 : 20;
        // Stays empty for a boost that does not skip early numbers, so the picker gets no test to
        // apply.
        std::function<bool(int)> early;
        if (boost->getSkipEarlyNumbers())
            early = [this, tries](int cell) {
                BingoCardCell* c = getCellByIndex(cell);
                return c && amongFirstBalls(c->getCellNumber(), tries);
            };
        index = pickBoostCell(occupied, tries, early);
        if (index < 0 || !getCellByIndex(index)) return false;
    }
    BingoCardCell* cell = getCellByIndex(index);
    // The card keeps a copy, so the caller's boost can be placed again. Copying comes before any
    // change to the slot: if it fails, an earlier boost and the mask are left as they were.
    MagicBoost* copy = boost->createNewBoost();
    if (!copy) return false;
    // The tutorial's fixed cell may still hold a boost: it leaves the card.
    if (engine::RefPtr<MagicBoost> replaced = magicBoosts_[static_cast<size_t>(index)]) {
        // The local reference keeps the old boost alive while it hides, after its slot is emptied.
        // Its mask bit needs no clearing because the new boost sets it again below.
        magicBoosts_[static_cast<size_t>(index)] = nullptr;
        replaced->hideFromCell();
    }
    magicBoosts_[static_cast<size_t>(index)] = copy;
    boostMask_ |= 1u << index;
    copy->showInCell(cell, boostBatch_);
    return true;
}

void BingoCard::addGiftToCard() {
    // A count beyond the cells cannot be placed; the rest of a larger count is not tried.
    const int cells = static_cast<int>(magicBoosts_.size());
    // Results are ignored: once the card is full, further gifts are dropped quietly. A zero or
    // negative count places nothing.
    auto give = [this, cells](int count, MagicBoost* (*make)()) {
        for (int n = 0; n < std::min(count, cells); ++n) addMagicBoost(make(), false);
    };
    // The order matters on a crowded card, since each kind takes from the cells the earlier ones
    // left free.
    give(giftDiamonds_, [] { return static_cast<MagicBoost*>(MagicBoostDiamond::create()); });
    give(giftCoins_, [] { return static_cast<MagicBoost*>(MagicBoostCoin::create()); });
    give(giftMagicEggs_, [] { return static_cast<MagicBoost*>(MagicBoostMagicEgg::create()); });
    give(giftScissors_, [] { return static_cast<MagicBoost*>(ToolScissors::create()); });
}

BingoDaub* BingoCard::daubFromBoost(BingoCardCell* cell, float delay) {
    if (!cell) return nullptr;
    const int index = cell->getCellIndex();
    // An index outside 0 to 31 gives an empty bit, which makes the mask changes below do nothing.
    const uint32_t bit = index >= 0 && index < 32 ? 1u << index : 0;
    if (cell->hasDaub) {
        if (cell->isConfirmed) return nullptr;
        // The player's unconfirmed daub is removed with its bits, so that a confirmed one can
        // replace it instead of lying on top. The ever-covered mask is not touched.
        if (!cell->isFree) {
            if (daubBatch_)
                if (engine::Node* old = daubBatch_->getChildByTag(index)) old->removeFromParentAndCleanup(true);
            daubedMask_ &= ~bit;
            coveredMask_ &= ~bit;
            cell->hasDaub = false;
        }
    }
    // A confirmed cell without a daub takes the ordinary daub path, and the caller gets null
    // because no boost daub was made.
    if (!cell->hasDaub && cell->isConfirmed) {
        daub(cell);
        return nullptr;
    }
    if (index >= 0 && static_cast<size_t>(index) < magicBoosts_.size() && magicBoosts_[static_cast<size_t>(index)]) {
        // The index travels with the action instead of a pointer, so the cell is looked up again
        // when the delay ends. The cell stays unconfirmed until then.
        runAction(engine::Sequence::create(
            engine::DelayTime::create(delay),
            engine::CallFuncND::create(this, engine::handler(&BingoCard::activateBoostAfterDelay), actionData(index)),
            nullptr));
        return nullptr;
    }
    // The masks are updated before the bingo check so that this cell already counts towards a
    // pattern.
    cell->isConfirmed = true;
    coveredMask_ |= bit;
    everCoveredMask_ |= bit;
    daubedMask_ |= bit;
    // Only an auto-daub card claims by itself. isBingoValid comes last because it appends to the
    // matched lists; the earlier tests keep it from running on a card that already has its bingo.
    if (autoDaub_ && !isBingo_ && isBingoValid()) {
        if (InGameScene* scene = InGameScene::sharedScene()) {
            if (scene->getInExtraBallsState())
                scene->handleExtendGameBingo(getCardID(), getWinningType());
            else
                scene->handleBingo(getCardID(), getWinningType());
        }
    }
    return createDaubOnCell(cell);
}

void BingoCard::activateBoostAfterDelay(engine::Node*, void* cellIndex) {
    delayedMagicBoostActivation(getCellByIndex(actionNumber(cellIndex)));
}

void BingoCard::delayedMagicBoostActivation(BingoCardCell* cell) {
    if (!cell) return;
    const int index = cell->getCellIndex();
    if (index < 0 || static_cast<size_t>(index) >= magicBoosts_.size()) return;
    engine::RefPtr<MagicBoost> boost = magicBoosts_[static_cast<size_t>(index)];
    if (!boost) return;
    // The slot and bit are cleared before activation, so a chain that comes back to this cell, or
    // a second pending delay, finds nothing to activate twice. The local reference keeps the boost
    // alive during the call.
    magicBoosts_[static_cast<size_t>(index)] = nullptr;
    boostMask_ &= ~(1u << index);
    boost->activate(cell);
}

const engine::RefPtr<MagicBoost>* BingoCard::getMagicBoostList(int& count) const {
    // The pointer is into the card's own vector, so it is valid only until the slots are resized.
    count = static_cast<int>(magicBoosts_.size());
    return magicBoosts_.data();
}

engine::SpriteBatchNode* BingoCard::createMagicBoostAnimationBatchNode(const char* path) {
    if (!path || !boostAnimationBatches_) return nullptr;
    // Looking up first keeps one batch per path, so effects sharing a sheet also share its batch.
    if (engine::SpriteBatchNode* batch = getMagicBoostAnimationBatchNode(path)) return batch;
    engine::SpriteBatchNode* batch = engine::SpriteBatchNode::create(path, 29);
    if (!batch) return nullptr;
    addChild(batch, 6);
    boostAnimationBatches_->setObject(batch, path);
    return batch;
}

engine::SpriteBatchNode* BingoCard::getMagicBoostAnimationBatchNode(const char* path) const {
    if (!path || !boostAnimationBatches_) return nullptr;
    return dynamic_cast<engine::SpriteBatchNode*>(boostAnimationBatches_->objectForKey(path));
}
