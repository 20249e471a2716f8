// The store bridge and the purchase manager's store answers against the Java side stand-in: the
// price query, purchases that succeed, are cancelled or fail, and a purchase recovered only
// through "BingoNotification_RecoverPurchase"; receipts verify with the run's public key.
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "App/FileLog.h"
#include "Data/User.h"
#include "JavaSideFixture.h"
#include "Platform/android/GoogleStore.h"
#include "Shop/PurchaseManager.h"
#include "Web/WebFrame.h"
#include "Web/testing/WebFrameTesting.h"
#include "engine/Array.h"
#include "engine/HttpRequest.h"
#include "engine/NotificationCenter.h"
#include "engine/RefPtr.h"
#include "engine/Values.h"
#include "engine/standin/Log.h"
#include "servers/Crypto.h"

namespace {

// The pair is created on the first call and kept for the whole run. The Java side signs with its
// private half and the tests verify with the same object, so a new pair per call would make each
// receipt fail.
std::shared_ptr<servers::KeyPair> receiptKey() {
    static std::shared_ptr<servers::KeyPair> key = servers::KeyPair::generate(servers::KeyPair::Type::Rsa2048);
    return key;
}

// Needs four characters for each started group of three bytes, plus one for the terminating zero
// that EVP_EncodeBlock writes. Four bytes reserve 4 * 2 + 1 = 9; the function returns 8, and the
// resize drops the zero.
std::string base64(const std::vector<uint8_t>& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// EVP_DecodeBlock counts padding as zero bytes, so the '=' signs at the end are counted and taken
// off: "TQ==" decodes to 3 bytes, less 2, which leaves 1. Malformed text gives an empty vector.
std::vector<uint8_t> unbase64(const std::string& text) {
    std::vector<uint8_t> out(text.size());
    int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    size_t pad = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

class StoreJvmTest : public javaside::JavaSideTest {
protected:
    // The purchases' verification requests stop here: these tests talk to no backend.
    void SetUp() override {
        javaside::JavaSideTest::SetUp();
        // Collects each request instead of sending it. The RefPtr keeps the request alive until
        // TearDown.
        webframe::setSendHookForTesting([this](engine::HttpRequest* request) { verifications.emplace_back(request); });
        // A verification names the player's account: the player is read before the calls the
        // tests count.
        User::getCurrentUser();
        // Throws away the Java calls made while the player was read, so the tests start with an
        // empty log.
        takeCalls();
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, so it is removed before the fixture goes away.
        // The collected requests are then released before the base class takes down the rest.
        webframe::setSendHookForTesting(nullptr);
        verifications.clear();
        javaside::JavaSideTest::TearDown();
    }
    std::vector<engine::RefPtr<engine::HttpRequest>> verifications;

    // Gives the Java side the private key as base64 of its DER form, so that the receipts it signs
    // can be checked with receiptKey().
    std::vector<std::pair<std::string, std::string>> extraProperties() override {
        return {{"bingo.receiptKey", base64(receiptKey()->privateKeyDer())}};
    }

    // Returns the whole log so far, or an empty text if it cannot be read. Lines from earlier
    // steps of a test are still in it.
    std::string errorLog() {
        auto text = FileLog::getInstance()->readLogFromFile();
        return text ? *text : std::string();
    }

    engine::Array* skus(std::initializer_list<const char*> names) {
        engine::Array* array = engine::Array::create();
        for (const char* name : names) array->addObject(engine::String::create(name));
        return array;
    }
};

// What onQuery has recorded. The three lists run parallel, one entry per item, and the error
// starts at -1 so that a 0 can only come from an answer.
struct Query {
    int calls = 0;
    bool nullItems = false;
    std::vector<std::string> skus, prices;
    std::vector<float> amounts;
    int error = -1;
};
Query gQuery;
// The count and the error are recorded before the null check, so an answer without items still
// counts. The lists grow from call to call until a test resets gQuery.
void onQuery(engine::Array* items, int32_t error, const char*) {
    ++gQuery.calls;
    gQuery.nullItems = items == nullptr;
    gQuery.error = error;
    if (!items) return;
    for (engine::Object* o : *items) {
        auto* item = static_cast<AppStoreItem*>(o);
        gQuery.skus.push_back(item->getSKU());
        gQuery.prices.push_back(item->getPriceText());
        gQuery.amounts.push_back(item->getPrice());
    }
}

TEST_F(StoreJvmTest, PriceQueryAnswersWithTheCatalogue) {
    gQuery = Query();
    // The fields are price in millionths, currency, title and description: 1990000 with USD
    // becomes 1.99 and the text "$1.99".
    script("catalog.diamonds_1", "1990000|USD|Diamonds|A few diamonds");
    GoogleStore store;
    // "unknown" has no catalogue entry. It is left out of the answer and does not turn it into an
    // error.
    store.queryItems(skus({"diamonds_1", "unknown"}), onQuery);
    EXPECT_EQ(takeCalls().size(), 1u);
    // The Java call has been made, but the answer waits for drain.
    EXPECT_EQ(gQuery.calls, 0);
    drain();
    ASSERT_EQ(gQuery.calls, 1);
    EXPECT_EQ(gQuery.skus, std::vector<std::string>{"diamonds_1"});
    EXPECT_EQ(gQuery.prices, std::vector<std::string>{"$1.99"});
    EXPECT_FLOAT_EQ(gQuery.amounts[0], 1.99f);
    EXPECT_EQ(gQuery.error, 0);

    store.queryItems(skus({"unknown"}), onQuery);
    drain();
    EXPECT_EQ(gQuery.calls, 2);
    EXPECT_TRUE(gQuery.nullItems) << "an empty answer reaches the callback as a null array";
}

TEST_F(StoreJvmTest, QueryWithoutCallbackFillsThePurchaseManager) {
    // The description may be empty. The euro price is written with the code behind it, "0.99 EUR",
    // whereas dollars get the sign in front.
    script("catalog.coins_1", "990000|EUR|Coins|");
    int posted = 0;
    struct Observer : engine::Object {
        int* count;
        void onPosted(engine::Object*) { ++*count; }
    };
    auto* observer = new Observer();
    // Points at a local variable, so the observer must be unregistered before this test returns.
    observer->count = &posted;
    // Registered before the query, so that the notification cannot be missed.
    engine::NotificationCenter::getInstance()->addObserver(
        observer, static_cast<engine::NotificationHandler>(&Observer::onPosted),
        PurchaseManager::kPriceInitializedNotification, nullptr);
    PurchaseManager* manager = PurchaseManager::getInstance();
    EXPECT_FALSE(manager->hasInitializedPricing());
    // Without a callback the answer goes to the purchase manager, which stores the items and posts
    // the notification.
    manager->getStore()->queryItems(skus({"coins_1"}), nullptr);
    drain();
    EXPECT_TRUE(manager->hasInitializedPricing());
    // Stops the test on a missing item, because the next line dereferences it.
    ASSERT_NE(manager->getStoreItem("coins_1"), nullptr);
    EXPECT_EQ(manager->getStoreItem("coins_1")->getPriceText(), "0.99 EUR");
    EXPECT_EQ(posted, 1);
    EXPECT_NE(errorLog().find("QueryItem end. items:1"), std::string::npos);
    engine::NotificationCenter::getInstance()->removeAllObservers(observer);
    observer->release();
}

// The rows share one manager, so the verification column is a running total: success brings it to
// 1, and it stays there because a cancelled or failed purchase requests no verification.
TEST_F(StoreJvmTest, PurchaseOutcomes) {
    struct Row {
        const char* outcome;
        PurchaseManager::PurchaseResult result;
        int verifications;
        const char* logLine;
    } rows[] = {
        {"success", PurchaseManager::PurchaseNone, 1, "Purchase gems continue"},
        {"cancel", PurchaseManager::PurchaseCancelled, 1, "Purchase gems canceled by user"},
        {"error", PurchaseManager::PurchaseFailed, 1, "Purchase gems, error(6): error"},
    };
    PurchaseManager* manager = PurchaseManager::getInstance();
    GoogleStore store;
    for (const Row& row : rows) {
        script("purchase.gems", row.outcome);
        store.purchaseItem(AppStoreItem::create("gems", "Gems", "$0.99", 0.99f, "USD"), nullptr, "payload-1");
        EXPECT_EQ(takeCalls(), std::vector<std::string>{"GoogleStore.purchaseItem(\"gems\", \"payload-1\")"});
        // The result, the count and the log line are filled in by the answer, so they are read
        // only after this.
        drain();
        EXPECT_EQ(manager->getLastPurchaseResult(), row.result) << row.outcome;
        EXPECT_EQ(manager->getVerificationRequestCount(), row.verifications) << row.outcome;
        EXPECT_NE(errorLog().find(row.logLine), std::string::npos) << row.outcome;
    }
}

TEST_F(StoreJvmTest, PurchaseWithoutItemFailsAtOnce) {
    GoogleStore store;
    // A missing item fails inside the call: nothing goes to Java and no drain is needed. The log
    // line has a blank where the SKU would stand.
    store.purchaseItem(nullptr, nullptr, "payload");
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(PurchaseManager::getInstance()->getLastPurchaseResult(), PurchaseManager::PurchaseFailed);
    EXPECT_NE(errorLog().find("Purchase , error(-1): invalid item"), std::string::npos);
}

TEST_F(StoreJvmTest, RecoveredPurchaseGoesOnlyThroughTheNotification) {
    PurchaseManager* manager = PurchaseManager::getInstance();
    // With this outcome the purchase gives no answer of its own, as the zero count after the first
    // drain shows. It turns up when onAppStarted runs.
    script("purchase.gems", "recover");
    GoogleStore store;
    store.purchaseItem(AppStoreItem::create("gems", "Gems", "$0.99", 0.99f, "USD"), nullptr, "p");
    drain();
    EXPECT_EQ(manager->getVerificationRequestCount(), 0);
    // Starts the recovery on the Java side. The drain that follows delivers it and brings the
    // count to 1.
    callStatic("com/quenbrix/google/billing/GoogleStore", "onAppStarted", "()V");
    drain();
    EXPECT_EQ(manager->getVerificationRequestCount(), 1);
    EXPECT_NE(errorLog().find("Purchase gems recover"), std::string::npos);
    EXPECT_EQ(errorLog().find("Purchase gems continue"), std::string::npos)
        << "the purchase handler is not called for a recovered purchase";
}

// Global because the observer is a local struct, whose methods cannot use the test's local
// variables.
PurchasedItem* gPurchase = nullptr;

TEST_F(StoreJvmTest, ReceiptVerifiesWithThePublicKeyAndTrackingSendsIt) {
    struct Observer : engine::Object {
        void onRecover(engine::Object* item) {
            gPurchase = static_cast<PurchasedItem*>(item);
            // Keeps the item beyond the notification. The release at the end of the test balances
            // this.
            gPurchase->retain();
        }
    };
    auto* observer = new Observer();
    engine::NotificationCenter::getInstance()->addObserver(
        observer, static_cast<engine::NotificationHandler>(&Observer::onRecover),
        GoogleStore::kRecoverPurchaseNotification, nullptr);
    script("purchase.gems", "recover");
    GoogleStore store;
    store.purchaseItem(AppStoreItem::create("gems", "Gems", "$0.99", 0.99f, "USD"), nullptr, "extra-1");
    callStatic("com/quenbrix/google/billing/GoogleStore", "onAppStarted", "()V");
    drain();
    ASSERT_NE(gPurchase, nullptr);
    EXPECT_EQ(gPurchase->getSKU(), "gems");
    EXPECT_EQ(gPurchase->getExtraText(), "extra-1");
    EXPECT_EQ(gPurchase->getQuantity(), 1);
    EXPECT_FALSE(gPurchase->isSandbox());
    EXPECT_NE(gPurchase->getReceipt().find("\"productId\":\"gems\""), std::string::npos);
    // The signature travels as base64 text, while verify needs the raw bytes.
    std::vector<uint8_t> signature = unbase64(gPurchase->getSignature());
    const std::string& receipt = gPurchase->getReceipt();
    EXPECT_TRUE(receiptKey()->verify(receipt.data(), receipt.size(), signature));
    // One added space changes the signed text, so the same signature must no longer match.
    std::string forged = receipt + " ";
    EXPECT_FALSE(receiptKey()->verify(forged.data(), forged.size(), signature));
    // Drops the purchase calls, so that the comparison below sees only the tracking call.
    takeCalls();
    store.trackPurchaseItem(gPurchase);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"GoogleStore.trackPurchaseItem(\"gems\", \"" +
                                                    gPurchase->getOrderID() + "\", \"extra-1\")"});
    // The true argument marks this item as a sandbox purchase, which must not reach Java.
    PurchasedItem* sandbox = PurchasedItem::create("s", "o", "e", "r", "sig", "t", true, 1);
    store.trackPurchaseItem(sandbox);
    EXPECT_TRUE(takeCalls().empty()) << "a sandbox purchase is not tracked";
    gPurchase->release();
    // Cleared so that no pointer to the released item remains in the global.
    gPurchase = nullptr;
    engine::NotificationCenter::getInstance()->removeAllObservers(observer);
    observer->release();
}

// Each first-time promo is also a promo, but not the other way round: "firstpromo_2" passes both
// checks and "diamonds_promo_1" only the first.
TEST_F(StoreJvmTest, PromoSKUs) {
    PurchaseManager* manager = PurchaseManager::getInstance();
    EXPECT_TRUE(manager->getIsPromoSKU("diamonds_promo_1"));
    EXPECT_TRUE(manager->getIsPromoSKU("firstpromo_2"));
    EXPECT_FALSE(manager->getIsPromoSKU("diamonds_1"));
    EXPECT_TRUE(manager->getIsFirstTimePromoSKU("firstpromo_2"));
    EXPECT_FALSE(manager->getIsFirstTimePromoSKU("diamonds_promo_1"));
}

TEST_F(StoreJvmTest, ForgedAndRepeatedQueryAnswersCallNothing) {
    gQuery = Query();
    // Keeps the query open, so that the test can give the answers itself.
    mode("GoogleStore.queryItems", "never");
    GoogleStore store;
    store.queryItems(skus({"x"}), onQuery);
    jlong id = firstLongArgument(takeCalls(), "GoogleStore.queryItems(");
    ASSERT_NE(id, 0);
    // Calls the Java method that reports a finished query, with the given id, error 0, no message
    // and no items. onQuery counts such an empty answer too, so each accepted id raises the count
    // by one.
    auto answer = [this](jlong value) {
        jclass c = engine::JniBridge::findClass(env, GoogleStore::kJavaClass);
        jmethodID m = env->GetStaticMethodID(c, "queryItemsComplete", "(JILjava/lang/String;[Ljava/lang/Object;)V");
        env->CallStaticVoidMethod(c, m, value, 0, nullptr, nullptr);
        EXPECT_FALSE(engine::JniBridge::checkException(env));
        env->DeleteLocalRef(c);
    };
    // Flipping the lowest bit gives a number that surely differs from the real id, if only by one.
    answer(id ^ 1);
    answer(reinterpret_cast<jlong>(&onQuery));
    EXPECT_EQ(gQuery.calls, 0);
    answer(id);
    // The answer before this one used the id up, so the count stays at 1.
    answer(id);
    EXPECT_EQ(gQuery.calls, 1);
}

}  // namespace
