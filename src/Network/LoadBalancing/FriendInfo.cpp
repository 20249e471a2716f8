#include "Network/LoadBalancing/FriendInfo.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::JString;

FriendInfo::FriendInfo(const JString& name, bool online, const JString& room)
    : mName(name), mOnline(online), mRoom(room) {}

JString& FriendInfo::toString(JString& retStr, bool /*withTypes*/) const {
    retStr += L"{";
    retStr += mName;
    retStr += L" ";
    if (mOnline) {
        retStr += L"on, ";
        if (getIsInRoom()) {
            retStr += L"in room ";
            retStr += mRoom;
        } else {
            retStr += L"not in a room";
        }
    } else {
        retStr += L"off";
    }
    return retStr += L"}";
}

}  // namespace LoadBalancing
}  // namespace ExitGames
