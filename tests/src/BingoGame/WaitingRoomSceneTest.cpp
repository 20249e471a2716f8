// The waiting room's structure (layout nodes, room art, bars, goals, INFO, card costs, lock marks,
// collection count), its entry by the bingo game room's state, the animations and the seat
// notice, leaving by state, and what stays registered once the scene is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "BingoGame/CollectionConfig.h"
#include "BingoGame/InGameScene.h"
#include "Data/RoomsData.h"
#include "Lobby/LobbyScene.h"
#include "Network/NetworkLogicListener.h"
#include "Shop/AdManager.h"
#include "UI/Button.h"
#include "UI/HudLabel.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"
#include "UI/StatsBar.h"
#include "WaitingRoomTestSupport.h"
#include "engine/AudioEngine.h"
#include "engine/BitmapLabel.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/testing/EngineTesting.h"

namespace {

using engine::testing::advance;
using engine::testing::runFrames;
using waitingroom::BingoGameRoom;
using waitingroom::Entry;

// Loads the waiting room from its layout document through the fixture's enter, which puts the
// bingo game room in a state, replaces the running scene and runs one frame. The tests then look
// nodes up by tag, step the manual clock with advance and compare what the scene, the room
// singleton and the director report. The player, the configuration and the room are shared by all
// passes of a loop and are reset just between tests, so a value set in one pass lasts into the
// next. A looping test ends each pass with leaveScene, so the next enter starts with no waiting
// room held by the fixture.
class WaitingRoomSceneTest : public waitingroom::WaitingRoomTest {
protected:
    // The layout tags each choice with its number of cards, 1 to 8. The helpers below dereference
    // the result, so they need a number that has a node.
    engine::Node* choice(int cards) const { return layer->getBuyCardContainer()->getChildByTag(cards); }
    // Casting to the label interface instead of a concrete label class reads the text whichever
    // kind of label the layout uses. A missing label gives "(none)", which shows up as a plain
    // mismatch instead of a crash.
    static std::string costOf(engine::Node* choiceNode) {
        auto* label = dynamic_cast<engine::LabelProtocol*>(choiceNode->getChildByTag(WaitingRoomScene::kChoiceCostTag));
        return label ? label->getString() : "(none)";
    }
    // Whether the choice carries the lock mark.
    static bool locked(engine::Node* choiceNode) {
        // The mark is recognised by the picture it displays, among direct children only; a lock
        // placed deeper in the choice would not be found.
        for (engine::Object* o : *choiceNode->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(o))
                if (s->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->spriteFrameByName("lock.png")))
                    return true;
        return false;
    }
    engine::Scene* running() const { return engine::Director::getInstance()->getRunningScene(); }
    // Expects the lobby as the first child of its scene, the same place where enter finds the
    // waiting room. The count is tested first because leaveScene puts a childless scene in place,
    // where index 0 does not exist.
    bool lobbyRuns() const {
        engine::Scene* now = running();
        return now && now->getChildrenCount() > 0 &&
               dynamic_cast<LobbyScene*>(now->getChildren()->objectAtIndex(0)) != nullptr;
    }
};

