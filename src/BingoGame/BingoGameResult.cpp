/*
 * Gathers what a round earned and turns it into totals. The add methods file bingos, winners, eggs
 * and collection rewards in lists; processResult then walks the bingos and adds their prizes up,
 * with the payout multiplier applied to some of them. It adds to the running totals and leaves the
 * bingo list as it was, so it must run once per result. Trophies go through addTrophy, which also
 * reports them to the daily challenge.
 */
#include "BingoGame/BingoGameResult.h"

#include "App/Create.h"
#include "Data/RoomsData.h"
#include "Lobby/DailyChallengeInfo.h"

#include "BingoGame/CollectionReward.h"
#include "BingoGame/MagicEgg.h"

BingoWinner* BingoWinner::create(int coins, int diamonds, int eggs, int collectibleEggs, int ruby, int trophy,
                                 short rank, uint64_t winnerID, const char* winnerName, int bingoLeft) {
    auto* winner = created(new BingoWinner());
    winner->numCoins_ = coins;
    winner->numDiamonds_ = diamonds;
    winner->numEggs_ = eggs;
    winner->numCollectibleEggs_ = collectibleEggs;
    winner->numRuby_ = ruby;
    winner->numTrophy_ = trophy;
    winner->rank_ = rank;
    winner->winnerId_ = winnerID;
    winner->setWinnerName(winnerName);
    winner->bingoLeft_ = bingoLeft;
    return winner;
}

BingoGameResult::BingoGameResult()
    : magicEggs_(engine::Array::create()),
      bingoList_(engine::Array::create()),
      winnerList_(engine::Array::create()),
      collectionRewards_(engine::Array::create()) {}

BingoGameResult::~BingoGameResult() = default;

BingoGameResult* BingoGameResult::create() { return created(new BingoGameResult()); }

void BingoGameResult::addTrophy(int n) {
    numTrophy_ += n;
    DailyChallengeTask::addTaskToBatch(DailyChallengeTask::WinTrophy, n);
}

void BingoGameResult::addMagicEgg(MagicEgg* egg) {
    if (egg && magicEggs_) magicEggs_->addObject(egg);
}

void BingoGameResult::addBingo(BingoWinner* winner) {
    if (winner && bingoList_) bingoList_->addObject(winner);
}

void BingoGameResult::addWinner(BingoWinner* winner) {
    if (winner && winnerList_) winnerList_->addObject(winner);
}

void BingoGameResult::addCollectionReward(CollectionReward* reward) {
    if (reward && collectionRewards_) collectionRewards_->addObject(reward);
}

void BingoGameResult::addCollectionRewards(engine::Array* rewards) {
    if (!rewards || !collectionRewards_) return;
    for (engine::Object* o : *rewards)
        if (auto* reward = dynamic_cast<CollectionReward*>(o)) collectionRewards_->addObject(reward);
}

engine::Array* BingoGameResult::takeUnclaimedCollectionRewards() {
    engine::Array* unclaimed = engine::Array::create();
    if (!collectionRewards_) return unclaimed;
    const unsigned count = collectionRewards_->count();
    // The claimed count marks how many rewards were handed out, while the list keeps them all.
    // With 3 rewards the first call returns all 3; after 2 more are added, the next returns
    // entries 3 and 4. New rewards must therefore go at the end.
    for (unsigned i = claimedCollectionRewards_; i < count; ++i)
        unclaimed->addObject(collectionRewards_->objectAtIndex(i));
    claimedCollectionRewards_ = count;
    return unclaimed;
}

void BingoGameResult::consumeMagicBoost(int boostID) {
    // Ids outside the counter array are ignored.
    if (boostID >= 0 && boostID < MagicBoost::kNumKinds) ++consumedBoosts[boostID];
}

void BingoGameResult::processResult(int roomID) {
    // Double payouts add up instead of doubling each other: 0 gives x1, 1 gives x2 and 2 gives x3,
    // so 100 coins with two of them become 300.
    const int multiplier = numDoublePayout_ < 1 ? 1 : numDoublePayout_ + 1;
    RoomData* room = RoomsData::getRoomData(roomID);
    const int maxItemsPerEgg = room ? room->getMaxItemsPerEgg() : 0;
    if (bingoList_) {
        for (engine::Object* o : *bingoList_) {
            auto* bingo = dynamic_cast<BingoWinner*>(o);
            if (!bingo) break;
            numCoins_ += bingo->getNumCoins() * multiplier;
            numDiamonds_ += bingo->getNumDiamonds() * multiplier;
            numRuby_ += bingo->getNumRuby() * multiplier;
            // Trophies and both kinds of eggs are taken without the multiplier.
            addTrophy(bingo->getNumTrophy());
            numCollectibleEggs_ += bingo->getNumCollectibleEggs();
            for (int e = 0; e < bingo->getNumEggs(); ++e) addMagicEgg(MagicEgg::create(maxItemsPerEgg));
        }
    }
    // Paid on top of the bingos' own trophies and not multiplied: a count of 2 at 5 trophies each
    // adds 10.
    if (numExtendPatternBingo_ >= 1 && patternTrophyRewards_ >= 1)
        addTrophy(numExtendPatternBingo_ * patternTrophyRewards_);
}
