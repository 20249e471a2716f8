// The waiting room's round: the status and the countdown, the game events, the round scene's
// set-up from the purchase reply, the hand-over at the round's start and the tutorial round.
#include <algorithm>
#include <cstdio>

#include "BingoGame/WaitingRoomScene.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/Values.h"

#include "App/AppLog.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "App/RandomUtils.h"
#include "App/SceneUtils.h"
#include "App/TimeUtils.h"
#include "Data/GameConfigs.h"
#include "Network/BingoGameRoom.h"
#include "UI/ActionNumber.h"
#include "UI/DialogBox.h"
#include "UI/HudLabel.h"
#include "UI/LabelWithStroke.h"
#include "UI/StatsBar.h"

#include "BingoGame/BingoCard.h"
#include "BingoGame/BlackoutWinPatternPopUp.h"
#include "BingoGame/InGameScene.h"

#include "Lobby/TutorialLayer.h"
#include "Lobby/TutorialManager.h"

namespace {

using BingoGameNetwork::BingoGameRoom;

// The leading line breaks push the two lines of text down inside the status label, which otherwise
// holds the shorter countdown captions.
constexpr const char* kChooseCardsText = "\n\n\nCHOOSE NUMBER OF\nCARDS TO PLAY";
constexpr const char* kNextRoundText = "NEXT ROUND IN";
constexpr const char* kInProgressText = "GAME IN PROGRESS\nNEXT ROUND IN";
constexpr const char* kTutorialSpeech = "Let's start a game\nwith one Bingo card!";
constexpr const char* kRoundLayout = "BingoGame/InGameScene.ccbi";
constexpr int kTutorialLayerZ = 3;
constexpr int kTutorialLayerPriority = 3;
// A floor in milliseconds that setGameInfo applies to the interval it is given, whether that comes
// from the room's reply or from the tutorial.
constexpr int kMinBallIntervalMs = 3000;

const engine::Color3B kWhite(255, 255, 255);

int roomState() { return BingoGameRoom::getInstance()->getState(); }

// The tutorial round's card and ball order: its first five balls complete column 1.
const uint8_t kTutorialCard[25] = {9,  20, 37, 50, 61, 15, 26, 42, 46, 66, 7,  28, 40,
                                   54, 64, 14, 24, 43, 51, 63, 8,  29, 38, 56, 67};
// The card above is listed row by row, five numbers to a row, so column 1, counting from 0, is
// made of indices 1, 6, 11, 16 and 21: 20, 26, 28, 24 and 29. Change the card and these five have
// to change with it.
const uint8_t kTutorialFirstBalls[5] = {20, 26, 28, 24, 29};

}  // namespace

// --- Status and countdown

