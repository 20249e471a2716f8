/*
 * Declares the settings object that Peer::opRaiseEvent takes with each event. All fields have
 * defaults, so a caller starts from a default object and chains setters for what differs, for
 * example RaiseEventOptions().setChannelID(1).setInterestGroup(2). The getters hand the stored
 * values back unchanged.
 */
#pragma once

#include <cstdint>

#include "ExitGames/Common.h"

namespace ExitGames {
namespace LoadBalancing {

// How an event is sent. The target-player list is not owned: copies share the pointer, and the
// numbers must outlive every send that uses the options.
class RaiseEventOptions : public Common::Base {
public:
    // Explicit because every parameter has a default: otherwise a bare number could silently turn
    // into options with that channel.
    explicit RaiseEventOptions(uint8_t channelID = 0, uint8_t eventCaching = 0, const int64_t* targetPlayers = nullptr,
                               int16_t numTargetPlayers = 0, uint8_t receiverGroup = 0, uint8_t interestGroup = 0,
                               bool forwardToWebhook = false, int cacheSliceIndex = 0);
    ~RaiseEventOptions() override = default;

    uint8_t getChannelID() const { return channelId_; }
    RaiseEventOptions& setChannelID(uint8_t channelID);
    uint8_t getEventCaching() const { return eventCaching_; }
    RaiseEventOptions& setEventCaching(uint8_t eventCaching);
    // Null by default, together with a count of 0. Read it only along with getNumTargetPlayers, as
    // the array carries no end mark.
    const int64_t* getTargetPlayers() const { return targetPlayers_; }
    RaiseEventOptions& setTargetPlayers(const int64_t* targetPlayers);
    int16_t getNumTargetPlayers() const { return numTargetPlayers_; }
    RaiseEventOptions& setNumTargetPlayers(int16_t numTargetPlayers);
    uint8_t getReceiverGroup() const { return receiverGroup_; }
    RaiseEventOptions& setReceiverGroup(uint8_t receiverGroup);
    uint8_t getInterestGroup() const { return interestGroup_; }
    RaiseEventOptions& setInterestGroup(uint8_t interestGroup);
    bool getForwardToWebhook() const { return forwardToWebhook_; }
    RaiseEventOptions& setForwardToWebhook(bool forwardToWebhook);
    int getCacheSliceIndex() const { return cacheSliceIndex_; }
    RaiseEventOptions& setCacheSliceIndex(int cacheSliceIndex);

    // Appends to retStr, keeping the text already in it, and returns that same string.
    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    uint8_t channelId_;
    uint8_t eventCaching_;
    const int64_t* targetPlayers_;
    // Number of entries readable at targetPlayers_, signed and at most 32767.
    int16_t numTargetPlayers_;
    uint8_t receiverGroup_;
    uint8_t interestGroup_;
    bool forwardToWebhook_;
    int cacheSliceIndex_;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
