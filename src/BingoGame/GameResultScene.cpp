// The result screen: building (background, column, the reward claim and the round's totals),
// entering, the chain of pop-ups, the claims' replies and the way back.
#include "BingoGame/GameResultScene.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "App/AssetPaths.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Values.h"

#include "App/AppLog.h"
#include "App/Create.h"
#include "App/PositionUtils.h"
#include "App/RoomAssetsManager.h"
#include "BingoGame/BetMoreJackpotPopUp.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/CollectionReward.h"
#include "BingoGame/CollectionRewardsPopUp.h"
#include "BingoGame/LevelUpPopUp.h"
#include "BingoGame/MagicBoost.h"
#include "BingoGame/MagicEgg.h"
#include "BingoGame/PostGameVideoBonusPopUp.h"
#include "BingoGame/RankingsPopUp.h"
#include "BingoGame/RoomUnlockPopUp.h"
#include "BingoGame/StatsColumn.h"
#include "BingoGame/TrophyRewardsPopUp.h"
#include "BingoGame/WaitingRoomScene.h"
#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Lobby/DailyChallengeInfo.h"
#include "Lobby/LobbyScene.h"
#include "Lobby/TutorialManager.h"
#include "Network/BingoGameRoom.h"
#include "Platform/android/Appsflyer.h"
#include "Platform/android/EventLogging.h"
#include "Shop/AdManager.h"
#include "UI/GoalsBoard.h"
#include "UI/HudLabel.h"
#include "UI/PopUpLayer.h"
#include "UI/StatsBar.h"
#include "UI/XPBar.h"

using BingoGameNetwork::BingoGameRoom;

namespace {

GameResultScene* gSharedScene = nullptr;

const char* const kLoadingText = "Loading\u2219\u2219\u2219";
const char* const kClaimRewardsReturn = "BingoNotification_ClaimRewardsReturn";
const char* const kVideoPlacement = "PostBingoGame";
constexpr int kChainPriority = PopUpLayer::kPopUpPriorityNormal;

// The claim's fields are 16 bits on the wire: larger figures are sent as the largest that fits
// (the server decides the amounts anyway).
int16_t wire16(int value) { return static_cast<int16_t>(std::max<int>(INT16_MIN, std::min<int>(INT16_MAX, value))); }

// Ids outside 0 to kNumKinds - 1 are dropped, which keeps the index inside the array. A kind's
// count is a signed byte, so it stops at 127 instead of wrapping round to a negative figure.
void addBoostTo(BingoGameNetwork::_GameResult& sum, int id) {
    if (id < 0 || id >= MagicBoost::kNumKinds) return;
    if (sum.numBoosts[id] < INT8_MAX) ++sum.numBoosts[id];
}

int boostsIn(const BingoGameNetwork::_GameResult& sum) {
    int total = 0;
    for (int8_t n : sum.numBoosts) total += n;
    return total;
}

// Amounts below 1 log nothing, so callers can pass a difference that came out zero or negative
// without testing it first.
void logCurrency(int type, int amount, const char* label) {
    if (amount >= 1) EventLogging::logCurrencyEvent(type, amount, label);
}

// The reply carries whole balances that replace the player's, not amounts to add. Anything to be
// compared with the old figures has to be read from the user before this call.
void applyProperties(const BingoGameNetwork::_PlayerProperties& p) {
    User::getCurrentUser()->overwriteGameData(p.level, p.xp, p.coins, p.diamonds, p.ruby, p.scissors, p.trophy,
                                              p.eventTrophy, p.spinLeft, -1, -1, -1, -1, -1, -1, -1, -1, p.boosts,
                                              nullptr);
}

int usedBoostTotal(const BingoGameResult* result) {
    int total = 0;
    if (result)
        for (int32_t n : result->consumedBoosts) total += n;
    return total;
}

// The player's own bingos made before the extra balls, and those ranked in the top three.
int topBingos(const BingoGameResult* result) {
    int n = 0;
    if (engine::Array* list = result ? result->getBingoList() : nullptr)
        for (engine::Object* o : *list)
            if (auto* b = dynamic_cast<BingoWinner*>(o))
                if (b->getRank() < 4) ++n;
    return n;
}

int countOf(engine::Array* array) { return array ? static_cast<int>(array->count()) : 0; }

bool inTutorialNow() { return TutorialManager::getInstance()->getInTutorial(); }

}  // namespace

GameResultScene* GameResultScene::sharedScene() { return gSharedScene; }

GameResultScene* GameResultScene::create(int roomNum, BingoGameResult* result) {
    return created(new GameResultScene(), &GameResultScene::initWithInfo, roomNum, result);
}

