// The waiting room's card purchase: the tap on a card choice, the limit, price and not-enough
// dialogs (with the rewarded-video offer), the auto-daub offer, the purchase sent and paid for,
// the purchase display, the shops, the pop-ups' answers and the rewarded video's reward.
#include <cstdio>

#include "App/AssetPaths.h"
#include "BingoGame/WaitingRoomScene.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include "App/AppLog.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "Data/LevelsData.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Network/BingoGameRoom.h"
#include "Platform/android/EventLogging.h"
#include "UI/AnimationHelper.h"
#include "UI/DialogBox.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"
#include "UI/StatsBar.h"

#include "BingoGame/AutoDaubPopUp.h"
#include "BingoGame/Reward.h"

#include "Lobby/LobbyScene.h"
#include "Lobby/TutorialManager.h"

#include "Shop/AdManager.h"
#include "Shop/PurchasePopUp.h"

namespace {

using BingoGameNetwork::BingoGameRoom;

// One name is used for the ad availability check, the reward lookup, the showing of the video and
// the logged events, so that they all refer to the same placement.
constexpr const char* kPlacement = "OutOfDiamond";
// The tag lets restorePurchase find and remove the check mark without keeping a pointer to it.
constexpr int kCheckMarkTag = 11;  // on the bought card choice
constexpr int kRewardLabelZ = 3;
const engine::Color3B kWhite(255, 255, 255);

RoomData* roomOf(int roomNum) { return RoomsData::getRoomDataByRoomNum(roomNum); }

}  // namespace

// The test is for exactly this state: before it the player is not in the room yet, and after it a
// purchase is under way or done. buyCards relies on it to ignore taps at either time.
bool WaitingRoomScene::canBuyCard() { return BingoGameRoom::getInstance()->getState() == BingoGameRoom::kGameInRoom; }

bool WaitingRoomScene::boughtCard() { return BingoGameRoom::getInstance()->getState() > BingoGameRoom::kGameInRoom; }

// --- The tap on a card choice

void WaitingRoomScene::buyCards(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    // In the tutorial the tap is only acted out: no limit or price is checked, no request is sent
    // and no currency is taken. The menu item's grandparent is the card-choice node, with the menu
    // in between.
    if (TutorialManager::getInstance()->getInTutorial()) {
        GameManager::getInstance()->playEffect("Audio/Effects/purchase", false);
        engine::Node* choice = item->getParent() ? item->getParent()->getParent() : nullptr;
        engine::Node* board = getChildByTag(kBoardTag);
        if (board && choice) {
            if (engine::Sprite* check = engine::Sprite::createWithSpriteFrameName("check.png")) {
                check->setPosition(choice->getPosition());
                board->addChild(check, 1);
            }
        }
        doInGameTutorial();
        return;
    }
    if (!canBuyCard()) return;
    const int cards = item->getTag();
    // The limit is tested before the price, so a player who lacks both the level and the diamonds
    // is told about the level and is not sent to the shop for cards that could not be bought.
    if (cards > User::getCurrentUser()->getCardLimit()) {
        showUnlockMoreCard();
        return;
    }
    RoomData* room = roomOf(roomNum_);
    if (!room) {
        AppLog::error("WaitingRoomScene: room %d has no record; no purchase", roomNum_);
        return;
    }
    // Widening the first factor makes the whole product 64-bit, so it cannot wrap around to a
    // small number that would pass the test. A cost of 5 with multiplier 2 and 4 cards is 40: a
    // balance of 40 is enough, 39 opens the dialog.
    const int64_t price = static_cast<int64_t>(room->getOneCardCost()) * betMultiplier_ * cards;
    if (User::getCurrentUser()->getDiamonds() < price) {
        showNotEnoughDiamonds();
        return;
    }
    // The offer is created for every purchase, even when it is not shown, because it carries the
    // number of cards to playWithoutAutoDaub. It is created before the display changes, so a
    // failure here leaves the card choices as they were.
    AutoDaubPopUp* offer = AutoDaubPopUp::create(this, engine::handler(&WaitingRoomScene::playWithoutAutoDaub),
                                                 engine::handler(&WaitingRoomScene::playWithAutoDaub), cards,
                                                 room->getAutoDaubCost(betMultiplier_));
    if (!offer) return;
    if (cards >= 3) offer->show(this, PopUpLayer::kPopUpPriorityNormal);

    // The purchase display, at once (with the auto-daub offer still open for 3 cards or more).
    GameManager::getInstance()->playEffect("Audio/Effects/purchase", false);
    // The shaking has to end before the chosen card is moved and the others are hidden;
    // restorePurchase starts it again.
    stopShakingCards();
    // Zero means no choice has been moved. It is reset first so that, if no child matches,
    // restorePurchase does not apply a position left from an earlier purchase.
    boughtChoice_ = 0;
    if (buyCardContainer_ && buyCardContainer_->getChildren()) {
        engine::Node* match = nullptr;
        for (engine::Object* o : *buyCardContainer_->getChildren()) {
            auto* choice = dynamic_cast<engine::Node*>(o);
            if (!choice) continue;
            // The tag of a choice is its number of cards, so the tapped number picks out the one
            // that stays visible.
            if (choice->getTag() == cards)
                match = choice;
            else
                choice->setVisible(false);
        }
        if (match) {
            boughtChoice_ = cards;
            // The position is saved before the move starts, since restorePurchase has nothing else
            // to tell it where the choice stood.
            boughtChoicePosition_ = match->getPosition();
            if (engine::Sprite* check = engine::Sprite::createWithSpriteFrameName("check.png")) {
                check->setScale(0.6f);
                match->addChild(check, 1, kCheckMarkTag);
            }
            match->runAction(
                engine::MoveTo::create(0.2f, engine::Point(PositionUtils::scaled(-80), PositionUtils::scaled(-90))));
        }
    }
    if (numCardBoughtLabel_) {
        char text[50];
        std::snprintf(text, sizeof text, "You bought %d card%s", cards, cards > 1 ? "s" : "");
        numCardBoughtLabel_->setString(text);
        LabelWithStroke::addStroke(numCardBoughtLabel_, PositionUtils::scaled(1), kWhite);
        numCardBoughtLabel_->setVisible(true);
        // The label starts fully transparent so that it does not flash at full strength before the
        // fade-in begins.
        numCardBoughtLabel_->setOpacity(0);
        numCardBoughtLabel_->runAction(engine::FadeIn::create(0.2f));
    }
    char label[32];
    std::snprintf(label, sizeof label, "betMultiplier_%d", betMultiplier_);
    EventLogging::logEvent(EventLogging::Gameplay_StartGame, label, cards);

    // One or two cards go straight through the answer the offer would have given. This must come
    // after the display above: if the request cannot be sent, restorePurchase runs inside this
    // call, and a display drawn later would hide the choices again.
    if (cards < 3) playWithoutAutoDaub(offer);
}

