// The rewards pop-up on the result screen: its four rows and their flights, the values the bars
// end on, the egg screen's buttons with their counts and prices, opening eggs with scissors,
// coins and both (each claim carrying only the collection rewards it added), the wait for the
// reward claim's reply, and the first game's tutorial steps.
#include <functional>
#include <string>
#include <vector>

#include "BingoGame/BingoGameResult.h"
#include "BingoGame/CollectionManager.h"
#include "BingoGame/CollectionReward.h"
#include "BingoGame/GameResultScene.h"
#include "BingoGame/MagicBoostActions.h"
#include "BingoGame/MagicEgg.h"
#include "BingoGame/Reward.h"
#include "BingoGame/RewardsPopUp.h"
#include "BingoGame/StatsColumn.h"
#include "CollectionTestSupport.h"
#include "Data/GameConfigRecords.h"
#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Data/testing/GameConfigsTesting.h"
#include "Data/testing/LevelsDataTesting.h"
#include "Data/testing/RoomsDataTesting.h"
#include "Data/testing/UserTesting.h"
#include "Lobby/TutorialLayer.h"
#include "Lobby/TutorialManager.h"
#include "RoundPopUpTestSupport.h"
#include "UI/HudLabel.h"
#include "UI/Scale9Button.h"
#include "UI/StatsBar.h"
#include "UI/XPBar.h"
#include "Web/WebFrame.h"
#include "Web/testing/WebFrameTesting.h"
#include "engine/Array.h"
#include "engine/BitmapLabel.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/Values.h"
#include "engine/standin/Log.h"

namespace {

using engine::Point;
using uitest::advance;

constexpr int kRoom = 1;
// The player's balances at the start of a test. Expected totals are written as these plus the
// amounts won, such as kCoins + 300 for 1300. Tests that depend on what the player can afford set
// their own coin count instead.
constexpr int kCoins = 1000;
constexpr int kDiamonds = 50;
constexpr int kRuby = 20;

// What the result scene hears: each egg claim with the collection rewards it would send (taken
// from the record as the result scene takes them), and the pop-up's reports.
class FakeResultScene : public RewardsPopUpDelegate {
public:
    // One call to claimMagicEggReward, with the prizes of all its eggs added up. Boosts are
    // counted without regard to their kind.
    struct Claim {
        int eggs = 0;
        int coins = 0;
        int diamonds = 0;
        int xp = 0;
        int boosts = 0;
        int coinsSpent = 0;
        int scissorsUsed = 0;
        // Plain pointers, kept so that a test can compare them by identity with the entries in the
        // record's own list. They take no reference, so they are good only as long as the rewards
        // are kept alive elsewhere.
        std::vector<CollectionReward*> rewards;
    };
    // Adds up the opened eggs at the moment of the call. The pop-up lets go of its opened eggs
    // once they are claimed, so the numbers have to be copied here rather than read from the array
    // later. The casts are unchecked: the array must hold nothing but MagicEgg objects.
    void claimMagicEggReward(engine::Array* opened, int coinsSpent, int scissorsUsed) override {
        Claim claim;
        claim.coinsSpent = coinsSpent;
        claim.scissorsUsed = scissorsUsed;
        for (engine::Object* o : *opened) {
            auto* egg = static_cast<MagicEgg*>(o);
            ++claim.eggs;
            claim.coins += egg->getNumCoins();
            claim.diamonds += egg->getNumDiamonds();
            claim.xp += egg->getNumXP();
            claim.boosts += static_cast<int>(egg->getMagicBoosts()->count());
        }
        // Taking is a reading that uses up: the record hands out a reward once and then counts it
        // as claimed. It must therefore happen exactly once per claim, or the later claims in a
        // test would come out with the wrong rewards.
        if (result)
            for (engine::Object* o : *result->takeUnclaimedCollectionRewards())
                claim.rewards.push_back(static_cast<CollectionReward*>(o));
        claims.push_back(claim);
    }
    // Asked by the pop-up when the player continues to the eggs. A test sets the flag to false to
    // keep the pop-up waiting, and back to true before it posts the reply's notification.
    bool getRewardsClaimed() const override { return rewardsClaimed; }
    // The report is logged with the pop-up's tag. Pop-ups here are given tag 2, so one finished
    // close reads "close 2", and a second report would show as a second entry.
    void closeButtonPressed(PopUpLayer* p) override { log.push_back("close " + std::to_string(p->getTag())); }
    void buttonPressed(PopUpLayer* p) override { log.push_back("button " + std::to_string(p->getTag())); }

    // Not owned. The fixture's RefPtr holds the record, so a test that replaces the record and
    // goes on to claim eggs must point this at the new one first.
    BingoGameResult* result = nullptr;
    bool rewardsClaimed = true;
    std::vector<Claim> claims;
    std::vector<std::string> log;
};

class RewardsPopUpTest : public roundpopups::RoundPopUpTest {
protected:
    // The base fixture comes first because the pop-up tests run in the scene it provides. The
    // player is purged before being fetched, so the values below land on the player the test will
    // use and not on one left by an earlier test.
    void SetUp() override {
        RoundPopUpTest::SetUp();
        // Each request is kept in a RefPtr, so a test can count the requests and read their
        // addresses after the sender has let go of them.
        webframe::setSendHookForTesting([this](engine::HttpRequest* r) { sent.emplace_back(r); });
        UserTesting::purge();
        User* player = User::getCurrentUser();
        player->setLevel(3);
        player->setXP(10);
        player->setCoins(kCoins);
        player->setDiamonds(kDiamonds);
        player->setRuby(kRuby);
        player->setScissors(0);
        // With this price the sums stay easy to follow: two eggs cost 200 and three cost 300.
        // Tests of the price itself set another value before the pop-up is made.
        GameConfigs::getInstance()->setCostOneScissor(100);
        // Every weight 0: an egg made here is empty until a test fills it.
        GameConfigs::getInstance()->setMagicEggData(MagicEggData::create(100, 7, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0));
        result = BingoGameResult::create();
        owner.result = result.get();
    }
    // The tutorial state, the player and the tables are shared by the whole process, so they are
    // put back here for the next test. The send hook captures this fixture and must be removed
    // before the fixture goes away.
    void TearDown() override {
        TutorialManager::getInstance()->setInTutorial(false);
        TutorialManager::getInstance()->setCurrTutorialState(TutorialManager::kTutorialStateNone);
        webframe::setSendHookForTesting(nullptr);
        sent.clear();
        held = nullptr;
        result = nullptr;
        UserTesting::purge();
        GameConfigsTesting::purge();
        LevelsDataTesting::purge();
        RoundPopUpTest::TearDown();
    }