GameResultScene::GameResultScene() { gSharedScene = this; }

GameResultScene::~GameResultScene() {
    // A newer screen may already have been constructed and taken the slot; clearing it without
    // this test would hide that live screen from the pop-ups.
    if (gSharedScene == this) gSharedScene = nullptr;
    // Set only when initWithInfo registered, which it does not do in the tutorial. The room must
    // not be left calling a destroyed screen.
    if (registered_) BingoGameRoom::getInstance()->unregisterForCallback(this);
    currentPopUp_ = nullptr;
    loadingLabel_ = nullptr;
    gameResult_ = nullptr;
    nextScene_ = nullptr;
    removeAllChildrenWithCleanup(true);
    // leaveForLobby alone sets this flag. On the way back to the same room's waiting room the
    // unloading here is skipped.
    if (leftForUnlockedRoom_) {
        hudSheet_.unload();
        roomSheet_.unload();
        roomBackgroundSheet_.unload();
    }
    engine::Director::getInstance()->purgeCachedData();
}

void GameResultScene::setGameResult(BingoGameResult* result) { gameResult_ = result; }

StatsColumn* GameResultScene::getStatsCol() const { return statsCol_.get(); }

void GameResultScene::setStatsCol(StatsColumn* column) { statsCol_ = column; }

// The order carries the accounting: the player's starting level and XP are noted, the claim goes
// out with the record's figures as they stand, and processResult comes after it. What
// processResult adds is then found as a difference.
bool GameResultScene::initWithInfo(int roomNum, BingoGameResult* result) {
    if (!engine::Layer::init()) return false;
    roomNum_ = roomNum;
    // Without a record the screen shows an empty round.
    gameResult_ = result ? result : BingoGameResult::create();
    if (!gameResult_) return false;

    // The round's sheets stay for the pop-ups; the room's background covers the window.
    hudSheet_.hold(assets::kHudSheet);
    roomSheet_.hold(RoomAssetsManager::getRoomPlistPathByRoomNum(roomNum_));
    roomBackgroundSheet_.hold(RoomAssetsManager::getRoomBackgroundPlistPathByRoomNum(roomNum_));
    if (engine::Sprite* background = RoomsData::getSpriteByRoomNum(roomNum_, "background.png")) {
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        PositionUtils::setNodeRelativeToScreenResolution(background, 50, 50, win);
        const engine::Size picture = background->getContentSize();
        // The larger of the two ratios covers the window on both sides: a 480 by 400 picture in a
        // 960 by 640 window gives max(2, 1.6) = 2 and overlaps in height, where 1.6 would leave
        // the sides bare. The test also keeps an empty picture from dividing by zero.
        if (picture.width > 0 && picture.height > 0)
            background->setScale(std::max(win.width / picture.width, win.height / picture.height));
        addChild(background, -1);
    }

    if (StatsColumn* column = StatsColumn::create(roomNum_)) {
        setStatsCol(column);
        addChild(column);
    }

    User* user = User::getCurrentUser();
    startLevel_ = user->getLevel();
    startXP_ = user->getXP();
    const int roomID = RoomsData::getRoomIDByRoomNum(roomNum_);
    const bool tutorial = inTutorialNow();
    BingoGameResult* r = gameResult_.get();

    if (!tutorial) {
        BingoGameRoom* room = BingoGameRoom::getInstance();
        // Registered before the claim is sent, so the reply finds this screen listening.
        room->registerForCallback(this);
        registered_ = true;
        // The client's figures as they stand; the server totals the round itself and answers the
        // player's values, which replace the player's when they come.
        BingoGameNetwork::_GameResult claim;
        claim.numXP = wire16(r->getNumXP());
        claim.numCoins = wire16(r->getNumCoins());
        claim.numDiamonds = wire16(r->getNumDiamonds());
        claim.numScissors = wire16(r->getNumScissors());
        claim.numDoublePayout = wire16(r->getNumDoublePayout());
        claim.numRuby = wire16(r->getNumRuby());
        // This claim is not counted in pendingClaims_, which covers the claims sent by
        // sendEggClaim, so the way back does not wait for its reply.
        if (!room->claimRewards(claim, r->getNumExtendBingo(), r->getNumExtendPatternBingo()))
            AppLog::warning("GameResultScene: the reward claim could not be sent");

        if (startLevel_ == 1 && startXP_ == 0) Appsflyer::trackEvent("fv_firstgame_completion");
        Appsflyer::trackEvent("fv_gameplayed");
        EventLogging::setRoomID(roomID);
        resultRuby_ = r->getNumRuby();
        resultCoins_ = r->getNumCoins();
        resultDiamonds_ = r->getNumDiamonds();
        logCurrency(EventLogging::Currency_RubyRewarded, resultRuby_, "card");
        logCurrency(EventLogging::Currency_CoinRewarded, resultCoins_, "card");
        logCurrency(EventLogging::Currency_DiamondRewarded, resultDiamonds_, "card");
        usedBoosts_ = usedBoostTotal(r);
    }

    r->processResult(roomID);

    if (!tutorial) {
        logCurrency(EventLogging::Currency_BoostConsumedTotal, usedBoosts_, "game");
        // With 100 coins before processResult and 130 after it, 30 are logged here as "game_rank"
        // on top of the 100 logged as "card", so the two events together make the total. No change
        // gives 0 and no event.
        logCurrency(EventLogging::Currency_RubyRewarded, r->getNumRuby() - resultRuby_, "game_rank");
        logCurrency(EventLogging::Currency_CoinRewarded, r->getNumCoins() - resultCoins_, "game_rank");
        logCurrency(EventLogging::Currency_DiamondRewarded, r->getNumDiamonds() - resultDiamonds_, "game_rank");
        // From here on these hold the round's full figures, which claimRewardsReturn takes off the
        // server's balances to find what was paid beyond them.
        resultRuby_ = r->getNumRuby();
        resultCoins_ = r->getNumCoins();
        resultDiamonds_ = r->getNumDiamonds();
    }
    return true;
}

