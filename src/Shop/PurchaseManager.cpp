/*
 * Takes cash purchases from the store to the backend and game-currency purchases to the backend
 * alone. Store purchases and recovered ones meet in sendForVerification, and the answer comes back
 * in purchaseVerified. Game-currency purchases wait in virtualPurchases_ under their SKU until
 * virtualPurchaseDone takes them out and answers the caller. Prices follow their own path:
 * cashSkus gathers the names, the store is asked, and queryStoreItemsCompleted fills storeItems_
 * and then notifies.
 */
#include "Shop/PurchaseManager.h"
#include "Shop/testing/PurchaseManagerTesting.h"

#include <set>
#include <string>
#include <utility>

#include "App/AppLog.h"
#include "App/FileLog.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Platform/AppStoreInterface.h"
#include "Platform/android/GoogleStore.h"
#include "Web/PurchaseWebController.h"
#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/NotificationCenter.h"
#include "engine/Singleton.h"

namespace {

engine::Singleton<PurchaseManager> gPurchaseManager("PurchaseManager");

// A null item gives an empty text, so the failure path can log without checking for one.
const char* skuOf(PurchasedItem* item) { return item ? item->getSKU().c_str() : ""; }

}  // namespace

PurchaseManager* PurchaseManager::getInstance() {
    return gPurchaseManager.getOrMake([] { return new PurchaseManager(); });
}

PurchaseManager::PurchaseManager() : store_(new GoogleStore()) {
    engine::NotificationCenter::getInstance()->addObserver(
        this, static_cast<engine::NotificationHandler>(&PurchaseManager::recoverUnfinishedPurchase),
        GoogleStore::kRecoverPurchaseNotification, nullptr);
}

// Undoes the constructor's addObserver, so no recovery notification is delivered to a destroyed
// manager.
PurchaseManager::~PurchaseManager() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

engine::Array* PurchaseManager::cashSkus() {
    engine::Array* skus = engine::Array::create();
    std::set<std::string> seen;
    auto add = [&](engine::Object* object) {
        auto* sku = dynamic_cast<engine::String*>(object);
        // Objects that are not strings, and empty texts, are dropped. A SKU found both in the
        // table and in the list goes in once, at its first place, because the second insert
        // reports false.
        if (sku && !sku->getString().empty() && seen.insert(sku->getString()).second) skus->addObject(sku);
    };
    GameConfigs* configs = GameConfigs::getInstance();
    // The purchase table's SKU entries ("..._SKU" and "..._SKU_Android"), then the SKU list.
    if (engine::Dictionary* table = configs->getPurchaseData()) {
        for (const engine::DictElement& element : *table) {
            const std::string& key = element.getStrKey();
            // The key's ending decides: "Pack_SKU" and "Pack_SKU_Android" match, "SKU_List" does
            // not. The size checks come first because size() - 3 on a shorter key would wrap round
            // to a huge position and compare would throw.
            const bool isSku = (key.size() >= 3 && key.compare(key.size() - 3, 3, "SKU") == 0) ||
                               (key.size() >= 11 && key.compare(key.size() - 11, 11, "SKU_Android") == 0);
            if (isSku) add(element.getObject());
        }
    }
    if (configs->skuList) {
        for (engine::Object* object : *configs->skuList) add(object);
    }
    return skus;
}

void PurchaseManager::initializePricing() {
    if (pricingQueryRunning_) return;
    engine::Array* skus = cashSkus();
    if (skus->count() == 0) {
        AppLog::warning("PurchaseManager: the configuration names no cash SKU; no prices were asked");
        return;
    }
    // Set before the call, so that a store answering from inside queryItems clears the flag
    // instead of having it set again afterwards.
    pricingQueryRunning_ = true;
    store_->queryItems(skus, nullptr);
}

void PurchaseManagerTesting::setStore(PurchaseManager* manager, std::unique_ptr<AppStoreInterface> store) {
    // The previous store is destroyed here, so a pointer taken earlier from getStore must not be
    // used any more.
    if (store) manager->store_ = std::move(store);
}