    // The result screen in the running scene with its column of bars (made from the player now).
    StatsColumn* resultScreen() {
        GameResultScene* screen = GameResultScene::create(kRoom, nullptr);
        // ASSERT macros need a function that returns void, so the helper records the failure and
        // returns null. Callers have to check the result with an ASSERT of their own before using
        // it.
        EXPECT_NE(screen, nullptr);
        if (!screen) return nullptr;
        scene->addChild(screen);
        StatsColumn* made = StatsColumn::create(kRoom);
        EXPECT_NE(made, nullptr);
        if (!made) return nullptr;
        screen->addChild(made);
        // The pop-up is never handed the column. It has to find the bars through the result
        // screen, so without this call it would behave as if there were none.
        screen->setStatsColumn(made);
        return made;
    }

    // Makes an egg with exactly the given prizes. Type 1 draws from the weights, which SetUp has
    // put at 0, so nothing random is mixed in. The tutorial test uses type 0 instead, which comes
    // with prizes of its own.
    static MagicEgg* egg(int coins = 0, int diamonds = 0, int xp = 0, std::vector<MagicBoost*> boosts = {},
                         int collectibles = 0) {
        MagicEgg* made = MagicEgg::create(1);
        EXPECT_NE(made, nullptr);
        if (!made) return nullptr;
        made->setNumCoins(coins);
        made->setNumDiamonds(diamonds);
        made->setNumXP(xp);
        made->setNumCollectibles(collectibles);
        for (MagicBoost* boost : boosts) made->getMagicBoosts()->addObject(boost);
        return made;
    }
    // The default of 10 coins per egg is what the expected totals count on: three opened eggs add
    // 30 to the coin bar.
    void addEggs(int n, int coins = 10) {
        for (int i = 0; i < n; ++i) result->addMagicEgg(egg(coins));
    }

    // The pop-up made, shown (tag 2) and popped in.
    RewardsPopUp* shownPopUp() {
        RewardsPopUp* popUp = RewardsPopUp::create(&owner, result.get(), kRoom);
        EXPECT_NE(popUp, nullptr);
        if (!popUp) return nullptr;
        popUp->setTag(2);
        popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
        held = popUp;  // read after it has closed
        // Half a second is enough for the pop-up to be in place, yet shorter than the 0.8 s the
        // first row's flight needs. A test can therefore still act before any amount has reached
        // its bar.
        advance(0.5);
        return popUp;
    }

    // Gives back a readable text even when there is no button or no title, so a failed comparison
    // prints what was found instead of crashing on a null pointer.
    static std::string title(Scale9Button* button) {
        if (!button) return "(none)";
        auto* label = dynamic_cast<engine::Label*>(button->getTitleLabelForState(engine::ControlState::Normal));
        return label ? label->getString() : "(no title)";
    }
    // Sends a touch to the node's place on the screen instead of calling the button. Whatever lies
    // on top can take the touch, which is what the tutorial test relies on.
    static void tapControl(engine::Node* node) { engine::testing::tap(uitest::onScreen(node)); }

    // The bitmap texts of the button layer with their left edge and height, in child order.
    struct Text {
        std::string text;
        float left, y;
        // The positions are compared exactly, so moving a text by even a fraction of a unit makes
        // the comparison fail.
        bool operator==(const Text& o) const { return text == o.text && left == o.left && y == o.y; }
    };
    static std::vector<Text> texts(RewardsPopUp* popUp) {
        std::vector<Text> out;
        // Looks at the layer's direct children only and keeps the bitmap labels. Button titles and
        // labels nested deeper do not appear in the list.
        for (engine::Object* o : *popUp->getButtonLayer()->getChildren())
            if (auto* label = dynamic_cast<engine::BitmapLabel*>(o))
                out.push_back({label->getString(), label->getPosition().x, label->getPosition().y});
        return out;
    }
    // The whole text must match, including case and trailing spaces. "X 2" on the first egg screen
    // and "x 2" after an opening are thus two different texts.
    static bool hasText(engine::Node* node, const std::string& text) {
        for (engine::Object* o : *PopUpLayer::getAllChildren(node))
            if (auto* label = dynamic_cast<engine::Label*>(o)) {
                if (label->getString() == text) return true;
            } else if (auto* bitmap = dynamic_cast<engine::BitmapLabel*>(o)) {
                if (bitmap->getString() == text) return true;
            }
        return false;
    }
    // The x of the sprite of that frame on the button layer at height y, or -999.
    static float spriteX(RewardsPopUp* popUp, const char* frame, float y) {
        // Frames are compared by pointer, which works because the sprite and this lookup both get
        // the frame from the same cache. If the cache does not have the frame, the answer is -999,
        // just as when no sprite shows it.
        engine::SpriteFrame* wanted = engine::SpriteFrameCache::getInstance()->spriteFrameByName(frame);
        for (engine::Object* o : *popUp->getButtonLayer()->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(o);
            if (sprite && wanted && sprite->displayFrame() == wanted && sprite->getPosition().y == y)
                return sprite->getPosition().x;
        }
        return -999;
    }

