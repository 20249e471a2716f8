#pragma once

#include <cstdint>

#include "ExitGames/Common.h"
#include "ExitGames/Photon.h"
#include "Network/LoadBalancing/LobbyStats.h"

namespace ExitGames {
namespace LoadBalancing {

class Player;

// What the room client tells its owner. Every call happens on the thread that lets the client
// dispatch (Client::service(true)), synchronously, and the listener may call back into the client.
// Tables and vectors handed over belong to the caller and live for the duration of the call.
//
// The twelve operations from onFindFriendsResponse on have empty default bodies; the others must
// be provided.
class Listener : public virtual Common::BaseListener {
public:
    ~Listener() override = default;

    // Every line of the client's logger and of the peer (debugReturn of BaseListener).
    void debugReturn(int debugLevel, const Common::JString& string) override = 0;

    // Status 1023, 1026, 1039 to 1043: the connection is lost or could not be made.
    virtual void connectionErrorReturn(int errorCode) = 0;
    // Status 1030.
    virtual void clientErrorReturn(int errorCode) = 0;
    // Status 1027, 1029, 1031, 1033, 1035, 1037.
    virtual void warningReturn(int warningCode) = 0;
    // Status -1 and -2.
    virtual void serverErrorReturn(int errorCode) = 0;

    // Event 255: a player entered the room; player is the room's record of that player.
    virtual void joinRoomEventAction(int64_t playerNr, const Common::JVector<int64_t>& playernrs,
                                     const Player& player) = 0;
    // Event 254: a player left the room (or went inactive).
    virtual void leaveRoomEventAction(int64_t playerNr, bool isInactive) = 0;
    // Every other event, with its sender and its content as received (the null object when it
    // carries none).
    virtual void customEventAction(int64_t playerNr, uint8_t eventCode, const Common::Object& eventContent) = 0;

    // The first connection finished (0), or a fatal error ended it.
    virtual void connectReturn(int errorCode, const Common::JString& errorString) = 0;
    // The connection ended.
    virtual void disconnectReturn() = 0;

    // The result of a room operation, by the kind of the last join. On success the local player's
    // number and the room's and players' custom properties; on failure 0, two empty tables and
    // the server's code and message.
    virtual void createRoomReturn(int64_t localPlayerNr, const Common::Hashtable& roomProperties,
                                  const Common::Hashtable& playerProperties, int errorCode,
                                  const Common::JString& errorString) = 0;
    virtual void joinOrCreateRoomReturn(int64_t localPlayerNr, const Common::Hashtable& roomProperties,
                                        const Common::Hashtable& playerProperties, int errorCode,
                                        const Common::JString& errorString) = 0;
    virtual void joinRoomReturn(int64_t localPlayerNr, const Common::Hashtable& roomProperties,
                                const Common::Hashtable& playerProperties, int errorCode,
                                const Common::JString& errorString) = 0;
    virtual void joinRandomRoomReturn(int64_t localPlayerNr, const Common::Hashtable& roomProperties,
                                      const Common::Hashtable& playerProperties, int errorCode,
                                      const Common::JString& errorString) = 0;
    // Operation 100: join or create a random room of a level.
    virtual void joinCreateRandomRoomReturn(int64_t localPlayerNr, const Common::Hashtable& roomProperties,
                                            const Common::Hashtable& playerProperties, int errorCode,
                                            const Common::JString& errorString) = 0;
    // Back on the master server after leaving a room.
    virtual void leaveRoomReturn(int errorCode, const Common::JString& errorString) = 0;
    // The lobby that the application asked for was joined.
    virtual void joinLobbyReturn() = 0;
    virtual void leaveLobbyReturn() = 0;
    // Every operation response the client does not handle itself (the game's own operations
    // among them): its code, its whole parameter table, its return code and debug message.
    virtual void customOperationReturn(uint8_t operationCode, const Photon::ParameterTable& parameters, int errorCode,
                                       const Common::JString& errorString) = 0;

    virtual void onFindFriendsResponse() {}
    virtual void onLobbyStatsResponse(const Common::JVector<LobbyStatsResponse>& /*lobbyStats*/) {}
    virtual void webRpcReturn(int /*errorCode*/, const Common::JString& /*errorString*/,
                              const Common::JString& /*uriPath*/, int /*resultCode*/,
                              const Common::Dictionary<Common::Object, Common::Object>& /*returnData*/) {}
    // Events 230 and 229: the lobby's room list changed.
    virtual void onRoomListUpdate() {}
    virtual void onRoomPropertiesChange(const Common::Hashtable& /*changes*/) {}
    virtual void onPlayerPropertiesChange(int64_t /*playerNr*/, const Common::Hashtable& /*changes*/) {}
    // Event 226: new application statistics.
    virtual void onAppStatsUpdate() {}
    virtual void onLobbyStatsUpdate(const Common::JVector<LobbyStatsResponse>& /*lobbyStats*/) {}
    virtual void onCacheSliceChanged(int /*cacheSliceIndex*/) {}
    virtual void onCustomAuthenticationIntermediateStep(
        const Common::Dictionary<Common::JString, Common::Object>& /*customResponseData*/) {}
    virtual void onAvailableRegions(const Common::JVector<Common::JString>& /*availableRegions*/,
                                    const Common::JVector<Common::JString>& /*availableRegionServers*/) {}
    // A server handed out a session secret (already stored in the client's authentication values).
    virtual void onSecretReceival(const Common::JString& /*secret*/) {}
};

}  // namespace LoadBalancing
}  // namespace ExitGames
