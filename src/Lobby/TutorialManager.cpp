/*
 * Keeps the tutorial's current step in one shared object, while the questions about who gets the
 * tutorial are answered from the current user's data at each call.
 */
#include "Lobby/TutorialManager.h"

#include "Data/User.h"
#include "engine/Singleton.h"

namespace {

engine::Singleton<TutorialManager> gTutorial("TutorialManager");

}  // namespace

TutorialManager* TutorialManager::getInstance() { return gTutorial.get(); }

bool TutorialManager::showTutorial() {
    getInstance();
    User* user = User::getCurrentUser();
    return !user->getTutorialCompleted() && !user->getTutorialSkipped() && user->getLevel() == 1 && user->getXP() == 0;
}

bool TutorialManager::hasCompletedTutorial() { return User::getCurrentUser()->getTutorialCompleted(); }

bool TutorialManager::hasSkippedTutorial() { return User::getCurrentUser()->getTutorialSkipped(); }

void TutorialManager::setCurrTutorialState(_TutorialState state) {
    // The int overload casts unchecked, so the range is tested here: 19 leaves the step unchanged.
    if (state < kTutorialStateNone || state > kTutorialStateSkipped) return;
    currTutorialState = state;
}
