#pragma once

#include "engine/Object.h"

// Where the player stands in the guided first game. The lobby, the waiting room, the round, the
// rewards pop-up and the result scene read the state (a plain read of currTutorialState) and move
// it on; the manager keeps who gets the tutorial at all from the player's flags.
//
// So far the manager holds the state and answers from the player's completed and skipped flags;
// starting, completing and skipping the tutorial and the furthest step reached in the settings
// come with the lobby's tutorial. Main thread only.
class TutorialManager : public engine::Object {
public:
    // The steps of the script, in order; 17 done, 18 skipped.
    enum _TutorialState : int {
        kTutorialStateNone = 0,
        kTutorialStateWelcome = 1,
        kTutorialStateWaitingRoom = 2,
        kTutorialStateGameStart = 3,
        kTutorialStateTubeFill = 4,
        kTutorialStateFirstBall = 5,
        kTutorialStateMagicEgg = 6,
        kTutorialStateSecondBall = 7,
        kTutorialStateTubeFull = 8,
        kTutorialStateThirdBall = 9,
        kTutorialStateBombBoost = 10,
        kTutorialStateWinningPatterns = 11,
        kTutorialStateTapBingo = 12,
        kTutorialStateBingoCalled = 13,
        kTutorialStateEggScreen = 14,
        kTutorialStateOpeningEggs = 15,
        kTutorialStateFarewell = 16,
        kTutorialStateCompleted = 17,
        kTutorialStateSkipped = 18,
    };

    static TutorialManager* getInstance();

    // A new player (level 1, no experience) who has neither completed nor skipped the tutorial.
    static bool showTutorial();
    static bool hasCompletedTutorial();
    static bool hasSkippedTutorial();

    virtual bool getInTutorial() const { return inTutorial_; }
    virtual void setInTutorial(bool inTutorial) { inTutorial_ = inTutorial; }

    // A value outside 0 to 18 is ignored.
    void setCurrTutorialState(_TutorialState state);
    void setCurrTutorialState(int state) { setCurrTutorialState(static_cast<_TutorialState>(state)); }

    // The step of the script; 0 at creation.
    _TutorialState currTutorialState = kTutorialStateNone;

private:
    bool inTutorial_ = false;
};
