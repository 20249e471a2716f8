// The round scene's side of winning: the player's claims and the server's answers, other players'
// wins and the counters, the round's end with its banner, the extra-balls offer and phase, and the
// hand-over to the result screen.
#include <cstdint>
#include <string>

#include "App/AssetPaths.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

#include "App/AppLog.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "App/TimeUtils.h"
#include "BingoGame/BallClock.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardScrollView.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/ExtraBallsPopUp.h"
#include "BingoGame/GameResultScene.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/MagicBoost.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Network/BingoGameRoom.h"
#include "Platform/android/EventLogging.h"
#include "UI/DialogBox.h"
#include "UI/HudLabel.h"
#include "UI/LabelWithStroke.h"

namespace {

using BingoGameNetwork::BingoGameRoom;

// Seconds between the win on the player's last open card and the result screen.
constexpr float kHandOverDelay = 4.0f;
constexpr float kWinnerSpacing = 0.1f;
constexpr const char* kExtraBallsError = "Error buying\nextra balls";

std::string decimal(int n) { return std::to_string(n); }

// Each call creates a new action, as one action object cannot serve in two running sequences.
// popOut() must be followed by popBack(), or the label stays at 1.8 times its size.
engine::FiniteTimeAction* popOut() { return engine::ScaleTo::create(0.1f, 1.8f); }
engine::FiniteTimeAction* popBack() { return engine::ScaleTo::create(0.1f, 1.0f); }

}  // namespace

// --- The player's claims ------------------------------------------------------------------------

bool InGameScene::isClaimInFlight(int cardID) const { return claimsInFlight_.count(cardID) != 0; }

// Starts a claim but does not decide it: the card counts as won only when winGameReturn() brings a
// good answer. The tutorial branches off first and sends no claim from here.
void InGameScene::handleBingo(int cardID, BingoGameNetwork::BingoWinType::WinType type) {
    if (inTutorial_) {
        handleTutorialBingo(cardID);
        return;
    }
    BingoCard* card = getBingoCardByID(cardID);
    // Keeps one claim per card under way. Both a daub by hand and an automatic one may find the
    // same bingo, and the second call ends here.
    if (!card || card->getIsBingo() || isClaimInFlight(cardID)) return;
    if (BingoGameRoom::getInstance()->winGame(cardID, type)) {
        // Noted only once the claim is sent, since winGameReturn() is what removes the ID. An ID
        // noted for an unsent claim would block the card for the rest of the round.
        claimsInFlight_.insert(cardID);
        return;
    }
    // Not sent (the round no longer runs): the card may claim again.
    AppLog::info("InGameScene: the claim of card %d could not be sent", cardID);
    card->bingoApproval(false);
}

void InGameScene::winGameReturn(int error, int cardID, BingoGameNetwork::BingoWinType::WinType type, int16_t rank,
                                const BingoGameNetwork::_BingoPayout* payout) {
    // Comes before each early return: whatever the answer says, the card no longer waits for one.
    claimsInFlight_.erase(cardID);
    BingoCard* card = getBingoCardByID(cardID);
    if (!card || card->getIsBingo()) {
        // An answer names one of this round's open cards, and a card wins once.
        AppLog::warning("InGameScene: a claim answer for card %d, %s, is ignored", cardID,
                        card ? "which has already won" : "which is not in this round");
        return;
    }
    // A good answer without a payout is handled as a refusal, because the record below is built
    // from the payout.
    if (error != 0 || !payout) {
        card->bingoApproval(false);
        return;
    }
    card->bingoApproval(true);
    User* user = User::getCurrentUser();
    // The player's own record has 0 as its bingos-left value; updateBingoWinner() handles only the
    // records of other reported winners. Without a current user it gets ID 0 and an empty name.
    BingoWinner* winner = BingoWinner::create(payout->numCoins, payout->numDiamonds, payout->numEggs,
                                              payout->numCollectibleEggs, payout->numRuby, payout->numTrophy, rank,
                                              user ? user->getID() : 0, user ? user->getNickName().c_str() : "", 0);
    if (gameResult_ && winner) {
        gameResult_->addBingo(winner);
        // A special pattern is counted in addition to the bingo itself, so one such win raises
        // both counts.
        if (type == BingoGameNetwork::BingoWinType::kWinSpecialPattern) gameResult_->addPatternBingo(1);
    }
    ownBingoWon(true);
}

