#pragma once

// What the HUD bars read from and write to the player's store.
namespace BarStore {

// "NumCoins", "NumDiamonds", "NumRuby" (default 0).
int coins();
int diamonds();
int ruby();
// The player's magic boosts of every kind together (the player's total).
int totalBoosts();
// Set the player's amount (the player's setter: a negative value stores 0), then flush the
// settings store.
void storeCoins(int value);
void storeDiamonds(int value);
void storeRuby(int value);

// "CurrLevel" and "CurrXP" (default 0).
int level();
int xp();
// The experience that completes a level; 0 for a level without a record in the level table.
int maxXP(int level);
// The player's experience rule: the experience and level after adding `amount` (carried over the
// levels it fills, capped at the last level's maximum; a level without a record just adds).
void xpAfterAdd(int amount, int xp, int level, int& outXP, int& outLevel);
// Sets the player's level (with its side effects) and experience, then flushes the settings store.
void storeLevelAndXP(int level, int xp);

}  // namespace BarStore
