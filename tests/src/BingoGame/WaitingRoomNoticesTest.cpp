// The waiting room's notices and tips: the boost tip, the collection alert and scene, the
// winning-pattern pop-ups (first visit, blackout rule, INFO), the event-end and speed-bingo
// notices, the low-diamond pop-up, and the push reminder and low-diamond pop-ups themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "App/TimeUtils.h"
#include "BingoGame/BlackoutWinPatternPopUp.h"
#include "BingoGame/CollectionScene.h"
#include "BingoGame/WinningPatternPopUp.h"
#include "Data/RoomsData.h"
#include "Data/UserData.h"
#include "Data/testing/GameConfigsTesting.h"
#include "Lobby/PromptNotificationPopUp.h"
#include "Social/DiamondLowPopUp.h"
#include "Social/DiamondLowPopUpContent.h"
#include "UI/LabelWithStroke.h"
#include "UI/StatsBar.h"
#include "UI/TipsLabel.h"
#include "WaitingRoomTestSupport.h"
#include "engine/BitmapLabel.h"
#include "engine/ControlButton.h"
#include "engine/Dictionary.h"
#include "engine/Values.h"
#include "engine/testing/EngineTesting.h"

namespace {

using engine::testing::advance;
using engine::testing::runFrames;
using waitingroom::BingoGameRoom;
using waitingroom::Entry;

// Enters the waiting room under many settings of player, event and room, and checks which pop-ups,
// tips and labels the layer then holds. The user, the configs and the room table are singletons
// that outlive an entry, so a case sets what it depends on first, enters, checks, and leaves the
// scene before the next case. Tests of what is decided on entry call enter() with the player
// already in the room; tests of what follows the seating go through enterAndSit(), which needs the
// clock to run past the entry animation. "Once per scene" rules are checked by calling the layer's
// show method again by hand.
class WaitingRoomNoticesTest : public waitingroom::WaitingRoomTest {
protected:
    // A live configured event of that type (3 speed bingo, 4 blackout rounds).
    static void liveEvent(int type) {
        // Writes straight into the shared config, so the event stays live for later entries; the
        // tests that loop over events call GameConfigsTesting::purge() first to drop the one from
        // the case before.
        EventInfo& event = GameConfigs::getInstance()->eventInfo;
        const int64_t now = TimeUtils::getCurrTimeInSec();
        // The window opened a minute ago and lasts another hour, so the few seconds a test
        // advances can't run it out.
        event.startTime = now - 60;
        event.endTime = now + 3600;
        event.tag = EventInfo::kDownloadableTag;
        event.type = type;
        event.stages = nullptr;
        event.unlockRoomID = 1;
    }
    // Replaces the whole purchase table. A negative cost leaves the key out altogether, which is a
    // different case from a cost of 0.
    static void boostFewCost(int cost) {
        engine::Dictionary* purchases = engine::Dictionary::create();
        if (cost >= 0) purchases->setObject(engine::Integer::create(cost), "Purchase_Boost_Few_Cost");
        GameConfigs::getInstance()->setPurchaseData(purchases);
    }
    // Clears the boost ids 0 to 7, so that a boost given in one case doesn't count in the next.
    static void noBoosts() {
        User* user = User::getCurrentUser();
        for (int kind = 0; kind < 8; ++kind) user->setBoostCount(static_cast<_MagicBoostID>(kind), 0);
    }
    // Enters with the join pending and lets the join succeed during the entry animation, so the
    // animation's end shows what follows the seating.
    WaitingRoomScene* enterAndSit(const Entry& e = Entry()) {
        // A failed entry is passed on as null, so callers assert on the result before they touch
        // the layer.
        if (!enter(BingoGameRoom::kGameInLobby, e)) return nullptr;
        BingoGameRoom::getInstance()->setState(BingoGameRoom::kGameInRoom);
        advance(2);
        return layer;
    }
    // Compares the full text of a label, so line breaks and runs of spaces in the expected string
    // have to match exactly.
    bool hasText(const std::string& text) const {
        const std::vector<std::string> texts = labelTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

// --- The boost tip -------------------------------------------------------------------------------

TEST_F(WaitingRoomNoticesTest, TheBoostTipShowsForAPlayerWithoutBoostsWhoCanAffordTheFewBoostsPack) {
    // The cost is an inclusive bound: at 400, 400 coins give the tip and 399 don't. Comparing
    // coins with cost is not enough, though: 0 coins at cost 0 give no tip, and a missing price
    // must not pass for a free pack even with 500 coins.
    struct Case {
        const char* name;
        int boosts, coins, cost;  // cost -1: the purchase table lacks the key
        bool freeBoostRound, tip;
    } cases[] = {
        {"no boost, enough coins", 0, 500, 400, false, true}, {"exactly the cost", 0, 400, 400, false, true},
        {"short of coins", 0, 399, 400, false, false},        {"owns a boost", 1, 500, 400, false, false},
        {"no coins at all", 0, 0, 0, false, false},           {"no such key", 0, 500, -1, false, false},
        {"free boost round", 0, 500, 400, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        noBoosts();
        // Has to follow noBoosts(), which would wipe the count again. One boost of a single kind
        // is enough to suppress the tip.
        if (c.boosts) User::getCurrentUser()->setBoostCount(static_cast<_MagicBoostID>(0), c.boosts);
        User::getCurrentUser()->setCoins(c.coins);
        boostFewCost(c.cost);
        Entry e;
        e.freeBoostRound = c.freeBoostRound;
        // The tip is decided during the entry, so boosts, coins, price and the free-boost flag
        // must all be in place before this call.
        ASSERT_NE(enter(BingoGameRoom::kGameInRoom, e), nullptr);
        // The cast gives null for a missing child, so one pointer serves both the cases with a tip
        // and those without.
        auto* tip = dynamic_cast<TipsLabel*>(layer->getChildByTag(WaitingRoomScene::kBoostTipTag));
        EXPECT_EQ(tip != nullptr, c.tip);
        if (tip) {
            EXPECT_EQ(tip->getZOrder(), 2);
            EXPECT_EQ(tip->getTextLabel()->getString(), "GET MORE!");
            const engine::Point bar = layer->getBoostBar()->getPosition();
            // Measured from the bar's own position, 120 to its left at the same height, so the
            // check follows the bar when the layout moves.
            EXPECT_EQ(tip->getHomePosition(), engine::Point(bar.x - 120, bar.y));
            advance(0.1);
            EXPECT_TRUE(tip->isVisible());
            layer->hideBuyBoostTips();
            EXPECT_FALSE(tip->isVisible());
            layer->showBuyBoostTips();  // entered again: the same tip, no second one
            int tips = 0;
            // Counts by type, adding 1 for each TipsLabel child; a lookup by tag returns a single
            // node and would not reveal a second tip.
            for (engine::Object* o : *layer->getChildren()) tips += dynamic_cast<TipsLabel*>(o) != nullptr;
            EXPECT_EQ(tips, 1);
        }
        leaveScene();
    }
}

// --- Collections ---------------------------------------------------------------------------------

TEST_F(WaitingRoomNoticesTest, TheCollectionAlertPulsesOnlyForSetsCompletedSinceTheLastVisit) {
    // Collection counts are kept by room id, while the entry uses the room number, so the number
    // is translated first.
    const int id = RoomsData::getRoomIDByRoomNum(1);
    struct Case {
        int completedAtVisit, completedNow;
        bool alert;
    } cases[] = {{0, 1, true}, {2, 3, true}, {1, 1, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.completedAtVisit) + " -> " + std::to_string(c.completedNow));
        User* user = User::getCurrentUser();
        user->setCollectionCount(id, c.completedAtVisit);
        // Takes no count, so it remembers the one held at this moment. That is why the count is
        // set twice: with {2, 3} the visit remembers 2, the count then rises to 3 and the alert
        // shows; with {1, 1} nothing is new.
        user->setCollectionLastVisitCount(id);
        user->setCollectionCount(id, c.completedNow);
        ASSERT_NE(enter(BingoGameRoom::kGameInRoom), nullptr);
        engine::Node* alert = layer->getChildByTag(WaitingRoomScene::kCollectionPanelTag)
                                  ->getChildByTag(WaitingRoomScene::kCollectionAlertTag);
        EXPECT_EQ(alert->isVisible(), c.alert);
        // The pulse is a running action. Checking it in both directions also makes sure that a
        // hidden alert isn't left animating.
        EXPECT_EQ(alert->numberOfRunningActions() > 0, c.alert);
        leaveScene();
    }
}

TEST_F(WaitingRoomNoticesTest, TheCollectionScenePushesOverTheRoomAndItsReturnKeepsTheMusic) {
    ASSERT_NE(enter(BingoGameRoom::kGameInRoom), nullptr);
    layer->showCollectible(nullptr, 0);
    // Read before a frame has run: the flag is set within the call itself, ahead of the change of
    // scene.
    EXPECT_TRUE(layer->getCollectionPushed());
    runFrames(2);
    engine::Scene* top = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(top, holder.get());
    ASSERT_GT(top->getChildrenCount(), 0u);
    EXPECT_NE(dynamic_cast<CollectionScene*>(top->getChildren()->objectAtIndex(0)), nullptr);

    // The room's scene was kept underneath, so popping makes the same layer enter a second time.
    // The checks below tell this return from a fresh entry: the pushed flag is cleared, the music
    // is kept and the room state is untouched.
    engine::Director::getInstance()->popScene();
    runFrames(2);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), holder.get());
    EXPECT_FALSE(layer->getCollectionPushed());
    EXPECT_TRUE(layer->getKeepMusic()) << "the room's music goes on";
    EXPECT_EQ(BingoGameRoom::getInstance()->getState(), BingoGameRoom::kGameInRoom) << "no second join";
}

// --- Winning patterns ----------------------------------------------------------------------------

TEST_F(WaitingRoomNoticesTest, TheFirstVisitOfAnyRoomShowsThePatternsOnceToAPlayerWhoSkippedTheTutorial) {
    for (bool skipped : {true, false}) {
        SCOPED_TRACE(skipped);
        // Set again for both players, because the first pass leaves the key false and the second
        // would then prove nothing.
        UserData::getInstance()->setBoolForKey("EnterRoomFirstTime", true);
        User::getCurrentUser()->setTutorialSkipped(skipped);
        ASSERT_NE(enterAndSit(), nullptr);
        EXPECT_EQ(popUps<WinningPatternPopUp>().size(), skipped ? 1u : 0u);
        // The default is true, so a key that was merely absent would fail here; only a stored
        // false passes.
        EXPECT_FALSE(UserData::getInstance()->getBoolForKey("EnterRoomFirstTime", UserData::kGlobal, true))
            << "the key stays false for every player";
        leaveScene();
        // Enters room 2 rather than room 1, which shows that the first visit is remembered across
        // rooms and not for each room.
        ASSERT_NE(enterAndSit(Entry{2}), nullptr);
        EXPECT_TRUE(popUps<WinningPatternPopUp>().empty()) << "not on the next visit";
        leaveScene();
    }
}

TEST_F(WaitingRoomNoticesTest, TheBlackoutRuleShowsItsPatternOnEntryAndOnInfoOnlyOnceAtATime) {
    liveEvent(EventInfo::kBlackoutEvent);
    // Turns the first-visit pop-up off, so that the ordinary patterns can't appear by themselves
    // and upset the counts below.
    UserData::getInstance()->setBoolForKey("EnterRoomFirstTime", false);
    const int blackoutRoom = 3;  // candy
    // Checks the room table first: if room 3 lost its blackout flag, the test would stop here
    // instead of failing later for an unclear reason.
    ASSERT_TRUE(RoomsData::getRoomDataByRoomNum(blackoutRoom)->getBlackout());
    ASSERT_NE(enterAndSit(Entry{blackoutRoom}), nullptr);
    EXPECT_TRUE(layer->isRoomBlackoutEnabled());
    auto* shown = popUp<BlackoutWinPatternPopUp>(WaitingRoomScene::kBlackoutPatternTag);
    ASSERT_NE(shown, nullptr) << "at every entry into the room";
    EXPECT_EQ(shown->getZOrder(), 100);
    layer->showWinningPattern(nullptr, 0);
    EXPECT_EQ(popUps<BlackoutWinPatternPopUp>().size(), 1u) << "not a second time while it is open";
    EXPECT_TRUE(popUps<WinningPatternPopUp>().empty());
    leaveScene();

    // A room without the blackout rule shows the ordinary patterns from INFO, every time.
    ASSERT_NE(enterAndSit(Entry{1}), nullptr);
    EXPECT_FALSE(layer->isRoomBlackoutEnabled());
    EXPECT_TRUE(popUps<BlackoutWinPatternPopUp>().empty());
    layer->showWinningPattern(nullptr, 0);
    layer->showWinningPattern(nullptr, 0);
    EXPECT_EQ(popUps<WinningPatternPopUp>().size(), 2u);
}

TEST_F(WaitingRoomNoticesTest, TheBlackoutRuleNeedsALiveBlackoutEventAndABlackoutRoom) {
    // Both conditions are needed. Event type 4 enables rooms 3 and 5 but not room 1, and room 3
    // stays ordinary under event type 3 or with no event.
    struct Case {
        int eventType;  // 0: no live event
        int roomNum;
        bool enabled;
    } cases[] = {{4, 3, true}, {4, 5, true}, {4, 1, false}, {3, 3, false}, {0, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.eventType) + " in room " + std::to_string(c.roomNum));
        // The last case depends on this: it sets no event of its own, so the type 3 event of the
        // case before would still be live.
        GameConfigsTesting::purge();
        if (c.eventType) liveEvent(c.eventType);
        ASSERT_NE(enter(BingoGameRoom::kGameInRoom, Entry{c.roomNum}), nullptr);
        EXPECT_EQ(layer->isRoomBlackoutEnabled(), c.enabled);
        leaveScene();
    }
}

