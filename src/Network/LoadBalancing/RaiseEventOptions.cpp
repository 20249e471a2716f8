#include "Network/LoadBalancing/RaiseEventOptions.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::JString;

RaiseEventOptions::RaiseEventOptions(uint8_t channelID, uint8_t eventCaching, const int64_t* targetPlayers,
                                     int16_t numTargetPlayers, uint8_t receiverGroup, uint8_t interestGroup,
                                     bool forwardToWebhook, int cacheSliceIndex)
    : mChannelID(channelID),
      mEventCaching(eventCaching),
      mTargetPlayers(targetPlayers),
      mNumTargetPlayers(numTargetPlayers),
      mReceiverGroup(receiverGroup),
      mInterestGroup(interestGroup),
      mForwardToWebhook(forwardToWebhook),
      mCacheSliceIndex(cacheSliceIndex) {}

RaiseEventOptions& RaiseEventOptions::setChannelID(uint8_t channelID) {
    mChannelID = channelID;
    return *this;
}

RaiseEventOptions& RaiseEventOptions::setEventCaching(uint8_t eventCaching) {
    mEventCaching = eventCaching;
    return *this;
}

RaiseEventOptions& RaiseEventOptions::setTargetPlayers(const int64_t* targetPlayers) {
    mTargetPlayers = targetPlayers;
    return *this;
}

RaiseEventOptions& RaiseEventOptions::setNumTargetPlayers(int16_t numTargetPlayers) {
    mNumTargetPlayers = numTargetPlayers;
    return *this;
}

RaiseEventOptions& RaiseEventOptions::setReceiverGroup(uint8_t receiverGroup) {
    mReceiverGroup = receiverGroup;
    return *this;
}

RaiseEventOptions& RaiseEventOptions::setInterestGroup(uint8_t interestGroup) {
    mInterestGroup = interestGroup;
    return *this;
}

RaiseEventOptions& RaiseEventOptions::setForwardToWebhook(bool forwardToWebhook) {
    mForwardToWebhook = forwardToWebhook;
    return *this;
}

RaiseEventOptions& RaiseEventOptions::setCacheSliceIndex(int cacheSliceIndex) {
    mCacheSliceIndex = cacheSliceIndex;
    return *this;
}

JString& RaiseEventOptions::toString(JString& retStr, bool withTypes) const {
    retStr += L"{channelID=";
    retStr += static_cast<int>(mChannelID);
    retStr += L", eventCaching=";
    retStr += static_cast<int>(mEventCaching);
    retStr += L", targetPlayers=";
    Common::JVector<int64_t>(mTargetPlayers, mNumTargetPlayers).toString(retStr, withTypes);
    retStr += L", numTargetPlayers=";
    retStr += static_cast<int>(mNumTargetPlayers);
    retStr += L", receiverGroup=";
    retStr += static_cast<int>(mReceiverGroup);
    retStr += L", interestGroup=";
    retStr += static_cast<int>(mInterestGroup);
    retStr += L", forwardToWebhook=";
    retStr += mForwardToWebhook ? L"true" : L"false";
    retStr += L", cacheSliceIndex=";
    retStr += mCacheSliceIndex;
    return retStr += L"}";
}

}  // namespace LoadBalancing
}  // namespace ExitGames
