// What the result screen tells attribution and analytics, read from the Java side stand-in's call
// log: the round's currencies as it stood ("card"), the boosts used ("game") and what totalling
// added ("game_rank"); the server's extras and the level's rewards from the claim's reply; the
// coins spent on eggs, the eggs' contents and the collection rewards from an egg claim.
#include <string>
#include <vector>

#include "JavaSideFixture.h"
#include "engine/Array.h"
#include "engine/Values.h"
#include "engine/testing/EngineTesting.h"

#include "BingoGame/BingoGameResult.h"
#include "BingoGame/CollectionReward.h"
#include "BingoGame/GameResultScene.h"
#include "BingoGame/MagicBoostActions.h"
#include "BingoGame/MagicEgg.h"
#include "Data/LevelsData.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Data/testing/UserDataTesting.h"
#include "Data/testing/UserTesting.h"
#include "Lobby/TutorialManager.h"

namespace {

// Ends right after the category's separator, so what follows in a matching line starts at the
// quoted action name and take() can cut the prefix off by length alone.
const std::string kMetrics = "EventLogging.logGoogleEventWithCustomMetrics(\"Virtual Currency\", ";

// Each test builds a GameResultScene directly and reads what reached the Java side through take().
// The scene is never added to a running scene, so the scene member is what keeps it alive between
// calls.
class ResultEventsJvmTest : public javaside::JavaSideTest {
protected:
    void SetUp() override {
        JavaSideTest::SetUp();
        engine::testing::setUpWindow(480, 320);
        UserDataTesting::purge();
        UserTesting::purge();
        TutorialManager::getInstance()->setInTutorial(false);
        // Empties the log so that calls made during the set-up don't count towards a test's first
        // look.
        takeCalls();
    }
    void TearDown() override {
        // The test's reference to the scene is dropped while the player's records are still there;
        // purging comes after.
        scene = nullptr;
        UserTesting::purge();
        UserDataTesting::purge();
        JavaSideTest::TearDown();
    }
    // The currency events logged since the last look, as "<action>, <label>, <amount>)" (the
    // metric's index left out), and the attribution events as their names.
    void take() {
        // Both lists start empty on each call, so they hold only what was logged since the
        // previous take().
        currency.clear();
        attribution.clear();
        for (const std::string& line : takeCalls()) {
            if (line.compare(0, kMetrics.size(), kMetrics) == 0) {
                std::string event = line.substr(kMetrics.size());
                // For "Coin Rewarded", "card", 7, 25) the find stops at 14, the action's closing
                // quote. Four characters on, at 18, the label's text begins; its closing quote is
                // at 22, so index becomes 23 and amount 26. Erasing the three characters between
                // them leaves "Coin Rewarded", "card", 25).
                const size_t label = event.find("\", \"");
                const size_t index = event.find(", ", event.find('"', label + 4) + 1);
                const size_t amount = event.find(", ", index + 2);
                // A line lacking either separator is kept whole instead of dropped, so an event of
                // another shape shows up as a mismatch in the comparison.
                if (index != std::string::npos && amount != std::string::npos) event.erase(index, amount - index);
                currency.push_back(event);
            }
            const std::string track = "AppsFlyer.trackEvent(\"";
            // Keeps the text up to the next quote, which is the event's name; its other arguments
            // are not compared.
            if (line.compare(0, track.size(), track) == 0)
                attribution.push_back(line.substr(track.size(), line.find('"', track.size()) - track.size()));
        }
    }