bool PurchaseManager::hasInitializedPricing() const { return storeItems_ && storeItems_->count() > 0; }

AppStoreItem* PurchaseManager::getStoreItem(const std::string& sku) const {
    if (!storeItems_) return nullptr;
    return dynamic_cast<AppStoreItem*>(storeItems_->objectForKey(sku));
}

void PurchaseManager::queryStoreItemsCompleted(engine::Array* items, int32_t error, const char* message) {
    // Cleared on failure too; otherwise no later query could start.
    pricingQueryRunning_ = false;
    const int count = items ? static_cast<int>(items->count()) : 0;
    // An error is only logged. Items that came with it are still kept below, while an empty answer
    // leaves the earlier prices as they are and posts nothing.
    if (!items || error != 0)
        FileLog::log("QueryItem error. items:%d, error(%ld): %s", count, static_cast<long>(error),
                     message ? message : "");
    if (count == 0) return;
    FileLog::log("QueryItem end. items:%d", count);
    // Made once and then added to: a later answer replaces the items of the SKUs it names and
    // keeps the others.
    if (!storeItems_) storeItems_ = engine::RefPtr<engine::Dictionary>(engine::Dictionary::create());
    for (engine::Object* object : *items) {
        if (auto* item = dynamic_cast<AppStoreItem*>(object)) storeItems_->setObject(item, item->getSKU());
    }
    // Posted after the items are stored, so an observer can call getStoreItem straight away.
    engine::NotificationCenter::getInstance()->postNotification(kPriceInitializedNotification);
}

void PurchaseManager::purchaseStoreItemCompleted(PurchasedItem* item, bool cancelled, int32_t error,
                                                 const char* message) {
    if (!item || error != 0 || cancelled) {
        // Cancelling wins over an error: cancelled with error 5 ends as PurchaseCancelled, not
        // PurchaseFailed.
        if (cancelled) {
            FileLog::log("Purchase %s canceled by user", skuOf(item));
            endPurchase(PurchaseCancelled);
        } else {
            FileLog::log("Purchase %s, error(%ld): %s", skuOf(item), static_cast<long>(error), message ? message : "");
            endPurchase(PurchaseFailed);
        }
        return;
    }
    FileLog::log("Purchase %s continue", skuOf(item));
    sendForVerification(item);
}

void PurchaseManager::recoverUnfinishedPurchase(engine::Object* object) {
    auto* item = dynamic_cast<PurchasedItem*>(object);
    if (!item) return;
    FileLog::log("Purchase %s recover", skuOf(item));
    sendForVerification(item);
}

bool PurchaseManager::getIsPromoSKU(const std::string& sku) const { return sku.find("promo") != std::string::npos; }

bool PurchaseManager::getIsFirstTimePromoSKU(const std::string& sku) const {
    // Such a SKU also contains "promo", so getIsPromoSKU is true for it as well; test for this
    // narrower case first when telling them apart. Both searches are case-sensitive.
    return sku.find("firstpromo") != std::string::npos;
}

void PurchaseManager::endPurchase(PurchaseResult result) { lastResult_ = result; }

void PurchaseManager::sendForVerification(PurchasedItem* item) {
    ++verificationRequests_;
    PurchaseWebController::PurchaseCashItem(User::getCurrentUser()->getID(), item, this,
                                            &PurchaseManager::purchaseVerified);
}

void PurchaseManager::purchaseVerified(bool ok, json_t*, PurchasedItem* item, PurchaseWebController::PurchaseInfo*) {
    // The shop grants what the backend answered; the store hears of the purchase only once the
    // backend has accepted it.
    if (!item) return;
    if (!ok) {
        FileLog::log("Purchase %s not verified", skuOf(item));
        return;
    }
    FileLog::log("Purchase %s verified", skuOf(item));
    ++verifiedPurchases_;
    store_->trackPurchaseItem(item);
}

bool PurchaseManager::isVirtualPurchasePending(const std::string& sku) const {
    return virtualPurchases_.count(sku) != 0;
}

