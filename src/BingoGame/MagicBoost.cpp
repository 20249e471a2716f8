/*
 * Creates the boosts of a round and holds what their sprites share. One table, kConfig, ties each
 * kind's id to its creating function; the free pick weighs the kinds by configuration, the profile
 * pick by the counts the player owns, and both end by calling the drawn row's function. The boost
 * is then shown on the tube's bulb or over a cell, and hidden by taking it from its parent. On
 * activation the base passes the scene's round result to the virtual storeToGameResult, where a
 * kind can add its reward.
 */
#include "BingoGame/MagicBoost.h"

#include "App/RandomUtils.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"

#include "engine/Actions.h"
#include "engine/Array.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Values.h"

#include "BingoGame/BingoCardCell.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/MagicBoostActions.h"
#include "BingoGame/MagicBoostCollection.h"

namespace {

MagicBoost* createDiamond() { return MagicBoostDiamond::create(); }
MagicBoost* createCoin() { return MagicBoostCoin::create(); }
MagicBoost* createMagicEgg() { return MagicBoostMagicEgg::create(); }
MagicBoost* createInstantWin() { return MagicBoostInstantWin::create(); }
MagicBoost* createElectric() { return MagicBoostElectric::create(); }
MagicBoost* createBomb() { return MagicBoostBomb::create(); }
MagicBoost* createDoublePayout() { return MagicBoostDoublePayout::create(); }
MagicBoost* createFreeDaub() { return MagicBoostFreeDaub::create(); }

// The rows must stay in id order: createMagicBoost and the repeat of the last unspent kind index
// the table by id, so a row out of place would create a different kind from the one asked for.
const MagicBoostConfigEntry kConfig[MagicBoost::kNumKinds] = {
    {kMagicBoostDiamond, kMagicBoostKinds[kMagicBoostDiamond].name, createDiamond},
    {kMagicBoostCoin, kMagicBoostKinds[kMagicBoostCoin].name, createCoin},
    {kMagicBoostMagicEgg, kMagicBoostKinds[kMagicBoostMagicEgg].name, createMagicEgg},
    {kMagicBoostInstantWin, kMagicBoostKinds[kMagicBoostInstantWin].name, createInstantWin},
    {kMagicBoostElectric, kMagicBoostKinds[kMagicBoostElectric].name, createElectric},
    {kMagicBoostBomb, kMagicBoostKinds[kMagicBoostBomb].name, createBomb},
    {kMagicBoostDoublePayout, kMagicBoostKinds[kMagicBoostDoublePayout].name, createDoublePayout},
    {kMagicBoostFreeDaub, kMagicBoostKinds[kMagicBoostFreeDaub].name, createFreeDaub},
};

_MagicBoostID kind(int id) { return static_cast<_MagicBoostID>(id); }

// A kind takes part in the free-round pick when it is not excluded and the player has it
// unlocked; its weight is the configured one (a negative weight counts as none).
int freeWeight(int id, engine::Array* excluded) {
    if (MagicBoost::isBoostInArray(excluded, kind(id))) return 0;
    if (!User::getCurrentUser()->isBoostUnlockedCurrLevel(kind(id))) return 0;
    const int weight = GameConfigs::getInstance()->getBoostProp(kind(id));
    return weight > 0 ? weight : 0;
}

// What the player owns of a kind for the profile pick (a negative stored count counts as none).
int owned(User* player, int id) {
    const int count = player->getBoostCount(kind(id));
    return count > 0 ? count : 0;
}

}  // namespace

const MagicBoostConfigEntry* MagicBoost::getConfig(int& count) {
    count = kNumKinds;
    return kConfig;
}

MagicBoost* createMagicBoost(int id) {
    if (id < 0 || id >= MagicBoost::kNumKinds) return nullptr;
    return kConfig[id].create();
}

int tutorialBoostCell(int id) {
    // There are ten entries, so ids 8 and 9 are answered too (0 and 23) although the kinds end at
    // 7. Cell 0 is also the entry of several valid ids, so it does not tell an unknown id from a
    // known one.
    static const int kCells[10] = {2, 15, 6, 0, 0, 16, 0, 0, 0, 23};
    return id >= 0 && id < 10 ? kCells[id] : 0;
}

uint32_t cellsBeyond(int cellCount) {
    if (cellCount <= 0) return 0xFFFFFFFFu;
    // Shifting a 32-bit value by 32 or more is undefined in C++, so this case is answered before
    // the shift. A card of 25 cells gives 0xFE000000, which is bits 25 to 31.
    if (cellCount >= 32) return 0;
    return 0xFFFFFFFFu << cellCount;
}

// Bits of cells the card lacks must arrive set in occupied, which cellsBeyond can supply;
// otherwise the draw can return an index past the card's last cell.
int pickBoostCell(uint32_t occupied, int tries, const std::function<bool(int index)>& isEarly) {
    int free = 0;
    for (int bit = 0; bit < 32; ++bit)
        if (!(occupied & (1u << bit))) ++free;
    if (free == 0) return -1;
    int cell = -1;
    for (int rejections = 0;;) {
        // d is a rank among the clear bits, not a bit index. With bits 0 and 2 occupied and d = 1,
        // bit 1 uses up the count and bit 3 is taken.
        int d = static_cast<int>(randrange(static_cast<size_t>(free)));
        cell = -1;
        for (int bit = 0; bit < 32; ++bit) {
            if (occupied & (1u << bit)) continue;
            if (d-- == 0) {
                cell = bit;
                break;
            }
        }
        if (cell < 0 || !isEarly || !isEarly(cell)) return cell;
        // This bound ends the loop even when every free cell is early. With tries = 3 two early
        // cells are drawn again and the third draw stands; with 1 or less the first draw stands.
        if (++rejections >= tries) return cell;
    }
}

