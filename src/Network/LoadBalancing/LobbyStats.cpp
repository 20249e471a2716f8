/*
 * Describes lobbies by name and type, with peer and room counts added in the response. Both
 * toString methods append to the caller's string and share one helper for the common start.
 */
#include "Network/LoadBalancing/LobbyStats.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::JString;

namespace {
// Leaves the brace open so that callers can add fields, and each caller must close it. A response
// for lobby "a" of type 0 with 5 peers and 2 rooms gives "{name=a, type=0, peerCount=5,
// roomCount=2}".
void appendNameAndType(JString& retStr, const JString& name, uint8_t type) {
    retStr += L"{name=";
    retStr += name;
    retStr += L", type=";
    retStr += static_cast<int>(type);
}
}  // namespace

LobbyStatsRequest::LobbyStatsRequest(const JString& name, uint8_t type) : name_(name), type_(type) {}

JString& LobbyStatsRequest::toString(JString& retStr, bool /*withTypes*/) const {
    appendNameAndType(retStr, name_, type_);
    return retStr += L"}";
}

LobbyStatsResponse::LobbyStatsResponse(const JString& name, uint8_t type, int peerCount, int roomCount)
    : name_(name), type_(type), peerCount_(peerCount), roomCount_(roomCount) {}

JString& LobbyStatsResponse::toString(JString& retStr, bool /*withTypes*/) const {
    appendNameAndType(retStr, name_, type_);
    retStr += L", peerCount=";
    retStr += peerCount_;
    retStr += L", roomCount=";
    retStr += roomCount_;
    return retStr += L"}";
}

}  // namespace LoadBalancing
}  // namespace ExitGames
