#pragma once

#include <jni.h>

#include <cstdint>
#include <string>

#include "Platform/AppStoreInterface.h"

// The Google Play store through the static methods of the Java class
// com.quenbrix.google.billing.GoogleStore. A price query passes Java the id of its callback in
// the native callback table (0 when the purchase manager takes the answer); a purchase's outcome
// always goes to the purchase manager, and a purchase the Java side recovers (one left unfinished
// at an earlier run) is posted as "BingoNotification_RecoverPurchase". A missing Java class or
// method makes a request do nothing; no answer comes. Main thread.
class GoogleStore : public AppStoreInterface {
public:
    static constexpr const char* kJavaClass = "com/quenbrix/google/billing/GoogleStore";
    static constexpr const char* kRecoverPurchaseNotification = "BingoNotification_RecoverPurchase";

    void queryItems(engine::Array* skus, QueryCallback callback) override;
    void purchaseItem(AppStoreItem* item, PurchaseCallback callback, const char* payload) override;
    void trackPurchaseItem(PurchasedItem* item) override;

    // The two answers of the Java side (the exported natives call these).
    static void queryItemsComplete(JNIEnv* env, jlong callback, jint error, jstring message, jobjectArray details);
    static void purchaseItemComplete(JNIEnv* env, bool recover, bool cancelled, jint error, jstring message,
                                     jstring sku, jint quantity, jstring orderID, jstring receipt, jstring signature,
                                     jstring token, jstring extra);
};

// One Java product-details object (class com.quenbrix.google.billing.GoogleProductDetails): a
// local reference of the calling thread, not owned.
class SKUDetails {
public:
    static constexpr const char* kJavaClass = "com/quenbrix/google/billing/GoogleProductDetails";

    // A new wrapper (the caller deletes it) when the object is a product-details object; null for
    // null, without a JNI environment or class, or for an object of another class.
    static SKUDetails* createSKUDetails(jobject object);

    // The Java method's text; "" when anything is missing.
    std::string getSku() const;
    std::string getType() const;
    std::string getPrice() const;
    std::string getPriceCurrencyCode() const;
    std::string getTitle() const;
    std::string getDescription() const;
    // 0 when anything is missing.
    int64_t getPriceAmountMicros() const;

private:
    SKUDetails(JNIEnv* env, jobject object) : env_(env), object_(object) {}
    std::string text(const char* method) const;

    JNIEnv* env_;
    jobject object_;
};
