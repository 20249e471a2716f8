/*
 * Sends price queries, purchases and purchase tracking to Java, and turns the answers into engine
 * objects for a waiting callback, the purchase manager or a notification. A query's callback waits
 * in the native callback table under an id that Java hands back, and taking the entry out is what
 * lets it be called. Product details are read from Java objects through short-lived wrappers while
 * the answer is being handled, so nothing of them is kept afterwards.
 */
#include "Platform/android/GoogleStore.h"

#include <memory>
#include <vector>

#include "Platform/android/JavaCall.h"
#include "Platform/android/NativeCallbacks.h"
#include "Shop/PurchaseManager.h"
#include "engine/Array.h"
#include "engine/NotificationCenter.h"
#include "engine/Values.h"

using engine::JniBridge;

namespace {

// What the callback table holds for one waiting query. Adding and taking must both use this type.
struct QueryRecord {
    AppStoreInterface::QueryCallback callback = nullptr;
};

}  // namespace

void GoogleStore::queryItems(engine::Array* skus, QueryCallback callback) {
    JavaCall call(kJavaClass, "queryItems", "(J[Ljava/lang/String;)V");
    // Leaves before a callback is registered, since an entry made now would wait for an answer
    // that cannot come.
    if (!call) return;
    std::vector<std::string> texts;
    if (skus) {
        for (engine::Object* object : *skus)
            if (auto* sku = dynamic_cast<engine::String*>(object)) texts.push_back(sku->getString());
    }
    // With no usable SKU, Java receives null rather than an empty array. Objects in the list that
    // are not strings were skipped above.
    jobjectArray array = texts.empty() ? nullptr : call.strings(texts);
    jlong id = callback ? NativeCallbacks::add(QueryRecord{callback}) : 0;
    // Java threw, so the entry is taken back out and discarded without calling it. With id 0
    // nothing was registered and there is nothing to undo.
    if (!call.callVoid({jarg(id), jarg(array)}) && id != 0) {
        QueryRecord dropped;
        NativeCallbacks::take(id, dropped);  // no answer will come
    }
}

void GoogleStore::purchaseItem(AppStoreItem* item, PurchaseCallback callback, const char* payload) {
    (void)callback;  // the outcome always goes to the purchase manager
    // This failure is reported at once, before purchaseItem returns, with error -1 and no
    // purchased item.
    if (!item) {
        PurchaseManager::getInstance()->purchaseStoreItemCompleted(nullptr, false, -1, "invalid item");
        return;
    }
    JavaCall call(kJavaClass, "purchaseItem", "(Ljava/lang/String;Ljava/lang/String;)V");
    // A null payload reaches Java as null, because str() makes no string for it.
    if (call) call.callVoid({jarg(call.str(item->getSKU())), jarg(call.str(payload))});
}

