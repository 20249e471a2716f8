// The bonus, daily-challenge and purchase controllers in memory: every action's request (method,
// URL, exact body), the refusals that send nothing, and the reply steps on replies made here.
#include <gtest/gtest.h>

#include <jansson.h>

#include <functional>
#include <string>
#include <vector>

#include "App/LoginManager.h"
#include "ControllerRequestTest.h"
#include "Data/ABTest.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Lobby/DailyChallengeInfo.h"
#include "Platform/AppStoreInterface.h"
#include "Web/BonusWebController.h"
#include "Web/DailyChallengeWebController.h"
#include "Web/PurchaseWebController.h"
#include "Web/WebFrame.h"
#include "Web/WebSettings.h"
#include "engine/Dictionary.h"
#include "engine/FileUtils.h"
#include "engine/HttpRequest.h"
#include "engine/RefPtr.h"
#include "engine/Values.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTest.h"
#include "testsupport/TempDir.h"

namespace {

using engine::HttpRequest;

// What a caller heard.
class Listener : public engine::Object {
public:
    // The flag and the number are joined without a separator, so (true, 500) is stored as "T500"
    // and (false, 0) as "F0".
    void onBonus(bool ok, int bonus) { heard.push_back(flag(ok) + std::to_string(bonus)); }
    void onVideo(bool ok, int quantity, const char* reward) {
        // Building a std::string from a null pointer is undefined, so a null reward is written as
        // the word null: (false, 0, nullptr) becomes "F0/null".
        heard.push_back(flag(ok) + std::to_string(quantity) + "/" + (reward ? reward : "null"));
    }
    void onSuper(bool ok, const _SuperDailyBonus& bonus) {
        // The order is end time, claim time, diamonds, so a zeroed bonus on a refused claim reads
        // "F0/0/0".
        heard.push_back(flag(ok) + std::to_string(bonus.endTime) + "/" + std::to_string(bonus.claimTime) + "/" +
                        std::to_string(bonus.diamondAmount));
    }
    void onChallenge(bool ok, DailyChallengeInfo* challenge) {
        // A null challenge is a normal answer here, on success as well as on refusal, so "Tnull"
        // and "Fnull" are both expected strings.
        heard.push_back(flag(ok) + (challenge ? std::to_string(challenge->endTime) : "null"));
    }
    void onPurchase(bool ok, json_t*, PurchasedItem* purchase, PurchaseWebController::PurchaseInfo* info) {
        heard.push_back(flag(ok) + (purchase ? purchase->getSKU() : "null"));
        // The pointer is kept for a null check. Values that a test reads later are copied below,
        // while the callback is still running, so no test depends on how long the record lives.
        lastInfo = info;
        // With a null record the copies keep what the previous reply left in them, so lastInfo has
        // to be checked before they are trusted to belong to the latest reply.
        if (info) {
            lastBoosts.assign(info->boosts, info->boosts + PurchaseWebController::PurchaseInfo::kNumBoosts);
            lastCoin = info->coin;
            lastNoCost = info->noCost;
        }
    }

    // Answers pile up in order of arrival for the whole test and are not cleared between calls. An
    // expected list therefore also shows which calls answered nobody.
    std::vector<std::string> heard;
    PurchaseWebController::PurchaseInfo* lastInfo = nullptr;
    std::vector<int> lastBoosts;
    int lastCoin = 0;
    bool lastNoCost = false;

private:
    static std::string flag(bool ok) { return ok ? "T" : "F"; }
};

// Adds one shared listener to the base fixture, which the tests rely on for the sent requests and
// for feeding replies back.
class RewardControllersTest : public webtest::ControllerRequestTest {
protected:
    void SetUp() override {
        ControllerRequestTest::SetUp();
        // The listener is an engine object, so it is made after the base SetUp has run. adopt
        // takes over the reference that new starts with instead of adding a second one.
        listener = engine::RefPtr<Listener>::adopt(new Listener());
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the listener goes before the base fixture
        // is taken down.
        listener = nullptr;
        ControllerRequestTest::TearDown();
    }

    // The count belongs to a singleton, so tests compare it with a value read beforehand and do
    // not expect an absolute number.
    static int loginCalls() { return LoginManager::getInstance()->getLoginCallCount(); }