    // Declared before the held pop-up, which keeps a pointer to it as its delegate. Members are
    // destroyed in reverse order, so the delegate outlives the pop-up even if TearDown did not
    // release it.
    FakeResultScene owner;
    // Keeps the pop-up alive after it has closed, so that its eggs, scissors and shown values can
    // still be read.
    engine::RefPtr<RewardsPopUp> held;
    engine::RefPtr<BingoGameResult> result;
    std::vector<engine::RefPtr<engine::HttpRequest>> sent;
    engine::LogCapture quiet;
};

// --- The first screen ---------------------------------------------------------------------------

TEST_F(RewardsPopUpTest, EachRowShowsItsAmountAndFliesItAfterTheRowsBeforeIt) {
    // Rows with an amount arrive 0.25 s apart, the first at 0.8 s, and a row of zero leaves no
    // gap. In the second case experience and coins are 0, so ruby moves up to 0.8 s and diamonds
    // follow at 1.05 s.
    struct Case {
        int xp, ruby, coins, diamonds;
        // When each bar (experience, ruby, coin, diamond) takes its amount; -1 for at once.
        std::vector<float> arrivals;
    };
    // A flight takes its delay, 0.2 s aside, 0.3 s of flight, and adds 0.05 s into the fade.
    const std::vector<Case> cases = {
        {40, 3, 250, 2, {0.8f, 1.05f, 1.3f, 1.55f}},
        {0, 3, 0, 2, {-1, 0.8f, -1, 1.05f}},
        {40, 0, 250, 0, {0.8f, -1, 1.05f, -1}},
        {0, 0, 0, 0, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.xp) + "/" + std::to_string(c.ruby) + "/" + std::to_string(c.coins) + "/" +
                     std::to_string(c.diamonds));
        StatsColumn* column = resultScreen();
        ASSERT_NE(column, nullptr);
        result = BingoGameResult::create();
        result->setNumXP(c.xp);
        result->setNumRuby(c.ruby);
        result->setNumCoins(c.coins);
        result->setNumDiamonds(c.diamonds);
        // Experience and level are joined into one number, so a level-up that sets the experience
        // back still shows as a change: level 3 with 10 experience reads 3010. The functions
        // capture the column by reference and are made anew for each case.
        const std::vector<std::function<int()>> bars = {
            [&] { return column->getXPBar()->getTargetXP() + 1000 * column->getXPBar()->getTargetLevel(); },
            [&] { return column->getRubyBar()->getTargetValue(); },
            [&] { return column->getCoinBar()->getTargetValue(); },
            [&] { return column->getDiamondBar()->getTargetValue(); },
        };
        // Read before the pop-up exists, so that an amount added while it is being made or shown
        // also counts as a change.
        std::vector<int> before;
        for (auto& bar : bars) before.push_back(bar());

        RewardsPopUp* popUp = RewardsPopUp::create(&owner, result.get(), kRoom);
        ASSERT_NE(popUp, nullptr);
        // Shown directly instead of through shownPopUp, because that helper lets half a second
        // pass and the arrival times below are counted from this moment.
        popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
        EXPECT_EQ(texts(popUp), (std::vector<Text>{{"experience", -40, 89},
                                                   {"+ " + std::to_string(c.xp), 78, 89},
                                                   {"ruby", -40, 47},
                                                   {"+ " + std::to_string(c.ruby), 78, 47},
                                                   {"coins", -40, 5},
                                                   {"+ " + std::to_string(c.coins), 78, 5},
                                                   {"diamonds", -40, -37},
                                                   {"+ " + std::to_string(c.diamonds), 78, -37}}));
        EXPECT_FALSE(popUp->getCloseButton()->isVisible());
        EXPECT_EQ(title(popUp->getButton()), "continue");

        // -2 means that no change has been seen yet. -1 means that the bar had already changed
        // when the pop-up was shown, before any time passed.
        std::vector<float> seen(4, -2);
        for (size_t i = 0; i < 4; ++i)
            if (bars[i]() != before[i]) seen[i] = -1;
        // t stands in the middle of a step, so rounding cannot add or drop a step at the end. An
        // arrival is noted at the end of its step: the first pass has t = 0.025 and would note
        // 0.05. The noted time can be up to one step late, hence the tolerance of 0.051 below.
        for (float t = 0.025f; t < 2.5f; t += 0.05f) {
            advance(0.05);
            for (size_t i = 0; i < 4; ++i)
                if (seen[i] == -2 && bars[i]() != before[i]) seen[i] = t + 0.025f;
        }
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            if (c.arrivals[i] < 0)
                EXPECT_TRUE(seen[i] == -1 || seen[i] == -2) << "a zero row adds at once (nothing to see)";
            else
                EXPECT_NEAR(seen[i], c.arrivals[i], 0.051f);
        }
        // The old result screen has to go before the next case makes its own, otherwise the new
        // pop-up could find the old bars.
        scene->removeAllChildrenWithCleanup(true);
        engine::testing::runFrames(1);
    }
}

