/*
 * Makes the data changes at once during set-up and lets the show follow as timed actions on the
 * pop-up. The set-up steps communicate through members: the jackpot amount, the collectible found
 * and the rewards it triggers are stored first, and the delayed callbacks read them later.
 * Triggered rewards reach the owner in two forms, first as one claim with narrow integer fields,
 * then as separate amounts for display once their page has been opened. The show ends by making
 * the close button visible, whichever path it took.
 */
#include "BingoGame/BetMoreJackpotPopUp.h"

#include <cstdint>
#include <limits>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/CollectionManager.h"
#include "BingoGame/CollectionReward.h"
#include "BingoGame/CollectionRewardsPopUp.h"
#include "BingoGame/Reward.h"
#include "BingoGame/RewardsPopUp.h"
#include "Data/GameConfigs.h"
#include "Data/RoomsData.h"
#include "Lobby/DailyChallengeInfo.h"
#include "Platform/android/EventLogging.h"
#include "UI/AnimationHelper.h"
#include "UI/Button.h"
#include "engine/Actions.h"
#include "engine/Array.h"
#include "engine/BitmapLabel.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Values.h"

using engine::Point;

namespace {

const engine::Color3B kLightColour(255, 251, 228);
// Sizes the per-kind array and bounds the loop that copies it into the claim, so it must not
// exceed the length of the claim's numBoosts.
constexpr int kBoostKinds = 8;  // the kinds a claim carries, 0 to 7

// A label that cannot be created is skipped; the callers ignore the result, so a missing text does
// not stop the pop-up.
engine::BitmapLabel* addLabel(engine::Node* parent, const char* text, const char* font, engine::TextAlignment align,
                              const Point& position, float scale) {
    engine::BitmapLabel* label = engine::BitmapLabel::create(text, font, 0, align);
    if (!label) return nullptr;
    label->setPosition(position);
    label->setScale(scale);
    parent->addChild(label);
    return label;
}

// The target types are narrower than the 64-bit sums, and a plain cast would wrap: 40000 as
// int16_t would turn into -25536, while this gives 32767. Values in range pass unchanged.
template <class T>
T clampTo(int64_t value) {
    if (value > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
    if (value < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
    return static_cast<T>(value);
}

// The sums of a list of collection rewards: the currencies, the boosts of the kinds a claim
// carries, and every boost listed.
struct RewardSums {
    // The totals are 64 bits wide so that adding up many rewards cannot overflow before clampTo
    // narrows the result.
    int64_t coins = 0;
    int64_t diamonds = 0;
    int64_t rubies = 0;
    int64_t boostsByKind[kBoostKinds] = {};
    int64_t boostsCounted = 0;
    int64_t boostsListed = 0;
};

// A null list gives all zeros, and objects of another type are skipped, so callers need no checks
// of their own.
RewardSums sumRewards(engine::Array* rewards) {
    RewardSums sums;
    if (!rewards) return sums;
    for (engine::Object* object : *rewards) {
        auto* reward = dynamic_cast<CollectionReward*>(object);
        if (!reward) continue;
        sums.coins += reward->getNumCoins();
        sums.diamonds += reward->getNumDiamonds();
        sums.rubies += reward->getNumRuby();
        // The currencies are already added at this point, so a reward without a boost list still
        // counts for them.
        engine::Array* boosts = reward->getBoosts();
        if (!boosts) continue;
        for (engine::Object* boost : *boosts) {
            auto* kind = dynamic_cast<engine::Integer*>(boost);
            if (!kind) continue;
            // Counted before the range check, so kinds outside 0 to 7 show up here only. Boosts of
            // kinds 2, 2 and 9 give boostsByKind[2] = 2, boostsCounted = 2 and boostsListed = 3.
            ++sums.boostsListed;
            if (kind->getValue() >= 0 && kind->getValue() < kBoostKinds) {
                ++sums.boostsByKind[kind->getValue()];
                ++sums.boostsCounted;
            }
        }
    }
    return sums;
}

}  // namespace

BetMoreJackpotPopUp::BetMoreJackpotPopUp() : common2Sheet_(assets::kCommon2Sheet), hudSheet_(assets::kHudSheet) {}

// Drops the children while the sprite sheet members still exist. Members are destroyed after this
// body and the base class later still, so leaving the children to the base would let them outlive
// the sheets' holders.
BetMoreJackpotPopUp::~BetMoreJackpotPopUp() { removeAllChildrenWithCleanup(true); }

BetMoreJackpotPopUp* BetMoreJackpotPopUp::create(RewardsPopUpDelegate* delegate, int roomId) {
    if (roomId <= 0) return nullptr;
    return created(new BetMoreJackpotPopUp(),
                   [&](BetMoreJackpotPopUp* popUp) { return popUp->initWithInfo(delegate, roomId); });
}

bool BetMoreJackpotPopUp::initWithInfo(RewardsPopUpDelegate* delegate, int roomId) {
    const float s = PositionUtils::getResolutionScale();
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(0, 0, 230 * s, 140 * s), assets::kTransparentContainerPicture,
                                  10, nullptr, nullptr, nullptr, 0.8f, nullptr, nullptr, engine::Size(0, 0), false,
                                  false, 0, true))
        return false;
    roomId_ = roomId;
    // The owner is held twice: the base class knows it as the pop-up's delegate, and this member
    // keeps the wider type that can take claims and reports.
    rewardsDelegate_ = delegate;
    GameManager::getInstance()->playEffect("Audio/Effects/jackpot", false);
    // The order of these calls matters. showRewardsBox hides the close button that showReveal
    // schedules to appear again, and addSuperRare fills newCollectibles_ and triggeredRewards_,
    // from which showReveal chooses its sequence. All of them need roomId_ or the owner set above.
    showMessage();
    showRewardsBox();
    addSuperRare();
    showReveal();
    return true;
}

