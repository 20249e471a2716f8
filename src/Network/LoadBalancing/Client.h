#pragma once

#include <cstdint>

#include "ExitGames/Common.h"
#include "ExitGames/Photon.h"
#include "Network/LoadBalancing/AuthenticationValues.h"
#include "Network/LoadBalancing/ClientInterface.h"
#include "Network/LoadBalancing/Codes.h"
#include "Network/LoadBalancing/Factories.h"
#include "Network/LoadBalancing/FriendInfo.h"
#include "Network/LoadBalancing/Listener.h"
#include "Network/LoadBalancing/LobbyStats.h"
#include "Network/LoadBalancing/LoginData.h"
#include "Network/LoadBalancing/MutableRoom.h"
#include "Network/LoadBalancing/Peer.h"
#include "Network/LoadBalancing/Player.h"
#include "Network/LoadBalancing/Room.h"
#include "Network/LoadBalancing/RoomOptions.h"

namespace ExitGames {
namespace LoadBalancing {

// The connection states of the room client. 13 and 17 are never entered, so that the states on
// a game server are exactly 11 to 18 and those in which an error sends the client back to the
// master server exactly 12 to 14.
struct ClientState {
    static constexpr int CREATED = 0;
    static constexpr int DISCONNECTED = 1;
    static constexpr int CONNECTING_TO_NAMESERVER = 2;
    static constexpr int CONNECTED_TO_NAMESERVER = 3;
    static constexpr int DISCONNECTING_FROM_NAMESERVER = 4;
    static constexpr int CONNECTING_TO_MASTERSERVER = 5;
    static constexpr int CONNECTED_TO_MASTERSERVER = 6;
    static constexpr int WAITING_FOR_AUTHENTICATION_STEP = 7;
    static constexpr int AUTHENTICATED = 8;
    static constexpr int JOINED_LOBBY = 9;
    static constexpr int DISCONNECTING_FROM_MASTERSERVER = 10;
    static constexpr int CONNECTING_TO_GAMESERVER = 11;
    static constexpr int CONNECTED_TO_GAMESERVER = 12;
    static constexpr int JOINING = 14;
    static constexpr int JOINED = 15;
    static constexpr int LEAVING = 16;
    static constexpr int DISCONNECTING_FROM_GAMESERVER = 18;
    static constexpr int CONNECTING_TO_MASTERSERVER_FROM_GAMESERVER = 19;
    static constexpr int CONNECTED_TO_MASTERSERVER_FROM_GAMESERVER = 20;
    static constexpr int AUTHENTICATED_FROM_GAMESERVER = 21;
    static constexpr int DISCONNECTING = 22;
};

// The kind of the last room operation: which operation is sent again on the game server and
// which listener operation hears the result.
struct JoinType {
    static constexpr uint8_t NONE = 0;
    static constexpr uint8_t CREATE_ROOM = 255;
    static constexpr uint8_t JOIN_OR_CREATE_ROOM = 254;
    static constexpr uint8_t JOIN_ROOM = 253;
    static constexpr uint8_t JOIN_RANDOM_ROOM = 252;
    static constexpr uint8_t JOIN_CREATE_RANDOM_ROOM = 249;  // operation 100
};

// Who asked for the lobby: the application (opJoinLobby) or the client after authenticating.
struct LobbyJoinMarker {
    static constexpr uint8_t NONE = 0;
    static constexpr uint8_t BY_APPLICATION = 250;
    static constexpr uint8_t AUTOMATIC = 251;
};

struct ServerType {
    static constexpr uint8_t NAME_SERVER = 0;
    static constexpr uint8_t MASTER_SERVER = 1;
};

struct RegionSelectionMode {
    static constexpr uint8_t DEFAULT = 0;  // the first region the name server lists
    static constexpr uint8_t SELECT = 1;   // the application chooses (selectRegion)
    static constexpr uint8_t BEST = 2;     // ping every region server and take the fastest
};

// Why the connection ended (getDisconnectedCause); 0 until something sets it.
struct DisconnectCause {
    static constexpr int NONE = 0;
    static constexpr int DISCONNECT_BY_SERVER_LOGIC = 1;               // status 1042
    static constexpr int CONNECT_FAILED = 2;                           // status 1023
    static constexpr int SERVER_FULL = 3;                              // status 1041
    static constexpr int MAINTENANCE_OR_OTHER_LOGIN = 4;               // status 1043
    static constexpr int DISCONNECT_FOR_INACTIVITY = 5;                // status 1040
    static constexpr int TRANSPORT_ERROR_OR_TIMEOUT = 6;               // status 1026 or 1039
    static constexpr int INVALID_AUTHENTICATION = 7;                   // authenticate error 32767
    static constexpr int MAX_PLAYERS_REACHED = 8;                      // authenticate error 32757
    static constexpr int INVALID_REGION = 9;                           // authenticate error 32756
    static constexpr int OPERATION_NOT_ALLOWED_IN_CURRENT_STATE = 10;  // authenticate error -3
    static constexpr int CUSTOM_AUTHENTICATION_FAILED = 11;            // authenticate error 32755
};

// The room client: the one object through which the application talks to the realtime servers.
// It moves the connection between a name server (region lookup), the master server
// (authentication, lobby, matchmaking) and a game server (the room), keeps the connection state,
// the joined room and the local player, and reports every result to its listener.
//
// Used by one thread at a time; the listener is called only from service(true) (and
// dispatchIncomingCommands) on the calling thread.
class Client : public Photon::PhotonListener, public ClientInterface {
public:
    // The default name server's address (a deployment setting, read when the library loads).
    static const Common::JString M_NAMESERVER;

