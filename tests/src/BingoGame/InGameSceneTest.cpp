// The round scene: its document and defaults, the set-up by the waiting room, the entry (notice or
// room-in), the scroll demonstration, wide windows, the tube's drain time, leaving, and what
// stays of the scene's atlases and of sharedScene once it is gone.
#include <gtest/gtest.h>

#include <string>

#include "BingoGame/PowerBoostTube.h"
#include "Data/User.h"
#include "Lobby/LobbyScene.h"
#include "RoundTestSupport.h"
#include "UI/DialogBox.h"
#include "engine/BitmapLabel.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/testing/EngineTesting.h"

namespace {

using engine::testing::advance;
using engine::testing::runFrames;
using roundtest::CardRecords;
using roundtest::RoundOptions;

// The entry test looks for the notice among the round's children by this tag, both to find it and
// to prove that none is there.
constexpr int kNoticeTag = 600;

class InGameSceneTest : public roundtest::RoundTest {
protected:
    // Adds the cards to the records and starts the round with them. The special value goes to the
    // first card alone: start(3, o, 0x1F) gives 0x1F, 0, 0. Cards are appended, so a test that
    // starts a second round must first assign a fresh CardRecords, or the old cards come along.
    InGameScene* start(int cards, const RoundOptions& o = RoundOptions(), int32_t special = 0) {
        for (int i = 0; i < cards; ++i) records.add(i + 1, CardRecords::numbers(i), i == 0 ? special : 0);
        round = startRound(records, o);
        return round;
    }
    // The texts of the labels under a node.
    static std::string texts(engine::Node* node) {
        // Looks at direct children in their order and ends each text with "|", so two labels read
        // "FREE|...|" and the number and order of labels are compared along with the words. A null
        // node gives an empty string.
        std::string out;
        if (!node) return out;
        for (engine::Object* o : *node->getChildren()) {
            if (auto* l = dynamic_cast<engine::Label*>(o)) out += l->getString() + "|";
            if (auto* b = dynamic_cast<engine::BitmapLabel*>(o)) out += b->getString() + "|";
        }
        return out;
    }
    // Lets the scene go: shows another scene and drops the fixture's hold.
    void replaceRound(engine::Scene* next) {
        // The fixture's holder and the scene's place on the director both keep the round alive, so
        // both have to go before it can be destroyed. The frames run afterwards let the switch
        // happen. The plain pointer is cleared too, since it would dangle.
        engine::Director::getInstance()->replaceScene(next);
        holder = nullptr;
        round = nullptr;
        runFrames(2);
    }
    // A name the cache does not know gives null, which is how the atlas tests see that frames were
    // unloaded.
    static bool frameLoaded(const char* name) {
        return engine::SpriteFrameCache::getInstance()->spriteFrameByName(name) != nullptr;
    }