// Common end of a bingo the server approved and of one granted during the extra balls. With two
// cards, the first win leaves cardsStillToWin_ at 1 and play goes on; the second brings it to 0
// and starts the hand-over.
void InGameScene::ownBingoWon(bool atServer) {
    // roundOverBannerDelay() uses this time to hold the banner back when the round ends right
    // after the win.
    lastOwnBingoTime_ = TimeUtils::getCurrTimeInSec();
    --cardsStillToWin_;
    if (cardsStillToWin_ > 0) return;
    isRoundOver_ = true;
    // Only for a win through the server. Bingos of the extra balls pass false, as that phase runs
    // after the round's finish.
    if (atServer) BingoGameRoom::getInstance()->endGame();
    scheduleOnce(engine::handler(&InGameScene::handOverAfterLastCard), kHandOverDelay);
}

void InGameScene::handOverAfterLastCard(float) { gotoGameResultScene(); }

// --- Other players' wins and the counters -------------------------------------------------------

void InGameScene::onEvent_GameBingoWin(const BingoGameNetwork::_GameWinner* winners, int count) {
    // Updates still waiting from an earlier event are dropped (their records stay in the result).
    while (getActionByTag(kWinnerUpdateTag)) stopActionByTag(kWinnerUpdateTag);
    // Each queued winner belongs to one of the actions just stopped. Left in the queue, old
    // winners would be shown by the new actions, and the newest ones would never get their turn.
    pendingWinners_.clear();
    // A pop stopped half-way leaves the label enlarged, so its scale is reset here.
    if (bingoLeftLabel_) {
        bingoLeftLabel_->stopAllActions();
        bingoLeftLabel_->setScale(1.0f);
    }
    if (!winners || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        const BingoGameNetwork::_GameWinner& w = winners[i];
        BingoWinner* winner = BingoWinner::create(w.numCoins, w.numDiamonds, w.numEggs, w.numCollectibleEggs, w.numRuby,
                                                  w.numTrophy, static_cast<short>(w.rank),
                                                  static_cast<uint64_t>(w.winnerID), w.winnerName.c_str(), w.bingoLeft);
        if (!winner) continue;
        if (gameResult_) gameResult_->addWinner(winner);
        pendingWinners_.emplace_back(winner);
        // The action carries no winner: each one shows the front of the queue when it fires.
        // Growing delays keep the order the same as in the event.
        engine::Action* show = runAction(engine::Sequence::create(
            engine::DelayTime::create(kWinnerSpacing * static_cast<float>(i)),
            engine::CallFunc::create(this, engine::handler(&InGameScene::showNextPendingWinner)), nullptr));
        // The tag is how the next event finds and stops the updates that have not been shown.
        if (show) show->setTag(kWinnerUpdateTag);
    }
    // For several winners the label stays enlarged while their numbers pass. With four it grows
    // for 0.1 s, holds for 0.3 s, as the last update comes at 0.3 s, and then shrinks for 0.1 s.
    if (!bingoLeftLabel_) return;
    if (count == 1)
        bingoLeftLabel_->runAction(engine::Sequence::create(popOut(), popBack(), nullptr));
    else
        bingoLeftLabel_->runAction(engine::Sequence::create(
            popOut(), engine::DelayTime::create(kWinnerSpacing * static_cast<float>(count - 1)), popBack(), nullptr));
}

void InGameScene::showNextPendingWinner() {
    if (pendingWinners_.empty()) return;
    // Holds its own reference, because pop_front() drops the queue's one before the winner is
    // used.
    engine::RefPtr<BingoWinner> winner = pendingWinners_.front();
    pendingWinners_.pop_front();
    updateBingoWinner(winner.get());
}

void InGameScene::updateBingoWinner(BingoWinner* winner) {
    if (!winner) return;
    const int left = winner->getBingoLeft();
    GameManager* game = GameManager::getInstance();
    // The voice plays once a round. With a highest count of 30 the threshold is 10: an update to
    // 11 is silent, the first at 10 or below plays voice and notify sound, and later ones only the
    // notify sound. Zero left, or a count still at its highest, does not start it.
    if (left != 0 && left != highestBingosLeft_ && !fewBingosAnnounced_ && left <= fewBingosThreshold_) {
        game->playEffect("Audio/Voice/fewBingosLeft", false);
        fewBingosAnnounced_ = true;
        game->playEffect("Audio/Effects/winnerNotify", false);
    } else if (fewBingosAnnounced_) {
        game->playEffect("Audio/Effects/winnerNotify", false);
    }
    if (bingoLeftLabel_) bingoLeftLabel_->setString(decimal(left));
    if (winnerRank_) winnerRank_->setString(decimal(winner->getRank()));
}