    Client(Listener& listener, const Common::JString& applicationID, const Common::JString& appVersion,
           uint8_t connectionProtocol = Photon::ConnectionProtocol::Udp, bool autoLobbyStats = false,
           uint8_t regionSelectionMode = RegionSelectionMode::DEFAULT);
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // --- the peer's callbacks
    void debugReturn(int debugLevel, const Common::JString& string) override;
    void onOperationResponse(const Photon::OperationResponse& operationResponse) override;
    void onStatusChanged(int statusCode) override;
    void onEvent(const Photon::OperationEvent& eventData) override;
    void onPingResponse(const Common::JString& address, unsigned int pingMs) override;

    // --- connection
    // Adds the default port to an address without one; true when the peer accepted the connect
    // (the outcome arrives through the status callbacks).
    virtual bool connect(const AuthenticationValues& authenticationValues = AuthenticationValues(),
                         const Common::JString& username = Common::JString(),
                         const Common::JString& serverAddress = M_NAMESERVER,
                         uint8_t serverType = ServerType::NAME_SERVER);
    virtual void disconnect();
    virtual void service(bool dispatchIncomingCommands = true);
    virtual void serviceBasic();
    virtual bool opCustom(const Photon::OperationRequest& operationRequest, bool sendReliable, uint8_t channelID = 0,
                          bool encrypt = false);
    virtual bool sendOutgoingCommands();
    virtual bool sendAcksOnly();
    virtual bool dispatchIncomingCommands();
    virtual bool establishEncryption();
    virtual void fetchServerTimestamp();
    virtual void resetTrafficStats();
    virtual void resetTrafficStatsMaximumCounters();
    virtual Common::JString vitalStatsToString(bool all) const;