void WaitingRoomScene::playWithoutAutoDaub(engine::Node* popUp) {
    auto* offer = dynamic_cast<AutoDaubPopUp*>(popUp);
    if (!offer) return;
    doBuyCardWithAutoDaub(offer->getNumCards(), 0);
    // For one or two cards the offer was never added to the scene and has no parent, so there is
    // nothing to close.
    if (offer->getParent()) offer->close();
}

void WaitingRoomScene::playWithAutoDaub(engine::Node* popUp) {
    auto* offer = dynamic_cast<AutoDaubPopUp*>(popUp);
    if (!offer) return;
    const int cards = offer->getNumCards(), autoDaub = offer->getNumAutoDaubCards();
    RoomData* room = roomOf(roomNum_);
    // The price is per auto-daub card, and that number is read from the offer separately from the
    // number of cards. At 4 rubies each, 2 auto-daub cards need 8.
    const int64_t rubies = static_cast<int64_t>(room ? room->getAutoDaubCost(betMultiplier_) : 0) * autoDaub;
    if (User::getCurrentUser()->getRuby() < rubies) {
        showNotEnoughRuby();
        // Nothing has been sent or taken at this point, so the player can still choose to play
        // without auto-daub.
        return;  // the offer stays open
    }
    doBuyCardWithAutoDaub(cards, autoDaub);
    if (offer->getParent()) offer->close();
}

void WaitingRoomScene::doBuyCardWithAutoDaub(int cards, int autoDaubCards) {
    // The currency is taken only for a request that went out; otherwise no reply will come, so
    // the choices come back at once.
    if (!BingoGameRoom::getInstance()->buyCard(cards, autoDaubCards, betMultiplier_)) {
        AppLog::warning("WaitingRoomScene: the purchase of %d card(s) was not sent; nothing taken", cards);
        // When nothing is recorded as taken, this call gives no currency back and only puts the
        // display right.
        restorePurchase();
        return;
    }
    numAutoDaubCards_ = autoDaubCards;
    decrementCardCost(cards, autoDaubCards, betMultiplier_);
}