void BetMoreJackpotPopUp::showMessage() {
    const float s = PositionUtils::getResolutionScale();
    engine::Layer* layer = getButtonLayer();
    if (engine::Node* wheel = AnimationHelper::createSpinLightWheel(9, kLightColour, 1.5f, 0, 2, Point(-5 * s, 130 * s),
                                                                    nullptr, nullptr, 0))
        layer->addChild(wheel);
    if (engine::Sprite* jackpot = engine::Sprite::createWithSpriteFrameName("jackpot.png")) {
        jackpot->setPosition(Point(0, 136 * s));
        jackpot->setScale(1.6f);
        layer->addChild(jackpot);
    }
}

void BetMoreJackpotPopUp::showRewardsBox() {
    const float s = PositionUtils::getResolutionScale();
    engine::Layer* layer = getButtonLayer();
    addLabel(layer, "You've just Bingo on\nall 8 LEGEND cards!", assets::kGrobold21PinkFont,
             engine::TextAlignment::Center, Point(0, 40 * s), 0.8f);
    addLabel(layer, "Rewards", assets::kGrobold13WhiteOutlineFont, engine::TextAlignment::Left, Point(-73 * s, 0),
             1.3f);

    // The product is formed in 64 bits and then clamped: 500 times a card cost of 10 gives 5000,
    // while 100000 times 50000 would exceed an int and becomes 2147483647. For an unknown room the
    // amount keeps its initial 0, which is still logged and reported.
    if (RoomData* room = RoomsData::getRoomData(roomId_))
        jackpotAmount_ = clampTo<int>(int64_t(GameConfigs::getInstance()->getLegendJackpot()) * room->getOneCardCost());
    EventLogging::logCurrencyEvent(EventLogging::Currency_RubyRewarded, jackpotAmount_, "card_jackpot");

    if (Reward* ruby = Reward::createReward(kRewardTypeRuby, jackpotAmount_, kRewardDisplayRight, false)) {
        ruby->setPosition(Point(-75 * s, -35 * s));
        ruby->setScale(0.8f);
        layer->addChild(ruby);
    }
    addLabel(layer, "+", assets::kGrobold13WhiteOutlineFont, engine::TextAlignment::Left, Point(-2 * s, -35 * s), 1.3f);
    if (Reward* collectible = Reward::createReward(kRewardTypeCollectible, 0, kRewardDisplayBelow, false)) {
        collectible->setPosition(Point(30 * s, -28 * s));
        collectible->setScale(0.8f);
        layer->addChild(collectible);
    }
    addLabel(layer, "Super\nRare", assets::kGrobold13WhiteOutlineFont, engine::TextAlignment::Left,
             Point(55 * s, -35 * s), 1.1f);
    addLabel(layer, "x1", assets::kGrobold13WhiteOutlineFont, engine::TextAlignment::Left, Point(90 * s, -35 * s),
             1.36f);

    // Hidden rather than removed, because showCloseButton brings this same button back at the end
    // of the show.
    if (Button* close = getCloseButton()) {
        close->setPosition(Point(135 * s, 209 * s));
        close->setVisible(false);
    }
    // The delay also puts the report after create has returned, so the owner already holds the
    // pop-up when it hears of the rubies.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f),
        engine::CallFunc::create(this, engine::handler(&BetMoreJackpotPopUp::reportJackpot)), nullptr));
}