    engine::RefPtr<Listener> listener;
    // As a member it is built before SetUp and destroyed after TearDown, so it spans the whole
    // test; nothing here reads what it captured.
    engine::LogCapture quiet;
};

// This field leads the body of the migrate, promotion and video reward posts, and further fields
// follow after an ampersand. The super daily bonus claim goes out with an empty body instead.
const std::string kSecret = "secret=0123456789abcdef0123456789abcdef";

TEST_F(RewardControllersTest, EveryActionSendsItsMethodUrlAndFields) {
    Listener* l = listener.get();
    engine::Dictionary* batch = engine::Dictionary::create();
    // The value is the count and the key is the task id: 3 stored under key 2 is sent as
    // "task2=3", and 1 under key 5 as "task5=1".
    batch->setObject(engine::Integer::create(3), 2);
    batch->setObject(engine::Integer::create(1), 5);
    // The expected text is method, space, URL, space, body. A request without a body therefore
    // ends in a space, which must stay in the string.
    struct Case {
        const char* what;
        std::function<void()> send;
        std::string expected;
    };
    // Building the table sends nothing. Each lambda runs when the loop reaches its row, which lets
    // the loop tie one new request to one row.
    for (const Case& c : std::vector<Case>{
             {"daily info", [] { BonusWebController::UpdateDailyBonus(); },
              "GET https://backend.test/bonus/dailyinfo "},
             {"migrate", [l] { BonusWebController::MigrateRewards(l, &Listener::onBonus); },
              "POST https://backend.test/bonus/migraterewards " + kSecret},
             {"cross promotion", [l] { BonusWebController::TesmirPromoRewards(l, &Listener::onBonus); },
              "POST https://backend.test/bonus/tesmirpromorewards " + kSecret},
             {"new user", [l] { BonusWebController::NewUserPromo(l, &Listener::onBonus); },
              "POST https://backend.test/bonus/newuserpromo " + kSecret},
             {"video with a reward", [l] { BonusWebController::VideoAdReward(2, "coin&x=1", l, &Listener::onVideo); },
              "POST https://backend.test/bonus/videoadreward " + kSecret + "&quantity=2&reward=coin%26x%3d1"},
             {"video without a reward", [l] { BonusWebController::VideoAdReward(1, nullptr, l, &Listener::onVideo); },
              "POST https://backend.test/bonus/videoadreward " + kSecret + "&quantity=1"},
             {"super daily bonus", [l] { BonusWebController::SuperDailyBonusClaim(l, &Listener::onSuper); },
              "POST https://backend.test/bonus/superdailybonusclaim "},
             {"challenge", [l] { DailyChallengeWebController::GetSetChallenge(l, &Listener::onChallenge); },
              "POST https://backend.test/dailychallenge/getsetchallenge "},
             {"claim", [l] { DailyChallengeWebController::ClaimRewards(l, &Listener::onChallenge); },
              "POST https://backend.test/dailychallenge/claimrewards "},
             {"one task", [] { DailyChallengeWebController::IncrementTask(11, 4, nullptr, nullptr); },
              "POST https://backend.test/dailychallenge/incrementtask taskid=11&quantity=4"},
             {"a batch", [batch] { DailyChallengeWebController::IncrementTasks(batch, nullptr, nullptr); },
              "POST https://backend.test/dailychallenge/incrementtasks task2=3&task5=1"},
             {"virtual purchase",
              [l] { PurchaseWebController::PurchaseVirtual(42, "spin_5", l, &Listener::onPurchase); },
              "POST https://backend.test/purchase/purchasevirtual sku=spin_5&userid=42"},
         }) {
        SCOPED_TRACE(c.what);
        const size_t before = sent.size();
        c.send();
        // This has to stop the test rather than just record a failure: without a new request, the
        // checks below would read the previous row's request, or call back() on an empty vector.
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(lastRequest(), c.expected);
        // The text after the last slash is the action, so ".../bonus/dailyinfo" must carry the tag
        // "dailyinfo".
        const std::string url = sent.back()->getUrl();
        EXPECT_EQ(std::string(sent.back()->getTag()), url.substr(url.rfind('/') + 1)) << "tagged with the action";
    }
    // The purchase is held until its reply: answer it.
    reply(200, R"({"status":0})");
}

TEST_F(RewardControllersTest, CashPurchaseSendsWhatIsSetTheABFieldsAndTheLivePromotionType) {
    Listener* l = listener.get();
    // Receipt, signature and token are raw text; the frame encodes them once.
    PurchasedItem* full =
        PurchasedItem::create("coins_1", "GPA.1-2", "extra", "{\"a\":1}", "ab+/c=", "tok en", true, 3);
    // Every optional field is filled, and the order in the body is part of the check. The true
    // flag becomes sandbox=1 and the space in the token becomes a plus; the third argument,
    // "extra", does not appear in the body.
    PurchaseWebController::PurchaseCashItem(7, full, l, &Listener::onPurchase);
    EXPECT_EQ(lastRequest(),
              "POST https://backend.test/purchase/purchasecashitem sku=coins_1&userid=7&transactionid=GPA.1-2"
              "&receipt=%7b%22a%22%3a1%7d&signature=ab%2b%2fc%3d&sandbox=1&token=tok+en&quantity=3");

    // Empty strings drop their fields altogether, and a quantity of 1 is left out as well, while
    // sandbox is sent even when false.
    PurchasedItem* bare = PurchasedItem::create("coins_2", "", "", "", "", "", false, 1);
    PurchaseWebController::PurchaseCashItem(7, bare, l, &Listener::onPurchase);
    EXPECT_EQ(lastRequest(), "POST https://backend.test/purchase/purchasecashitem sku=coins_2&userid=7&sandbox=0");

    // The new boost probability test running: its id and the player's group follow.
    json_t* tests = json_loads(R"({"abtests":[{"id":1,"group":3,"cd_idx":2,"cd_value":"b"}]})", 0, nullptr);
    // The settings stay in the singleton after the JSON tree is released, so every later request
    // in this test carries testid=1&groupid=3 too.
    ABTest::getInstance()->parseABTestSettings(tests);
    json_decref(tests);
    // Checked first so that a test that failed to start shows up here and not as a puzzling
    // difference in the request bodies.
    ASSERT_TRUE(ABTest::getInstance()->isTestNewBoostProbability());
    // The same bare item is sent again, so the two new fields are the whole difference from the
    // body above.
    PurchaseWebController::PurchaseCashItem(7, bare, l, &Listener::onPurchase);
    EXPECT_EQ(lastRequest(),
              "POST https://backend.test/purchase/purchasecashitem sku=coins_2&userid=7&sandbox=0"
              "&testid=1&groupid=3");
    PurchaseWebController::PurchaseVirtual(7, "spin_5", l, &Listener::onPurchase);
    EXPECT_EQ(lastRequest(),
              "POST https://backend.test/purchase/purchasevirtual sku=spin_5&userid=7&testid=1&groupid=3");

    // A promotion SKU while the regular sale is live names the sale's type; a first-purchase
    // promotion SKU does not.
    User::getCurrentUser()->setHasPurchased(true);
    // This must be a reference. A copy would leave the shared configuration untouched, and the
    // address comparison below would fail.
    PromoInfo& sale = GameConfigs::getInstance()->promoInfo;
    sale.discount = 30;
    sale.startTime = 1;
    // The window from 1 to 4102444800 keeps the sale live at the time of the run. The end does not
    // fit a signed 32-bit integer, hence the 64-bit constant.
    sale.endTime = INT64_C(4102444800);
    ASSERT_EQ(GameConfigs::getInstance()->getValidPromotion(), &sale);
    PurchaseWebController::PurchaseCashItem(7, PurchasedItem::create("coins_promo", "", "", "", "", "", false, 1), l,
                                            &Listener::onPurchase);
    EXPECT_EQ(lastRequest(),
              "POST https://backend.test/purchase/purchasecashitem sku=coins_promo&userid=7&sandbox=0"
              "&testid=1&groupid=3&promotype=regular");
    // This SKU also contains "promo", so the case shows that the two kinds of promotion SKU are
    // told apart while the same sale is still live.
    PurchaseWebController::PurchaseCashItem(7, PurchasedItem::create("coins_firstpromo", "", "", "", "", "", false, 1),
                                            l, &Listener::onPurchase);
    EXPECT_EQ(bodyOf(sent.back().get()), "sku=coins_firstpromo&userid=7&sandbox=0&testid=1&groupid=3");
    // Nobody hears these replies in this test: let the purchases go.
    for (auto& request : sent) reply(200, R"({"status":0})", request.get());
}

TEST_F(RewardControllersTest, RefusalsSendNothingAndTheChallengeOnesAnswerAtOnce) {
    Listener* l = listener.get();
    // Zero and negative quantities are refused, with a reward name or without one. The request
    // test sends quantities 1 and 2, so 1 is the smallest value shown to pass.
    BonusWebController::VideoAdReward(0, "coin", l, &Listener::onVideo);
    BonusWebController::VideoAdReward(-1, nullptr, l, &Listener::onVideo);
    PurchaseWebController::PurchaseCashItem(7, nullptr, l, &Listener::onPurchase);
    // Checked before the challenge calls, so the silence can be pinned on the three calls above.
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(l->heard.empty()) << "the video reward and purchase refusals call nobody back";

    engine::Dictionary* empty = engine::Dictionary::create();
    // Task 12 is refused although the request test sends task 11, which puts the upper limit
    // between them. The next two calls use a negative id, and a zero id with a zero quantity.
    DailyChallengeWebController::IncrementTask(12, 1, l, &Listener::onChallenge);
    DailyChallengeWebController::IncrementTask(-1, 1, l, &Listener::onChallenge);
    DailyChallengeWebController::IncrementTask(0, 0, l, &Listener::onChallenge);
    // An empty batch and a null batch are treated alike: there is nothing to send, and the caller
    // still gets an answer.
    DailyChallengeWebController::IncrementTasks(empty, l, &Listener::onChallenge);
    DailyChallengeWebController::IncrementTasks(nullptr, l, &Listener::onChallenge);
    EXPECT_TRUE(sent.empty());
    // No reply was fed in and no frame was run, so all five answers came from inside the calls
    // themselves.
    EXPECT_EQ(l->heard, (std::vector<std::string>{"Fnull", "Fnull", "Fnull", "Fnull", "Fnull"}));
}

TEST_F(RewardControllersTest, BonusRepliesApplyTheGameDataWithOrWithoutACaller) {
    Listener* l = listener.get();
    User* user = User::getCurrentUser();
    // Balances are checked relative to this starting value, so the test does not depend on what a
    // new user begins with.
    const int coins = user->getCoins();

    // Status 0 with no keys: nothing changes, the caller hears ok and 0.
    BonusWebController::MigrateRewards(l, &Listener::onBonus);
    reply(200, R"({"status":0})");
    EXPECT_EQ(user->getCoins(), coins);

    BonusWebController::NewUserPromo(l, &Listener::onBonus);
    // The "coin" value is the new total and not an amount to add: the balance becomes coins + 500
    // because the reply says so, while the caller hears the separate "bonus" value.
    reply(200, R"({"status":0,"response":{"bonus":500,"gamedata":{"coin":)" + std::to_string(coins + 500) + "}}}");
    EXPECT_EQ(user->getCoins(), coins + 500);

    // Without a caller the game data is still applied.
    BonusWebController::TesmirPromoRewards(nullptr, nullptr);
    reply(200, R"({"status":0,"response":{"bonus":5,"gamedata":{"coin":)" + std::to_string(coins + 505) + "}}}");
    EXPECT_EQ(user->getCoins(), coins + 505);

    // A refused claim changes nothing and answers (false, 0).
    BonusWebController::MigrateRewards(l, &Listener::onBonus);
    // The body carries a bonus of 9 and a balance of 1 on purpose. Had either been used despite
    // status 8, the balance or the "F0" answer would differ.
    reply(200, R"({"status":8,"response":{"bonus":9,"gamedata":{"coin":1}}})");
    EXPECT_EQ(user->getCoins(), coins + 505);

    BonusWebController::VideoAdReward(1, "coin", l, &Listener::onVideo);
    // The caller hears the quantity from the reply, 50, and not the 1 it asked for.
    reply(200, R"({"status":0,"response":{"quantity":50,"reward":"coin"}})");
    BonusWebController::VideoAdReward(1, nullptr, l, &Listener::onVideo);
    reply(500, "");
    // Six replies came in but five answers are listed, because the promotion claim was sent
    // without a caller.
    EXPECT_EQ(l->heard, (std::vector<std::string>{"T0", "T500", "F0", "T50/coin", "F0/null"}));
}

TEST_F(RewardControllersTest, DailyInfoTakesTheLoginBonusWhateverTheStatus) {
    User* user = User::getCurrentUser();
    BonusWebController::UpdateDailyBonus();
    // A status of 5 would refuse a claim, but this action stores the bonus regardless; the 120
    // below comes from such a reply.
    reply(200, R"({"status":5,"response":{"bonus":120,"collection":20,"interval":3600}})");
    EXPECT_EQ(user->getBonusAmount(), 120);
    BonusWebController::UpdateDailyBonus();
    // The status is 0 this time, so the amount stays at 120 because of the array and not because
    // of a refusal.
    reply(200, R"({"status":0,"response":[1]})");
    EXPECT_EQ(user->getBonusAmount(), 120) << "not an object: nothing";
}

TEST_F(RewardControllersTest, SuperDailyBonusIsStoredAndAnswered) {
    Listener* l = listener.get();
    User* user = User::getCurrentUser();
    BonusWebController::SuperDailyBonusClaim(l, &Listener::onSuper);
    // Both times exceed the signed 32-bit range, so the checks below also show that they are kept
    // in 64 bits.
    reply(200, R"({"status":0,"response":{"superbonus":{"endtime":4000000000,"claimtime":3999999000,"diamond":15}}})");
    EXPECT_EQ(user->superDailyBonus.diamondAmount, 15);
    EXPECT_EQ(user->superDailyBonus.endTime, INT64_C(4000000000));

    BonusWebController::SuperDailyBonusClaim(l, &Listener::onSuper);
    // The 99 diamonds must reach neither the user, who keeps 15, nor the caller, who gets a zeroed
    // bonus.
    reply(200, R"({"status":3,"response":{"superbonus":{"endtime":1,"claimtime":1,"diamond":99}}})");
    EXPECT_EQ(user->superDailyBonus.diamondAmount, 15);
    BonusWebController::SuperDailyBonusClaim(l, &Listener::onSuper);
    // Success without a "superbonus" object is still answered as ok, with zeros. A true flag alone
    // does not tell a caller that a bonus arrived.
    reply(200, R"({"status":0,"response":{}})");
    EXPECT_EQ(l->heard, (std::vector<std::string>{"T4000000000/3999999000/15", "F0/0/0", "T0/0/0"}));
}

TEST_F(RewardControllersTest, ChallengeRepliesSetTheRecordEvenOnAnotherStatus) {
    Listener* l = listener.get();
    User* user = User::getCurrentUser();
    DailyChallengeWebController::GetSetChallenge(l, &Listener::onChallenge);
    reply(200, R"({"status":0,"response":{"endtime":100,"tasks":[{"id":1,"target":3,"count":0}]}})");
    // The next line dereferences the record, so a missing one has to end the test here.
    ASSERT_NE(user->getDailyChallenge(), nullptr);
    EXPECT_EQ(user->getDailyChallenge()->endTime, 100);

    // No "endtime": no record, the player's stays.
    DailyChallengeWebController::GetSetChallenge(l, &Listener::onChallenge);
    // The caller is handed null, not the record the player already has, which is why the second
    // answer is "Tnull" although endTime remains 100.
    reply(200, R"({"status":0,"response":{"claimed":true}})");
    EXPECT_EQ(user->getDailyChallenge()->endTime, 100);

    // Another status still sets the record the reply carries; the claim's game data waits for 0.
    const int coins = user->getCoins();
    DailyChallengeWebController::ClaimRewards(l, &Listener::onChallenge);
    // The two halves of the reply part ways here: the record moves to 200 and is handed over with
    // a false flag, while the nine coins are held back.
    reply(200, R"({"status":4,"response":{"endtime":200,"gamedata":{"coin":)" + std::to_string(coins + 9) + "}}}");
    EXPECT_EQ(user->getDailyChallenge()->endTime, 200);
    EXPECT_EQ(user->getCoins(), coins);
    DailyChallengeWebController::ClaimRewards(l, &Listener::onChallenge);
    // The coin total is the same as in the refused claim, so the status is what lets it through
    // this time.
    reply(200, R"({"status":0,"response":{"endtime":300,"claimed":true,"gamedata":{"coin":)" +
                   std::to_string(coins + 9) + "}}}");
    EXPECT_EQ(user->getCoins(), coins + 9);
    EXPECT_TRUE(user->getDailyChallenge()->claimed);

    // Without a caller the record is still taken.
    DailyChallengeWebController::IncrementTask(1, 1, nullptr, nullptr);
    reply(200, R"({"status":0,"response":{"endtime":400}})");
    EXPECT_EQ(user->getDailyChallenge()->endTime, 400);
    // The fifth reply, with end time 400, had no caller and so leaves no entry.
    EXPECT_EQ(l->heard, (std::vector<std::string>{"T100", "Tnull", "F200", "T300"}));
}

TEST_F(RewardControllersTest, PurchaseReplyReadsTheRecordAndKeepsThePurchaseUntilThen) {
    Listener* l = listener.get();
    PurchasedItem* purchase = PurchasedItem::create("coins_1", "GPA.1", "", "r", "s", "", false, 1);
    // The test takes its own reference so that it can still read the count after the controller
    // has let go.
    purchase->retain();
    PurchaseWebController::PurchaseCashItem(7, purchase, l, &Listener::onPurchase);
    engine::testing::runFrames(1);  // the record's own autorelease is over
    // The count is compared with this reading and not with a fixed number, so just the change made
    // by the reply matters.
    const unsigned whileSent = purchase->retainCount();
    reply(200, R"({"status":0,"response":{"purchasedata":{"sku":"coins_1","coin":1000,"boost":[1,2,3,4,5,6,7,8]},)"
               R"("boostpromo":{"boostpack":"B"}}})");
    EXPECT_EQ(purchase->retainCount(), whileSent - 1) << "released by the reply step";
    // This must follow the count check, because it may give up the last reference to the purchase.
    purchase->release();
    EXPECT_EQ(l->lastCoin, 1000);
    // The first record has no "cost" and counts as free; the next one has a cost of 5 and does
    // not.
    EXPECT_TRUE(l->lastNoCost);
    EXPECT_EQ(l->lastBoosts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(User::getCurrentUser()->getBoostPromoPack(), "B");

    // Seven boost counts: all eight stay 0. The costs make it a paid purchase.
    PurchaseWebController::PurchaseVirtual(7, "boost_7", l, &Listener::onPurchase);
    // The boost list is taken whole or not at all: the seven valid numbers are dropped because
    // eight are needed.
    reply(200, R"({"status":0,"response":{"purchasedata":{"cost":5,"boost":[1,2,3,4,5,6,7]}}})");
    EXPECT_EQ(l->lastBoosts, std::vector<int>(8, 0));
    EXPECT_FALSE(l->lastNoCost);

    // No "purchasedata": no record, the boost pack is still taken.
    PurchaseWebController::PurchaseVirtual(7, "spin_1", l, &Listener::onPurchase);
    reply(200, R"({"status":10,"response":{"boostpromo":{"boostpack":"C"}}})");
    // The copied coins and boosts still belong to earlier replies at this point, so the null
    // pointer is the one thing to check.
    EXPECT_EQ(l->lastInfo, nullptr);
    EXPECT_EQ(User::getCurrentUser()->getBoostPromoPack(), "C");
    // The SKU is heard even on failure. For virtual purchases the caller passed a plain string, so
    // the purchase object was made on the way.
    EXPECT_EQ(l->heard, (std::vector<std::string>{"Tcoins_1", "Tboost_7", "Fspin_1"}));
}

TEST_F(RewardControllersTest, StatusTwoStartsOneLoginAndStillAnswers) {
    Listener* l = listener.get();
    const int before = loginCalls();
    BonusWebController::MigrateRewards(l, &Listener::onBonus);
    reply(200, R"({"status":2})");
    // The login does not replace the answer: the caller of this request still hears "F0".
    EXPECT_EQ(loginCalls(), before + 1);
    DailyChallengeWebController::GetSetChallenge(l, &Listener::onChallenge);
    // There is no body to read a status from, just the HTTP code, and the challenge caller is
    // answered with "Fnull".
    reply(401, "");
    PurchaseWebController::PurchaseVirtual(7, "spin_1", l, &Listener::onPurchase);
    reply(200, R"({"status":2})");
    EXPECT_EQ(loginCalls(), before + 1) << "later ones join the outstanding login";
    EXPECT_EQ(l->heard, (std::vector<std::string>{"F0", "Fnull", "Fspin_1"}));
}

}  // namespace
