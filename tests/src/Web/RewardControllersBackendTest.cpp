// The bonus, daily-challenge and purchase controllers against the backend stand-in: each action's
// happy path and refusal as the caller hears it, and the player the replies leave behind.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "Data/User.h"
#include "Data/testing/UserTesting.h"
#include "Lobby/DailyChallengeInfo.h"
#include "Platform/AppStoreInterface.h"
#include "Shop/PurchaseManager.h"
#include "Web/BonusWebController.h"
#include "Web/DailyChallengeWebController.h"
#include "Web/PurchaseWebController.h"
#include "WebBackendFixture.h"
#include "engine/Dictionary.h"
#include "engine/RefPtr.h"
#include "servers/Crypto.h"

namespace webtest {
namespace {

// Turns each callback into a short text, such as "T2000" or "Fbingo.coin.pile", so that a test can
// compare the whole course of calls in one list.
class Heard : public engine::Object {
public:
    void onBonus(bool ok, int bonus) { said.push_back((ok ? "T" : "F") + std::to_string(bonus)); }
    void onChallenge(bool ok, DailyChallengeInfo* challenge) {
        // The presence of the challenge is noted apart from the flag, because a refusal can bring
        // one along.
        said.push_back((ok ? "T" : "F") + std::string(challenge ? "challenge" : "null"));
    }
    void onPurchase(bool ok, json_t*, PurchasedItem* purchase, PurchaseWebController::PurchaseInfo* info) {
        // "+info" is added only if the caller got a purchase record, so an expected text without
        // it also states that there was none.
        said.push_back((ok ? "T" : "F") + (purchase ? purchase->getSKU() : "null") + (info ? "+info" : ""));
    }
    std::vector<std::string> said;
};

std::string base64(const std::vector<uint8_t>& bytes) {
    // Base64 writes 4 characters for each 3 bytes begun, and EVP_EncodeBlock adds a closing zero
    // byte. For 256 bytes that is 4 * 86 + 1 = 345. The returned length, 344, leaves out the zero
    // byte, and the resize cuts it off.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

class RewardControllersBackendTest : public WebBackendTest {
protected:
    // The order matters: the base class sets up the backend, createAccount fills accountId, and
    // then the current user takes over that id. The XML set last gives the backend the quantities,
    // product names and price that the purchases below refer to.
    void SetUp() override {
        WebBackendTest::SetUp();
        createAccount();
        User::getCurrentUser()->setID(std::stoull(accountId));
        heard = engine::RefPtr<Heard>::adopt(new Heard());
        server->faults().xml("GameConfigs.xml",
                             "<?xml version=\"1.0\"?><dataRoot>"
                             "<Purchase_Coin_Pile_Quantity>1000</Purchase_Coin_Pile_Quantity>"
                             "<Purchase_Coin_Pile_SKU>bingo.coin.pile</Purchase_Coin_Pile_SKU>"
                             "<Purchase_Diamond_Bag_Quantity>30</Purchase_Diamond_Bag_Quantity>"
                             "<Purchase_Diamond_Bag_SKU>bingo.diamond.bag</Purchase_Diamond_Bag_SKU>"
                             "<Purchase_Diamond_Bag_Cost>20</Purchase_Diamond_Bag_Cost>"
                             "</dataRoot>");
    }
    // The listener and the user data go first, while the base fixture is still in place.
    void TearDown() override {
        heard = nullptr;
        UserTesting::purge();
        WebBackendTest::TearDown();
    }
    // Runs frames until the listener heard count answers.
    void hear(size_t count) {
        // The count is the total since the start of the test, so hear(2) waits for the second
        // answer and not for two more. A failed ASSERT here leaves this helper, not the calling
        // test.
        ASSERT_TRUE(runUntil([&] { return heard->said.size() >= count; })) << heard->said.size();
    }
    // Runs frames until the backend's player satisfies done.
    bool until(const std::function<bool()>& done) { return runUntil(done); }

    // Builds a purchase whose signature matches its receipt. The signature covers the exact bytes
    // of the text, so the same string must be signed and passed on.
    PurchasedItem* signedPurchase(const std::string& sku, const std::string& orderId) {
        std::string receipt = "{\"orderId\":\"" + orderId + "\",\"productId\":\"" + sku +
                              "\",\"purchaseToken\":\"t\",\"purchaseTime\":1}";
        std::string signature = base64(receiptKey()->sign(receipt.data(), receipt.size()));
        return PurchasedItem::create(sku, orderId, "extra", receipt, signature, "t", false, 1);
    }

    engine::RefPtr<Heard> heard;
};

TEST_F(RewardControllersBackendTest, OneTimeBonusPaysOnceAndTheReplyUpdatesThePlayer) {
    User* user = User::getCurrentUser();
    const int coins = user->getCoins();
    BonusWebController::NewUserPromo(heard.get(), &Heard::onBonus);
    hear(1);
    BonusWebController::NewUserPromo(heard.get(), &Heard::onBonus);
    hear(2);
    // The second claim is refused with a bonus of 0, so the amount is not paid twice.
    EXPECT_EQ(heard->said, (std::vector<std::string>{"T2000", "F0"}));
    // The two checks belong together: equal to the backend's balance, and different from the
    // start, so that two unchanged balances would not pass.
    EXPECT_EQ(user->getCoins(), static_cast<int>(server->store().find(std::stoull(accountId))->game.coin));
    EXPECT_NE(user->getCoins(), coins);
}

TEST_F(RewardControllersBackendTest, ChallengeAndItsCountsReachThePlayerAndAnIncompleteClaimIsRefused) {
    DailyChallengeWebController::GetSetChallenge(heard.get(), &Heard::onChallenge);
    hear(1);
    ASSERT_NE(User::getCurrentUser()->getDailyChallenge(), nullptr);
    DailyChallengeWebController::IncrementTask(1, 99, heard.get(), &Heard::onChallenge);
    hear(2);
    // Read again after the second reply instead of being kept from the first, as the count to
    // check is the one that reply brought.
    DailyChallengeInfo* challenge = User::getCurrentUser()->getDailyChallenge();
    auto* served =
        challenge && challenge->tasks ? dynamic_cast<DailyChallengeTask*>(challenge->tasks->objectForKey(1)) : nullptr;
    ASSERT_NE(served, nullptr);
    // The 99 is meant to overshoot: with a target of 5 the count would end at 5.
    EXPECT_EQ(served->getCurrCount(), served->getTargetCount()) << "the server's count stops at the target";
    DailyChallengeWebController::ClaimRewards(heard.get(), &Heard::onChallenge);
    hear(3);
    EXPECT_EQ(heard->said, (std::vector<std::string>{"Tchallenge", "Tchallenge", "Fchallenge"}))
        << "not complete: refused";
}

TEST_F(RewardControllersBackendTest, VerifiedPurchaseIsGrantedOnceAndTracked) {
    PurchaseManager* manager = PurchaseManager::getInstance();
    // The manager is shared between tests, so the count is checked against this starting value.
    const int before = manager->getVerifiedPurchaseCount();
    manager->purchaseStoreItemCompleted(signedPurchase("bingo.coin.pile", "GPA.7"), false, 0, nullptr);
    // This path has no listener, so the test waits for the manager's own count to rise.
    ASSERT_TRUE(until([&] { return manager->getVerifiedPurchaseCount() == before + 1; }));
    EXPECT_TRUE(server->store().find(std::stoull(accountId))->hasPurchased);

    // A second object with the same order id "GPA.7". It is correctly signed, so the refusal rests
    // on the order having been used already.
    PurchaseWebController::PurchaseCashItem(std::stoull(accountId), signedPurchase("bingo.coin.pile", "GPA.7"),
                                            heard.get(), &Heard::onPurchase);
    hear(1);
    // A fresh order id keeps this from being refused as a repeat. The space added to the receipt
    // below leaves its JSON meaning unchanged but alters the signed bytes, so the signature no
    // longer fits.
    PurchasedItem* tampered = signedPurchase("bingo.coin.pile", "GPA.8");
    PurchaseWebController::PurchaseCashItem(
        std::stoull(accountId),
        PurchasedItem::create("bingo.coin.pile", "GPA.8", "", tampered->getReceipt() + " ", tampered->getSignature(),
                              "", false, 1),
        heard.get(), &Heard::onPurchase);
    hear(2);
    // The configuration prices this item at 20, more than the new player has.
    PurchaseWebController::PurchaseVirtual(std::stoull(accountId), "bingo.diamond.bag", heard.get(),
                                           &Heard::onPurchase);
    hear(3);
    EXPECT_EQ(heard->said, (std::vector<std::string>{"Fbingo.coin.pile", "Fbingo.coin.pile", "Fbingo.diamond.bag"}))
        << "replayed 9, tampered 9, too few rubies 10";
    // None of the three refusals was counted as a verified purchase.
    EXPECT_EQ(manager->getVerifiedPurchaseCount(), before + 1);
}

}  // namespace
}  // namespace webtest
