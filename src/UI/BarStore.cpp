/*
 * Gives the HUD bars plain functions over the player's data and keeps no state itself. Amounts,
 * level and experience are read directly from global integer keys, while writes and the boost
 * total go through the current User object.
 */
#include "UI/BarStore.h"

#include "Data/LevelsData.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "engine/Values.h"

namespace {

int stored(const char* key) { return UserData::getInstance()->getIntForKey(key, UserData::kGlobal, 0); }

// totalBoosts and the store functions use the result unchecked, so a current user must exist
// before they are called.
User* player() { return User::getCurrentUser(); }

}  // namespace

namespace BarStore {

int coins() { return stored("NumCoins"); }
int diamonds() { return stored("NumDiamonds"); }
int ruby() { return stored("NumRuby"); }

int totalBoosts() { return player()->getTotalBoostCount(); }

void storeCoins(int value) {
    player()->setCoins(value);
    player()->saveFile();
}

void storeDiamonds(int value) {
    player()->setDiamonds(value);
    player()->saveFile();
}

void storeRuby(int value) {
    player()->setRuby(value);
    player()->saveFile();
}

int level() { return stored("CurrLevel"); }
int xp() { return stored("CurrXP"); }

int maxXP(int level) {
    LevelData* record = LevelsData::getLevelData(level);
    return record ? record->getMaxXP() : 0;
}

void xpAfterAdd(int amount, int xp, int level, int& outXP, int& outLevel) {
    User::getXPStatsAfterAdd(amount, xp, level, outXP, outLevel);
}

void storeLevelAndXP(int level, int xp) {
    // Both setters run before the single saveFile, so one flush covers level and experience.
    player()->setLevel(level);
    player()->setXP(xp);
    player()->saveFile();
}

}  // namespace BarStore
