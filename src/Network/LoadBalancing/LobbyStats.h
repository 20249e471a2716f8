#pragma once

#include <cstdint>

#include "ExitGames/Common.h"

namespace ExitGames {
namespace LoadBalancing {

// One lobby asked for in a lobby-statistics request.
class LobbyStatsRequest : public Common::Base {
public:
    explicit LobbyStatsRequest(const Common::JString& name = Common::JString(), uint8_t type = 0);
    ~LobbyStatsRequest() override = default;

    const Common::JString& getName() const { return mName; }
    uint8_t getType() const { return mType; }

    // "{name=<name>, type=<type>}"
    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    Common::JString mName;
    uint8_t mType;
};

// One lobby's counts in a lobby-statistics answer.
class LobbyStatsResponse : public Common::Base {
public:
    explicit LobbyStatsResponse(const Common::JString& name = Common::JString(), uint8_t type = 0, int peerCount = 0,
                                int roomCount = 0);
    ~LobbyStatsResponse() override = default;

    const Common::JString& getName() const { return mName; }
    uint8_t getType() const { return mType; }
    int getPeerCount() const { return mPeerCount; }
    int getRoomCount() const { return mRoomCount; }

    // "{name=<name>, type=<type>, peerCount=<n>, roomCount=<n>}"
    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    Common::JString mName;
    uint8_t mType;
    int mPeerCount;
    int mRoomCount;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
