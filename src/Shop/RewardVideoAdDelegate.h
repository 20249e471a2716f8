#pragma once

// What the ad manager tells a registered owner about its rewarded videos
// (AdManager::registerDelegate / removeDelegate). Every call has an empty default body, so an
// owner names only what it hears. Placement and data are null when empty; the reward name is
// never null (empty when the provider named none). Main thread only.
class RewardVideoAdDelegate {
public:
    virtual ~RewardVideoAdDelegate() = default;
    // A video has been loaded; the flag is the provider's.
    virtual void rewardVideoDidLoad(bool isPrecache) { (void)isPrecache; }
    virtual void rewardVideoDidFailToLoad() {}
    // The video is over: `watched` false when it was closed early; `amount` the reward the
    // backend was asked for (the ad manager has it credited), `rewardName` its kind ("diamond").
    virtual void rewardVideoDidShowSucceeded(const char* placement, bool watched, float amount, const char* rewardName,
                                             const char* data) {
        (void)placement;
        (void)watched;
        (void)amount;
        (void)rewardName;
        (void)data;
    }
    // The provider could not show the video.
    virtual void rewardVideoDidShowFailed(const char* placement, long errorCode, const char* errorMessage,
                                          const char* data) {
        (void)placement;
        (void)errorCode;
        (void)errorMessage;
        (void)data;
    }
};
