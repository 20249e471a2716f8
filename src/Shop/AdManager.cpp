/*
 * Stands between the game and a rewarded-video provider: questions and show requests go to the
 * provider once it is initialized, and the progress of a video comes back through the
 * rewardedVideo methods, which update shared state and inform the registered delegates. A show
 * request stores the placement and caller data that later reports repeat. When a video finishes
 * with a positive amount the backend is asked to pay, and the success report of a fully watched
 * video waits for both that reply and the dismissal.
 */
#include "Shop/AdManager.h"

#include <jansson.h>

#include <algorithm>

#include "App/AppLog.h"
#include "Data/User.h"
#include "Network/BingoGameRoom.h"
#include "Platform/android/EventLogging.h"
#include "Web/BonusWebController.h"
#include "engine/Singleton.h"

namespace {
engine::Singleton<AdManager> gAdManager("AdManager");
}  // namespace

AdManager* AdManager::getInstance() {
    return gAdManager.getOrMake([] { return new AdManager(); });
}

// Tests the pointer before using it, so callers may use provider_ freely once this returns true.
bool AdManager::providerReady() const { return provider_ && provider_->isInitialized(); }

bool AdManager::isEligibleForAd() { return providerReady() && User::getCurrentUser()->getAdEnabled(); }

// A limit below 1 means no limit. With a daily limit of 3, a shown count of 2 still passes and 3
// counts as exceeded. showRewardVideo does not consult this, so a caller that wants the limits
// kept has to ask first.
bool AdManager::isRewardVideoFrequencyLimitExceeded() {
    User* user = User::getCurrentUser();
    return (dailyFrequency_ >= 1 && user->getAdDailyShownCount() >= dailyFrequency_) ||
           (sessionFrequency_ >= 1 && user->getAdSessionShownCount() >= sessionFrequency_);
}

bool AdManager::isRewardVideoLoaded() { return providerReady() && provider_->isRewardVideoLoaded(); }

bool AdManager::canShowRewardVideo(const char* placement) {
    return providerReady() && provider_->canShowRewardVideo(placement ? placement : "");
}

AdReward AdManager::getAdRewardForAdPlacement(const char* placement) {
    return providerReady() ? provider_->getAdRewardForAdPlacement(placement ? placement : "") : AdReward();
}

bool AdManager::showRewardVideo(const char* placement, const char* data) {
    if (!providerReady() || !User::getCurrentUser()->getAdEnabled()) {
        AppLog::info("AdManager: no rewarded video to show for %s", placement ? placement : "(none)");
        return false;
    }
    // The state is set before the provider is called, so a report arriving during that call
    // already sees this request. Clearing the reward makes a video closed before it finishes
    // report amount 0 and an empty name.
    placement_ = placement ? placement : "";
    callerData_ = data ? data : "";
    rewardAmount_ = 0;
    rewardName_.clear();
    return provider_->showRewardVideo(placement_.c_str());
}

// The list holds bare pointers and does not own them, so a delegate must be removed before it is
// destroyed. Null and repeated registrations are ignored, which keeps one report from reaching a
// delegate twice.
void AdManager::registerDelegate(RewardVideoAdDelegate* delegate) {
    if (!delegate || std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end()) return;
    delegates_.push_back(delegate);
}

void AdManager::removeDelegate(RewardVideoAdDelegate* delegate) {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
}

// Each report walks a copy of the list, so a delegate may come or go from inside its callback;
// one removed meanwhile is not called.
#define BINGO_EACH_DELEGATE(call)                                                                \
    do {                                                                                         \
        const std::vector<RewardVideoAdDelegate*> each = delegates_;                             \
        for (RewardVideoAdDelegate * d : each)                                                   \
            if (std::find(delegates_.begin(), delegates_.end(), d) != delegates_.end()) d->call; \
    } while (false)

void AdManager::rewardedVideoDidLoadAdIsPrecache(bool isPrecache) {
    BINGO_EACH_DELEGATE(rewardVideoDidLoad(isPrecache));
}

void AdManager::rewardedVideoDidFailToLoadAd() { BINGO_EACH_DELEGATE(rewardVideoDidFailToLoad()); }

void AdManager::rewardedVideoDidFailToPresentWithError(long code, const char* message) {
    adShowing_ = false;
    // Local copies, because a delegate may start another video from its callback; that would
    // overwrite the members while the remaining delegates still need the old texts.
    const std::string placement = placement_, data = callerData_, text = message ? message : "";
    BINGO_EACH_DELEGATE(rewardVideoDidShowFailed(orNull(placement), code, text.c_str(), orNull(data)));
}

