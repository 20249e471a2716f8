#pragma once

#include <jansson.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Web/PurchaseWebController.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

namespace engine {
class Array;
class Dictionary;
}  // namespace engine
class AppStoreInterface;
class AppStoreItem;
class PurchasedItem;

// The purchase manager: holds the store bridge, keeps the store's items by SKU once the price
// query answers, takes the outcome of a store purchase and hands a purchase on to the web backend
// for verification, and completes a purchase the store recovers (observing
// "BingoNotification_RecoverPurchase"). It writes each step to the error log. A purchase is
// verified by the backend ("purchasecashitem"); a verified one is reported to the store for
// tracking. The price query asks the store for every cash SKU of the game configuration (the
// purchase table's and "Sku_List"), one query at a time. Main thread.
class PurchaseManager : public engine::Object {
public:
    static constexpr const char* kPriceInitializedNotification = "BingoNotification_PriceInitialized";

    // How a purchase ended without reaching the backend.
    enum PurchaseResult { PurchaseNone = 0, PurchaseCancelled = 1, PurchaseFailed = 2 };

    static PurchaseManager* getInstance();

    // Asks the store for the prices of the configuration's cash SKUs (the purchase table's SKU
    // texts, then "Sku_List", each once) unless a price query is already running.
    void initializePricing();
    bool isPricingQueryRunning() const { return pricingQueryRunning_; }
    // The SKUs a price query asks for (an autoreleased array of engine strings).
    static engine::Array* cashSkus();
    // True when the store's items are known (at least one).
    bool hasInitializedPricing() const;
    // The store item of a SKU, or null.
    AppStoreItem* getStoreItem(const std::string& sku) const;

    // The store's answer to the price query.
    void queryStoreItemsCompleted(engine::Array* items, int32_t error, const char* message);
    // The store's answer to a purchase.
    void purchaseStoreItemCompleted(PurchasedItem* item, bool cancelled, int32_t error, const char* message);
    // The observer of "BingoNotification_RecoverPurchase" (the object is the PurchasedItem).
    void recoverUnfinishedPurchase(engine::Object* item);

    bool getIsPromoSKU(const std::string& sku) const;
    bool getIsFirstTimePromoSKU(const std::string& sku) const;

    AppStoreInterface* getStore() const { return store_.get(); }
    // How the last purchase ended before verification (PurchaseNone while none did).
    PurchaseResult getLastPurchaseResult() const { return lastResult_; }
    // The purchases handed on for verification in this run.
    int getVerificationRequestCount() const { return verificationRequests_; }
    // The purchases the backend accepted in this run.
    int getVerifiedPurchaseCount() const { return verifiedPurchases_; }

    // The codes of a purchase with game currency.
    static constexpr int kVirtualPurchaseOk = 0;
    static constexpr int kVirtualPurchaseCancelled = 1;
    static constexpr int kVirtualPurchaseFailed = 2;
    static constexpr int kVirtualPurchasePending = 3;
    // Buys a product for game currency: the backend ("purchasevirtual") charges its own price and
    // grants its own pack, and the player takes the balances of its reply. The callback, a member
    // function of the target (retained until it is called) taking (code, coins, diamonds, rubies,
    // scissors, spins, const int* boosts (eight counts), data), hears the granted amounts and
    // code 0, or code 2 on failure (also for a refusal such as too few coins). At once: code 2
    // for a missing product id, 3 while a purchase of that product is still pending.
    void makeVirtualPurchase(const char* sku, engine::Object* target, WebHandler callback, void* data);
    bool isVirtualPurchasePending(const std::string& sku) const;

    // The backend's answer to a verification.
    void purchaseVerified(bool ok, json_t* response, PurchasedItem* item, PurchaseWebController::PurchaseInfo* info);

    ~PurchaseManager() override;

private:
    friend struct PurchaseManagerTesting;  // the tests' hooks (Shop/testing/PurchaseManagerTesting.h)
    PurchaseManager();

    struct PendingVirtualPurchase {
        engine::RefPtr<engine::Object> target;
        WebHandler callback;
        void* data = nullptr;
    };
    void virtualPurchaseDone(bool ok, json_t* response, PurchasedItem* item, PurchaseWebController::PurchaseInfo* info);
    static void answerVirtualPurchase(const PendingVirtualPurchase& pending, int code,
                                      const PurchaseWebController::PurchaseInfo* info);

    void endPurchase(PurchaseResult result);
    void sendForVerification(PurchasedItem* item);

    std::unique_ptr<AppStoreInterface> store_;
    engine::RefPtr<engine::Dictionary> storeItems_;
    PurchaseResult lastResult_ = PurchaseNone;
    int verificationRequests_ = 0;
    int verifiedPurchases_ = 0;
    bool pricingQueryRunning_ = false;
    std::map<std::string, PendingVirtualPurchase> virtualPurchases_;
};