TEST_F(WaitingRoomSceneTest, TheLayoutGivesTheSceneItsNodesMembersBarsAndRoomArt) {
    ASSERT_NE(enter(BingoGameRoom::kGameInRoom), nullptr);
    for (int tag : {WaitingRoomScene::kBoardTag, WaitingRoomScene::kInfoPanelTag, WaitingRoomScene::kTouchLayerTag,
                    WaitingRoomScene::kCollectionPanelTag})
        EXPECT_NE(layer->getChildByTag(tag), nullptr) << tag;
    EXPECT_NE(layer->getCountDownLabel(), nullptr);
    EXPECT_NE(layer->getNumPlayerLabel(), nullptr);
    EXPECT_NE(layer->getNumCardLabel(), nullptr);
    EXPECT_NE(layer->getNumBingoLabel(), nullptr);
    EXPECT_NE(layer->getBingoMsgLabel(), nullptr);
    EXPECT_NE(layer->getNumCardBoughtLabel(), nullptr);
    ASSERT_NE(layer->getBuyCardContainer(), nullptr);
    for (int cards = 1; cards <= 8; ++cards) EXPECT_NE(choice(cards), nullptr) << cards;
    // Menu items and controls are resolved through separate lookups. A name is found only in its
    // own one, so showCollectible resolves as a control but gives null as a menu item, and a null
    // target gives null as well.
    EXPECT_NE(layer->onResolveMenuItemSelector(layer, "buyCards"), nullptr);
    EXPECT_NE(layer->onResolveMenuItemSelector(layer, "leaveRoom"), nullptr);
    EXPECT_NE(layer->onResolveControlSelector(layer, "showWinningPattern"), nullptr);
    EXPECT_NE(layer->onResolveControlSelector(layer, "showCollectible"), nullptr);
    EXPECT_EQ(layer->onResolveMenuItemSelector(layer, "showCollectible"), nullptr);
    EXPECT_EQ(layer->onResolveControlSelector(nullptr, "showCollectible"), nullptr);
    // Null even while the scene runs; the layer has to be reached through the running scene's
    // child, as enter does.
    EXPECT_EQ(WaitingRoomScene::sharedScene(), nullptr);

    // Labels the code adds or hides.
    ASSERT_NE(layer->getStatusLabel(), nullptr);
    EXPECT_EQ(layer->getStatusLabel()->getParent(), layer->getChildByTag(WaitingRoomScene::kBoardTag));
    ASSERT_NE(layer->getUnitsLabel(), nullptr);
    EXPECT_FALSE(layer->getUnitsLabel()->isVisible());
    EXPECT_FALSE(layer->getCountDownLabel()->isVisible());
    EXPECT_FALSE(layer->getNumBingoLabel()->isVisible());
    EXPECT_FALSE(layer->getNumCardBoughtLabel()->isVisible());
    EXPECT_FALSE(layer->getChildByTag(WaitingRoomScene::kCollectionPanelTag)
                     ->getChildByTag(WaitingRoomScene::kCollectionAlertTag)
                     ->isVisible());

    // The bars, the goals board and the INFO button.
    EXPECT_NE(dynamic_cast<MagicBoostBar*>(layer->getChildByTag(WaitingRoomScene::kBoostBarTag)), nullptr);
    // Compares pointers: the bar found by tag and the one the getter returns must be one object,
    // or updates through the getter would not reach the bar on screen.
    EXPECT_EQ(layer->getChildByTag(WaitingRoomScene::kDiamondBarTag), layer->getDiamondBar());
    EXPECT_EQ(layer->getChildByTag(WaitingRoomScene::kRubyBarTag), layer->getRubyBar());
    // The fractions are dropped, not rounded: 480 * 0.887 = 425.76 gives 425 and 320 * 0.815 =
    // 260.8 gives 260.
    EXPECT_EQ(layer->getDiamondBar()->getPosition(), engine::Point(425, 260));  // (88.7 %, 81.5 %) cut
    EXPECT_NE(layer->getChildByTag(WaitingRoomScene::kGoalsBoardTag), nullptr);
    Scale9Button* info = nullptr;
    // The button is searched by type; with several in the panel the last one would win.
    for (engine::Object* o : *layer->getChildByTag(WaitingRoomScene::kInfoPanelTag)->getChildren())
        if (auto* b = dynamic_cast<Scale9Button*>(o)) info = b;
    ASSERT_NE(info, nullptr);
    // Relative to the INFO panel, since the button is the panel's child.
    EXPECT_EQ(info->getPosition(), engine::Point(0, -14));
    EXPECT_EQ(info->getZOrder(), 2);

    // The room's decor with its name, and the background that covers the window.
    engine::Node* decor = layer->getChildByTag(WaitingRoomScene::kDecorTag);
    ASSERT_NE(decor, nullptr);
    EXPECT_EQ(decor->getChildrenCount(), 1u);
    engine::Sprite* background = nullptr;
    // The background is picked out by its type and its order of -1, which puts it behind the
    // siblings at order 0 and above.
    for (engine::Object* o : *layer->getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(o))
            if (s->getZOrder() == -1) background = s;
    ASSERT_NE(background, nullptr);
    // At least the window's size, not exactly: art of another shape may overhang on one axis. The
    // 0.01 absorbs float rounding in the scale.
    EXPECT_GE(background->getContentSize().width * background->getScaleX(), 480 - 0.01f);
    EXPECT_GE(background->getContentSize().height * background->getScaleY(), 320 - 0.01f);
    EXPECT_EQ(background->getPosition(), engine::Point(240, 160));
}