    engine::RefPtr<GameResultScene> scene;
    std::vector<std::string> currency;
    std::vector<std::string> attribution;
};

// Creating the scene is enough to trigger the events; nothing is shown or claimed here. The lists
// are compared whole, so order counts: card events, then boosts used, then rubies, coins and
// diamonds from totalling.
TEST_F(ResultEventsJvmTest, BuildingLogsTheRoundAsItStoodThenWhatTotallingAdded) {
    struct Case {
        const char* name;
        int level, xp;
        int collectedCoins, collectedDiamonds;
        int usedBoosts;
        bool bingo;  // pays 100 coins, 2 diamonds, 3 rubies
        std::vector<std::string> attribution;
        std::vector<std::string> currency;
    };
    // An amount of zero must log nothing: the first case collects no diamonds and so expects no
    // diamond event for "card", and the second expects no currency event at all. Level 1 with 0
    // experience is what adds the first game event.
    const Case cases[] = {
        {"a first game with a bingo",
         1,
         0,
         25,
         0,
         2,
         true,
         {"fv_firstgame_completion", "fv_gameplayed"},
         {"\"Coin Rewarded\", \"card\", 25)", "\"Boost Consumed (Total)\", \"game\", 2)",
          "\"Ruby Rewarded\", \"game_rank\", 3)", "\"Coin Rewarded\", \"game_rank\", 100)",
          "\"Diamond Rewarded\", \"game_rank\", 2)"}},
        {"nothing won, nothing used", 4, 10, 0, 0, 0, false, {"fv_gameplayed"}, {}},
        {"collected on the cards only",
         4,
         10,
         30,
         1,
         0,
         false,
         {"fv_gameplayed"},
         {"\"Coin Rewarded\", \"card\", 30)", "\"Diamond Rewarded\", \"card\", 1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User::getCurrentUser()->setLevel(c.level);
        User::getCurrentUser()->setXP(c.xp);
        BingoGameResult* result = BingoGameResult::create();
        result->setNumCoins(c.collectedCoins);
        result->setNumDiamonds(c.collectedDiamonds);
        // One slot of the boosts used is enough, as the event carries a total: 2 here is expected
        // as 2.
        result->consumedBoosts[5] = c.usedBoosts;
        // The amounts go by position: 100 coins first, 2 diamonds second, 3 rubies fifth.
        if (c.bingo) result->addBingo(BingoWinner::create(100, 2, 0, 0, 3, 0, 1, 1, "gamer1", 0));
        // Discards whatever setting the player and the record logged, so the next take() sees only
        // what creating the scene adds.
        take();
        scene = GameResultScene::create(1, result);
        ASSERT_NE(scene, nullptr);
        take();
        EXPECT_EQ(attribution, c.attribution);
        EXPECT_EQ(currency, c.currency);
    }
}

// The reply carries the player's new totals, not the gains. What each source paid has to be worked
// out from the difference to the values held before, so the starting values are fixed here.
TEST_F(ResultEventsJvmTest, TheRewardReplyLogsTheServersExtrasAndTheLevelsRewards) {
    User* user = User::getCurrentUser();
    user->setLevel(2);
    user->setXP(0);
    user->setCoins(1000);
    user->setDiamonds(50);
    user->setRuby(10);
    // Read before the reply, because the boost reward shows only as a rise in the total count.
    const int held = user->getTotalBoostCount();
    BingoGameResult* result = BingoGameResult::create();
    result->addBingo(BingoWinner::create(100, 0, 0, 0, 0, 0, 1, 1, "gamer1", 0));
    scene = GameResultScene::create(1, result);
    ASSERT_NE(scene, nullptr);
    // Drops the events from building the scene, among them those for the bingo's 100 coins.
    take();
    // Level 3 pays its coins, diamonds and one boost; the server paid 300 coins and 2 rubies more.
    LevelData* level3 = LevelsData::getLevelData(3);
    ASSERT_NE(level3, nullptr);
    BingoGameNetwork::_PlayerProperties p;
    p.level = 3;
    p.xp = 5;
    // From 1000 coins, the bingo's 100 and the level's reward are accounted for, which leaves 300
    // as the server's extra. Diamonds rise by the level's reward alone, so no "leaderboard_stage"
    // diamond event is expected, while rubies go from 10 to 12 and leave 2.
    p.coins = 1000 + 100 + 300 + level3->getCoinReward();
    p.diamonds = 50 + level3->getDiamondReward();
    p.ruby = 12;
    // The whole new count goes into one slot. Only the sum matters here: it is one above the old
    // total, and that one is the level's boost.
    p.boosts[0] = static_cast<uint16_t>(held + 1);
    scene->claimRewardsReturn(0, &p);
    take();
    EXPECT_EQ(currency, (std::vector<std::string>{
                            "\"Coin Rewarded\", \"levelup\", " + std::to_string(level3->getCoinReward()) + ")",
                            "\"Diamond Rewarded\", \"levelup\", " + std::to_string(level3->getDiamondReward()) + ")",
                            "\"Boost Rewarded\", \"levelup\", 1)",
                            "\"Coin Rewarded\", \"leaderboard_stage\", 300)",
                            "\"Ruby Rewarded\", \"leaderboard_stage\", 2)",
                        }));
    // A refused reply logs nothing.
    scene->claimRewardsReturn(3, &p);
    take();
    EXPECT_TRUE(currency.empty());
}

// Checks three sources in one claim: coins spent, egg contents, then the record's collection
// reward.
TEST_F(ResultEventsJvmTest, AnEggClaimLogsTheCoinsSpentTheEggsAndTheCollectionRewards) {
    User::getCurrentUser()->setLevel(5);
    BingoGameResult* result = BingoGameResult::create();
    scene = GameResultScene::create(1, result);
    ASSERT_NE(scene, nullptr);
    CollectionReward* reward = CollectionReward::create();
    reward->setNumCoins(100);
    reward->setNumRuby(4);
    // Two ids go in, yet the "collectible" boost event expected below has the amount 1, so that
    // amount is not simply the length of this array.
    engine::Array* ids = engine::Array::create();
    ids->addObject(engine::Integer::create(3));
    ids->addObject(engine::Integer::create(9));
    reward->setBoosts(ids);
    result->addCollectionReward(reward);
    MagicEgg* egg = MagicEgg::create(1);
    // The amounts are set after create(), so the expected events don't depend on what the egg was
    // created with. Experience is 0 and has no event in the expected list.
    egg->setNumCoins(50);
    egg->setNumDiamonds(2);
    egg->setNumXP(0);
    engine::Array* boosts = engine::Array::create();
    boosts->addObject(MagicBoostElectric::create());
    egg->setMagicBoosts(boosts);
    engine::Array* eggs = engine::Array::create();
    eggs->addObject(egg);
    take();
    // The 200 is the coins spent. The last argument is 0 here and 1 in the second opening; as the
    // record holds a single collection reward, 1 leaves none that is new.
    scene->claimMagicEggReward(eggs, 200, 0);
    take();
    EXPECT_EQ(currency, (std::vector<std::string>{
                            "\"Coin Consumed (Total)\", \"egg\", 200)",
                            "\"Coin Rewarded\", \"egg\", 50)",
                            "\"Diamond Rewarded\", \"egg\", 2)",
                            "\"Boost Rewarded\", \"egg\", 1)",
                            "\"Coin Rewarded\", \"collectible\", 100)",
                            "\"Ruby Rewarded\", \"collectible\", 4)",
                            "\"Boost Rewarded\", \"collectible\", 1)",
                        }));
    // A second opening with no new collection reward logs only its eggs.
    scene->claimMagicEggReward(eggs, 0, 1);
    take();
    // With 0 coins spent there is no "Coin Consumed (Total)" event either, the same rule for zero
    // as for rewards.
    EXPECT_EQ(currency,
              (std::vector<std::string>{"\"Coin Rewarded\", \"egg\", 50)", "\"Diamond Rewarded\", \"egg\", 2)",
                                        "\"Boost Rewarded\", \"egg\", 1)"}));
}

}  // namespace
