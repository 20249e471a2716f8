// A card's BINGO press, the server's answer to its claim, and the ten-second lock after a false
// claim.
#include <cmath>
#include <string>

#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/ControlButton.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"

#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "App/SceneUtils.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/InGameScene.h"
#include "Shop/AppRatingManager.h"
#include "UI/DialogBox.h"

namespace {

constexpr int kBadBingoSeconds = 10;
constexpr const char* kBlackoutMessage = "You need to cover\nWHOLE CARD to bingo\nin this room during\nBlackout event.";

std::string secondsText(int seconds) { return std::to_string(seconds) + " sec"; }

void playEffect(const char* name) { GameManager::getInstance()->playEffect(name, false); }

}  // namespace

void BingoCard::callBingo(engine::Object*, unsigned) {
    // A touch that also dragged the page does not count as a press. The limit follows the card's
    // drawn size: at resolution scale 2 and card scale 0.5 it is 33 x 2 x 0.5 = 33, and a move of
    // exactly 33 still passes.
    const float limit = 33 * PositionUtils::getResolutionScale() * getScaleY();
    if (std::fabs(getScrollMoveDelta()) > limit) return;
    InGameScene* scene = InGameScene::sharedScene();
    if (!scene || scene->getIsRoundOver()) return;
    if (!isBingoValid()) {
        handleBadBingo();
        return;
    }
    // Switched off before the claim goes out, so a second press cannot send it again while the
    // answer is pending; bingoApproval turns it back on after a refusal.
    if (engine::ControlButton* button = getBingoButton()) button->setEnabled(false);
    const BingoGameNetwork::BingoWinType::WinType type = getWinningType();
    const int cardID = cardIDGivenTagID(getTag());
    if (scene->getInExtraBallsState())
        scene->handleExtendGameBingo(cardID, type);
    else
        scene->handleBingo(cardID, type);
}

void BingoCard::bingoApproval(bool approved) {
    // Only the first approval celebrates and counts; a repeated one finds isBingo_ set and just
    // updates the button and clears the matches.
    if (approved && !isBingo_) {
        playEffect("Audio/Voice/bingo");
        playEffect("Audio/Effects/bingo");
        runBingoAnimation();
        // The patterns just won leave the card's list here, so this has to come before
        // matchedEntries_ is emptied below.
        if (cardPatterns_ && matchedEntries_)
            for (engine::Object* entry : *matchedEntries_) cardPatterns_->removeObject(entry);
        isBingo_ = true;
        AppRatingManager::getInstance()->userDidSignificantEvent();
    }
    // An auto-daub card keeps its button hidden and off.
    if (engine::ControlButton* button = getBingoButton()) button->setEnabled(!approved && !isBingo_ && !autoDaub_);
    if (matchedEntries_) matchedEntries_->removeAllObjects();
}

void BingoCard::handleBadBingo() {
    // Presses during the countdown end here; otherwise each would add another sign and restart the
    // count.
    if (badBingoLocked_) return;
    badBingoLocked_ = true;
    playEffect("Audio/Voice/badBingo");
    playEffect("Audio/Effects/badBingo");

    const float s = PositionUtils::getResolutionScale();
    if (engine::Sprite* sign = engine::Sprite::create("Images/Uncommon/badBingo.png")) {
        sign->setScale(1.42f);
        PositionUtils::setNodeRelativeToScreenResolution(sign, 0, 12500, getContentSize());
        addChild(sign, 20);
        if (engine::BitmapLabel* label =
                engine::BitmapLabel::create(secondsText(kBadBingoSeconds), "fonts/Grobold32-blue.fnt")) {
            label->setAnchorPoint(engine::Point(0.5f, 0.5f));
            label->setPosition(engine::Point(76.056f * s, 69.014f * s));
            label->setScale(0.7042f);
            sign->addChild(label);
            badBingoLabel_ = label;
        }
        sign->setOpacity(0);
        sign->runAction(engine::FadeIn::create(0.1f));
        badBingoSprite_ = sign;
    }
    badBingoCountdown_ = kBadBingoSeconds;
    if (engine::Node* decor = getDecor()) decor->runAction(engine::FadeOut::create(0.1f));
    // The first tick comes after 0.001 s and the rest one second apart. They show 10, 9 and so on
    // down to 0, so the eleventh tick, ten seconds after the first, ends the lock. The countdown
    // runs even when the sign could not be made, because the last tick is what releases the lock.
    schedule(engine::handler(&BingoCard::badBingoCountDown), 1.0f, engine::Scheduler::kRepeatForever, 0.001f);

    InGameScene* scene = InGameScene::sharedScene();
    // The mask keeps just the bits a blackout needs, so other daubed bits do not matter; a single
    // missing one makes the result differ and brings up the message.
    if (scene && scene->getIsBlackout() && (daubedMask_ & kBlackoutMask) != kBlackoutMask) {
        engine::Layer* layer = SceneUtils::getCurrentRunningSceneLayer();
        DialogBox* message = layer ? DialogBox::create(kBlackoutMessage, "ok", this, 0) : nullptr;
        if (message) {
            message->setTag(kBlackoutMessageTag);
            message->show(layer, PopUpLayer::kPopUpPriorityNormal);
        }
    }
}

void BingoCard::badBingoCountDown(float) {
    if (auto* label = dynamic_cast<engine::BitmapLabel*>(badBingoLabel_))
        label->setString(secondsText(badBingoCountdown_));
    if (badBingoCountdown_ == 0) {
        // CallFuncN hands the sign itself to removeNode once it has faded, so the member can be
        // cleared at once. The label is the sign's child and leaves with it, which is why its
        // pointer is dropped too.
        if (badBingoSprite_)
            badBingoSprite_->runAction(engine::Sequence::create(
                engine::FadeOut::create(0.1f), engine::CallFuncN::create(this, engine::handler(&BingoCard::removeNode)),
                nullptr));
        badBingoSprite_ = nullptr;
        badBingoLabel_ = nullptr;
        if (engine::Node* decor = getDecor()) decor->runAction(engine::FadeIn::create(0.05f));
        unschedule(engine::handler(&BingoCard::badBingoCountDown));
        badBingoLocked_ = false;
        return;
    }
    --badBingoCountdown_;
}

void BingoCard::removeNode(engine::Node* node) {
    if (node) node->removeFromParent();
}

void BingoCard::buttonPressed(PopUpLayer* popUp) {
    // The tag tells the blackout message from other pop-ups that report to this card.
    if (popUp && popUp->getTag() == kBlackoutMessageTag) popUp->close();
}
