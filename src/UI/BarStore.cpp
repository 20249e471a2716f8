#include "UI/BarStore.h"

#include <algorithm>
#include <string>

#include "BingoGame/MagicBoost.h"
#include "Data/LevelsData.h"
#include "Data/UserData.h"

namespace {

int stored(const char* key) { return UserData::getInstance()->getIntForKey(key, UserData::kGlobal, 0); }

void storeAndFlush(const char* key, int value) {
    UserData* store = UserData::getInstance();
    store->setIntForKey(key, std::max(0, value));
    store->flush();
}

}  // namespace

namespace BarStore {

int coins() { return stored("NumCoins"); }
int diamonds() { return stored("NumDiamonds"); }
int ruby() { return stored("NumRuby"); }

int totalBoosts() {
    int count = 0;
    const MagicBoostConfigEntry* kinds = MagicBoost::getConfig(count);
    int total = 0;
    for (int i = 0; kinds && i < count; ++i) total += stored((std::string("MagicBoost_") + kinds[i].name).c_str());
    return total;
}

void storeCoins(int value) { storeAndFlush("NumCoins", value); }
void storeDiamonds(int value) { storeAndFlush("NumDiamonds", value); }
void storeRuby(int value) { storeAndFlush("NumRuby", value); }

int level() { return stored("CurrLevel"); }
int xp() { return stored("CurrXP"); }

int maxXP(int level) {
    LevelData* record = LevelsData::getLevelData(level);
    return record ? record->getMaxXP() : 0;
}

void xpAfterAdd(int amount, int xp, int level, int& outXP, int& outLevel) {
    outXP = xp + amount;
    outLevel = level;
    const int levels = LevelsData::getNumLevels();
    while (LevelsData::getLevelData(outLevel)) {
        const int needed = maxXP(outLevel);
        if (outXP < needed) break;
        if (outLevel >= levels) {
            outXP = needed;
            break;
        }
        outXP -= needed;
        ++outLevel;
    }
}

void storeLevelAndXP(int level, int xp) {
    UserData* store = UserData::getInstance();
    store->setIntForKey("CurrLevel", std::max(0, level));
    store->setIntForKey("CurrXP", std::max(0, xp));
    store->flush();
}

}  // namespace BarStore
