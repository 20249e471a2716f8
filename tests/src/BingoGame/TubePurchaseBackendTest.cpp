// The tube's coin purchase against the backend stand-in over HTTPS: the backend charges the price
// of its own purchase table and grants its own pack, the player takes its balances, and the
// realtime server is asked to tell the player (event 105); too few coins are refused with nothing
// charged and the error message shows. Two quick taps buy once.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "App/GameManager.h"
#include "App/SceneUtils.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/PowerBoostTube.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Data/testing/GameConfigsTesting.h"
#include "Data/testing/UserTesting.h"
#include "Shop/PurchaseManager.h"
#include "UI/DialogBox.h"
#include "WebBackendFixture.h"
#include "engine/ControlButton.h"
#include "engine/Dictionary.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Values.h"

namespace {

// SetUp serves this same SKU to the backend inside its XML, so the two spellings must change
// together.
constexpr const char* kSku = "bingo.boost.ingame";

// Holds both sides of a purchase: server->store() has the backend's player, User the client's
// copy. The tests set the two apart and compare them afterwards, so a balance that agrees on both
// sides came over with the backend's answer.
class TubePurchaseBackendTest : public webtest::WebBackendTest {
protected:
    void SetUp() override {
        WebBackendTest::SetUp();
        createAccount();
        id = std::stoull(accountId);
        // The client's user takes the id of the account just created, which is also the key for
        // every store lookup in these tests.
        User::getCurrentUser()->setID(id);
        // The backend's table: 3 boosts for 400 coins. The client's own table says otherwise
        // (it only shows the price): the backend's decides.
        server->faults().xml("GameConfigs.xml",
                             "<?xml version=\"1.0\"?><dataRoot>"
                             "<Purchase_Boost_InGame_Quantity>3</Purchase_Boost_InGame_Quantity>"
                             "<Purchase_Boost_InGame_SKU>bingo.boost.ingame</Purchase_Boost_InGame_SKU>"
                             "<Purchase_Boost_InGame_Cost>400</Purchase_Boost_InGame_Cost>"
                             "</dataRoot>");
        engine::Dictionary* table = engine::Dictionary::create();
        table->setObject(engine::Integer::create(3), "Purchase_Boost_InGame_Quantity");
        // The client's price differs from the backend's on purpose: from 1000 coins a charge at
        // this price would leave 900, one at the backend's price leaves 600.
        table->setObject(engine::Integer::create(100), "Purchase_Boost_InGame_Cost");
        table->setObject(engine::String::create(kSku), "Purchase_Boost_InGame_SKU");
        GameConfigs::getInstance()->setPurchaseData(table);
        // All eight kinds start at 0, so the tube offers the purchase and the total afterwards is
        // just what the backend granted.
        for (int kind = 0; kind < 8; ++kind) User::getCurrentUser()->setBoostCount(static_cast<_MagicBoostID>(kind), 0);
        GameManager::getInstance()->setIsGameActive(true);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Common/common.plist");
    }
    void TearDown() override {
        // The round leaves its scene, and the reference held here is dropped, before the user and
        // the configs are purged. The check covers tests that show no round.
        if (round) round->removeFromParentAndCleanup(true);
        round = nullptr;
        UserTesting::purge();
        GameConfigsTesting::purge();
        WebBackendTest::TearDown();
    }

    void backendCoins(int64_t coins) {
        // A failed ASSERT in a helper leaves the helper, not the test, so the test would go on
        // with the store's old balance.
        ASSERT_TRUE(server->store().modify(id, [&](servers::Player& p) {
            p.game.coin = coins;
            // Cleared so that backendBoosts later counts just the purchased pack.
            for (auto& count : p.game.boost) count = 0;
        }));
    }
    int64_t backendBoosts() const {
        int64_t sum = 0;
        const std::optional<servers::Player> player = server->store().find(id);
        // An unknown player sums to 0, the same as a player without boosts.
        if (player)
            for (int64_t count : player->game.boost) sum += count;
        return sum;
    }

    // The round scene from its layout with its tube set up, running.
    PowerBoostTube* showTube() {
        round = dynamic_cast<InGameScene*>(SceneUtils::loadNodeFromCCB("BingoGame/InGameScene.ccbi"));
        // A layout that fails to load, or has another root class, ends in a null tube here, which
        // the callers assert on.
        if (!round) return nullptr;
        PowerBoostTube* tube = round->getPowerBoostTube();
        if (tube) tube->initialize(21, false);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(round);
        engine::Director::getInstance()->runWithScene(scene);
        // One frame runs with the new scene before a test taps in it.
        engine::testing::runFrames(1);
        return tube;
    }
    void tapBuyButton(PowerBoostTube* tube) {
        engine::ControlButton* button = tube->getBuyBoostBtn();
        const engine::Size size = button->getContentSize();
        // The tap needs world coordinates, so the button's centre is converted from its own: a
        // button of 80 by 40 is hit at its local point (40, 20).
        engine::testing::tap(button->convertToWorldSpace(engine::Point(size.width / 2, size.height / 2)));
    }