void WaitingRoomScene::updateGameStatusMsg(bool isCountdown, int n) {
    const float s = PositionUtils::getResolutionScale();
    // The meaning of n depends on isCountdown: seconds to the start when true, bingos left when
    // false. Up to the state kGameInRoom neither is shown; the label asks for a choice of cards
    // and the number and its unit are hidden.
    if (roomState() <= BingoGameRoom::kGameInRoom) {
        if (statusLabel_) {
            statusLabel_->setString(kChooseCardsText);
            statusLabel_->setScale(1);
        }
        if (countDownLabel_) countDownLabel_->setVisible(false);
        if (unitsLabel_) unitsLabel_->setVisible(false);
        if (isFreeBoostRound_ && freeBoostLabel_) freeBoostLabel_->setVisible(true);
        return;
    }
    // The voice belongs to the last second shown. The tick passes each number once, so one of the
    // two recordings plays once per countdown, picked at random.
    if (isCountdown && n == 1)
        GameManager::getInstance()->playEffect(randrange(2) == 0 ? "Audio/Voice/readyGo" : "Audio/Voice/readyBingo",
                                               false);
    if (statusLabel_) {
        statusLabel_->setString(isCountdown ? kNextRoundText : kInProgressText);
        statusLabel_->setScale(isCountdown ? 1.0f : 0.85f);
        statusLabel_->setPosition(engine::Point(0, (isCountdown ? 80 : 86) * s));
    }
    // Bingos left are written at once. A countdown number is left to the action below, which calls
    // setCountDown.
    if (!isCountdown && countDownLabel_) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", n);
        LabelWithStroke::setLabelString(countDownLabel_, text, static_cast<int>(2 * s), kWhite);
    }
    if (unitsLabel_) {
        unitsLabel_->setString(isCountdown ? "SECONDS" : "BINGOS");
        unitsLabel_->setVisible(true);
    }
    if (countDownLabel_) {
        countDownLabel_->setVisible(true);
        if (isCountdown) {
            // The number is written as the label swells.
            countDownLabel_->runAction(engine::Sequence::create(
                engine::Spawn::createWithTwoActions(
                    engine::ScaleTo::create(0.1f, 1.4f),
                    engine::CallFuncND::create(this, engine::handler(&WaitingRoomScene::setCountDown), actionData(n))),
                engine::ScaleTo::create(0.4f, 1.0f), nullptr));
        }
    }
    // Once a round is counting down or in progress the free boost label is removed for good. The
    // pointer is cleared so that later updates, including the branch that would show it again,
    // skip it.
    if (isFreeBoostRound_ && freeBoostLabel_) {
        freeBoostLabel_->setVisible(false);
        freeBoostLabel_->removeFromParentAndCleanup(true);
        freeBoostLabel_ = nullptr;
    }
}

// Runs as a callback of the swelling action. The number was packed by actionData when the action
// was built, so the decrement of countdownSeconds_ that follows in the tick does not change what
// is written here.
void WaitingRoomScene::setCountDown(engine::Node*, void* number) {
    if (!countDownLabel_) return;
    char text[24];
    std::snprintf(text, sizeof text, "%d", actionNumber(number));
    LabelWithStroke::setLabelString(countDownLabel_, text, static_cast<int>(2 * PositionUtils::getResolutionScale()),
                                    kWhite);
}

void WaitingRoomScene::updateGameCountDown(float) {
    // The zero check comes before the display, so 0 is never shown: after 1 has been displayed,
    // the next tick only unschedules itself.
    if (countdownSeconds_ <= 0) {
        unschedule(engine::handler(&WaitingRoomScene::updateGameCountDown));
        return;
    }
    updateGameStatusMsg(true, countdownSeconds_);
    --countdownSeconds_;
}

void WaitingRoomScene::onEvent_GamePrepare(int msToStart) {
    const int ms = std::max(0, msToStart);
    // Whole seconds go to the counter and the remainder becomes the delay of the first tick. With
    // 5300 ms the counter is 5 and the delay 0.301 s, so 5 appears about five seconds before the
    // start and 1 about one second before it. Below 1000 ms the counter is 0 and no number is
    // shown. A negative time counts as 0.
    countdownSeconds_ = ms / 1000;
    foundation::WallTime now;
    TimeUtils::getCurrTimeInStruct(now);
    // A clock reading of zero in both fields counts as no time at all, so the end is reset instead
    // of being computed from it.
    if (now.tv_sec == 0 && now.tv_usec == 0) {
        countdownEnd_ = foundation::WallTime();
    } else {
        countdownEnd_ = now;
        countdownEnd_.tv_sec += ms / 1000;
        countdownEnd_.tv_usec += static_cast<int64_t>(ms % 1000) * 1000;
        // One carry is enough, because the sum of two parts below a second stays below two
        // seconds. At 100.8 s, 5300 ms gives 105 s and 1100000 microseconds, which becomes 106.1
        // s.
        if (countdownEnd_.tv_usec >= 1000000) {
            countdownEnd_.tv_sec += 1;
            countdownEnd_.tv_usec -= 1000000;
        }
    }
    // A second announcement while one runs schedules the tick again with the new timing.
    unschedule(engine::handler(&WaitingRoomScene::updateGameCountDown));
    // The extra millisecond keeps the delay above zero even when the time is an exact number of
    // seconds.
    schedule(engine::handler(&WaitingRoomScene::updateGameCountDown), 1.0f, engine::Scheduler::kRepeatForever,
             static_cast<float>(ms % 1000) / 1000.0f + 0.001f);
}

