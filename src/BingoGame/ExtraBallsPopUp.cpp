/*
 * Offers extra balls for rubies under a countdown and reports the outcome to the owner. A
 * one-second tick lowers the count and closes the offer after zero, unless the player has already
 * pressed the button. Pressing it either accepts, which closes the offer and tells the owner, or
 * leads through the not-enough dialog to the ruby shop. Both of those have this pop-up as their
 * delegate, so their answers come back here and are told apart by tag. The purchasePending_ flag
 * links the two paths: it holds off the timeout until the shop is closed.
 */
#include "BingoGame/ExtraBallsPopUp.h"

#include <cstdint>
#include <cstdio>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/PositionUtils.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Shop/PurchasePopUp.h"
#include "UI/ActionNumber.h"
#include "UI/DialogBox.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrame.h"

using engine::Point;
using engine::Size;

namespace {

engine::BitmapLabel* bitmapLabel(const char* text, const char* font, const Point& position, float scale) {
    engine::BitmapLabel* label = engine::BitmapLabel::create(text, font, 0, engine::TextAlignment::Center);
    if (label) {
        label->setPosition(position);
        label->setScale(scale);
    }
    return label;
}

}  // namespace

// The sheet uses are members, so they exist before initWithInfo looks up sprite frames by name.
ExtraBallsPopUp::ExtraBallsPopUp() : commonSheet_(assets::kCommonSheet), hudSheet_(assets::kHudSheet) {}

// The common sheet stays: the round's cards and every other pop-up draw from it.
ExtraBallsPopUp::~ExtraBallsPopUp() { removeAllChildrenWithCleanup(true); }

ExtraBallsPopUp* ExtraBallsPopUp::create(PopUpDelegate* owner, int roomID, int betMultiplier, int rubyCost) {
    return created(new ExtraBallsPopUp(),
                   [&](ExtraBallsPopUp* popUp) { return popUp->initWithInfo(owner, roomID, betMultiplier, rubyCost); });
}

bool ExtraBallsPopUp::initWithInfo(PopUpDelegate* owner, int, int, int rubyCost) {
    const float s = PositionUtils::getResolutionScale();
    rubyCost_ = rubyCost;
    char title[64];
    // The trailing spaces keep the number clear of the ruby sprite, which is placed over the right
    // part of the button further down.
    std::snprintf(title, sizeof title, "Play with %d     ", rubyCost_);
    if (!PopUpLayer::initWithInfo(owner, engine::Rect(50, 46, 320 * s, 240 * s), nullptr, nullptr, 1, title,
                                  Size(230 * s, 50 * s), true, 25, true))
        return false;
    countdown_ = GameConfigs::getInstance()->getExtraBallWait();

    engine::Layer* layer = getButtonLayer();
    if (engine::Sprite* hostess = engine::Sprite::createWithSpriteFrameName("smallHostess.png")) {
        hostess->setPosition(Point(-123 * s, 73 * s));
        layer->addChild(hostess);
    }
    if (engine::BitmapLabel* question =
            bitmapLabel("Play 5 Extra Balls?", assets::kGrobold21PinkFont, Point(0, 72 * s), 1))
        layer->addChild(question, 2);
    if (engine::BitmapLabel* seconds =
            bitmapLabel("seconds", assets::kGrobold13WhiteOutlineFont, Point(0, -30 * s), 1.4f))
        layer->addChild(seconds, 2);

    char number[16];
    std::snprintf(number, sizeof number, "%d", countdown_);
    countdownLabel_ = LabelWithStroke::create(engine::Color3B::WHITE, Point(0, 7 * s), 3 * s,
                                              engine::Color3B(57, 16, 23), number, assets::kGroboldFont, 50 * s);
    // The label is required, unlike the pictures and texts above, because the tick and
    // setCountDown use it without a null check.
    if (!countdownLabel_) return false;
    layer->addChild(countdownLabel_);
    if (engine::Sprite* ruby = engine::Sprite::createWithSpriteFrameName("ruby.png")) {
        ruby->setPosition(Point(93 * s, -76 * s));
        ruby->setScale(0.9f);
        ruby->setRotation(10);
        layer->addChild(ruby, 3);
    }

    // With a wait of 10, ten ticks bring the count to 0 and the eleventh closes the offer, so the
    // 0 stays up for about a second.
    schedule(engine::handler(&ExtraBallsPopUp::updateCountDown), 1);
    setButtonPos(Point(0, -76 * s));
    return true;
}

