/*
 * Drives a connection through name server, master server and game server with one peer and one
 * state variable. Each hop follows the same path: a reply stores the next address, sets a
 * DISCONNECTING_FROM state and disconnects, and onStatusChanged() then connects to the stored
 * address. Entering a room takes two requests, one that lets the master choose a game server and
 * one that repeats the operation there from remembered arguments. Replies and events update the
 * local room, player and list records before the listener hears of them. State must be set before
 * the peer call whose callback reads it.
 */
#include "Network/LoadBalancing/Client.h"

#include <limits>
#include <vector>

#include "Network/LoadBalancing/Internals.h"
#include "Network/LoadBalancing/RealtimeSettings.h"
#include "Network/LoadBalancing/Utils.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::DebugLevel;
using Common::Dictionary;
using Common::Hashtable;
using Common::JString;
using Common::JVector;
using Common::Object;
using Common::TypedValue;
using Photon::OperationEvent;
using Photon::OperationRequest;
using Photon::OperationResponse;
using Photon::ParameterTable;
using Photon::StatusCode;

// Read once, when this constant is initialized; an address configured afterwards does not change
// it.
const JString Client::M_NAMESERVER = RealtimeSettings::getNameServerAddress();

namespace {

constexpr int kMasterServerPortUdp = 5055;
constexpr int kMasterServerPortTcp = 4530;
// Added to the master port of the protocol in use: 5055 + 3 = 5058 for UDP and 4530 + 3 = 4533 for
// the other protocols.
constexpr int kNameServerPortOffset = 3;

template <class T>
T read(const ParameterTable& parameters, uint8_t key) {
    return TypedValue<T>(parameters.getValue(key)).value();
}

template <class T>
std::vector<T> readArray(const ParameterTable& parameters, uint8_t key) {
    return TypedValue<T*>(parameters.getValue(key)).value();
}

// A player number written with any integer kind (servers key player tables by int32, events
// carry int64).
int64_t readPlayerNumber(const Object& value) {
    // An array, like a value of a type not listed below, yields 0 and not an error, so callers
    // must be ready to look up player 0.
    if (value.isArray()) return 0;
    switch (value.type()) {
        case Common::TypeLetter::Byte:
            return TypedValue<uint8_t>(value).value();
        case Common::TypeLetter::Short:
            return TypedValue<int16_t>(value).value();
        case Common::TypeLetter::Int:
            return TypedValue<int32_t>(value).value();
        case Common::TypeLetter::Long:
            return TypedValue<int64_t>(value).value();
        default:
            return 0;
    }
}

// The form in which properties reach the listener: built-in entries and entries with a null value
// are gone. Room and player records must be updated from the full table before this is applied.
Hashtable customPropertiesOf(const Hashtable& properties) {
    return Internal::Utils::stripKeysWithNullValues(Internal::Utils::stripToCustomProperties(properties));
}

// Relies on the order of the ClientState values: those from connecting to the game server up to
// disconnecting from it must stay contiguous, and a state added between them counts as being on
// the game server.
bool onGameServer(int state) {
    return state >= ClientState::CONNECTING_TO_GAMESERVER && state <= ClientState::DISCONNECTING_FROM_GAMESERVER;
}

}  // namespace

Client::Client(Listener& listener, const JString& applicationID, const JString& appVersion, uint8_t connectionProtocol,
               bool autoLobbyStats, uint8_t regionSelectionMode)
    : peer_(*this, connectionProtocol),
      listener_(listener),
      logger_(DebugLevel::Warning),
      loginData_(applicationID, appVersion),
      connectId_(applicationID.replace(L"-", L"")),
      autoLobbyStats_(autoLobbyStats),
      regionSelectionMode_(regionSelectionMode),
      connectionProtocol_(connectionProtocol) {
    // Log lines come back through debugReturn(), which hands them to the application's listener.
    // The destructor clears this link before it takes anything else down.
    logger_.setListener(*this);
}

Client::~Client() {
    logger_.clearListener();
    // The factory pointers are those stored when the objects were created, so each object goes
    // back to the factory that made it. A factory pointer is still null when nothing was ever
    // created through it.
    if (mpCurrentlyJoinedRoom_ && mpMutableRoomFactory_) mpMutableRoomFactory_->destroy(mpCurrentlyJoinedRoom_);
    mpCurrentlyJoinedRoom_ = nullptr;
    if (mpLocalPlayer_ && mpMutablePlayerFactory_) mpMutablePlayerFactory_->destroy(mpLocalPlayer_);
    mpLocalPlayer_ = nullptr;
    clearRoomList();
}

// ------------------------------------------------------------------------------------ connection

bool Client::connect(const AuthenticationValues& authenticationValues, const JString& username,
                     const JString& serverAddress, uint8_t serverType) {
    // An address that already contains a colon is taken as complete. Otherwise the port follows
    // from protocol and server type, so a bare host on the name server over UDP gets ":5058".
    JString address = serverAddress;
    if (address.indexOf(L':') < 0) {
        int port = connectionProtocol_ == Photon::ConnectionProtocol::Udp ? kMasterServerPortUdp : kMasterServerPortTcp;
        if (serverType == ServerType::NAME_SERVER) port += kNameServerPortOffset;
        address += L":";
        address += port;
    }
    // A refused address ends the call before the name, the authentication values or the state are
    // touched.
    if (!peer_.connect(address, connectId_)) return false;
    getLocalPlayer().setName(username);
    authenticationValues_ = authenticationValues;
    // Remembered because the client returns to this address after each game server. When the
    // connection starts at the name server, the address comes with the authentication reply
    // instead.
    if (serverType == ServerType::MASTER_SERVER) masterserver_ = address;
    state_ = serverType == ServerType::NAME_SERVER ? ClientState::CONNECTING_TO_NAMESERVER
                                                   : ClientState::CONNECTING_TO_MASTERSERVER;
    return true;
}

void Client::disconnect() {
    // This state matches none of the reconnecting branches in onStatusChanged(), so the
    // Disconnected status that follows ends the connection and does not start the next hop.
    state_ = ClientState::DISCONNECTING;
    peer_.disconnect();
}

void Client::service(bool dispatchIncomingCommands) { peer_.service(dispatchIncomingCommands); }
void Client::serviceBasic() { peer_.serviceBasic(); }
bool Client::opCustom(const OperationRequest& operationRequest, bool sendReliable, uint8_t channelID, bool encrypt) {
    return peer_.opCustom(operationRequest, sendReliable, channelID, encrypt);
}
bool Client::sendOutgoingCommands() { return peer_.sendOutgoingCommands(); }
bool Client::sendAcksOnly() { return peer_.sendAcksOnly(); }
bool Client::dispatchIncomingCommands() { return peer_.dispatchIncomingCommands(); }
bool Client::establishEncryption() { return peer_.establishEncryption(); }
void Client::fetchServerTimestamp() { peer_.fetchServerTimestamp(); }
void Client::resetTrafficStats() { peer_.resetTrafficStats(); }
void Client::resetTrafficStatsMaximumCounters() { peer_.resetTrafficStatsMaximumCounters(); }
JString Client::vitalStatsToString(bool all) const { return peer_.vitalStatsToString(all); }

// Used for the hops between servers. It leaves state_ alone; the caller picks the next state from
// the returned value.
bool Client::connectPeer(const JString& address) {
    if (peer_.connect(address, connectId_)) return true;
    // An address the peer cannot use (a server handed over an empty or malformed one) would
    // leave the client waiting for a connection that never comes: end the connection instead.
    logger_.log(DebugLevel::Error, L"cannot connect to \"%ls\": the connection ends", address.cstr());
    return false;
}

bool Client::authenticate() {
    return loginData_.authenticate(peer_, authenticationValues_, autoLobbyStats_, true, JString());
}

// Sends the login with selectedRegion_, so the region must be chosen before the call. The values
// are a parameter because a later step of a custom authentication brings its own.
bool Client::authenticateForRegion(const AuthenticationValues& values) {
    return loginData_.authenticate(peer_, values, autoLobbyStats_, false, selectedRegion_);
}

// ------------------------------------------------------------------------------- room operations

void Client::logRefusal(const wchar_t* operation, const wchar_t* message) const {
    logger_.log(DebugLevel::Error, L"%ls() - %ls", operation, message);
}

bool Client::opJoinLobby(const JString& lobbyName, uint8_t lobbyType) {
    if (getIsInRoom()) {
        logRefusal(L"opJoinLobby", L"already in a room");
        return false;
    }
    // Marks the join as requested by the application, so that its reply goes to joinLobbyReturn().
    // The automatic join overwrites this marker right after calling here.
    lastLobbyJoinType_ = LobbyJoinMarker::BY_APPLICATION;
    return peer_.opJoinLobby(lobbyName, lobbyType);
}

bool Client::opLeaveLobby() {
    if (!getIsInLobby()) {
        logRefusal(L"opLeaveLobby", L"lobby isn't currently joined");
        return false;
    }
    return peer_.opCustom(OperationRequest(OperationCode::LEAVE_LOBBY), true, 0, false);
}

