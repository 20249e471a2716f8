// The round scene's ball clock: the balls of the server's order called on the scene's own clock,
// a late entry caught up at once, and the auto-daub of the called numbers.
#include <string>

#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/Scheduler.h"
#include "engine/Values.h"

#include "App/GameManager.h"
#include "App/TimeUtils.h"
#include "BingoGame/BallClock.h"
#include "BingoGame/BingoBallsLayer.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardCell.h"
#include "BingoGame/BingoCardScrollView.h"
#include "BingoGame/InGameScene.h"
#include "UI/ActionNumber.h"

namespace {

// Auto-daub cards are daubed this long after a ball is called.
constexpr float kAutoDaubDelay = 0.5f;

// A null object or one that is not an Integer gives 0. That is outside 1 to 75, so playable()
// rejects it and autoDaubNumber() returns without daubing.
int ballNumber(engine::Object* ball) {
    auto* n = dynamic_cast<engine::Integer*>(ball);
    return n ? n->getValue() : 0;
}

// The order's bytes come from the server as 0 to 255: a number outside 1 to 75 keeps its place
// (the clock counts it) but is never shown, voiced or daubed.
bool playable(int number) { return number >= 1 && number <= 75; }

}  // namespace

// ballInterval_ starts at 0, so an interval that was never set, or one that is too short, becomes
// the minimum. The scheduler and the tick plan both take the value from here, which keeps them in
// step.
double InGameScene::ballIntervalSeconds() const {
    return ballInterval_ >= BallClock::kMinInterval ? ballInterval_ : BallClock::kMinInterval;
}

void InGameScene::startBallClock() {
    if (inTutorial_) return;
    const double interval = ballIntervalSeconds();
    // Splits the order in two: the balls at index 0 to nextBallIndex_ - 1 are caught up below, and
    // the clock goes on from nextBallIndex_. With 4 balls due, indices 0 to 3 are caught up and
    // the first tick starts at index 4.
    nextBallIndex_ = BallClock::ballsCaughtUp(serverElapsedMs_, interval);
    schedule(engine::handler(&InGameScene::updateBalls), static_cast<float>(interval),
             engine::Scheduler::kRepeatForever,
             static_cast<float>(BallClock::firstTickDelay(serverElapsedMs_, interval)));
    addCalledBingoBalls(nextBallIndex_);
}

void InGameScene::addCalledBingoBalls(int n) {
    if (!bingoBallNums_) return;
    if (!calledBallNums_) calledBallNums_ = engine::Array::create();
    // Bounded by the order's length as well as by n, since the elapsed time can ask for more balls
    // than the order holds.
    for (int i = 0; i < n && i < static_cast<int>(bingoBallNums_->count()); ++i) {
        engine::Object* ball = bingoBallNums_->objectAtIndex(static_cast<unsigned>(i));
        if (!playable(ballNumber(ball))) continue;
        // Goes into the called list before the daub, so code that reads the list while daubing or
        // checking a bingo already finds this ball.
        calledBallNums_->addObject(ball);
        if (ballsLayer_) ballsLayer_->bingoBallCalled(ballNumber(ball), false);
        // With false every open card is daubed, not just the auto-daub ones: these balls were
        // called before the player could daub them by hand. It can also send claims straight away.
        autoDaub(ball, false);
    }
}

