// What the jackpot and trophy pop-ups tell analytics and attribution, read from the Java side
// stand-in's call log: the jackpot's rubies as "card_jackpot", the collection rewards it claims
// as "collectible", and the event stage a round's trophies complete.
#include <algorithm>
#include <string>
#include <vector>

#include "App/TimeUtils.h"
#include "BingoGame/BetMoreJackpotPopUp.h"
#include "BingoGame/CollectionManager.h"
#include "BingoGame/TrophyRewardsPopUp.h"
#include "CollectionTestSupport.h"
#include "Data/EventStages.h"
#include "Data/GameConfigs.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Data/testing/GameConfigsTesting.h"
#include "Data/testing/RoomsDataTesting.h"
#include "Data/testing/UserDataTesting.h"
#include "Data/testing/UserTesting.h"
#include "JackpotTrophyTestSupport.h"
#include "JavaSideFixture.h"
#include "Web/WebFrame.h"
#include "Web/testing/WebFrameTesting.h"
#include "engine/Array.h"
#include "engine/testing/EngineTesting.h"

namespace {

using jackpottrophy::Owner;

// Creates the jackpot and trophy pop-ups without showing them and compares the lines this leaves
// in the Java call log with exact expected text. The fixture rebuilds the room, player and
// configuration data, then empties the log, so a test reads only what its own pop-up caused.
// Reading the log also consumes it: the jackpot test takes it once and filters that copy twice,
// while the stage test reads it afresh for each case. The prefix below is matched at the start of
// a line and cut off, so expected strings begin at the second argument.
const std::string kMetrics = "EventLogging.logGoogleEventWithCustomMetrics(\"Virtual Currency\", ";

class JackpotTrophyJvmTest : public javaside::JavaSideTest {
protected:
    void SetUp() override {
        JavaSideTest::SetUp();
        engine::testing::setUpWindow(480, 320);
        UserDataTesting::purge();
        UserTesting::purge();
        dir.write("RoomData.xml",
                  collectiontest::roomTable(collectiontest::roomXml(
                      "r1", 1, 0, "beach", {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2}, 2, 1,
                      "<t3_collectionBoost>3, 3, 9</t3_collectionBoost><oneCardCost>20</oneCardCost>")));
        // Purged after the file is written, so that the lookup below reads this table and not
        // rooms left by an earlier test.
        RoomsDataTesting::purge();
        ASSERT_GT(RoomsData::getNumRooms(), 0);
        GameConfigs::getInstance()->setLegendJackpot(50);
        webframe::setSendHookForTesting([](engine::HttpRequest*) {});
        // Drops whatever the setup itself logged.
        takeCalls();
    }
    void TearDown() override {
        // The hook is global: left in place, it would swallow the requests of later tests too.
        webframe::setSendHookForTesting(nullptr);
        GameConfigsTesting::purge();
        RoomsDataTesting::purge();
        UserTesting::purge();
        UserDataTesting::purge();
        JavaSideTest::TearDown();
    }
    // The call-log lines that mention the text.
    std::vector<std::string> callsWith(const std::string& text) {
        std::vector<std::string> out;
        // Taking the calls empties the log, so lines without the text are lost as well and cannot
        // be searched for afterwards.
        for (const std::string& line : takeCalls())
            if (line.find(text) != std::string::npos) out.push_back(line);
        return out;
    }
};

TEST_F(JackpotTrophyJvmTest, TheJackpotLogsItsRubiesAndTheCollectionRewardsItClaims) {
    // Declared before the pop-up that holds its address, so it is destroyed after it.
    Owner owner;
    engine::RefPtr<BetMoreJackpotPopUp> popUp = BetMoreJackpotPopUp::create(&owner, 1);
    ASSERT_NE(popUp, nullptr);
    const std::vector<std::string> calls = takeCalls();
    auto logged = [&](const std::string& label) {
        std::vector<std::string> out;
        // The label is looked for with its quotes, so a longer name containing it does not match.
        // The log's order is kept, which makes the order of the expected lines count.
        for (const std::string& line : calls)
            if (line.compare(0, kMetrics.size(), kMetrics) == 0 && line.find("\"" + label + "\"") != std::string::npos)
                out.push_back(line.substr(kMetrics.size()));
        return out;
    };
    // The room's card cost of 20 times the legend jackpot of 50 gives 1000.
    EXPECT_EQ(logged("card_jackpot"), (std::vector<std::string>{"\"Ruby Rewarded\", \"card_jackpot\", 6, 1000)"}));
    // The Super Rare's set: 300 coins, 2 rubies, two boosts of kind 3 (kind 9 is not claimed);
    // no diamonds, so no diamond line.
    EXPECT_EQ(logged("collectible"), (std::vector<std::string>{"\"Coin Rewarded\", \"collectible\", 12, 300)",
                                                               "\"Ruby Rewarded\", \"collectible\", 6, 2)",
                                                               "\"Boost Rewarded\", \"collectible\", 15, 2)"}));
}

TEST_F(JackpotTrophyJvmTest, ACompletedStageGoesToAttribution) {
    EventInfo& event = GameConfigs::getInstance()->eventInfo;
    event.stages = engine::Array::create();
    const int thresholds[] = {10, 20, 40, 60, 80, 100};
    for (int n = 1; n <= 6; ++n) {
        EventStage* stage = EventStage::create(n);
        stage->trophy = thresholds[n - 1];
        event.stages->addObject(stage);
    }
    // 15 + 10 = 25 passes stage 2's 20 but not stage 3's 40; 95 + 10 = 105 passes the last
    // threshold, 100; 11 + 2 = 13 stays below 20, and stage 1's 10 was already behind it, so
    // nothing is reported.
    struct Case {
        const char* name;
        int before, rank;
        std::vector<std::string> calls;
    } cases[] = {
        {"stage 2 into stage 3", 15, 10, {"AppsFlyer.trackEvent(\"fv_eventstage2_achieved\")"}},
        {"the last stage's threshold", 95, 10, {"AppsFlyer.trackEvent(\"fv_eventstage6_achieved\")"}},
        {"no stage completed", 11, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RefPtr<TrophyRewardsPopUp> popUp = TrophyRewardsPopUp::create(nullptr, c.rank, 0, c.before);
        ASSERT_NE(popUp, nullptr);
        // The lists must match exactly; the empty one can only hold because the previous case's
        // lines were already taken.
        EXPECT_EQ(callsWith("AppsFlyer.trackEvent"), c.calls);
    }
}

}  // namespace