void PurchaseManager::makeVirtualPurchase(const char* sku, engine::Object* target, WebHandler callback, void* data) {
    PendingVirtualPurchase pending;
    pending.target = target;
    pending.callback = callback;
    pending.data = data;
    // Both early answers are given before anything is entered in the map, so a purchase already
    // pending for the SKU keeps its own target and callback.
    if (!sku || !*sku) {
        answerVirtualPurchase(pending, kVirtualPurchaseFailed, nullptr);
        return;
    }
    if (isVirtualPurchasePending(sku)) {
        answerVirtualPurchase(pending, kVirtualPurchasePending, nullptr);
        return;
    }
    FileLog::log("Purchase %s with game currency", sku);
    // Entered before the request goes out, because virtualPurchaseDone ignores an answer whose SKU
    // has no entry.
    virtualPurchases_.emplace(sku, std::move(pending));
    PurchaseWebController::PurchaseVirtual(User::getCurrentUser()->getID(), sku, this,
                                           &PurchaseManager::virtualPurchaseDone);
}

void PurchaseManager::virtualPurchaseDone(bool ok, json_t* response, PurchasedItem* item,
                                          PurchaseWebController::PurchaseInfo* info) {
    if (!item) return;
    auto found = virtualPurchases_.find(item->getSKU());
    if (found == virtualPurchases_.end()) return;
    // Taken out of the map before the callback runs, so the callback may buy the same product
    // again without getting code 3. The local copy keeps the target retained until the call is
    // over.
    const PendingVirtualPurchase pending = std::move(found->second);
    virtualPurchases_.erase(found);
    if (!ok || !info) {
        FileLog::log("Purchase %s with game currency refused", skuOf(item));
        answerVirtualPurchase(pending, kVirtualPurchaseFailed, nullptr);
        return;
    }
    // The backend's balances after the purchase; without them, what it says it charged and gave.
    User* user = User::getCurrentUser();
    json_t* gamedata = json_is_object(response) ? json_object_get(response, "gamedata") : nullptr;
    // The amounts are added only when the reply has no "gamedata" at all. If it is there but
    // overwriteGameData returns false, nothing is added. With coin 1000 and cost 200 the player
    // gains 800 coins; with coin 0 and cost 500 he loses 500.
    if (!user->overwriteGameData(gamedata, "purchasevirtual") && !gamedata) {
        user->incrementCoins(info->coin - info->cost);
        user->incrementDiamonds(info->diamond);
        user->incrementRuby(info->ruby - info->rubyCost);
        user->incrementScissors(info->scissor);
        user->incrementSpinLeft(info->spin);
        for (int kind = 0; kind < PurchaseWebController::PurchaseInfo::kNumBoosts; ++kind)
            user->incrementBoostCount(static_cast<_MagicBoostID>(kind), info->boosts[kind]);
        user->saveFile();
    }
    FileLog::log("Purchase %s with game currency done", skuOf(item));
    answerVirtualPurchase(pending, kVirtualPurchaseOk, info);
}

void PurchaseManager::answerVirtualPurchase(const PendingVirtualPurchase& pending, int code,
                                            const PurchaseWebController::PurchaseInfo* info) {
    // Stays all zeros without info, so a failure still hands over a full array. It lives on the
    // stack: a callback that needs the counts later must copy them.
    int boosts[PurchaseWebController::PurchaseInfo::kNumBoosts] = {};
    if (info)
        for (int kind = 0; kind < PurchaseWebController::PurchaseInfo::kNumBoosts; ++kind)
            boosts[kind] = info->boosts[kind];
    // The listed types spell out the callback's parameters, so they must change together with
    // every callback passed to makeVirtualPurchase.
    pending.callback.call<int, int, int, int, int, int, const int*, void*>(
        pending.target, code, info ? info->coin : 0, info ? info->diamond : 0, info ? info->ruby : 0,
        info ? info->scissor : 0, info ? info->spin : 0, boosts, pending.data);
}