// --- Entering -----------------------------------------------------------------------------------

void GameResultScene::onEnter() {
    engine::Layer::onEnter();
    // The collection scene is pushed over this one and popped again: the chain starts once.
    if (entered_) return;
    entered_ = true;
    const int roomID = RoomsData::getRoomIDByRoomNum(roomNum_);
    BingoGameResult* r = gameResult_.get();

    if (inTutorialNow()) {
        // Latched: nextAfter and gotoWaitingRoom still treat this as the tutorial if the manager's
        // state moves on meanwhile.
        inTutorial_ = true;
        if (StatsColumn* column = getStatsCol()) {
            if (StatsBar* bar = column->getCoinBar()) bar->updateValue(2280, false);
            if (StatsBar* bar = column->getDiamondBar()) bar->updateValue(17, false);
            if (StatsBar* bar = column->getRubyBar()) bar->updateValue(45, false);
            if (StatsBar* bar = column->getMagicBoostBar()) bar->updateValue(25, false);
        }
        // The tutorial enters the chain at the rewards, so rankings, trophies and the jackpot are
        // not reached; nextAfter then skips collection rewards, level-up and video bonus and
        // leaves for the lobby.
        showChainPopUp(RewardsPopUp::create(this, r, roomID), kResultRewardsTag);
        return;
    }

    // Starting at the rewards also passes over trophies and the jackpot, as nextAfter reaches
    // those steps only by way of the rankings' tag.
    if (countOf(r->getBingoList()) > 0 || countOf(r->getWinnerList()) > 0)
        showRankingsPopUp();
    else
        showRewardsPopUp();

    loadingLabel_ = nullptr;
    EventLogging::setRoomID(roomID);
    // The list counts extended bingos too: with 3 in the list and 1 of them extended, the
    // completion event reports 2 while the daily challenge below is credited with all 3.
    const int bingos = countOf(r->getBingoList());
    EventLogging::logGameCompletion(roomID, r->getNumCard(), bingos - r->getNumExtendBingo(), topBingos(r), usedBoosts_,
                                    betMultiplier_);
    if (usedBoosts_ >= 1) DailyChallengeTask::addTaskToBatch(DailyChallengeTask::UseMagicBoosts, usedBoosts_);
    if (bingos > 0) DailyChallengeTask::addTaskToBatch(DailyChallengeTask::WinBingo, bingos);
}

void GameResultScene::onExit() {
    EventLogging::clearRoomID();
    engine::Layer::onExit();
}

// --- The chain ----------------------------------------------------------------------------------

bool GameResultScene::didWinJackpot() const {
    // create takes no bet, so the multiplier is 1 until setBetMultiplier is called, and the answer
    // is false until then however many bingos were made.
    return gameResult_ && countOf(gameResult_->getBingoList()) == 8 && betMultiplier_ == 3;
}