// --- The realtime game room's replies and events

void WaitingRoomScene::connectGameReturn(int error) {
    // The notice goes away on success and on failure alike, before either outcome puts something
    // of its own on screen.
    if (seatNotice_) {
        seatNotice_->hide(true);
        seatNotice_ = nullptr;
    }
    if (error != 0) {
        if (engine::Director::getInstance()->isPaused()) return;  // in the background
        if (DialogBox* dialog = DialogBox::create(kConnectionFailedText, "Reconnect", this, 0)) {
            dialog->setTag(kConnectionFailedTag);
            dialog->show(this, PopUpLayer::kPopUpPriorityNormal);
        }
        return;
    }
    showPopUpsAfterSeating();
}

// Builds the round scene while the player still waits; onEvent_GameStart puts it on screen later.
// The order matters: the level properties and the game info are set on the scene before
// prepareScene hands it the cards.
void WaitingRoomScene::buyCardReturn(int error, int cardCount, BingoGameNetwork::_GameCard* cards,
                                     BingoGameNetwork::_GameDetails details, bool stopCountdown, int extendCost) {
    if (error != 0) {
        // The room is back in state 4: the player may choose again for the next round.
        AppLog::warning("WaitingRoomScene: the purchase was refused (%d)", error);
        restorePurchase();
        numAutoDaubCards_ = 0;
        return;
    }
    // Zeroed on success only. On the error path above, these amounts are still as they were when
    // restorePurchase runs.
    takenDiamonds_ = 0;
    takenRubies_ = 0;
    inGameScene_ = dynamic_cast<InGameScene*>(SceneUtils::loadNodeFromCCB(kRoundLayout));
    if (!inGameScene_) {
        AppLog::error("WaitingRoomScene: %s did not load a round scene", kRoundLayout);
        numAutoDaubCards_ = 0;
        return;
    }
    setLevelProperties();
    setGameInfo(details);
    // The patterns are explained only when this round is a blackout and the room itself is not set
    // to blackout.
    if (details.isBlackout && !isRoomBlackoutEnabled()) {
        if (BlackoutWinPatternPopUp* patterns = BlackoutWinPatternPopUp::create(this)) {
            patterns->setTag(kBlackoutPatternTag);
            patterns->show(this, PopUpLayer::kPopUpPriorityNormal);
        }
    }
    inGameScene_->prepareScene(cardCount, cards, numAutoDaubCards_, isFreeBoostRound_, extendCost);
    // The counter is zeroed along with the tick, and the label changes from seconds to the room's
    // total of bingos.
    if (stopCountdown) {
        unschedule(engine::handler(&WaitingRoomScene::updateGameCountDown));
        countdownSeconds_ = 0;
        updateGameStatusMsg(false, BingoGameRoom::getInstance()->getTotalBingo());
    }
    // The choice of auto-daub cards holds for one purchase. It is cleared after prepareScene has
    // received it, and on both early returns too.
    numAutoDaubCards_ = 0;
}

// A player without a prepared round scene stays here and sees the bingos left of the running game.
// Otherwise the scene built by buyCardReturn gets its second prepareScene call, with the round's
// live figures, and replaces the waiting room.
void WaitingRoomScene::onEvent_GameStart(int bingosLeft, int players, int elapsedMs) {
    countdownEnd_ = foundation::WallTime();
    if (roomState() != BingoGameRoom::kGameRoundRunning || !inGameScene_) {
        updateGameStatusMsg(false, bingosLeft);
        if (numBingoLabel_) numBingoLabel_->setVisible(false);
        if (bingoMsgLabel_) bingoMsgLabel_->setVisible(false);
        return;
    }
    unschedule(engine::handler(&WaitingRoomScene::updateGameCountDown));
    inGameScene_->prepareScene(bingosLeft, players, elapsedMs);
    engine::Scene* next = engine::Scene::create();
    next->addChild(inGameScene_);
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* running = director->getRunningScene();
    // This layer counts as on top when it is the first child of the running scene. The null and
    // count checks cover a scene without children.
    const bool onTop = running && running->getChildren() && running->getChildren()->count() > 0 &&
                       running->getChildren()->objectAtIndex(0) == this;
    if (collectionPushed_ && running && !onTop) {
        // The collection scene is over this one: it goes first.
        director->popScene();
        // Drawing a frame lets the pop take effect first, so that replaceScene acts on the waiting
        // room's scene and not on the collection's.
        director->drawScene();
    }
    director->replaceScene(next);
}