void BetMoreJackpotPopUp::reportJackpot() {
    if (rewardsDelegate_) rewardsDelegate_->eventRewardsClaimed(kRewardTypeRuby, jackpotAmount_);
}

void BetMoreJackpotPopUp::addSuperRare() {
    CollectionManager* collections = CollectionManager::getInstance();
    const short found = collections->getNewSuperRare(roomId_);
    // A room with no Super Rare left has nothing to find: sending its "none" would record a find.
    if (found == CollectionManager::kNone) return;

    // Assigned only when something was found: a null newCollectibles_ is how showReveal recognises
    // that there is nothing to reveal.
    newCollectibles_ = engine::Array::create();
    newCollectibles_->addObject(engine::Integer::create(found));
    collections->addCollections(roomId_, newCollectibles_.get(), this,
                                engine::handler(&BetMoreJackpotPopUp::collectionsAdded));
    triggeredRewards_ = collections->getRewardsTriggered(newCollectibles_.get(), roomId_);

    // The claim is made during set-up, so it does not depend on the animations running to their
    // end. The later steps only show and report the same rewards; claiming there as well would pay
    // them twice.
    if (triggeredRewards_ && triggeredRewards_->count() > 0 && rewardsDelegate_) {
        const RewardSums sums = sumRewards(triggeredRewards_.get());
        BingoGameNetwork::_GameResult claim;
        claim.numCoins = clampTo<int16_t>(sums.coins);
        claim.numDiamonds = clampTo<int16_t>(sums.diamonds);
        claim.numRuby = clampTo<int16_t>(sums.rubies);
        // The claim carries a count per kind, not a list: boosts of kinds 2, 2 and 5 give
        // numBoosts[2] = 2 and numBoosts[5] = 1. Each count is limited to 127.
        for (int kind = 0; kind < kBoostKinds; ++kind) claim.numBoosts[kind] = clampTo<int8_t>(sums.boostsByKind[kind]);
        rewardsDelegate_->claimGameReward(claim);
        EventLogging::logCurrencyEvent(EventLogging::Currency_CoinRewarded, clampTo<int>(sums.coins), "collectible");
        EventLogging::logCurrencyEvent(EventLogging::Currency_DiamondRewarded, clampTo<int>(sums.diamonds),
                                       "collectible");
        EventLogging::logCurrencyEvent(EventLogging::Currency_RubyRewarded, clampTo<int>(sums.rubies), "collectible");
        EventLogging::logCurrencyEvent(EventLogging::Currency_BoostRewarded, clampTo<int>(sums.boostsCounted),
                                       "collectible");
    }
    // Counts the find itself, so it runs with or without triggered rewards or an owner; only the
    // early return above skips it.
    DailyChallengeTask::addTaskToBatch(DailyChallengeTask::GetCollectibles, 1);
}