    CardRecords records;
    // Does not own the scene; the base fixture's holder does. It is null again after replaceRound.
    InGameScene* round = nullptr;
};

TEST_F(InGameSceneTest, TheDocumentGivesTheSceneItsNodesMembersAndDefaults) {
    // The loaded node is put into no parent here, so this reference is what keeps it alive through
    // the test.
    engine::RefPtr<InGameScene> loaded =
        dynamic_cast<InGameScene*>(SceneUtils::loadNodeFromCCB("BingoGame/InGameScene.ccbi"));
    ASSERT_NE(loaded, nullptr);
    // Loading the document is enough to register the shared scene; no set-up has run yet.
    EXPECT_EQ(InGameScene::sharedScene(), loaded);
    // Later tests reach the HUD through these tags: 1 is the tube, 5 the menu that opens the Leave
    // dialog, and child 1 of node 3 becomes the parent of the balls layer.
    for (int tag = 1; tag <= 5; ++tag) EXPECT_NE(loaded->getChildByTag(tag), nullptr) << tag;
    EXPECT_NE(dynamic_cast<PowerBoostTube*>(loaded->getChildByTag(1)), nullptr);
    EXPECT_NE(loaded->getChildByTag(3)->getChildByTag(1), nullptr);
    EXPECT_NE(loaded->getChildByTag(3)->getChildByTag(2), nullptr);
    EXPECT_NE(loaded->getBingoCardsLayer(), nullptr);
    EXPECT_NE(loaded->getBingoLeftContainer(), nullptr);
    EXPECT_NE(loaded->getNumPlayerContainer(), nullptr);
    EXPECT_NE(loaded->getWinnerRankLabel(), nullptr);
    EXPECT_NE(loaded->onResolveMenuItemSelector(loaded, "leaveRoom"), nullptr);
    EXPECT_EQ(loaded->onResolveMenuItemSelector(loaded, "other"), nullptr);

    EXPECT_EQ(loaded->getNumCards(), 0);
    EXPECT_EQ(loaded->getTotalBalls(), 75);
    EXPECT_EQ(loaded->getFreeDaubIndex(), -1);
    EXPECT_EQ(loaded->getBetMultiplier(), 1);
    EXPECT_FLOAT_EQ(loaded->getBallInterval(), 0);
    EXPECT_FALSE(loaded->getIsRoundOver() || loaded->getInExtraBallsState() || loaded->getInTutorial());
    // The list does not exist until the set-up makes it; after the set-up it is there and empty.
    // Code running in between must expect null.
    EXPECT_EQ(loaded->getCalledBallNums(), nullptr);
    ASSERT_NE(loaded->getGameResult(), nullptr);
    // The trophy count is stored in the game result, so it is read back from there. Once the
    // record is taken away the setter has nowhere to write and must cope with null.
    loaded->setPatternTrophyRewards(4);
    EXPECT_EQ(loaded->getGameResult()->getPatternTrophyRewards(), 4);
    loaded->setGameResult(nullptr);
    loaded->setPatternTrophyRewards(5);  // without a record: nothing
}

TEST_F(InGameSceneTest, TheSetUpBuildsTheCardViewCountersAndBackground) {
    RoundOptions o;
    o.autoDaubCards = 1;
    o.bingosLeft = 30;
    o.players = 12;
    ASSERT_NE(start(2, o), nullptr);
    // Two cards with one daubed automatically: both still count as cards to win, and the same
    // number is copied into the game result.
    EXPECT_EQ(round->getNumCards(), 2);
    EXPECT_EQ(round->getNumCardAutoDaub(), 1);
    EXPECT_EQ(round->getCardsStillToWin(), 2);
    EXPECT_EQ(round->getExtendCost(), 5);
    EXPECT_EQ(round->getGameResult()->getNumCard(), 2);
    ASSERT_NE(round->getCalledBallNums(), nullptr);
    EXPECT_EQ(round->getCalledBallNums()->count(), 0u);
    ASSERT_NE(round->getCardView(), nullptr);
    EXPECT_EQ(round->getCardView()->getParent(), round->getBingoCardsLayer());
    EXPECT_EQ(round->getCardView()->getTag(), 300);
    EXPECT_NE(round->getBallsLayer(), nullptr);
    EXPECT_EQ(round->getBallsLayer()->getParent(), round->getChildByTag(3)->getChildByTag(1));

    // The room's background covers the window.
    engine::Sprite* background = nullptr;
    // The background has no tag to ask for, so it is recognised as the sprite with z-order -1
    // among the scene's direct children.
    for (engine::Object* o2 : *round->getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(o2))
            if (s->getZOrder() == -1) background = s;
    ASSERT_NE(background, nullptr);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The scaled size may exceed the window but not fall short of it; 0.01 absorbs float rounding.
    EXPECT_GE(background->getContentSize().width * background->getScaleX(), win.width - 0.01f);
    EXPECT_GE(background->getContentSize().height * background->getScaleY(), win.height - 0.01f);
    EXPECT_EQ(background->getPosition(), engine::Point(240, 160));

    // The counters.
    EXPECT_EQ(round->getWinnersLeftLabel()->getString(), "30");
    EXPECT_EQ(round->getHighestBingosLeft(), 30);
    EXPECT_EQ(round->getFewBingosThreshold(), 10);
    EXPECT_EQ(round->getPlayersLabel()->getString(), "12");
    EXPECT_EQ(round->getPlayersLabel()->getParent(), round->getNumPlayerContainer());
    auto* caption = dynamic_cast<engine::Label*>(round->getBingoLeftContainer()->getChildByTag(200));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "Winners\nLeft");
}

TEST_F(InGameSceneTest, TheTubesDrainTime) {
    // The rows fit max(duration, 21) + (cards - 1) * max(increment, 0.5). Eight cards with 18 and
    // 0.25 give 21 + 7 * 0.5 = 24.5, three with 30 and 1 give 30 + 2 * 1 = 32, and one card with
    // no duration gives 21.
    const struct {
        int cards;
        float duration, increment, expected;
    } rows[] = {{1, 0, 0, 21}, {1, 25, 0, 25}, {8, 18, 0.25f, 24.5f}, {3, 30, 1, 32}, {4, 21, 0.5f, 22.5f}};
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(InGameScene::tubeDrainTime(row.cards, row.duration, row.increment), row.expected)
            << row.cards << " cards";
}

