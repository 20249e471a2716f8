#pragma once

#include <cstdint>
#include <string>

#include "Data/User.h"  // _FirstPromoID
#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

// The promotional offers of the game configuration: the regular timed sale, the new-player sale,
// the three first-purchase offers, the super-daily-bonus offer, the boost-pack offer and the
// cross-promotion of the sibling game Tesmir. Each record carries its window and a test of
// whether the offer is live for the player now.
//
// The windows of the first-purchase and super-daily-bonus offers live in the player's record:
// their tests open a window when none is open, writing its end into the player and saving the
// player, so the order in which the tests are asked is part of what they answer. Ends are worked
// out in 64 bits and stored into the player's 32-bit fields saturated, never wrapped. Main thread
// only.

// The boost-pack promotions; only the first is shown by this version of the game.
enum _BoostPromoID : int {
    kBoostPromoNone = 0,
    kBoostPromo1 = 1,
};

// A sale with a time window and its poster: the regular sale (flat "Promo_" keys, type
// "regular") or the new-player sale ("NewUserPromo", type "new_user", starting when the player's
// account was created).
struct PromoInfo {
    static constexpr const char* kRegular = "regular";
    static constexpr const char* kNewUser = "new_user";

    int discount = 0;
    int64_t startTime = 0;
    int64_t endTime = 0;
    int layout = 0;
    std::string poster;
    engine::Point pos1;
    engine::Point pos2;
    engine::Point pos3;
    int purchaseLayout = 0;
    std::string purchaseTitle;
    std::string purchaseImg1;
    std::string purchaseImg2;
    std::string promoType;

    // Asks first-purchase offers 3, 2 and 1 in this order (each may open its window) and is false
    // as soon as one is live; otherwise true when the discount is at least 1 and
    // 1 <= start <= now < end.
    bool Valid() const;
};

// First-purchase offer 1 or 2: a discounted pack of `quantity` for players of `level` and up who
// have never paid, for `period` minutes from the first test that qualifies. Once its window has
// closed the offer never comes back.
struct FirstPromoType1 {
    int discount = 0;
    int period = 0;
    int level = 0;
    int quantity = 0;
    _FirstPromoID promoID = kFirstPromoNone;
    std::string sku;
    std::string discountSku;

    // False unless every figure is at least 1, the store's prices have arrived, the player has
    // not purchased, has reached the level and has not been offered a later offer; and the
    // player's end of this offer is not -1. With a window open: now < end. With none (end 0):
    // opens it (end = now + period minutes, not shown yet, this offer the last offered, player
    // saved) and answers true.
    bool Valid() const;
};

// First-purchase offer 3: like offers 1 and 2 without a price test or a quantity, and it comes
// back: a closed window reopens once a gap of repeatMinDay to repeatMaxDay days (drawn anew on
// every test) has passed since its end.
struct FirstPromoType2 {
    int discount = 0;
    int period = 0;
    int level = 0;
    _FirstPromoID promoID = kFirstPromoNone;
    int repeatMinDay = 0;
    int repeatMaxDay = 0;

    bool Valid() const;
    // The gap in days before a closed window may reopen: repeatMinDay plus a uniform draw of 0 to
    // (repeatMaxDay - repeatMinDay) when the maximum is above the minimum; repeatMinDay alone
    // otherwise (a maximum below the minimum draws nothing).
    int64_t drawRepeatGapDays() const;
};

// The super-daily-bonus offer ("SuperDailyBonusPromo"): a window of `period` minutes that reopens
// `repeatDay` days after the previous one ended, for players the backend lets see it.
class DailyBonusPromo : public engine::Object {
public:
    int discount = 0;
    int period = 0;
    int quantity = 0;
    int repeatDay = 0;
    std::string sku;
    std::string discountSku;

    // False unless the player's super-daily-bonus offer flag is set, discount, period and
    // quantity are at least 1 and the store's prices have arrived. Inside `repeatDay` days after
    // the player's last end: now < end. Otherwise a new window opens (end = now + period
    // minutes, player saved) and the answer is true.
    bool Valid() const;
};

// The cross-promotion of the sibling game ("CrossPromo"): two audiences by level bounds and user
// type, the sibling's package id and store address, and a poster below the image base address.
struct CrossPromo {
    // The player's cross-promotion flag (the backend's "tesmircrosspromo").
    bool enabled = false;
    int popupPercent = 0;
    int maxLevel = 0;
    int level = 0;
    int userType = 2;
    int maxLevel2 = 0;
    int level2 = 0;
    int userType2 = 2;
    std::string appName;
    std::string appID;
    std::string url;
    std::string title;
    std::string posterUrl;
    engine::Point posterPos;