    // --- lobby and rooms
    virtual bool opJoinLobby(const Common::JString& lobbyName = Common::JString(),
                             uint8_t lobbyType = LobbyType::DEFAULT);
    virtual bool opLeaveLobby();
    virtual bool opCreateRoom(const Common::JString& gameID, const RoomOptions& options = RoomOptions());
    virtual bool opJoinOrCreateRoom(const Common::JString& gameID, const RoomOptions& options = RoomOptions(),
                                    int cacheSliceIndex = 0);
    virtual bool opJoinRoom(const Common::JString& gameID, int64_t playerNr = 0, int cacheSliceIndex = 0);
    virtual bool opJoinRandomRoom(const Common::Hashtable& customRoomProperties = Common::Hashtable(),
                                  uint8_t maxPlayers = 0, uint8_t matchmakingMode = MatchmakingMode::FILL_ROOM,
                                  const Common::JString& lobbyName = Common::JString(),
                                  uint8_t lobbyType = LobbyType::DEFAULT,
                                  const Common::JString& sqlLobbyFilter = Common::JString());
    // Operation 100: a random room of the options' game level (with their A/B tag), created when
    // none is free. A player level of 0 is left out of the request.
    virtual bool opJoinCreateRandomRoom(const Common::JString& gameID, int16_t playerLevel,
                                        const RoomOptions& options = RoomOptions());
    virtual bool opLeaveRoom(bool willComeBack = false);
    virtual bool opFindFriends(const Common::JString* friendsToFind, int16_t numFriendsToFind);
    virtual bool opLobbyStats(
        const Common::JVector<LobbyStatsRequest>& lobbiesToQuery = Common::JVector<LobbyStatsRequest>());
    virtual bool opChangeGroups(const Common::JVector<uint8_t>* groupsToRemove,
                                const Common::JVector<uint8_t>* groupsToAdd);
    virtual bool opCustomAuthenticationSendNextStepData(const AuthenticationValues& authenticationValues);
    virtual bool opWebRpc(const Common::JString& uriPath);
    virtual bool selectRegion(const Common::JString& selectedRegion);
    virtual bool opGetRegions(bool encrypted, const Common::JString& appID);
    bool opSetPropertiesOfPlayer(int64_t playerNr, const Common::Hashtable& properties) override;
    bool opSetPropertiesOfRoom(const Common::Hashtable& properties, bool webForward = false) override;

    // --- lobby room records and factories
    virtual Room* createRoom(const Common::JString& name, const Common::Hashtable& properties);
    virtual void destroyRoom(const Room* room) const;
    virtual MutablePlayerFactory* getMutablePlayerFactory() const;
    virtual MutableRoomFactory* getMutableRoomFactory() const;
    virtual void pingBestRegion(unsigned int pingsPerRegion);

    // --- the peer's values
    int getServerTimeOffset() const;
    int getServerTime() const;
    int64_t getBytesOut() const;
    int64_t getBytesIn() const;
    int getByteCountCurrentDispatch() const;
    int getByteCountLastOperation() const;
    int getSentCountAllowance() const;
    void setSentCountAllowance(int sentCountAllowance);
    int getTimePingInterval() const;
    void setTimePingInterval(int timePingInterval);
    int getRoundTripTime() const;
    int getRoundTripTimeVariance() const;
    int getTimestampOfLastSocketReceive() const;
    int getDebugOutputLevel() const;
    // The client's logger level and, when the logger takes it, the peer's (whose answer is
    // returned); false for a level outside 0 to 4.
    bool setDebugOutputLevel(int debugLevel);
    int getIncomingReliableCommandsCount() const;
    int getPeerId() const;
    int getDisconnectTimeout() const;
    void setDisconnectTimeout(int disconnectTimeout);
    int getQueuedIncomingCommands() const;
    int getQueuedOutgoingCommands() const;
    bool getIsEncryptionAvailable() const;
    int getResentReliableCommands() const;
    int getLimitOfUnreliableCommands() const;
    void setLimitOfUnreliableCommands(int value);
    bool getCrcEnabled() const;
    void setCrcEnabled(bool crcEnabled);
    int getPacketLossByCrc() const;
    bool getTrafficStatsEnabled() const;
    void setTrafficStatsEnabled(bool trafficStatsEnabled);
    int getTrafficStatsElapsedMs() const;
    const Photon::TrafficStats& getTrafficStatsIncoming() const;
    const Photon::TrafficStats& getTrafficStatsOutgoing() const;
    const Photon::TrafficStatsGameLevel& getTrafficStatsGameLevel() const;
    uint8_t getQuickResendAttempts() const;
    void setQuickResendAttempts(uint8_t quickResendAttempts);
    static int getPeerCount();