void AdManager::rewardedVideoDidPresent() {
    // Both flags start false for the new video, so a dismissal or reply left from an earlier one
    // cannot complete its report.
    dismissed_ = false;
    rewardReplied_ = false;
    adShowing_ = true;
    User::getCurrentUser()->addAdShownCount(1);
    EventLogging::logEvent(EventLogging::VideoAd_Show, orNull(placement_), 0);
}

void AdManager::rewardedVideoDidFinish(float amount, const char* rewardName) {
    rewardAmount_ = amount;
    rewardName_ = rewardName ? rewardName : "";
    // The backend pays the reward (and answers with the player's new game data); the player
    // store behind it is the realtime server's too, so nothing waits for a flush of the room.
    if (amount > 0)
        BonusWebController::VideoAdReward(static_cast<int>(amount), orNull(rewardName_), this,
                                          &AdManager::videoAdRewardReplied);
    EventLogging::logEvent(EventLogging::VideoAd_Finish, orNull(placement_), 0);
}

void AdManager::videoAdRewardReplied(bool ok, int quantity, const char* /*reward*/) {
    // Set even when the request failed: the flag means that an answer came, so a refused reward
    // does not hold back the report. The game data is reloaded only for a successful reply with a
    // quantity of at least 1.
    rewardReplied_ = true;
    if (ok && quantity >= 1) BingoGameNetwork::BingoGameRoom::getInstance()->reloadUserGameData();
    reportSuccess(true);
}

void AdManager::rewardedVideoWillDismissAndWasFullyWatched(bool fullyWatched) {
    adShowing_ = false;
    dismissed_ = true;
    reportSuccess(fullyWatched);
}

void AdManager::reportSuccess(bool watched) {
    // A video watched to the end is reported once both its dismissal and the reward's reply are
    // in, whichever comes last; one closed early at once.
    if (watched && (!dismissed_ || !rewardReplied_)) return;
    // Cleared before the delegates run, so one video is not reported twice. If it was closed early
    // and the reward's reply comes afterwards, dismissed_ is already false and that reply stops at
    // the test above.
    dismissed_ = false;
    rewardReplied_ = false;
    const std::string placement = placement_, data = callerData_, name = rewardName_;
    const float amount = rewardAmount_;
    BINGO_EACH_DELEGATE(rewardVideoDidShowSucceeded(orNull(placement), watched, amount, name.c_str(), orNull(data)));
}

#undef BINGO_EACH_DELEGATE

void AdManager::clearRewardVideoSessionShownCount() { User::getCurrentUser()->setAdSessionShownCount(0); }

void AdManager::clearRewardVideoDailyShownCount() { User::getCurrentUser()->setAdDailyShownCount(0); }

void AdManager::updateAdSettings(json_t* settings) {
    if (!json_is_object(settings)) return;
    // A missing "enable", or one that is not true, turns ads off. The settings below differ: when
    // absent or of the wrong type they keep their previous value.
    User::getCurrentUser()->setAdEnabled(json_is_true(json_object_get(settings, "enable")));
    json_t* value = json_object_get(settings, "daily_frequency");
    if (json_is_integer(value)) dailyFrequency_ = static_cast<int>(json_integer_value(value));
    value = json_object_get(settings, "session_frequency");
    if (json_is_integer(value)) sessionFrequency_ = static_cast<int>(json_integer_value(value));
    value = json_object_get(settings, "old_purchases");
    if (json_is_number(value)) oldPurchases_ = json_number_value(value);
    value = json_object_get(settings, "disable_networks");
    if (json_is_array(value)) {
        // A given array replaces the old list completely, so an empty one clears it; entries that
        // are not strings are skipped.
        disabledNetworks_.clear();
        size_t i;
        json_t* network;
        json_array_foreach(value, i, network) {
            if (json_is_string(network)) disabledNetworks_.emplace_back(json_string_value(network));
        }
    }
}

void AdManager::setSegment_ABTestGroup(const std::string& group) {
    segmentABTestGroup_ = group;
    passSegmentsToProvider();
}

void AdManager::setSegment_UserLevel(int level) {
    // Levels of 0 or less are ignored, and the last valid level stays in place.
    if (level <= 0) return;
    segmentUserLevel_ = level;
    passSegmentsToProvider();
}
