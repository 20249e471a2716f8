/*
 * Collects the settings with which a room is created or joined, before Peer turns them into
 * request parameters. The constructor covers most of them, and chained setters change single
 * values afterwards. Values are stored as given, with no range checks and no comparison between
 * fields, so a wrong combination is not noticed here.
 */
#include "Network/LoadBalancing/RoomOptions.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::Hashtable;
using Common::JString;
using Common::JVector;

// Game level and test info are no constructor parameters: the level starts at 1, and both are
// changed through their setters.
RoomOptions::RoomOptions(bool isVisible, bool isOpen, uint8_t maxPlayers, const Hashtable& customRoomProperties,
                         const JVector<JString>& propsListedInLobby, const JString& lobbyName, uint8_t lobbyType,
                         int playerTtl, int emptyRoomTtl)
    : isVisible_(isVisible),
      isOpen_(isOpen),
      maxPlayers_(maxPlayers),
      gameLevel_(1),
      customRoomProperties_(customRoomProperties),
      propsListedInLobby_(propsListedInLobby),
      lobbyName_(lobbyName),
      lobbyType_(lobbyType),
      playerTtl_(playerTtl),
      emptyRoomTtl_(emptyRoomTtl) {}

RoomOptions& RoomOptions::setIsVisible(bool isVisible) {
    isVisible_ = isVisible;
    return *this;
}

RoomOptions& RoomOptions::setIsOpen(bool isOpen) {
    isOpen_ = isOpen;
    return *this;
}

RoomOptions& RoomOptions::setMaxPlayers(uint8_t maxPlayers) {
    maxPlayers_ = maxPlayers;
    return *this;
}

// Holds 0 to 255; a larger integer wraps when converted to the parameter type, so 256 would arrive
// as 0.
RoomOptions& RoomOptions::setGameLevel(uint8_t gameLevel) {
    gameLevel_ = gameLevel;
    return *this;
}

// Replaces the whole table; unlike the property updates of a Room, nothing is merged with the
// earlier entries.
RoomOptions& RoomOptions::setCustomRoomProperties(const Hashtable& customRoomProperties) {
    customRoomProperties_ = customRoomProperties;
    return *this;
}

// Replaces the earlier list instead of adding to it, so pass all the names at once.
RoomOptions& RoomOptions::setPropsListedInLobby(const JVector<JString>& propsListedInLobby) {
    propsListedInLobby_ = propsListedInLobby;
    return *this;
}

RoomOptions& RoomOptions::setLobbyName(const JString& lobbyName) {
    lobbyName_ = lobbyName;
    return *this;
}

RoomOptions& RoomOptions::setABTestInfo(const JString& abTestInfo) {
    abTestInfo_ = abTestInfo;
    return *this;
}

RoomOptions& RoomOptions::setLobbyType(uint8_t lobbyType) {
    lobbyType_ = lobbyType;
    return *this;
}

// Takes a signed int and stores negative values as they are, as does setEmptyRoomTtl.
RoomOptions& RoomOptions::setPlayerTtl(int playerTtl) {
    playerTtl_ = playerTtl;
    return *this;
}

RoomOptions& RoomOptions::setEmptyRoomTtl(int emptyRoomTtl) {
    emptyRoomTtl_ = emptyRoomTtl;
    return *this;
}

// Appends to retStr and returns it. The withTypes flag reaches only the property table and the
// list of names; the other values look the same either way.
JString& RoomOptions::toString(JString& retStr, bool withTypes) const {
    retStr += L"{isVisible=";
    retStr += isVisible_ ? L"true" : L"false";
    retStr += L", isOpen=";
    retStr += isOpen_ ? L"true" : L"false";
    retStr += L", maxPlayers=";
    // Cast to int so that the byte is written as a number, as with the lobby type below.
    retStr += static_cast<int>(maxPlayers_);
    retStr += L", customRoomProperties=";
    customRoomProperties_.toString(retStr, withTypes);
    retStr += L", propsListedInLobby=";
    propsListedInLobby_.toString(retStr, withTypes);
    retStr += L", lobbyName=";
    retStr += lobbyName_;
    retStr += L", lobbyType=";
    retStr += static_cast<int>(lobbyType_);
    retStr += L", playerTtl=";
    retStr += playerTtl_;
    retStr += L", emptyRoomTtl=";
    retStr += emptyRoomTtl_;
    return retStr += L"}";
}

}  // namespace LoadBalancing
}  // namespace ExitGames
