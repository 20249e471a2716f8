#include "Network/LoadBalancing/RoomOptions.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::Hashtable;
using Common::JString;
using Common::JVector;

RoomOptions::RoomOptions(bool isVisible, bool isOpen, uint8_t maxPlayers, const Hashtable& customRoomProperties,
                         const JVector<JString>& propsListedInLobby, const JString& lobbyName, uint8_t lobbyType,
                         int playerTtl, int emptyRoomTtl)
    : mIsVisible(isVisible),
      mIsOpen(isOpen),
      mMaxPlayers(maxPlayers),
      mGameLevel(1),
      mCustomRoomProperties(customRoomProperties),
      mPropsListedInLobby(propsListedInLobby),
      mLobbyName(lobbyName),
      mLobbyType(lobbyType),
      mPlayerTtl(playerTtl),
      mEmptyRoomTtl(emptyRoomTtl) {}

RoomOptions& RoomOptions::setIsVisible(bool isVisible) {
    mIsVisible = isVisible;
    return *this;
}

RoomOptions& RoomOptions::setIsOpen(bool isOpen) {
    mIsOpen = isOpen;
    return *this;
}

RoomOptions& RoomOptions::setMaxPlayers(uint8_t maxPlayers) {
    mMaxPlayers = maxPlayers;
    return *this;
}

RoomOptions& RoomOptions::setGameLevel(uint8_t gameLevel) {
    mGameLevel = gameLevel;
    return *this;
}

RoomOptions& RoomOptions::setCustomRoomProperties(const Hashtable& customRoomProperties) {
    mCustomRoomProperties = customRoomProperties;
    return *this;
}

RoomOptions& RoomOptions::setPropsListedInLobby(const JVector<JString>& propsListedInLobby) {
    mPropsListedInLobby = propsListedInLobby;
    return *this;
}

RoomOptions& RoomOptions::setLobbyName(const JString& lobbyName) {
    mLobbyName = lobbyName;
    return *this;
}

RoomOptions& RoomOptions::setABTestInfo(const JString& abTestInfo) {
    mABTestInfo = abTestInfo;
    return *this;
}

RoomOptions& RoomOptions::setLobbyType(uint8_t lobbyType) {
    mLobbyType = lobbyType;
    return *this;
}

RoomOptions& RoomOptions::setPlayerTtl(int playerTtl) {
    mPlayerTtl = playerTtl;
    return *this;
}

RoomOptions& RoomOptions::setEmptyRoomTtl(int emptyRoomTtl) {
    mEmptyRoomTtl = emptyRoomTtl;
    return *this;
}

JString& RoomOptions::toString(JString& retStr, bool withTypes) const {
    retStr += L"{isVisible=";
    retStr += mIsVisible ? L"true" : L"false";
    retStr += L", isOpen=";
    retStr += mIsOpen ? L"true" : L"false";
    retStr += L", maxPlayers=";
    retStr += static_cast<int>(mMaxPlayers);
    retStr += L", customRoomProperties=";
    mCustomRoomProperties.toString(retStr, withTypes);
    retStr += L", propsListedInLobby=";
    mPropsListedInLobby.toString(retStr, withTypes);
    retStr += L", lobbyName=";
    retStr += mLobbyName;
    retStr += L", lobbyType=";
    retStr += static_cast<int>(mLobbyType);
    retStr += L", playerTtl=";
    retStr += mPlayerTtl;
    retStr += L", emptyRoomTtl=";
    retStr += mEmptyRoomTtl;
    return retStr += L"}";
}

}  // namespace LoadBalancing
}  // namespace ExitGames