void InGameScene::onEvent_GameInfoUpdate(int players, int, int bingosLeft) {
    // Counters that arrive outside a running round are dropped. This also keeps the label free for
    // the extra-ball count once the round has finished.
    if (BingoGameRoom::getInstance()->getState() != BingoGameRoom::kGameRoundRunning) return;
    // A value of -1 means no news for that counter, so its label keeps the old text.
    if (players != -1 && numPlayerLabel_) numPlayerLabel_->setLabelString(decimal(players).c_str());
    if (bingosLeft != -1 && bingoLeftLabel_) bingoLeftLabel_->setString(decimal(bingosLeft));
    // The threshold is a third of the highest count seen, rounded down: 20 gives 6. It only rises,
    // so bingos being won do not lower it. With a highest count of 1 or 2 it is 0, and the
    // few-bingos voice stays silent.
    if (bingosLeft > highestBingosLeft_) {
        highestBingosLeft_ = bingosLeft;
        fewBingosThreshold_ = bingosLeft / 3;
    }
}

// --- The round's end ----------------------------------------------------------------------------

void InGameScene::onEvent_GameFinish() {
    // The extra balls run after the round's finish; a later round's finish does not end them.
    if (inExtraBallsState_) return;
    roundOver();
}

// Works in whole seconds: a bingo in the same second gives 2, one second ago gives 1, and older
// ones give 0. A negative difference, as when the clock was set back, also gives 0. Without an own
// bingo the stored time is 0, which counts as long ago.
float InGameScene::roundOverBannerDelay(int64_t now, int64_t lastOwnBingo) {
    const int64_t since = now - lastOwnBingo;
    return since >= 0 && since <= 1 ? static_cast<float>(2 - since) : 0.0f;
}

void InGameScene::roundOver() {
    isRoundOver_ = true;
    const float delay = roundOverBannerDelay(TimeUtils::getCurrTimeInSec(), lastOwnBingoTime_);
    // The server's finish can come while balls are still being called, so the clock is stopped
    // here too and not just by its own plan.
    unschedule(engine::handler(&InGameScene::updateBalls));
    // The banner drives the rest of the round's end through its last action. If it cannot be
    // created, that step is called directly so that the round does not get stuck.
    engine::BitmapLabel* banner = engine::BitmapLabel::create("Round Over", assets::kGrobold57PinkFont);
    if (!banner) {
        roundOverBannerDone();
        return;
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    banner->setPosition(engine::Point(win.width / 2, win.height / 2));
    // Starts at scale 0, so nothing is seen during the delay before the voice.
    banner->setScale(0);
    addChild(banner, 1);
    // After the delay the four bounces take 0.7 s, the hold 2 s and the shrinking 0.2 s, so
    // roundOverBannerDone() follows about 2.9 s after the voice starts.
    banner->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::CallFunc::create(this, engine::handler(&InGameScene::playRoundOverVoice)),
        engine::ScaleTo::create(0.15f, 1.4f), engine::ScaleTo::create(0.15f, 0.9f), engine::ScaleTo::create(0.2f, 1.1f),
        engine::ScaleTo::create(0.2f, 1.0f), engine::DelayTime::create(2.0f), engine::ScaleTo::create(0.2f, 0.0f),
        engine::Hide::create(), engine::CallFunc::create(this, engine::handler(&InGameScene::roundOverBannerDone)),
        nullptr));
}

void InGameScene::playRoundOverVoice() { GameManager::getInstance()->playEffect("Audio/Voice/roundOver", false); }

// Extra balls are offered at most once, and only while a card is still open. Once they have run,
// or each card has won, the result screen follows; if the last card's hand-over got there first,
// that call does nothing.
void InGameScene::roundOverBannerDone() {
    if (inExtraBallsState_ || cardsStillToWin_ <= 0)
        gotoGameResultScene();
    else
        showExtraBallsPrompt();
}

void InGameScene::showExtraBallsPrompt() {
    ExtraBallsPopUp* offer =
        ExtraBallsPopUp::create(this, RoomsData::getRoomIDByRoomNum(roomNum_), betMultiplier_, extendCost_);
    // An offer that cannot be built counts as declined, so the player still reaches the result
    // screen.
    if (!offer) {
        gotoGameResultScene();
        return;
    }
    // The shared pop-up call-backs tell the offer from the error dialog by this tag, and
    // extendGameReturn() uses it to find the offer, so it is set before the pop-up is shown.
    offer->setTag(kExtraBallsOfferTag);
    offer->show(this, PopUpLayer::kPopUpPriorityNormal);
}

