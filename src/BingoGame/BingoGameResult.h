#pragma once

#include <cstdint>
#include <string>

#include "engine/Array.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

#include "BingoGame/MagicBoost.h"

class CollectionReward;
class MagicEgg;

// One bingo of a round: the player's own (bingos left 0) or another player's, as the server
// announced it.
class BingoWinner : public engine::Object {
public:
    static BingoWinner* create(int coins, int diamonds, int eggs, int collectibleEggs, int ruby, int trophy, short rank,
                               uint64_t winnerID, const char* winnerName, int bingoLeft);

    virtual int getNumCoins() const { return numCoins; }
    virtual void setNumCoins(int n) { numCoins = n; }
    virtual int getNumDiamonds() const { return numDiamonds; }
    virtual void setNumDiamonds(int n) { numDiamonds = n; }
    virtual int getNumEggs() const { return numEggs; }
    virtual void setNumEggs(int n) { numEggs = n; }
    virtual int getNumCollectibleEggs() const { return numCollectibleEggs; }
    virtual void setNumCollectibleEggs(int n) { numCollectibleEggs = n; }
    virtual int getNumRuby() const { return numRuby; }
    virtual void setNumRuby(int n) { numRuby = n; }
    virtual int getNumTrophy() const { return numTrophy; }
    virtual void setNumTrophy(int n) { numTrophy = n; }
    virtual short getRank() const { return rank; }
    virtual void setRank(short r) { rank = r; }
    virtual uint64_t getWinnerID() const { return winnerID; }
    virtual void setWinnerID(uint64_t id) { winnerID = id; }
    virtual const std::string& getWinnerName() const { return winnerName; }
    // Copies the text; null stores an empty name.
    virtual void setWinnerName(const char* name) { winnerName = name ? name : ""; }
    virtual int getBingoLeft() const { return bingoLeft; }
    virtual void setBingoLeft(int n) { bingoLeft = n; }

private:
    BingoWinner() = default;

    int32_t numCoins = 0;
    int32_t numDiamonds = 0;
    int32_t numEggs = 0;
    int32_t numCollectibleEggs = 0;
    int32_t numRuby = 0;
    int32_t numTrophy = 0;
    int16_t rank = 0;
    uint64_t winnerID = 0;
    std::string winnerName;
    int32_t bingoLeft = 0;
};

// The record of one round as the player saw it: filled by the round while it runs (daub
// experience, what the cards paid out, the player's bingos and everyone's wins, the boosts used)
// and totalled once by the result scene with processResult.
class BingoGameResult : public engine::Object {
public:
    static BingoGameResult* create();
    ~BingoGameResult() override;

    virtual int getNumCoins() const { return numCoins; }
    virtual void setNumCoins(int n) { numCoins = n; }
    virtual int getNumDiamonds() const { return numDiamonds; }
    virtual void setNumDiamonds(int n) { numDiamonds = n; }
    virtual int getNumRuby() const { return numRuby; }
    virtual void setNumRuby(int n) { numRuby = n; }
    virtual int getNumTrophy() const { return numTrophy; }
    virtual void setNumTrophy(int n) { numTrophy = n; }
    virtual int getNumCollectibleEggs() const { return numCollectibleEggs; }
    virtual void setNumCollectibleEggs(int n) { numCollectibleEggs = n; }
    virtual int getNumXP() const { return numXP; }
    virtual void setNumXP(int n) { numXP = n; }
    virtual int getNumScissors() const { return numScissors; }
    virtual void setNumScissors(int n) { numScissors = n; }
    virtual int getNumDoublePayout() const { return numDoublePayout; }
    virtual void setNumDoublePayout(int n) { numDoublePayout = n; }
    virtual int getNumExtendBingo() const { return numExtendBingo; }
    virtual void setNumExtendBingo(int n) { numExtendBingo = n; }
    virtual int getNumExtendPatternBingo() const { return numExtendPatternBingo; }
    virtual void setNumExtendPatternBingo(int n) { numExtendPatternBingo = n; }
    virtual int getNumPatternBingo() const { return numPatternBingo; }
    virtual void setNumPatternBingo(int n) { numPatternBingo = n; }
    virtual int getPatternTrophyRewards() const { return patternTrophyRewards; }
    virtual void setPatternTrophyRewards(int n) { patternTrophyRewards = n; }
    virtual int getNumCard() const { return numCard; }
    virtual void setNumCard(int n) { numCard = n; }
    // The array setters retain the new array and release the old one.
    virtual engine::Array* getMagicEggs() const { return magicEggs; }
    virtual void setMagicEggs(engine::Array* eggs) { magicEggs = eggs; }
    virtual engine::Array* getBingoList() const { return bingoList; }
    virtual void setBingoList(engine::Array* list) { bingoList = list; }
    virtual engine::Array* getWinnerList() const { return winnerList; }
    virtual void setWinnerList(engine::Array* list) { winnerList = list; }
    virtual engine::Array* getCollectionRewards() const { return collectionRewards; }
    // A new array counts as not claimed yet.
    virtual void setCollectionRewards(engine::Array* rewards) {
        collectionRewards = rewards;
        claimedCollectionRewards = 0;
    }

