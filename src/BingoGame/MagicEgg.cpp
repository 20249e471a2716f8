/*
 * Draws a magic egg's contents by weight and later turns its collectible count into actual picks.
 * create() decides the number of draws, getRandomItem() picks a table row for each, and addItem()
 * records it as an amount, a boost sprite or a pending collectible. pickCollectibles() runs at
 * opening, after the draws, because it takes its picks out of the room's stock.
 */
#include "BingoGame/MagicEgg.h"

#include <algorithm>

#include "App/Create.h"
#include "App/RandomUtils.h"
#include "Data/GameConfigRecords.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"

#include "engine/Values.h"

#include "BingoGame/CollectionConfig.h"
#include "BingoGame/CollectionManager.h"
#include "BingoGame/MagicBoostActions.h"
#include "Lobby/TutorialManager.h"

namespace {

// A row pairs a weight getter with the boost it depends on. A row's index is also its Item value,
// so the table and the enum must keep the same order.
struct ItemRow {
    int (MagicEggData::*weight)() const;
    int neededBoost;  // -1: none
};

// The item table, in draw order.
const ItemRow kItems[MagicEgg::kNumItems] = {
    {&MagicEggData::getCoinProp, -1},
    {&MagicEggData::getDiamondProp, -1},
    {&MagicEggData::getXPProp, -1},
    {&MagicEggData::getBombProp, kMagicBoostBomb},
    {&MagicEggData::getInstantWinProp, kMagicBoostInstantWin},
    {&MagicEggData::getElectricProp, kMagicBoostElectric},
    {&MagicEggData::getDoublePayoutProp, kMagicBoostDoublePayout},
    {&MagicEggData::getFreeDaubProp, kMagicBoostFreeDaub},
    {&MagicEggData::getCollectionProp, -1},
};

// The weight a row takes part with: 0 when its boost is locked for the player (or the weight is
// negative, which the configuration should not hold).
int rowWeight(const MagicEggData* data, int row) {
    const ItemRow& item = kItems[row];
    // The test for -1 comes first, so rows without a boost skip the player's unlocks.
    if (item.neededBoost >= 0 &&
        !User::getCurrentUser()->isBoostUnlockedCurrLevel(static_cast<_MagicBoostID>(item.neededBoost)))
        return 0;
    return std::max(0, (data->*item.weight)());
}

// Null stands for items that are not boosts, kNoItem included; addItem relies on this.
MagicBoost* boostOfItem(int item) {
    switch (item) {
        case MagicEgg::kItemBomb:
            return MagicBoostBomb::create();
        case MagicEgg::kItemInstantWin:
            return MagicBoostInstantWin::create();
        case MagicEgg::kItemElectric:
            return MagicBoostElectric::create();
        case MagicEgg::kItemDoublePayout:
            return MagicBoostDoublePayout::create();
        case MagicEgg::kItemFreeDaub:
            return MagicBoostFreeDaub::create();
        default:
            return nullptr;
    }
}

}  // namespace

MagicEgg::MagicEgg() : magicBoosts_(engine::Array::create()), collectibles_(engine::Array::create()) {}

MagicEgg::~MagicEgg() = default;

MagicEgg* MagicEgg::create(int maxItems) {
    // Checked before maxItems, so the tutorial egg is made even for a limit below 1, and its
    // diamonds do not come from the configuration.
    if (TutorialManager::getInstance()->getInTutorial()) {
        auto* egg = created(new MagicEgg());
        egg->numDiamonds_ = 2;
        egg->addItem(kItemElectric);
        egg->addItem(kItemFreeDaub);
        return egg;
    }
    if (maxItems < 1) return nullptr;
    auto* egg = created(new MagicEgg());
    // A limit of 1 gives one draw, 2 gives one or two, and 5 is capped at 3 and gives one to
    // three.
    const int draws = maxItems == 1 ? 1 : static_cast<int>(randrange(static_cast<size_t>(std::min(maxItems, 3)))) + 1;
    // Draws are independent and may repeat: a second coin draw sets the same amount again instead
    // of adding to it, while a repeated boost is appended twice.
    for (int n = 0; n < draws; ++n) egg->addItem(getRandomItem());
    return egg;
}

int MagicEgg::getRandomItem() {
    const MagicEggData* data = GameConfigs::getInstance()->getMagicEggData();
    if (!data) return kNoItem;
    int total = 0;
    for (int row = 0; row < kNumItems; ++row) total += rowWeight(data, row);
    // Leaves before randrange would be asked for a number out of zero.
    if (total <= 0) return kNoItem;
    const int r = static_cast<int>(randrange(static_cast<size_t>(total)));
    int sum = 0;
    for (int row = 0; row < kNumItems; ++row) {
        const int weight = rowWeight(data, row);
        if (weight == 0) continue;
        sum += weight;
        // With weights 5, 3 and 2 the total is 10: r from 0 to 4 gives the first row, 5 to 7 the
        // second, 8 and 9 the third. The strict comparison gives a row exactly as many values as
        // its weight.
        if (sum > r) return row;
    }
    return kNoItem;
}

void MagicEgg::addItem(int item) {
    const MagicEggData* data = GameConfigs::getInstance()->getMagicEggData();
    switch (item) {
        case kItemCoins:
            numCoins_ = data ? data->getCoinsPerBoost() : 0;
            break;
        case kItemDiamonds:
            numDiamonds_ = data ? data->getDiamondsPerBoost() : 0;
            break;
        case kItemXP:
            numXp_ = data ? data->getXPPerBoost() : 0;
            break;
        case kItemCollectible:
            numCollectibles_ = 1;
            break;
        default:
            if (MagicBoost* boost = boostOfItem(item)) magicBoosts_->addObject(boost);
            break;
    }
}

void MagicEgg::pickCollectibles(int roomID, int betMultiplier) {
    CollectionManager* manager = CollectionManager::getInstance();
    for (int n = 0; n < numCollectibles_; ++n) {
        // A draw takes nothing from the stock by itself, so a first pick that is replaced below
        // stays available.
        short c = manager->getRandomCollection(roomID, false);
        // A higher bet draws a common first pick once more, one time in two.
        if (c != CollectionManager::kNone && betMultiplier >= 2 &&
            CollectionConfig::checkCollectibleTier(roomID, c) == 0 && randrange(2) == 1)
            c = manager->getRandomCollection(roomID, false);
        if (c == CollectionManager::kNone) continue;
        // Taken out before the next round of the loop, so a later draw sees the reduced stock.
        manager->decrementCollectible(roomID, c);
        collectibles_->addObject(engine::Integer::create(c));
    }
}
