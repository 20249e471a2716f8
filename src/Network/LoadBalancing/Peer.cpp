/*
 * Turns room and lobby operations into parameter tables and sends each as one request. The op
 * methods fill a table and pass it with an operation code to send, the one place that calls
 * opCustom; their result comes from there, or is false when an argument is rejected first.
 * Creating, joining and join-or-create-random all build on enterRoomImplementation, so a change
 * there affects all three. Many values are left out of the table when they equal their default, so
 * an absent key carries meaning.
 */
#include "Network/LoadBalancing/Peer.h"

#include <vector>

#include "Network/LoadBalancing/Utils.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::Hashtable;
using Common::JString;
using Common::JVector;
using Common::Object;
using Photon::OperationRequest;
using Photon::ParameterTable;

namespace {

// The count is passed as a short, so a list may hold at most 32767 items.
template <class T>
void putArray(ParameterTable& table, uint8_t key, const std::vector<T>& items) {
    table.put(key, items.data(), static_cast<short>(items.size()));
}

// A lobby type without a name is not sent at all. With a name, the DEFAULT type is left out, so
// only the name goes along.
void putLobby(ParameterTable& table, const JString& lobbyName, uint8_t lobbyType) {
    if (lobbyName.isEmpty()) return;
    table.put(ParameterCode::LOBBY_NAME, lobbyName);
    if (lobbyType != LobbyType::DEFAULT) table.put(ParameterCode::LOBBY_TYPE, lobbyType);
}

}  // namespace

Peer::Peer(Photon::PhotonListener& listener, uint8_t connectionProtocol)
    : Photon::PhotonPeer(listener, connectionProtocol), listener_(listener) {}

Peer::~Peer() = default;

bool Peer::send(uint8_t operationCode, const ParameterTable& parameters, bool reliable, uint8_t channelID,
                bool encrypt) {
    return opCustom(OperationRequest(operationCode, parameters), reliable, channelID, encrypt);
}

bool Peer::opJoinLobby(const JString& lobbyName, uint8_t lobbyType) {
    ParameterTable parameters;
    putLobby(parameters, lobbyName, lobbyType);
    return send(OperationCode::JOIN_LOBBY, parameters);
}

bool Peer::opLeaveLobby() { return send(OperationCode::LEAVE_LOBBY, ParameterTable()); }

bool Peer::opCreateRoom(const JString& roomName, const RoomOptions& options,
                        const Hashtable& customLocalPlayerProperties) {
    return send(OperationCode::CREATE_ROOM, opCreateRoomImplementation(roomName, options, customLocalPlayerProperties));
}

bool Peer::opJoinRoom(const JString& roomName, const RoomOptions& options, const Hashtable& customLocalPlayerProperties,
                      bool createIfNotExists, int64_t playerNumber, int cacheSliceIndex) {
    // Joining needs a name, so an empty one fails here with nothing sent; opCreateRoom instead
    // accepts it and leaves the name out.
    if (roomName.isEmpty()) return false;
    return send(OperationCode::JOIN_ROOM, opJoinRoomImplementation(roomName, options, customLocalPlayerProperties,
                                                                   createIfNotExists, playerNumber, cacheSliceIndex));
}

bool Peer::opJoinRandomRoom(const Hashtable& customRoomProperties, uint8_t maxPlayers, uint8_t matchmakingMode,
                            const JString& lobbyName, uint8_t lobbyType, const JString& sqlLobbyFilter) {
    Hashtable roomProperties = Internal::Utils::stripToCustomProperties(customRoomProperties);
    // Added after the stripping, so that it is not stripped itself. With maxPlayers 4 and no
    // custom properties the table holds this single entry; with 0 it stays empty and
    // ROOM_PROPERTIES is not sent.
    if (maxPlayers) roomProperties.put(Properties::Room::MAX_PLAYERS, maxPlayers);
    ParameterTable parameters;
    if (!roomProperties.isEmpty()) parameters.put(ParameterCode::ROOM_PROPERTIES, roomProperties);
    if (matchmakingMode != MatchmakingMode::FILL_ROOM) parameters.put(ParameterCode::MATCHMAKING_MODE, matchmakingMode);
    putLobby(parameters, lobbyName, lobbyType);
    if (!sqlLobbyFilter.isEmpty()) parameters.put(ParameterCode::SQL_LOBBY_FILTER, sqlLobbyFilter);
    return send(OperationCode::JOIN_RANDOM_ROOM, parameters);
}

bool Peer::opLeaveRoom(bool willComeBack) {
    ParameterTable parameters;
    if (willComeBack) parameters.put(ParameterCode::IS_COMING_BACK, true);
    return send(OperationCode::LEAVE_ROOM, parameters);
}

