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

    virtual int getNumCoins() const { return numCoins_; }
    virtual void setNumCoins(int n) { numCoins_ = n; }
    virtual int getNumDiamonds() const { return numDiamonds_; }
    virtual void setNumDiamonds(int n) { numDiamonds_ = n; }
    virtual int getNumEggs() const { return numEggs_; }
    virtual void setNumEggs(int n) { numEggs_ = n; }
    virtual int getNumCollectibleEggs() const { return numCollectibleEggs_; }
    virtual void setNumCollectibleEggs(int n) { numCollectibleEggs_ = n; }
    virtual int getNumRuby() const { return numRuby_; }
    virtual void setNumRuby(int n) { numRuby_ = n; }
    virtual int getNumTrophy() const { return numTrophy_; }
    virtual void setNumTrophy(int n) { numTrophy_ = n; }
    virtual short getRank() const { return rank_; }
    virtual void setRank(short r) { rank_ = r; }
    virtual uint64_t getWinnerID() const { return winnerId_; }
    virtual void setWinnerID(uint64_t id) { winnerId_ = id; }
    virtual const std::string& getWinnerName() const { return winnerName_; }
    // Copies the text; null stores an empty name.
    virtual void setWinnerName(const char* name) { winnerName_ = name ? name : ""; }
    virtual int getBingoLeft() const { return bingoLeft_; }
    virtual void setBingoLeft(int n) { bingoLeft_ = n; }

private:
    BingoWinner() = default;

    int32_t numCoins_ = 0;
    int32_t numDiamonds_ = 0;
    int32_t numEggs_ = 0;
    int32_t numCollectibleEggs_ = 0;
    int32_t numRuby_ = 0;
    int32_t numTrophy_ = 0;
    int16_t rank_ = 0;
    uint64_t winnerId_ = 0;
    std::string winnerName_;
    int32_t bingoLeft_ = 0;
};

// The record of one round as the player saw it: filled by the round while it runs (daub
// experience, what the cards paid out, the player's bingos and everyone's wins, the boosts used)
// and totalled once by the result scene with processResult.
class BingoGameResult : public engine::Object {
public:
    static BingoGameResult* create();
    ~BingoGameResult() override;

    virtual int getNumCoins() const { return numCoins_; }
    virtual void setNumCoins(int n) { numCoins_ = n; }
    virtual int getNumDiamonds() const { return numDiamonds_; }
    virtual void setNumDiamonds(int n) { numDiamonds_ = n; }
    virtual int getNumRuby() const { return numRuby_; }
    virtual void setNumRuby(int n) { numRuby_ = n; }
    virtual int getNumTrophy() const { return numTrophy_; }
    virtual void setNumTrophy(int n) { numTrophy_ = n; }
    virtual int getNumCollectibleEggs() const { return numCollectibleEggs_; }
    virtual void setNumCollectibleEggs(int n) { numCollectibleEggs_ = n; }
    virtual int getNumXP() const { return numXp_; }
    virtual void setNumXP(int n) { numXp_ = n; }
    virtual int getNumScissors() const { return numScissors_; }
    virtual void setNumScissors(int n) { numScissors_ = n; }
    virtual int getNumDoublePayout() const { return numDoublePayout_; }
    virtual void setNumDoublePayout(int n) { numDoublePayout_ = n; }
    virtual int getNumExtendBingo() const { return numExtendBingo_; }
    virtual void setNumExtendBingo(int n) { numExtendBingo_ = n; }
    virtual int getNumExtendPatternBingo() const { return numExtendPatternBingo_; }
    virtual void setNumExtendPatternBingo(int n) { numExtendPatternBingo_ = n; }
    virtual int getNumPatternBingo() const { return numPatternBingo_; }
    virtual void setNumPatternBingo(int n) { numPatternBingo_ = n; }
    virtual int getPatternTrophyRewards() const { return patternTrophyRewards_; }
    virtual void setPatternTrophyRewards(int n) { patternTrophyRewards_ = n; }
    virtual int getNumCard() const { return numCard_; }
    virtual void setNumCard(int n) { numCard_ = n; }
    // The array setters retain the new array and release the old one.
    virtual engine::Array* getMagicEggs() const { return magicEggs_; }
    virtual void setMagicEggs(engine::Array* eggs) { magicEggs_ = eggs; }
    virtual engine::Array* getBingoList() const { return bingoList_; }
    virtual void setBingoList(engine::Array* list) { bingoList_ = list; }
    virtual engine::Array* getWinnerList() const { return winnerList_; }
    virtual void setWinnerList(engine::Array* list) { winnerList_ = list; }
    virtual engine::Array* getCollectionRewards() const { return collectionRewards_; }
    // A new array counts as not claimed yet.
    virtual void setCollectionRewards(engine::Array* rewards) {
        collectionRewards_ = rewards;
        claimedCollectionRewards_ = 0;
    }

    void addCoins(int n) { numCoins_ += n; }
    void addDiamonds(int n) { numDiamonds_ += n; }
    void addRuby(int n) { numRuby_ += n; }
    void addXP(int n) { numXp_ += n; }
    void addScissors(int n) { numScissors_ += n; }
    void addDoublePayout(int n) { numDoublePayout_ += n; }
    void addCollectibleEggs(int n) { numCollectibleEggs_ += n; }
    void addExtendBingo(int n) { numExtendBingo_ += n; }
    void addExtendPatternBingo(int n) { numExtendPatternBingo_ += n; }
    void addPatternBingo(int n) { numPatternBingo_ += n; }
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

    int32_t numCoins_ = 0;
    int32_t numDiamonds_ = 0;
    int32_t numRuby_ = 0;
    int32_t numTrophy_ = 0;
    int32_t numCollectibleEggs_ = 0;
    int32_t numXp_ = 0;
    int32_t numScissors_ = 0;
    int32_t numDoublePayout_ = 0;
    int32_t numExtendBingo_ = 0;
    int32_t numExtendPatternBingo_ = 0;
    int32_t numPatternBingo_ = 0;
    int32_t patternTrophyRewards_ = 0;
    int32_t numCard_ = 0;
    engine::RefPtr<engine::Array> magicEggs_;
    engine::RefPtr<engine::Array> bingoList_;
    engine::RefPtr<engine::Array> winnerList_;
    engine::RefPtr<engine::Array> collectionRewards_;
    unsigned claimedCollectionRewards_ = 0;
};
