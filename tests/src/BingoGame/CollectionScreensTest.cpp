// The collection screens with injected touches on the shipped room table and art: the scene's
// arrows, dialogs, badges, progress and title column, the detail page's columns and reward rows,
// and the rewards pop-up's page timeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BingoGame/CollectionDetailPage.h"
#include "BingoGame/CollectionReward.h"
#include "BingoGame/CollectionRewardsPopUp.h"
#include "BingoGame/CollectionScene.h"
#include "BingoGame/CollectionSummaryPanel.h"
#include "CollectionTestSupport.h"
#include "Data/testing/RoomsDataTesting.h"
#include "UI/Button.h"
#include "UI/DialogBox.h"
#include "UI/Scale9Button.h"
#include "engine/BitmapLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"

namespace collectiontest {
namespace {

using engine::Point;
using engine::testing::advance;
using engine::testing::runFrames;
using engine::testing::tap;

// Opens the collection scene, its detail page and the rewards pop-up, drives them with taps at
// world positions and a clock moved by hand, and reads the outcome back from the node tree:
// children by tag, positions, opacities and label texts. The fixture trades the small room table
// of its base class for the shipped one, pushes a scene with open() and looks it up again through
// running(). Scene changes need frames to take effect, so the tests run frames before they look at
// the running scene. Sounds are counted from a log that each count empties, which is how the page
// timeline is followed.
Point onScreen(const engine::Node* node) { return node->convertToWorldSpaceAR(Point()); }

// Gathers the direct children that cast to T, in child order, without going deeper. Subclasses
// match too: a Label is also found when Sprites are asked for, so callers that count pictures have
// to take the labels out.
template <class T>
std::vector<T*> childrenOf(engine::Node* node) {
    std::vector<T*> out;
    // running() passes the director's scene straight in, so a null node has to give an empty list.
    if (!node) return out;
    for (engine::Object* object : *node->getChildren())
        if (auto* child = dynamic_cast<T*>(object)) out.push_back(child);
    return out;
}

// The texts of the plain labels under a node, in child order.
std::vector<std::string> texts(engine::Node* node) {
    std::vector<std::string> out;
    for (engine::Label* label : childrenOf<engine::Label>(node)) out.push_back(label->getString());
    return out;
}

// The fixture for the shipped eight rooms. Its helpers return null when a scene, pop-up or arrow
// is not there, and the tests use that null to check for absence.
class CollectionScreensTest : public CollectionTest {
protected:
    void SetUp() override {
        CollectionTest::SetUp();
        // The base class has just written its two-room table to the writable folder. The file has
        // to go first and the purge second, so that the next lookup loads the shipped table and
        // not the processed old one.
        std::remove(writable.file("RoomData.xml").c_str());
        RoomsDataTesting::purge();
        // The count forces the table to load here and proves that the two-room table is gone,
        // since the rooms, names and levels below exist only in the shipped one.
        ASSERT_EQ(RoomsData::getNumRooms(), 8) << "the shipped room table";
        manager()->resetAllCollectibleBuckets();
        // The detail pop-up of the first visit is its own test.
        player()->isFirstTime("ShowCollectionDetailFirstTime", true);
    }
    // Pushes the collection shown of a room as the lobby would and enters it.
    CollectionScene* open(int room, bool browsable) {
        // A null is reported with EXPECT and returned by hand, because ASSERT cannot be used in a
        // function that returns a value.
        engine::Scene* pushed = CollectionScene::createScene(room, browsable);
        EXPECT_NE(pushed, nullptr);
        if (!pushed) return nullptr;
        engine::Director::getInstance()->pushScene(pushed);
        runFrames(2);
        return running();
    }
    static CollectionScene* running() {
        engine::Scene* shown = engine::Director::getInstance()->getRunningScene();
        // createScene() hands back a plain engine scene, and the CollectionScene is a direct child
        // of it. That is why the result of getRunningScene() is searched and not cast.
        auto found = childrenOf<CollectionScene>(shown);
        return found.empty() ? nullptr : found.front();
    }
    // Finds the first direct child of the wanted type, so a pop-up that an earlier step left
    // behind would be found again. Tests that open two in a row remove the first.
    template <class T>
    static T* popUp(CollectionScene* shown) {
        auto found = childrenOf<T>(shown);
        return found.empty() ? nullptr : found.front();
    }
    static Button* arrow(CollectionScene* shown, int tag) {
        return dynamic_cast<Button*>(shown->getNavBar()->getChildByTag(tag));
    }
};

TEST_F(CollectionScreensTest, ArrowsFollowTheLobbyPositionOfBrowsableScenesOnly) {
    struct Case {
        const char* name;
        int room;
        bool browsable;
        bool left, right;
    };
    // Room 3 is listed twice so that only the browsable flag differs: with it both arrows are
    // there, without it neither is.
    const Case cases[] = {
        {"lobby position 1", 1, true, false, true},
        {"a middle room", 3, true, true, true},
        {"the last room", 8, true, true, false},
        {"from the waiting room", 3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectionScene* shown = open(c.room, c.browsable);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(arrow(shown, CollectionScene::kLeftArrowTag) != nullptr, c.left);
        EXPECT_EQ(arrow(shown, CollectionScene::kRightArrowTag) != nullptr, c.right);
        // Popping returns to the scene underneath, so the pushed scenes do not pile up from case
        // to case.
        engine::Director::getInstance()->popScene();
        runFrames(2);
    }
}

TEST_F(CollectionScreensTest, BrowsingAsksForTheLevelAndTheArtButNeverGoingBack) {
    CollectionScene* shown = open(1, true);
    ASSERT_NE(shown, nullptr);
    // The touch goes to the menu item inside the arrow, at its place on the screen.
    tap(onScreen(arrow(shown, CollectionScene::kRightArrowTag)->getMenuItem()));
    runFrames(2);
    DialogBox* locked = popUp<DialogBox>(shown);
    ASSERT_NE(locked, nullptr) << "Happy Farm wants level 3";
    EXPECT_EQ(locked->getTag(), CollectionScene::kLevelDialogTag);
    EXPECT_EQ(locked->getMessage(), "You need to be\nLevel 3 to view\nHappy\nFarm's\ncollectibles.");
    // Compares pointers: the very same scene object must still be running, not a new one for the
    // same room.
    EXPECT_EQ(running(), shown) << "the shown stays";
    tap(onScreen(locked->getButton()));
    advance(1);
    EXPECT_EQ(popUp<DialogBox>(shown), nullptr) << "ok closes the level dialog";

    // Level 30 is past the level 3 asked above, so the same tap now goes through. From here the
    // scene is read through running(), since the old one has been replaced.
    player()->setLevel(30);
    tap(onScreen(arrow(shown, CollectionScene::kRightArrowTag)->getMenuItem()));
    runFrames(2);
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getRoomID(), 2) << "the next room replaces the shown";

    // Space Station (position 6) is followed by Ancient Egypt, whose art is downloaded.
    engine::Director::getInstance()->replaceScene(CollectionScene::createScene(6, true));
    runFrames(2);
    shown = running();
    tap(onScreen(arrow(shown, CollectionScene::kRightArrowTag)->getMenuItem()));
    runFrames(2);
    DialogBox* unavailable = popUp<DialogBox>(shown);
    ASSERT_NE(unavailable, nullptr);
    // The level is still 30, so it is the art and not the level that stops the move to this room.
    EXPECT_EQ(unavailable->getMessage(), "Ancient\nEgypt\n room is not available.\nDownload for free in lobby.");
    unavailable->removeFromParentAndCleanup(true);

    // Back from Happy Farm at level 1: no level asked.
    player()->setLevel(1);
    engine::Director::getInstance()->replaceScene(CollectionScene::createScene(2, true));
    runFrames(2);
    shown = running();
    tap(onScreen(arrow(shown, CollectionScene::kLeftArrowTag)->getMenuItem()));
    runFrames(2);
    // Room 2 refused a level 1 player on the way forward, yet leaving it for room 1 at that level
    // opens no dialog.
    EXPECT_EQ(running()->getRoomID(), 1);
}

TEST_F(CollectionScreensTest, OwnedCollectiblesShowOnceWithBadgesAndTheProgressFills) {
    // Three of the first collectible and one of the second make two distinct ones. That distinct
    // count, not the total of four, is behind the "2/12" and the last visit count below.
    own(1, {3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    CollectionScene* shown = open(1, true);
    ASSERT_NE(shown, nullptr);
    engine::Sprite* layer = shown->getCollectibleLayer();
    // Pictures are tagged 200 plus the collectible's index, and count badges 300 plus the index.
    // The scene's layer and the tier box use the same picture tags, so 202 can be absent from one
    // and present in the other.
    EXPECT_NE(layer->getChildByTag(200), nullptr);
    EXPECT_NE(layer->getChildByTag(201), nullptr);
    EXPECT_EQ(layer->getChildByTag(202), nullptr) << "not owned, not drawn";
    // Tag 1 in the summary panel is the Common box, and tag 2, used in a later test, is the Rare
    // one.
    auto* common = dynamic_cast<CollectionContainer*>(shown->getSummaryPanel()->getChildByTag(1));
    ASSERT_NE(common, nullptr);
    EXPECT_NE(common->getChildByTag(300), nullptr) << "owned three times: a badge";
    EXPECT_EQ(common->getChildByTag(301), nullptr) << "owned once: none";
    auto* missing = dynamic_cast<engine::Sprite*>(common->getChildByTag(202));
    ASSERT_NE(missing, nullptr) << "a missing collectible is still in its tier box";
    EXPECT_EQ(missing->getOpacity(), 120);
    EXPECT_EQ(shown->getProgressLabel()->getString(), "2/12");
    EXPECT_TRUE(shown->getProgressFill()->isVisible());
    // The fill grows with the share of distinct collectibles over a full width of 124: 2 of 12
    // gives about 20.7.
    EXPECT_FLOAT_EQ(shown->getProgressFill()->getContentSize().width, 2.0f / 12 * 124);
    EXPECT_EQ(player()->getCollectionLastVisitCount(1), 2) << "written on entry";

    // Nothing is owned in room 2, which covers the empty case: the fill is hidden and not just
    // drawn with no width.
    engine::Director::getInstance()->replaceScene(CollectionScene::createScene(2, true));
    runFrames(2);
    EXPECT_EQ(running()->getProgressLabel()->getString(), "0/12");
    EXPECT_FALSE(running()->getProgressFill()->isVisible());
}

TEST_F(CollectionScreensTest, TheTitleColumnAndThePanelOpenTheDetails) {
    CollectionScene* shown = open(1, true);
    ASSERT_NE(shown, nullptr);
    tap(Point(20, 200));  // the picture, away from the title column
    runFrames(2);
    EXPECT_EQ(popUp<CollectionPopUp>(shown), nullptr);
    const Point title = onScreen(shown->getNavBar());
    tap(Point(title.x, title.y - 10));  // the column under the title
    runFrames(2);
    CollectionPopUp* detail = popUp<CollectionPopUp>(shown);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getZOrder(), CollectionScene::kDetailPriority);
    // Without this removal the last check would find the first pop-up again and pass whatever the
    // Rare box did.
    detail->removeFromParentAndCleanup(true);
    runFrames(1);

    tap(onScreen(shown->getSummaryPanel()->getChildByTag(2)));  // the Rare box
    runFrames(2);
    EXPECT_NE(popUp<CollectionPopUp>(shown), nullptr);
}

TEST_F(CollectionScreensTest, TheFirstEntryEverShowsTheDetailsOnce) {
    // SetUp has used this flag up to keep the pop-up out of the other tests, so it has to be set
    // again here.
    UserData::getInstance()->setBoolForKey("ShowCollectionDetailFirstTime", true, -1);
    // Asking with false must leave the flag as it is, because the scene opened next still has to
    // find it set.
    ASSERT_TRUE(player()->isFirstTime("ShowCollectionDetailFirstTime", false));
    CollectionScene* shown = open(1, false);
    EXPECT_NE(popUp<CollectionPopUp>(shown), nullptr);
    EXPECT_FALSE(player()->isFirstTime("EnterCollectionFirstTime", false));
    // Leaves and enters the same room again: the second visit must find the flag spent by the
    // first.
    engine::Director::getInstance()->popScene();
    runFrames(2);
    shown = open(1, false);
    EXPECT_EQ(popUp<CollectionPopUp>(shown), nullptr);
}

TEST_F(CollectionScreensTest, TheDetailPageShowsColumnsAndRewardRows) {
    own(1, {2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    // The scene that opens the pop-up has the room's atlas loaded.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/BingoGame/beach.plist");
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/BingoGame/inGameHUD.plist");
    // The pop-up is never shown and no frame runs in this test, so the columns and rows checked
    // below have to be in place once create() returns.
    CollectionPopUp* detail = CollectionPopUp::create(1, nullptr);
    ASSERT_NE(detail, nullptr);
    CollectionDetailPage* page = detail->getPage();
    ASSERT_NE(page, nullptr);

    // Columns are the pictures at height 47; the badge sits at the top-right corner of its column.
    std::vector<engine::Sprite*> commons, badges;
    for (engine::Sprite* sprite : childrenOf<engine::Sprite>(page->getCommonCollectibleContainer())) {
        // Labels are sprites as well here, so the names have to be skipped before pictures and
        // badges are told apart by height.
        if (dynamic_cast<engine::Label*>(sprite)) continue;
        (sprite->getPosition().y == 47 ? commons : badges).push_back(sprite);
    }
    ASSERT_EQ(commons.size(), 6u);
    // The width of 650 is shared by twelve columns of about 54.17, with each picture in the middle
    // of its own: 27.08 for the first and 81.25 for the second.
    for (int d = 0; d < 6; ++d) EXPECT_FLOAT_EQ(commons[size_t(d)]->getPosition().x, (650.0f * d + 325) / 12);
    EXPECT_EQ(commons[0]->getOpacity(), 255);
    EXPECT_EQ(commons[2]->getOpacity(), 130) << "a missing collectible is a silhouette";
    ASSERT_EQ(badges.size(), 1u) << "only the collectible owned twice";
    // The first column ends at 325/6, about 54.17, and the badge is centred 5 points inside that
    // edge, at about 49.17.
    EXPECT_FLOAT_EQ(badges[0]->getPosition().x, 325.0f / 6 - 5);
    EXPECT_FLOAT_EQ(badges[0]->getPosition().y, 63);
    EXPECT_EQ(texts(page->getCommonCollectibleContainer()).size(), 6u) << "names";
    // Taking the labels from the sprites leaves pictures and badges together. Four means four Rare
    // pictures and no badge, as none of them is owned twice.
    EXPECT_EQ(childrenOf<engine::Sprite>(page->getRareCollectibleContainer()).size() -
                  texts(page->getRareCollectibleContainer()).size(),
              4u);

    // Three of a kind: 100 coins and one boost, 20 points apart.
    engine::Sprite* same3 = page->getSame3RewardsContainer();
    EXPECT_EQ(texts(same3), (std::vector<std::string>{"+100", "+1"}));
    auto rows = childrenOf<engine::Label>(same3);
    // The difference is positive, so the coins come first in child order and also stand above the
    // boost.
    EXPECT_FLOAT_EQ(rows[0]->getPosition().y - rows[1]->getPosition().y, 20);
    // The full collection: rubies, the daily bonus, diamonds, coins, boosts.
    EXPECT_EQ(texts(page->getCompleteSetRewardsContainer()),
              (std::vector<std::string>{"+5", "daily", "+1", "+55", "+1000", "+6"}));
    EXPECT_EQ(page->getProgressText()->getString(), "2/12");
    EXPECT_TRUE(page->getProgressBarFill()->isVisible());
}

// Builds a reward from the room's own definition of that type. The collectible is set on a copy,
// which leaves the room table's reward unchanged for later calls.
CollectionReward* reward(int room, int type, int collectible) {
    CollectionReward* r = CollectionReward::copy(RoomsData::getRoomData(room)->getCollectionRewards(type));
    r->setCollectionID(collectible);
    return r;
}

TEST_F(CollectionScreensTest, OneRewardIsOnePageWithTheCloseButtonAtOnce) {
    engine::Array* rewards = array({});
    rewards->addObject(reward(1, kCollectionRewardSame3, 4));
    CollectionRewardsPopUp* popUp = CollectionRewardsPopUp::create(nullptr, rewards, 1, false, false);
    ASSERT_NE(popUp, nullptr);
    popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
    // Counted before the clock moves, so show() itself must start the sound. The count also
    // empties the log, and a later one sees new sounds only.
    EXPECT_EQ(effectsPlayed("Audio/Effects/collectionReward"), 1);
    EXPECT_TRUE(popUp->getCloseButton()->isVisible());
    ASSERT_NE(popUp->getPage(0), nullptr);
    EXPECT_EQ(popUp->getPage(1), nullptr);
    // Six seconds is longer than the whole three-page timeline of the next test, so a page that
    // was going to leave would have gone.
    advance(6);
    EXPECT_NE(popUp->getPage(0)->getParent(), nullptr) << "a single page stays";
    std::vector<std::string> bitmapTexts;
    for (auto* label : childrenOf<engine::BitmapLabel>(popUp->getPage(0))) bitmapTexts.push_back(label->getString());
    EXPECT_EQ(bitmapTexts, (std::vector<std::string>{"Wow! You collected", "3 of a Kind!!", "x  3"}));
    // Without a daily bonus the row starts with an 18-point gap, so its items sit 9 points right of
    // the centre.
    engine::Sprite* row = nullptr;
    // The row carries no tag and is picked out by its height and its four children.
    for (auto* sprite : childrenOf<engine::Sprite>(popUp->getPage(0)))
        if (sprite->getPosition().y == -83 && sprite->getChildrenCount() == 4) row = sprite;
    ASSERT_NE(row, nullptr);
    auto* first = dynamic_cast<engine::Node*>(row->getChildren()->objectAtIndex(0));
    auto* last = dynamic_cast<engine::Node*>(row->getChildren()->objectAtIndex(3));
    // Items are placed by their left edge, so the row ends at the last one's x plus its scaled
    // width. With an end of 118, for example, the row sits at -59 and the middle of its items at
    // 68, which comes to 9 on the screen.
    const float end = last->getPosition().x + last->getContentSize().width * last->getScale();
    EXPECT_FLOAT_EQ(first->getPosition().x, 18);
    EXPECT_FLOAT_EQ(row->getPosition().x, -end / 2);
    EXPECT_FLOAT_EQ(row->getPosition().x + (18 + end) / 2, 9);
}

TEST_F(CollectionScreensTest, ThreeRewardsFollowEachOtherAndTheCloseButtonComesWithTheLast) {
    engine::Array* rewards = array({});
    rewards->addObject(reward(1, kCollectionRewardT3, 11));
    rewards->addObject(reward(1, kCollectionRewardComplete, 11));
    rewards->addObject(reward(1, kCollectionRewardSame3, 11));
    // The RefPtr keeps the pop-up usable across all the frames below and after its removal at the
    // end.
    engine::RefPtr<CollectionRewardsPopUp> popUp = CollectionRewardsPopUp::create(nullptr, rewards, 1, true, true);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getCollectionRewards(), rewards) << "kept by the pop-up";
    popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
    EXPECT_EQ(effectsPlayed("Audio/Effects/collectionReward"), 1);
    EXPECT_FALSE(popUp->getCloseButton()->isVisible());
    // The later pages exist from the start, shrunk to nothing until their turn.
    EXPECT_FLOAT_EQ(popUp->getPage(1)->getScale(), 0);

    // Each step stops 0.05 s before or after an expected moment: 2.25 and 2.35 around the second
    // page at 2.3, then 4.85 and 4.95 around the third at 4.9. A page that came early or late
    // would change one of the sound counts.
    advance(2.25);
    EXPECT_EQ(effectsPlayed("Audio/Effects/collectionReward"), 0);
    advance(0.1);  // 2.35 s
    EXPECT_EQ(effectsPlayed("Audio/Effects/collectionReward"), 1) << "the second page at 2.3 s";
    // The page has left the tree, but getPage() still returns it, which is what lets its labels be
    // read at the end of the test.
    EXPECT_EQ(popUp->getPage(0)->getParent(), nullptr) << "the first page is gone";
    advance(2.5);  // 4.85 s
    EXPECT_EQ(effectsPlayed("Audio/Effects/collectionReward"), 0);
    advance(0.1);  // 4.95 s
    EXPECT_EQ(effectsPlayed("Audio/Effects/collectionReward"), 1) << "the third at 4.9 s";
    EXPECT_FALSE(popUp->getCloseButton()->isVisible());
    advance(0.3);  // 5.25 s
    EXPECT_TRUE(popUp->getCloseButton()->isVisible()) << "with the last page grown, at 5.2 s";
    EXPECT_NE(popUp->getPage(2)->getParent(), nullptr);
    EXPECT_EQ(popUp->getCollectionRewards()->count(), 3u) << "the frames' pools drained, the rewards live on";

    // "Grand Prize" for the full collection with its daily bonus.
    std::vector<std::string> labels = texts(popUp->getPage(1));
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Grand Prize"), labels.end());
    labels = texts(popUp->getPage(0));
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Rewards"), labels.end());
    popUp->removeFromParentAndCleanup(true);
}

}  // namespace
}  // namespace collectiontest