void ExtraBallsPopUp::startCountDown(float firstDelay) {
    // Scheduling again would only change the interval: start afresh.
    unschedule(engine::handler(&ExtraBallsPopUp::updateCountDown));
    schedule(engine::handler(&ExtraBallsPopUp::updateCountDown), 1, engine::Scheduler::kRepeatForever, firstDelay);
}

void ExtraBallsPopUp::updateCountDown(float) {
    if (countdown_ > 0) {
        --countdown_;
        // The number is written while the label swells, then the label shrinks back. That takes
        // 0.5 seconds, so it is over before the next tick. The action carries the count as it was
        // when the action was made.
        countdownLabel_->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::ScaleTo::create(0.1f, 1.4f),
                                  engine::CallFuncND::create(this, engine::handler(&ExtraBallsPopUp::setCountDown),
                                                             actionData(countdown_)),
                                  nullptr),
            engine::ScaleTo::create(0.4f, 1), nullptr));
        return;
    }
    // The tick stops at zero even if a purchase is pending; the offer then stays open, and closing
    // the shop starts the count again.
    unschedule(engine::handler(&ExtraBallsPopUp::updateCountDown));
    if (!purchasePending_) close();
}

void ExtraBallsPopUp::setCountDown(engine::Node*, void* number) {
    char text[24];
    std::snprintf(text, sizeof text, "%d", actionNumber(number));
    countdownLabel_->setLabelString(text);
}

void ExtraBallsPopUp::buttonPressed() {
    // The owner may drop its last reference while it is told.
    engine::KeepAlive guard(this);
    // Set before the balance check, so that the countdown cannot close the offer underneath the
    // dialog or the shop.
    purchasePending_ = true;
    if (User::getCurrentUser()->getRuby() < rubyCost_) {
        showNotEnoughRuby();
        return;
    }
    // Closing without the delegate comes first, so the owner hears the acceptance from the base
    // call and not a closeButtonPressed as well. Nothing here takes the rubies; the balance is
    // just compared with the cost.
    closeWithoutDelegate();
    PopUpLayer::buttonPressed();
    // The button is still there while the pop-up closes, and a second press would accept twice.
    if (Scale9Button* button = getButton()) button->setEnabled(false);
}

void ExtraBallsPopUp::showNotEnoughRuby() {
    DialogBox* dialog = DialogBox::create("Not enough\nruby!", "Get Ruby", this, 0.9f);
    if (!dialog) return;
    dialog->setTag(kNotEnoughRubyTag);
    dialog->show(this, kPopUpPriorityNormal);
}

void ExtraBallsPopUp::showBuyRuby() {
    PurchasePopUp* shop = PurchasePopUp::create(this, PurchasePopUp::kPurchaseTypeRuby);
    if (!shop) return;
    shop->setOrigin("extraball");
    shop->setTag(kShopTag);
    shop->show(this, kPopUpPriorityNormal);
}

// Answers the dialog's button; a button press from the shop is ignored. The dialog is closed
// without its delegate because closeButtonPressed would otherwise take that as a refusal and close
// the offer too.
void ExtraBallsPopUp::buttonPressed(PopUpLayer* popUp) {
    if (!popUp || popUp->getTag() != kNotEnoughRubyTag) return;
    popUp->closeWithoutDelegate();
    showBuyRuby();
}

void ExtraBallsPopUp::closeButtonPressed(PopUpLayer* popUp) {
    if (!popUp) return;
    if (popUp->getTag() == kNotEnoughRubyTag) {
        close();
    } else if (popUp->getTag() == kShopTag) {
        // Back from the shop the player has to press the button again, and the timeout may close
        // the offer once more. The tiny first delay makes the label change almost at once: with a
        // wait of 10 it goes straight to 9.
        purchasePending_ = false;
        countdown_ = GameConfigs::getInstance()->getExtraBallWait();
        startCountDown(0.001f);
    }
}

// Stops the countdown along with the pop-up's other timers, so no tick tries to close an offer
// that has left the stage.
void ExtraBallsPopUp::onExit() {
    PopUpLayer::onExit();
    unscheduleAllSelectors();
}