TEST_F(InGameSceneTest, OnlyAWindowMoreThanTwiceAsWideAsHighMovesTheHud) {
    // With a height of 320 the two widths lie on either side of the limit: 672 / 320 = 2.1 moves
    // the HUD, while 640 / 320 is exactly 2 and does not.
    for (const auto& window : {std::make_pair(672.0f, true), std::make_pair(640.0f, false)}) {
        SCOPED_TRACE(window.first);
        // The window has to be sized before the round starts, because the set-up places the HUD by
        // it.
        engine::testing::setUpWindow(window.first, 320);
        records = CardRecords();
        ASSERT_NE(start(1), nullptr);
        const float w = window.first;
        if (window.second) {
            // Positions are cut to whole points, not rounded: 672 * 0.05 = 33.6 gives 33 and 672 *
            // 0.08 = 53.76 gives 53. The expected value repeats the float product so that both
            // sides are cut alike.
            EXPECT_FLOAT_EQ(round->getChildByTag(1)->getPositionX(), static_cast<float>(static_cast<int>(w * 0.05f)));
            EXPECT_FLOAT_EQ(round->getChildByTag(2)->getPositionX(), static_cast<float>(static_cast<int>(w * 0.08f)));
            EXPECT_FLOAT_EQ(round->getChildByTag(5)->getPositionX(), static_cast<float>(static_cast<int>(w * 0.08f)));
        } else {
            // The unmoved tube stands near the right edge, at 640 * 0.92 = 588.8, cut to 588.
            EXPECT_FLOAT_EQ(round->getChildByTag(1)->getPositionX(), static_cast<float>(static_cast<int>(w * 0.92f)));
        }
        replaceRound(engine::Scene::create());
    }
}