    uint64_t id = 0;
    engine::RefPtr<InGameScene> round;
};

TEST_F(TubePurchaseBackendTest, ThePackIsChargedAndGrantedByTheBackendOnceForTwoTaps) {
    backendCoins(1000);
    User* user = User::getCurrentUser();
    user->setCoins(1000);
    PowerBoostTube* tube = showTube();
    ASSERT_NE(tube, nullptr);
    ASSERT_TRUE(tube->getBuyBoostPrompt()->isVisible()) << "no boost owned, coins enough";
    // The title comes from the client's table, with three blanks in front of the number, although
    // the backend charges 400.
    EXPECT_EQ(tube->getBuyBoostBtn()->getTitleForState(engine::ControlState::Normal), "   100");

    tapBuyButton(tube);
    // No frame loop runs between the two taps, so the second one meets a purchase still waiting
    // for its answer.
    tapBuyButton(tube);
    EXPECT_TRUE(tube->getPurchaseInProgress());
    EXPECT_FALSE(tube->getBuyBoostBtn()->isEnabled());
    // The flag clears when the answer has been handled; before that the balances below would still
    // be the old ones.
    ASSERT_TRUE(runUntil([&] { return !tube->getPurchaseInProgress(); }));

    // One charge leaves 1000 - 400 = 600; had both taps bought, 200 would be left.
    EXPECT_EQ(server->store().find(id)->game.coin, 600) << "one purchase at the backend's price";
    EXPECT_EQ(backendBoosts(), 3);
    EXPECT_EQ(user->getCoins(), 600);
    EXPECT_EQ(user->getTotalBoostCount(), 3);
    EXPECT_FALSE(tube->getBuyBoostPrompt()->isVisible());
    EXPECT_TRUE(tube->getBuyBoostBtn()->isEnabled());
    EXPECT_TRUE(server->store().takeGameDataReload(id)) << "the realtime server tells the player";
}

TEST_F(TubePurchaseBackendTest, TooFewCoinsAtTheBackendIsRefusedWithNothingCharged) {
    backendCoins(50);
    // With 1000 coins against the client's price of 100 the button can be tapped and the request
    // goes out, so the refusal comes from the backend, where 50 is less than 400.
    User::getCurrentUser()->setCoins(1000);  // the client's word counts for nothing
    PowerBoostTube* tube = showTube();
    ASSERT_NE(tube, nullptr);
    tapBuyButton(tube);
    ASSERT_TRUE(runUntil([&] { return !tube->getPurchaseInProgress(); }));

    EXPECT_EQ(server->store().find(id)->game.coin, 50);
    EXPECT_EQ(backendBoosts(), 0);
    EXPECT_EQ(User::getCurrentUser()->getTotalBoostCount(), 0);
    // A refused purchase changes no balance, so no reload is waiting for the player.
    EXPECT_FALSE(server->store().takeGameDataReload(id));
    auto* dialog = dynamic_cast<DialogBox*>(round->getChildByTag(PowerBoostTube::kPurchaseDialogTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMessage(), PowerBoostTube::kPurchaseErrorText);
    EXPECT_TRUE(tube->getBuyBoostPrompt()->isVisible());
    EXPECT_TRUE(tube->getBuyBoostBtn()->isEnabled()) << "usable again at once";
}

TEST_F(TubePurchaseBackendTest, MissingAndPendingProductsAnswerAtOnce) {
    backendCoins(1000);
    // Records each answer in the order it arrives, which lets the test tell immediate answers from
    // the late one.
    struct Heard : engine::Object {
        void onPurchase(int code, int, int, int, int, int, const int*, void* data) {
            codes.push_back(code);
            datas.push_back(data);
        }
        std::vector<int> codes;
        std::vector<void*> datas;
    };
    // Held to the end of the test, so the object is still there when the last answer arrives
    // during runUntil.
    engine::RefPtr<Heard> heard = engine::RefPtr<Heard>::adopt(new Heard());
    PurchaseManager* manager = PurchaseManager::getInstance();
    int tag = 7;
    manager->makeVirtualPurchase(nullptr, heard, &Heard::onPurchase, &tag);
    manager->makeVirtualPurchase("", heard, &Heard::onPurchase, nullptr);
    manager->makeVirtualPurchase(kSku, heard, &Heard::onPurchase, nullptr);
    manager->makeVirtualPurchase(kSku, heard, &Heard::onPurchase, &tag);
    // Nothing has waited yet, so these three came from within the calls: 2 for the null and the
    // empty SKU, 3 for the repeated one. The first valid request is still open and has added no
    // code.
    EXPECT_EQ(heard->codes, (std::vector<int>{2, 2, 3}));
    // The caller's data pointer comes back even with a refusal.
    EXPECT_EQ(heard->datas[0], &tag);
    ASSERT_TRUE(runUntil([&] { return heard->codes.size() == 4; }));
    EXPECT_EQ(heard->codes[3], 0);
    EXPECT_FALSE(manager->isVirtualPurchasePending(kSku));
    // The repeated request charged nothing: 1000 - 400 = 600.
    EXPECT_EQ(server->store().find(id)->game.coin, 600);
}

}  // namespace