// The caller must have sent the request already, because nothing is checked here. With a one-card
// cost of 5, multiplier 2 and 3 cards, 30 diamonds are taken. Without a room record there is no
// price, and nothing is taken or recorded.
void WaitingRoomScene::decrementCardCost(int cards, int autoDaubCards, int bet) {
    RoomData* room = roomOf(roomNum_);
    if (!room) return;
    User* user = User::getCurrentUser();
    const int price = room->getOneCardCost() * bet * cards;
    user->incrementDiamonds(-price);
    // The taken amounts are recorded beside each deduction so that a refusal can return these
    // figures without working the price out again.
    takenDiamonds_ += price;
    EventLogging::logCurrencyEvent(EventLogging::Currency_DiamondConsumedTotal, price, "buycard");
    if (autoDaubCards > 0) {
        const int rubies = autoDaubCards * room->getAutoDaubCost(bet);
        user->incrementRuby(-rubies);
        takenRubies_ += rubies;
        EventLogging::logCurrencyEvent(EventLogging::Currency_RubyConsumedTotal, rubies, "autodaub");
    }
    // Saving once after both deductions puts diamonds and rubies into the same write; the bars are
    // refreshed afterwards from the stored amounts.
    user->saveFile();
    if (diamondBar_) diamondBar_->updateFromDB();
    if (rubyBar_) rubyBar_->updateFromDB();
}

// Serves both a refusal by the server and a request that never went out. The currency part and the
// display part are independent, so either may find nothing to do.
void WaitingRoomScene::restorePurchase() {
    if (takenDiamonds_ != 0 || takenRubies_ != 0) {
        AppLog::info("WaitingRoomScene: purchase refused; %d diamond(s) and %d ruby(s) given back", takenDiamonds_,
                     takenRubies_);
        User* user = User::getCurrentUser();
        user->incrementDiamonds(takenDiamonds_);
        user->incrementRuby(takenRubies_);
        user->saveFile();
        // Clearing the records makes the refund happen once: a second call finds zeros and only
        // resets the display.
        takenDiamonds_ = 0;
        takenRubies_ = 0;
        if (diamondBar_) diamondBar_->updateFromDB();
        if (rubyBar_) rubyBar_->updateFromDB();
    }
    // The card choices again, for the next round.
    if (buyCardContainer_ && buyCardContainer_->getChildren()) {
        for (engine::Object* o : *buyCardContainer_->getChildren()) {
            auto* choice = dynamic_cast<engine::Node*>(o);
            if (!choice) continue;
            choice->setVisible(true);
            // The test for 0 keeps a child that happens to be tagged 0 from being treated as the
            // moved choice when none was moved.
            if (choice->getTag() == boughtChoice_ && boughtChoice_ != 0) {
                // A refusal can arrive within the 0.2 s of the move. If the move were still
                // running, it would overwrite the restored position on its next step.
                choice->stopAllActions();
                choice->setPosition(boughtChoicePosition_);
                if (engine::Node* check = choice->getChildByTag(kCheckMarkTag)) check->removeFromParentAndCleanup(true);
            }
        }
    }
    boughtChoice_ = 0;
    if (numCardBoughtLabel_) {
        // The fade-in may still be running, so it is stopped before the label is hidden.
        numCardBoughtLabel_->stopAllActions();
        numCardBoughtLabel_->setVisible(false);
    }
    shakeCards();
}

// --- The dialogs

void WaitingRoomScene::showUnlockMoreCard() {
    const int limit = User::getCurrentUser()->getCardLimit();
    int level = 0;
    // Levels are searched upwards and the search ends at the first one with a higher limit. With a
    // limit of 2 and level limits of 1, 2, 2 and 4, the answer is level 4. Levels without data are
    // passed over.
    for (int l = 1; l <= LevelsData::getNumLevels() && level == 0; ++l)
        if (LevelData* data = LevelsData::getLevelData(l); data && data->getCardLimit() > limit) level = l;
    char text[64];
    // The level stays 0 when no level raises the limit, and the text then promises no particular
    // one.
    if (level > 0)
        std::snprintf(text, sizeof text, "Unlock more cards\nin level %d", level);
    else
        std::snprintf(text, sizeof text, "Unlock more cards\nas you progress");
    if (DialogBox* dialog = DialogBox::create(text, "ok", this, 0)) {
        dialog->setTag(kUnlockCardsTag);
        dialog->show(this, PopUpLayer::kPopUpPriorityNormal);
    }
}

