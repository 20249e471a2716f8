#pragma once

#include "Data/GameKinds.h"
#include "engine/Object.h"

// The random-draw tables of the game configuration: the prize wheel's slots and jackpots, the
// gift lists and the magic egg. Every entry carries a weight; the features draw among the
// entries in proportion to the weights. The codes are plain ints underneath, as the server's file
// may carry any number.

// The item of a prize-wheel slot.
enum _SpinItemID : int {
    kSpinItemNone = 0,
    kSpinItemDiamond = 1,
    kSpinItemCoin = 2,
    kSpinItemRandomBoost = 3,
    kSpinItemRuby = 4,
    kSpinItemXP = 5,
    kSpinItemScissors = 6,
    kSpinItemCollectible = 7,
    kSpinItemGoldApple = 8,
    kSpinItemJackpotDiamond = 9,
    kSpinItemJackpotCoin = 10,
    kSpinItemJackpotRuby = 11,
};

// What a jackpot of the prize wheel pays.
enum _JackpotRewardID : int {
    kJackpotRewardNone = 0,
    kJackpotRewardDiamond = 1,
    kJackpotRewardCoin = 2,
    kJackpotRewardRuby = 3,
};

// The order code of the Facebook re-invitation list.
enum _FbReinviteOrder : int {
    kFbReinviteOrderDefault = 0,
};

// One slot of the prize wheel: its item, how many of it, and its weight.
class SpinConfig : public engine::Object {
public:
    // An autoreleased slot with everything 0.
    static SpinConfig* create();

    virtual _SpinItemID getSpinItem() const { return spinItem_; }
    virtual void setSpinItem(_SpinItemID value) { spinItem_ = value; }
    virtual int getItemAmount() const { return itemAmount_; }
    virtual void setItemAmount(int value) { itemAmount_ = value; }
    virtual int getItemProp() const { return itemProp_; }
    virtual void setItemProp(int value) { itemProp_ = value; }

private:
    SpinConfig() = default;

    _SpinItemID spinItem_ = kSpinItemNone;
    int itemAmount_ = 0;
    int itemProp_ = 0;
};

// One jackpot of the prize wheel.
class JackpotConfig : public engine::Object {
public:
    static JackpotConfig* create();

    virtual _JackpotRewardID getRewardType() const { return rewardType_; }
    virtual void setRewardType(_JackpotRewardID value) { rewardType_ = value; }
    virtual int getJackpotAmount() const { return jackpotAmount_; }
    virtual void setJackpotAmount(int value) { jackpotAmount_ = value; }
    virtual int getJackpotProp() const { return jackpotProp_; }
    virtual void setJackpotProp(int value) { jackpotProp_ = value; }

private:
    JackpotConfig() = default;

    _JackpotRewardID rewardType_ = kJackpotRewardNone;
    int jackpotAmount_ = 0;
    int jackpotProp_ = 0;
};

// One gift a friend can send: the reward kind (1 to 16), the amount and the weight (both at
// least 1 in a list read from the configuration).
class GiftConfig : public engine::Object {
public:
    static GiftConfig* create();

    virtual _RewardType getGiftItem() const { return giftItem_; }
    virtual void setGiftItem(_RewardType value) { giftItem_ = value; }
    virtual int getGiftAmount() const { return giftAmount_; }
    virtual void setGiftAmount(int value) { giftAmount_ = value; }
    virtual int getGiftProp() const { return giftProp_; }
    virtual void setGiftProp(int value) { giftProp_ = value; }

private:
    GiftConfig() = default;

    _RewardType giftItem_ = _RewardType(0);
    int giftAmount_ = 0;
    int giftProp_ = 0;
};

// The magic egg: what an egg item of coins, diamonds or experience grants, and the weights of
// the items an egg can hold.
class MagicEggData : public engine::Object {
public:
    // The twelve values in the order of the getters; autoreleased.
    static MagicEggData* create(int coinsPerBoost, int diamondsPerBoost, int xpPerBoost, int coinProp, int diamondProp,
                                int xpProp, int bombProp, int instantWinProp, int electricProp, int doublePayoutProp,
                                int freeDaubProp, int collectionProp);
    // Sets the twelve values in that order; true.
    bool initWithInfo(int coinsPerBoost, int diamondsPerBoost, int xpPerBoost, int coinProp, int diamondProp,
                      int xpProp, int bombProp, int instantWinProp, int electricProp, int doublePayoutProp,
                      int freeDaubProp, int collectionProp);

    virtual int getCoinsPerBoost() const { return coinsPerBoost_; }
    virtual void setCoinsPerBoost(int value) { coinsPerBoost_ = value; }
    virtual int getDiamondsPerBoost() const { return diamondsPerBoost_; }
    virtual void setDiamondsPerBoost(int value) { diamondsPerBoost_ = value; }
    virtual int getXPPerBoost() const { return xpPerBoost_; }
    virtual void setXPPerBoost(int value) { xpPerBoost_ = value; }
    virtual int getCoinProp() const { return coinProp_; }
    virtual void setCoinProp(int value) { coinProp_ = value; }
    virtual int getDiamondProp() const { return diamondProp_; }
    virtual void setDiamondProp(int value) { diamondProp_ = value; }
    virtual int getXPProp() const { return xpProp_; }
    virtual void setXPProp(int value) { xpProp_ = value; }
    virtual int getBombProp() const { return bombProp_; }
    virtual void setBombProp(int value) { bombProp_ = value; }
    virtual int getInstantWinProp() const { return instantWinProp_; }
    virtual void setInstantWinProp(int value) { instantWinProp_ = value; }
    virtual int getElectricProp() const { return electricProp_; }
    virtual void setElectricProp(int value) { electricProp_ = value; }
    virtual int getDoublePayoutProp() const { return doublePayoutProp_; }
    virtual void setDoublePayoutProp(int value) { doublePayoutProp_ = value; }
    virtual int getFreeDaubProp() const { return freeDaubProp_; }
    virtual void setFreeDaubProp(int value) { freeDaubProp_ = value; }
    virtual int getCollectionProp() const { return collectionProp_; }
    virtual void setCollectionProp(int value) { collectionProp_ = value; }

private:
    MagicEggData() = default;

    int coinsPerBoost_ = 0;
    int diamondsPerBoost_ = 0;
    int xpPerBoost_ = 0;
    int coinProp_ = 0;
    int diamondProp_ = 0;
    int xpProp_ = 0;
    int bombProp_ = 0;
    int instantWinProp_ = 0;
    int electricProp_ = 0;
    int doublePayoutProp_ = 0;
    int freeDaubProp_ = 0;
    int collectionProp_ = 0;
};
