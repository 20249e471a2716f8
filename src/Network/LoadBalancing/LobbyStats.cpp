#include "Network/LoadBalancing/LobbyStats.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::JString;

namespace {
void appendNameAndType(JString& retStr, const JString& name, uint8_t type) {
    retStr += L"{name=";
    retStr += name;
    retStr += L", type=";
    retStr += static_cast<int>(type);
}
}  // namespace

LobbyStatsRequest::LobbyStatsRequest(const JString& name, uint8_t type) : mName(name), mType(type) {}

JString& LobbyStatsRequest::toString(JString& retStr, bool /*withTypes*/) const {
    appendNameAndType(retStr, mName, mType);
    return retStr += L"}";
}

LobbyStatsResponse::LobbyStatsResponse(const JString& name, uint8_t type, int peerCount, int roomCount)
    : mName(name), mType(type), mPeerCount(peerCount), mRoomCount(roomCount) {}

JString& LobbyStatsResponse::toString(JString& retStr, bool /*withTypes*/) const {
    appendNameAndType(retStr, mName, mType);
    retStr += L", peerCount=";
    retStr += mPeerCount;
    retStr += L", roomCount=";
    retStr += mRoomCount;
    return retStr += L"}";
}

}  // namespace LoadBalancing
}  // namespace ExitGames