// Used when the request cannot be sent and when the server refuses it. Pressing its button leads
// to the result screen.
void InGameScene::showExtraBallsError() {
    DialogBox* dialog = DialogBox::create(kExtraBallsError, "ok", this, 0);
    if (!dialog) {
        gotoGameResultScene();
        return;
    }
    dialog->setTag(kExtraBallsErrorTag);
    dialog->show(this, PopUpLayer::kPopUpPriorityNormal);
}

void InGameScene::roundPopUpButtonPressed(PopUpLayer* popUp) {
    if (!popUp) return;
    if (popUp->getTag() == kExtraBallsOfferTag) {
        // Success here only means that the request went out; extendGameReturn() starts the phase.
        // The loading label is keyed by this scene's address, and the same key hides it there.
        if (BingoGameRoom::getInstance()->extendGame())
            HudLabel::showGlobalLabelByTag("Loading\u2219\u2219\u2219", this, reinterpret_cast<long>(this), 0.5f, 50);
        else
            showExtraBallsError();
    } else if (popUp->getTag() == kExtraBallsErrorTag) {
        gotoGameResultScene();
    }
}

void InGameScene::roundPopUpClosed(PopUpLayer* popUp) {
    // An offer that closes once the extra balls run (bought) leads nowhere.
    if (popUp && popUp->getTag() == kExtraBallsOfferTag && !inExtraBallsState_) gotoGameResultScene();
}

void InGameScene::extendGameReturn(int error) {
    // Hidden before the error check, so the loading label goes away on a refusal as well.
    HudLabel::hideGlobalLabelByTag(reinterpret_cast<long>(this), false);
    if (error != 0) {
        showExtraBallsError();
        return;
    }
    // Closed without telling the delegate, because inExtraBallsState_ is still false here:
    // roundPopUpClosed() would take the closing as a refusal and go to the result screen.
    if (auto* offer = dynamic_cast<PopUpLayer*>(getChildByTag(kExtraBallsOfferTag))) offer->closeWithoutDelegate();
    // The extra balls are timed from now. nextBallIndex_ is not reset, so the clock goes on in the
    // order where the round stopped.
    TimeUtils::getCurrTimeInStruct(roundStart_);
    isRoundOver_ = false;
    // Set before the clock and the instant-win check, since both the tick plan and the choice of
    // claim path depend on this flag.
    inExtraBallsState_ = true;
    extraBallsCalled_ = 0;
    // The first extra ball comes almost at once instead of after a whole interval; updateBalls()
    // then sets the waits that follow.
    schedule(engine::handler(&InGameScene::updateBalls), static_cast<float>(ballIntervalSeconds()),
             engine::Scheduler::kRepeatForever, 0.001f);
    bingoIfDaubedInstantWin();
    if (User* user = User::getCurrentUser()) {
        // The cost is taken from the local user only after the server has accepted, and saved at
        // once.
        user->incrementRuby(-extendCost_);
        user->saveFile();
    }
    EventLogging::logCurrencyEvent(7, extendCost_, "extendgame");
    if (bingoLeftContainer_) {
        // The label beside this caption now counts balls instead of bingos, so the old caption has
        // to go.
        bingoLeftContainer_->removeChildByTag(kWinnersCaptionTag);
        const float s = PositionUtils::getResolutionScale();
        if (LabelWithStroke* caption = LabelWithStroke::create(
                engine::Color3B::BLACK, engine::Point(17 * s, -1 * s), 1 * s, engine::Color3B::WHITE, "Balls\nLeft",
                assets::kGroboldFont, 15 * s, engine::Size(40 * s, 0), engine::TextAlignment::Center,
                engine::VerticalTextAlignment::Center))
            bingoLeftContainer_->addChild(caption, 1);
    }
    // Starts at the full number of extra balls; updateBalls() lowers it with each one called.
    if (bingoLeftLabel_) bingoLeftLabel_->setString(decimal(BallClock::kExtraBalls));
}

