// The tutorial's service as the round's pop-ups ask it: who gets the tutorial, and its state.
#include <string>

#include "Data/User.h"
#include "Lobby/TutorialManager.h"
#include "UiTestSupport.h"

namespace {

using uitest::UiTest;

class TutorialManagerTest : public UiTest {};

TEST_F(TutorialManagerTest, OnlyANewPlayerWhoNeitherFinishedNorSkippedGetsTheTutorial) {
    struct Row {
        int level, xp;
        bool completed, skipped, shows;
    };
    // The first row is the player who gets the tutorial, and the other five each change one field
    // of it: xp 10, level 2, completed, skipped, level 0. A condition dropped from showTutorial
    // therefore fails on a row of its own.
    const Row rows[] = {
        {1, 0, false, false, true}, {1, 10, false, false, false}, {2, 0, false, false, false},
        {1, 0, true, false, false}, {1, 0, false, true, false},   {0, 0, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("level " + std::to_string(row.level) + " xp " + std::to_string(row.xp) +
                     (row.completed ? " completed" : "") + (row.skipped ? " skipped" : ""));
        // The rows share one current user, so each round writes all four fields; otherwise the
        // completed flag of row four would still be set in row five.
        User* user = User::getCurrentUser();
        user->setLevel(row.level);
        user->setXP(row.xp);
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
    // State 8, set above, is the mark: a refused number has to leave it standing, not clamp it or
    // reset it. 19 is refused here and 18 accepted below, which pins the upper edge.
    for (int outside : {19, -1, 1000}) {
        tutorial->setCurrTutorialState(outside);
        EXPECT_EQ(tutorial->currTutorialState, 8) << outside;
    }
    tutorial->setCurrTutorialState(18);
    EXPECT_EQ(tutorial->currTutorialState, TutorialManager::kTutorialStateSkipped);
    tutorial->setInTutorial(true);
    // Read back through getInstance to show that the flag lives in the shared object.
    EXPECT_TRUE(TutorialManager::getInstance()->getInTutorial());
}

}  // namespace