void WaitingRoomScene::showNotEnoughDiamonds() {
    AdManager* ads = AdManager::getInstance();
    DialogBox* dialog = nullptr;
    // A player who is not eligible or has reached the frequency limit skips the whole video
    // branch, so no video event is logged for them. Inside it, a video that is not ready and a
    // reward below 1 are logged alike.
    if (ads->isEligibleForAd() && !ads->isRewardVideoFrequencyLimitExceeded()) {
        if (ads->isRewardVideoLoaded() && ads->canShowRewardVideo(kPlacement)) {
            const int amount = ads->getAdRewardForAdPlacement(kPlacement).amount;
            if (amount >= 1) {
                char earn[32];
                std::snprintf(earn, sizeof earn, "Earn %d    ", amount);
                dialog =
                    DialogBox::createWith2Button("Not enough diamonds!\n ", "Get Diamonds", earn, this, 0.9f, true);
                if (dialog && dialog->getButton2()) {
                    if (engine::Sprite* sign = engine::Sprite::createWithSpriteFrameName("videoBonus.png")) {
                        sign->setPosition(engine::Point(80, 62));
                        sign->setScale(0.9f);
                        dialog->getButton2()->addChild(sign);
                    }
                    if (Reward* diamond = Reward::createReward(kRewardTypeDiamond, 0, 1, false)) {
                        diamond->setPosition(engine::Point(95, 24));
                        diamond->setScale(0.5f);
                        dialog->getButton2()->addChild(diamond);
                    }
                }
                EventLogging::logEvent(EventLogging::VideoAd_Prompt, kPlacement, 0);
            } else {
                EventLogging::logEvent(EventLogging::VideoAd_NoDiamondVideoNotLoad, kPlacement, 0);
            }
        } else {
            EventLogging::logEvent(EventLogging::VideoAd_NoDiamondVideoNotLoad, kPlacement, 0);
        }
    }
    // Every path without a video offer ends here, as does a failed creation of the two-button
    // dialog, so the player can still reach the shop.
    if (!dialog) dialog = DialogBox::create("Not enough\ndiamonds!", "Get Diamonds", this, 0.9f);
    if (!dialog) return;
    // Both forms of the dialog share this tag. The first button leads to the diamond tab through
    // buttonPressed, and the second, present only with the video offer, is answered in
    // button2Pressed.
    dialog->setTag(kNotEnoughDiamondsTag);
    dialog->show(this, PopUpLayer::kPopUpPriorityNormal);
}

void WaitingRoomScene::showNotEnoughRuby() {
    if (DialogBox* dialog = DialogBox::create("Not enough\nrubys!", "Get Ruby", this, 0.9f)) {
        dialog->setTag(kNotEnoughRubiesTag);
        dialog->show(this, PopUpLayer::kPopUpPriorityNormal);
    }
}

// --- The shops

void WaitingRoomScene::showBuyBoosts(engine::Object*) {
    // The tip points at the boost bar, so it has done its work once the boost shop is opened.
    hideBuyBoostTips();
    showPurchaseScreen(PurchasePopUp::kPurchaseTypeBoost);
}

void WaitingRoomScene::showBuyDiamonds(engine::Object*) { showPurchaseScreen(PurchasePopUp::kPurchaseTypeDiamond); }

void WaitingRoomScene::showBuyRuby(engine::Object*) { showPurchaseScreen(PurchasePopUp::kPurchaseTypeRuby); }

void WaitingRoomScene::showPurchaseScreen(int tab) {
    PurchasePopUp* shop = PurchasePopUp::create(this, tab);
    if (!shop) return;
    shop->setOrigin("waitingroom");
    // closeButtonPressed recognises the shop by this tag and refreshes the bars; without it they
    // would keep showing the amounts from before a purchase.
    shop->setTag(kShopTag);
    shop->show(this, PopUpLayer::kPopUpPriorityNormal);
}

// --- The pop-ups' answers

void WaitingRoomScene::buttonPressed(PopUpLayer* popUp) {
    if (!popUp) return;
    // The dialog is closed before its answer is carried out, so a shop opened below takes its
    // place.
    popUp->close();
    switch (popUp->getTag()) {
        case kNotEnoughDiamondsTag:
            showPurchaseScreen(PurchasePopUp::kPurchaseTypeDiamond);
            break;
        case kLeaveDialogTag:
            // The scene is marked as leaving before the exit animation starts, so the mark already
            // holds while the nodes fly out.
            isLeaving_ = true;
            animateRoomOut(LobbyScene::loadScene(true, roomNum_));
            break;
        case kNotEnoughRubiesTag:
            showPurchaseScreen(PurchasePopUp::kPurchaseTypeRuby);
            break;
        case kConnectionFailedTag:
            // After a failed connection the lobby replaces this scene directly, without the exit
            // animation that a confirmed leave plays.
            engine::Director::getInstance()->replaceScene(LobbyScene::loadScene(true, roomNum_));
            break;
        default:
            break;
    }
}