PopUpLayer* GameResultScene::getCurrentPopUp() const {
    // The held pop-up counts only while it is a child of this screen. Otherwise the children are
    // searched for tags 1 to 8, which finds a pop-up that replaced the held one under the same
    // tag; with several, the last in child order wins.
    if (currentPopUp_ && currentPopUp_->getParent() == this) return currentPopUp_.get();
    PopUpLayer* shown = nullptr;
    if (engine::Array* children = getChildren())
        for (engine::Object* o : *children)
            if (auto* popUp = dynamic_cast<PopUpLayer*>(o))
                if (popUp->getTag() >= kResultRankingsTag && popUp->getTag() <= kResultVideoBonusTag) shown = popUp;
    return shown;
}

int GameResultScene::getCurrentPopUpTag() const {
    PopUpLayer* popUp = getCurrentPopUp();
    return popUp ? popUp->getTag() : 0;
}

void GameResultScene::showChainPopUp(PopUpLayer* popUp, int tag) {
    if (!popUp) {
        // A pop-up that cannot be made counts as closed at once, so the chain goes on.
        AppLog::warning("GameResultScene: pop-up %d could not be made; going on", tag);
        // This may call straight back into a show method for the next step. The chain only runs
        // forward, so a row of pop-ups that all fail ends at gotoWaitingRoom instead of looping.
        nextAfter(tag);
        return;
    }
    popUp->setTag(tag);
    currentPopUp_ = popUp;
    popUp->show(this, kChainPriority);
}

void GameResultScene::closeButtonPressed(PopUpLayer* popUp) {
    if (!popUp) return;
    // Read before the reference is dropped, which may be the last one holding the pop-up.
    const int tag = popUp->getTag();
    // A pop-up that took over from the held one is not equal to it; the chain still moves on,
    // since the tag decides the next step.
    if (popUp == currentPopUp_.get()) currentPopUp_ = nullptr;
    nextAfter(tag);
}

// A step with nothing to show is treated as closed by calling this again with that step's tag. The
// tags are not in chain order: after the rankings (1) without trophies or jackpot the calls run 6,
// 7 and then show the rewards (2).
void GameResultScene::nextAfter(int tag) {
    BingoGameResult* r = gameResult_.get();
    switch (tag) {
        case kResultRankingsTag:
            if (r->getNumTrophy() >= 1)
                showTrophyRewardsPopUp();
            else
                nextAfter(kResultTrophyRewardsTag);
            return;
        case kResultTrophyRewardsTag:
            if (didWinJackpot())
                showBetMoreJackpotPopUp();
            else
                nextAfter(kResultJackpotTag);
            return;
        case kResultJackpotTag:
            showRewardsPopUp();
            return;
        case kResultRewardsTag:
            if (!inTutorial_ && countOf(r->getCollectionRewards()) > 0)
                showCollectionRewardsPopUp();
            else
                nextAfter(kResultCollectionRewardsTag);
            return;
        case kResultCollectionRewardsTag: {
            XPBar* bar = getStatsCol() ? getStatsCol()->getXPBar() : nullptr;
            const int level = bar ? bar->getCurrLevel() : User::getCurrentUser()->getLevel();
            // A level-up excludes the video bonus: that branch goes on to the room unlock and then
            // leaves. The video is offered only when the level is still startLevel_ and the
            // tutorial is off.
            if (!inTutorial_ && level != startLevel_)
                showLevelUpPopUp(level);
            else if (inTutorial_ || !showVideoBonusPopUp())
                gotoWaitingRoom();
            return;
        }
        case kResultLevelUpTag:
            // Reached as well when the level-up pop-up could not be made, so the task is credited
            // either way.
            DailyChallengeTask::addTaskToBatch(DailyChallengeTask::LevelUp, 1);
            if (!showRoomUnlockPopUp(levelShown_)) gotoWaitingRoom();
            return;
        // The room unlock and the video bonus are the chain's ends: closing either of them leads
        // to the waiting room.
        default:
            gotoWaitingRoom();
            return;
    }
}

void GameResultScene::showRankingsPopUp() {
    showChainPopUp(RankingsPopUp::create(this, gameResult_.get()), kResultRankingsTag);
}

void GameResultScene::showRewardsPopUp() {
    RewardsPopUp* popUp = RewardsPopUp::create(this, gameResult_.get(), RoomsData::getRoomIDByRoomNum(roomNum_));
    if (popUp) popUp->setBetMultiplier(betMultiplier_);
    showChainPopUp(popUp, kResultRewardsTag);
}

void GameResultScene::showCollectionRewardsPopUp() {
    showChainPopUp(CollectionRewardsPopUp::create(this, gameResult_->getCollectionRewards(),
                                                  RoomsData::getRoomIDByRoomNum(roomNum_), false, false),
                   kResultCollectionRewardsTag);
}