TEST_F(InGameSceneTest, TheEntryShowsOneNoticeOrTheRoomIn) {
    // The rows take the conditions away one by one to show their order: scrolling needs a tip left
    // and more than two cards, then comes the special pattern, then the free round, and the
    // room-in plays when none applies. The first row meets all three conditions and still shows
    // the scroll text.
    const struct {
        const char* what;
        int cards, tips;
        int32_t special;
        bool freeBoost;
        const char* line;  // null: the room-in animation
    } rows[] = {
        {"scroll beats the others", 3, 1, 0x1F, true, "Scroll Anywhere to\nSee all cards|"},
        {"no tips left: the pattern", 3, 0, 0x1F, true, "WIN EXTRA|Extra Highlighted\nPattern to Bingo!|"},
        {"cards in one page: the free round", 2, 3, 0, true, "FREE|All Boosts used in\nthis round are FREE!|"},
        {"nothing to tell", 1, 3, 0, false, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The user outlives the rows, so the tips are set for each of them, and before start,
        // which picks the notice.
        User::getCurrentUser()->setCardScrollTipsLeft(row.tips);
        records = CardRecords();
        RoundOptions o;
        o.freeBoostRound = row.freeBoost;
        ASSERT_NE(start(row.cards, o, row.special), nullptr);
        engine::Node* notice = round->getChildByTag(kNoticeTag);
        BingoCard* first = card(round, 0);
        // Taken before any time passes. In the room-in row this is the raised height above the
        // window from which the card drops, not the place where it comes to rest.
        const float restY = first->getPositionY();
        if (row.line) {
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(texts(notice), row.line);
            advance(3);
            EXPECT_EQ(round->getChildByTag(kNoticeTag), nullptr) << "gone after its fade";
        } else {
            EXPECT_EQ(notice, nullptr);
            EXPECT_GT(restY, engine::Director::getInstance()->getWinSize().height) << "raised before it drops in";
            effectsPlayed("Audio/Effects/gameStart");
            advance(2);
            // Having started above the top of the window, the card must have come down to the
            // bottom by now.
            EXPECT_LT(first->getPositionY(), 20);
            EXPECT_EQ(effectsPlayed("Audio/Effects/gameStart"), 1);
        }
        replaceRound(engine::Scene::create());
    }
}

TEST_F(InGameSceneTest, TheScrollNoticeDemonstratesScrolling) {
    // One tip and three cards are what select the scroll notice, and the demonstration comes with
    // it.
    User::getCurrentUser()->setCardScrollTipsLeft(1);
    ASSERT_NE(start(3), nullptr);
    BingoCardScrollView* v = round->getCardView();
    const float saved = v->getContentOffset().y;
    // The extra 0.05 s puts the check just past the moment when the offset has moved by 150; the
    // 2.1 s after it cover the way back.
    advance(1.5 + 0.05);
    EXPECT_NEAR(v->getContentOffset().y, saved + 150, 0.5);
    advance(2.1);
    // The view must end where it began, or the player would start the round with the cards
    // scrolled away.
    EXPECT_NEAR(v->getContentOffset().y, saved, 0.5);
}

TEST_F(InGameSceneTest, TheLeaveDialogAsksAndOnlyLeaveLeaves) {
    ASSERT_NE(start(1), nullptr);
    // One card with nothing to tell plays the room-in, which gets these 2 s before the menu is
    // tapped.
    advance(2);
    auto* menu = dynamic_cast<engine::Menu*>(round->getChildByTag(5));
    ASSERT_NE(menu, nullptr);
    // The menu's own origin is turned into world coordinates, so the tap still hits if the HUD is
    // placed elsewhere.
    engine::testing::tap(menu->convertToWorldSpace(engine::Point()));
    auto* dialog = dynamic_cast<DialogBox*>(round->getChildByTag(InGameScene::kLeaveDialogTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMessage(), InGameScene::kLeaveText);
    EXPECT_EQ(dialog->getButtonTitle(), "Leave");

    // The two answers are given by calling the dialog's callbacks directly, so dismissing and then
    // leaving can be tried on one dialog.
    round->closeButtonPressed(dialog);  // dismissed: the round goes on
    EXPECT_FALSE(round->getIsLeaving());
    round->buttonPressed(dialog);
    EXPECT_TRUE(round->getIsLeaving());
    EXPECT_FALSE(menu->isTouchEnabled()) << "the HUD takes no touches while the room goes";
    // Leaving sets its flag at once but changes the scene later, so the old scene is noted first
    // and compared after 1.5 s.
    engine::Scene* before = engine::Director::getInstance()->getRunningScene();
    advance(1.5);
    engine::Scene* after = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(after, before);
    // Stops the test before the first child is read from a scene that may have none.
    ASSERT_EQ(after->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<LobbyScene*>(after->getChildren()->objectAtIndex(0)), nullptr);
}

TEST_F(InGameSceneTest, LeavingUnloadsTheScenesAtlasesAndTheHandOverKeepsThem) {
    // Pictures the next scene still shows (the purge after the round keeps what is in use).
    auto* frames = engine::SpriteFrameCache::getInstance();
    // Held by the test itself, these sprites keep their pictures in use after the round has gone.
    engine::RefPtr<engine::Sprite> cardArt, hudArt;
    // Must run after start, which loads the frames, and before the scene is replaced. It runs
    // again in the second half because the first half ends with these frames unloaded.
    auto showArt = [&] {
        cardArt = engine::Sprite::createWithSpriteFrame(frames->spriteFrameByName("beach/bingoCardFrame.png"));
        hudArt = engine::Sprite::createWithSpriteFrame(frames->spriteFrameByName("winnersLeftBox.png"));
    };
    ASSERT_NE(start(1), nullptr);
    showArt();
    round->onDisconnect(1043);  // leaving, as after a lost connection
    EXPECT_TRUE(round->getIsLeaving());
    // Without this check the later "not loaded" could pass simply because the frame had never been
    // there.
    ASSERT_TRUE(frameLoaded("beach/bingoCardFrame.png"));
    replaceRound(engine::Scene::create());
    EXPECT_EQ(InGameScene::sharedScene(), nullptr) << "a destroyed scene is no longer the shared one";
    // The frames go although the test still holds sprites made from two of them: a leaving scene
    // unloads its atlases whether or not they are in use.
    EXPECT_FALSE(frameLoaded("beach/bingoCardFrame.png"));
    EXPECT_FALSE(frameLoaded("beach/background.png"));
    EXPECT_FALSE(frameLoaded("winnersLeftBox.png"));

    records = CardRecords();
    ASSERT_NE(start(1), nullptr);
    showArt();
    // Same steps as above except that nothing marks the round as leaving, so the frames still in
    // use survive the change. The background is not checked, as no sprite of the test holds it.
    replaceRound(engine::Scene::create());  // to the result scene: not leaving
    EXPECT_EQ(InGameScene::sharedScene(), nullptr);
    EXPECT_TRUE(frameLoaded("beach/bingoCardFrame.png"));
    EXPECT_TRUE(frameLoaded("winnersLeftBox.png"));
}

TEST_F(InGameSceneTest, WithoutARoundCardsAndCellsStandAside) {
    ASSERT_NE(start(1), nullptr);
    // These references let the card and its cell outlive the round that made them, which is the
    // state under test.
    engine::RefPtr<BingoCard> kept = card(round, 0);
    engine::RefPtr<BingoCardCell> cell = kept->getCellByIndex(0);
    replaceRound(engine::Scene::create());
    ASSERT_EQ(InGameScene::sharedScene(), nullptr);
    // The cell's own number is asked for, so the answer is false because there is no round to have
    // called it, not because the number is wrong.
    EXPECT_FALSE(kept->checkCalledNumber(cell->cellNumber));
    kept->daub(cell);  // no round: the daub shows, nothing counts
    EXPECT_FALSE(kept->isBingoValid());
    EXPECT_EQ(cell->getBingoCard(), kept);
    EXPECT_EQ(BingoCardCell::create(engine::Point(), 5, 0, false), nullptr) << "no round, no room to draw";
    // A card can be made without a round, but a single cell cannot, so callers must allow for a
    // null cell.
    EXPECT_NE(BingoCard::create(0), nullptr);
}

}  // namespace
