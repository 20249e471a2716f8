// The first game's scripted round: one card, no server and no clock. The tutorial manager's state
// says where the player is; each step moves the overlay's cut-outs and tip, changes the hostess's
// speech and calls the next ball by hand, until the fixed win opens the result scene.
#include <initializer_list>
#include <string>

#include "engine/Actions.h"
#include "engine/Array.h"
#include "engine/ControlButton.h"
#include "engine/Sprite.h"
#include "engine/Values.h"

#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "Data/RoomsData.h"
#include "Lobby/TutorialLayer.h"
#include "Lobby/TutorialManager.h"

#include "BingoGame/BingoBallsLayer.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/PowerBoostTube.h"
#include "BingoGame/WinningPatternPopUp.h"

namespace {

// The cell and bingo button cut-outs look the card up by this id. Without such a card they still
// come back, placed at the origin.
constexpr int kTutorialCardID = 1;
// Seconds a delayed step waits. The script can be called again in that time, so the handler that
// moves the state checks it when it runs, not when it is scheduled.
constexpr float kStepDelay = 1.5f;
constexpr int kTutorialLayerZ = 3;
constexpr int kTutorialLayerPriority = 3;
constexpr const char* kBallFrame = "sugarRush/bingoBall1.png";
constexpr const char* kTubeFrame = "magicBoostTube.png";

using State = TutorialManager::_TutorialState;

TutorialManager* tutorial() { return TutorialManager::getInstance(); }

// A cut-out sprite of the frame at a window point; a frame that is missing gives an empty sprite
// of the fallback size in its place, so the script's cut-out indexes stay as they are.
engine::Sprite* cutOut(const std::string& frame, const engine::Point& at, const engine::Size& fallback) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        sprite = engine::Sprite::create();
        if (sprite) sprite->setContentSize(fallback);
    }
    // The position is a window point and is set unconverted, so callers must convert from card,
    // layer or tube space first.
    if (sprite) sprite->setPosition(at);
    return sprite;
}

// A node's position is in its parent's space, so the conversion goes through the parent; a node
// without one already holds the outermost position. Null gives the origin, which lets callers pass
// a missing tube or bulb straight in.
engine::Point worldOf(const engine::Node* node) {
    if (!node) return engine::Point();
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

}  // namespace

// --- Cut-outs -----------------------------------------------------------------------------------

engine::Sprite* InGameScene::tutorialCellCutOut(int cell) const {
    BingoCard* card = getBingoCardByID(kTutorialCardID);
    // A cell is asked for its position only once the card and the cell are known to exist.
    // Otherwise the cut-out lands at the origin but still fills its slot in the array.
    const bool present = card && card->getCellByIndex(cell);
    const engine::Point at = present ? card->convertToWorldSpace(card->getCellPosition(cell)) : engine::Point();
    return cutOut(RoomsData::getSpriteNameByRoomNum(roomNum_, "bingoCell.png"), at, engine::Size(34, 34));
}

engine::Sprite* InGameScene::tutorialBallCutOut() const {
    engine::Point at;
    if (ballsLayer_) at = ballsLayer_->convertToWorldSpace(ballsLayer_->getBallStartPos());
    return cutOut(kBallFrame, at, engine::Size(52, 52));
}

engine::Sprite* InGameScene::tutorialTubeCutOut() const {
    PowerBoostTube* tube = getPowerBoostTube();
    engine::Node* bulb = tube ? tube->getBulbChild() : nullptr;
    // The sprite is made at the origin first because its final place depends on its own height,
    // known only after the frame or the fallback has been chosen.
    engine::Sprite* sprite = cutOut(kTubeFrame, engine::Point(), engine::Size(48, 60));
    if (!sprite || !tube) return sprite;
    const engine::Point at = worldOf(tube);
    const float bulbWidth = bulb ? bulb->getContentSize().width : 0;
    // Shifts from the tube's position by half the bulb's width and 0.535 of the sprite's height.
    // With a bulb 40 wide and the 48 by 60 fallback that is 20 across and 32.1 up. A tube without
    // a bulb gets no sideways shift.
    sprite->setPosition(engine::Point(at.x + bulbWidth / 2, at.y + 0.535f * sprite->getContentSize().height));
    sprite->setScaleY(0.93f);
    return sprite;
}

engine::Sprite* InGameScene::tutorialBulbCutOut() const {
    PowerBoostTube* tube = getPowerBoostTube();
    engine::Sprite* sprite = cutOut(kTubeFrame, worldOf(tube ? tube->getBulbChild() : nullptr), engine::Size(48, 60));
    if (sprite) sprite->setScale(1.3f);
    return sprite;
}