void GameResultScene::showTrophyRewardsPopUp() {
    BingoGameResult* r = gameResult_.get();
    // Example: 2 + 1 pattern bingos at 5 trophies each make 15, and of 18 trophies the other 3 are
    // put down to plain bingos. A total below the pattern share gives 0, not a negative figure.
    const int pattern = (r->getNumPatternBingo() + r->getNumExtendPatternBingo()) * r->getPatternTrophyRewards();
    const int bingo = std::max(0, r->getNumTrophy() - pattern);
    int event = User::getCurrentUser()->getEventTrophy();
    // The reply has already added this round's trophies.
    if (rewardsClaimed_) event -= r->getNumTrophy();
    eventTrophiesBefore_ = event;
    TrophyRewardsPopUp* popUp = TrophyRewardsPopUp::create(this, bingo, pattern, event);
    if (popUp) popUp->setPositionPercentage(engine::Point(40, 45.9f));
    showChainPopUp(popUp, kResultTrophyRewardsTag);
}

void GameResultScene::showBetMoreJackpotPopUp() {
    BetMoreJackpotPopUp* popUp = BetMoreJackpotPopUp::create(this, RoomsData::getRoomIDByRoomNum(roomNum_));
    if (popUp) popUp->setPositionPercentage(engine::Point(40, 25));
    showChainPopUp(popUp, kResultJackpotTag);
}

void GameResultScene::showLevelUpPopUp(int level) {
    // Stored before showing: if the pop-up cannot be made, nextAfter runs inside the next call and
    // already reads it for the room unlock.
    levelShown_ = level;
    showChainPopUp(LevelUpPopUp::create(this, level, true, false, false), kResultLevelUpTag);
}

bool GameResultScene::showRoomUnlockPopUp(int level) {
    const int rooms = RoomsData::getNumRooms();
    for (int num = 1; num <= rooms; ++num) {
        RoomData* room = RoomsData::getRoomDataByRoomNum(num);
        // Stops at the first room above the level, which relies on unlock levels not falling as
        // room numbers rise. With levels 1, 3, 5 and 8, level 5 matches room 3, and level 4 ends
        // at room 3 with false. A missing record ends the search too.
        if (!room || room->getLevelToUnlock() > level) return false;
        if (room->getLevelToUnlock() != level) continue;
        unlockedRoomNum_ = num;
        RoomUnlockPopUp* popUp = RoomUnlockPopUp::create(this, num, false, false);
        if (!popUp) return false;  // counts as closed: the caller leaves
        // Shown directly rather than through showChainPopUp, which answers a null pop-up by moving
        // the chain on itself; here the caller does that when it sees false.
        popUp->setTag(kResultRoomUnlockTag);
        currentPopUp_ = popUp;
        popUp->show(this, kChainPriority);
        return true;
    }
    return false;
}

bool GameResultScene::videoBonusAllowed() {
    AdManager* ads = AdManager::getInstance();
    // Evaluated left to right, stopping at the first refusal, so the reward is looked up only for
    // a placement that can be shown. A reward amount below 1 refuses the bonus as well.
    return ads->isEligibleForAd() && !ads->isRewardVideoFrequencyLimitExceeded() && ads->isRewardVideoLoaded() &&
           ads->canShowRewardVideo(kVideoPlacement) && ads->getAdRewardForAdPlacement(kVideoPlacement).amount >= 1;
}

bool GameResultScene::showVideoBonusPopUp() {
    if (!videoBonusAllowed()) return false;
    EventLogging::logEvent(EventLogging::VideoAd_Prompt, kVideoPlacement, 0);
    PostGameVideoBonusPopUp* popUp = PostGameVideoBonusPopUp::create(this);
    if (!popUp) return false;  // counts as closed: the caller leaves
    popUp->setTag(kResultVideoBonusTag);
    currentPopUp_ = popUp;
    popUp->show(this, kChainPriority);
    return true;
}

void GameResultScene::buttonPressed(PopUpLayer* popUp) {
    if (!popUp) return;
    switch (popUp->getTag()) {
        case kResultVideoBonusTag:
            // Closing reports back here, and the chain leaves.
            popUp->close();
            return;
        case kResultRoomUnlockTag:
            // The pop-up has taken itself away.
            if (popUp == currentPopUp_.get()) currentPopUp_ = nullptr;
            gotoUnlockedRoom();
            return;
        default:
            return;
    }
}

// --- The way back -------------------------------------------------------------------------------