// Run as the extra balls begin: a card that already holds an instant-win bingo gets it now,
// without waiting for a ball. Cards that have won are turned away by handleExtendGameBingo().
void InGameScene::bingoIfDaubedInstantWin() {
    BingoCardScrollView* view = getCardView();
    engine::Array* cards = view ? view->getAllCards() : nullptr;
    if (!cards) return;
    for (engine::Object* o : *cards)
        if (auto* card = dynamic_cast<BingoCard*>(o); card && card->getBingoByInstantWin())
            handleExtendGameBingo(BingoCard::cardIDGivenTagID(card->getTag()), card->getWinningType());
}

// Grants the bingo at once, with no claim to the server and so no entry in claimsInFlight_.
// bingoApproval(true) comes before the bookkeeping, and the getIsBingo() check stops a card from
// being counted twice.
void InGameScene::handleExtendGameBingo(int cardID, BingoGameNetwork::BingoWinType::WinType type) {
    BingoCard* card = getBingoCardByID(cardID);
    if (!card || card->getIsBingo()) return;
    card->bingoApproval(true);
    // Raised before the record is made, as it is added to the last winner's rank: if that rank is
    // 12, the first extra bingo gets 13 and, with the same last winner, the second gets 14.
    ++extraBallBingos_;
    // Recorded for the result screen from the last reported winner; what it pays is the server's
    // to decide when the round's rewards are claimed.
    engine::Array* winners = gameResult_ ? gameResult_->getWinnerList() : nullptr;
    auto* last = winners ? dynamic_cast<BingoWinner*>(winners->lastObject()) : nullptr;
    // Without a reported winner there is nothing to copy and no record is added, but the card
    // still counts as won through ownBingoWon() below.
    if (last) {
        User* user = User::getCurrentUser();
        const int bet = betMultiplier_;
        // Coins, diamonds and rubies are multiplied by the bet; eggs, collectible eggs and
        // trophies are copied as they are. With a bet of 3, 50 coins become 150 and 2 eggs stay 2.
        BingoWinner* record = BingoWinner::create(
            last->getNumCoins() * bet, last->getNumDiamonds() * bet, last->getNumEggs(), last->getNumCollectibleEggs(),
            last->getNumRuby() * bet, last->getNumTrophy(), static_cast<short>(last->getRank() + extraBallBingos_),
            user ? user->getID() : 0, user ? user->getNickName().c_str() : "", 0);
        if (record) {
            gameResult_->addBingo(record);
            // Counted on top of addBingo(), so the result can tell the extra-ball bingos from
            // those of the normal round.
            gameResult_->addExtendBingo(1);
            if (type == BingoGameNetwork::BingoWinType::kWinSpecialPattern) gameResult_->addExtendPatternBingo(1);
        }
    }
    ownBingoWon(false);
}

void InGameScene::gotoGameResultScene() {
    // Once per round: the banner and the last card's hand-over may both lead here.
    if (resultSceneBuilt_) return;
    resultSceneBuilt_ = true;
    // Another path may arrive before the 4 s after the last card are over, so the waiting
    // hand-over is cancelled.
    unschedule(engine::handler(&InGameScene::handOverAfterLastCard));
    GameResultScene* result = GameResultScene::create(roomNum_, gameResult_);
    engine::Scene* scene = engine::Scene::create();
    if (!result || !scene) return;
    // The event flag and the bet are handed over before replaceScene(), so the result layer has
    // them when it is entered.
    result->setInEventGame(inEventGame_);
    result->setBetMultiplier(betMultiplier_);
    scene->addChild(result);
    engine::Director::getInstance()->replaceScene(scene);
}

// --- Boosts from the tube -----------------------------------------------------------------------

void InGameScene::addMagicBoost(MagicBoost* boost) {
    // Gives the same boost to each card in the view, with no check for cards that have already
    // won. Without a boost, a view or cards nothing happens.
    BingoCardScrollView* view = getCardView();
    engine::Array* cards = view ? view->getAllCards() : nullptr;
    if (!boost || !cards) return;
    for (engine::Object* o : *cards)
        if (auto* card = dynamic_cast<BingoCard*>(o)) card->addMagicBoost(boost, false);
}

void InGameScene::consumeMagicBoost(_MagicBoostID boostID) {
    // The ID is used as an index below, so anything outside 0 to kNumKinds - 1 must be turned away
    // first.
    if (boostID < 0 || boostID >= MagicBoost::kNumKinds) return;
    // The room takes a count for each kind, so one used boost is sent as a table of zeros with a
    // single 1: ID 0 gives 1 in the first place and 0 in the others.
    uint8_t counts[MagicBoost::kNumKinds] = {};
    counts[boostID] = 1;
    BingoGameRoom::getInstance()->consumeBoosts(counts);
}