// A value of -1 means that figure is not part of the update, and its label keeps its text.
void WaitingRoomScene::onEvent_GameInfoUpdate(int players, int cards, int bingosLeft) {
    if (bingosLeft != -1) {
        // While the round is being prepared the large number may be counting seconds, so the
        // bingos left go to a label of their own. In other states updateGameStatusMsg takes them
        // and the separate label is hidden.
        if (roomState() == BingoGameRoom::kGameRoundPreparing) {
            if (numBingoLabel_) {
                numBingoLabel_->setString(std::to_string(bingosLeft).c_str());
                numBingoLabel_->setVisible(true);
            }
            if (bingoMsgLabel_) bingoMsgLabel_->setVisible(true);
        } else {
            updateGameStatusMsg(false, bingosLeft);
            if (numBingoLabel_) numBingoLabel_->setVisible(false);
            if (bingoMsgLabel_) bingoMsgLabel_->setVisible(false);
        }
    }
    if (players != -1 && numPlayerLabel_) numPlayerLabel_->setString(std::to_string(players).c_str());
    if (cards != -1 && numCardLabel_) numCardLabel_->setString(std::to_string(cards).c_str());
}

void WaitingRoomScene::onEvent_GameBingoWin(const BingoGameNetwork::_GameWinner* winners, int count) {
    if (!winners || count <= 0) return;
    // Only the last entry counts: with three winners, winners[2] supplies the number of bingos
    // left.
    updateGameStatusMsg(false, winners[count - 1].bingoLeft);
}

void WaitingRoomScene::onDisconnect(int) { isLeaving_ = true; }

// --- The round scene's set-up

void WaitingRoomScene::setLevelProperties() {
    // Shared by the purchased round and the tutorial round, and called right after the scene is
    // loaded.
    if (!inGameScene_) return;
    inGameScene_->setCardNumRows(5);
    inGameScene_->setCardNumCols(5);
    if (GameConfigs::getInstance()->eventInfo.Valid()) inGameScene_->setInEventGame(true);
    inGameScene_->setIsMultiBingo(true);
    inGameScene_->setRoomNum(roomNum_);
    // Index 12 is the centre of the 5 by 5 card: row 2 times 5 plus column 2, counting from 0.
    inGameScene_->setFreeDaubIndex(12);
    inGameScene_->setBetMultiplier(betMultiplier_);
}

void WaitingRoomScene::setGameInfo(BingoGameNetwork::_GameDetails details) {
    if (!inGameScene_) return;
    if (details.isBlackout) inGameScene_->setIsBlackout(true);
    inGameScene_->setWinningPatterns(BingoCard::createWinningPatterns(details.isBlackout));
    // The scene takes seconds. 4500 ms becomes 4.5, while 0 or 1000 ms is raised to 3.0.
    inGameScene_->setBallInterval(static_cast<float>(std::max(kMinBallIntervalMs, details.ballIntervalMs)) / 1000.0f);
    const int total = std::max(0, details.totalBalls);
    inGameScene_->setTotalBalls(total);
    inGameScene_->setPatternTrophyRewards(details.patternTrophyRewards);
    // Copied: the bytes live only as long as the reply. A number outside 1 to 75 keeps its place
    // (the ball clock counts it); the round scene never shows, voices or daubs it.
    engine::Array* balls = engine::Array::create();
    // A null ball list gives an empty array, and a negative total has already become 0.
    for (int k = 0; k < total && details.balls; ++k) balls->addObject(engine::Integer::create(details.balls[k]));
    inGameScene_->setBingoBallNums(balls);
}