// Collects the clock's state, lets BallClock::planTick() decide, and carries out the plan. The
// scheduler's own time step is ignored: lateness is measured from roundStart_, so small delays of
// single ticks do not add up over the round.
void InGameScene::updateBalls(float) {
    BallClock::TickState state;
    state.nextIndex = nextBallIndex_;
    state.ballsInOrder = bingoBallNums_ ? static_cast<int>(bingoBallNums_->count()) : 0;
    state.extraBalls = inExtraBallsState_;
    state.extraBallsCalled = extraBallsCalled_;
    state.interval = ballIntervalSeconds();
    state.secondsSinceStart = static_cast<double>(TimeUtils::timeDiffTilNowMS(roundStart_)) / 1000.0;
    const BallClock::TickPlan plan = BallClock::planTick(state);
    // Stored before any of the early returns below, so that the plan's progress in the order is
    // kept on each path.
    nextBallIndex_ = plan.nextIndex;
    if (plan.stop) {
        unschedule(engine::handler(&InGameScene::updateBalls));
        if (plan.roundOver) roundOver();
        return;
    }
    if (plan.callIndex < 0) {  // early: aim at the due time
        schedule(engine::handler(&InGameScene::updateBalls), static_cast<float>(plan.nextInterval));
        return;
    }
    // extraBall is the running number of this extra ball, and the label shows how many remain:
    // after the third it reads kExtraBalls - 3. Running actions are stopped first so that two pops
    // do not fight over the label's scale.
    if (plan.extraBall > 0) {
        extraBallsCalled_ = plan.extraBall;
        if (bingoLeftLabel_) {
            bingoLeftLabel_->stopAllActions();
            bingoLeftLabel_->setString(std::to_string(BallClock::kExtraBalls - plan.extraBall));
            bingoLeftLabel_->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.8f),
                                                                engine::ScaleTo::create(0.1f, 1.0f), nullptr));
        }
    }
    // Relies on the plan giving only an index below ballsInOrder. Without an order that count is
    // 0, so no index may come back then.
    engine::Object* ball = bingoBallNums_->objectAtIndex(static_cast<unsigned>(plan.callIndex));
    const int number = ballNumber(ball);
    // The place in the order, and an extra ball's count, are used up by now. Only the display,
    // voice and daub are left out, and the clock must still be set for the next ball.
    if (!playable(number)) {
        schedule(engine::handler(&InGameScene::updateBalls), static_cast<float>(plan.nextInterval));
        return;
    }
    if (calledBallNums_) calledBallNums_->addObject(ball);
    if (ballsLayer_) ballsLayer_->bingoBallCalled(number, true);
    GameManager::getInstance()->playEffect("Audio/Voice/ball_" + std::to_string(number), false);
    // The rack runs the delayed auto-daub (the scene itself when the layout has no rack).
    engine::Node* runner = ballsLayer_ ? static_cast<engine::Node*>(ballsLayer_) : this;
    // Only the number travels with the delayed action. Which cards are daubed is decided when it
    // fires, from each card's getAutoDaub() at that time.
    if (numCardAutoDaub_ >= 1)
        runner->runAction(engine::Sequence::create(
            engine::DelayTime::create(kAutoDaubDelay),
            engine::CallFuncND::create(this, engine::handler(&InGameScene::autoDaubAutoCards), actionData(number)),
            nullptr));
    // Each tick sets the wait before the next one, which lets the plan shorten or lengthen it to
    // meet the due time.
    schedule(engine::handler(&InGameScene::updateBalls), static_cast<float>(plan.nextInterval));
}

void InGameScene::autoDaubAutoCards(engine::Node*, void* number) { autoDaubNumber(actionNumber(number), true); }

void InGameScene::autoDaub(engine::Object* ball, bool onlyAutoDaubCards) {
    autoDaubNumber(ballNumber(ball), onlyAutoDaubCards);
}

void InGameScene::autoDaubNumber(int number, bool onlyAutoDaubCards) {
    BingoCardScrollView* view = getCardView();
    if (number == 0 || !view) return;
    engine::Array* cards = view->getAllCards();
    if (!cards) return;
    for (engine::Object* o : *cards) {
        auto* card = dynamic_cast<BingoCard*>(o);
        // Cards that have already won are left alone, so a later number can neither change them
        // nor claim for them again.
        if (!card || (onlyAutoDaubCards && !card->getAutoDaub()) || card->getIsBingo()) continue;
        engine::Array* cells = card->getBingoCardCells();
        if (!cells) continue;
        BingoCardCell* match = nullptr;
        for (engine::Object* c : *cells) {
            auto* cell = dynamic_cast<BingoCardCell*>(c);
            if (cell && cell->getCellNumber() == number) {
                match = cell;
                break;
            }
        }
        if (!match) continue;
        // The pair runs even if the player has already daubed the cell, so a hand daub and an
        // automatic one end in the same state.
        card->unDaub(match);
        card->daub(match);
        // A card whose claim is still with the server waits for its answer.
        const int cardID = BingoCard::cardIDGivenTagID(card->getTag());
        if (isClaimInFlight(cardID) || !card->isBingoValid()) continue;
        // The phase picks the path: during the extra balls a bingo is granted locally, otherwise
        // it becomes a claim that waits for the server's answer.
        InGameScene* shared = sharedScene();
        if (shared && shared->getInExtraBallsState())
            handleExtendGameBingo(cardID, card->getWinningType());
        else
            handleBingo(cardID, card->getWinningType());
    }
}