engine::Sprite* InGameScene::tutorialBingoButtonCutOut() const {
    BingoCard* card = getBingoCardByID(kTutorialCardID);
    engine::Point at;
    // The button's own position is preferred. A card without a button gets a point at half its
    // width and 7.2% of its height: a card of 200 by 250 gives (100, 18) in card space, then
    // converted to the window.
    if (engine::ControlButton* button = card ? card->getBingoButton() : nullptr) {
        at = worldOf(button);
    } else if (card) {
        const engine::Size size = card->getContentSize();
        at = card->convertToWorldSpace(engine::Point(size.width * 0.5f, size.height * 0.072f));
    }
    // The cell frame is stretched to the button's shape, each axis on its own. If scaled() left
    // its input as it is, a 34 by 34 frame would get about 2.82 across and 0.97 up. A fallback
    // sprite already has the wanted size and keeps a scale of 1; a zero side skips the stretch,
    // which would divide by it.
    const engine::Size wanted(PositionUtils::scaled(96), PositionUtils::scaled(33));
    engine::Sprite* sprite = cutOut(RoomsData::getSpriteNameByRoomNum(roomNum_, "bingoCell.png"), at, wanted);
    if (sprite) {
        const engine::Size size = sprite->getContentSize();
        if (size.width > 0 && size.height > 0) {
            sprite->setScaleX(wanted.width / size.width);
            sprite->setScaleY(wanted.height / size.height);
        }
    }
    return sprite;
}

namespace {

// Null sprites are left out, which moves later ones down an index. Tips name their target by
// index, so the order of each list below is part of the script.
engine::Array* spritesOf(std::initializer_list<engine::Sprite*> sprites) {
    engine::Array* array = engine::Array::create();
    for (engine::Sprite* sprite : sprites)
        if (sprite) array->addObject(sprite);
    return array;
}

}  // namespace

// --- Set-up and entry ---------------------------------------------------------------------------

void InGameScene::prepareTutorial() {
    // Cell 1 is index 0, the target of the first tip below, and the ball is index 1. The array
    // must exist before the layer is created with it.
    tutorialCutOuts_ = spritesOf({tutorialCellCutOut(1), tutorialBallCutOut()});
    const engine::Size size = getContentSize();
    TutorialLayer* layer = TutorialLayer::create(true, "Tap on the number\nwhen it is called", false, false,
                                                 engine::Point(size.width * 0.875f, size.height * 0.266f),
                                                 engine::Size(PositionUtils::scaled(180), PositionUtils::scaled(80)),
                                                 true, kTutorialLayerPriority, tutorialCutOuts_, nullptr, false, false);
    // The old layer goes only once its replacement exists, so a failed create leaves the scene
    // with the overlay it had.
    if (layer) {
        if (tutorialLayer_) tutorialLayer_->removeFromParentAndCleanup(true);
        layer->addTips(0, kTipsDirectionRight);
        addChild(layer, kTutorialLayerZ);
        tutorialLayer_ = layer;
    }
    // At most the first five numbers are copied, and a shorter list gives what it has. An array
    // that already exists is kept along with its entries.
    if (!calledBallNums_) calledBallNums_ = engine::Array::create();
    if (bingoBallNums_)
        for (unsigned i = 0; i < 5 && i < bingoBallNums_->count(); ++i)
            calledBallNums_->addObject(bingoBallNums_->objectAtIndex(i));
}

void InGameScene::animateRoomInDone() {
    // Both the scene's flag and the manager's must be set; handleTutorialBingo clears the scene's,
    // after which this does nothing. The first ball is called even when there is no overlay.
    if (!inTutorial_ || !tutorial()->getInTutorial()) return;
    if (tutorialLayer_) tutorialLayer_->show(0, true);
    showTutorialBall(0);
}

// An index outside the list, or an entry that is not an Integer, calls nothing: no ball, no voice
// and no new entry. The script uses index 0 on entry and 1, 2 and 3 in states 4, 6 and 8. Number
// 12 would play "Audio/Voice/ball_12".
void InGameScene::showTutorialBall(int index) {
    if (!bingoBallNums_ || index < 0 || index >= static_cast<int>(bingoBallNums_->count())) return;
    engine::Object* ball = bingoBallNums_->objectAtIndex(static_cast<unsigned>(index));
    auto* number = dynamic_cast<engine::Integer*>(ball);
    if (!number) return;
    if (!calledBallNums_) calledBallNums_ = engine::Array::create();
    calledBallNums_->addObject(ball);
    if (ballsLayer_) ballsLayer_->bingoBallCalled(number->getValue(), true);
    GameManager::getInstance()->playEffect("Audio/Voice/ball_" + std::to_string(number->getValue()), false);
}

