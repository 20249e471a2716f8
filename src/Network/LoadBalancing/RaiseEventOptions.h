#pragma once

#include <cstdint>

#include "ExitGames/Common.h"

namespace ExitGames {
namespace LoadBalancing {

// How an event is sent. The target-player list is not owned: copies share the pointer, and the
// numbers must outlive every send that uses the options.
class RaiseEventOptions : public Common::Base {
public:
    explicit RaiseEventOptions(uint8_t channelID = 0, uint8_t eventCaching = 0, const int64_t* targetPlayers = nullptr,
                               int16_t numTargetPlayers = 0, uint8_t receiverGroup = 0, uint8_t interestGroup = 0,
                               bool forwardToWebhook = false, int cacheSliceIndex = 0);
    ~RaiseEventOptions() override = default;

    uint8_t getChannelID() const { return mChannelID; }
    RaiseEventOptions& setChannelID(uint8_t channelID);
    uint8_t getEventCaching() const { return mEventCaching; }
    RaiseEventOptions& setEventCaching(uint8_t eventCaching);
    const int64_t* getTargetPlayers() const { return mTargetPlayers; }
    RaiseEventOptions& setTargetPlayers(const int64_t* targetPlayers);
    int16_t getNumTargetPlayers() const { return mNumTargetPlayers; }
    RaiseEventOptions& setNumTargetPlayers(int16_t numTargetPlayers);
    uint8_t getReceiverGroup() const { return mReceiverGroup; }
    RaiseEventOptions& setReceiverGroup(uint8_t receiverGroup);
    uint8_t getInterestGroup() const { return mInterestGroup; }
    RaiseEventOptions& setInterestGroup(uint8_t interestGroup);
    bool getForwardToWebhook() const { return mForwardToWebhook; }
    RaiseEventOptions& setForwardToWebhook(bool forwardToWebhook);
    int getCacheSliceIndex() const { return mCacheSliceIndex; }
    RaiseEventOptions& setCacheSliceIndex(int cacheSliceIndex);

    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    uint8_t mChannelID;
    uint8_t mEventCaching;
    const int64_t* mTargetPlayers;
    int16_t mNumTargetPlayers;
    uint8_t mReceiverGroup;
    uint8_t mInterestGroup;
    bool mForwardToWebhook;
    int mCacheSliceIndex;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
