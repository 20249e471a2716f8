#pragma once

#include "Data/GameData.h"
#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

// One player level: the experience that completes it, what reaching it grants, and the most
// cards a player at this level may buy in one round.
class LevelData : public engine::Object {
public:
    static LevelData* create(int maxXP, int coinReward, int diamondReward, int bonusAmountIncrease, int cardLimit);
    // Sets the values and a new empty boost-reward dictionary; true.
    bool initWithInfo(int maxXP, int coinReward, int diamondReward, int bonusAmountIncrease, int cardLimit);
    ~LevelData() override;

    virtual int getMaxXP() const { return maxXP_; }
    virtual void setMaxXP(int value) { maxXP_ = value; }
    virtual int getCoinReward() const { return coinReward_; }
    virtual void setCoinReward(int value) { coinReward_ = value; }
    virtual int getDiamondReward() const { return diamondReward_; }
    virtual void setDiamondReward(int value) { diamondReward_ = value; }
    virtual int getBonusAmountIncrease() const { return bonusAmountIncrease_; }
    virtual void setBonusAmountIncrease(int value) { bonusAmountIncrease_ = value; }
    virtual int getCardLimit() const { return cardLimit_; }
    virtual void setCardLimit(int value) { cardLimit_ = value; }
    // From the decimal text of a boost kind (0 to 7) to an engine integer with the count granted;
    // kinds without a reward are absent.
    virtual engine::Dictionary* getBoostReward() const { return boostReward_; }
    virtual void setBoostReward(engine::Dictionary* reward);

    // Stores the count under the kind's decimal text, replacing an earlier entry.
    void addBoostReward(int kind, int count);

private:
    LevelData() = default;

    int maxXP_ = 0;
    int coinReward_ = 0;
    int diamondReward_ = 0;
    int bonusAmountIncrease_ = 0;
    int cardLimit_ = 0;
    engine::RefPtr<engine::Dictionary> boostReward_;
};

// The level table, "LevelData.xml" (built-in version 2.2): "ListSize" levels, level n's values
// under "Level%d_%s" keys, its boost rewards under "Level%d_boostReward_%d_%s" with the kind's
// index and name. Missing keys read as 0. The lookups create the table on first use.
class LevelsData : public GameData {
public:
    static LevelsData* getInstance();

    const char* getDataFileName() override { return "LevelData.xml"; }
    float getDefaultDataFileVersion() override { return 2.2f; }
    void processData() override;

    static int getNumLevels();
    // The level counted from 1; null outside 1 to the number of levels.
    static LevelData* getLevelData(int level);

    ~LevelsData() override;

private:
    friend class GameData;
    LevelsData() = default;

    engine::RefPtr<engine::Array> levels_;
    int numLevels_ = 0;
};