// --- The script ---------------------------------------------------------------------------------

void InGameScene::nextTutorialStep() {
    // One call makes at most one step, chosen by the current state. States 3 and 5 wait in the
    // default case and are advanced by doNextTutorialStep. The script still moves its state and
    // calls its balls when there is no layer.
    TutorialLayer* layer = tutorialLayer_;
    // Tips point at cut-outs by index, so they come off before the array changes under them.
    if (layer) layer->removeTips();
    // With rebuild the new sprites replace the list and indexes restart at 0. Without it they go
    // behind the present ones in a fresh copy of the array, so earlier indexes still hold. The
    // layer is given the whole list either way, along with the flag.
    auto cutOuts = [&](std::initializer_list<engine::Sprite*> sprites, bool rebuild) {
        engine::Array* added = spritesOf(sprites);
        if (rebuild || !tutorialCutOuts_) {
            tutorialCutOuts_ = added;
        } else {
            engine::Array* all = engine::Array::createWithArray(tutorialCutOuts_);
            for (engine::Object* o : *added) all->addObject(o);
            tutorialCutOuts_ = all;
        }
        if (layer) layer->updateCutOutSprites(tutorialCutOuts_, nullptr, rebuild);
    };
    auto tip = [&](int cutOutIndex, _TipsDirection direction, float delay) {
        if (!layer) return;
        layer->addTips(cutOutIndex, direction);
        layer->showTips(delay);
    };
    auto hostess = [&](bool shown) {
        if (layer) shown ? layer->showHostess() : layer->hideHostess();
    };
    auto speech = [&](const char* text, float w, float h) {
        if (layer) layer->updateSpeech(text, engine::Size(PositionUtils::scaled(w), PositionUtils::scaled(h)), false);
    };
    // Each case moves the state before its other work, so anything that calls back into the script
    // during the step finds the next state rather than repeating this one.
    auto moveTo = [](int state) { tutorial()->setCurrTutorialState(state); };

    switch (tutorial()->currTutorialState) {
        case TutorialManager::kTutorialStateTubeFill:  // 4
            moveTo(5);
            // The list becomes ball, cell 1, cell 6, so tip index 2 is cell 6, the one to daub
            // next. This list must survive state 5, because state 6 appends to it.
            cutOuts({tutorialBallCutOut(), tutorialCellCutOut(1), tutorialCellCutOut(6)}, true);
            showTutorialBall(1);
            tip(2, kTipsDirectionRight, 0.5f);
            hostess(false);
            break;
        case TutorialManager::kTutorialStateMagicEgg:  // 6
            moveTo(7);
            // Appended to ball, cell 1 and cell 6, cell 11 gets index 3, which is where the tip
            // points. Rebuilding here would leave that index without a sprite.
            cutOuts({tutorialCellCutOut(11)}, false);
            showTutorialBall(2);
            tip(3, kTipsDirectionRight, 1.5f);
            hostess(false);
            break;
        case TutorialManager::kTutorialStateSecondBall:  // 7
            moveTo(8);
            speech(
                "Magic Boost tube is fully charged!\nAdd Magic Boost to your card to\nincrease your chance of "
                "winning!",
                300, 93);
            hostess(true);
            // The tube is index 0 and the bulb index 1, so the tip marks the bulb. No ball is
            // called in this step.
            cutOuts({tutorialTubeCutOut(), tutorialBulbCutOut()}, true);
            tip(1, kTipsDirectionLeft, 1.5f);
            break;
        case TutorialManager::kTutorialStateTubeFull:  // 8
            moveTo(9);
            // The tube list replaced the cells in state 7, so the earlier ones are built again.
            // Cell 16 comes last, at index 4, to match the tip.
            cutOuts({tutorialBallCutOut(), tutorialCellCutOut(1), tutorialCellCutOut(6), tutorialCellCutOut(11),
                     tutorialCellCutOut(16)},
                    true);
            hostess(false);
            tip(4, kTipsDirectionRight, 1.5f);
            showTutorialBall(3);
            break;
        case TutorialManager::kTutorialStateThirdBall:  // 9
            moveTo(10);
            // These are cell 16's neighbours at -1, +1 and +5; the one at -5, cell 11, is already
            // in the list. The speech about them waits for the delay, while the state is already
            // 10.
            cutOuts({tutorialCellCutOut(15), tutorialCellCutOut(17), tutorialCellCutOut(21)}, false);
            runAction(engine::Sequence::create(
                engine::DelayTime::create(kStepDelay),
                engine::CallFunc::create(this, engine::handler(&InGameScene::doTutorialTapFourthCell)), nullptr));
            break;
        case TutorialManager::kTutorialStateBombBoost:  // 10
            moveTo(11);
            if (layer) layer->removeTips();
            if (WinningPatternPopUp* patterns = WinningPatternPopUp::create(this))
                patterns->show(this, PopUpLayer::kPopUpPriorityNormal);
            break;
        case TutorialManager::kTutorialStateWinningPatterns:  // 11
            moveTo(12);
            // The button comes first so that tip index 0 marks it. The cells behind it, 1, 6, 11,
            // 16 and 21, lie five apart and form the winning line; 21 had no ball of its own in
            // this script.
            cutOuts({tutorialBingoButtonCutOut(), tutorialCellCutOut(1), tutorialCellCutOut(6), tutorialCellCutOut(11),
                     tutorialCellCutOut(16), tutorialCellCutOut(21)},
                    true);
            tip(0, kTipsDirectionRight, 0.5f);
            speech("You've got a winning\npattern! Tap to Bingo!", 200, 75);
            break;
        case TutorialManager::kTutorialStateTapBingo:  // 12
            moveTo(13);
            hostess(false);
            if (layer) layer->hideTint();
            break;
        default:
            // Daubs before a delayed step (states 3 and 5) and anything after the bingo: the
            // delayed step finds the state as it is.
            runAction(engine::Sequence::create(
                engine::DelayTime::create(kStepDelay),
                engine::CallFunc::create(this, engine::handler(&InGameScene::doNextTutorialStep)), nullptr));
            break;
    }
}