void GoogleStore::trackPurchaseItem(PurchasedItem* item) {
    // Sandbox purchases are not reported to the Java side.
    if (!item || item->isSandbox()) return;
    JavaCall call(kJavaClass, "trackPurchaseItem", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    if (!call) return;
    call.callVoid(
        {jarg(call.str(item->getSKU())), jarg(call.str(item->getOrderID())), jarg(call.str(item->getExtraText()))});
}

void GoogleStore::queryItemsComplete(JNIEnv* env, jlong callback, jint error, jstring message, jobjectArray details) {
    // Null and empty messages both convert to "", so whether there was one is remembered
    // separately and null can be passed on as null.
    const bool hasMessage = message != nullptr;
    const std::string messageText = JniBridge::toUtf8(env, message);
    engine::Array* items = nullptr;
    // A null or empty array gives 0, and items then stays null instead of becoming an empty array.
    jsize count = env && details ? env->GetArrayLength(details) : 0;
    if (count > 0) {
        items = engine::Array::createWithCapacity(static_cast<unsigned>(count));
        for (jsize i = 0; i < count; ++i) {
            jobject element = env->GetObjectArrayElement(details, i);
            // Ends the loop at the first failed read; the items gathered so far are still
            // delivered.
            if (JniBridge::checkException(env)) break;
            // Null for an element that is not a product-details object; such an element is
            // skipped.
            std::unique_ptr<SKUDetails> sku(SKUDetails::createSKUDetails(element));
            if (sku) {
                // Micros are millionths of a currency unit: 1990000 becomes 1.99. The division is
                // done in double and only the result is narrowed to float.
                float price = static_cast<float>(static_cast<double>(sku->getPriceAmountMicros()) / 1000000.0);
                items->addObject(AppStoreItem::create(sku->getSku(), sku->getTitle(), sku->getPrice(), price,
                                                      sku->getPriceCurrencyCode()));
            }
            // Freed on each pass so that a long list does not fill the local reference table. It
            // must come after the last read through sku, which uses this same reference.
            if (element) env->DeleteLocalRef(element);
        }
    }
    // Points into messageText, so a receiver that needs the text after it returns must copy it.
    const char* text = hasMessage ? messageText.c_str() : nullptr;
    if (callback == 0) {
        PurchaseManager::getInstance()->queryStoreItemsCompleted(items, error, text);
        return;
    }
    QueryRecord record;
    // The entry leaves the table before the callback runs, so a repeated answer with the same id
    // finds nothing and is dropped.
    if (NativeCallbacks::take(callback, record)) record.callback(items, error, text);
}

void GoogleStore::purchaseItemComplete(JNIEnv* env, bool recover, bool cancelled, jint error, jstring message,
                                       jstring sku, jint quantity, jstring orderID, jstring receipt, jstring signature,
                                       jstring token, jstring extra) {
    const std::string messageText = JniBridge::toUtf8(env, message);
    PurchasedItem* item =
        PurchasedItem::create(JniBridge::toUtf8(env, sku), JniBridge::toUtf8(env, orderID),
                              JniBridge::toUtf8(env, extra), JniBridge::toUtf8(env, receipt),
                              JniBridge::toUtf8(env, signature), JniBridge::toUtf8(env, token), false, quantity);
    // A recovered purchase carries only the item; cancelled, error and message are not passed on.
    if (recover) {
        engine::NotificationCenter::getInstance()->postNotification(kRecoverPurchaseNotification, item);
        return;
    }
    PurchaseManager::getInstance()->purchaseStoreItemCompleted(item, cancelled, error,
                                                               message ? messageText.c_str() : nullptr);
}

SKUDetails* SKUDetails::createSKUDetails(jobject object) {
    if (!object) return nullptr;
    JNIEnv* env = JniBridge::getEnv();
    if (!env) return nullptr;
    jclass cls = JniBridge::findClass(env, kJavaClass);
    if (!cls) return nullptr;
    // The class is checked first because calling a method id on an object of another class is
    // undefined in JNI.
    bool isDetails = env->IsInstanceOf(object, cls) == JNI_TRUE;
    env->DeleteLocalRef(cls);
    return isDetails ? new SKUDetails(env, object) : nullptr;
}

std::string SKUDetails::text(const char* method) const {
    std::string out;
    // The method is looked up anew for each read, so reading several fields costs several lookups.
    JavaInstanceCall call(env_, object_, kJavaClass, method, "()Ljava/lang/String;");
    if (!call.callString(out)) out.clear();
    return out;
}

std::string SKUDetails::getSku() const { return text("getSku"); }
std::string SKUDetails::getType() const { return text("getType"); }
std::string SKUDetails::getPrice() const { return text("getPrice"); }
std::string SKUDetails::getPriceCurrencyCode() const { return text("getPriceCurrencyCode"); }
std::string SKUDetails::getTitle() const { return text("getTitle"); }
std::string SKUDetails::getDescription() const { return text("getDescription"); }

int64_t SKUDetails::getPriceAmountMicros() const {
    jlong micros = 0;
    JavaInstanceCall call(env_, object_, kJavaClass, "getPriceAmountMicros", "()J");
    if (!call.callLong(micros)) micros = 0;
    return micros;
}