TEST_F(WaitingRoomSceneTest, EveryShippedRoomHasItsDecorNameAndBackground) {
    for (int roomNum = 1; roomNum <= 6; ++roomNum) {
        SCOPED_TRACE(roomNum);
        // Only the room number is given; the other fields keep their defaults, so the bet is 1 and
        // no flag is set.
        ASSERT_NE(enter(BingoGameRoom::kGameInRoom, Entry{roomNum}), nullptr);
        engine::Node* decor = layer->getChildByTag(WaitingRoomScene::kDecorTag);
        ASSERT_NE(decor, nullptr);
        EXPECT_EQ(decor->getChildrenCount(), 1u) << "room name";
        bool background = false;
        // The static cast is reached only after the dynamic cast has succeeded, and |= keeps a
        // match found on an earlier child.
        for (engine::Object* o : *layer->getChildren())
            background |= dynamic_cast<engine::Sprite*>(o) && static_cast<engine::Node*>(o)->getZOrder() == -1;
        EXPECT_TRUE(background);
        leaveScene();
    }
}

// Worked through: room 1 costs 1 a card, so 4 cards at bet 3 make 1 * 4 * 3 = 12. Room 2 costs 2 a
// card, giving 2 * 3 * 1 = 6, and room 5 costs 5, giving 5 * 6 * 2 = 60.
TEST_F(WaitingRoomSceneTest, CardCostsAreTheRoomsOneCardCostTimesCardsTimesTheBet) {
    struct Case {
        int roomNum, bet, cards;
        const char* cost;
    } cases[] = {
        {1, 1, 1, "cost 1"}, {1, 1, 8, "cost 8"}, {1, 3, 4, "cost 12"}, {2, 1, 3, "cost 6"}, {5, 2, 6, "cost 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("room " + std::to_string(c.roomNum) + " bet " + std::to_string(c.bet));
        Entry e;
        e.roomNum = c.roomNum;
        e.bet = c.bet;
        ASSERT_NE(enter(BingoGameRoom::kGameInRoom, e), nullptr);
        EXPECT_EQ(layer->getBetMultiplier(), c.bet);
        EXPECT_EQ(costOf(choice(c.cards)), c.cost);
        leaveScene();
    }
}

TEST_F(WaitingRoomSceneTest, ChoicesAboveTheCardLimitAreLockedAndTintedButStayTappable) {
    // A limit of 2 locks choices 3 to 8, a limit of 3 locks 4 to 8, and 8 is the boundary where
    // nothing is locked.
    for (int limit : {2, 3, 8}) {
        SCOPED_TRACE(limit);
        // Set before the scene is loaded, because the marks and tints are read right after entry
        // with no further update.
        User::getCurrentUser()->setCardLimit(limit);
        ASSERT_NE(enter(BingoGameRoom::kGameInRoom), nullptr);
        for (int cards = 1; cards <= 8; ++cards) {
            engine::Node* node = choice(cards);
            EXPECT_EQ(locked(node), cards > limit) << cards;
            auto* menu = dynamic_cast<engine::Menu*>(node->getChildByTag(WaitingRoomScene::kChoiceMenuTag));
            ASSERT_NE(menu, nullptr);
            EXPECT_FALSE(menu->soundEnabled());
            EXPECT_TRUE(menu->isEnabled());
            auto* item = dynamic_cast<engine::MenuItemSprite*>(menu->getChildByTag(cards));
            ASSERT_NE(item, nullptr);
            // Even a locked item stays enabled, so a tap on it still reaches its handler instead
            // of being swallowed by the menu.
            EXPECT_TRUE(item->isEnabled());
            // Red alone tells the two looks apart: 200 when tinted, 255 when left at full colour.
            const engine::Color3B colour = item->getColor();
            EXPECT_EQ(colour.r, cards > limit ? 200 : 255) << cards;
        }
        leaveScene();
    }
}

TEST_F(WaitingRoomSceneTest, TheCollectionPanelCountsCompletedSetsOfTheRoom) {
    // Stored under the room's ID, not its number, so the number has to be converted first.
    User::getCurrentUser()->setCollectionCount(RoomsData::getRoomIDByRoomNum(1), 2);
    ASSERT_NE(enter(BingoGameRoom::kGameInRoom), nullptr);
    auto* count = dynamic_cast<engine::Label*>(layer->getChildByTag(WaitingRoomScene::kCollectionPanelTag)
                                                   ->getChildByTag(WaitingRoomScene::kCollectionCountTag));
    ASSERT_NE(count, nullptr);
    int sets = 0;
    // Called for its out parameter: sets receives the number of collections, so the expected total
    // follows the configuration instead of being fixed here.
    CollectionConfig::getCollections(RoomsData::getRoomIDByRoomNum(1), sets);
    EXPECT_EQ(count->getString(), "2/" + std::to_string(sets));
    EXPECT_NE(count->getChildByTag(LabelWithStroke::kStrokeTag), nullptr);
}

// --- Entry ---------------------------------------------------------------------------------------

TEST_F(WaitingRoomSceneTest, EntryJoinsInTheLobbyStateResumesInTheRoomAndCannotJoinOffline) {
    // Only the lobby state starts a join, and only there does the decor fly in. The two states
    // before the lobby leave the room as it was and bring up the failure dialog; a player already
    // in the room or in a running round sees everything in place.
    struct Case {
        BingoGameRoom::_GameState state;
        BingoGameRoom::_GameState after;  // the room's state once the scene entered
        bool animates;                    // the decor flies in
        bool failedDialog;
    } cases[] = {
        {BingoGameRoom::kGameOffline, BingoGameRoom::kGameOffline, false, true},
        {BingoGameRoom::kGameConnectingLobby, BingoGameRoom::kGameConnectingLobby, false, true},
        {BingoGameRoom::kGameInLobby, BingoGameRoom::kGameJoiningRoom, true, false},
        {BingoGameRoom::kGameInRoom, BingoGameRoom::kGameInRoom, false, false},
        {BingoGameRoom::kGameRoundRunning, BingoGameRoom::kGameRoundRunning, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        ASSERT_NE(enter(c.state), nullptr);
        EXPECT_EQ(BingoGameRoom::getInstance()->getState(), c.after);
        // Read after the single frame that enter runs, while an entry animation is still under
        // way.
        EXPECT_EQ(layer->getChildByTag(WaitingRoomScene::kDecorTag)->numberOfRunningActions() > 0, c.animates);
        auto* failed = popUp<DialogBox>(WaitingRoomScene::kConnectionFailedTag);
        EXPECT_EQ(failed != nullptr, c.failedDialog);
        if (failed) {
            EXPECT_EQ(failed->getMessage(), "Connection failed\nPlease try again");
            EXPECT_EQ(failed->getButtonTitle(), "Reconnect");
            // A zero size leaves nothing to tap, so this dialog offers Reconnect but no way to
            // close it by its corner, unlike the leave dialog.
            EXPECT_EQ(failed->getCloseButton()->getSize(), engine::Size(0, 0));
            EXPECT_EQ(failed->getZOrder(), 100);
        }
        leaveScene();
    }
}

TEST_F(WaitingRoomSceneTest, EntryRecordsTheRoomAndStartsItsMusicUnlessKept) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        // Empties the log, so the count further down covers this entry's calls alone.
        engine::AudioEngine::getInstance()->takeLog();
        Entry e;
        e.roomNum = 2;
        e.keepMusic = keep;
        ASSERT_NE(enter(BingoGameRoom::kGameInRoom, e), nullptr);
        EXPECT_EQ(User::getCurrentUser()->getLastPlayRooomID(), RoomsData::getRoomIDByRoomNum(2));
        int music = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& call : engine::AudioEngine::getInstance()->takeLog())
            music += call.operation == "playBackgroundMusic";
        // The shipped rooms carry no music of their own: nothing plays either way, and the keep
        // flag never starts a download.
        EXPECT_EQ(music, 0);
        EXPECT_EQ(layer->getKeepMusic(), keep);
        leaveScene();
    }
}

