/*
 * Builds the offer's labels and buttons once, then keeps two of them in step with a single number,
 * numAutoDaubCards_. The plus and minus handlers move that number within its range and call
 * updateNumCards, which finds the count label and the auto-daub button by tag and rewrites both.
 * The two answer buttons share one helper that hands the pop-up itself to the owner, so the choice
 * travels as the pop-up's own state and not as an argument.
 */
#include "BingoGame/AutoDaubPopUp.h"

#include <cstdio>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/PositionUtils.h"
#include "UI/Button.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/Label.h"
#include "engine/SpriteFrame.h"

using engine::Point;
using engine::Size;

namespace {

// Room to spare for both texts: two ints of 11 characters each in the count make 11 + 4 + 11 + 6 =
// 32 characters plus the terminator. The formatters take the array by reference so that sizeof
// gives 50 and not the size of a pointer.
constexpr int kTextSize = 50;

// The plural follows the cards bought, not the cards chosen, so one of three reads "1 of 3 Cards".
void countText(char (&text)[kTextSize], int autoDaubCards, int cards) {
    std::snprintf(text, sizeof text, "%d of %d Card%s", autoDaubCards, cards, cards > 1 ? "s" : "");
}

void buttonText(char (&text)[kTextSize], int cost) { std::snprintf(text, sizeof text, "Auto Daub for %d", cost); }

}  // namespace

AutoDaubPopUp::AutoDaubPopUp() : commonSheet_(assets::kCommonSheet), hudSheet_(assets::kHudSheet) {}

AutoDaubPopUp::~AutoDaubPopUp() = default;

AutoDaubPopUp* AutoDaubPopUp::create(engine::Object* target, engine::CallFuncNHandler playSelector,
                                     engine::CallFuncNHandler autoDaubSelector, int numCards, int costPerCard) {
    return created(new AutoDaubPopUp(), [&](AutoDaubPopUp* popUp) {
        return popUp->initWithInfo(target, playSelector, autoDaubSelector, numCards, costPerCard);
    });
}

bool AutoDaubPopUp::initWithInfo(engine::Object* target, engine::CallFuncNHandler playSelector,
                                 engine::CallFuncNHandler autoDaubSelector, int numCards, int costPerCard) {
    const float s = PositionUtils::getResolutionScale();
    if (!PopUpLayer::initWithInfo(this, engine::Rect(50, 50, 360 * s, 180 * s), nullptr, "Auto Daub?", 0, nullptr,
                                  Size(0, 0), false, 25, true))
        return false;
    target_ = target;
    playSelector_ = playSelector;
    autoDaubSelector_ = autoDaubSelector;
    numCards_ = numCards;
    costPerCard_ = costPerCard;
    // Starts at the upper limit, which leaves one card to daub by hand: 4 cards bought give 3. The
    // range 1 to numCards - 1 needs at least two cards to hold any value.
    numAutoDaubCards_ = numCards - 1;

    engine::Layer* layer = getButtonLayer();
    if (engine::BitmapLabel* prompt = engine::BitmapLabel::create(
            "Choose number of cards to auto daub", assets::kGrobold21PinkFont, 0, engine::TextAlignment::Center)) {
        prompt->setPosition(Point(0, 55 * s));
        prompt->setScale(0.8f);
        layer->addChild(prompt);
    }

    char text[kTextSize];
    // The title shows the total and not the price per card: 3 cards at 5 each give "Auto Daub for
    // 15".
    buttonText(text, costPerCard_ * numAutoDaubCards_);
    PinkButton* autoDaub = PinkButton::create(text, 16 * s, Size(180 * s, 44 * s), this,
                                              engine::handler(&AutoDaubPopUp::autoDaubButtonPressed));
    GreyButton* play = GreyButton::create("Just Play", 16 * s, Size(120 * s, 44 * s), this,
                                          engine::handler(&AutoDaubPopUp::playButtonPressed));
    // The pop-up is useless without its answers, so a missing button fails the set-up, while the
    // prompt above and the ruby below are decoration and are left out if they cannot be made.
    if (!autoDaub || !play) return false;
    autoDaub->setPosition(Point(63 * s, -50 * s));
    layer->addChild(autoDaub, 0, kAutoDaubButtonTag);
    play->setPosition(Point(-94 * s, -50 * s));
    layer->addChild(play);
    if (engine::Sprite* ruby = engine::Sprite::createWithSpriteFrameName("ruby.png")) {
        ruby->setPosition(Point(151 * s, -52 * s));
        ruby->setScale(0.7f);
        ruby->setRotation(10);
        layer->addChild(ruby);
    }

    Button* plus = Button::create("button_plus.png", this, engine::handler(&AutoDaubPopUp::incrementAutoDaub), 1, false,
                                  false, false, false, false, false, 1.15f, 0.5f);
    Button* minus = Button::create("button_minus.png", this, engine::handler(&AutoDaubPopUp::decrementAutoDaub), 1,
                                   false, false, false, false, false, false, 1.15f, 0.5f);
    if (!plus || !minus) return false;
    plus->setPosition(Point(90 * s, 10 * s));
    layer->addChild(plus);
    minus->setPosition(Point(-90 * s, 10 * s));
    layer->addChild(minus);

    countText(text, numAutoDaubCards_, numCards_);
    LabelWithStroke* count = LabelWithStroke::create(engine::Color3B::BLACK, Point(0, 10 * s), 2 * s,
                                                     engine::Color3B::WHITE, text, assets::kGroboldFont, 20 * s);
    engine::Label* note = engine::Label::create("max. auto card reached", assets::kGroboldFont, 13 * s);
    if (!count || !note) return false;
    layer->addChild(count, 0, kCountTag);
    note->setColor(engine::Color3B(224, 33, 114));
    // Built transparent and kept in the layer, so reaching for a card beyond the limit only has to
    // fade it in. The choice starts at the limit, yet the note stays hidden until plus is pressed
    // there.
    note->setOpacity(0);
    note->setPosition(Point(0, -15 * s));
    layer->addChild(note, 0, kLimitNoteTag);
    return true;
}