TEST_F(RewardsPopUpTest, ContinueWithoutEggsSetsTheBarsToTheirFinalValuesAndNothingCountsTwice) {
    StatsColumn* column = resultScreen();
    ASSERT_NE(column, nullptr);
    // 10 + 500 experience from level 3 crosses into the levels above.
    result->setNumXP(500);
    result->setNumRuby(4);
    result->setNumCoins(300);
    result->setNumDiamonds(6);
    int xp = 0, level = 0;
    // The expected level and experience come from the same calculation the player data uses,
    // starting at level 3 with 10. The check after it makes sure that the table really brings a
    // level-up, since the test would prove little without one.
    User::getXPStatsAfterAdd(500, 10, 3, xp, level);
    ASSERT_GT(level, 3) << "the shipped level table has a level-up within 500 experience";

    RewardsPopUp* popUp = shownPopUp();
    ASSERT_NE(popUp, nullptr);
    // The final values are known as soon as the pop-up is made. They are checked here at 0.5 s,
    // while the flights are still on their way and the bars have not taken the amounts.
    EXPECT_EQ(popUp->getShownXP(), xp);
    EXPECT_EQ(popUp->getShownLevel(), level);
    EXPECT_EQ(popUp->getShownMaxXP(), LevelsData::getLevelData(level)->getMaxXP());
    EXPECT_EQ(popUp->getShownCoins(), kCoins + 300);
    EXPECT_EQ(popUp->getShownDiamonds(), kDiamonds + 6);
    EXPECT_EQ(popUp->getShownRuby(), kRuby + 4);

    // Before any flight has arrived.
    tapControl(popUp->getButton());
    // Run twice: right after the press, to show that the bars jump to their end values without
    // counting up, and again 3 s later. By then even the last row's flight, due at 1.55 s, would
    // have arrived.
    auto settled = [&] {
        EXPECT_EQ(column->getCoinBar()->getCurrentDisplayValue(), kCoins + 300);
        EXPECT_EQ(column->getDiamondBar()->getCurrentDisplayValue(), kDiamonds + 6);
        EXPECT_EQ(column->getRubyBar()->getCurrentDisplayValue(), kRuby + 4);
        EXPECT_EQ(column->getXPBar()->getCurrLevel(), level);
        EXPECT_EQ(column->getXPBar()->getCurrXP(), xp);
    };
    settled();
    advance(3);
    settled();  // the flights cut short by the close add nothing afterwards
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 2"}));
    EXPECT_TRUE(owner.claims.empty());
}

TEST_F(RewardsPopUpTest, WithoutAResultScreenOrARecordNothingBreaks) {
    EXPECT_EQ(RewardsPopUp::create(&owner, nullptr, kRoom), nullptr);
    // A result screen left over from an earlier test would supply bars and make the rest of this
    // test meaningless.
    ASSERT_EQ(GameResultScene::sharedScene(), nullptr);
    result->setNumCoins(50);
    addEggs(1);
    User::getCurrentUser()->setScissors(1);
    RewardsPopUp* popUp = shownPopUp();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getShownCoins(), kCoins + 50) << "the player's own values stand in for missing bars";
    tapControl(popUp->getButton());
    ASSERT_TRUE(popUp->isEggScreenShown());
    tapControl(popUp->getOpenButton());
    advance(5);
    // Opening, claiming and closing must not depend on the bars: the egg is still claimed once,
    // and the pop-up still reports its close.
    EXPECT_EQ(owner.claims.size(), 1u);
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 2"}));
}

// --- Waiting for the reward claim -----------------------------------------------------------------

TEST_F(RewardsPopUpTest, WithEggsContinueWaitsForTheRewardClaimsReply) {
    ASSERT_NE(resultScreen(), nullptr);
    addEggs(2);
    // Must be set before the press, since the pop-up looks at the flag when the player continues.
    owner.rewardsClaimed = false;
    RewardsPopUp* popUp = shownPopUp();
    ASSERT_NE(popUp, nullptr);
    tapControl(popUp->getButton());
    EXPECT_FALSE(popUp->isEggScreenShown());
    ASSERT_NE(popUp->getLoadingLabel(), nullptr);
    EXPECT_EQ(popUp->getLoadingLabel()->getParent(), popUp);
    EXPECT_EQ(popUp->getLoadingLabel()->getZOrderShown(), RewardsPopUp::kLoadingZOrder);
    EXPECT_EQ(popUp->getLoadingLabel()->getString(), "Loading\u2219\u2219\u2219");
    engine::RefPtr<HudLabel> loading = popUp->getLoadingLabel();  // read after it has gone
    // Far longer than the pop-up's animations, to show that there is no time limit after which it
    // goes on by itself.
    advance(10);
    EXPECT_FALSE(popUp->isEggScreenShown()) << "no reply, no egg screen";

    // The reply arrives (a failure counts too: the result scene sets the flag either way).
    owner.rewardsClaimed = true;
    engine::NotificationCenter::getInstance()->postNotification("BingoNotification_ClaimRewardsReturn");
    // No frame runs between the notification and this check, so the egg screen must be built
    // inside the notification's handler.
    EXPECT_TRUE(popUp->isEggScreenShown());
    // The pop-up forgets the label at once, although it stays on the screen until its shrinking
    // ends. That is why the test keeps a reference of its own.
    EXPECT_EQ(popUp->getLoadingLabel(), nullptr);
    advance(1);
    EXPECT_EQ(loading->getParent(), nullptr) << "the notice shrinks away";
    // The pop-up stops listening after the first reply. A second notification therefore cannot
    // build the egg screen again, nor reach a pop-up that has gone.
    EXPECT_FALSE(engine::NotificationCenter::getInstance()->hasObserver(popUp, "BingoNotification_ClaimRewardsReturn"));
    EXPECT_TRUE(popUp->getCloseButton()->isVisible());
    EXPECT_TRUE(hasText(popUp->getButtonLayer(), "Collected 2 Magic Eggs!"));
    EXPECT_TRUE(hasText(popUp->getButtonLayer(), "X 2"));
}

TEST_F(RewardsPopUpTest, AReplyAlreadyInLeadsStraightToTheEggScreen) {
    ASSERT_NE(resultScreen(), nullptr);
    addEggs(1);
    RewardsPopUp* popUp = shownPopUp();
    ASSERT_NE(popUp, nullptr);
    {
        // The chain's previous pop-up goes while this one shows: it purges the unused frames.
        engine::RefPtr<PopUpLayer> before = PopUpLayer::create(nullptr, nullptr, "before", "ok");
        ASSERT_NE(before.get(), nullptr);
    }
    // Gives the released pop-up a frame to go away completely, so that its purge happens before
    // the press builds the egg screen and not after it.
    engine::testing::runFrames(1);
    tapControl(popUp->getButton());
    EXPECT_TRUE(popUp->isEggScreenShown());
    EXPECT_NE(popUp->getOpenButton(), nullptr) << "the open button is made after the purge";
    EXPECT_EQ(popUp->getLoadingLabel(), nullptr);
    EXPECT_TRUE(hasText(popUp->getButtonLayer(), "Collected 1 Magic Egg!"));
    // Moving on to the egg screen is a step inside the pop-up, and the owner hears neither a press
    // nor a close.
    EXPECT_TRUE(owner.log.empty());
}

