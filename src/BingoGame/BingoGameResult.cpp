#include "BingoGame/BingoGameResult.h"

#include "Data/RoomsData.h"
#include "Lobby/DailyChallengeInfo.h"

#include "BingoGame/CollectionReward.h"
#include "BingoGame/MagicEgg.h"

BingoWinner* BingoWinner::create(int coins, int diamonds, int eggs, int collectibleEggs, int ruby, int trophy,
                                 short rank, uint64_t winnerID, const char* winnerName, int bingoLeft) {
    auto* winner = new BingoWinner();
    winner->numCoins = coins;
    winner->numDiamonds = diamonds;
    winner->numEggs = eggs;
    winner->numCollectibleEggs = collectibleEggs;
    winner->numRuby = ruby;
    winner->numTrophy = trophy;
    winner->rank = rank;
    winner->winnerID = winnerID;
    winner->setWinnerName(winnerName);
    winner->bingoLeft = bingoLeft;
    winner->autorelease();
    return winner;
}

BingoGameResult::BingoGameResult()
    : magicEggs(engine::Array::create()),
      bingoList(engine::Array::create()),
      winnerList(engine::Array::create()),
      collectionRewards(engine::Array::create()) {}

BingoGameResult::~BingoGameResult() = default;

BingoGameResult* BingoGameResult::create() {
    auto* result = new BingoGameResult();
    result->autorelease();
    return result;
}

void BingoGameResult::addTrophy(int n) {
    numTrophy += n;
    DailyChallengeTask::addTaskToBatch(DailyChallengeTask::WinTrophy, n);
}

void BingoGameResult::addMagicEgg(MagicEgg* egg) {
    if (egg && magicEggs) magicEggs->addObject(egg);
}

void BingoGameResult::addBingo(BingoWinner* winner) {
    if (winner && bingoList) bingoList->addObject(winner);
}

void BingoGameResult::addWinner(BingoWinner* winner) {
    if (winner && winnerList) winnerList->addObject(winner);
}

void BingoGameResult::addCollectionReward(CollectionReward* reward) {
    if (reward && collectionRewards) collectionRewards->addObject(reward);
}

void BingoGameResult::addCollectionRewards(engine::Array* rewards) {
    if (!rewards || !collectionRewards) return;
    for (engine::Object* o : *rewards)
        if (auto* reward = dynamic_cast<CollectionReward*>(o)) collectionRewards->addObject(reward);
}

engine::Array* BingoGameResult::takeUnclaimedCollectionRewards() {
    engine::Array* unclaimed = engine::Array::create();
    if (!collectionRewards) return unclaimed;
    const unsigned count = collectionRewards->count();
    for (unsigned i = claimedCollectionRewards; i < count; ++i)
        unclaimed->addObject(collectionRewards->objectAtIndex(i));
    claimedCollectionRewards = count;
    return unclaimed;
}

void BingoGameResult::consumeMagicBoost(int boostID) {
    if (boostID >= 0 && boostID < MagicBoost::kNumKinds) ++consumedBoosts[boostID];
}

void BingoGameResult::processResult(int roomID) {
    const int multiplier = numDoublePayout < 1 ? 1 : numDoublePayout + 1;
    RoomData* room = RoomsData::getRoomData(roomID);
    const int maxItemsPerEgg = room ? room->getMaxItemsPerEgg() : 0;
    if (bingoList) {
        for (engine::Object* o : *bingoList) {
            auto* bingo = dynamic_cast<BingoWinner*>(o);
            if (!bingo) break;
            numCoins += bingo->getNumCoins() * multiplier;
            numDiamonds += bingo->getNumDiamonds() * multiplier;
            numRuby += bingo->getNumRuby() * multiplier;
            addTrophy(bingo->getNumTrophy());
            numCollectibleEggs += bingo->getNumCollectibleEggs();
            for (int e = 0; e < bingo->getNumEggs(); ++e) addMagicEgg(MagicEgg::create(maxItemsPerEgg));
        }
    }
    if (numExtendPatternBingo >= 1 && patternTrophyRewards >= 1)
        addTrophy(numExtendPatternBingo * patternTrophyRewards);
}
