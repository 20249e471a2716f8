#pragma once

#include <string>
#include <vector>

#include "Shop/RewardVideoAdDelegate.h"
#include "engine/Object.h"

struct json_t;

// A placement's reward as the video provider states it; no provider: the empty name and 0.
struct AdReward {
    std::string name;
    int amount = 0;
};

// The outside component that plays the videos, plugged in with AdManager::setVideoProvider. The
// game attaches none (so no video is ever offered); tests attach a scripted one.
class RewardVideoAdProvider {
public:
    virtual ~RewardVideoAdProvider() = default;
    virtual bool isInitialized() = 0;
    virtual bool isRewardVideoLoaded() = 0;
    virtual bool showRewardVideo(const char* placement) = 0;
    virtual bool canShowRewardVideo(const char* placement) = 0;
    virtual AdReward getAdRewardForAdPlacement(const char* placement) = 0;
};

// The rewarded-video ad manager: the backend's ad settings, the player's segments, the checks a
// screen makes before it offers a video, showing one, and the outcome to every registered
// delegate. Without an initialised provider every check answers false (the frequency cap needs
// none) and nothing shows.
class AdManager : public engine::Object {
public:
    static AdManager* getInstance();

    // True while an ad is on screen.
    virtual bool isAdShowing() { return adShowing_; }

    // The checks: the player may see ads (provider ready and the player's ads-enabled flag); a
    // daily or session cap (1 or more) is reached; a video is loaded; the placement may show one
    // now; the placement's reward.
    bool isEligibleForAd();
    bool isRewardVideoFrequencyLimitExceeded();
    bool isRewardVideoLoaded();
    bool canShowRewardVideo(const char* placement);
    AdReward getAdRewardForAdPlacement(const char* placement);

    // Shows a rewarded video for the placement (such as "OutOfDiamond" or "PostBingoGame") with
    // the caller's data (may be null). False, and nothing shown, without a ready provider or with
    // the player's ads off; otherwise the provider's answer. The outcome reaches the delegates.
    virtual bool showRewardVideo(const char* placement, const char* data);

    // Appends a delegate unless null or already there; removes one when present. Not owned.
    void registerDelegate(RewardVideoAdDelegate* delegate);
    void removeDelegate(RewardVideoAdDelegate* delegate);
    const std::vector<RewardVideoAdDelegate*>& getDelegates() const { return delegates_; }

    // The provider's reports, in the order a video's life brings them.
    void rewardedVideoDidLoadAdIsPrecache(bool isPrecache);
    void rewardedVideoDidFailToLoadAd();
    void rewardedVideoDidFailToPresentWithError(long code, const char* message);
    void rewardedVideoDidPresent();
    void rewardedVideoDidFinish(float amount, const char* rewardName);
    void rewardedVideoWillDismissAndWasFullyWatched(bool fullyWatched);

    // Resets the player's count of rewarded videos shown in this session, or today.
    void clearRewardVideoSessionShownCount();
    void clearRewardVideoDailyShownCount();

    // The backend's ad settings: the player's ads-enabled flag is set exactly when "enable" is
    // JSON true; "daily_frequency" and "session_frequency" (integers), "old_purchases" (a real)
    // and "disable_networks" (texts) are kept here. Anything but an object does nothing.
    void updateAdSettings(json_t* settings);

    // The player's segments: "ABTestGroup" (the A/B test's value) and "UserLevel" (levels of 1 or
    // more; others change nothing). Passed on to the provider when one is set.
    void setSegment_ABTestGroup(const std::string& group);
    void setSegment_UserLevel(int level);

    int getDailyFrequency() const { return dailyFrequency_; }
    int getSessionFrequency() const { return sessionFrequency_; }
    double getOldPurchases() const { return oldPurchases_; }
    const std::vector<std::string>& getDisabledNetworks() const { return disabledNetworks_; }
    const std::string& getSegmentABTestGroup() const { return segmentABTestGroup_; }
    int getSegmentUserLevel() const { return segmentUserLevel_; }

    // Plugs in the provider that plays the videos (null: none again); not owned.
    void setVideoProvider(RewardVideoAdProvider* provider) { provider_ = provider; }

protected:
    AdManager() = default;

private:
    bool providerReady() const;
    // Hands the segments to the rewarded-video provider; none is attached in the game.
    void passSegmentsToProvider() {}
    // Tells every delegate of a finished video: at once for one closed early, otherwise once it
    // has been dismissed and the reward's reply is in.
    void reportSuccess(bool watched);
    void videoAdRewardReplied(bool ok, int quantity, const char* reward);
    static const char* orNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

    RewardVideoAdProvider* provider_ = nullptr;
    std::vector<RewardVideoAdDelegate*> delegates_;
    bool adShowing_ = false;
    bool dismissed_ = false, rewardReplied_ = false;
    std::string placement_, callerData_, rewardName_;
    float rewardAmount_ = 0;
    int dailyFrequency_ = 0;
    int sessionFrequency_ = 0;
    double oldPurchases_ = 0;
    std::vector<std::string> disabledNetworks_;
    std::string segmentABTestGroup_;
    int segmentUserLevel_ = 0;
};