    void addCoins(int n) { numCoins += n; }
    void addDiamonds(int n) { numDiamonds += n; }
    void addRuby(int n) { numRuby += n; }
    void addXP(int n) { numXP += n; }
    void addScissors(int n) { numScissors += n; }
    void addDoublePayout(int n) { numDoublePayout += n; }
    void addCollectibleEggs(int n) { numCollectibleEggs += n; }
    void addExtendBingo(int n) { numExtendBingo += n; }
    void addExtendPatternBingo(int n) { numExtendPatternBingo += n; }
    void addPatternBingo(int n) { numPatternBingo += n; }
    // Adds the trophies and reports them as progress of the "Win Trophy!" task (a 0 too).
    void addTrophy(int n);
    // A null egg is ignored.
    void addMagicEgg(MagicEgg* egg);
    void addBingo(BingoWinner* winner);
    void addWinner(BingoWinner* winner);
    void addCollectionReward(CollectionReward* reward);
    // Every reward of the array; a null array is ignored.
    void addCollectionRewards(engine::Array* rewards);
    // The collection rewards appended since the previous call (a new array, empty when none), now
    // counted as claimed: each egg claim carries only these, so rewards already claimed by an
    // earlier opening are not claimed again. getCollectionRewards keeps listing them all.
    engine::Array* takeUnclaimedCollectionRewards();
    // One more use of a tube boost of kinds 0 to 7; other ids (the scissors) are not counted.
    void consumeMagicBoost(int boostID);

    // Totals the round once (the result scene calls it after sending the reward claim): the
    // player's bingos pay their coins, diamonds and rubies times the payout multiplier (1 without
    // double-payout boosts, their count + 1 with), their trophies and collectible eggs as paid, and
    // one new egg per egg won (for the room's items per egg); special patterns made during the
    // extra balls pay the round's pattern trophies. A second call adds everything again.
    void processResult(int roomID);

    // Boosts used from the tube this round, by kind 0 to 7 (read directly by the result scene).
    int32_t consumedBoosts[MagicBoost::kNumKinds] = {0, 0, 0, 0, 0, 0, 0, 0};

private:
    BingoGameResult();

    int32_t numCoins = 0;
    int32_t numDiamonds = 0;
    int32_t numRuby = 0;
    int32_t numTrophy = 0;
    int32_t numCollectibleEggs = 0;
    int32_t numXP = 0;
    int32_t numScissors = 0;
    int32_t numDoublePayout = 0;
    int32_t numExtendBingo = 0;
    int32_t numExtendPatternBingo = 0;
    int32_t numPatternBingo = 0;
    int32_t patternTrophyRewards = 0;
    int32_t numCard = 0;
    engine::RefPtr<engine::Array> magicEggs;
    engine::RefPtr<engine::Array> bingoList;
    engine::RefPtr<engine::Array> winnerList;
    engine::RefPtr<engine::Array> collectionRewards;
    unsigned claimedCollectionRewards = 0;
};