// Two kinds of request come out of this. With a secret, only it and the lobby-statistics flag are
// sent, and the other values are ignored. Without one, the application, device, login, region and
// custom-authentication values go along, the optional ones only when they are set.
bool Peer::opAuthenticate(const JString& appID, const JString& appVersion, bool encrypted, const JString& appInfo,
                          const JString& loginUserID, const JString& loginPassword, const JString& deviceID,
                          const AuthenticationValues& authenticationValues, bool lobbyStats,
                          const JString& regionCode) {
    ParameterTable parameters;
    if (lobbyStats) parameters.put(ParameterCode::LOBBY_STATS, true);
    if (!authenticationValues.getSecret().isEmpty()) {
        // A session token is as sensitive as the password it stands for: it goes encrypted too.
        parameters.put(ParameterCode::SECRET, authenticationValues.getSecret());
    } else {
        parameters.put(ParameterCode::APPLICATION_ID, appID);
        parameters.put(ParameterCode::APP_VERSION, appVersion);
        parameters.put(ParameterCode::APPLICATION_INFO, appInfo);
        if (!deviceID.isEmpty()) parameters.put(ParameterCode::DEVICE_ID, deviceID);
        // Both halves are needed: a login user without a password, or the reverse, sends neither.
        // LoginData::authenticate relies on this when it passes empty strings for both.
        if (!loginUserID.isEmpty() && !loginPassword.isEmpty()) {
            parameters.put(ParameterCode::USER_ID, loginUserID);
            parameters.put(ParameterCode::LOGIN_PASSWORD, loginPassword);
        }
        if (!regionCode.isEmpty()) parameters.put(ParameterCode::REGION, regionCode);
        // Uses the same USER_ID key as the login user, so the order of the two puts matters when
        // both ids are given.
        if (!authenticationValues.getUserID().isEmpty())
            parameters.put(ParameterCode::USER_ID, authenticationValues.getUserID());
        // With type NONE the parameters and data are left out even if they are filled.
        if (authenticationValues.getType() != CustomAuthenticationType::NONE) {
            parameters.put(ParameterCode::CLIENT_AUTHENTICATION_TYPE, authenticationValues.getType());
            if (!authenticationValues.getParameters().isEmpty())
                parameters.put(ParameterCode::CLIENT_AUTHENTICATION_PARAMETERS, authenticationValues.getParameters());
            if (!authenticationValues.getData().isEmpty())
                putArray(parameters, ParameterCode::CLIENT_AUTHENTICATION_DATA,
                         authenticationValues.getData().stdVector());
        }
    }
    logAuthenticate(parameters);
    return send(OperationCode::AUTHENTICATE, parameters, true, 0, encrypted);
}

void Peer::logAuthenticate(const ParameterTable& parameters) const {
    if (getDebugOutputLevel() < Common::DebugLevel::Info) return;
    // The password or secret, and the custom-authentication parameters and data (which may hold
    // a token), never reach a log.
    static const uint8_t kMasked[] = {ParameterCode::SECRET, ParameterCode::CLIENT_AUTHENTICATION_PARAMETERS,
                                      ParameterCode::CLIENT_AUTHENTICATION_DATA};
    ParameterTable shown;
    for (const auto& entry : parameters) {
        bool masked = false;
        for (uint8_t key : kMasked) masked = masked || entry.first == key;
        shown.put(entry.first, masked ? Common::toObject(L"***") : entry.second);
    }
    JString line = L"opAuthenticate: ";
    line += OperationRequest(OperationCode::AUTHENTICATE, shown).toString(true);
    listener_.debugReturn(Common::DebugLevel::Info, line);
}

bool Peer::opFindFriends(const JString* friendsToFind, int16_t numFriendsToFind) {
    // A null list or a count below 1 fails before a request is built.
    if (!friendsToFind || numFriendsToFind <= 0) return false;
    ParameterTable parameters;
    parameters.put(ParameterCode::FIND_FRIENDS_REQUEST_LIST, friendsToFind, numFriendsToFind);
    return send(OperationCode::FIND_FRIENDS, parameters);
}

bool Peer::opLobbyStats(const JVector<LobbyStatsRequest>& lobbiesToQuery) {
    ParameterTable parameters;
    // The two arrays run in parallel: entry i of types belongs to entry i of names. Lobbies A of
    // type 0 and B of type 2 give {A, B} and {0, 2}. Types equal to the default are therefore sent
    // here, unlike in putLobby, or the positions would no longer match. An empty query sends an
    // empty table.
    if (!lobbiesToQuery.isEmpty()) {
        std::vector<JString> names;
        std::vector<uint8_t> types;
        for (const LobbyStatsRequest& request : lobbiesToQuery) {
            names.push_back(request.getName());
            types.push_back(request.getType());
        }
        putArray(parameters, ParameterCode::LOBBY_NAME, names);
        putArray(parameters, ParameterCode::LOBBY_TYPE, types);
    }
    return send(OperationCode::GET_LOBBY_STATS, parameters);
}

