#pragma once

// What the ad manager tells a registered owner about its rewarded videos
// (AdManager::registerDelegate / removeDelegate). Every call has an empty default body, so an
// owner names only what it hears. Main thread only.
class RewardVideoAdDelegate {
public:
    virtual ~RewardVideoAdDelegate() = default;
    // A video became available (true) or stopped being available (false).
    virtual void rewardVideoDidLoad(bool available) { (void)available; }
    virtual void rewardVideoDidFailToLoad(const char* error) { (void)error; }
    // The player watched a video of `placement` to its end; `amount` is the reward credited (the
    // ad manager has already credited it), `rewardType` its kind ("diamond" ...), `data` the
    // caller's data handed to showRewardVideo (may be null).
    virtual void rewardVideoDidShowSucceeded(const char* placement, bool rewarded, float amount, const char* rewardType,
                                             const char* data) {
        (void)placement;
        (void)rewarded;
        (void)amount;
        (void)rewardType;
        (void)data;
    }
    virtual void rewardVideoDidShowFailed(const char* placement, const char* error) {
        (void)placement;
        (void)error;
    }
};