bool Client::opCreateRoom(const JString& gameID, const RoomOptions& options) {
    return enterRoom(RoomOperation::Create, gameID, options, 0, 0, 0);
}

bool Client::opJoinOrCreateRoom(const JString& gameID, const RoomOptions& options, int cacheSliceIndex) {
    return enterRoom(RoomOperation::JoinOrCreate, gameID, options, 0, cacheSliceIndex, 0);
}

bool Client::opJoinRoom(const JString& gameID, int64_t playerNr, int cacheSliceIndex) {
    return enterRoom(RoomOperation::Join, gameID, RoomOptions(), playerNr, cacheSliceIndex, 0);
}

bool Client::opJoinCreateRandomRoom(const JString& gameID, int16_t playerLevel, const RoomOptions& options) {
    return enterRoom(RoomOperation::JoinCreateRandom, gameID, options, 0, 0, playerLevel);
}

// Common path of the four room operations, taken on the master to be given a game server and again
// on the game server to enter the room. It builds and sends the request first and replaces the
// local room record only once the peer has accepted it. A refused or unsent operation therefore
// leaves the current room record and the remembered join type as they were.
bool Client::enterRoom(RoomOperation operation, const JString& gameID, const RoomOptions& options, int64_t playerNr,
                       int cacheSliceIndex, int16_t playerLevel) {
    // Indexed by the RoomOperation value, as is the table of join types further down; a new or
    // moved enumerator needs the same change in both.
    static const wchar_t* const kNames[] = {L"opCreateRoom", L"opJoinOrCreateRoom", L"opJoinRoom",
                                            L"opJoinCreateRandomRoom"};
    if (getIsInGameRoom()) {
        logRefusal(kNames[static_cast<int>(operation)], L"already in a gameroom");
        return false;
    }
    // For the random variant the name comes from the master's reply, which
    // handleRoomOperationResponse() stores.
    if (operation != RoomOperation::JoinCreateRandom) roomName_ = gameID;

    // Off the game server the master only matches: no custom room or player properties travel.
    const bool gameServer = getIsOnGameServer();
    // A copy, because the properties may be blanked below while the caller's options are still
    // needed in full for the local record.
    RoomOptions sentOptions(options);
    Hashtable playerProperties;
    if (gameServer) {
        playerProperties = getLocalPlayer().getCustomProperties();
    } else {
        sentOptions.setCustomRoomProperties(Hashtable());
        sentOptions.setPropsListedInLobby(JVector<JString>());
    }
    // The master gets 0, but the slice given by the caller is remembered below and travels with
    // the repeated request on the game server.
    const int sentCacheSlice = gameServer ? cacheSliceIndex : 0;

    ParameterTable parameters;
    uint8_t code = OperationCode::JOIN_ROOM;
    switch (operation) {
        case RoomOperation::Create:
            code = OperationCode::CREATE_ROOM;
            parameters = peer_.opCreateRoomImplementation(gameID, sentOptions, playerProperties);
            break;
        case RoomOperation::JoinOrCreate:
            parameters = peer_.opJoinRoomImplementation(gameID, sentOptions, playerProperties, true, 0, sentCacheSlice);
            break;
        case RoomOperation::Join:
            parameters =
                peer_.opJoinRoomImplementation(gameID, sentOptions, playerProperties, false, playerNr, sentCacheSlice);
            break;
        case RoomOperation::JoinCreateRandom:
            code = OperationCode::JOIN_CREATE_RANDOM_ROOM;
            parameters = peer_.opJoinCreateRandomRoomImplementation(gameID, sentOptions, playerProperties, playerLevel);
            break;
    }
    // Has to follow the switch, since it merges the name into the player properties that the peer
    // just built.
    if (operation != RoomOperation::JoinCreateRandom) addLocalPlayerName(parameters);
    // Joining needs a name. Creating may go without one, in which case the name found in the
    // master's reply becomes roomName_.
    if ((operation == RoomOperation::JoinOrCreate || operation == RoomOperation::Join) && gameID.isEmpty())
        return false;
    if (!peer_.opCustom(OperationRequest(code, parameters), true, 0, false)) return false;

    // The local record of the room: the given options, not the emptied copy that was sent.
    if (operation == RoomOperation::Join) {
        // Only the name is known before a plain join. The room's properties arrive with the join
        // reply and are cached by enterJoinedRoom().
        replaceCurrentRoom(gameID, Hashtable(), JVector<JString>(), 0, 0);
    } else {
        // The built-in entries are put in after the stripping, which would otherwise remove them
        // again. They have to be in the record because optionsFromCurrentRoom() rebuilds the
        // second request from it.
        Hashtable properties = Internal::Utils::stripToCustomProperties(options.getCustomRoomProperties());
        properties.put(Properties::Room::IS_OPEN, options.getIsOpen());
        properties.put(Properties::Room::IS_VISIBLE, options.getIsVisible());
        properties.put(Properties::Room::MAX_PLAYERS, options.getMaxPlayers());
        if (operation == RoomOperation::JoinCreateRandom) {
            properties.put(Properties::Room::LEVEL, options.getGameLevel());
            properties.put(Properties::Room::AB_TEST_INFO, options.getABTestInfo());
        }
        properties.put(Properties::Room::PROPS_LISTED_IN_LOBBY,
                       TypedValue<JString*>(options.getPropsListedInLobby().stdVector()));
        replaceCurrentRoom(gameID, properties, options.getPropsListedInLobby(), options.getPlayerTtl(),
                           options.getEmptyRoomTtl());
    }
    if (operation == RoomOperation::Join) {
        // Kept for resendRoomOperation(), which has no access to the arguments of the first call.
        lastJoinPlayerNr_ = playerNr;
        lastCacheSliceIndex_ = cacheSliceIndex;
    } else if (operation == RoomOperation::JoinOrCreate) {
        lastCacheSliceIndex_ = cacheSliceIndex;
    }
    // While JOINING, this call is the repeat on the game server and the type of the first request
    // must survive. A random join, for example, is repeated through opJoinRoom(); taking the type
    // from that call would report the result as joinRoomReturn() and not as
    // joinRandomRoomReturn().
    if (state_ != ClientState::JOINING) {
        static const uint8_t kJoinTypes[] = {JoinType::CREATE_ROOM, JoinType::JOIN_OR_CREATE_ROOM, JoinType::JOIN_ROOM,
                                             JoinType::JOIN_CREATE_RANDOM_ROOM};
        lastJoinType_ = kJoinTypes[static_cast<int>(operation)];
    }
    return true;
}

// Adds the name to player properties already among the parameters, or starts a new table when
// there are none. Without the merge, the put below would replace the custom properties. An empty
// name adds nothing.
void Client::addLocalPlayerName(ParameterTable& parameters) {
    const JString& name = getLocalPlayer().getName();
    if (name.isEmpty()) return;
    Hashtable playerProperties;
    if (const Object* existing = parameters.getValue(ParameterCode::PLAYER_PROPERTIES))
        playerProperties = TypedValue<Hashtable>(*existing).value();
    playerProperties.put(Properties::Player::PLAYER_NAME, name);
    parameters.put(ParameterCode::PLAYER_PROPERTIES, playerProperties);
}

// Stays outside enterRoom() because it names no room: the master picks one, and its reply supplies
// the name for the second request. The local record holds the custom filter properties until then.
bool Client::opJoinRandomRoom(const Hashtable& customRoomProperties, uint8_t maxPlayers, uint8_t matchmakingMode,
                              const JString& lobbyName, uint8_t lobbyType, const JString& sqlLobbyFilter) {
    if (getIsInGameRoom()) {
        logRefusal(L"opJoinRandomRoom", L"already in a gameroom");
        return false;
    }
    if (!peer_.opJoinRandomRoom(customRoomProperties, maxPlayers, matchmakingMode, lobbyName, lobbyType,
                                sqlLobbyFilter))
        return false;
    replaceCurrentRoom(JString(), Internal::Utils::stripToCustomProperties(customRoomProperties), JVector<JString>(), 0,
                       0);
    if (state_ != ClientState::JOINING) lastJoinType_ = JoinType::JOIN_RANDOM_ROOM;
    return true;
}

// Leaves in one of two ways, both ending back on the master. A player who will come back just
// disconnects, without a leave request; otherwise the request goes out and
// handleLeaveRoomResponse() disconnects once the server has answered.
bool Client::opLeaveRoom(bool willComeBack) {
    if (!getIsInGameRoom()) {
        logRefusal(L"opLeaveRoom", L"no gameroom is currently joined");
        return false;
    }
    if (willComeBack) {
        // Set before the disconnect, since onStatusChanged() picks the master as the next hop from
        // this state.
        state_ = ClientState::DISCONNECTING_FROM_GAMESERVER;
        peer_.disconnect();
        return true;
    }
    if (!peer_.opLeaveRoom()) return false;
    state_ = ClientState::LEAVING;
    return true;
}