void WaitingRoomScene::button2Pressed(PopUpLayer* popUp) {
    if (!popUp) return;
    popUp->close();
    // On any other pop-up the second button does nothing beyond closing it, which is how the leave
    // dialog is declined.
    if (popUp->getTag() != kNotEnoughDiamondsTag) return;
    AdManager::getInstance()->showRewardVideo(kPlacement, nullptr);
    EventLogging::logEvent(EventLogging::VideoAd_ButtonClick, kPlacement, 0);
}

void WaitingRoomScene::closeButtonPressed(PopUpLayer* popUp) {
    if (!popUp) return;
    switch (popUp->getTag()) {
        case kShopTag:
            // The shop sells on several tabs, so all three bars are read again instead of working
            // out what was bought.
            if (diamondBar_) diamondBar_->updateFromDB();
            if (boostBar_) boostBar_->updateFromDB();
            if (rubyBar_) rubyBar_->updateFromDB();
            break;
        case kLeaveDialogTag:
            // The dialog's close runs once more.
            popUp->closeWithoutDelegate();
            break;
        case kBlackoutPatternTag:
            // From here on showWinningPattern may open the blackout pop-up again.
            blackoutPatternShown_ = false;
            break;
        default:
            break;
    }
}

// --- The rewarded video

void WaitingRoomScene::rewardVideoDidLoad(bool) {}

// No reaction is needed to loading results, because showNotEnoughDiamonds asks the ad manager
// whether a video is ready each time it runs.
void WaitingRoomScene::rewardVideoDidFailToLoad() {}

void WaitingRoomScene::rewardVideoDidShowSucceeded(const char*, bool, float amount, const char*, const char*) {
    // The fraction is cut off: 5.7 counts as 5, and 0.5 becomes 0 and shows nothing.
    const int diamonds = static_cast<int>(amount);
    if (diamonds <= 0) return;
    const engine::Size size = getContentSize();
    char text[32];
    std::snprintf(text, sizeof text, "+%d Diamond", diamonds);
    engine::BitmapLabel* label = engine::BitmapLabel::create(text, assets::kGrobold21PinkFont);
    if (!label) return;
    PositionUtils::setNodeRelativeToScreenResolution(label, 50, 50, size);
    label->setOpacity(0);
    addChild(label, kRewardLabelZ);
    // The text appears almost at once, then rises by 60 scaled units while fading out over 1.5 s,
    // and is removed by the last step.
    label->runAction(engine::Sequence::create(
        engine::FadeIn::create(0.005f),
        engine::Spawn::createWithTwoActions(engine::FadeOut::create(1.5f),
                                            engine::MoveBy::create(1.5f, engine::Point(0, PositionUtils::scaled(60)))),
        engine::CallFuncN::create(AnimationHelper::getInstance(),
                                  engine::handler(&AnimationHelper::removeSpriteCallback)),
        nullptr));
    if (!diamondBar_) return;
    // The last icon to arrive counts the bar up; the ad manager has had the player paid.
    videoRewardAmount_ += diamonds;
    // The bar's position is in its parent's space while the icons fly in this layer's space, so it
    // goes through world coordinates. A bar without a parent is used with its position as it
    // stands.
    const engine::Point target =
        diamondBar_->getParent()
            ? convertToNodeSpace(diamondBar_->getParent()->convertToWorldSpace(diamondBar_->getPosition()))
            : diamondBar_->getPosition();
    Reward::animateFlyToPos(this, kRewardTypeDiamond, label->getPosition(), target, false, kRewardLabelZ, 0.005f,
                            engine::CallFuncN::create(this, engine::handler(&WaitingRoomScene::videoRewardArrived)));
}

void WaitingRoomScene::videoRewardArrived(engine::Node*) {
    // The amount is a running sum and is cleared here. If rewards of 5 and 3 are pending when the
    // first icons land, the bar counts up by 8, and the second arrival finds 0 and adds nothing.
    if (diamondBar_ && videoRewardAmount_ > 0) diamondBar_->addValue(videoRewardAmount_, true);
    videoRewardAmount_ = 0;
}

void WaitingRoomScene::rewardVideoDidShowFailed(const char*, long, const char*, const char*) {
    // No delegate is passed, since the scene has no answer to give to this dialog's button.
    if (DialogBox* dialog = DialogBox::create("Error showing video\nPlease try again", "ok", nullptr, 0))
        dialog->show(this, PopUpLayer::kPopUpPriorityNormal);
}