// Null and empty differ: a null pointer leaves the key out, while an empty vector sends the key
// with an array of no items.
bool Peer::opChangeGroups(const JVector<uint8_t>* groupsToRemove, const JVector<uint8_t>* groupsToAdd) {
    ParameterTable parameters;
    if (groupsToRemove) putArray(parameters, ParameterCode::REMOVE_GROUPS, groupsToRemove->stdVector());
    if (groupsToAdd) putArray(parameters, ParameterCode::ADD_GROUPS, groupsToAdd->stdVector());
    return send(OperationCode::CHANGE_GROUPS, parameters);
}

// The parameters become an empty Object, so WEB_RPC_PARAMETERS is still put into the table.
bool Peer::opWebRpc(const JString& uriPath) { return opWebRpc(uriPath, Object()); }

bool Peer::opGetRegions(bool encrypted, const JString& appID) {
    ParameterTable parameters;
    parameters.put(ParameterCode::APPLICATION_ID, appID);
    return send(OperationCode::GET_REGIONS, parameters, true, 0, encrypted);
}

// Shares the SET_PROPERTIES code with opSetPropertiesOfRoom; PLAYER_NUMBER is what tells the two
// requests apart, so it is put in whatever its value.
bool Peer::opSetPropertiesOfPlayer(int64_t playerNr, const Hashtable& properties) {
    ParameterTable parameters;
    parameters.put(ParameterCode::PROPERTIES, properties);
    parameters.put(ParameterCode::PLAYER_NUMBER, playerNr);
    parameters.put(ParameterCode::BROADCAST, true);
    return send(OperationCode::SET_PROPERTIES, parameters);
}

bool Peer::opSetPropertiesOfRoom(const Hashtable& properties, bool webForward) {
    ParameterTable parameters;
    parameters.put(ParameterCode::PROPERTIES, properties);
    if (webForward) parameters.put(ParameterCode::WEB_FORWARD, true);
    parameters.put(ParameterCode::BROADCAST, true);
    return send(OperationCode::SET_PROPERTIES, parameters);
}

bool Peer::opRaiseEvent(bool reliable, const Object& parameters, uint8_t eventCode, const RaiseEventOptions& options) {
    ParameterTable table;
    const uint8_t caching = options.getEventCaching();
    // Slice commands carry no event: data, event code, targets, groups and web forwarding are all
    // left out. They are sent reliably whatever the reliable argument says, but still on the
    // channel from the options.
    if (EventCache::isSliceCommand(caching)) {
        table.put(ParameterCode::EVENT_CACHING, caching);
        // SLICE_INC_INDEX goes without an index; the other slice commands send the one from the
        // options.
        if (caching != EventCache::SLICE_INC_INDEX)
            table.put(ParameterCode::CACHE_SLICE_INDEX, options.getCacheSliceIndex());
        return send(OperationCode::RAISE_EVENT, table, true, options.getChannelID());
    }
    table.put(ParameterCode::EVENT_DATA, parameters);
    table.put(ParameterCode::EVENT_CODE, eventCode);
    // From here on, an option at its default (no caching, null targets, a group of 0, no webhook)
    // adds no key.
    if (caching != EventCache::DO_NOT_CACHE) table.put(ParameterCode::EVENT_CACHING, caching);
    if (options.getTargetPlayers())
        table.put(ParameterCode::TARGET_PLAYERS, options.getTargetPlayers(), options.getNumTargetPlayers());
    if (options.getReceiverGroup()) table.put(ParameterCode::RECEIVER_GROUP, options.getReceiverGroup());
    if (options.getInterestGroup()) table.put(ParameterCode::INTEREST_GROUP, options.getInterestGroup());
    if (options.getForwardToWebhook()) table.put(ParameterCode::WEB_FORWARD, true);
    return send(OperationCode::RAISE_EVENT, table, reliable, options.getChannelID());
}

bool Peer::opWebRpc(const JString& uriPath, const Object& parameters) {
    ParameterTable table;
    table.put(ParameterCode::WEB_RPC_PATH, uriPath);
    table.put(ParameterCode::WEB_RPC_PARAMETERS, parameters);
    return send(OperationCode::WEB_RPC, table);
}

bool Peer::opJoinCreateRandomRoom(const JString& roomName, const RoomOptions& options,
                                  const Hashtable& customLocalPlayerProperties, int16_t playerLevel) {
    return send(OperationCode::JOIN_CREATE_RANDOM_ROOM,
                opJoinCreateRandomRoomImplementation(roomName, options, customLocalPlayerProperties, playerLevel));
}