void GameResultScene::showLoadingLabel() {
    // At most one label is up. Its presence also tells claimEggsReturn that the player is waiting
    // to leave, so it must not be set for any other purpose.
    if (loadingLabel_) return;
    loadingLabel_ = HudLabel::create(kLoadingText);
    if (loadingLabel_) loadingLabel_->show(this, 0, false, kLoadingZOrder);
}

void GameResultScene::gotoWaitingRoom() {
    if (leaving_) return;
    engine::Director* director = engine::Director::getInstance();
    if (inTutorial_ || inTutorialNow()) {
        leaving_ = true;
        director->replaceScene(LobbyScene::loadScene(false, 1));
        return;
    }
    DailyChallengeTask::incrementTasks();
    // leaving_ is still false on this return: claimEggsReturn calls again after the last reply,
    // and that call has to get past the guard at the top.
    if (pendingClaims_ >= 1) {
        showLoadingLabel();
        return;
    }
    leaving_ = true;
    engine::Scene* next =
        WaitingRoomScene::loadScene(false, roomNum_, betMultiplier_, inEventGame_, false, false, true);
    if (!next) {
        AppLog::error("GameResultScene: the waiting room could not be loaded; back to the lobby");
        next = LobbyScene::loadScene(true, roomNum_);
    }
    director->replaceScene(next);
}

void GameResultScene::gotoUnlockedRoom() {
    // Set before the guards: if a wait for egg claims is already under way, the last reply then
    // leads to the lobby rather than the waiting room.
    goToLobby_ = true;
    if (leaving_) return;
    if (pendingClaims_ >= 1) {
        showLoadingLabel();
        return;
    }
    leaveForLobby();
}

void GameResultScene::leaveForLobby() {
    leftForUnlockedRoom_ = true;
    animateRoomOut(LobbyScene::loadScene(true, unlockedRoomNum_));
}

namespace {

// Waits, widens to 1.1 in 0.2 s, then closes to zero width in another 0.2 s, with the height kept
// at 1. A bar is gone 0.4 s after its delay.
engine::FiniteTimeAction* barOut(float delay) {
    return engine::Sequence::create(engine::DelayTime::create(delay), engine::ScaleTo::create(0.2f, 1.1f, 1),
                                    engine::ScaleTo::create(0.2f, 0, 1), nullptr);
}

}  // namespace

void GameResultScene::animateRoomOut(engine::Scene* scene) {
    if (!scene || leaving_) return;
    leaving_ = true;
    nextScene_ = scene;
    StatsColumn* column = getStatsCol();
    if (column) {
        if (engine::Node* bar = column->getXPBar()) bar->runAction(barOut(0));
        if (engine::Node* bar = column->getRubyBar()) bar->runAction(barOut(0.2f));
        if (engine::Node* bar = column->getMagicBoostBar()) bar->runAction(barOut(0.4f));
        if (engine::Node* bar = column->getCoinBar()) bar->runAction(barOut(0.6f));
        if (engine::Node* bar = column->getDiamondBar()) bar->runAction(barOut(0.8f));
    }
    engine::Node* board = column ? column->getGoalsBoard() : nullptr;
    engine::CallFunc* done = engine::CallFunc::create(this, engine::handler(&GameResultScene::roomOutDone));
    // The change of scene hangs on the last movement: the board ends at 1 + 0.2 + 0.2 = 1.4 s,
    // while the last bar is gone at 1.2 s. Without a board a plain 1.4 s wait on this layer keeps
    // the same timing.
    if (board)
        board->runAction(engine::Sequence::create(engine::DelayTime::create(1), engine::ScaleTo::create(0.2f, 1.3f),
                                                  engine::ScaleTo::create(0.2f, 0), done, nullptr));
    else
        runAction(engine::Sequence::create(engine::DelayTime::create(1.4f), done, nullptr));
}

void GameResultScene::roomOutDone() {
    // This way out does not go through gotoWaitingRoom, which makes the same call for its own, so
    // the batched tasks are handled here.
    DailyChallengeTask::incrementTasks();
    // The local reference keeps the scene alive after the member is cleared and up to the
    // replacement.
    engine::RefPtr<engine::Scene> next = nextScene_;
    nextScene_ = nullptr;
    if (next) engine::Director::getInstance()->replaceScene(next);
}

// --- Claim replies ------------------------------------------------------------------------------