engine::SpriteBatchNode* MagicBoost::createBatchNode() { return engine::SpriteBatchNode::create(kHudTexture, 29); }

bool MagicBoost::isBoostInArray(engine::Array* array, _MagicBoostID id) {
    if (!array) return false;
    for (engine::Object* entry : *array)
        if (auto* value = dynamic_cast<engine::Integer*>(entry))
            if (value->getValue() == static_cast<int>(id)) return true;
    return false;
}

int MagicBoost::getUnlockedBoostPropTotal(engine::Array* excluded) {
    int total = 0;
    for (int id = 0; id < kNumKinds; ++id) total += freeWeight(id, excluded);
    return total;
}

MagicBoost* MagicBoost::getRandFreeBoost(engine::Array* excluded) {
    const int total = getUnlockedBoostPropTotal(excluded);
    if (total <= 0) return nullptr;
    // Weights 5, 0 and 3 total 8: draws 0 to 4 pick the first kind, 5 to 7 the third. The total
    // and this walk must use the same freeWeight, or the draw could miss the end of the table.
    const int r = static_cast<int>(randrange(static_cast<size_t>(total)));
    int sum = 0;
    for (const MagicBoostConfigEntry& row : kConfig) {
        const int weight = freeWeight(row.boostID, excluded);
        if (weight == 0) continue;
        sum += weight;
        if (r < sum) return row.create();
    }
    return nullptr;
}

MagicBoost* MagicBoost::getRandBoostFromUserProfile(engine::Array* excluded, engine::Array* skipEarly) {
    User* player = User::getCurrentUser();
    if (!player) return nullptr;
    int excludedOwned = 0;
    for (int id = 0; id < kNumKinds; ++id)
        if (isBoostInArray(excluded, kind(id))) excludedOwned += owned(player, id);
    const int available = player->getTotalBoostCount() - excludedOwned;
    if (available <= 0) return nullptr;

    // The kind revealed last time and left unspent comes back eight times in ten. A stored kind
    // outside the table is not offered.
    const int last = static_cast<int>(player->getLastUnusedBoost());
    // The random number is drawn last, only for a kind that can really be offered. A failed repeat
    // falls through to the weighted draw, which may still pick the same kind: owning 2 of 4
    // available boosts makes its chance 0.8 + 0.2 * 0.5 = 0.9.
    if (last >= 0 && last < kNumKinds && owned(player, last) > 0 && !isBoostInArray(excluded, kind(last)) &&
        randrange(10) >= 2) {
        MagicBoost* boost = kConfig[last].create();
        if (boost) boost->setSkipEarlyNumbers(isBoostInArray(skipEarly, kind(last)));
        return boost;
    }

    const int r = static_cast<int>(randrange(static_cast<size_t>(available)));
    int sum = 0;
    for (const MagicBoostConfigEntry& row : kConfig) {
        if (isBoostInArray(excluded, kind(row.boostID))) continue;
        const int count = owned(player, row.boostID);
        if (count == 0) continue;
        sum += count;
        if (r < sum) {
            MagicBoost* boost = row.create();
            if (boost) boost->setSkipEarlyNumbers(isBoostInArray(skipEarly, kind(row.boostID)));
            return boost;
        }
    }
    return nullptr;  // the stored total is more than the kinds' counts
}

void MagicBoost::incrementMagicBoost(_MagicBoostID id) {
    if (id < 0 || id >= kNumKinds) return;
    User* player = User::getCurrentUser();
    player->incrementBoostCount(id, 1);
    player->saveFile();
}

void MagicBoost::decrementMagicBoost(_MagicBoostID id) {
    if (id < 0 || id >= kNumKinds) return;
    User* player = User::getCurrentUser();
    player->decrementBoostCount(id, 1);
    player->saveFile();
}

void MagicBoost::cleanupAnimation() {
    MagicBoostBomb::cleanupAnimation();
    MagicBoostCollectionBase::cleanupAnimation();
}

bool MagicBoost::init() {
    // The sheet is taken before the lookup below, which asks the frame cache for the kind's
    // picture by name.
    hudSheet_.hold(kHudSheet);
    const char* name = getSpriteName();
    if (!name) return false;
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->spriteFrameByName(name);
    return frame && initWithSpriteFrame(frame);
}

void MagicBoost::runPulse() {
    // Both steps multiply the current scale, so the pulse returns to whatever scale the kind set
    // beforehand: a boost at 0.8 swings between 0.8 and 0.88.
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleBy::create(0.4f, 1.1f), engine::ScaleBy::create(0.4f, 1 / 1.1f), nullptr)));
}

void MagicBoost::showOnPowerTube(engine::Node* bulb) {
    if (!bulb) return;
    bulb->addChild(this);
    runPulse();
}

void MagicBoost::hideFromPowerTube() { removeFromParentAndCleanup(true); }

void MagicBoost::showInCell(BingoCardCell* cell, engine::SpriteBatchNode* batch) {
    if (!cell || !batch) return;
    setPosition(cell->getPosition());
    setOpacity(178);
    batch->addChild(this);
    // The pop jumps to four times the scale and shrinks back to it (4 * 0.25 = 1). The short delay
    // comes first, so a scale that a kind sets right after this call is the one the pop
    // multiplies.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.01f), engine::ScaleBy::create(0.01f, 4),
                                       engine::ScaleBy::create(0.2f, 0.25f), nullptr));
}

void MagicBoost::hideFromCell() { removeFromParentAndCleanup(true); }

void MagicBoost::storeToGameResult(BingoGameResult*, int) {}

void MagicBoost::activate(BingoCardCell*) {
    InGameScene* scene = InGameScene::sharedScene();
    if (!scene) return;
    storeToGameResult(scene->getGameResult(), scene->getRoomNum());
}