// Answer to addCollections. The data is a pointer to a bool, and null counts as not applied. The
// login bonus changes only after an applied addition that triggered rewards.
void BetMoreJackpotPopUp::collectionsAdded(engine::Node*, void* data) {
    const bool applied = data && *static_cast<bool*>(data);
    if (applied && triggeredRewards_) CollectionManager::getInstance()->updateCollectibleLoginBonus(triggeredRewards_);
}

void BetMoreJackpotPopUp::showReveal() {
    const float s = PositionUtils::getResolutionScale();
    engine::Layer* layer = getButtonLayer();
    if (!newCollectibles_) {
        // Nothing to reveal: the close button follows the jackpot's report.
        runAction(engine::Sequence::create(
            engine::DelayTime::create(0.5f),
            engine::CallFunc::create(this, engine::handler(&BetMoreJackpotPopUp::showCloseButton)), nullptr));
        return;
    }
    // The returned duration is the clock for the rest of the show: it goes to the light wheel and
    // sets the delays of the sequences below.
    revealTime_ = CollectionManager::getInstance()->showCollectibles(layer, newCollectibles_.get(), 1.5f, this, nullptr,
                                                                     roomId_, false, Point(0, 50 * s));
    if (engine::Node* wheel = AnimationHelper::createSpinLightWheel(9, kLightColour, 1.3f, 1.5f, 1, Point(0, 50 * s),
                                                                    nullptr, nullptr, revealTime_))
        layer->addChild(wheel, 10);
    // With a reveal of 4 seconds, the rewards page opens at 5 s, and the report and the close
    // button follow at 5.5 s. Without rewards the close button appears at 4 s. The report comes
    // before the button so that the owner has every amount before the player can close the pop-up
    // with it.
    if (triggeredRewards_ && triggeredRewards_->count() > 0) {
        runAction(engine::Sequence::create(
            engine::DelayTime::create(revealTime_ + 1),
            engine::CallFunc::create(this, engine::handler(&BetMoreJackpotPopUp::showCollectionRewards)),
            engine::DelayTime::create(0.5f),
            engine::CallFunc::create(this, engine::handler(&BetMoreJackpotPopUp::reportCollectionRewards)),
            engine::CallFunc::create(this, engine::handler(&BetMoreJackpotPopUp::showCloseButton)), nullptr));
    } else {
        runAction(engine::Sequence::create(
            engine::DelayTime::create(revealTime_),
            engine::CallFunc::create(this, engine::handler(&BetMoreJackpotPopUp::showCloseButton)), nullptr));
    }
}

// If the page cannot be created the sequence simply goes on, so the report and the close button do
// not depend on it.
void BetMoreJackpotPopUp::showCollectionRewards() {
    if (CollectionRewardsPopUp* popUp =
            CollectionRewardsPopUp::create(this, triggeredRewards_.get(), roomId_, false, false))
        popUp->show(this, kPopUpPriorityNormal);
}

// Adds the rewards up afresh from triggeredRewards_, which is unchanged since the claim. Each type
// is reported even when its sum is 0, and the boost figure includes the kinds that a claim cannot
// carry.
void BetMoreJackpotPopUp::reportCollectionRewards() {
    if (!rewardsDelegate_) return;
    const RewardSums sums = sumRewards(triggeredRewards_.get());
    rewardsDelegate_->eventRewardsClaimed(kRewardTypeCoin, clampTo<int>(sums.coins));
    rewardsDelegate_->eventRewardsClaimed(kRewardTypeDiamond, clampTo<int>(sums.diamonds));
    rewardsDelegate_->eventRewardsClaimed(kRewardTypeRuby, clampTo<int>(sums.rubies));
    rewardsDelegate_->eventRewardsClaimed(kRewardTypeBoost, clampTo<int>(sums.boostsListed));
}

// Every sequence in showReveal ends here. A new path there has to do the same, or the close button
// stays hidden.
void BetMoreJackpotPopUp::showCloseButton() {
    if (Button* close = getCloseButton()) close->setVisible(true);
}