void GameResultScene::claimRewardsReturn(int error, const BingoGameNetwork::_PlayerProperties* properties) {
    if (error == 0 && properties) {
        User* user = User::getCurrentUser();
        // All the differences are taken before applyProperties overwrites the player. Example: 500
        // coins before, 130 from the round and a server balance of 700 leave 700 - 130 - 500 = 70
        // paid on top.
        ClaimExtras extras;
        // What the server paid beyond the round's own figures, against the player before the update.
        extras.coins = properties->coins - resultCoins_ - user->getCoins();
        extras.diamonds = properties->diamonds - resultDiamonds_ - user->getDiamonds();
        extras.ruby = properties->ruby - resultRuby_ - user->getRuby();
        // The jackpot's rubies are accounted for separately: at a card cost of 2 and a factor of
        // 100, 200 are taken off the extra.
        if (didWinJackpot())
            if (RoomData* room = RoomsData::getRoomDataByRoomNum(roomNum_))
                extras.ruby -= room->getOneCardCost() * GameConfigs::getInstance()->getLegendJackpot();
        int boosts = 0;
        for (uint16_t n : properties->boosts) boosts += n;
        extras.boosts = boosts - user->getTotalBoostCount();

        applyProperties(*properties);
        // The level is now the server's. logLevelBonusReward logs the bonus under its own label
        // and returns the figures, which are taken off so they are not logged twice: 70 extra
        // coins with a 50-coin bonus leave 20.
        if (user->getLevel() > startLevel_) {
            int coins = 0;
            int diamonds = 0;
            int levelBoosts = 0;
            logLevelBonusReward(user->getLevel(), coins, diamonds, levelBoosts);
            extras.coins -= coins;
            extras.diamonds -= diamonds;
            extras.boosts -= levelBoosts;
        }
        logCurrency(EventLogging::Currency_CoinRewarded, extras.coins, "leaderboard_stage");
        logCurrency(EventLogging::Currency_DiamondRewarded, extras.diamonds, "leaderboard_stage");
        logCurrency(EventLogging::Currency_RubyRewarded, extras.ruby, "leaderboard_stage");
        logCurrency(EventLogging::Currency_BoostRewarded, extras.boosts, "leaderboard_stage");
        claimExtras_ = extras;
    } else {
        AppLog::warning("GameResultScene: the reward claim was refused (%d)", error);
    }
    // In every case, so the rewards pop-up does not wait for ever.
    rewardsClaimed_ = true;
    // Posted after the flag is set, so a listener that asks getRewardsClaimed gets true.
    engine::NotificationCenter::getInstance()->postNotification(kClaimRewardsReturn, nullptr);
}

bool GameResultScene::sendEggClaim(const BingoGameNetwork::_GameResult& sum, int scissorsUsed, int coinsSpent) {
    // Every claim sent is counted until its reply, so leaving waits for all of them; one that
    // cannot be sent gets no reply and is not counted.
    if (!BingoGameRoom::getInstance()->claimEggs(sum, scissorsUsed, coinsSpent)) {
        AppLog::warning("GameResultScene: the egg claim could not be sent");
        return false;
    }
    ++pendingClaims_;
    return true;
}

// Eggs and collection rewards travel in one claim but are logged under separate labels, so their
// sums are kept apart until the claim is filled in.
void GameResultScene::claimMagicEggReward(engine::Array* openedEggs, int coinsSpent, int scissorsUsed) {
    BingoGameNetwork::_GameResult sum;
    int xp = 0;
    int coins = 0;
    int diamonds = 0;
    if (openedEggs)
        for (engine::Object* o : *openedEggs) {
            auto* egg = dynamic_cast<MagicEgg*>(o);
            if (!egg) continue;
            xp += egg->getNumXP();
            coins += egg->getNumCoins();
            diamonds += egg->getNumDiamonds();
            if (engine::Array* boosts = egg->getMagicBoosts())
                for (engine::Object* b : *boosts)
                    if (auto* boost = dynamic_cast<MagicBoost*>(b)) addBoostTo(sum, boost->magicBoostID());
        }
    // Taken before the collection rewards add to the same counters. With 3 here and 5 at the end,
    // 2 boosts came from the collection.
    const int eggBoosts = boostsIn(sum);

    // Only the collection rewards appended since the previous claim: a later opening must not
    // claim an earlier one's rewards again.
    int rewardCoins = 0;
    int rewardDiamonds = 0;
    int rewardRuby = 0;
    engine::Array* rewards = gameResult_ ? gameResult_->takeUnclaimedCollectionRewards() : nullptr;
    if (rewards)
        for (engine::Object* o : *rewards) {
            auto* reward = dynamic_cast<CollectionReward*>(o);
            if (!reward) continue;
            rewardCoins += reward->getNumCoins();
            rewardDiamonds += reward->getNumDiamonds();
            rewardRuby += reward->getNumRuby();
            if (engine::Array* boosts = reward->getBoosts())
                for (engine::Object* b : *boosts)
                    if (auto* id = dynamic_cast<engine::Integer*>(b)) addBoostTo(sum, id->getValue());
        }
    const int rewardBoosts = boostsIn(sum) - eggBoosts;

    sum.numXP = wire16(xp);
    // The two sources are added before clamping: 30000 and 5000 coins are sent as 32767, where a
    // plain cast of 35000 would come out negative.
    sum.numCoins = wire16(coins + rewardCoins);
    sum.numDiamonds = wire16(diamonds + rewardDiamonds);
    sum.numRuby = wire16(rewardRuby);
    sendEggClaim(sum, scissorsUsed, coinsSpent);

    logCurrency(EventLogging::Currency_CoinConsumedTotal, coinsSpent, "egg");
    logCurrency(EventLogging::Currency_CoinRewarded, coins, "egg");
    logCurrency(EventLogging::Currency_DiamondRewarded, diamonds, "egg");
    logCurrency(EventLogging::Currency_BoostRewarded, eggBoosts, "egg");
    logCurrency(EventLogging::Currency_CoinRewarded, rewardCoins, "collectible");
    logCurrency(EventLogging::Currency_DiamondRewarded, rewardDiamonds, "collectible");
    logCurrency(EventLogging::Currency_RubyRewarded, rewardRuby, "collectible");
    logCurrency(EventLogging::Currency_BoostRewarded, rewardBoosts, "collectible");
}

