#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"

#include "Shop/RewardVideoAdDelegate.h"

struct json_t;

// The rewarded-video ad manager. No ad provider is wired yet, so no ad is ever on screen; the
// manager keeps the backend's ad settings and the player's segments for when one is.
class AdManager : public engine::Object {
public:
    static AdManager* getInstance();

    // True while an ad is on screen.
    virtual bool isAdShowing() { return false; }

    // Shows a rewarded video for the placement (such as "PostBingoGame") with the caller's data
    // (may be null). No provider is wired, so nothing shows; the request is logged.
    virtual void showRewardVideo(const char* placement, const char* data);

    // The owners told about rewarded videos, in registration order; a delegate is there once.
    // Null is ignored. Not retained: a delegate removes itself before it goes.
    void registerDelegate(RewardVideoAdDelegate* delegate);
    void removeDelegate(RewardVideoAdDelegate* delegate);
    const std::vector<RewardVideoAdDelegate*>& getDelegates() const { return delegates_; }

    // Resets the player's count of rewarded videos shown in this session.
    void clearRewardVideoSessionShownCount();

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

protected:
    AdManager() = default;

private:
    // Hands the segments to the rewarded-video provider; there is none yet.
    void passSegmentsToProvider() {}

    std::vector<RewardVideoAdDelegate*> delegates_;
    int dailyFrequency_ = 0;
    int sessionFrequency_ = 0;
    double oldPurchases_ = 0;
    std::vector<std::string> disabledNetworks_;
    std::string segmentABTestGroup_;
    int segmentUserLevel_ = 0;
};
