#pragma once

#include <cstdint>
#include <string>

#include "engine/Object.h"

namespace engine {
class Array;
}

// A product of the store with its localised price, made by the store bridge from the store's
// answer to a price query.
class AppStoreItem : public engine::Object {
public:
    // An autoreleased item.
    static AppStoreItem* create(const std::string& sku, const std::string& title, const std::string& priceText,
                                float price, const std::string& currencyCode);

    const std::string& getSKU() const { return sku_; }
    const std::string& getTitle() const { return title_; }
    // The price as the store formats it ("$1.99").
    const std::string& getPriceText() const { return priceText_; }
    // The price in the currency's units.
    float getPrice() const { return price_; }
    const std::string& getCurrencyCode() const { return currencyCode_; }

private:
    AppStoreItem() = default;

    std::string sku_;
    std::string title_;
    std::string priceText_;
    float price_ = 0.0f;
    std::string currencyCode_;
};

// A purchase the store reports, sent to the web backend for verification.
class PurchasedItem : public engine::Object {
public:
    // An autoreleased record.
    static PurchasedItem* create(const std::string& sku, const std::string& orderID, const std::string& extraText,
                                 const std::string& receipt, const std::string& signature, const std::string& token,
                                 bool sandbox, int32_t quantity);

    const std::string& getSKU() const { return sku_; }
    // Sent to the backend as the transaction id.
    const std::string& getOrderID() const { return orderID_; }
    // Handed back to the store for tracking.
    const std::string& getExtraText() const { return extraText_; }
    const std::string& getReceipt() const { return receipt_; }
    const std::string& getSignature() const { return signature_; }
    const std::string& getToken() const { return token_; }
    // A sandbox purchase is not tracked.
    bool isSandbox() const { return sandbox_; }
    int32_t getQuantity() const { return quantity_; }

private:
    PurchasedItem() = default;

    std::string sku_;
    std::string orderID_;
    std::string extraText_;
    std::string receipt_;
    std::string signature_;
    std::string token_;
    bool sandbox_ = false;
    int32_t quantity_ = 0;
};

// The store as the purchase manager sees it, whatever the platform.
class AppStoreInterface {
public:
    // The store's answer to a price query: the items (null when none), the error code (0
    // success) and a message (may be null).
    using QueryCallback = void (*)(engine::Array* items, int32_t error, const char* message);
    // The store's answer to a purchase.
    using PurchaseCallback = void (*)(PurchasedItem* item, bool cancelled, int32_t error, const char* message);

    virtual ~AppStoreInterface() = default;
    // Asks the prices of the SKUs (an array of engine strings). Without a callback the answer
    // goes to the purchase manager.
    virtual void queryItems(engine::Array* skus, QueryCallback callback) = 0;
    // Starts a purchase; the outcome reaches the purchase manager.
    virtual void purchaseItem(AppStoreItem* item, PurchaseCallback callback, const char* payload) = 0;
    // Reports a completed purchase for tracking (sandbox purchases are not tracked).
    virtual void trackPurchaseItem(PurchasedItem* item) = 0;
};
