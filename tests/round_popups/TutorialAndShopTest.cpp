// The services the round's pop-ups open: who gets the tutorial and its state, and the shop's
// entry (its tab, its origin text, its closing reported to the opener).
#include <string>
#include <vector>

#include "Data/User.h"
#include "Lobby/TutorialManager.h"
#include "RoundPopUpTestSupport.h"
#include "Shop/PurchasePopUp.h"
#include "UI/Button.h"

namespace {

using uitest::advance;
using uitest::UiTest;

// The tests here work on state that outlives a single call: the current User and the one
// TutorialManager instance. They therefore write every input they depend on before reading a
// result.
class TutorialManagerTest : public UiTest {};

TEST_F(TutorialManagerTest, OnlyANewPlayerWhoNeitherFinishedNorSkippedGetsTheTutorial) {
    struct Row {
        int level, xp;
        bool completed, skipped, shows;
    };
    // Level 1 with xp 0 and both flags clear is the one row that shows the tutorial, and each
    // other row changes a single value of it. Level 0 is there because a check for "below level 2"
    // would pass the other rows and fail on this one.
    const Row rows[] = {
        {1, 0, false, false, true}, {1, 10, false, false, false}, {2, 0, false, false, false},
        {1, 0, true, false, false}, {1, 0, false, true, false},   {0, 0, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("level " + std::to_string(row.level) + " xp " + std::to_string(row.xp) +
                     (row.completed ? " completed" : "") + (row.skipped ? " skipped" : ""));
        User* user = User::getCurrentUser();
        user->setLevel(row.level);
        user->setXP(row.xp);
        // Both flags are written on each pass, false included, so that a flag left by the previous
        // row cannot decide this one.
        user->setTutorialCompleted(row.completed);
        user->setTutorialSkipped(row.skipped);
        EXPECT_EQ(TutorialManager::showTutorial(), row.shows);
        EXPECT_EQ(TutorialManager::hasCompletedTutorial(), row.completed);
        EXPECT_EQ(TutorialManager::hasSkippedTutorial(), row.skipped);
    }
}

TEST_F(TutorialManagerTest, TheStateTakesTheScriptsStepsOnly) {
    TutorialManager* tutorial = TutorialManager::getInstance();
    EXPECT_EQ(tutorial, TutorialManager::getInstance());
    EXPECT_EQ(tutorial->currTutorialState, TutorialManager::kTutorialStateNone);
    EXPECT_FALSE(tutorial->getInTutorial());
    tutorial->setCurrTutorialState(TutorialManager::kTutorialStateTubeFull);
    EXPECT_EQ(tutorial->currTutorialState, 8);
    // 18 is the highest state taken below, so 19 is the first value past the end. A refused value
    // leaves the state alone: 8 is still read after each of the three.
    for (int outside : {19, -1, 1000}) {
        tutorial->setCurrTutorialState(outside);
        EXPECT_EQ(tutorial->currTutorialState, 8) << outside;
    }
    tutorial->setCurrTutorialState(18);
    EXPECT_EQ(tutorial->currTutorialState, TutorialManager::kTutorialStateSkipped);
    tutorial->setInTutorial(true);
    EXPECT_TRUE(TutorialManager::getInstance()->getInTutorial());
}

class PurchasePopUpTest : public UiTest {};

TEST_F(PurchasePopUpTest, OpensOnItsTabWithTheOpenersOriginAndReportsItsClose) {
    roundpopups::Owner opener;
    for (int tab : {1, 2, 4, 5}) {
        PurchasePopUp* shop = PurchasePopUp::create(&opener, tab);
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->getTab(), tab);
        EXPECT_EQ(shop->getOrigin(), "");
        EXPECT_EQ(shop->getDelegate(), &opener);
    }
    // An unknown tab number does not make create() fail; it falls back to the combo tab.
    EXPECT_EQ(PurchasePopUp::create(&opener, 9)->getTab(), PurchasePopUp::kPurchaseTypeCombo);

    // The RefPtr keeps the pop-up alive after it has closed and left the scene, so getParent() can
    // still be read at the end.
    engine::RefPtr<PurchasePopUp> shop = PurchasePopUp::create(&opener, PurchasePopUp::kPurchaseTypeRuby);
    ASSERT_NE(shop, nullptr);
    shop->setOrigin("extraball");
    EXPECT_EQ(shop->getOrigin(), "extraball");
    shop->setTag(102);
    shop->show(scene, PopUpLayer::kPopUpPriorityNormal);
    advance(0.7);
    EXPECT_EQ(shop->getPopUpPreferredSize(), engine::Size(460, 287));
    roundpopups::tapButton(shop->getCloseButton());
    advance(0.5);
    // The opener tells its pop-ups apart by tag, so the 102 set above comes back in the log.
    // Comparing the whole log also catches a close that is reported twice.
    EXPECT_EQ(opener.log, std::vector<std::string>({"close 102"}));
    EXPECT_EQ(shop->getParent(), nullptr);
}

}  // namespace