// Going through sendEggClaim makes the way back wait for this prize's reply too.
void GameResultScene::claimGameReward(BingoGameNetwork::_GameResult result) { sendEggClaim(result, 0, 0); }

void GameResultScene::claimEggsReturn(int error, const BingoGameNetwork::_PlayerProperties* properties) {
    if (error == 0 && properties) {
        User* user = User::getCurrentUser();
        // Taken anew for each reply rather than from startLevel_, so a level already reached
        // through an earlier reply is not logged again.
        const int before = user->getLevel();
        applyProperties(*properties);
        if (user->getLevel() > before) {
            int coins = 0;
            int diamonds = 0;
            int boosts = 0;
            logLevelBonusReward(user->getLevel(), coins, diamonds, boosts);
        }
    } else {
        AppLog::warning("GameResultScene: the egg claim was refused (%d)", error);
    }
    // A refusal counts down like a success, since otherwise the loading label would stay up for
    // good. The test keeps the count from going below zero.
    if (pendingClaims_ > 0) --pendingClaims_;
    if (pendingClaims_ == 0 && loadingLabel_) {
        engine::RefPtr<HudLabel> label = loadingLabel_;
        loadingLabel_ = nullptr;
        label->hide(true);
        if (goToLobby_)
            leaveForLobby();
        else
            gotoWaitingRoom();
    }
}

void GameResultScene::eventRewardsClaimed(_RewardType type, int amount) {
    // Only the bar on the screen moves here; the user's balance and the claims are left alone.
    StatsColumn* column = getStatsCol();
    if (amount < 1 || !column) return;
    StatsBar* bar = nullptr;
    switch (type) {
        case kRewardTypeCoin:
            bar = column->getCoinBar();
            break;
        case kRewardTypeDiamond:
            bar = column->getDiamondBar();
            break;
        case kRewardTypeRuby:
            bar = column->getRubyBar();
            break;
        case kRewardTypeBoost:
        case kRewardTypeBetterBoost:
        case kRewardTypeInstantWin:
        case kRewardTypeElectric:
        case kRewardTypeBomb:
        case kRewardTypeDoublePayout:
        case kRewardTypeFreeDaub:
            bar = column->getMagicBoostBar();
            break;
        default:
            return;
    }
    if (bar) bar->addValue(amount, true);
}

void logLevelBonusReward(int level, int& coins, int& diamonds, int& boosts) {
    coins = 0;
    diamonds = 0;
    boosts = 0;
    if (LevelData* data = LevelsData::getLevelData(level)) {
        coins = data->getCoinReward();
        diamonds = data->getDiamondReward();
        // The entries' counts are summed whatever their keys: 2 of one and 3 of another make 5.
        if (engine::Dictionary* rewards = data->getBoostReward())
            for (const engine::DictElement& entry : *rewards)
                if (auto* n = dynamic_cast<engine::Integer*>(entry.getObject())) boosts += n->getValue();
    }
    logCurrency(EventLogging::Currency_CoinRewarded, coins, "levelup");
    logCurrency(EventLogging::Currency_DiamondRewarded, diamonds, "levelup");
    logCurrency(EventLogging::Currency_BoostRewarded, boosts, "levelup");
}