bool Client::opFindFriends(const JString* friendsToFind, int16_t numFriendsToFind) {
    // Refusing a second request while one is pending protects lastFindFriendsRequest_, against
    // which the pending reply is matched by position.
    if (getIsOnGameServer() || isFetchingFriendList_) return false;
    // The names are kept because the reply is read as two arrays, online flags and rooms, in the
    // order of this request. A null pointer leaves the list empty.
    lastFindFriendsRequest_.removeAllElements();
    for (int16_t i = 0; friendsToFind && i < numFriendsToFind; ++i)
        lastFindFriendsRequest_.addElement(friendsToFind[i]);
    // The flag stays false when the request could not be sent, so the next call may try again.
    isFetchingFriendList_ = peer_.opFindFriends(friendsToFind, numFriendsToFind);
    return isFetchingFriendList_;
}

bool Client::opLobbyStats(const JVector<LobbyStatsRequest>& lobbiesToQuery) {
    if (getIsOnGameServer()) {
        logRefusal(L"opLobbyStats", L"lobby stats can't be retrieved while being inside a game room");
        return false;
    }
    // Kept for a reply without lobby names, where handleLobbyStatsResponse() takes names and types
    // from this list.
    lobbyStatsRequestList_ = lobbiesToQuery;
    return peer_.opLobbyStats(lobbiesToQuery);
}

bool Client::opChangeGroups(const JVector<uint8_t>* groupsToRemove, const JVector<uint8_t>* groupsToAdd) {
    if (!getIsInGameRoom()) return false;
    return peer_.opChangeGroups(groupsToRemove, groupsToAdd);
}

bool Client::opCustomAuthenticationSendNextStepData(const AuthenticationValues& authenticationValues) {
    if (state_ != ClientState::WAITING_FOR_AUTHENTICATION_STEP) return false;
    // Goes back to the state in which the name server's reply is handled, so that
    // handleAuthenticateResponse() either asks for a further step or moves on to the master.
    state_ = ClientState::CONNECTED_TO_NAMESERVER;
    return authenticateForRegion(authenticationValues);
}

bool Client::opWebRpc(const JString& uriPath) { return peer_.opWebRpc(uriPath); }

bool Client::selectRegion(const JString& selectedRegion) {
    // In the other modes the client picks the region itself in selectRegionByMode(), so a call
    // from the application is refused and logged.
    if (regionSelectionMode_ != RegionSelectionMode::SELECT) {
        logRefusal(L"selectRegion",
                   L"this function should only be called, when you have explicitly specified in the constructor to "
                   L"use RegionSelectionMode::SELECT.");
        return false;
    }
    selectedRegion_ = selectedRegion;
    return authenticateForRegion(authenticationValues_);
}

bool Client::opGetRegions(bool encrypted, const JString& appID) { return peer_.opGetRegions(encrypted, appID); }

bool Client::opSetPropertiesOfPlayer(int64_t playerNr, const Hashtable& properties) {
    if (!getIsInGameRoom()) return false;
    return peer_.opSetPropertiesOfPlayer(playerNr, properties);
}

bool Client::opSetPropertiesOfRoom(const Hashtable& properties, bool webForward) {
    if (!getIsInGameRoom()) return false;
    return peer_.opSetPropertiesOfRoom(properties, webForward);
}

// Starts a measurement that onPingResponse() finishes. The result lists are matched to the region
// servers by index, one empty list for each server, so the server list must not change while pings
// are out.
void Client::pingBestRegion(unsigned int pingsPerRegion) {
    logger_.log(DebugLevel::Info, L"pinging %d region servers", availableRegionServers_.getSize());
    // A measurement of no pings has nothing to average: every region gets one ping at least.
    const unsigned int pings = pingsPerRegion ? pingsPerRegion : 1;
    pingResponses_.removeAllElements();
    for (const JString& server : availableRegionServers_) {
        peer_.pingServer(server, pings);
        pingResponses_.addElement(JVector<unsigned int>());
    }
    pingsPerRegion_ = pings;
}

// ----------------------------------------------------------------------------- records and values

Room* Client::createRoom(const JString& name, const Hashtable& properties) {
    return Internal::RoomFactory::create(name, properties);
}

void Client::destroyRoom(const Room* room) const { Internal::RoomFactory::destroy(room); }

MutablePlayerFactory* Client::getMutablePlayerFactory() const {
    // One instance shared by the clients that use this implementation. It lives until the program
    // ends, so the stored pointers to it need no release.
    static MutablePlayerFactory factory;
    return &factory;
}

MutableRoomFactory* Client::getMutableRoomFactory() const {
    static MutableRoomFactory factory;
    return &factory;
}

MutableRoom* Client::createMutableRoom(const JString& name, const Hashtable& properties,
                                       const JVector<JString>& propsListedInLobby, int playerTtl, int emptyRoomTtl) {
    // The factory is remembered with each creation, because destruction has to go through the
    // factory that made the object.
    mpMutableRoomFactory_ = getMutableRoomFactory();
    return mpMutableRoomFactory_->create(name, properties, this, propsListedInLobby, playerTtl, emptyRoomTtl);
}

void Client::destroyMutableRoom(const MutableRoom* room) {
    if (room && mpMutableRoomFactory_) mpMutableRoomFactory_->destroy(room);
}

MutablePlayer* Client::createMutablePlayer(int64_t number, const Hashtable& properties) {
    mpMutablePlayerFactory_ = getMutablePlayerFactory();
    // The player is tied to the room that is current at this moment, so a room must be in place
    // before a player who belongs to it is created.
    return mpMutablePlayerFactory_->create(number, properties, mpCurrentlyJoinedRoom_, this);
}

void Client::destroyMutablePlayer(const MutablePlayer* player) {
    if (player && mpMutablePlayerFactory_) mpMutablePlayerFactory_->destroy(player);
}

// Creates an unnamed, empty room on first use, so callers can take a reference without a null
// check. The reference ends with the next replaceCurrentRoom().
MutableRoom& Client::getCurrentlyJoinedRoom() {
    if (!mpCurrentlyJoinedRoom_)
        mpCurrentlyJoinedRoom_ = createMutableRoom(JString(), Hashtable(), JVector<JString>(), 0, 0);
    return *mpCurrentlyJoinedRoom_;
}

// Number -1 stands for a player who is in no room yet; the real number arrives with the join
// reply. The object is created on first use and replaced by replaceLocalPlayer(), which ends
// earlier references.
MutablePlayer& Client::getLocalPlayer() {
    if (!mpLocalPlayer_) mpLocalPlayer_ = createMutablePlayer(-1, Hashtable());
    return *mpLocalPlayer_;
}

void Client::replaceCurrentRoom(const JString& name, const Hashtable& properties,
                                const JVector<JString>& propsListedInLobby, int playerTtl, int emptyRoomTtl) {
    // Room and factory are both saved first, because createMutableRoom() overwrites the factory
    // pointer and the old room has to go back to its own factory. The old room is destroyed last,
    // when the local player no longer refers to it.
    MutableRoom* previous = mpCurrentlyJoinedRoom_;
    MutableRoomFactory* previousFactory = mpMutableRoomFactory_;
    mpCurrentlyJoinedRoom_ = createMutableRoom(name, properties, propsListedInLobby, playerTtl, emptyRoomTtl);
    // The local player must not point at the room that goes.
    if (mpLocalPlayer_)
        Internal::PlayerMutableRoomPointerSetter::setMutableRoomPointer(*mpLocalPlayer_, mpCurrentlyJoinedRoom_);
    if (previous && previousFactory) previousFactory->destroy(previous);
}

// The old player is destroyed before the new one is created, so properties must not refer into the
// old player. The callers pass a copy they made beforehand. The pointer is null in between and not
// left on the destroyed object.
void Client::replaceLocalPlayer(int64_t number, const Hashtable& properties) {
    MutablePlayer* previous = mpLocalPlayer_;
    mpLocalPlayer_ = nullptr;
    destroyMutablePlayer(previous);
    mpLocalPlayer_ = createMutablePlayer(number, properties);
}

// The list owns its rooms through plain pointers, so they are destroyed before the list is
// emptied. The name list runs parallel to it by index and must be cleared along with it.
void Client::clearRoomList() {
    for (Room* room : roomList_) destroyRoom(room);
    roomList_.removeAllElements();
    roomNameList_.removeAllElements();
}

int Client::getFriendListAge() const {
    // Reads 0 both while a request is pending and before a first list has arrived.
    if (isFetchingFriendList_ || !friendListTimestamp_) return 0;
    // Unsigned subtraction stays right when the 32-bit clock wraps: a timestamp of 2147483646 and
    // a current value of -2147483646 give 2147483650 - 2147483646 = 4.
    return static_cast<int>(static_cast<uint32_t>(Common::getTimeUnix()) - static_cast<uint32_t>(friendListTimestamp_));
}

void Client::setClientLoginInfo(const JString& loginUser, const JString& loginPassword) {
    loginData_.setClientLoginInfo(loginUser, loginPassword);
}

void Client::setClientDeviceID(const JString& deviceID) { loginData_.setClientDeviceID(deviceID); }

void Client::setApplicationInfo(const JString& appName, const JString& appVersion, const JString& osName) {
    loginData_.setApplicationInfo(appName, appVersion, osName);
}

