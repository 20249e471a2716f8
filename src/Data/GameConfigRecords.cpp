/*
 * Builds the records of the random-draw tables and fills in the magic egg's. The slot, jackpot and
 * gift factories hand back records with everything at 0, which a reader completes through the
 * setters. The egg's factory takes its twelve values at once and passes them on to initWithInfo.
 */
#include "Data/GameConfigRecords.h"

#include "App/Create.h"

SpinConfig* SpinConfig::create() { return created(new SpinConfig()); }

JackpotConfig* JackpotConfig::create() { return created(new JackpotConfig()); }

GiftConfig* GiftConfig::create() { return created(new GiftConfig()); }

MagicEggData* MagicEggData::create(int coinsPerBoost, int diamondsPerBoost, int xpPerBoost, int coinProp,
                                   int diamondProp, int xpProp, int bombProp, int instantWinProp, int electricProp,
                                   int doublePayoutProp, int freeDaubProp, int collectionProp) {
    auto* egg = created(new MagicEggData());
    egg->initWithInfo(coinsPerBoost, diamondsPerBoost, xpPerBoost, coinProp, diamondProp, xpProp, bombProp,
                      instantWinProp, electricProp, doublePayoutProp, freeDaubProp, collectionProp);
    return egg;
}

// The values go in by position and all twelve are int, so swapped arguments still compile; keep
// this order equal to create's and its caller's. Nothing is range-checked, and the result is true
// for any input.
bool MagicEggData::initWithInfo(int coinsPerBoost, int diamondsPerBoost, int xpPerBoost, int coinProp, int diamondProp,
                                int xpProp, int bombProp, int instantWinProp, int electricProp, int doublePayoutProp,
                                int freeDaubProp, int collectionProp) {
    setCoinsPerBoost(coinsPerBoost);
    setDiamondsPerBoost(diamondsPerBoost);
    setXPPerBoost(xpPerBoost);
    setCoinProp(coinProp);
    setDiamondProp(diamondProp);
    setXPProp(xpProp);
    setBombProp(bombProp);
    setInstantWinProp(instantWinProp);
    setElectricProp(electricProp);
    setDoublePayoutProp(doublePayoutProp);
    setFreeDaubProp(freeDaubProp);
    setCollectionProp(collectionProp);
    return true;
}
