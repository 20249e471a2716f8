/*
 * Holds one friend's name, online flag and room, and renders them as text.
 */
#include "Network/LoadBalancing/FriendInfo.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::JString;

FriendInfo::FriendInfo(const JString& name, bool online, const JString& room)
    : name_(name), online_(online), room_(room) {}

JString& FriendInfo::toString(JString& retStr, bool /*withTypes*/) const {
    retStr += L"{";
    retStr += name_;
    retStr += L" ";
    if (online_) {
        retStr += L"on, ";
        // Reached only for an online friend: with online_ false, a stored room name is left out
        // and the text ends in "off".
        if (getIsInRoom()) {
            retStr += L"in room ";
            retStr += room_;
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
