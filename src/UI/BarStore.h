#pragma once

// What the HUD bars read from and write to the player's store.
namespace BarStore {

// "NumCoins", "NumDiamonds", "NumRuby" (default 0).
int coins();
int diamonds();
int ruby();
// The player's magic boosts of every kind together.
int totalBoosts();
// Set the player's amount (a negative value stores 0), then flush the settings store.
void storeCoins(int value);
void storeDiamonds(int value);
void storeRuby(int value);

// "CurrLevel" and "CurrXP" (default 0).
int level();
int xp();
// The experience that completes a level; 0 for a level without a record in the level table.
int maxXP(int level);
// The experience and level after adding `amount` (carried over the levels it fills, capped at
// the last level's maximum; a level without a record keeps its level and just adds).
void xpAfterAdd(int amount, int xp, int level, int& outXP, int& outLevel);
// Sets the player's level and experience, then flushes the settings store.
void storeLevelAndXP(int level, int xp);

}  // namespace BarStore