int Client::getServerTimeOffset() const { return peer_.getServerTimeOffset(); }
int Client::getServerTime() const { return peer_.getServerTime(); }
int64_t Client::getBytesOut() const { return peer_.getBytesOut(); }
int64_t Client::getBytesIn() const { return peer_.getBytesIn(); }
int Client::getByteCountCurrentDispatch() const { return peer_.getByteCountCurrentDispatch(); }
int Client::getByteCountLastOperation() const { return peer_.getByteCountLastOperation(); }
int Client::getSentCountAllowance() const { return peer_.getSentCountAllowance(); }
void Client::setSentCountAllowance(int sentCountAllowance) { peer_.setSentCountAllowance(sentCountAllowance); }
int Client::getTimePingInterval() const { return peer_.getTimePingInterval(); }
void Client::setTimePingInterval(int timePingInterval) { peer_.setTimePingInterval(timePingInterval); }
int Client::getRoundTripTime() const { return peer_.getRoundTripTime(); }
int Client::getRoundTripTimeVariance() const { return peer_.getRoundTripTimeVariance(); }
int Client::getTimestampOfLastSocketReceive() const { return peer_.getTimestampOfLastSocketReceive(); }
int Client::getDebugOutputLevel() const { return peer_.getDebugOutputLevel(); }
bool Client::setDebugOutputLevel(int debugLevel) {
    // The client's own logger goes first, and a level it refuses is not passed on to the peer.
    if (!logger_.setDebugOutputLevel(debugLevel)) return false;
    return peer_.setDebugOutputLevel(debugLevel);
}
int Client::getIncomingReliableCommandsCount() const { return peer_.getIncomingReliableCommandsCount(); }
int Client::getPeerId() const { return peer_.getPeerId(); }
int Client::getDisconnectTimeout() const { return peer_.getDisconnectTimeout(); }
void Client::setDisconnectTimeout(int disconnectTimeout) { peer_.setDisconnectTimeout(disconnectTimeout); }
int Client::getQueuedIncomingCommands() const { return peer_.getQueuedIncomingCommands(); }
int Client::getQueuedOutgoingCommands() const { return peer_.getQueuedOutgoingCommands(); }
bool Client::getIsEncryptionAvailable() const { return peer_.getIsEncryptionAvailable(); }
int Client::getResentReliableCommands() const { return peer_.getResentReliableCommands(); }
int Client::getLimitOfUnreliableCommands() const { return peer_.getLimitOfUnreliableCommands(); }
void Client::setLimitOfUnreliableCommands(int value) { peer_.setLimitOfUnreliableCommands(value); }
bool Client::getCrcEnabled() const { return peer_.getCrcEnabled(); }
void Client::setCrcEnabled(bool crcEnabled) { peer_.setCrcEnabled(crcEnabled); }
int Client::getPacketLossByCrc() const { return peer_.getPacketLossByCrc(); }
bool Client::getTrafficStatsEnabled() const { return peer_.getTrafficStatsEnabled(); }
void Client::setTrafficStatsEnabled(bool trafficStatsEnabled) { peer_.setTrafficStatsEnabled(trafficStatsEnabled); }
int Client::getTrafficStatsElapsedMs() const { return peer_.getTrafficStatsElapsedMs(); }
const Photon::TrafficStats& Client::getTrafficStatsIncoming() const { return peer_.getTrafficStatsIncoming(); }
const Photon::TrafficStats& Client::getTrafficStatsOutgoing() const { return peer_.getTrafficStatsOutgoing(); }
const Photon::TrafficStatsGameLevel& Client::getTrafficStatsGameLevel() const {
    return peer_.getTrafficStatsGameLevel();
}
uint8_t Client::getQuickResendAttempts() const { return peer_.getQuickResendAttempts(); }
void Client::setQuickResendAttempts(uint8_t quickResendAttempts) { peer_.setQuickResendAttempts(quickResendAttempts); }
int Client::getPeerCount() { return Photon::PhotonPeer::getPeerCount(); }

// ----------------------------------------------------------------------------------- status codes

void Client::debugReturn(int debugLevel, const JString& string) { listener_.debugReturn(debugLevel, string); }

// Turns the peer's status codes into state changes. Connected and Disconnected move the client
// along its servers according to the state it was in; the remaining codes become listener calls or
// log lines.
void Client::onStatusChanged(int statusCode) {
    switch (statusCode) {
        case StatusCode::Connected:
            if (state_ == ClientState::CONNECTING_TO_NAMESERVER) {
                logger_.log(DebugLevel::Info, L"connected to nameserver");
                state_ = ClientState::CONNECTED_TO_NAMESERVER;
            } else if (state_ == ClientState::CONNECTING_TO_MASTERSERVER) {
                logger_.log(DebugLevel::Info, L"connected to masterserver");
                state_ = ClientState::CONNECTED_TO_MASTERSERVER;
            } else if (state_ == ClientState::CONNECTING_TO_GAMESERVER) {
                logger_.log(DebugLevel::Info, L"connected to gameserver");
                state_ = ClientState::CONNECTED_TO_GAMESERVER;
            } else {
                // Reached when the client comes back from a game server. The separate state makes
                // the later steps report a left room or a failed join and not a new connection.
                logger_.log(DebugLevel::Info, L"connected to masterserver");
                state_ = ClientState::CONNECTED_TO_MASTERSERVER_FROM_GAMESERVER;
            }
            // Authentication waits for the key exchange: the next step is taken under
            // EncryptionEstablished.
            establishEncryption();
            break;
        case StatusCode::Disconnected: {
            // A friends reply still pending will not come over the closed connection. With the
            // flag left set, opFindFriends() would refuse from then on.
            isFetchingFriendList_ = false;
            // The default holds both for a disconnect that was not part of a hop and for a hop
            // whose next address the peer refused. In either case the listener learns that the
            // connection is over.
            int next = ClientState::DISCONNECTED;
            if (state_ == ClientState::DISCONNECTING_FROM_NAMESERVER) {
                if (connectPeer(masterserver_)) next = ClientState::CONNECTING_TO_MASTERSERVER;
            } else if (state_ == ClientState::DISCONNECTING_FROM_MASTERSERVER) {
                if (connectPeer(gameserver_)) next = ClientState::CONNECTING_TO_GAMESERVER;
            } else if (state_ == ClientState::DISCONNECTING_FROM_GAMESERVER) {
                if (connectPeer(masterserver_)) next = ClientState::CONNECTING_TO_MASTERSERVER_FROM_GAMESERVER;
            }
            state_ = next;
            if (next == ClientState::DISCONNECTED) listener_.disconnectReturn();
            break;
        }
        case StatusCode::EncryptionEstablished:
            // The name server is first asked for its regions, since the login there names one.
            // Master and game server get the login at once.
            if (state_ == ClientState::CONNECTED_TO_NAMESERVER)
                opGetRegions(true, loginData_.getAppID());
            else
                authenticate();
            break;
        case StatusCode::EncryptionFailed:
            handleConnectionFlowError(state_, StatusCode::EncryptionFailed, L"Encryption failed to establish");
            break;
        case StatusCode::ConnectFailed:
        case StatusCode::TransportError:
        case StatusCode::TimeoutDisconnect:
        case StatusCode::ServerInactivity:
        case StatusCode::ServerFull:
        case StatusCode::ServerLogic:
        case StatusCode::ServerMaintenance: {
            listener_.connectionErrorReturn(statusCode);
            // A failed connection may have closed the peer already, so disconnect() is called only
            // while there is still something to close.
            const uint8_t peerState = peer_.getPeerState();
            if (peerState != Photon::PeerState::Disconnected && peerState != Photon::PeerState::Disconnecting)
                disconnect();
            setDisconnectCauseForStatus(statusCode);
            break;
        }
        case StatusCode::IncomingQueueWarning:
        case StatusCode::OutgoingReliableWarning:
        case StatusCode::OutgoingAckWarning:
        case StatusCode::OutgoingUnreliableWarning:
        case StatusCode::UnreliableDropped:
        case StatusCode::ResendWarning:
            listener_.warningReturn(statusCode);
            break;
        case StatusCode::SendTooLarge:
            listener_.clientErrorReturn(statusCode);
            break;
        case StatusCode::ServerErrorMalformed:
        case StatusCode::ServerErrorNotAllowed:
            listener_.serverErrorReturn(statusCode);
            break;
        default:
            logger_.log(DebugLevel::Error, L"received unknown status-code from server");
            break;
    }
}