// --- The first-game tutorial

void WaitingRoomScene::prepareTutorial() {
    if (diamondBar_) diamondBar_->updateValue(19, false);
    if (boostBar_) boostBar_->updateValue(25, false);
    if (rubyBar_) rubyBar_->updateValue(45, false);

    engine::Array* cutOuts = engine::Array::create();
    engine::Node* oneCard = buyCardContainer_ ? buyCardContainer_->getChildByTag(1) : nullptr;
    if (engine::Sprite* card = engine::Sprite::createWithSpriteFrameName("classicCard1.png")) {
        // The cut-out is not a child of the card container, so the button's position is converted
        // from its parent's space to world space to make the picture lie over it.
        if (oneCard && oneCard->getParent())
            card->setPosition(oneCard->getParent()->convertToWorldSpace(oneCard->getPosition()));
        card->setRotation(-3);
        card->setScale(1.25f);
        cutOuts->addObject(card);
    }
    const engine::Size size = getContentSize();
    tutorialLayer_ = TutorialLayer::create(true, kTutorialSpeech, false, false,
                                           engine::Point(size.width * 0.875f, size.height * 0.266f),
                                           engine::Size(PositionUtils::scaled(200), PositionUtils::scaled(80)), true,
                                           kTutorialLayerPriority, cutOuts, nullptr, false, false);
    if (!tutorialLayer_) return;
    tutorialLayer_->addTips(0, kTipsDirectionLeft);
    addChild(tutorialLayer_, kTutorialLayerZ);
}

// Plays the parts of buyCardReturn and onEvent_GameStart in one go, with the card and the balls
// made up locally instead of coming from the game room.
void WaitingRoomScene::doInGameTutorial() {
    TutorialManager::getInstance()->setCurrTutorialState(TutorialManager::kTutorialStateGameStart);
    inGameScene_ = dynamic_cast<InGameScene*>(SceneUtils::loadNodeFromCCB(kRoundLayout));
    if (!inGameScene_) {
        AppLog::error("WaitingRoomScene: %s did not load a round scene", kRoundLayout);
        return;
    }
    setLevelProperties();

    uint8_t order[75];
    int n = 0;
    // The five chosen balls go first and the other 70 follow in ascending order, so the array is
    // filled exactly and no ball comes twice: 20, 26, 28, 24, 29, 1, 2, 3 and so on.
    for (uint8_t b : kTutorialFirstBalls) order[n++] = b;
    for (int b = 1; b <= 75; ++b)
        if (std::find(std::begin(kTutorialFirstBalls), std::end(kTutorialFirstBalls), b) ==
            std::end(kTutorialFirstBalls))
            order[n++] = static_cast<uint8_t>(b);
    BingoGameNetwork::_GameDetails details;
    details.totalBalls = 75;
    // Zero is raised to the minimum by setGameInfo, so the tutorial's balls come every 3 seconds.
    details.ballIntervalMs = 0;
    details.patternTrophyRewards = 0;
    details.isBlackout = false;
    // Pointing at a local array is enough here, since setGameInfo copies each number into an
    // Integer object.
    details.balls = order;
    setGameInfo(details);

    uint8_t numbers[25];
    std::copy(std::begin(kTutorialCard), std::end(kTutorialCard), numbers);
    BingoGameNetwork::_GameCard card;
    card.cardID = 1;
    card.numNumbers = 25;
    card.numbers = numbers;
    std::fill(std::begin(card.giftCounts), std::end(card.giftCounts), 1);
    card.specialPatternMask = 0;
    inGameScene_->prepareScene(1, &card, 0, false, 0);
    // The first call hands over the single card, this one the round's figures: 28 bingos left, 80
    // players and no time elapsed. The scene's own tutorial is prepared after both.
    inGameScene_->prepareScene(28, 80, 0);
    inGameScene_->prepareTutorial();
    engine::Scene* next = engine::Scene::create();
    next->addChild(inGameScene_);
    engine::Director::getInstance()->replaceScene(next);
}
