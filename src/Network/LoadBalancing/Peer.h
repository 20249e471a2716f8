#pragma once

#include <cstdint>

#include "ExitGames/Photon.h"
#include "Network/LoadBalancing/AuthenticationValues.h"
#include "Network/LoadBalancing/Codes.h"
#include "Network/LoadBalancing/LobbyStats.h"
#include "Network/LoadBalancing/RaiseEventOptions.h"
#include "Network/LoadBalancing/RoomOptions.h"

namespace ExitGames {
namespace LoadBalancing {

// The operation layer of the room client: turns every operation of the room protocol into an
// operation request and hands it to the SDK peer. Every operation answers what the SDK peer's
// opCustom answered (true when the request was queued); unless said otherwise a request goes
// reliably, on channel 0, unencrypted. The operations look at no connection state.
class Peer : public Photon::PhotonPeer {
public:
    Peer(Photon::PhotonListener& listener, uint8_t connectionProtocol = Photon::ConnectionProtocol::Udp);
    ~Peer() override;

    virtual bool opJoinLobby(const Common::JString& lobbyName = Common::JString(),
                             uint8_t lobbyType = LobbyType::DEFAULT);
    virtual bool opLeaveLobby();
    virtual bool opCreateRoom(const Common::JString& roomName, const RoomOptions& options,
                              const Common::Hashtable& customLocalPlayerProperties = Common::Hashtable());
    // Refused (false, nothing sent) for an empty room name.
    virtual bool opJoinRoom(const Common::JString& roomName, const RoomOptions& options,
                            const Common::Hashtable& customLocalPlayerProperties = Common::Hashtable(),
                            bool createIfNotExists = false, int64_t playerNumber = 0, int cacheSliceIndex = 0);
    virtual bool opJoinRandomRoom(const Common::Hashtable& customRoomProperties = Common::Hashtable(),
                                  uint8_t maxPlayers = 0, uint8_t matchmakingMode = MatchmakingMode::FILL_ROOM,
                                  const Common::JString& lobbyName = Common::JString(),
                                  uint8_t lobbyType = LobbyType::DEFAULT,
                                  const Common::JString& sqlLobbyFilter = Common::JString());
    virtual bool opLeaveRoom(bool willComeBack = false);
    // With a secret in the authentication values only the secret (and the lobby-statistics flag)
    // is sent; otherwise the application and login data. Either form goes encrypted when asked.
    virtual bool opAuthenticate(const Common::JString& appID, const Common::JString& appVersion, bool encrypted,
                                const Common::JString& appInfo, const Common::JString& loginUserID,
                                const Common::JString& loginPassword, const Common::JString& deviceID,
                                const AuthenticationValues& authenticationValues, bool lobbyStats = false,
                                const Common::JString& regionCode = Common::JString());
    // Refused (false, nothing sent) without names.
    virtual bool opFindFriends(const Common::JString* friendsToFind, int16_t numFriendsToFind);
    virtual bool opLobbyStats(
        const Common::JVector<LobbyStatsRequest>& lobbiesToQuery = Common::JVector<LobbyStatsRequest>());
    // A null vector leaves its parameter out; an empty one is sent as an empty array.
    virtual bool opChangeGroups(const Common::JVector<uint8_t>* groupsToRemove,
                                const Common::JVector<uint8_t>* groupsToAdd);
    virtual bool opWebRpc(const Common::JString& uriPath);
    virtual bool opGetRegions(bool encrypted, const Common::JString& appID);
    virtual bool opSetPropertiesOfPlayer(int64_t playerNr, const Common::Hashtable& properties);
    virtual bool opSetPropertiesOfRoom(const Common::Hashtable& properties, bool webForward = false);
    virtual bool opRaiseEvent(bool reliable, const Common::Object& parameters, uint8_t eventCode,
                              const RaiseEventOptions& options = RaiseEventOptions());
    virtual bool opWebRpc(const Common::JString& uriPath, const Common::Object& parameters);

    // Raises an event whose data is one value of a kind the SDK carries (int64 gives 'l').
    template <class T>
    bool opRaiseEvent(bool reliable, const T& parameters, uint8_t eventCode,
                      const RaiseEventOptions& options = RaiseEventOptions()) {
        const Common::Object data = Common::toObject(parameters);
        const RaiseEventOptions optionsCopy(options);
        return opRaiseEvent(reliable, data, eventCode, optionsCopy);
    }

    // Join or create a random room of a level (operation 100): the create-room parameters and,
    // when the player's level is not 0, that level.
    bool opJoinCreateRandomRoom(const Common::JString& roomName, const RoomOptions& options,
                                const Common::Hashtable& customLocalPlayerProperties, int16_t playerLevel);

    // The parameter tables of create room (227), join room (226) and operation 100.
    Photon::ParameterTable opCreateRoomImplementation(const Common::JString& roomName, const RoomOptions& options,
                                                      const Common::Hashtable& customLocalPlayerProperties) const;
    Photon::ParameterTable opJoinRoomImplementation(const Common::JString& roomName, const RoomOptions& options,
                                                    const Common::Hashtable& customLocalPlayerProperties,
                                                    bool createIfNotExists, int64_t playerNumber,
                                                    int cacheSliceIndex) const;
    Photon::ParameterTable opJoinCreateRandomRoomImplementation(const Common::JString& roomName,
                                                                const RoomOptions& options,
                                                                const Common::Hashtable& customLocalPlayerProperties,
                                                                int16_t playerLevel) const;
    // The part shared by creating and joining; options may be null (a plain join).
    Photon::ParameterTable enterRoomImplementation(const RoomOptions* options,
                                                   const Common::Hashtable& customLocalPlayerProperties) const;

private:
    bool send(uint8_t operationCode, const Photon::ParameterTable& parameters, bool reliable = true,
              uint8_t channelID = 0, bool encrypt = false);
    void logAuthenticate(const Photon::ParameterTable& parameters) const;

    Photon::PhotonListener& listener_;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