namespace {

struct CodeAndCause {
    int code;
    int cause;
};

// Two transport codes share one cause. A status missing here leaves the previous cause in place,
// because causeFor() then returns the value it was given.
constexpr CodeAndCause kStatusCauses[] = {
    {StatusCode::ServerLogic, DisconnectCause::DISCONNECT_BY_SERVER_LOGIC},
    {StatusCode::ConnectFailed, DisconnectCause::CONNECT_FAILED},
    {StatusCode::ServerFull, DisconnectCause::SERVER_FULL},
    {StatusCode::ServerMaintenance, DisconnectCause::MAINTENANCE_OR_OTHER_LOGIN},
    {StatusCode::ServerInactivity, DisconnectCause::DISCONNECT_FOR_INACTIVITY},
    {StatusCode::TransportError, DisconnectCause::TRANSPORT_ERROR_OR_TIMEOUT},
    {StatusCode::TimeoutDisconnect, DisconnectCause::TRANSPORT_ERROR_OR_TIMEOUT},
};

constexpr CodeAndCause kAuthenticationCauses[] = {
    {ErrorCode::INVALID_AUTHENTICATION, DisconnectCause::INVALID_AUTHENTICATION},
    {ErrorCode::MAX_PLAYERS_REACHED, DisconnectCause::MAX_PLAYERS_REACHED},
    {ErrorCode::INVALID_REGION, DisconnectCause::INVALID_REGION},
    {ErrorCode::OPERATION_NOT_ALLOWED_IN_CURRENT_STATE, DisconnectCause::OPERATION_NOT_ALLOWED_IN_CURRENT_STATE},
    {ErrorCode::CUSTOM_AUTHENTICATION_FAILED, DisconnectCause::CUSTOM_AUTHENTICATION_FAILED},
};

// The cause for the code, or the given one (the cause stays) for a code without one.
template <std::size_t N>
int causeFor(const CodeAndCause (&table)[N], int code, int unchanged) {
    for (const CodeAndCause& entry : table)
        if (entry.code == code) return entry.cause;
    return unchanged;
}

// One entry per lobby name; a type or count the arrays lack reads as 0.
JVector<LobbyStatsResponse> lobbyStats(const std::vector<JString>& names, const std::vector<uint8_t>& types,
                                       const std::vector<int>& peers, const std::vector<int>& rooms) {
    // The lambda reads past the end as 0, so arrays of different lengths still give one entry per
    // name. With two names and peer counts {7}, the second lobby has 0 peers. The conditional
    // widens uint8_t to int, hence the cast for the type.
    auto at = [](const auto& items, std::size_t i) { return i < items.size() ? items[i] : 0; };
    JVector<LobbyStatsResponse> stats;
    for (std::size_t i = 0; i < names.size(); ++i)
        stats.addElement(LobbyStatsResponse(names[i], static_cast<uint8_t>(at(types, i)), at(peers, i), at(rooms, i)));
    return stats;
}

}  // namespace

void Client::setDisconnectCauseForStatus(int statusCode) {
    disconnectedCause_ = causeFor(kStatusCauses, statusCode, disconnectedCause_);
}

void Client::setDisconnectCauseForAuthentication(int errorCode) {
    disconnectedCause_ = causeFor(kAuthenticationCauses, errorCode, disconnectedCause_);
}

// ------------------------------------------------------------------------------------- responses

void Client::onOperationResponse(const OperationResponse& response) {
    // Taken before anything else, because the listener calls and handlers below may change state_
    // while the reply still has to be judged by the state in which it arrived.
    const int stateAtReply = state_;
    const int returnCode = response.returnCode();
    logger_.logText(returnCode == 0 ? DebugLevel::Info : DebugLevel::Error, response.toString(true, false));

    // Looked for in replies to every operation and stored before the dispatch, so a handler that
    // leads on to the next server already has it in the authentication values.
    if (response.parameters().contains(ParameterCode::SECRET)) {
        Internal::AuthenticationValuesSecretSetter::setSecret(
            authenticationValues_, read<JString>(response.parameters(), ParameterCode::SECRET));
        logger_.log(DebugLevel::Info, L"Server returned secret");
        listener_.onSecretReceival(authenticationValues_.getSecret());
    }

    switch (response.opCode()) {
        case OperationCode::AUTHENTICATE:
            handleAuthenticateResponse(response, stateAtReply);
            break;
        case OperationCode::CREATE_ROOM:
        case OperationCode::JOIN_ROOM:
        case OperationCode::JOIN_RANDOM_ROOM:
        case OperationCode::JOIN_CREATE_RANDOM_ROOM:
            handleRoomOperationResponse(response, stateAtReply);
            break;
        case OperationCode::LEAVE_ROOM:
            handleLeaveRoomResponse();
            break;
        case OperationCode::JOIN_LOBBY:
            handleJoinLobbyResponse();
            break;
        case OperationCode::LEAVE_LOBBY:
            state_ = ClientState::AUTHENTICATED;
            listener_.leaveLobbyReturn();
            break;
        case OperationCode::FIND_FRIENDS:
            handleFindFriendsResponse(response);
            break;
        case OperationCode::GET_LOBBY_STATS:
            handleLobbyStatsResponse(response);
            break;
        case OperationCode::GET_REGIONS:
            handleGetRegionsResponse(response);
            break;
        case OperationCode::WEB_RPC:
            handleWebRpcResponse(response);
            break;
        // Operations unknown to this class go to the application with their return code, failed
        // ones included.
        default:
            listener_.customOperationReturn(response.opCode(), response.parameters(), returnCode,
                                            response.debugMessage());
            break;
    }
}

// Continues the connection after a login, depending on the server that answered. The name server
// leads to another authentication step or to the master, the master completes the connection, and
// the game server starts the second half of a room operation.
void Client::handleAuthenticateResponse(const OperationResponse& response, int stateAtReply) {
    const ParameterTable& parameters = response.parameters();
    const int returnCode = response.returnCode();
    if (returnCode != 0) {
        logger_.log(DebugLevel::Error, L"authentication failed with errorcode %d: %ls", returnCode,
                    response.debugMessage().cstr());
        // Recorded before the flow error, which may call the listener, so the application can
        // already read the cause there.
        setDisconnectCauseForAuthentication(returnCode);
        handleConnectionFlowError(stateAtReply, returnCode, response.debugMessage());
        return;
    }
    // User id and nickname are taken over from the name server and the master only; a game
    // server's reply leaves them alone.
    if (stateAtReply == ClientState::CONNECTED_TO_NAMESERVER ||
        stateAtReply == ClientState::CONNECTED_TO_MASTERSERVER ||
        stateAtReply == ClientState::CONNECTED_TO_MASTERSERVER_FROM_GAMESERVER) {
        if (parameters.contains(ParameterCode::USER_ID)) {
            authenticationValues_.setUserID(read<JString>(parameters, ParameterCode::USER_ID));
            logger_.log(DebugLevel::Info, L"Setting userID sent by server: %ls",
                        authenticationValues_.getUserID().cstr());
        }
        if (parameters.contains(ParameterCode::NICKNAME)) {
            getLocalPlayer().setName(read<JString>(parameters, ParameterCode::NICKNAME));
            logger_.log(DebugLevel::Info, L"Setting nickname sent by server: %ls", getLocalPlayer().getName().cstr());
        }
    }
    switch (stateAtReply) {
        case ClientState::CONNECTED_TO_NAMESERVER:
            if (parameters.contains(ReplyParameterCode::CUSTOM_AUTHENTICATION_DATA)) {
                state_ = ClientState::WAITING_FOR_AUTHENTICATION_STEP;
                listener_.onCustomAuthenticationIntermediateStep(
                    read<Dictionary<JString, Object>>(parameters, ReplyParameterCode::CUSTOM_AUTHENTICATION_DATA));
            } else {
                // State and address are both in place before the disconnect, as onStatusChanged()
                // reads them to connect to the master.
                state_ = ClientState::DISCONNECTING_FROM_NAMESERVER;
                masterserver_ = read<JString>(parameters, ReplyParameterCode::ADDRESS);
                peer_.disconnect();
            }
            break;
        case ClientState::CONNECTED_TO_MASTERSERVER:
        case ClientState::CONNECTED_TO_MASTERSERVER_FROM_GAMESERVER: {
            const bool fromGameServer = stateAtReply == ClientState::CONNECTED_TO_MASTERSERVER_FROM_GAMESERVER;
            state_ = fromGameServer ? ClientState::AUTHENTICATED_FROM_GAMESERVER : ClientState::AUTHENTICATED;
            if (autoJoinLobby_) {
                opJoinLobby();
                // Must follow the call, because opJoinLobby() sets the marker to BY_APPLICATION.
                // With AUTOMATIC the lobby reply completes the connection through
                // onConnectToMasterFinished(), and the listener gets no separate
                // joinLobbyReturn().
                lastLobbyJoinType_ = LobbyJoinMarker::AUTOMATIC;
            } else {
                onConnectToMasterFinished(fromGameServer);
            }
            break;
        }
        case ClientState::CONNECTED_TO_GAMESERVER:
            // Set before the repeat so that enterRoom() recognizes it and keeps the remembered
            // join type.
            state_ = ClientState::JOINING;
            resendRoomOperation();
            break;
        default:
            break;
    }
}

// Rebuilds the options of the first request from the local room record, which enterRoom() filled
// with the caller's full values. Without a record it returns default options.
RoomOptions Client::optionsFromCurrentRoom(bool withTtl) const {
    RoomOptions options;
    if (!mpCurrentlyJoinedRoom_) return options;
    const MutableRoom& room = *mpCurrentlyJoinedRoom_;
    options.setIsVisible(room.getIsVisible())
        .setIsOpen(room.getIsOpen())
        .setMaxPlayers(room.getMaxPlayers())
        .setCustomRoomProperties(room.getCustomProperties())
        .setPropsListedInLobby(room.getPropsListedInLobby());
    if (withTtl) options.setPlayerTtl(room.getPlayerTtl()).setEmptyRoomTtl(room.getEmptyRoomTtl());
    return options;
}