    // Enabled and the sibling's package id is known.
    bool valid() const;
};

// One pack of a boost promotion: special and regular boosts for a discount, with the SKUs of the
// regular and the discounted product and the banner's text.
class BoostPromoPack : public engine::Object {
public:
    // An autoreleased empty pack.
    static BoostPromoPack* create();

    virtual int getSpecialBoostQuantity() const { return specialBoostQuantity_; }
    virtual void setSpecialBoostQuantity(int value) { specialBoostQuantity_ = value; }
    virtual int getRegularBoostQuantity() const { return regularBoostQuantity_; }
    virtual void setRegularBoostQuantity(int value) { regularBoostQuantity_ = value; }
    virtual int getDiscount() const { return discount_; }
    virtual void setDiscount(int value) { discount_ = value; }
    virtual std::string getSKU() const { return sku_; }
    virtual void setSKU(const std::string& value) { sku_ = value; }
    virtual std::string getDiscountSKU() const { return discountSku_; }
    virtual void setDiscountSKU(const std::string& value) { discountSku_ = value; }
    virtual std::string getBannerStr() const { return bannerStr_; }
    virtual void setBannerStr(const std::string& value) { bannerStr_ = value; }

private:
    BoostPromoPack() = default;

    int specialBoostQuantity_ = 0;
    int regularBoostQuantity_ = 0;
    int discount_ = 0;
    std::string sku_;
    std::string discountSku_;
    std::string bannerStr_;
};

// The gold and the silver pack offered to one user type.
class BoostPromoPacks : public engine::Array {
public:
    // An autoreleased pair of new empty packs.
    static BoostPromoPacks* create();

    virtual BoostPromoPack* getGoldPack() const { return goldPack_; }
    virtual void setGoldPack(BoostPromoPack* value) { goldPack_ = value; }
    virtual BoostPromoPack* getSilverPack() const { return silverPack_; }
    virtual void setSilverPack(BoostPromoPack* value) { silverPack_ = value; }

private:
    BoostPromoPacks() = default;

    engine::RefPtr<BoostPromoPack> goldPack_;
    engine::RefPtr<BoostPromoPack> silverPack_;
};

// One boost promotion: its id and, by user type (the text the player's boost-promotion pack name
// matches), the packs offered.
class BoostPromo : public engine::Object {
public:
    // An autoreleased promotion with id 0 and an empty by-user-type dictionary.
    static BoostPromo* create();

    virtual _BoostPromoID getPromoID() const { return promoID_; }
    virtual void setPromoID(_BoostPromoID value) { promoID_ = value; }
    // From the user type to its BoostPromoPacks.
    virtual engine::Dictionary* getPromosByUserType() const { return promosByUserType_; }
    virtual void setPromosByUserType(engine::Dictionary* value) { promosByUserType_ = value; }

private:
    BoostPromo() = default;

    _BoostPromoID promoID_ = kBoostPromoNone;
    engine::RefPtr<engine::Dictionary> promosByUserType_;
};

// The boost-pack offer ("Boost_Promo"): a window, a minimum level, the promotion running now and
// the promotions by id.
class BoostPromosConfig : public engine::Object {
public:
    virtual int64_t getStartTime() const { return startTime_; }
    virtual void setStartTime(int64_t value) { startTime_ = value; }
    virtual int64_t getEndTime() const { return endTime_; }
    virtual void setEndTime(int64_t value) { endTime_ = value; }
    virtual int getMinLevel() const { return minLevel_; }
    virtual void setMinLevel(int value) { minLevel_ = value; }
    virtual _BoostPromoID getPromoID() const { return promoID_; }
    virtual void setPromoID(_BoostPromoID value) { promoID_ = value; }
    // From the integer promotion id to its BoostPromo.
    virtual engine::Dictionary* getPromos() const { return promos_; }
    virtual void setPromos(engine::Dictionary* value) { promos_ = value; }

    // The current promotion's packs for the player's pack name, or null when it has none.
    BoostPromoPacks* getPacksForPlayer() const;

    // True when the player has a pack name that the current promotion holds packs for, the
    // promotion id, the start and the minimum level are at least 1, start <= now < end, the
    // player has reached the minimum level, and the promotion is promotion 1.
    bool Valid() const;

private:
    int64_t startTime_ = 0;
    int64_t endTime_ = 0;
    int minLevel_ = 0;
    _BoostPromoID promoID_ = kBoostPromoNone;
    engine::RefPtr<engine::Dictionary> promos_;
};

// The end of a window of `minutes` from `now`, worked out in 64 bits and brought into the 32 bits
// of the player's fields without wrapping (an absurd period ends at the last 32-bit second).
int saturatedWindowEnd(int64_t now, int64_t minutes);