// Acts in states 3 and 5 and does nothing in others. Two calls in state 3 within the delay
// schedule this twice: the first run moves to 4, and the second finds 4 and leaves it alone.
void InGameScene::doNextTutorialStep() {
    TutorialLayer* layer = tutorialLayer_;
    const int state = tutorial()->currTutorialState;
    if (state == TutorialManager::kTutorialStateGameStart) {  // 3
        tutorial()->setCurrTutorialState(4);
        tutorialCutOuts_ = spritesOf({tutorialTubeCutOut(), tutorialBulbCutOut()});
        if (layer) {
            layer->updateCutOutSprites(tutorialCutOuts_, nullptr, true);
            layer->updateSpeech("Magic Boost tube is filled\nevery time you daub!",
                                engine::Size(PositionUtils::scaled(250), PositionUtils::scaled(80)), true);
        }
    } else if (state == TutorialManager::kTutorialStateFirstBall) {  // 5
        tutorial()->setCurrTutorialState(6);
        if (layer) {
            layer->updateSpeech("You've found a Magic Egg!\nCollect gifts as you play!",
                                engine::Size(PositionUtils::scaled(270), PositionUtils::scaled(75)), true);
            // State 4 hid the hostess, so she has to be brought back for this speech.
            layer->showHostess();
        }
    }
}

// Changes only the speech and the hostess. The state was moved to 10 when this was scheduled, so
// the next nextTutorialStep opens the winning patterns.
void InGameScene::doTutorialTapFourthCell() {
    if (!tutorialLayer_) return;
    tutorialLayer_->updateSpeech(
        "Wow! You've just triggered the\nBomb Magic Boost! Neighboring\nspaces are daubed for free!",
        engine::Size(PositionUtils::scaled(320), PositionUtils::scaled(90)), true);
    tutorialLayer_->showHostess();
}

void InGameScene::handleTutorialBingo(int cardID) {
    // Expects state 12, where this step hides the hostess and the tint and moves to 13. In another
    // state it would run that state's step instead.
    nextTutorialStep();
    BingoCard* card = getBingoCardByID(cardID);
    if (card) card->bingoApproval(true);
    if (gameResult_)
        if (BingoWinner* winner = BingoWinner::create(260, 4, 0, 0, 10, 0, 1, 0, "", 0)) gameResult_->addBingo(winner);
    // No server: the round ends here and the result scene follows 4 s later.
    isRoundOver_ = true;
    // With no card left to win and the round marked over, the scheduled hand-over is what remains
    // of the round.
    cardsStillToWin_ = 0;
    scheduleOnce(engine::handler(&InGameScene::handOverAfterLastCard), 4.0f);
    inTutorial_ = false;
}
