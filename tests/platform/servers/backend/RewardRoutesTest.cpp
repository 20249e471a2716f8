// The bonus, daily-challenge and purchase routes: each action's happy path and its refusals
// (bad secret 3, a second claim 8, a tampered or replayed receipt 9, too little currency 10).
// The server decides every amount.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "BackendFixture.h"

namespace {

using backendtest::BackendTest;
using backendtest::responseOf;

// Percent-encodes one form value so it survives the server's form decoding. This matters most for
// the base64 signature, whose '+', '/' and '=' become %2B, %2F and %3D; a bare '+' would be read
// as a space.
std::string encode(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps bytes above 127 from going negative, which would break both isalnum
    // and the index c >> 4 below.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string base64(const std::vector<uint8_t>& bytes) {
    // EVP_EncodeBlock writes four characters for every three input bytes, rounded up, and then a
    // NUL, so the buffer has one byte more than the text. A 256-byte RSA-2048 signature needs 4 *
    // 86 + 1 = 345 bytes; the call returns 344 and the resize drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// A served configuration with a store pack of coins, a ruby-priced pack of diamonds, the in-game
// boost size paid in coins and a bundle.
const char* kPurchaseTable =
    "<?xml version=\"1.0\"?><dataRoot><fileVersion>1</fileVersion>"
    "<Purchase_Coin_Pile_Quantity>1000</Purchase_Coin_Pile_Quantity>"
    "<Purchase_Coin_Pile_SKU>bingo.coin.pile</Purchase_Coin_Pile_SKU>"
    "<Purchase_Coin_Pile_Cost>0</Purchase_Coin_Pile_Cost>"
    "<Purchase_Diamond_Bag_Quantity>30</Purchase_Diamond_Bag_Quantity>"
    "<Purchase_Diamond_Bag_SKU>bingo.diamond.bag</Purchase_Diamond_Bag_SKU>"
    "<Purchase_Diamond_Bag_Cost>20</Purchase_Diamond_Bag_Cost>"
    "<Purchase_Boost_InGame_Quantity>10</Purchase_Boost_InGame_Quantity>"
    "<Purchase_Boost_InGame_SKU>bingo.boost.ingame</Purchase_Boost_InGame_SKU>"
    "<Purchase_Boost_InGame_Cost>400</Purchase_Boost_InGame_Cost>"
    "<Purchase_Combo_Gold_Coin_Quantity>5000</Purchase_Combo_Gold_Coin_Quantity>"
    "<Purchase_Combo_Gold_Ruby_Quantity>7</Purchase_Combo_Gold_Ruby_Quantity>"
    "<Purchase_Combo_Gold_SKU_Android>bingo.combo.gold</Purchase_Combo_Gold_SKU_Android>"
    "</dataRoot>";

// Runs a server with one logged-in account, a known receipt key and the purchase table above, so
// that amounts can be checked exactly.
class RewardRoutes : public BackendTest {
protected:
    // The key goes into the configuration before the server starts, and the account is created
    // before its id is put into the form prefix. A failed key generation ends SetUp with a fatal
    // failure, so the test body does not run.
    void SetUp() override {
        BackendTest::SetUp();
        receiptKey = servers::KeyPair::generate(servers::KeyPair::Type::Rsa2048);
        ASSERT_NE(receiptKey, nullptr);
        config.receiptKey = receiptKey;
        startServer();
        createAccount(*client);
        user = "userid=" + std::to_string(createdId);
        server->faults().xml("GameConfigs.xml", kPurchaseTable);
    }

    // Returns a copy, so a value taken before a request stays as it was and the tests call this
    // again to see the effect. The account must exist, since the result of find is dereferenced
    // unchecked.
    servers::Player player() { return *server->store().find(createdId); }
    // Edits the stored player directly, without a request, to set up balances and bonuses that no
    // route is asked for.
    void change(const std::function<void(servers::Player&)>& edit) { server->store().modify(createdId, edit); }

    // A store purchase as the Java side signs it.
    std::string cashPurchase(const std::string& sku, const std::string& orderId, bool tamper = false) {
        // The JSON is put together without escaping, so the SKU and the order id must not contain
        // quotes or backslashes.
        std::string receipt = "{\"orderId\":\"" + orderId + "\",\"productId\":\"" + sku +
                              "\",\"purchaseToken\":\"t\",\"purchaseTime\":1}";
        // The signature covers these exact bytes, so it has to be made before the tampering below.
        std::vector<uint8_t> signature = receiptKey->sign(receipt.data(), receipt.size());
        // Only the product inside the receipt changes; the sku field of the form keeps the asked
        // one. Tampering therefore has no effect when the asked SKU is already bingo.combo.gold.
        if (tamper) receipt.replace(receipt.find(sku), sku.size(), "bingo.combo.gold");
        return user + "&sku=" + encode(sku) + "&transactionid=" + encode(orderId) + "&receipt=" + encode(receipt) +
               "&signature=" + encode(base64(signature)) + "&sandbox=0";
    }

    // Shared with the server's configuration, so the receipts signed here are the ones it can
    // verify.
    std::shared_ptr<servers::KeyPair> receiptKey;
    // The start of the purchase bodies, "userid=<id>", without a trailing '&'; whatever is
    // appended brings its own.
    std::string user;
};

TEST_F(RewardRoutes, OneTimeRewardsNeedTheSecretAndPayOnce) {
    const int64_t coins = player().game.coin;
    for (const char* action : {"migraterewards", "tesmirpromorewards", "newuserpromo"}) {
        SCOPED_TRACE(action);
        const std::string path = std::string("/bonus/") + action;
        // Both refusals come before the real claim, so the success that follows also shows that a
        // refused attempt does not use up the reward.
        EXPECT_EQ(client->post(path, "secret=wrong").envelopeStatus(), 3);
        EXPECT_EQ(newClient()->post(path, form("")).envelopeStatus(), 2) << "no login";
        backendtest::HttpResult first = client->post(path, form(""));
        ASSERT_EQ(first.envelopeStatus(), 0) << first.body;
        auto root = first.json();
        EXPECT_GT(servers::jsonInt(responseOf(root), "bonus"), 0);
        EXPECT_NE(servers::jsonObject(responseOf(root), "gamedata"), nullptr);
        EXPECT_EQ(client->post(path, form("")).envelopeStatus(), 8);
    }
    // The exact sum of 4000 coins shows that the second claims, answered with 8, paid nothing on
    // top.
    EXPECT_EQ(player().game.coin, coins + 1000 + 1000 + 2000);
    EXPECT_TRUE(player().game.androidMigrate);
    EXPECT_TRUE(player().game.tesmirPromo);
}

TEST_F(RewardRoutes, VideoRewardIsTheServersOwnAndCappedPerDay) {
    const int64_t coins = player().game.coin;
    EXPECT_EQ(client->post("/bonus/videoadreward", "secret=x&quantity=5").envelopeStatus(), 3);
    auto reply = client->post("/bonus/videoadreward", form("quantity=100000&reward=coin"));
    ASSERT_EQ(reply.envelopeStatus(), 0) << reply.body;
    auto root = reply.json();
    EXPECT_EQ(servers::jsonInt(responseOf(root), "quantity"), 100) << "the client's quantity is not read";
    EXPECT_EQ(servers::jsonString(responseOf(root), "reward"), "coin");
    EXPECT_EQ(player().game.coin, coins + 100);
    // Starts at 1 because the claim above already counts as the first of the day; these nine make
    // it ten.
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(client->post("/bonus/videoadreward", form("quantity=1")).envelopeStatus(), 0);
    EXPECT_EQ(client->post("/bonus/videoadreward", form("quantity=1")).envelopeStatus(), 8) << "ten a day";
    // Moves the test clock on by 24 hours, which is enough to open the next day's allowance
    // without waiting.
    clock->setWallTime(clock->wallSeconds() + 86400);
    EXPECT_EQ(client->post("/bonus/videoadreward", form("quantity=1")).envelopeStatus(), 0) << "a new day";
    // Ten claims on the first day and one on the second, at 100 coins each; the two refused ones
    // add nothing.
    EXPECT_EQ(player().game.coin, coins + 11 * 100);
}

TEST_F(RewardRoutes, DailyInfoAndSuperDailyBonus) {
    auto info = client->get("/bonus/dailyinfo");
    ASSERT_EQ(info.envelopeStatus(), 0) << info.body;
    auto root = info.json();
    EXPECT_GT(servers::jsonInt(responseOf(root), "bonus"), 0);
    // Checks that the field is there and is an integer, since the jansson macro is false for a
    // missing value; zero would pass.
    EXPECT_TRUE(json_is_integer(json_object_get(responseOf(root), "interval")));

    EXPECT_EQ(client->post("/bonus/superdailybonusclaim", "").envelopeStatus(), 8) << "no bonus running";
    const int64_t now = clock->wallSeconds();
    // No route starts a super bonus here, so it is put into the player directly. The last value,
    // 15, is the number of diamonds the claim must pay.
    change([&](servers::Player& p) { p.superBonus = servers::SuperBonus{true, now + 7 * 86400, 0, 15}; });
    const int64_t diamonds = player().game.diamond;
    auto claim = client->post("/bonus/superdailybonusclaim", "");
    ASSERT_EQ(claim.envelopeStatus(), 0) << claim.body;
    auto claimed = claim.json();
    json_t* bonus = servers::jsonObject(responseOf(claimed), "superbonus");
    EXPECT_EQ(servers::jsonInt(bonus, "diamond"), 15);
    // The clock has not moved since now was read, so the time can be compared exactly: one day
    // after the claim.
    EXPECT_EQ(servers::jsonInt(bonus, "claimtime"), now + 86400);
    EXPECT_EQ(player().game.diamond, diamonds + 15);
    EXPECT_EQ(client->post("/bonus/superdailybonusclaim", "").envelopeStatus(), 8) << "once a day";
}

TEST_F(RewardRoutes, ChallengeCountsStopAtTheTargetAndTheClaimPaysOnce) {
    auto challenge = client->post("/dailychallenge/getsetchallenge", "");
    ASSERT_EQ(challenge.envelopeStatus(), 0) << challenge.body;
    auto root = challenge.json();
    EXPECT_GT(servers::jsonInt(responseOf(root), "endtime"), clock->wallSeconds());
    // A claim on an unfinished challenge answers 1, which keeps it apart from the 8 for a
    // challenge already claimed.
    EXPECT_EQ(client->post("/dailychallenge/claimrewards", "").envelopeStatus(), 1) << "not complete";

    // A task id of 12 and a quantity of 0 are both refused as bad input, before the valid
    // increment is tried.
    EXPECT_EQ(client->post("/dailychallenge/incrementtask", "taskid=12&quantity=1").envelopeStatus(), 1);
    EXPECT_EQ(client->post("/dailychallenge/incrementtask", "taskid=1&quantity=0").envelopeStatus(), 1);
    EXPECT_EQ(client->post("/dailychallenge/incrementtask", "taskid=1&quantity=99").envelopeStatus(), 0);
    // The copy needs a name: looping over player().dailyChallenge->tasks directly would leave the
    // loop reading a temporary that is already destroyed.
    const servers::Player counted = player();
    for (const auto& task : counted.dailyChallenge->tasks) {
        if (task.id == 1) {
            EXPECT_EQ(task.count, task.target) << "stops at the target";
        }
    }
    // One unreadable quantity is enough to refuse the whole request, even though task3 is well
    // formed.
    EXPECT_EQ(client->post("/dailychallenge/incrementtasks", "task3=1&task6=x").envelopeStatus(), 1);
    // Together with task 1, filled above, these increments finish the challenge, which the claim
    // below depends on.
    EXPECT_EQ(client->post("/dailychallenge/incrementtasks", "task3=1&task6=50&task9=2").envelopeStatus(), 0);
    EXPECT_TRUE(player().dailyChallenge->completed);

    const int64_t coins = player().game.coin;
    auto claim = client->post("/dailychallenge/claimrewards", "");
    ASSERT_EQ(claim.envelopeStatus(), 0) << claim.body;
    auto claimed = claim.json();
    EXPECT_TRUE(servers::jsonBool(responseOf(claimed), "claimed"));
    EXPECT_NE(servers::jsonObject(responseOf(claimed), "gamedata"), nullptr);
    EXPECT_EQ(player().game.coin, coins + 1000);
    EXPECT_EQ(client->post("/dailychallenge/claimrewards", "").envelopeStatus(), 8);
    EXPECT_EQ(newClient()->post("/dailychallenge/getsetchallenge", "").envelopeStatus(), 2);
}

TEST_F(RewardRoutes, CashPurchaseVerifiesTheReceiptAndGrantsTheTableOnce) {
    const int64_t coins = player().game.coin;
    auto reply = client->post("/purchase/purchasecashitem", cashPurchase("bingo.coin.pile", "GPA.1"));
    ASSERT_EQ(reply.envelopeStatus(), 0) << reply.body;
    auto root = reply.json();
    json_t* data = servers::jsonObject(responseOf(root), "purchasedata");
    EXPECT_EQ(servers::jsonString(data, "sku"), "bingo.coin.pile");
    EXPECT_EQ(servers::jsonInt(data, "coin"), 1000);
    // The boost list has its eight entries even though this product grants only coins.
    EXPECT_EQ(json_array_size(servers::jsonArray(data, "boost")), 8u);
    EXPECT_EQ(player().game.coin, coins + 1000);
    EXPECT_TRUE(player().hasPurchased);

    // The receipt is correctly signed again, so the repeated order id is what gets it refused.
    EXPECT_EQ(client->post("/purchase/purchasecashitem", cashPurchase("bingo.coin.pile", "GPA.1")).envelopeStatus(), 9)
        << "the order id was used";
    // GPA.2 has not been used before, so this 9 comes from the changed receipt and not from a
    // replay.
    EXPECT_EQ(
        client->post("/purchase/purchasecashitem", cashPurchase("bingo.coin.pile", "GPA.2", true)).envelopeStatus(), 9)
        << "a receipt changed after signing";
    const int64_t rubies = player().game.ruby;
    EXPECT_EQ(client->post("/purchase/purchasecashitem", cashPurchase("bingo.combo.gold", "GPA.3")).envelopeStatus(), 0)
        << "a bundle";
    // The total of 6000 coins is the pile plus the bundle, so neither refused purchase granted
    // anything.
    EXPECT_EQ(player().game.coin, coins + 1000 + 5000);
    EXPECT_EQ(player().game.ruby, rubies + 7);
    // Another account's id under this login answers 4. The body carries no receipt at all, yet the
    // answer is not the receipt refusal 9.
    EXPECT_EQ(
        client->post("/purchase/purchasecashitem", "userid=" + std::to_string(createdId + 1) + "&sku=bingo.coin.pile")
            .envelopeStatus(),
        4);
}

// Sends properly signed receipts throughout, so the status depends on the fault mode alone. Valid
// comes last to show that purchases work again after the refusing modes.
TEST_F(RewardRoutes, ReceiptModeFaultRefusesValidReceipts) {
    struct Case {
        servers::backend::BackendFaults::ReceiptMode mode;
        int status;
    };
    // Counted up before each use, giving GPA.1 to GPA.3, so that no case is refused for reusing an
    // order id.
    int order = 0;
    for (const Case& c : {Case{servers::backend::BackendFaults::ReceiptMode::Invalid, 9},
                          Case{servers::backend::BackendFaults::ReceiptMode::Replayed, 9},
                          Case{servers::backend::BackendFaults::ReceiptMode::Valid, 0}}) {
        server->faults().receiptMode(c.mode);
        EXPECT_EQ(
            client
                ->post("/purchase/purchasecashitem", cashPurchase("bingo.coin.pile", "GPA." + std::to_string(++order)))
                .envelopeStatus(),
            c.status);
    }
    std::string error;
    // The same fault can be armed from JSON; here it replaces the Valid mode the loop ended with.
    servers::JsonPtr list = servers::parseJson(R"([{"fault":"receiptMode","mode":"invalid"}])");
    ASSERT_TRUE(server->faults().armFromJson(list.get(), &error)) << error;
    EXPECT_EQ(client->post("/purchase/purchasecashitem", cashPurchase("bingo.coin.pile", "GPA.9")).envelopeStatus(), 9);
    // An unknown mode word must make arming fail instead of being ignored.
    servers::JsonPtr bad = servers::parseJson(R"([{"fault":"receiptMode","mode":"maybe"}])");
    EXPECT_FALSE(server->faults().armFromJson(bad.get(), &error));
}

TEST_F(RewardRoutes, VirtualPurchaseChargesTheTablesCost) {
    // The balances sit around the prices: 25 rubies pay for one pack at 20 but not two, and 399
    // coins are one short of the boost price.
    change([](servers::Player& p) {
        p.game.ruby = 25;
        p.game.coin = 399;
    });
    auto reply = client->post("/purchase/purchasevirtual", user + "&sku=bingo.diamond.bag");
    ASSERT_EQ(reply.envelopeStatus(), 0) << reply.body;
    auto root = reply.json();
    EXPECT_EQ(servers::jsonInt(servers::jsonObject(responseOf(root), "purchasedata"), "rubycost"), 20);
    EXPECT_EQ(player().game.ruby, 5);
    // Only 5 rubies are left for a price of 20.
    EXPECT_EQ(client->post("/purchase/purchasevirtual", user + "&sku=bingo.diamond.bag").envelopeStatus(), 10);
    EXPECT_EQ(client->post("/purchase/purchasevirtual", user + "&sku=bingo.boost.ingame").envelopeStatus(), 10)
        << "399 coins for 400";
    change([](servers::Player& p) { p.game.coin = 400; });
    // Adds up all boost kinds, so the test does not depend on how the ten bought boosts are spread
    // over them.
    auto total = [this] {
        int64_t sum = 0;
        for (int64_t count : player().game.boost) sum += count;
        return sum;
    };
    const int64_t before = total();
    auto boosts = client->post("/purchase/purchasevirtual", user + "&sku=bingo.boost.ingame");
    ASSERT_EQ(boosts.envelopeStatus(), 0) << boosts.body;
    // Exactly 400 coins are enough, and the purchase may take the balance down to zero.
    EXPECT_EQ(player().game.coin, 0);
    EXPECT_EQ(total(), before + 10);
    EXPECT_EQ(client->post("/purchase/purchasevirtual", user + "&sku=unknown").envelopeStatus(), 1);
    // The table gives this product a cost of 0, so without the refusal it would be free; the
    // answer is 1, not the 10 for too little currency.
    EXPECT_EQ(client->post("/purchase/purchasevirtual", user + "&sku=bingo.coin.pile").envelopeStatus(), 1)
        << "a store product is not sold for game currency";
}

}  // namespace