// Sends the remembered operation again, now to the game server that the master named. It relies on
// roomName_, the room record and the values stored by enterRoom(), so none of them may be reset
// between the two requests.
void Client::resendRoomOperation() {
    switch (lastJoinType_) {
        case JoinType::CREATE_ROOM:
            opCreateRoom(roomName_, optionsFromCurrentRoom(true));
            break;
        case JoinType::JOIN_OR_CREATE_ROOM:
            opJoinOrCreateRoom(roomName_, optionsFromCurrentRoom(true), lastCacheSliceIndex_);
            break;
        case JoinType::JOIN_ROOM:
            opJoinRoom(roomName_, lastJoinPlayerNr_, lastCacheSliceIndex_);
            break;
        case JoinType::JOIN_RANDOM_ROOM:
            // The master has already matched a room, so the second half is a plain join by the
            // name it returned, with no player number to resume and slice 0.
            opJoinRoom(roomName_, 0, 0);
            break;
        case JoinType::JOIN_CREATE_RANDOM_ROOM: {
            // Leaves the lifetimes of player and room at their defaults for this operation. Level
            // and test info are copied separately, as optionsFromCurrentRoom() does not carry
            // them.
            RoomOptions options = optionsFromCurrentRoom(false);
            if (mpCurrentlyJoinedRoom_) {
                options.setGameLevel(mpCurrentlyJoinedRoom_->getLevel());
                options.setABTestInfo(mpCurrentlyJoinedRoom_->getABTestInfo());
            }
            opJoinCreateRandomRoom(roomName_, 0, options);
            break;
        }
        default:
            break;
    }
}

void Client::handleRoomOperationResponse(const OperationResponse& response, int stateAtReply) {
    const ParameterTable& parameters = response.parameters();
    const uint8_t code = response.opCode();
    const int returnCode = response.returnCode();
    const JString& message = response.debugMessage();

    // On the game server a success means the room is entered. A random join is excluded because it
    // is only sent to the master; its second half arrives as JOIN_ROOM.
    if (code != OperationCode::JOIN_RANDOM_ROOM && onGameServer(stateAtReply)) {
        if (returnCode != 0) {
            const wchar_t* name = code == OperationCode::CREATE_ROOM               ? L"opCreateRoom"
                                  : code == OperationCode::JOIN_CREATE_RANDOM_ROOM ? L"opJoinCreateRoom"
                                                                                   : L"opJoinRoom";
            logger_.log(DebugLevel::Error,
                        L"%ls failed with errorcode %d: %ls. Client is therefore returning to masterserver!", name,
                        returnCode, message.cstr());
            // Goes back to the master first. The error is kept and reported from there, once the
            // client can start another operation.
            handleConnectionFlowError(stateAtReply, returnCode, message);
        } else {
            enterJoinedRoom(response);
        }
        return;
    }

    if (returnCode != 0) {
        // A join and a join-or-create alike are reported as a join.
        using JoinReturn = void (Listener::*)(int64_t, const Hashtable&, const Hashtable&, int, const JString&);
        const wchar_t* name = L"opJoinRandomRoom";
        // The random join is the preset, and the branches below replace name and callback together
        // so that log line and listener call name the same operation.
        JoinReturn report = &Listener::joinRandomRoomReturn;
        if (code == OperationCode::CREATE_ROOM) {
            name = L"opCreateRoom";
            report = &Listener::createRoomReturn;
        } else if (code == OperationCode::JOIN_ROOM) {
            name = L"opJoinRoom";
            report = &Listener::joinRoomReturn;
        } else if (code == OperationCode::JOIN_CREATE_RANDOM_ROOM) {
            name = L"opJoinCreateRoom";
            report = &Listener::joinCreateRandomRoomReturn;
        }
        logger_.log(DebugLevel::Error,
                    L"%ls failed with errorcode %d: %ls. Client is therefore staying on masterserver!", name,
                    returnCode, message.cstr());
        (listener_.*report)(0, Hashtable(), Hashtable(), returnCode, message);
        return;
    }

    if (code == OperationCode::CREATE_ROOM) {
        const JString name = read<JString>(parameters, ParameterCode::ROOM_NAME);
        // An empty name in the reply does not overwrite the one the caller chose.
        if (!name.isEmpty()) roomName_ = name;
    } else if (code != OperationCode::JOIN_ROOM) {
        // The two random operations learn here which room was picked. A JOIN_ROOM reply skips
        // this, since the caller already gave the name.
        roomName_ = read<JString>(parameters, ParameterCode::ROOM_NAME);
    }
    gameserver_ = read<JString>(parameters, ReplyParameterCode::ADDRESS);
    // Address and state have to be set before the disconnect; onStatusChanged() uses them to move
    // on to the game server.
    state_ = ClientState::DISCONNECTING_FROM_MASTERSERVER;
    peer_.disconnect();
}

// Completes a join on the game server. It numbers the local player, adds the others, caches the
// properties and only then reports, so the listener finds complete records.
void Client::enterJoinedRoom(const OperationResponse& response) {
    const ParameterTable& parameters = response.parameters();
    state_ = ClientState::JOINED;
    const int64_t playerNr = read<int64_t>(parameters, ParameterCode::PLAYER_NUMBER);

    // Copied out, name included, because replaceLocalPlayer() destroys the object that holds them.
    Hashtable localProperties = getLocalPlayer().getCustomProperties();
    localProperties.put(Properties::Player::PLAYER_NAME, getLocalPlayer().getName());
    // Fetched before the player is replaced, so that a room exists for the new player to be tied
    // to.
    MutableRoom& room = getCurrentlyJoinedRoom();
    replaceLocalPlayer(playerNr, localProperties);
    Internal::PlayerMovementInformant::onEnterLocal(room, *mpLocalPlayer_);

    Hashtable roomProperties = read<Hashtable>(parameters, ParameterCode::ROOM_PROPERTIES);
    Hashtable playerProperties = read<Hashtable>(parameters, ParameterCode::PLAYER_PROPERTIES);
    // All players are entered before readoutProperties() runs, which updates them by number in the
    // room.
    for (const auto& entry : playerProperties)
        Internal::PlayerMovementInformant::onEnterRemote(room, readPlayerNumber(entry.first),
                                                         TypedValue<Hashtable>(entry.second).value());
    readoutProperties(roomProperties, playerProperties, true, 0);
    reportJoinResult(playerNr, roomProperties, playerProperties, 0, response.debugMessage());
}

// Updates the records from the tables and then reduces the same tables in place to what the
// listener may see. The tables are keyed by player number when multiplePlayers is true; otherwise
// the table holds the properties of targetPlayerNr.
void Client::readoutProperties(Hashtable& roomProperties, Hashtable& playerProperties, bool multiplePlayers,
                               int64_t targetPlayerNr) {
    if (!roomProperties.isEmpty()) {
        // The cacher needs the full table, since the next line drops the built-in entries and the
        // null values.
        Internal::RoomPropertiesCacher::cache(getCurrentlyJoinedRoom(), roomProperties);
        roomProperties = customPropertiesOf(roomProperties);
    }
    if (playerProperties.isEmpty()) return;
    if (multiplePlayers) {
        Hashtable stripped;
        for (const auto& entry : playerProperties) {
            const Hashtable properties = TypedValue<Hashtable>(entry.second).value();
            Internal::PlayerPropertiesUpdateInformant::onUpdate(getCurrentlyJoinedRoom(), readPlayerNumber(entry.first),
                                                                properties);
            // The player stays in the result under the original key even if no custom property is
            // left, so the listener still sees every player of the table.
            stripped.putObject(entry.first, Common::toObject(customPropertiesOf(properties)));
        }
        playerProperties = stripped;
    } else {
        Internal::PlayerPropertiesUpdateInformant::onUpdate(getCurrentlyJoinedRoom(), targetPlayerNr,
                                                            Hashtable(playerProperties));
        playerProperties = customPropertiesOf(playerProperties);
    }
}

// Picks the callback by the first request's type, not by the reply's operation code, which is
// JOIN_ROOM for a join, a join-or-create and the second half of a random join alike.
void Client::reportJoinResult(int64_t playerNr, const Hashtable& roomProperties, const Hashtable& playerProperties,
                              int errorCode, const JString& errorString) {
    switch (lastJoinType_) {
        case JoinType::CREATE_ROOM:
            listener_.createRoomReturn(playerNr, roomProperties, playerProperties, errorCode, errorString);
            break;
        case JoinType::JOIN_OR_CREATE_ROOM:
            listener_.joinOrCreateRoomReturn(playerNr, roomProperties, playerProperties, errorCode, errorString);
            break;
        case JoinType::JOIN_ROOM:
            listener_.joinRoomReturn(playerNr, roomProperties, playerProperties, errorCode, errorString);
            break;
        case JoinType::JOIN_RANDOM_ROOM:
            listener_.joinRandomRoomReturn(playerNr, roomProperties, playerProperties, errorCode, errorString);
            break;
        case JoinType::JOIN_CREATE_RANDOM_ROOM:
            listener_.joinCreateRandomRoomReturn(playerNr, roomProperties, playerProperties, errorCode, errorString);
            break;
        default:
            break;
    }
}