    // --- the client's own values
    int getState() const { return state_; }
    bool getIsInLobby() const { return state_ == ClientState::JOINED_LOBBY; }
    bool getIsInGameRoom() const { return state_ == ClientState::JOINED; }
    bool getIsInRoom() const { return getIsInLobby() || getIsInGameRoom(); }
    bool getIsOnGameServer() const {
        return state_ >= ClientState::CONNECTING_TO_GAMESERVER && state_ <= ClientState::DISCONNECTING_FROM_GAMESERVER;
    }
    const Common::JString& getMasterserverAddress() const { return masterserver_; }
    int getCountPlayersIngame() const { return peerCount_; }
    int getCountGamesRunning() const { return roomCount_; }
    int getCountPlayersOnline() const { return peerCount_ + masterPeerCount_; }
    const Common::JVector<Room*>& getRoomList() const { return roomList_; }
    const Common::JVector<Common::JString>& getRoomNameList() const { return roomNameList_; }
    bool getAutoJoinLobby() const { return autoJoinLobby_; }
    void setAutoJoinLobby(bool autoJoinLobby) { autoJoinLobby_ = autoJoinLobby; }
    // The joined room (created empty on first use).
    MutableRoom& getCurrentlyJoinedRoom();
    // The client's player (created with number -1 on first use).
    MutablePlayer& getLocalPlayer();
    const Common::JVector<FriendInfo>& getFriendList() const { return friendList_; }
    // Milliseconds since the last find-friends reply; 0 while a request is pending or before the
    // first reply.
    int getFriendListAge() const;
    int getDisconnectedCause() const { return disconnectedCause_; }
    const Common::JString& getUserID() const { return authenticationValues_.getUserID(); }
    const Common::JString& getRegionWithBestPing() const { return regionWithBestPing_; }
    uint8_t getLastJoinType() const { return lastJoinType_; }
    // The error met on the game server that waits to be reported on the master server.
    int getCachedJoinErrorCode() const { return cachedErrorCode_; }
    const AuthenticationValues& getAuthenticationValues() const { return authenticationValues_; }

    // --- login data, presented in every authentication
    void setClientLoginInfo(const Common::JString& loginUser, const Common::JString& loginPassword);
    void setClientDeviceID(const Common::JString& deviceID);
    void setApplicationInfo(const Common::JString& appName, const Common::JString& appVersion,
                            const Common::JString& osName);
    const LoginData& getLoginData() const { return loginData_; }
    // The id the peer's connect call carries: the application id given at construction without
    // any "-".
    const Common::JString& getConnectID() const { return connectId_; }

protected:
    MutableRoom* createMutableRoom(const Common::JString& name, const Common::Hashtable& properties,
                                   const Common::JVector<Common::JString>& propsListedInLobby, int playerTtl,
                                   int emptyRoomTtl);
    void destroyMutableRoom(const MutableRoom* room);
    MutablePlayer* createMutablePlayer(int64_t number, const Common::Hashtable& properties);
    void destroyMutablePlayer(const MutablePlayer* player);

private:
    enum class RoomOperation { Create, JoinOrCreate, Join, JoinCreateRandom };

    // --- outgoing
    bool enterRoom(RoomOperation operation, const Common::JString& gameID, const RoomOptions& options, int64_t playerNr,
                   int cacheSliceIndex, int16_t playerLevel);
    void addLocalPlayerName(Photon::ParameterTable& parameters);
    void replaceCurrentRoom(const Common::JString& name, const Common::Hashtable& properties,
                            const Common::JVector<Common::JString>& propsListedInLobby, int playerTtl,
                            int emptyRoomTtl);
    void replaceLocalPlayer(int64_t number, const Common::Hashtable& properties);
    RoomOptions optionsFromCurrentRoom(bool withTtl) const;
    void resendRoomOperation();
    bool authenticate();
    bool authenticateForRegion(const AuthenticationValues& values);
    bool connectPeer(const Common::JString& address);