TEST_F(WaitingRoomSceneTest, TheEntryAnimationEndsWithTheSeatNoticeWhileTheJoinIsPending) {
    ASSERT_NE(enter(BingoGameRoom::kGameInLobby), nullptr);
    auto* touches = dynamic_cast<engine::Layer*>(layer->getChildByTag(WaitingRoomScene::kTouchLayerTag));
    ASSERT_NE(touches, nullptr);
    EXPECT_FALSE(touches->isTouchEnabled()) << "during the animation";
    engine::Node* decor = layer->getChildByTag(WaitingRoomScene::kDecorTag);
    // 320 * 0.905 = 289.6. The decor comes to rest on the whole number below, 289, which is why
    // the landing check cuts this value first.
    const float restY = 320 * 0.905f;
    EXPECT_GT(decor->getPositionY(), restY + 30) << "raised out of sight first";
    EXPECT_EQ(layer->getChildByTag(WaitingRoomScene::kGoalsBoardTag)->getScale(), 0);
    EXPECT_EQ(layer->getSeatNotice(), nullptr);

    // Together the two steps bracket the end of the animation: not finished after 1.2 s, finished
    // by 1.4 s.
    advance(1.2);
    EXPECT_EQ(layer->getSeatNotice(), nullptr) << "the decor is still landing";
    advance(0.2);
    EXPECT_TRUE(touches->isTouchEnabled());
    EXPECT_NEAR(decor->getPositionY(), static_cast<int>(restY), 0.5f);
    EXPECT_FLOAT_EQ(layer->getChildByTag(WaitingRoomScene::kGoalsBoardTag)->getScale(), 1);
    // Nothing in this test answers the join, so the room is still waiting for its seat when the
    // animation ends.
    ASSERT_NE(layer->getSeatNotice(), nullptr);
    EXPECT_EQ(layer->getSeatNotice()->getString(), "Finding you a seat\xe2\x88\x99\xe2\x88\x99\xe2\x88\x99");
    EXPECT_EQ(layer->getSeatNotice()->getParent(), layer);
    // Above the room's own nodes but below the dialogs, which sit at 100 on the same layer.
    EXPECT_EQ(layer->getSeatNotice()->getZOrder(), 50);
}