void Client::handleLeaveRoomResponse() {
    MutablePlayer& local = getLocalPlayer();
    // Uses the number the player had in the room, so it must run before the player is replaced by
    // one with number -1.
    Internal::PlayerMovementInformant::onLeaveLocal(getCurrentlyJoinedRoom(), local.getNumber());
    // Properties and name survive the room as a copy. The reference above ends with
    // replaceLocalPlayer() and must not be used after it.
    Hashtable localProperties = local.getCustomProperties();
    localProperties.put(Properties::Player::PLAYER_NAME, local.getName());
    replaceLocalPlayer(-1, localProperties);
    isFetchingFriendList_ = false;
    state_ = ClientState::DISCONNECTING_FROM_GAMESERVER;
    peer_.disconnect();
}

void Client::handleJoinLobbyResponse() {
    // Needed after the change to JOINED_LOBBY, to tell a return from a game server from a first
    // connection.
    const int before = state_;
    state_ = ClientState::JOINED_LOBBY;
    if (lastLobbyJoinType_ == LobbyJoinMarker::AUTOMATIC)
        onConnectToMasterFinished(before == ClientState::AUTHENTICATED_FROM_GAMESERVER);
    else
        listener_.joinLobbyReturn();
}

// The common end of every arrival at the master, with or without the automatic lobby join. A first
// connection reports connectReturn(). A return from a game server reports either the join that
// failed there or the room that was left.
void Client::onConnectToMasterFinished(bool fromGameServer) {
    if (!fromGameServer) {
        listener_.connectReturn(0, JString());
        return;
    }
    // Stored by handleConnectionFlowError() on the game server. It is cleared after reporting, or
    // the next ordinary leave would be reported as a failed join.
    if (cachedErrorCode_ != 0) {
        reportJoinResult(0, Hashtable(), Hashtable(), cachedErrorCode_, cachedErrorString_);
        cachedErrorCode_ = 0;
        cachedErrorString_ = JString();
    } else {
        listener_.leaveRoomReturn(0, JString());
    }
}

// Decides how far an error throws the client back. On the game server up to JOINING, it costs only
// the room: the error is cached and the client returns to the master. Anywhere else it ends the
// connection, and connectReturn() carries the error at once.
void Client::handleConnectionFlowError(int stateAtReply, int errorCode, const JString& errorString) {
    if (stateAtReply >= ClientState::CONNECTED_TO_GAMESERVER && stateAtReply <= ClientState::JOINING) {
        cachedErrorCode_ = errorCode;
        cachedErrorString_ = errorString;
        state_ = ClientState::DISCONNECTING_FROM_GAMESERVER;
        peer_.disconnect();
    } else {
        state_ = ClientState::DISCONNECTING;
        peer_.disconnect();
        listener_.connectReturn(errorCode, errorString);
    }
}

void Client::handleFindFriendsResponse(const OperationResponse& response) {
    isFetchingFriendList_ = false;
    if (response.returnCode() != 0) {
        logger_.log(DebugLevel::Error, L"opFindFriends failed with errorcode %d: %ls.", response.returnCode(),
                    response.debugMessage().cstr());
        return;
    }
    const std::vector<bool> online =
        readArray<bool>(response.parameters(), ReplyParameterCode::FIND_FRIENDS_ONLINE_LIST);
    const std::vector<JString> rooms =
        readArray<JString>(response.parameters(), ReplyParameterCode::FIND_FRIENDS_ROOM_LIST);
    friendList_.removeAllElements();
    // Matches by position and stops at the shortest array. Three requested names with two online
    // flags give two entries, so no entry is built from missing data.
    for (int i = 0; i < lastFindFriendsRequest_.getSize(); ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (index >= online.size() || index >= rooms.size()) break;
        friendList_.addElement(FriendInfo(lastFindFriendsRequest_[i], online[index], rooms[index]));
    }
    const int now = Common::getTimeUnix();
    // getFriendListAge() reads a timestamp of 0 as no list yet, so a clock value of 0 is stored as
    // 1.
    friendListTimestamp_ = now == 0 || now == 1 ? 1 : now;
    listener_.onFindFriendsResponse();
}

void Client::handleLobbyStatsResponse(const OperationResponse& response) {
    if (response.returnCode() != 0) {
        logger_.log(DebugLevel::Error, L"opLobbyStats failed with errorcode %d: %ls.", response.returnCode(),
                    response.debugMessage().cstr());
        return;
    }
    const ParameterTable& parameters = response.parameters();
    const Object names = response.parameter(ParameterCode::LOBBY_NAME);
    std::vector<JString> nameList;
    std::vector<uint8_t> types;
    // Types are taken from the reply only together with its names, so that a name is not paired
    // with the type of another lobby.
    if (names.isArray() && names.type() == Common::TypeLetter::String) {
        nameList = TypedValue<JString*>(names).value();
        types = readArray<uint8_t>(parameters, ParameterCode::LOBBY_TYPE);
    } else {
        // Without names in the reply the asked lobbies stand in, with their own types.
        for (const LobbyStatsRequest& request : lobbyStatsRequestList_) {
            nameList.push_back(request.getName());
            types.push_back(request.getType());
        }
    }
    const JVector<LobbyStatsResponse> stats =
        lobbyStats(nameList, types, readArray<int>(parameters, ReplyParameterCode::PEER_COUNT),
                   readArray<int>(parameters, ReplyParameterCode::GAME_COUNT));
    listener_.onLobbyStatsResponse(stats);
}

void Client::handleGetRegionsResponse(const OperationResponse& response) {
    if (response.returnCode() != 0) {
        logger_.log(DebugLevel::Error, L"GetRegions failed with errorcode %d: %ls.", response.returnCode(),
                    response.debugMessage().cstr());
        return;
    }
    // Regions and servers are two parallel arrays: entry i of one belongs to entry i of the other,
    // which onPingResponse() depends on.
    availableRegions_ =
        JVector<JString>(readArray<JString>(response.parameters(), ReplyParameterCode::AVAILABLE_REGIONS));
    availableRegionServers_ = JVector<JString>(readArray<JString>(response.parameters(), ReplyParameterCode::ADDRESS));
    selectRegionByMode();
}

// Chooses how the connection leaves the name server. In SELECT mode it waits for the application
// to call selectRegion(), in BEST mode it measures first unless a result is already known, and
// otherwise it takes the first region listed.
void Client::selectRegionByMode() {
    switch (regionSelectionMode_) {
        case RegionSelectionMode::SELECT:
            listener_.onAvailableRegions(availableRegions_, availableRegionServers_);
            return;
        case RegionSelectionMode::BEST:
            // A region measured earlier is used again, so a later connect through the name server
            // skips the pings.
            if (!regionWithBestPing_.isEmpty()) {
                selectedRegion_ = regionWithBestPing_;
                authenticateForRegion(authenticationValues_);
            } else if (availableRegionServers_.isEmpty()) {
                logger_.log(DebugLevel::Error, L"the name server listed no region servers");
                // With no server to ping, no response would ever arrive to continue the login, so
                // the flow ends here with error code -1.
                handleConnectionFlowError(state_, -1, L"no region server available");
            } else {
                pingBestRegion(5);
            }
            return;
        default:
            // Guards the access to the first element below and reports an empty list as a failed
            // connection.
            if (availableRegions_.isEmpty()) {
                logger_.log(DebugLevel::Error, L"the name server listed no regions");
                handleConnectionFlowError(state_, -1, L"no region available");
                return;
            }
            selectedRegion_ = availableRegions_[0];
            authenticateForRegion(authenticationValues_);
            return;
    }
}

// Collects one ping result and, once each server has the requested number, logs in to the region
// with the lowest average. Until then it returns early, so the login happens on the last result
// needed.
void Client::onPingResponse(const JString& address, unsigned int pingMs) {
    // The lists are emptied when a measurement ends, so results that come in late stop here.
    if (pingsPerRegion_ == 0 || pingResponses_.isEmpty()) return;  // no measurement running
    for (int i = 0; i < availableRegionServers_.getSize() && i < pingResponses_.getSize(); ++i)
        if (availableRegionServers_[i] == address) pingResponses_[i].addElement(pingMs);
    // A single server that is still short of results holds back the decision for all of them.
    for (const auto& results : pingResponses_)
        if (static_cast<unsigned int>(results.getSize()) < pingsPerRegion_) return;

    int best = -1;
    unsigned int bestAverage = std::numeric_limits<unsigned int>::max();
    // Bounded by both lists, because the winner's index is used in availableRegions_ while the
    // results are counted by server.
    for (int i = 0; i < pingResponses_.getSize() && i < availableRegions_.getSize(); ++i) {
        unsigned int sum = 0;
        for (unsigned int n = 0; n < pingsPerRegion_; ++n) sum += pingResponses_[i][static_cast<int>(n)];
        // Whole-number average: 40, 42, 41, 43 and 44 add up to 210 and give 42. On equal averages
        // the region listed first wins, as the comparison below is strict.
        const unsigned int average = sum / pingsPerRegion_;
        if (best < 0 || average < bestAverage) {
            best = i;
            bestAverage = average;
        }
    }
    pingResponses_.removeAllElements();
    // Happens when there were servers but no region names to go with them; no login is sent then.
    if (best < 0) return;
    regionWithBestPing_ = availableRegions_[best];
    selectedRegion_ = regionWithBestPing_;
    authenticateForRegion(authenticationValues_);
}