// --- The egg screen's buttons ---------------------------------------------------------------------

TEST_F(RewardsPopUpTest, TheOpenButtonFollowsScissorsCoinsAndTheCost) {
    // With scissors the title names the number of waiting eggs, even if there are fewer scissors:
    // 3 eggs and 1 scissors still read "open with 3". Without scissors it names the price of the
    // eggs the coins can pay for: 250 coins at 100 each open 2, so the price is 200. A cost of 0
    // or less counts as not affordable. The trailing spaces belong to the title, and the coin icon
    // moves from 91 to 98 when the price has four digits.
    struct Case {
        int eggs, scissors, coins, cost;
        std::string button;
        float coinIconX;  // -999: no coin icon
    };
    const std::vector<Case> cases = {
        {3, 5, 1000, 100, "open with 3       ", -999}, {3, 1, 1000, 100, "open with 3       ", -999},
        {3, 0, 250, 100, "open for 200       ", 91},   {3, 0, 1000, 100, "open for 300       ", 91},
        {3, 0, 5000, 500, "open for 1500       ", 98}, {3, 0, 50, 100, "not enough coins", -999},
        {3, 0, 1000, 0, "not enough coins", -999},     {3, 0, 1000, -20, "not enough coins", -999},
        {3, 0, 0, 100, "not enough coins", -999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button + " " + std::to_string(c.cost));
        // The player's values and the price are set before the result screen and the pop-up are
        // made, because the bars take their values from the player at that moment.
        User::getCurrentUser()->setScissors(c.scissors);
        User::getCurrentUser()->setCoins(c.coins);
        GameConfigs::getInstance()->setCostOneScissor(c.cost);
        ASSERT_NE(resultScreen(), nullptr);
        result = BingoGameResult::create();
        owner.result = result.get();
        addEggs(c.eggs);
        RewardsPopUp* popUp = shownPopUp();
        ASSERT_NE(popUp, nullptr);
        tapControl(popUp->getButton());
        ASSERT_TRUE(popUp->isEggScreenShown());
        EXPECT_EQ(title(popUp->getOpenButton()), c.button);
        EXPECT_EQ(popUp->getOpenButton()->getPosition(), Point(0, -91));
        EXPECT_TRUE(hasText(popUp->getButtonLayer(), std::to_string(c.scissors) + " x"));
        EXPECT_EQ(spriteX(popUp, "coin.png", -89), c.coinIconX);
        // The scissors icon follows from owning any at all, not from owning enough for every egg.
        EXPECT_EQ(spriteX(popUp, "magicBoost/scissors.png", -89), c.scissors > 0 ? 86 : -999);
        scene->removeAllChildrenWithCleanup(true);
        engine::testing::runFrames(1);
    }
}

TEST_F(RewardsPopUpTest, NotEnoughCoinsClosesWithoutAClaim) {
    GameConfigs::getInstance()->setCostOneScissor(0);
    ASSERT_NE(resultScreen(), nullptr);
    addEggs(2);
    RewardsPopUp* popUp = shownPopUp();
    ASSERT_NE(popUp, nullptr);
    // A price of 0 does not mean that the eggs are free: none can be opened, and the price must
    // not be used as a divisor.
    EXPECT_EQ(popUp->eggsCoinsCanOpen(), 0);
    tapControl(popUp->getButton());
    tapControl(popUp->getOpenButton());
    advance(1);
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 2"}));
    EXPECT_TRUE(owner.claims.empty()) << "eggs left unopened are not claimed";
    // The eggs stay in the pop-up's own list after the close, which shows that none of them was
    // opened along the way.
    EXPECT_EQ(popUp->getUnopenedEggs()->count(), 2u);
}

// --- Opening --------------------------------------------------------------------------------------