// --- Event notices -------------------------------------------------------------------------------

TEST_F(WaitingRoomNoticesTest, ComingFromAnEventThatHasEndedShowsTheEventEndNoticeForThreeSeconds) {
    for (bool live : {false, true}) {
        SCOPED_TRACE(live);
        GameConfigsTesting::purge();
        if (live) liveEvent(1);
        Entry e;
        // Says that the player comes from an event game. The notice appears only if no event is
        // live by then; with one still running, the same entry shows nothing.
        e.inEventGame = true;
        ASSERT_NE(enter(BingoGameRoom::kGameInRoom, e), nullptr);
        EXPECT_EQ(hasText("EVENT JUST ENDED!"), !live);
        EXPECT_EQ(hasText("Room Rules Back\nto Normal"), !live);
        // A little over the three seconds, to leave time for the notice to be removed.
        advance(3.3);
        EXPECT_FALSE(hasText("EVENT JUST ENDED!")) << "gone after 3 s";
        leaveScene();
    }
}

TEST_F(WaitingRoomNoticesTest, TheSpeedFactorIsSixSecondsOverTheIntervalAndNeverBelowOne) {
    // 6000 / 4000 gives 1.5, while 6000 / 9000 would give about 0.67 and is raised to 1. Intervals
    // of 0 and below also give 1, so a bad record can't lead to an infinite or negative factor.
    struct Case {
        int intervalMs;
        float factor;
    } cases[] = {{4000, 1.5f}, {3000, 2.0f}, {5000, 1.2f}, {6000, 1.0f}, {9000, 1.0f}, {0, 1.0f}, {-200, 1.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(WaitingRoomScene::speedFactor(c.intervalMs), c.factor) << c.intervalMs;
}

TEST_F(WaitingRoomNoticesTest, TheSpeedBingoNoticeShowsTheRoomsFactorOncePerScene) {
    UserData::getInstance()->setBoolForKey("EnterRoomFirstTime", false);
    RoomData* room1 = RoomsData::getRoomDataByRoomNum(1);
    // The record belongs to the shared room table and is changed below, so its interval is kept
    // here to be put back at the end.
    const int shippedInterval = room1->getBallInterval();
    struct Case {
        int roomNum, intervalMs;  // -1: the room's own
        int eventType;
        const char* text;  // null: no notice
    } cases[] = {
        {5, -1, 3, "1.5x Speed Room"},  // 4000 ms
        {1, -1, 3, "1x Speed Room"},    // 6000 ms
        {1, 0, 3, "1x Speed Room"},     // a room record without an interval: no division by zero
        {5, -1, 4, nullptr},           {5, -1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.roomNum) + " / " + std::to_string(c.eventType));
        GameConfigsTesting::purge();
        if (c.eventType) liveEvent(c.eventType);
        // Runs for room 5 as well, so that the interval of 0 from the third case is undone before
        // the next entry.
        room1->setBallInterval(c.intervalMs >= 0 ? c.intervalMs : shippedInterval);
        ASSERT_NE(enterAndSit(Entry{c.roomNum}), nullptr);
        EXPECT_EQ(hasText("Speed Bingo Event!"), c.text != nullptr);
        if (c.text) {
            // The factor is printed without needless decimals: 1.5 for 4000 ms, but plain 1 for
            // 6000 ms.
            EXPECT_TRUE(hasText(c.text));
            EXPECT_TRUE(hasText("Faster & More         \nin Higher Level Rooms"));
            advance(3.3);
            EXPECT_FALSE(hasText(c.text)) << "faded out and gone";
            // Called after the first notice has gone, while the event is still live, so only the
            // once-per-scene rule can hold it back.
            layer->showSpeedBingoTutorial();
            EXPECT_FALSE(hasText(c.text)) << "once per scene";
        }
        leaveScene();
    }
    room1->setBallInterval(shippedInterval);
}

// --- Low diamonds --------------------------------------------------------------------------------

TEST_F(WaitingRoomNoticesTest, TheLowDiamondPopUpShowsOncePerSceneAtTenDiamondsOrFewerWithBothSwitchesOn) {
    // Ten diamonds are still low and eleven are not. Either switch alone, when off, suppresses the
    // pop-up even at 5 diamonds.
    struct Case {
        int diamonds;
        bool lowEnable, giftEnable, shown;
    } cases[] = {
        {10, true, true, true},  {0, true, true, true},   {11, true, true, false},
        {5, false, true, false}, {5, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.diamonds) + (c.lowEnable ? " low" : "") + (c.giftEnable ? " gift" : ""));
        User::getCurrentUser()->setDiamonds(c.diamonds);
        GameConfigs::getInstance()->setDiamondLowEnable(c.lowEnable);
        GameConfigs::getInstance()->setSendGiftEnable(c.giftEnable);
        ASSERT_NE(enter(BingoGameRoom::kGameInRoom), nullptr);  // resumed: checked at once
        EXPECT_EQ(popUps<DiamondLowPopUp>().size(), c.shown ? 1u : 0u);
        // A direct second call: where the pop-up is up it must not be doubled, and where the
        // conditions failed on entry they must fail here too.
        layer->showDiamondLowPopUp();
        EXPECT_EQ(popUps<DiamondLowPopUp>().size(), c.shown ? 1u : 0u) << "at most once per scene";
        if (c.shown) {
            EXPECT_EQ(popUps<DiamondLowPopUp>()[0]->getZOrder(), 100);
            EXPECT_EQ(popUps<DiamondLowPopUp>()[0]->getDelegate(), nullptr);
        }
        leaveScene();
    }
}

