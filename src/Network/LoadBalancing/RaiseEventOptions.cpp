/*
 * Carries the settings for sending one event as plain values. The constructor and the setters
 * store what they are given without checking ranges or comparing fields with each other, and each
 * setter returns the same object so that calls can be chained. The target players are held as a
 * pointer and a separate count, which the caller has to keep in step.
 */
#include "Network/LoadBalancing/RaiseEventOptions.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::JString;

RaiseEventOptions::RaiseEventOptions(uint8_t channelID, uint8_t eventCaching, const int64_t* targetPlayers,
                                     int16_t numTargetPlayers, uint8_t receiverGroup, uint8_t interestGroup,
                                     bool forwardToWebhook, int cacheSliceIndex)
    : channelId_(channelID),
      eventCaching_(eventCaching),
      targetPlayers_(targetPlayers),
      numTargetPlayers_(numTargetPlayers),
      receiverGroup_(receiverGroup),
      interestGroup_(interestGroup),
      forwardToWebhook_(forwardToWebhook),
      cacheSliceIndex_(cacheSliceIndex) {}

RaiseEventOptions& RaiseEventOptions::setChannelID(uint8_t channelID) {
    channelId_ = channelID;
    return *this;
}

RaiseEventOptions& RaiseEventOptions::setEventCaching(uint8_t eventCaching) {
    eventCaching_ = eventCaching;
    return *this;
}

// Leaves the count alone, so a new list needs its length set too:
// setTargetPlayers(ids).setNumTargetPlayers(2) for two numbers.
RaiseEventOptions& RaiseEventOptions::setTargetPlayers(const int64_t* targetPlayers) {
    targetPlayers_ = targetPlayers;
    return *this;
}

// Must not exceed the length of the array behind the target pointer, because toString reads that
// many numbers from it.
RaiseEventOptions& RaiseEventOptions::setNumTargetPlayers(int16_t numTargetPlayers) {
    numTargetPlayers_ = numTargetPlayers;
    return *this;
}

RaiseEventOptions& RaiseEventOptions::setReceiverGroup(uint8_t receiverGroup) {
    receiverGroup_ = receiverGroup;
    return *this;
}

RaiseEventOptions& RaiseEventOptions::setInterestGroup(uint8_t interestGroup) {
    interestGroup_ = interestGroup;
    return *this;
}

RaiseEventOptions& RaiseEventOptions::setForwardToWebhook(bool forwardToWebhook) {
    forwardToWebhook_ = forwardToWebhook;
    return *this;
}

RaiseEventOptions& RaiseEventOptions::setCacheSliceIndex(int cacheSliceIndex) {
    cacheSliceIndex_ = cacheSliceIndex;
    return *this;
}

JString& RaiseEventOptions::toString(JString& retStr, bool withTypes) const {
    retStr += L"{channelID=";
    // The casts to int here and below have byte-sized values written as numbers, not taken for
    // characters.
    retStr += static_cast<int>(channelId_);
    retStr += L", eventCaching=";
    retStr += static_cast<int>(eventCaching_);
    retStr += L", targetPlayers=";
    // The temporary vector is built from the caller's array, so that array must still be alive
    // when the options are only being logged.
    Common::JVector<int64_t>(targetPlayers_, numTargetPlayers_).toString(retStr, withTypes);
    retStr += L", numTargetPlayers=";
    retStr += static_cast<int>(numTargetPlayers_);
    retStr += L", receiverGroup=";
    retStr += static_cast<int>(receiverGroup_);
    retStr += L", interestGroup=";
    retStr += static_cast<int>(interestGroup_);
    retStr += L", forwardToWebhook=";
    retStr += forwardToWebhook_ ? L"true" : L"false";
    retStr += L", cacheSliceIndex=";
    retStr += cacheSliceIndex_;
    return retStr += L"}";
}

}  // namespace LoadBalancing
}  // namespace ExitGames