void AutoDaubPopUp::incrementAutoDaub(engine::Object*) {
    if (numAutoDaubCards_ < numCards_ - 1) {
        ++numAutoDaubCards_;
        updateNumCards();
        return;
    }
    numAutoDaubCards_ = numCards_ - 1;
    if (engine::Node* note = getButtonLayer()->getChildByTag(kLimitNoteTag)) {
        // A fade-out from a quick minus press may still be running; two fades on one node would
        // fight over its opacity.
        note->stopAllActions();
        note->runAction(engine::FadeIn::create(0.1f));
    }
}

void AutoDaubPopUp::decrementAutoDaub(engine::Object*) {
    if (numAutoDaubCards_ <= 1) {
        numAutoDaubCards_ = 1;
        return;
    }
    // Tested before the decrement, because afterwards the number no longer equals the limit. With
    // 4 cards, going from 3 to 2 hides the note; going from 2 to 1 has nothing to hide. The
    // opacity test skips a note that has not been shown.
    if (numAutoDaubCards_ == numCards_ - 1) {
        auto* note = dynamic_cast<engine::Label*>(getButtonLayer()->getChildByTag(kLimitNoteTag));
        if (note && note->getOpacity() > 0) {
            note->stopAllActions();
            note->runAction(engine::FadeOut::create(0.1f));
        }
    }
    --numAutoDaubCards_;
    updateNumCards();
}

void AutoDaubPopUp::updateNumCards() {
    char text[kTextSize];
    if (auto* count = dynamic_cast<LabelWithStroke*>(getButtonLayer()->getChildByTag(kCountTag))) {
        countText(text, numAutoDaubCards_, numCards_);
        count->setLabelString(text);
    }
    if (auto* button = dynamic_cast<PinkButton*>(getButtonLayer()->getChildByTag(kAutoDaubButtonTag))) {
        buttonText(text, costPerCard_ * numAutoDaubCards_);
        // Both states get the new text, so the old price does not return while the button is held
        // down.
        button->setTitleForState(text, engine::ControlState::Normal);
        button->setTitleForState(text, engine::ControlState::Highlighted);
        button->setTitleLabel(text);
    }
}

void AutoDaubPopUp::answer(engine::CallFuncNHandler selector) {
    if (!target_ || !selector) return;
    // The owner may close the pop-up inside its selector, which could release the last reference;
    // the guard keeps this object alive until the call returns. The target itself is not retained
    // and must still exist here.
    engine::KeepAlive guard(this);
    (target_->*selector)(this);
}

void AutoDaubPopUp::autoDaubButtonPressed(engine::Object*, unsigned) { answer(autoDaubSelector_); }

void AutoDaubPopUp::playButtonPressed(engine::Object*, unsigned) { answer(playSelector_); }

// The pop-up is passed to the base as its own delegate, so a press reported that way ends here;
// both answers use their own handlers instead.
void AutoDaubPopUp::buttonPressed(PopUpLayer*) {}
