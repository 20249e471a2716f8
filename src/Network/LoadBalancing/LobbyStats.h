/*
 * Holds the two value types of a lobby-statistics exchange: what to ask about a lobby, and what
 * came back for it. Both take their values in the constructor and offer only getters and a text
 * form. Peer::opLobbyStats reads the name and type of each request to build its parameters.
 */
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

    const Common::JString& getName() const { return name_; }
    uint8_t getType() const { return type_; }

    // "{name=<name>, type=<type>}"
    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    Common::JString name_;
    uint8_t type_;
};

// One lobby's counts in a lobby-statistics answer.
class LobbyStatsResponse : public Common::Base {
public:
    // The two counts are neighbouring ints, so swapping peers and rooms in a call still compiles;
    // peers come first.
    explicit LobbyStatsResponse(const Common::JString& name = Common::JString(), uint8_t type = 0, int peerCount = 0,
                                int roomCount = 0);
    ~LobbyStatsResponse() override = default;

    const Common::JString& getName() const { return name_; }
    uint8_t getType() const { return type_; }
    int getPeerCount() const { return peerCount_; }
    int getRoomCount() const { return roomCount_; }

    // "{name=<name>, type=<type>, peerCount=<n>, roomCount=<n>}"
    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    Common::JString name_;
    uint8_t type_;
    int peerCount_;
    int roomCount_;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