    // --- incoming
    void handleAuthenticateResponse(const Photon::OperationResponse& response, int stateAtReply);
    void handleRoomOperationResponse(const Photon::OperationResponse& response, int stateAtReply);
    void handleLeaveRoomResponse();
    void handleJoinLobbyResponse();
    void handleFindFriendsResponse(const Photon::OperationResponse& response);
    void handleLobbyStatsResponse(const Photon::OperationResponse& response);
    void handleGetRegionsResponse(const Photon::OperationResponse& response);
    void handleWebRpcResponse(const Photon::OperationResponse& response);
    void handleConnectionFlowError(int stateAtReply, int errorCode, const Common::JString& errorString);
    void onConnectToMasterFinished(bool fromGameServer);
    void enterJoinedRoom(const Photon::OperationResponse& response);
    void readoutProperties(Common::Hashtable& roomProperties, Common::Hashtable& playerProperties, bool multiplePlayers,
                           int64_t targetPlayerNr);
    void reportJoinResult(int64_t playerNr, const Common::Hashtable& roomProperties,
                          const Common::Hashtable& playerProperties, int errorCode, const Common::JString& errorString);
    void selectRegionByMode();
    void handleRoomList(const Photon::OperationEvent& event);
    void handleRoomListUpdate(const Photon::OperationEvent& event);
    void handleJoinEvent(const Photon::OperationEvent& event);
    void handleLeaveEvent(const Photon::OperationEvent& event);
    void handlePropertiesChangedEvent(const Photon::OperationEvent& event);
    void clearRoomList();
    void setDisconnectCauseForStatus(int statusCode);
    void setDisconnectCauseForAuthentication(int errorCode);
    void logRefusal(const wchar_t* operation, const wchar_t* message) const;

    Peer peer_;
    Listener& listener_;
    Common::Logger logger_;
    Common::JString gameserver_;
    Common::JString roomName_;
    LoginData loginData_;
    Common::JString connectId_;
    int peerCount_ = 0;
    int roomCount_ = 0;
    int masterPeerCount_ = 0;
    uint8_t lastJoinType_ = JoinType::NONE;
    uint8_t lastLobbyJoinType_ = LobbyJoinMarker::NONE;
    int64_t lastJoinPlayerNr_ = 0;
    int lastCacheSliceIndex_ = 0;
    MutableRoom* mpCurrentlyJoinedRoom_ = nullptr;
    Common::JVector<Room*> roomList_;
    Common::JVector<Common::JString> roomNameList_;
    int cachedErrorCode_ = 0;
    Common::JString cachedErrorString_;
    bool autoJoinLobby_ = true;
    MutablePlayer* mpLocalPlayer_ = nullptr;
    Common::JVector<FriendInfo> friendList_;
    Common::JVector<Common::JString> lastFindFriendsRequest_;
    int friendListTimestamp_ = 0;
    bool isFetchingFriendList_ = false;
    Common::JVector<LobbyStatsRequest> lobbyStatsRequestList_;
    int state_ = ClientState::CREATED;
    AuthenticationValues authenticationValues_;
    bool autoLobbyStats_;
    MutablePlayerFactory* mpMutablePlayerFactory_ = nullptr;
    MutableRoomFactory* mpMutableRoomFactory_ = nullptr;
    int disconnectedCause_ = DisconnectCause::NONE;
    Common::JVector<Common::JString> availableRegions_;
    Common::JVector<Common::JString> availableRegionServers_;
    Common::JString selectedRegion_;
    uint8_t regionSelectionMode_;
    Common::JString masterserver_;
    uint8_t connectionProtocol_;
    unsigned int pingsPerRegion_ = 0;
    Common::JVector<Common::JVector<unsigned int>> pingResponses_;
    Common::JString regionWithBestPing_;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