TEST_F(RewardsPopUpTest, ScissorsCoinsOrBothPayForTheEggsAndEachPaymentIsClaimedOnce) {
    // The parts of a claim that tell how it was paid for. Prizes are left out here and checked
    // through the coin bar instead.
    struct Claimed {
        int eggs, coinsSpent, scissorsUsed;
        bool operator==(const Claimed& o) const {
            return eggs == o.eggs && coinsSpent == o.coinsSpent && scissorsUsed == o.scissorsUsed;
        }
    };
    struct Case {
        const char* name;
        int eggs, scissors, coins;
        int taps;  // open buttons pressed
        std::vector<Claimed> claims;
        int scissorsLeft;
        int coinsShown;  // the coin bar at the end: the player's coins, the eggs' 10 each, less the price
        unsigned unopened;
    };
    // In the second case the first press uses the one pair of scissors for one egg, and the second
    // pays 2 x 100 for the others, so the bar ends on 1000 + 30 - 200 = 830. In the third case 250
    // coins pay for two eggs, which leaves 250 + 20 - 200 = 70 and one egg unopened.
    const std::vector<Case> cases = {
        {"all with scissors", 3, 5, 1000, 1, {{3, 0, 3}}, 2, 1000 + 30, 0},
        {"scissors then coins", 3, 1, 1000, 2, {{1, 0, 1}, {2, 200, 0}}, 0, 1000 + 30 - 200, 0},
        {"coins for what they can", 3, 0, 250, 1, {{2, 200, 0}}, 0, 250 + 20 - 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User::getCurrentUser()->setScissors(c.scissors);
        User::getCurrentUser()->setCoins(c.coins);
        StatsColumn* column = resultScreen();
        ASSERT_NE(column, nullptr);
        result = BingoGameResult::create();
        owner.result = result.get();
        // The fake result screen lives as long as the whole test, so what it noted in the previous
        // case is cleared first.
        owner.claims.clear();
        owner.log.clear();
        addEggs(c.eggs);
        RewardsPopUp* popUp = shownPopUp();
        ASSERT_NE(popUp, nullptr);
        tapControl(popUp->getButton());
        ASSERT_TRUE(popUp->isEggScreenShown());
        for (int tap = 0; tap < c.taps; ++tap) {
            SCOPED_TRACE(tap);
            ASSERT_NE(popUp->getOpenButton(), nullptr);
            const int coinsBefore = column->getCoinBar()->getCurrentDisplayValue();
            // Read before the press, because the press itself uses up the scissors.
            const bool withCoins = popUp->getScissorsLeft() == 0;
            tapControl(popUp->getOpenButton());
            if (withCoins) {
                // The 200 fits both cases that pay with coins, since each of them buys two eggs.
                // The displayed value is checked, not the target, so the price has to come off
                // without counting down.
                EXPECT_EQ(column->getCoinBar()->getCurrentDisplayValue(), coinsBefore - 200)
                    << "the price leaves the coin bar at once";
            }
            if (tap + 1 < c.taps) {
                EXPECT_TRUE(hasText(popUp->getButtonLayer(), "x 2"));
                EXPECT_TRUE(hasText(popUp->getButtonLayer(), "still\nunopened!"));
                EXPECT_EQ(title(popUp->getOpenButton()), "open for 200       ");
                // Time for the first egg's show to end before the next press. The log must stay
                // empty, as the end of a show closes the pop-up only when no further opening is
                // possible.
                advance(2);
                EXPECT_TRUE(owner.log.empty()) << "more eggs wait: the pop-up stays";
            }
        }
        advance(3);
        std::vector<Claimed> claimed;
        for (const auto& claim : owner.claims) claimed.push_back({claim.eggs, claim.coinsSpent, claim.scissorsUsed});
        EXPECT_EQ(claimed, c.claims);
        EXPECT_EQ(popUp->getScissorsLeft(), c.scissorsLeft);
        EXPECT_EQ(popUp->getUnopenedEggs()->count(), c.unopened);
        EXPECT_EQ(popUp->getOpenedEggs()->count(), 0u) << "claimed eggs are let go";
        EXPECT_EQ(column->getCoinBar()->getCurrentDisplayValue(), c.coinsShown);
        EXPECT_EQ(owner.log, std::vector<std::string>({"close 2"}));
        scene->removeAllChildrenWithCleanup(true);
        engine::testing::runFrames(1);
    }
}

TEST_F(RewardsPopUpTest, AnEggsPrizesShowOneAfterTheOtherAndLandInTheirBars) {
    StatsColumn* column = resultScreen();
    ASSERT_NE(column, nullptr);
    User::getCurrentUser()->setScissors(1);
    result->addMagicEgg(egg(100, 0, 30, {MagicBoostElectric::create(), MagicBoostFreeDaub::create()}));
    RewardsPopUp* popUp = shownPopUp();
    ASSERT_NE(popUp, nullptr);
    advance(2);  // the rows have landed
    tapControl(popUp->getButton());
    // Taken after the rows have landed and before the egg is opened, so that the differences below
    // come from the egg alone.
    const int boosts = column->getMagicBoostBar()->getTargetValue();
    const int coins = column->getCoinBar()->getTargetValue();
    tapControl(popUp->getOpenButton());

    // The show's layer holds the opened egg and the icons in order: coins, experience, two boosts.
    engine::Node* show = nullptr;
    // The show's layer has no getter, so it is found as the child of the button layer that holds
    // the opened egg's tag.
    for (engine::Object* o : *popUp->getButtonLayer()->getChildren())
        if (static_cast<engine::Node*>(o)->getChildByTag(RewardsPopUp::kOpenedEggTag))
            show = static_cast<engine::Node*>(o);
    ASSERT_NE(show, nullptr);
    std::vector<int> tags;
    for (engine::Object* o : *show->getChildren())
        if (auto* icon = dynamic_cast<Reward*>(o)) tags.push_back(icon->getTag());
    // The egg has no diamonds, so no diamond icon appears and the experience icon directly follows
    // the coins. Two boosts give two icons with the same tag, one for each.
    EXPECT_EQ(tags, (std::vector<int>{1, 3, 4, 4}));
    // The totals take in the prizes at the press, before any icon has landed. Closing early can
    // therefore set the bars straight to the right values.
    EXPECT_EQ(popUp->getShownBoosts(), boosts + 2);
    EXPECT_EQ(popUp->getShownCoins(), coins + 100);

    // Icon k lands 0.5 x k + 0.8 s in and adds as its fade begins.
    advance(0.75);
    // The coins are icon 0 and land at 0.8 s. At 0.75 s the bar must not have changed yet, and at
    // 0.85 s it must have.
    EXPECT_EQ(column->getCoinBar()->getTargetValue(), coins);
    advance(0.1);
    EXPECT_EQ(column->getCoinBar()->getTargetValue(), coins + 100);
    advance(1.0);  // 1.85 s: the first boost (1.8 s)
    EXPECT_EQ(column->getMagicBoostBar()->getTargetValue(), boosts + 1);
    advance(0.5);  // 2.35 s: the second, half a second later
    EXPECT_EQ(column->getMagicBoostBar()->getTargetValue(), boosts + 2);
    advance(1);
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 2"})) << "the last icon ends the opening";
    ASSERT_EQ(owner.claims.size(), 1u);
    EXPECT_EQ(owner.claims[0].coins, 100);
    EXPECT_EQ(owner.claims[0].xp, 30);
    EXPECT_EQ(owner.claims[0].boosts, 2);
}

TEST_F(RewardsPopUpTest, AnEmptyEggStillEndsTheOpening) {
    ASSERT_NE(resultScreen(), nullptr);
    User::getCurrentUser()->setScissors(1);
    result->addMagicEgg(egg());
    RewardsPopUp* popUp = shownPopUp();
    ASSERT_NE(popUp, nullptr);
    tapControl(popUp->getButton());
    tapControl(popUp->getOpenButton());
    // An opening normally ends with its last icon. An empty egg has none, so the end has to come
    // without one, or the pop-up would stay open for good.
    advance(2);
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 2"}));
    EXPECT_EQ(owner.claims.size(), 1u);
}

TEST_F(RewardsPopUpTest, ClosingTheEggScreenSettlesTheBarsAndReportsOnce) {
    StatsColumn* column = resultScreen();
    ASSERT_NE(column, nullptr);
    User::getCurrentUser()->setScissors(1);
    result->setNumCoins(40);
    addEggs(3, 100);
    RewardsPopUp* popUp = shownPopUp();
    ASSERT_NE(popUp, nullptr);
    tapControl(popUp->getButton());
    // Only the first egg is opened, so its 100 coins count, while the two waiting eggs must add
    // nothing to the totals.
    tapControl(popUp->getOpenButton());  // one with the scissors, two wait
    roundpopups::tapButton(popUp->getCloseButton());
    // A second close while the first is still under way must change nothing, neither the bars nor
    // the report to the owner.
    popUp->close();  // the opening's end arrives during the close animation
    // Checked without letting time pass: the close sets the bar to 1000 + 40 + 100 = 1140 at once,
    // although the egg's coins were still flying.
    EXPECT_EQ(column->getCoinBar()->getCurrentDisplayValue(), kCoins + 40 + 100);
    advance(4);
    EXPECT_EQ(column->getCoinBar()->getCurrentDisplayValue(), kCoins + 40 + 100) << "no late flight adds again";
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 2"}));
    // The claim was made when the egg was opened, so closing does not send another.
    EXPECT_EQ(owner.claims.size(), 1u);
}

// --- Collectibles and the collection rewards they trigger ----------------------------------------

class RewardsCollectionTest : public RewardsPopUpTest {
protected:
    // Builds on the parent's player and record. The room table is written first and the loaded
    // rooms are purged after it, so the next use reads the new table.
    void SetUp() override {
        RewardsPopUpTest::SetUp();
        writable.write("RoomData.xml", collectiontest::roomTable(collectiontest::twoRooms()));
        RoomsDataTesting::purge();
        ASSERT_GT(RoomsData::getNumRooms(), 0);
        // Two of every collectible: any find makes three of a kind.
        for (short i = 0; i < 12; ++i) User::getCurrentUser()->setCollection(kRoom, i, 2);
        User::getCurrentUser()->setCollectionCount(kRoom, 12);
        CollectionManager::getInstance()->resetCollectibleBucket(kRoom);
    }
    // The rooms loaded from this test's table are dropped first, so that later tests do not work
    // with them.
    void TearDown() override {
        RoomsDataTesting::purge();
        RewardsPopUpTest::TearDown();
    }
};

TEST_F(RewardsCollectionTest, EachEggClaimCarriesOnlyTheCollectionRewardsItsOpeningAdded) {
    ASSERT_NE(resultScreen(), nullptr);
    User::getCurrentUser()->setScissors(1);
    // Each egg holds one collectible and no other prize, so any reward in the claims comes from
    // the collection.
    for (int i = 0; i < 3; ++i) result->addMagicEgg(egg(0, 0, 0, {}, 1));
    RewardsPopUp* popUp = shownPopUp();
    ASSERT_NE(popUp, nullptr);
    tapControl(popUp->getButton());
    tapControl(popUp->getOpenButton());  // one egg with the scissors
    // No time has passed since the press: the claim is made as the egg opens, not when its show
    // ends.
    ASSERT_EQ(owner.claims.size(), 1u);
    // Marks where the first opening's rewards end in the record's list. Whatever stands from this
    // index on was added by the second opening.
    const unsigned afterFirst = result->getCollectionRewards()->count();
    EXPECT_GE(afterFirst, 1u) << "the find made three of a kind";
    EXPECT_EQ(owner.claims[0].rewards.size(), afterFirst);
    // The request for the found collectible goes out through the web layer. The egg claim does not
    // appear here, because it ends in the fake result screen.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(std::string(sent[0]->getUrl()).find("/collection/add"), std::string::npos);

    // The first opening's show has to finish before the button is pressed for the remaining eggs.
    advance(5);
    tapControl(popUp->getOpenButton());  // the other two with coins
    ASSERT_EQ(owner.claims.size(), 2u);
    engine::Array* all = result->getCollectionRewards();
    // Makes sure the second opening really added rewards. Otherwise the comparison below could
    // succeed with two empty lists.
    ASSERT_GT(all->count(), afterFirst);
    std::vector<CollectionReward*> added;
    for (unsigned i = afterFirst; i < all->count(); ++i)
        added.push_back(static_cast<CollectionReward*>(all->objectAtIndex(i)));
    EXPECT_EQ(owner.claims[1].rewards, added) << "the first opening's rewards are not claimed again";
    EXPECT_EQ(owner.claims[1].coinsSpent, 200);
    advance(10);
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 2"}));
}

// Uses the record alone, without the fixture, since neither a scene nor a player is needed.
TEST(RewardsRecordTest, TheUnclaimedCollectionRewardsAreHandedOutOnce) {
    engine::RefPtr<BingoGameResult> record = BingoGameResult::create();
    auto reward = [] { return CollectionReward::create(); };
    // With nothing to hand out the answer is an empty array and not null, so callers can loop over
    // it without a check.
    EXPECT_EQ(record->takeUnclaimedCollectionRewards()->count(), 0u);
    engine::Array* first = engine::Array::create();
    first->addObject(reward());
    first->addObject(reward());
    record->addCollectionRewards(first);
    engine::Array* taken = record->takeUnclaimedCollectionRewards();
    ASSERT_EQ(taken->count(), 2u);
    EXPECT_EQ(taken->objectAtIndex(0), first->objectAtIndex(0));
    EXPECT_EQ(record->takeUnclaimedCollectionRewards()->count(), 0u) << "nothing new, nothing handed out";
    CollectionReward* third = reward();
    // Rewards added one by one count as unclaimed in the same way as those added as an array, and
    // only the new one is handed out.
    record->addCollectionReward(third);
    taken = record->takeUnclaimedCollectionRewards();
    ASSERT_EQ(taken->count(), 1u);
    EXPECT_EQ(taken->objectAtIndex(0), third);
    EXPECT_EQ(record->getCollectionRewards()->count(), 3u) << "the record still lists them all";
    // A new array starts unclaimed.
    engine::Array* replaced = engine::Array::create();
    replaced->addObject(reward());
    record->setCollectionRewards(replaced);
    // Three rewards had been handed out from the old array. If that count were carried over, the
    // single reward in the new array would be taken for claimed and never handed out.
    EXPECT_EQ(record->takeUnclaimedCollectionRewards()->count(), 1u);
}

// --- The first game's tutorial --------------------------------------------------------------------

TEST_F(RewardsPopUpTest, TheTutorialWalksFromTheRowsToTheOpenedEggWithoutClaiming) {
    TutorialManager* tutorial = TutorialManager::getInstance();
    // The tutorial state must be in place before the pop-up is made, because it decides then
    // whether to put its tutorial layer on top.
    tutorial->setInTutorial(true);
    tutorial->setCurrTutorialState(TutorialManager::kTutorialStateBingoCalled);
    ASSERT_NE(resultScreen(), nullptr);
    User::getCurrentUser()->setScissors(1);
    result->addMagicEgg(MagicEgg::create(0));  // the tutorial's egg: 2 diamonds, an Electric, a FreeDaub
    ASSERT_EQ(result->getMagicEggs()->count(), 1u);
    owner.rewardsClaimed = false;  // no reward claim in the tutorial: nothing may wait for one

    // Built by hand instead of through shownPopUp, since the layer's timing is counted from the
    // moment of showing. The pop-up is not held either, so nothing of it is read after the final
    // wait, in which it closes.
    RewardsPopUp* popUp = RewardsPopUp::create(&owner, result.get(), kRoom);
    ASSERT_NE(popUp, nullptr);
    popUp->setTag(2);
    popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
    TutorialLayer* layer = popUp->getTutorialLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), popUp);
    EXPECT_EQ(layer->getSpeech(), "Each Magic Egg has\ndifferent SECRET gifts!\nTap to open with Scissors!");
    // Together with the next step this brackets the 2 s delay: no tint at 1.9 s, the tint there at
    // 2.1 s.
    advance(1.9);
    EXPECT_FALSE(layer->isTintShown());
    advance(0.2);
    EXPECT_TRUE(layer->isTintShown()) << "shown 2 s in at state 13";
    ASSERT_EQ(layer->getHoles().size(), 1u);
    // Copied, because the layer's list of holes changes when the tutorial moves on to the next
    // button.
    const engine::Rect hole = layer->getHoles()[0];
    const Point continueAt = uitest::onScreen(popUp->getButton());
    EXPECT_NEAR(hole.getMidX(), continueAt.x, 0.5f);
    EXPECT_NEAR(hole.getMidY(), continueAt.y, 0.5f);
    EXPECT_NEAR(hole.size.width, popUp->getButton()->getContentSize().width, 0.5f);

    // Outside the hole the tint takes the touch; on the button it goes through.
    engine::testing::tap(Point(5, 5));
    EXPECT_FALSE(popUp->isEggScreenShown());
    tapControl(popUp->getButton());
    // One press does two things: it moves the tutorial to its next state and opens the egg screen.
    // This works although rewardsClaimed is false, so the tutorial must not take the path that
    // waits for a reply.
    EXPECT_EQ(tutorial->currTutorialState, TutorialManager::kTutorialStateEggScreen);
    EXPECT_TRUE(popUp->isEggScreenShown()) << "the press ends on the egg screen";
    EXPECT_EQ(popUp->getLoadingLabel(), nullptr);
    EXPECT_FALSE(layer->isTintShown());
    // Outside the tutorial the egg screen shows the close button. Here it stays hidden, so the
    // player cannot leave before opening the egg.
    EXPECT_FALSE(popUp->getCloseButton()->isVisible());
    EXPECT_FALSE(layer->isHostessShown());

    // The tint comes back after a delay of its own, this time with its hole over the open button
    // and the hostess beside it.
    advance(1.6);
    ASSERT_EQ(layer->getHoles().size(), 1u);
    const Point openAt = uitest::onScreen(popUp->getOpenButton());
    EXPECT_NEAR(layer->getHoles()[0].getMidX(), openAt.x, 0.5f);
    EXPECT_NEAR(layer->getHoles()[0].getMidY(), openAt.y, 0.5f);
    EXPECT_NEAR(layer->getHoles()[0].size.width, 250, 0.5f);
    EXPECT_NEAR(layer->getHoles()[0].size.height, 50, 0.5f);
    EXPECT_TRUE(layer->isHostessShown());
    EXPECT_EQ(layer->getTipCutOut(), 0);

    tapControl(popUp->getOpenButton());
    EXPECT_EQ(tutorial->currTutorialState, TutorialManager::kTutorialStateOpeningEggs);
    EXPECT_FALSE(layer->isHostessShown());
    // Long enough for the show of the egg's three prizes and the closing animation after it. The
    // pop-up then reports its close as in a normal game, but with no claim and no web request
    // before it.
    advance(4);
    EXPECT_TRUE(owner.claims.empty()) << "nothing is claimed in the tutorial";
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 2"}));
}

}  // namespace