void Client::handleWebRpcResponse(const OperationResponse& response) {
    if (response.returnCode() != 0)
        logger_.log(DebugLevel::Error, L"WebRpc failed with errorcode %d: %ls.", response.returnCode(),
                    response.debugMessage().cstr());
    const ParameterTable& parameters = response.parameters();
    // Failures are reported too. The first code is that of the operation itself, while the one
    // read from the parameters is the result of the called web service.
    listener_.webRpcReturn(response.returnCode(), response.debugMessage(),
                           read<JString>(parameters, ParameterCode::WEB_RPC_PATH),
                           read<int>(parameters, ReplyParameterCode::WEB_RPC_RETURN_CODE),
                           read<Dictionary<Object, Object>>(parameters, ReplyParameterCode::WEB_RPC_RETURN_DATA));
}

// ---------------------------------------------------------------------------------------- events

void Client::onEvent(const OperationEvent& event) {
    logger_.logText(DebugLevel::Info, event.toString(false));
    const ParameterTable& parameters = event.parameters();
    switch (event.code()) {
        case EventCode::JOIN:
            handleJoinEvent(event);
            break;
        case EventCode::LEAVE:
            handleLeaveEvent(event);
            break;
        case EventCode::PROPERTIES_CHANGED:
            handlePropertiesChangedEvent(event);
            break;
        case EventCode::CACHE_SLICE_CHANGED:
            listener_.onCacheSliceChanged(read<int>(parameters, ParameterCode::CACHE_SLICE_INDEX));
            break;
        case EventCode::ROOM_LIST:
            handleRoomList(event);
            break;
        case EventCode::ROOM_LIST_UPDATE:
            handleRoomListUpdate(event);
            break;
        case EventCode::APP_STATS:
            // The three counters are stored before the callback, which carries no arguments and
            // leaves the listener to read them from the client.
            peerCount_ = read<int>(parameters, ReplyParameterCode::PEER_COUNT);
            roomCount_ = read<int>(parameters, ReplyParameterCode::GAME_COUNT);
            masterPeerCount_ = read<int>(parameters, ReplyParameterCode::MASTER_PEER_COUNT);
            listener_.onAppStatsUpdate();
            break;
        case EventCode::LOBBY_STATS: {
            const JVector<LobbyStatsResponse> stats =
                lobbyStats(readArray<JString>(parameters, ParameterCode::LOBBY_NAME),
                           readArray<uint8_t>(parameters, ParameterCode::LOBBY_TYPE),
                           readArray<int>(parameters, ReplyParameterCode::PEER_COUNT),
                           readArray<int>(parameters, ReplyParameterCode::GAME_COUNT));
            listener_.onLobbyStatsUpdate(stats);
            break;
        }
        default: {
            // An event without data still reaches the listener, with an empty Object in place of
            // the content.
            const Object* content = parameters.getValue(ParameterCode::EVENT_DATA);
            listener_.customEventAction(read<int64_t>(parameters, ParameterCode::PLAYER_NUMBER), event.code(),
                                        content ? *content : Object());
            break;
        }
    }
}

void Client::handleJoinEvent(const OperationEvent& event) {
    const ParameterTable& parameters = event.parameters();
    const int64_t playerNr = read<int64_t>(parameters, ParameterCode::PLAYER_NUMBER);
    const Hashtable properties = read<Hashtable>(parameters, ParameterCode::PLAYER_PROPERTIES);
    const JVector<int64_t> playerNrs(readArray<int64_t>(parameters, ReplyParameterCode::PLAYER_LIST));
    MutableRoom& room = getCurrentlyJoinedRoom();
    // The local player is left out, because enterJoinedRoom() adds that player with the number
    // from the join reply.
    if (playerNr != getLocalPlayer().getNumber())
        Internal::PlayerMovementInformant::onEnterRemote(room, playerNr, properties);
    if (const Player* player = room.getPlayerForNumber(playerNr)) {
        listener_.joinRoomEventAction(playerNr, playerNrs, *player);
    } else {
        // The local player's own join before the room lists it: a record of what the event says.
        const Player record(playerNr, properties, &room);
        listener_.joinRoomEventAction(playerNr, playerNrs, record);
    }
}

void Client::handleLeaveEvent(const OperationEvent& event) {
    const ParameterTable& parameters = event.parameters();
    const int64_t playerNr = read<int64_t>(parameters, ParameterCode::PLAYER_NUMBER);
    const bool inactive = read<bool>(parameters, ReplyParameterCode::IS_INACTIVE);
    MutableRoom& room = getCurrentlyJoinedRoom();
    // An inactive player stays in the room's list with a mark and may return; otherwise the player
    // is removed. Both calls tell whether the number was known.
    const bool known = inactive ? Internal::PlayerPropertiesUpdateInformant::setIsInactive(room, playerNr, true)
                                : Internal::PlayerMovementInformant::onLeaveRemote(room, playerNr);
    if (!known)
        logger_.log(DebugLevel::Warning,
                    L"EventCode::LEAVE - player %ld who is leaving the room, has not been found in list of players, "
                    L"who are currently in the room",
                    static_cast<long>(playerNr));
    // Reported even for an unknown player, after the warning. The room's list is already updated
    // at this point.
    listener_.leaveRoomEventAction(playerNr, inactive);
}

void Client::handlePropertiesChangedEvent(const OperationEvent& event) {
    const ParameterTable& parameters = event.parameters();
    // Number 0 means that the properties are the room's; any other number names the player they
    // belong to. Only one of the two tables is filled, so readoutProperties() updates one kind of
    // record.
    const int64_t target = read<int64_t>(parameters, ReplyParameterCode::TARGET_PLAYER_NUMBER);
    Hashtable roomProperties;
    Hashtable playerProperties;
    if (target)
        playerProperties = read<Hashtable>(parameters, ParameterCode::PROPERTIES);
    else
        roomProperties = read<Hashtable>(parameters, ParameterCode::PROPERTIES);
    readoutProperties(roomProperties, playerProperties, false, target);
    if (!playerProperties.isEmpty())
        listener_.onPlayerPropertiesChange(target, playerProperties);
    else
        listener_.onRoomPropertiesChange(roomProperties);
}

void Client::handleRoomList(const OperationEvent& event) {
    const Hashtable rooms = read<Hashtable>(event.parameters(), ReplyParameterCode::ROOM_LIST);
    // The event carries the whole list, so the old rooms are destroyed first. Pointers that the
    // application took from the earlier list end here.
    clearRoomList();
    for (const auto& entry : rooms) {
        const JString name = TypedValue<JString>(entry.first).value();
        roomList_.addElement(createRoom(name, TypedValue<Hashtable>(entry.second).value()));
        roomNameList_.addElement(name);
    }
    listener_.onRoomListUpdate();
}

// Applies changes to the list room by room: a new name is added, a known one is updated in place,
// and one marked as removed is destroyed. The listener is told once, after the last change.
void Client::handleRoomListUpdate(const OperationEvent& event) {
    const Hashtable rooms = read<Hashtable>(event.parameters(), ReplyParameterCode::ROOM_LIST);
    for (const auto& entry : rooms) {
        const JString name = TypedValue<JString>(entry.first).value();
        const Hashtable properties = TypedValue<Hashtable>(entry.second).value();
        const Object* removedValue = properties.getValue(ReplyParameterCode::ROOM_REMOVED);
        // A missing mark counts as not removed, so ordinary updates need not carry it.
        const bool removed = removedValue && TypedValue<bool>(*removedValue).value();
        // Searched again for each entry because a removal shifts the later indices. Names and
        // rooms share the index, which is why both lists are always changed together.
        const int index = roomNameList_.indexOf(name);
        if (!removed && index < 0) {
            roomList_.addElement(createRoom(name, properties));
            roomNameList_.addElement(name);
        } else if (!removed) {
            // Changes the existing object, so pointers to this room stay valid across an update.
            Internal::RoomPropertiesCacher::cache(*roomList_[index], properties);
        } else if (index >= 0) {
            // Destroyed while the list still holds the pointer, then dropped from both lists. A
            // removal for a name that is not listed matches no branch and is ignored.
            destroyRoom(roomList_[index]);
            roomList_.removeElementAt(index);
            roomNameList_.removeElementAt(index);
        }
    }
    listener_.onRoomListUpdate();
}

}  // namespace LoadBalancing
}  // namespace ExitGames