TEST_F(WaitingRoomSceneTest, CardsShakeEveryThreeSecondsFromTheEntry) {
    ASSERT_NE(enter(BingoGameRoom::kGameInRoom), nullptr);
    // The shake is observed through the running actions of this picture, the first child of the
    // node tagged 2 inside the two-card choice.
    auto* picture = dynamic_cast<engine::Node*>(choice(2)->getChildByTag(2)->getChildren()->objectAtIndex(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(picture->numberOfRunningActions(), 0u) << "shaken at once";
    advance(1.5);
    EXPECT_EQ(picture->numberOfRunningActions(), 0u);
    // 1.5 + 1.6 = 3.1 s since entry, just past the second shake's start and too early for it to
    // have ended.
    advance(1.6);
    EXPECT_GT(picture->numberOfRunningActions(), 0u) << "and again 3 s later";
    layer->stopShakingCards();
    // Ends about 6.6 s after entry. A shake still scheduled would have started again at 6 s.
    advance(3.5);
    EXPECT_EQ(picture->numberOfRunningActions(), 0u);
}

// --- Leaving -------------------------------------------------------------------------------------

TEST_F(WaitingRoomSceneTest, LeavingAsksFirstWithCardsBoughtOrAFreeBoostRoundWaiting) {
    // Cards take precedence over the free boost round: with both at stake, as in the cards-bought
    // case, the question speaks of the cards. The free round matters only while the player has
    // none.
    struct Case {
        BingoGameRoom::_GameState state;
        bool freeBoostRound;
        const char* asked;  // null: leaves at once
    } cases[] = {
        {BingoGameRoom::kGameInRoom, false, nullptr},
        {BingoGameRoom::kGameInRoom, true, "You will lose your\nfree boost round if you\nleave now. You sure?"},
        {BingoGameRoom::kGameBuyingCards, false, "You will lose your\ncards if you leave\nnow. You sure?"},
        {BingoGameRoom::kGameCardsBought, true, "You will lose your\ncards if you leave\nnow. You sure?"},
        {BingoGameRoom::kGameRoundPreparing, false, "You will lose your\ncards if you leave\nnow. You sure?"},
        {BingoGameRoom::kGameRoundRunning, false, "You will lose your\ncards if you leave\nnow. You sure?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + (c.freeBoostRound ? " free boost" : ""));
        Entry e;
        e.freeBoostRound = c.freeBoostRound;
        ASSERT_NE(enter(c.state, e), nullptr);
        advance(2);
        layer->leaveRoom(nullptr);
        auto* dialog = popUp<DialogBox>(WaitingRoomScene::kLeaveDialogTag);
        if (c.asked) {
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->getMessage(), c.asked);
            EXPECT_EQ(dialog->getButtonTitle(), "Leave");
            EXPECT_NE(dialog->getCloseButton()->getSize(), engine::Size(0, 0));
            EXPECT_EQ(dialog->getZOrder(), 100);
            // Asking is not leaving. The flag stays down and, even after 3 s, which is long enough
            // for the exit animation in the other branch, the lobby has not come.
            EXPECT_FALSE(layer->getIsLeaving());
            advance(3);
            EXPECT_FALSE(lobbyRuns());
        } else {
            EXPECT_EQ(dialog, nullptr);
            EXPECT_TRUE(layer->getIsLeaving());
            advance(3);
            EXPECT_TRUE(lobbyRuns()) << "after the exit animation";
            EXPECT_EQ(BingoGameRoom::getInstance()->getPendingCommand(), BingoGameRoom::kCmdNone) << "sends nothing";
        }
        leaveScene();
    }
}

TEST_F(WaitingRoomSceneTest, TheLeaveButtonOfTheLayoutLeavesAfterTheRoomFliesOut) {
    ASSERT_NE(enter(BingoGameRoom::kGameInRoom), nullptr);
    advance(2);
    engine::MenuItem* leave = nullptr;
    // The leave button is recognised by its menu holding exactly one item.
    for (engine::Object* o : *layer->getChildByTag(WaitingRoomScene::kTouchLayerTag)->getChildren())
        if (auto* menu = dynamic_cast<engine::Menu*>(o))
            if (menu != nullptr && menu->getChildrenCount() == 1)
                leave = dynamic_cast<engine::MenuItem*>(menu->getChildren()->objectAtIndex(0));
    ASSERT_NE(leave, nullptr);
    // A real tap at the button's place on screen, so the layout's wiring and the touch handling
    // are exercised too, not just the handler.
    engine::testing::tap(uitest::onScreen(leave));
    EXPECT_TRUE(layer->getIsLeaving());
    EXPECT_FALSE(lobbyRuns()) << "the room flies out first";
    // The exit takes longer than 1 s and at most 2 s.
    advance(1.0);
    EXPECT_FALSE(lobbyRuns());
    advance(1.0);
    EXPECT_TRUE(lobbyRuns());
}

// --- Destruction ---------------------------------------------------------------------------------

TEST_F(WaitingRoomSceneTest, AGoneSceneHearsNothingFromTheRoomOrTheAdManager) {
    // Gone in the middle of its entry animation, with the join pending and the shaking scheduled.
    ASSERT_NE(enter(BingoGameRoom::kGameInLobby), nullptr);
    // Kept for its address only. The scene is freed further down, so this pointer may be compared
    // but not dereferenced.
    WaitingRoomScene* gone = layer;
    // Bound by reference, so the second search sees the manager's list as it stands once the scene
    // is gone.
    const auto& delegates = AdManager::getInstance()->getDelegates();
    EXPECT_NE(std::find(delegates.begin(), delegates.end(), gone), delegates.end());
    // Well inside the entry animation, which takes more than 1.2 s.
    advance(0.3);
    leaveScene();
    EXPECT_EQ(std::find(delegates.begin(), delegates.end(), gone), delegates.end());
    // The join fails now: every listener hears it, a freed scene would not survive it.
    BingoGameRoom* game = BingoGameRoom::getInstance();
    // The room is a singleton that outlives the scene: losing the scene does not cancel the join,
    // so the failure can still arrive.
    ASSERT_EQ(game->getState(), BingoGameRoom::kGameJoiningRoom);
    game->runStateMachine(BingoGameRoom::kCmdNone, kNetDisconnected, 0);
    EXPECT_EQ(game->getState(), BingoGameRoom::kGameOffline);
    advance(1);
}

TEST_F(WaitingRoomSceneTest, ASceneGoneDuringItsExitAnimationReplacesNothing) {
    ASSERT_NE(enter(BingoGameRoom::kGameInRoom), nullptr);
    advance(2);
    // Starts the exit directly, without the question that leaveRoom may ask first.
    layer->doLeaveRoom();
    // Halfway out: the lobby takes over only after more than 1 s.
    advance(0.5);
    // Held here for the comparison at the end. leaveScene would make a scene of its own that the
    // test could not name, so its steps are repeated by hand.
    engine::RefPtr<engine::Scene> other = engine::Scene::create();
    holder = nullptr;
    layer = nullptr;
    engine::Director::getInstance()->replaceScene(other);
    runFrames(2);
    advance(3);
    EXPECT_EQ(running(), other.get()) << "the lobby the leave had prepared never shows";
}

TEST_F(WaitingRoomSceneTest, LeavingWithBoughtCardsDropsTheRoundSceneWhileAHandOverKeepsItsArt) {
    // The purchase reply built the round scene; the scene goes before the round starts.
    enum How { kLeave, kConnectionLost, kHandedOver };
    // Three ways for the waiting room to go: the player leaves, the connection drops, or, with no
    // call at all, the scene is simply let go as when the round takes over.
    for (How how : {kLeave, kConnectionLost, kHandedOver}) {
        SCOPED_TRACE(static_cast<int>(how));
        ASSERT_NE(enter(BingoGameRoom::kGameInRoom), nullptr);
        std::vector<uint8_t> numbers(25);
        // Fills the card row by row, with column i % 5 drawing from its own block of 15. Index 0
        // gives 1, index 1 gives 16, index 7 gives 15 * 2 + 1 + 1 = 32 and index 24 gives 15 * 4 +
        // 1 + 4 = 65.
        for (int i = 0; i < 25; ++i) numbers[size_t(i)] = static_cast<uint8_t>(15 * (i % 5) + 1 + i / 5);
        std::vector<uint8_t> balls(75);
        // Every ball from 1 to 75 once, in rising order.
        for (int i = 0; i < 75; ++i) balls[size_t(i)] = static_cast<uint8_t>(i + 1);
        BingoGameNetwork::_GameCard card;
        card.cardID = 1;
        card.numNumbers = 25;
        // The card and the details only point into the vectors, which therefore have to stay alive
        // and unresized during the reply below.
        card.numbers = numbers.data();
        BingoGameNetwork::_GameDetails details;
        details.totalBalls = 75;
        details.ballIntervalMs = 4000;
        details.balls = balls.data();
        BingoGameRoom::getInstance()->setState(BingoGameRoom::kGameCardsBought);
        layer->buyCardReturn(0, 1, &card, details, false, 5);
        // An extra hold, so the round scene can still be examined after the waiting room is gone.
        engine::RefPtr<InGameScene> round = layer->getInGameScene();
        ASSERT_NE(round, nullptr);
        ASSERT_EQ(InGameScene::sharedScene(), round.get());
        if (how == kLeave) {
            layer->doLeaveRoom();
            advance(3);
            EXPECT_TRUE(lobbyRuns());
        } else if (how == kConnectionLost) {
            layer->onDisconnect(0);
        }
        // A lost connection counts as leaving just as the player's own choice does; a hand-over
        // must not.
        EXPECT_EQ(layer->getIsLeaving(), how != kHandedOver);
        // Dropped before leaveScene, because this hold alone would keep the round scene alive and
        // the final check would fail.
        if (how != kHandedOver) round = nullptr;  // only a hand-over's new scene keeps the round
        leaveScene();
        // Named after room 1, the room that enter opens by default, so it belongs to the sheet
        // this waiting room loaded.
        const std::string cell = RoomsData::getSpriteNameByRoomNum(1, "bingoCell.png");
        if (how == kHandedOver) {
            EXPECT_EQ(InGameScene::sharedScene(), round.get());
            EXPECT_NE(engine::SpriteFrameCache::getInstance()->spriteFrameByName(cell), nullptr)
                << "the room's sheet stays for the round";
            round = nullptr;
            runFrames(1);
        }
        EXPECT_EQ(InGameScene::sharedScene(), nullptr) << "the round scene is gone with its last holder";
    }
}

TEST_F(WaitingRoomSceneTest, ARoomWhoseArtIsNotDownloadedStillEntersButCannotFlyOut) {
    // Room 7's art comes as a download that never happened here: no decor, no background.
    Entry e;
    e.roomNum = 7;
    ASSERT_NE(enter(BingoGameRoom::kGameInRoom, e), nullptr);
    EXPECT_EQ(layer->getChildByTag(WaitingRoomScene::kDecorTag), nullptr);
    RoomData* data = RoomsData::getRoomDataByRoomNum(7);
    ASSERT_NE(data, nullptr);
    // Prices come from the room's data and not from its art, so they show here as well: two cards
    // at the default bet of 1.
    EXPECT_EQ(costOf(choice(2)), "cost " + std::to_string(2 * data->getOneCardCost()));
    layer->doLeaveRoom();
    advance(3);
    EXPECT_FALSE(lobbyRuns()) << "without the decor the exit animation never replaces the scene";
    EXPECT_TRUE(layer->getIsLeaving());
}

}  // namespace