ParameterTable Peer::opCreateRoomImplementation(const JString& roomName, const RoomOptions& options,
                                                const Hashtable& customLocalPlayerProperties) const {
    ParameterTable parameters = enterRoomImplementation(&options, customLocalPlayerProperties);
    // An empty name is not an error: the key is left out and the request goes without a name.
    if (!roomName.isEmpty()) parameters.put(ParameterCode::ROOM_NAME, roomName);
    return parameters;
}

// createIfNotExists selects between two exclusive sets. When true, the room options go along, and
// playerNumber and cacheSliceIndex are ignored. When false, the options are ignored instead, since
// a null pointer makes enterRoomImplementation stop after the player part.
ParameterTable Peer::opJoinRoomImplementation(const JString& roomName, const RoomOptions& options,
                                              const Hashtable& customLocalPlayerProperties, bool createIfNotExists,
                                              int64_t playerNumber, int cacheSliceIndex) const {
    ParameterTable parameters =
        enterRoomImplementation(createIfNotExists ? &options : nullptr, customLocalPlayerProperties);
    parameters.put(ParameterCode::ROOM_NAME, roomName);
    if (createIfNotExists) {
        parameters.put(ParameterCode::JOIN_MODE, JoinMode::CREATE_IF_NOT_EXISTS);
    } else {
        // A nonzero number means coming back as that player: 3 sends JOIN_MODE REJOIN with
        // PLAYER_NUMBER 3, while 0 sends neither and is a plain join.
        if (playerNumber) {
            parameters.put(ParameterCode::JOIN_MODE, JoinMode::REJOIN);
            parameters.put(ParameterCode::PLAYER_NUMBER, playerNumber);
        }
        // A slice index of 0 or below counts as not given.
        if (cacheSliceIndex >= 1) parameters.put(ParameterCode::CACHE_SLICE_INDEX, cacheSliceIndex);
    }
    return parameters;
}

ParameterTable Peer::opJoinCreateRandomRoomImplementation(const JString& roomName, const RoomOptions& options,
                                                          const Hashtable& customLocalPlayerProperties,
                                                          int16_t playerLevel) const {
    ParameterTable parameters = opCreateRoomImplementation(roomName, options, customLocalPlayerProperties);
    // Only 0 means no level; a negative one is sent.
    if (playerLevel) parameters.put(ParameterCode::PLAYER_LEVEL, playerLevel);
    return parameters;
}

// Builds the part that the room-entering requests share. A null options pointer means the room is
// not to be created, so only the player's custom properties and BROADCAST are filled in.
ParameterTable Peer::enterRoomImplementation(const RoomOptions* options,
                                             const Hashtable& customLocalPlayerProperties) const {
    ParameterTable parameters;
    Hashtable playerProperties = Internal::Utils::stripToCustomProperties(customLocalPlayerProperties);
    if (!playerProperties.isEmpty()) parameters.put(ParameterCode::PLAYER_PROPERTIES, playerProperties);
    parameters.put(ParameterCode::BROADCAST, true);
    if (!options) return parameters;

    // Stripping comes first, and the room's own settings are then added from the options. A closed
    // room for 4 players with everything else at its default gives IS_OPEN false and MAX_PLAYERS
    // 4, with no entry for visibility or level.
    Hashtable roomProperties = Internal::Utils::stripToCustomProperties(options->getCustomRoomProperties());
    if (!options->getIsOpen()) roomProperties.put(Properties::Room::IS_OPEN, false);
    if (!options->getIsVisible()) roomProperties.put(Properties::Room::IS_VISIBLE, false);
    if (options->getMaxPlayers()) roomProperties.put(Properties::Room::MAX_PLAYERS, options->getMaxPlayers());
    if (options->getGameLevel()) roomProperties.put(Properties::Room::LEVEL, options->getGameLevel());
    if (!options->getABTestInfo().isEmpty())
        roomProperties.put(Properties::Room::AB_TEST_INFO, options->getABTestInfo());
    if (!options->getPropsListedInLobby().isEmpty())
        roomProperties.put(Properties::Room::PROPS_LISTED_IN_LOBBY,
                           Common::TypedValue<JString*>(options->getPropsListedInLobby().stdVector()));
    // Put in even when empty, unlike the player properties above.
    parameters.put(ParameterCode::ROOM_PROPERTIES, roomProperties);
    parameters.put(ParameterCode::CLEANUP_CACHE_ON_LEAVE, true);
    putLobby(parameters, options->getLobbyName(), options->getLobbyType());
    // Times of 0 or less are not sent.
    if (options->getPlayerTtl() > 0) parameters.put(ParameterCode::PLAYER_TTL, options->getPlayerTtl());
    if (options->getEmptyRoomTtl() > 0) parameters.put(ParameterCode::EMPTY_ROOM_TTL, options->getEmptyRoomTtl());
    parameters.put(ParameterCode::CHECK_USER_ON_JOIN, true);
    return parameters;
}

}  // namespace LoadBalancing
}  // namespace ExitGames
