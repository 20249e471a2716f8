/*
 * Turns the flat key-value level file into an array of LevelData objects and answers lookups by
 * level number. The base class's start-up load settles the file's content and then calls
 * processData, which builds the array; a server update runs processData again. The static lookups
 * go through getInstance, so the first of them triggers the load. A rebuild drops the table's
 * reference to the old array and its levels.
 */
#include "Data/LevelsData.h"
#include "Data/testing/LevelsDataTesting.h"

#include <string>
#include <string_view>
#include <vector>

#include "App/AppLog.h"
#include "App/Create.h"
#include "Data/GameKinds.h"
#include "engine/Values.h"

namespace {

engine::Singleton<LevelsData> gInstance("LevelsData");

// A "ListSize" beyond any real table (a damaged or hostile file) is cut here rather than
// exhausting memory on empty levels.
const int kMaxLevels = 1000;

// The keys of one level, "Level%d_%s", built in one buffer reused for every key of the table.
class LevelKeys {
public:
    // Must run before the first key of a level. For level 12 it leaves "Level12_" in the buffer
    // and its length, 8, in prefix_.
    void setLevel(int level) {
        key_.assign("Level");
        key_ += std::to_string(level);
        key_ += '_';
        prefix_ = key_.size();
    }
    // Cuts off the previous field and appends the new one. The pointer leads into the shared
    // buffer, so use each key before building another.
    const char* operator()(std::string_view field) {
        key_.resize(prefix_);
        key_ += field;
        return key_.c_str();
    }

private:
    std::string key_;
    size_t prefix_ = 0;
};

}  // namespace

// --- LevelData ---

LevelData* LevelData::create(int maxXP, int coinReward, int diamondReward, int bonusAmountIncrease, int cardLimit) {
    return created(new LevelData(), &LevelData::initWithInfo, maxXP, coinReward, diamondReward, bonusAmountIncrease,
                   cardLimit);
}

bool LevelData::initWithInfo(int maxXP, int coinReward, int diamondReward, int bonusAmountIncrease, int cardLimit) {
    maxXP_ = maxXP;
    coinReward_ = coinReward;
    diamondReward_ = diamondReward;
    bonusAmountIncrease_ = bonusAmountIncrease;
    cardLimit_ = cardLimit;
    setBoostReward(engine::Dictionary::create());
    return true;
}

LevelData::~LevelData() = default;

void LevelData::setBoostReward(engine::Dictionary* reward) { boostReward_ = reward; }

void LevelData::addBoostReward(int kind, int count) {
    if (!boostReward_) setBoostReward(engine::Dictionary::create());
    boostReward_->setObject(engine::Integer::create(count), std::to_string(kind));
}

// --- LevelsData ---

LevelsData* LevelsData::getInstance() { return singleton(gInstance); }

void LevelsDataTesting::purge() { gInstance.destroy(); }

LevelsData::~LevelsData() = default;

void LevelsData::processData() {
    levels_ = nullptr;
    numLevels_ = 0;
    DataStorage* store = getDataFile();
    int count = store ? store->getIntegerForKey("ListSize", 0) : 0;
    // A negative size would become a huge capacity in the unsigned conversion below.
    if (count < 0) count = 0;
    if (count > kMaxLevels) {
        AppLog::warning("LevelsData: ListSize %d cut to %d levels", count, kMaxLevels);
        count = kMaxLevels;
    }
    levels_ = engine::Array::createWithCapacity(unsigned(count));
    const int kinds = kNumMagicBoostKinds;
    // "boostReward_%d_%s" of each kind, the same for every level.
    std::vector<std::string> boostParts;
    boostParts.reserve(kinds);
    // i is array index, key number and boost kind at once, which holds because kMagicBoostKinds
    // lists 0 to 7 in id order. Kind 2 gives "boostReward_2_Egg".
    for (int i = 0; i < kinds; ++i)
        boostParts.push_back("boostReward_" + std::to_string(i) + "_" + kMagicBoostKinds[i].name);
    LevelKeys key;
    for (int n = 1; n <= count; ++n) {
        key.setLevel(n);
        const int maxXP = store->getIntegerForKey(key("maxXP"), 0);
        const int coinReward = store->getIntegerForKey(key("coinReward"), 0);
        const int diamondReward = store->getIntegerForKey(key("diamondReward"), 0);
        const int bonusAmtIncrease = store->getIntegerForKey(key("bonusAmtIncrease"), 0);
        const int cardLimit = store->getIntegerForKey(key("cardLimit"), 0);
        LevelData* level = LevelData::create(maxXP, coinReward, diamondReward, bonusAmtIncrease, cardLimit);
        for (int i = 0; i < kinds; ++i) {
            int reward = store->getIntegerForKey(key(boostParts[static_cast<size_t>(i)]), 0);
            if (reward != 0) level->addBoostReward(i, reward);
        }
        levels_->addObject(level);
    }
    // Set only once the array is filled: until then getLevelData answers null for every level.
    numLevels_ = count;
}

int LevelsData::getNumLevels() { return getInstance()->numLevels_; }

LevelData* LevelsData::getLevelData(int level) {
    LevelsData* table = getInstance();
    // Levels count from 1 and the array from 0: with 50 levels, level 50 reads index 49, while 0
    // and 51 give null.
    if (!table->levels_ || level < 1 || level > table->numLevels_) return nullptr;
    return static_cast<LevelData*>(table->levels_->objectAtIndex(unsigned(level - 1)));
}
