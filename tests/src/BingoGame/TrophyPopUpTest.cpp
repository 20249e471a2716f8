// The trophy rewards pop-up: the count and the breakdown, the stage bar counting the trophies in,
// the completed stage handing over to the stage-completed pop-up (and the owner going on when it
// cannot follow), and when the event-reward claim time is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "App/TimeUtils.h"
#include "BingoGame/TrophyRewardsPopUp.h"
#include "CollectionTestSupport.h"
#include "Data/EventStages.h"
#include "Data/GameConfigs.h"
#include "Data/testing/GameConfigsTesting.h"
#include "Data/testing/UserTesting.h"
#include "JackpotTrophyTestSupport.h"
#include "Lobby/EventStageCompletionPopUp.h"
#include "Lobby/EventStages.h"
#include "RoundPopUpTestSupport.h"
#include "UI/Button.h"
#include "UI/LabelWithStroke.h"
#include "engine/Array.h"
#include "engine/Scene.h"

namespace {

using engine::testing::advance;
using jackpottrophy::Owner;

// Six stages at 10, 20, 40, 60, 80 and 100 trophies in room 1, the event live for an hour more.
void configureEvent(bool live) {
    // The configuration is shared by the whole app, so each call replaces the stages and times of
    // the call before.
    EventInfo& event = GameConfigs::getInstance()->eventInfo;
    event.stages = engine::Array::create();
    // Thresholds are running totals, not steps: 15 trophies have passed stage 1 and count towards
    // stage 2 as 15 of 20.
    const int thresholds[] = {10, 20, 40, 60, 80, 100};
    for (int n = 1; n <= 6; ++n) {
        EventStage* stage = EventStage::create(n);
        stage->trophy = thresholds[n - 1];
        stage->rewardsType = kRewardTypeCoin;
        stage->rewardsNum = 100 * n;
        stage->roomID = 1;
        event.stages->addObject(stage);
    }
    const int64_t now = TimeUtils::getCurrTimeInSec();
    event.startTime = now - 100;
    // The event has started in both cases, so only the end time decides whether it is live.
    event.endTime = live ? now + 3600 : now - 10;
    event.tag = EventInfo::kDownloadableTag;
    event.type = 1;
    event.unlockRoomID = 1;
}

// Every test here builds its pop-up from the event configured in SetUp. A test that changes the
// event can do so freely, because TearDown drops the whole configuration.
class TrophyTest : public collectiontest::CollectionTest {
protected:
    void SetUp() override {
        CollectionTest::SetUp();
        configureEvent(true);
    }
    void TearDown() override {
        // Purged before the base fixture goes, so these stages do not reach the next test.
        GameConfigsTesting::purge();
        CollectionTest::TearDown();
    }