TEST_F(WaitingRoomNoticesTest, TheLowDiamondPopUpAsksFriendsFromItsBreathingButtonAndClosesItself) {
    // The reference keeps the pop-up alive after it has left the scene, so its parent can still be
    // read at the end.
    engine::RefPtr<DiamondLowPopUp> popUp = DiamondLowPopUp::create(nullptr);
    ASSERT_NE(popUp, nullptr);
    DiamondLowPopUpContent* content = popUp->getContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getContainerPopUp(), popUp.get());
    EXPECT_EQ(content->getTag(), DiamondLowPopUp::kContentTag);
    engine::Node* container = content->getChildByTag(DiamondLowPopUpContent::kContainerTag);
    ASSERT_NE(container, nullptr);
    EXPECT_GT(container->numberOfRunningActions(), 0u) << "it breathes";
    auto* ask = dynamic_cast<engine::ControlButton*>(container->getChildByTag(DiamondLowPopUpContent::kAskButtonTag));
    ASSERT_NE(ask, nullptr);
    auto* title = dynamic_cast<engine::LabelProtocol*>(ask->getTitleLabel());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Ask Friends");
    popUp->showCloseButton(false);

    popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
    // Gives the pop-up time to open before the tap, which goes to the place the button has on the
    // screen at that moment.
    advance(1);
    engine::testing::tap(uitest::onScreen(ask));
    advance(1);
    EXPECT_EQ(popUp->getParent(), nullptr) << "closed after asking";
}

