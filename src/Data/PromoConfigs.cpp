/*
 * Decides which offers are live by weighing the configured figures against the current player's
 * record and the clock. For the first-purchase and daily-bonus offers the recorded end drives the
 * answer: 0 means no window yet, and a later time is compared with now. Opening a window changes
 * that record, so the next test sees it as open. Sales give way to first-purchase offers, while
 * the boost-pack test only reads.
 */
#include "Data/PromoConfigs.h"

#include <algorithm>

#include "App/Create.h"
#include "App/RandomUtils.h"
#include "App/TimeUtils.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Shop/PurchaseManager.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

int64_t now() { return static_cast<int64_t>(TimeUtils::getCurrTimeInSec()); }

bool pricesArrived() { return PurchaseManager::getInstance()->hasInitializedPricing(); }

// Opens a first-purchase offer's window for the player: its end, not shown yet, this offer the
// last one offered; the player is saved.
void openFirstPromoWindow(_FirstPromoID id, int period) {
    User* user = User::getCurrentUser();
    user->setFirstPromoEndTime(id, saturatedWindowEnd(now(), period));
    user->setFirstPromoShown(id, false);
    // From here on an offer with a lower id fails its test, even if its own window is still open;
    // this offer still passes.
    user->setLastFirstPromoID(id);
    user->saveFile();
}

}  // namespace

int saturatedWindowEnd(int64_t from, int64_t minutes) {
    // Both factors fit 32 bits in every caller, so the 64-bit sum cannot overflow.
    const int64_t end = from + minutes * 60;
    // From 2147483000, 60 minutes end at 2147486600, which is stored as 2147483647.
    return static_cast<int>(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX));
}

// --- Sales ---

bool PromoInfo::Valid() const {
    // A live first-purchase offer takes the place of every sale; asking may open its window.
    GameConfigs* configs = GameConfigs::getInstance();
    // Returning at the first live offer means one call opens at most one window, since opening
    // also answers true.
    if (configs->firstPromo3.Valid()) return false;
    if (configs->firstPromo2.Valid()) return false;
    if (configs->firstPromo1.Valid()) return false;
    const int64_t t = now();
    return discount >= 1 && startTime >= 1 && startTime <= t && t < endTime;
}

// --- First-purchase offers ---

bool FirstPromoType1::Valid() const {
    User* user = User::getCurrentUser();
    const int end = user->getFirstPromoEndTime(promoID);
    if (discount < 1 || period < 1 || level < 1 || promoID < 1) return false;
    if (end == -1 || quantity < 1) return false;
    // Tested before the window opens, so its minutes do not run out while the prices are still
    // missing.
    if (!pricesArrived()) return false;
    if (user->getHasPurchased() || user->getLevel() < level) return false;
    if (promoID < user->getLastFirstPromoID()) return false;
    // Only an end of 0 gets past this line, which is what keeps a closed window from reopening.
    if (end != 0) return now() < end;
    openFirstPromoWindow(promoID, period);
    return true;
}

int64_t FirstPromoType2::drawRepeatGapDays() const {
    if (repeatMaxDay <= repeatMinDay) return repeatMinDay;
    // The 1 makes the maximum reachable: 3 to 5 days give a span of 3, so the draw adds 0, 1 or 2.
    const int64_t span = static_cast<int64_t>(repeatMaxDay) - repeatMinDay + 1;
    return repeatMinDay + static_cast<int64_t>(randrange(static_cast<size_t>(span)));
}

bool FirstPromoType2::Valid() const {
    User* user = User::getCurrentUser();
    const int end = user->getFirstPromoEndTime(promoID);
    if (discount < 1 || period < 1 || level < 1) return false;
    // Without this refusal, -1 would pass below for a window closed long ago and the offer would
    // reopen.
    if (end == -1 || promoID < 1) return false;
    if (user->getHasPurchased() || user->getLevel() < level) return false;
    if (promoID < user->getLastFirstPromoID()) return false;
    // With a gap of 3 to 5 days, a test 4 days after the end reopens the window on a draw of 3 or
    // 4 but not on 5.
    const int64_t gapDays = drawRepeatGapDays();
    const int64_t t = now();
    if (end != 0 && t - end < gapDays * kSecondsPerDay) return t < end;
    openFirstPromoWindow(promoID, period);
    return true;
}

// --- Super daily bonus ---

bool DailyBonusPromo::Valid() const {
    User* user = User::getCurrentUser();
    if (!user->getSuperDailyBonusShowPromo()) return false;
    const int end = user->getDailyBonusPromoEndTime();
    if (discount < 1 || period < 1 || quantity < 1) return false;
    if (!pricesArrived()) return false;
    const int64_t t = now();
    // While the window is open t - end is negative, so this line answers true. With repeatDay 0 a
    // new window opens as soon as the last one ends.
    if (end != 0 && t - end < static_cast<int64_t>(repeatDay) * kSecondsPerDay) return t < end;
    user->setDailyBonusPromoEndTime(saturatedWindowEnd(t, period));
    user->saveFile();
    return true;
}

// --- Cross-promotion ---

bool CrossPromo::valid() const { return enabled && !appID.empty(); }

// --- Boost packs ---

BoostPromoPack* BoostPromoPack::create() { return created(new BoostPromoPack()); }

BoostPromoPacks* BoostPromoPacks::create() {
    auto* packs = created(new BoostPromoPacks());
    packs->setGoldPack(BoostPromoPack::create());
    packs->setSilverPack(BoostPromoPack::create());
    return packs;
}

BoostPromo* BoostPromo::create() {
    auto* promo = created(new BoostPromo());
    promo->setPromosByUserType(engine::Dictionary::create());
    return promo;
}

// Looks at neither the window nor the level, so packs returned here do not mean that the offer is
// live; Valid decides that.
BoostPromoPacks* BoostPromosConfig::getPacksForPlayer() const {
    const std::string pack = User::getCurrentUser()->getBoostPromoPack();
    if (pack.empty() || !promos_) return nullptr;
    auto* promo = dynamic_cast<BoostPromo*>(promos_->objectForKey(static_cast<int64_t>(promoID_)));
    engine::Dictionary* byUserType = promo ? promo->getPromosByUserType() : nullptr;
    if (!byUserType || byUserType->count() == 0) return nullptr;
    return dynamic_cast<BoostPromoPacks*>(byUserType->objectForKey(pack));
}

bool BoostPromosConfig::Valid() const {
    if (!getPacksForPlayer()) return false;
    const int64_t t = now();
    if (promoID_ < 1 || startTime_ < 1 || startTime_ > t || minLevel_ < 1 || endTime_ <= t) return false;
    if (User::getCurrentUser()->getLevel() < minLevel_) return false;
    return promoID_ == kBoostPromo1;
}