    // Creation works out the completed stage and the claim time, and show then puts the pop-up on
    // the scene. The tag 6 and the x position 40 set here are read back by the hand-over test.
    // Returns null when the pop-up cannot be made.
    TrophyRewardsPopUp* showTrophies(RewardsPopUpDelegate* owner, int rank, int special, int before) {
        TrophyRewardsPopUp* popUp = TrophyRewardsPopUp::create(owner, rank, special, before);
        if (!popUp) return nullptr;
        popUp->setPositionPercentage(engine::Point(40, 45.9f));
        popUp->setTag(6);
        popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
        return popUp;
    }
    // The texts of the outlined labels of the button layer, but the count.
    static std::vector<std::string> breakdown(TrophyRewardsPopUp* popUp) {
        // The texts come in child order, so the expected lists also fix the order in which the
        // pop-up adds its labels.
        std::vector<std::string> texts;
        for (engine::Object* child : *popUp->getButtonLayer()->getChildren())
            if (auto* label = dynamic_cast<LabelWithStroke*>(child))
                if (label != popUp->getCountLabel()) texts.push_back(label->getString());
        return texts;
    }
    // Finds the follow-up pop-up among the scene's direct children, or gives null when none was
    // shown.
    EventStageCompletionPopUp* stagePopUp() {
        for (engine::Object* child : *scene->getChildren())
            if (auto* found = dynamic_cast<EventStageCompletionPopUp*>(child)) return found;
        return nullptr;
    }
    // The extra second lets the closing finish, since the owner's log and the follow-up pop-up are
    // checked right after this.
    static void closeNow(PopUpLayer* popUp) {
        roundpopups::tapButton(popUp->getCloseButton());
        advance(1);
    }
};

TEST_F(TrophyTest, TheCountAndTheBreakdownOnlyWithSpecialPatternTrophies) {
    struct Case {
        const char* name;
        int rank, special;
        const char* count;
        std::vector<std::string> breakdown;
    } cases[] = {
        {"rank trophies only", 3, 0, "x 3", {}},
        {"rank and special", 2, 4, "x 6", {"Top Rank", "x2", "+", "Special Pattern", "x4"}},
        {"special only", 0, 12345, "x 12345", {"Top Rank", "x0", "+", "Special Pattern", "x12345"}},
        {"a total too long for a short buffer",
         1999999999,
         1,
         "x 2000000000",
         {"Top Rank", "x1999999999", "+", "Special Pattern", "x1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrophyRewardsPopUp* popUp = showTrophies(nullptr, c.rank, c.special, 0);
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(effectsPlayed("Audio/Effects/trophyReward"), 1);
        ASSERT_NE(popUp->getCountLabel(), nullptr);
        EXPECT_EQ(popUp->getCountLabel()->getString(), c.count);
        EXPECT_EQ(popUp->getCountLabel()->getScale(), 0) << "it pops in after 0.3 s";
        // Without special trophies there is no breakdown at all, but with them a rank count of 0
        // is still listed as x0.
        EXPECT_EQ(breakdown(popUp), c.breakdown);
        // 0.45 s covers the 0.3 s wait and leaves 0.15 s for the label to reach full size.
        advance(0.45);
        EXPECT_FLOAT_EQ(popUp->getCountLabel()->getScale(), 1);
        popUp->removeFromParentAndCleanup(true);
    }
}

TEST_F(TrophyTest, TheStageBarCountsTheNewTrophiesInAfterAShortPause) {
    // Starting at 15, the 8 + 2 new trophies lead to 25. That passes the threshold of 20, so one
    // stage is completed and the counter moves on to the next goal, 40.
    TrophyRewardsPopUp* popUp = showTrophies(nullptr, 8, 2, 15);
    ASSERT_NE(popUp, nullptr);
    EventStages* bar = popUp->getStageBar();
    ASSERT_NE(bar, nullptr);
    // The bar must have these containers, but inside this pop-up they stay hidden.
    for (engine::Node* part : {bar->getRewardsContainer(), bar->getInfoContainer(), bar->getStarsContainer(),
                               bar->getBackgroundContainer()}) {
        ASSERT_NE(part, nullptr);
        EXPECT_FALSE(part->isVisible());
    }
    EXPECT_EQ(bar->getCounter()->getString(), "15/20");
    // Still within the pause: the bar has to hold the old count of 15 at 0.55 s and the new one a
    // second later.
    advance(0.55);
    EXPECT_EQ(bar->getTrophies(), 15);
    advance(1);
    EXPECT_EQ(bar->getTrophies(), 25);
    EXPECT_EQ(bar->getCounter()->getString(), "25/40");
    EXPECT_EQ(bar->getStagesCompleted(), 1);

    // Two thresholds crossed (20 and 40), and a count far beyond the last stage: about a second.
    TrophyRewardsPopUp* many = showTrophies(nullptr, 2000000000, 2000000000, 15);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->getCountLabel()->getString(), "x " + std::to_string(INT_MAX)) << "held to the int range";
    // The pause and then the counting, which must not take longer for a larger number of trophies.
    advance(0.6 + 1.2);
    EXPECT_EQ(many->getStageBar()->getTrophies(), INT_MAX);
    // Stage 1 is not among them, as its threshold of 10 was already passed at 15.
    EXPECT_EQ(many->getStageBar()->getStagesCompleted(), 5) << "20, 40, 60, 80 and 100";

    // Null stages leave the bar nothing to be built from, yet the pop-up itself must still be
    // created.
    GameConfigs::getInstance()->eventInfo.stages = nullptr;
    TrophyRewardsPopUp* withoutStages = showTrophies(nullptr, 1, 0, 0);
    ASSERT_NE(withoutStages, nullptr) << "a bar that cannot be built is left out";
    EXPECT_EQ(withoutStages->getStageBar(), nullptr);
}

TEST_F(TrophyTest, ACompletedStageHandsOverToTheStageCompletedPopUpWithTheSameTag) {
    Owner owner;
    TrophyRewardsPopUp* popUp = showTrophies(&owner, 10, 0, 15);  // from stage 2 into stage 3
    ASSERT_NE(popUp, nullptr);
    // The completed stage is known from creation on, before the bar has counted anything: 15 + 10
    // = 25 passes 20, the threshold of stage 2.
    EXPECT_EQ(popUp->getCompletedStage(), 2);
    EXPECT_EQ(popUp->getParentNode(), scene);
    advance(1);
    closeNow(popUp);
    // An owner told at this point would go on while the next pop-up is still open.
    EXPECT_TRUE(owner.log.empty()) << "the owner hears from the stage-completed pop-up";
    EventStageCompletionPopUp* next = stagePopUp();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getStage(), 2);
    // The owner is told of a close by tag, so the follow-up has to carry the first pop-up's tag.
    // It also keeps the x position and the priority, while y changes from 45.9 to 25.
    EXPECT_EQ(next->getTag(), 6);
    EXPECT_FLOAT_EQ(next->getPositionPercentage().x, 40);
    EXPECT_FLOAT_EQ(next->getPositionPercentage().y, 25);
    EXPECT_EQ(next->getPriority(), PopUpLayer::kPopUpPriorityNormal);
    advance(1);
    closeNow(next);
    // A single entry shows that the owner was called once for the two pop-ups together.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"close 6"}));
}

TEST_F(TrophyTest, TheOwnerGoesOnWhenNoStageWasCompletedOrItsPopUpCannotFollow) {
    struct Case {
        const char* name;
        int rank, before;
        bool shown;
        bool dropStages;  // the configuration loses its stages before the close
        int completed;
    } cases[] = {
        {"no stage completed", 2, 15, true, false, 0},
        {"never shown on a parent", 10, 15, false, false, 2},
        {"the stage-completed pop-up cannot be made", 10, 15, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up again for each case, because a case may empty the stages.
        configureEvent(true);
        Owner owner;
        // Held by a reference here, since the case that is never shown has no parent to keep the
        // pop-up alive.
        engine::RefPtr<TrophyRewardsPopUp> popUp = TrophyRewardsPopUp::create(&owner, c.rank, 0, c.before);
        ASSERT_NE(popUp, nullptr);
        popUp->setTag(6);
        EXPECT_EQ(popUp->getCompletedStage(), c.completed);
        // Emptied only after creation, so the pop-up already holds stage 2 as completed but the
        // follow-up can no longer find that stage.
        if (c.dropStages) GameConfigs::getInstance()->eventInfo.stages = engine::Array::create();
        if (c.shown) {
            popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
            advance(1);
            closeNow(popUp.get());
        } else {
            // Without a parent there is no scene to tap in, so the close handler is called
            // directly. The follow-up would have no parent to go on either.
            popUp->closeButtonPressed(popUp.get());
        }
        EXPECT_EQ(owner.log, (std::vector<std::string>{"close 6"}));
        EXPECT_EQ(stagePopUp(), nullptr);
    }
}

TEST_F(TrophyTest, TheClaimTimeIsTheEventsEndOnceBeyondTheFirstStageOfALiveEvent) {
    struct Case {
        const char* name;
        bool live;
        int before, rank;
        bool written;
    } cases[] = {
        {"into stage 2", true, 5, 6, true},
        {"still in stage 1", true, 0, 9, false},
        {"beyond stage 1 of an event that is over", false, 30, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configureEvent(c.live);
        // A known earlier value, so that a case without a write can be told from one that writes
        // the event's end.
        player()->setEventRewardClaimTime(7);
        // The pop-up is never shown, so creation alone decides: 5 + 6 = 11 is beyond the first
        // threshold of 10, while 0 + 9 = 9 is not. 30 + 5 = 35 is beyond it too, but that event is
        // over.
        TrophyRewardsPopUp* popUp = TrophyRewardsPopUp::create(nullptr, c.rank, 0, c.before);
        ASSERT_NE(popUp, nullptr);
        const int64_t end = GameConfigs::getInstance()->eventInfo.endTime;
        EXPECT_EQ(player()->getEventRewardClaimTime(), c.written ? end : 7);
        // Dropping the user in memory makes the next read load it again, so a claim time that was
        // set but not saved would fail here.
        UserTesting::purge();
        EXPECT_EQ(player()->getEventRewardClaimTime(), c.written ? end : 7) << "saved";
    }
}

}  // namespace