TEST_F(WaitingRoomNoticesTest, ThePushReminderNeedsTheJavaSideAndSetsThePlayersFlagsByItsAnswer) {
    // No Java side here: never offered, whatever the player's flag says.
    User::getCurrentUser()->setShouldPromptNotification(true);
    EXPECT_FALSE(PromptNotificationPopUp::ShouldPrompt());
    Entry e;
    // Asks for the reminder on entry, yet none may appear, since ShouldPrompt() is false here.
    e.promptNotification = true;
    ASSERT_NE(enterAndSit(e), nullptr);
    EXPECT_TRUE(popUps<PromptNotificationPopUp>().empty());
    leaveScene();

    EXPECT_EQ(PromptNotificationPopUp::reminderText(5, 7),
              "Your next Bonus is ready\nin 5hr 7min. Would you\nlike us to remind you\nwhen it's ready?");
    User* user = User::getCurrentUser();
    // 2 h 15 min 30 s is 8130 s: two full hours leave 930 s, which is 15 whole minutes. The spare
    // 30 s keep the text at 15 minutes although some time passes before it is built.
    user->setBonusNextClaimTime(static_cast<int>(TimeUtils::getCurrTimeInSec() + 2 * 3600 + 15 * 60 + 30));
    // "Yes" clears the flag that asks for the prompt and "No" leaves it set, so the player can be
    // asked again. Both answers record that the prompt was shown.
    struct Case {
        bool yes;
        bool shouldPromptAfter, shownAfter;
    } cases[] = {{true, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yes ? "Yes" : "No");
        // The answer of the previous case changed both flags, so they are put back before the next
        // prompt.
        user->setShouldPromptNotification(true);
        user->setPromptNotificationShown(false);
        // Takes no arguments: the message is built from the user's next claim time, which
        // therefore has to be set beforehand.
        engine::RefPtr<PromptNotificationPopUp> prompt = PromptNotificationPopUp::create();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->getMessage(),
                  "Your next Bonus is ready\nin 2hr 15min. Would you\nlike us to remind you\nwhen it's ready?");
        EXPECT_EQ(prompt->getButtonTitle(), "Yes");
        EXPECT_EQ(prompt->getButton2Title(), "No");
        prompt->show(engine::Director::getInstance()->getRunningScene(), PopUpLayer::kPopUpPriorityNormal);
        advance(1);
        if (c.yes)
            prompt->buttonPressed();
        else
            prompt->button2Pressed();
        // Closing takes time on the clock, so the parent is checked only after it has run on.
        advance(1);
        EXPECT_EQ(prompt->getParent(), nullptr);
        EXPECT_EQ(user->getShouldPromptNotification(), c.shouldPromptAfter);
        EXPECT_EQ(user->getPromptNotificationShown(), c.shownAfter);
    }
}

}  // namespace
