#include "Data/GameConfigRecords.h"

SpinConfig* SpinConfig::create() {
    auto* record = new SpinConfig();
    record->autorelease();
    return record;
}

JackpotConfig* JackpotConfig::create() {
    auto* record = new JackpotConfig();
    record->autorelease();
    return record;
}

GiftConfig* GiftConfig::create() {
    auto* record = new GiftConfig();
    record->autorelease();
    return record;
}

MagicEggData* MagicEggData::create(int coinsPerBoost, int diamondsPerBoost, int xpPerBoost, int coinProp,
                                   int diamondProp, int xpProp, int bombProp, int instantWinProp, int electricProp,
                                   int doublePayoutProp, int freeDaubProp, int collectionProp) {
    auto* egg = new MagicEggData();
    egg->initWithInfo(coinsPerBoost, diamondsPerBoost, xpPerBoost, coinProp, diamondProp, xpProp, bombProp,
                      instantWinProp, electricProp, doublePayoutProp, freeDaubProp, collectionProp);
    egg->autorelease();
    return egg;
}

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
