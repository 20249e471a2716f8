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

const JString Client::M_NAMESERVER = RealtimeSettings::getNameServerAddress();

namespace {

constexpr int kMasterServerPortUdp = 5055;
constexpr int kMasterServerPortTcp = 4530;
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

Hashtable customPropertiesOf(const Hashtable& properties) {
    return Internal::Utils::stripKeysWithNullValues(Internal::Utils::stripToCustomProperties(properties));
}

bool onGameServer(int state) {
    return state >= ClientState::CONNECTING_TO_GAMESERVER && state <= ClientState::DISCONNECTING_FROM_GAMESERVER;
}

}  // namespace

Client::Client(Listener& listener, const JString& applicationID, const JString& appVersion, uint8_t connectionProtocol,
               bool autoLobbyStats, uint8_t regionSelectionMode)
    : mPeer(*this, connectionProtocol),
      mListener(listener),
      mLogger(DebugLevel::Warning),
      mLoginData(applicationID, appVersion),
      mConnectID(applicationID.replace(L"-", L"")),
      mAutoLobbyStats(autoLobbyStats),
      mRegionSelectionMode(regionSelectionMode),
      mConnectionProtocol(connectionProtocol) {
    mLogger.setListener(*this);
}

Client::~Client() {
    mLogger.clearListener();
    if (mpCurrentlyJoinedRoom && mpMutableRoomFactory) mpMutableRoomFactory->destroy(mpCurrentlyJoinedRoom);
    mpCurrentlyJoinedRoom = nullptr;
    if (mpLocalPlayer && mpMutablePlayerFactory) mpMutablePlayerFactory->destroy(mpLocalPlayer);
    mpLocalPlayer = nullptr;
    clearRoomList();
}

// ------------------------------------------------------------------------------------ connection

bool Client::connect(const AuthenticationValues& authenticationValues, const JString& username,
                     const JString& serverAddress, uint8_t serverType) {
    JString address = serverAddress;
    if (address.indexOf(L':') < 0) {
        int port = mConnectionProtocol == Photon::ConnectionProtocol::Udp ? kMasterServerPortUdp : kMasterServerPortTcp;
        if (serverType == ServerType::NAME_SERVER) port += kNameServerPortOffset;
        address += L":";
        address += port;
    }
    if (!mPeer.connect(address, mConnectID)) return false;
    getLocalPlayer().setName(username);
    mAuthenticationValues = authenticationValues;
    if (serverType == ServerType::MASTER_SERVER) mMasterserver = address;
    mState = serverType == ServerType::NAME_SERVER ? ClientState::CONNECTING_TO_NAMESERVER
                                                   : ClientState::CONNECTING_TO_MASTERSERVER;
    return true;
}

void Client::disconnect() {
    mState = ClientState::DISCONNECTING;
    mPeer.disconnect();
}

void Client::service(bool dispatchIncomingCommands) { mPeer.service(dispatchIncomingCommands); }
void Client::serviceBasic() { mPeer.serviceBasic(); }
bool Client::opCustom(const OperationRequest& operationRequest, bool sendReliable, uint8_t channelID, bool encrypt) {
    return mPeer.opCustom(operationRequest, sendReliable, channelID, encrypt);
}
bool Client::sendOutgoingCommands() { return mPeer.sendOutgoingCommands(); }
bool Client::sendAcksOnly() { return mPeer.sendAcksOnly(); }
bool Client::dispatchIncomingCommands() { return mPeer.dispatchIncomingCommands(); }
bool Client::establishEncryption() { return mPeer.establishEncryption(); }
void Client::fetchServerTimestamp() { mPeer.fetchServerTimestamp(); }
void Client::resetTrafficStats() { mPeer.resetTrafficStats(); }
void Client::resetTrafficStatsMaximumCounters() { mPeer.resetTrafficStatsMaximumCounters(); }
JString Client::vitalStatsToString(bool all) const { return mPeer.vitalStatsToString(all); }

bool Client::connectPeer(const JString& address) {
    if (mPeer.connect(address, mConnectID)) return true;
    // An address the peer cannot use (a server handed over an empty or malformed one) would
    // leave the client waiting for a connection that never comes: end the connection instead.
    mLogger.log(DebugLevel::Error, L"cannot connect to \"%ls\": the connection ends", address.cstr());
    return false;
}

bool Client::authenticate() {
    return mLoginData.authenticate(mPeer, mAuthenticationValues, mAutoLobbyStats, true, JString());
}

bool Client::authenticateForRegion(const AuthenticationValues& values) {
    return mLoginData.authenticate(mPeer, values, mAutoLobbyStats, false, mSelectedRegion);
}

// ------------------------------------------------------------------------------- room operations

void Client::logRefusal(const wchar_t* operation, const wchar_t* message) const {
    mLogger.log(DebugLevel::Error, L"%ls() - %ls", operation, message);
}

bool Client::opJoinLobby(const JString& lobbyName, uint8_t lobbyType) {
    if (getIsInRoom()) {
        logRefusal(L"opJoinLobby", L"already in a room");
        return false;
    }
    mLastLobbyJoinType = LobbyJoinMarker::BY_APPLICATION;
    return mPeer.opJoinLobby(lobbyName, lobbyType);
}

bool Client::opLeaveLobby() {
    if (!getIsInLobby()) {
        logRefusal(L"opLeaveLobby", L"lobby isn't currently joined");
        return false;
    }
    return mPeer.opCustom(OperationRequest(OperationCode::LEAVE_LOBBY), true, 0, false);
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

bool Client::enterRoom(RoomOperation operation, const JString& gameID, const RoomOptions& options, int64_t playerNr,
                       int cacheSliceIndex, int16_t playerLevel) {
    static const wchar_t* const kNames[] = {L"opCreateRoom", L"opJoinOrCreateRoom", L"opJoinRoom",
                                            L"opJoinCreateRandomRoom"};
    if (getIsInGameRoom()) {
        logRefusal(kNames[static_cast<int>(operation)], L"already in a gameroom");
        return false;
    }
    if (operation != RoomOperation::JoinCreateRandom) mRoomName = gameID;

    // Off the game server the master only matches: no custom room or player properties travel.
    const bool gameServer = getIsOnGameServer();
    RoomOptions sentOptions(options);
    Hashtable playerProperties;
    if (gameServer) {
        playerProperties = getLocalPlayer().getCustomProperties();
    } else {
        sentOptions.setCustomRoomProperties(Hashtable());
        sentOptions.setPropsListedInLobby(JVector<JString>());
    }
    const int sentCacheSlice = gameServer ? cacheSliceIndex : 0;

    ParameterTable parameters;
    uint8_t code = OperationCode::JOIN_ROOM;
    switch (operation) {
        case RoomOperation::Create:
            code = OperationCode::CREATE_ROOM;
            parameters = mPeer.opCreateRoomImplementation(gameID, sentOptions, playerProperties);
            break;
        case RoomOperation::JoinOrCreate:
            parameters = mPeer.opJoinRoomImplementation(gameID, sentOptions, playerProperties, true, 0, sentCacheSlice);
            break;
        case RoomOperation::Join:
            parameters =
                mPeer.opJoinRoomImplementation(gameID, sentOptions, playerProperties, false, playerNr, sentCacheSlice);
            break;
        case RoomOperation::JoinCreateRandom:
            code = OperationCode::JOIN_CREATE_RANDOM_ROOM;
            parameters = mPeer.opJoinCreateRandomRoomImplementation(gameID, sentOptions, playerProperties, playerLevel);
            break;
    }
    if (operation != RoomOperation::JoinCreateRandom) addLocalPlayerName(parameters);
    if ((operation == RoomOperation::JoinOrCreate || operation == RoomOperation::Join) && gameID.isEmpty())
        return false;
    if (!mPeer.opCustom(OperationRequest(code, parameters), true, 0, false)) return false;

    // The local record of the room: the given options, not the emptied copy that was sent.
    if (operation == RoomOperation::Join) {
        replaceCurrentRoom(gameID, Hashtable(), JVector<JString>(), 0, 0);
    } else {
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
        mLastJoinPlayerNr = playerNr;
        mLastCacheSliceIndex = cacheSliceIndex;
    } else if (operation == RoomOperation::JoinOrCreate) {
        mLastCacheSliceIndex = cacheSliceIndex;
    }
    if (mState != ClientState::JOINING) {
        static const uint8_t kJoinTypes[] = {JoinType::CREATE_ROOM, JoinType::JOIN_OR_CREATE_ROOM, JoinType::JOIN_ROOM,
                                             JoinType::JOIN_CREATE_RANDOM_ROOM};
        mLastJoinType = kJoinTypes[static_cast<int>(operation)];
    }
    return true;
}

void Client::addLocalPlayerName(ParameterTable& parameters) {
    const JString& name = getLocalPlayer().getName();
    if (name.isEmpty()) return;
    Hashtable playerProperties;
    if (const Object* existing = parameters.getValue(ParameterCode::PLAYER_PROPERTIES))
        playerProperties = TypedValue<Hashtable>(*existing).value();
    playerProperties.put(Properties::Player::PLAYER_NAME, name);
    parameters.put(ParameterCode::PLAYER_PROPERTIES, playerProperties);
}

bool Client::opJoinRandomRoom(const Hashtable& customRoomProperties, uint8_t maxPlayers, uint8_t matchmakingMode,
                              const JString& lobbyName, uint8_t lobbyType, const JString& sqlLobbyFilter) {
    if (getIsInGameRoom()) {
        logRefusal(L"opJoinRandomRoom", L"already in a gameroom");
        return false;
    }
    if (!mPeer.opJoinRandomRoom(customRoomProperties, maxPlayers, matchmakingMode, lobbyName, lobbyType,
                                sqlLobbyFilter))
        return false;
    replaceCurrentRoom(JString(), Internal::Utils::stripToCustomProperties(customRoomProperties), JVector<JString>(), 0,
                       0);
    if (mState != ClientState::JOINING) mLastJoinType = JoinType::JOIN_RANDOM_ROOM;
    return true;
}

bool Client::opLeaveRoom(bool willComeBack) {
    if (!getIsInGameRoom()) {
        logRefusal(L"opLeaveRoom", L"no gameroom is currently joined");
        return false;
    }
    if (willComeBack) {
        mState = ClientState::DISCONNECTING_FROM_GAMESERVER;
        mPeer.disconnect();
        return true;
    }
    if (!mPeer.opLeaveRoom()) return false;
    mState = ClientState::LEAVING;
    return true;
}

bool Client::opFindFriends(const JString* friendsToFind, int16_t numFriendsToFind) {
    if (getIsOnGameServer() || mIsFetchingFriendList) return false;
    mLastFindFriendsRequest.removeAllElements();
    for (int16_t i = 0; friendsToFind && i < numFriendsToFind; ++i)
        mLastFindFriendsRequest.addElement(friendsToFind[i]);
    mIsFetchingFriendList = mPeer.opFindFriends(friendsToFind, numFriendsToFind);
    return mIsFetchingFriendList;
}

bool Client::opLobbyStats(const JVector<LobbyStatsRequest>& lobbiesToQuery) {
    if (getIsOnGameServer()) {
        logRefusal(L"opLobbyStats", L"lobby stats can't be retrieved while being inside a game room");
        return false;
    }
    mLobbyStatsRequestList = lobbiesToQuery;
    return mPeer.opLobbyStats(lobbiesToQuery);
}

bool Client::opChangeGroups(const JVector<uint8_t>* groupsToRemove, const JVector<uint8_t>* groupsToAdd) {
    if (!getIsInGameRoom()) return false;
    return mPeer.opChangeGroups(groupsToRemove, groupsToAdd);
}

bool Client::opCustomAuthenticationSendNextStepData(const AuthenticationValues& authenticationValues) {
    if (mState != ClientState::WAITING_FOR_AUTHENTICATION_STEP) return false;
    mState = ClientState::CONNECTED_TO_NAMESERVER;
    return authenticateForRegion(authenticationValues);
}

bool Client::opWebRpc(const JString& uriPath) { return mPeer.opWebRpc(uriPath); }

bool Client::selectRegion(const JString& selectedRegion) {
    if (mRegionSelectionMode != RegionSelectionMode::SELECT) {
        logRefusal(L"selectRegion",
                   L"this function should only be called, when you have explicitly specified in the constructor to "
                   L"use RegionSelectionMode::SELECT.");
        return false;
    }
    mSelectedRegion = selectedRegion;
    return authenticateForRegion(mAuthenticationValues);
}

bool Client::opGetRegions(bool encrypted, const JString& appID) { return mPeer.opGetRegions(encrypted, appID); }

bool Client::opSetPropertiesOfPlayer(int64_t playerNr, const Hashtable& properties) {
    if (!getIsInGameRoom()) return false;
    return mPeer.opSetPropertiesOfPlayer(playerNr, properties);
}

bool Client::opSetPropertiesOfRoom(const Hashtable& properties, bool webForward) {
    if (!getIsInGameRoom()) return false;
    return mPeer.opSetPropertiesOfRoom(properties, webForward);
}

void Client::pingBestRegion(unsigned int pingsPerRegion) {
    mLogger.log(DebugLevel::Info, L"pinging %d region servers", mAvailableRegionServers.getSize());
    // A measurement of no pings has nothing to average: every region gets one ping at least.
    const unsigned int pings = pingsPerRegion ? pingsPerRegion : 1;
    mPingResponses.removeAllElements();
    for (const JString& server : mAvailableRegionServers) {
        mPeer.pingServer(server, pings);
        mPingResponses.addElement(JVector<unsigned int>());
    }
    mPingsPerRegion = pings;
}

// ----------------------------------------------------------------------------- records and values

Room* Client::createRoom(const JString& name, const Hashtable& properties) {
    return Internal::RoomFactory::create(name, properties);
}

void Client::destroyRoom(const Room* room) const { Internal::RoomFactory::destroy(room); }

MutablePlayerFactory* Client::getMutablePlayerFactory() const {
    static MutablePlayerFactory factory;
    return &factory;
}

MutableRoomFactory* Client::getMutableRoomFactory() const {
    static MutableRoomFactory factory;
    return &factory;
}

MutableRoom* Client::createMutableRoom(const JString& name, const Hashtable& properties,
                                       const JVector<JString>& propsListedInLobby, int playerTtl, int emptyRoomTtl) {
    mpMutableRoomFactory = getMutableRoomFactory();
    return mpMutableRoomFactory->create(name, properties, this, propsListedInLobby, playerTtl, emptyRoomTtl);
}

void Client::destroyMutableRoom(const MutableRoom* room) {
    if (room && mpMutableRoomFactory) mpMutableRoomFactory->destroy(room);
}

MutablePlayer* Client::createMutablePlayer(int64_t number, const Hashtable& properties) {
    mpMutablePlayerFactory = getMutablePlayerFactory();
    return mpMutablePlayerFactory->create(number, properties, mpCurrentlyJoinedRoom, this);
}

void Client::destroyMutablePlayer(const MutablePlayer* player) {
    if (player && mpMutablePlayerFactory) mpMutablePlayerFactory->destroy(player);
}

MutableRoom& Client::getCurrentlyJoinedRoom() {
    if (!mpCurrentlyJoinedRoom)
        mpCurrentlyJoinedRoom = createMutableRoom(JString(), Hashtable(), JVector<JString>(), 0, 0);
    return *mpCurrentlyJoinedRoom;
}

MutablePlayer& Client::getLocalPlayer() {
    if (!mpLocalPlayer) mpLocalPlayer = createMutablePlayer(-1, Hashtable());
    return *mpLocalPlayer;
}

void Client::replaceCurrentRoom(const JString& name, const Hashtable& properties,
                                const JVector<JString>& propsListedInLobby, int playerTtl, int emptyRoomTtl) {
    MutableRoom* previous = mpCurrentlyJoinedRoom;
    MutableRoomFactory* previousFactory = mpMutableRoomFactory;
    mpCurrentlyJoinedRoom = createMutableRoom(name, properties, propsListedInLobby, playerTtl, emptyRoomTtl);
    // The local player must not point at the room that goes.
    if (mpLocalPlayer)
        Internal::PlayerMutableRoomPointerSetter::setMutableRoomPointer(*mpLocalPlayer, mpCurrentlyJoinedRoom);
    if (previous && previousFactory) previousFactory->destroy(previous);
}

void Client::replaceLocalPlayer(int64_t number, const Hashtable& properties) {
    MutablePlayer* previous = mpLocalPlayer;
    mpLocalPlayer = nullptr;
    destroyMutablePlayer(previous);
    mpLocalPlayer = createMutablePlayer(number, properties);
}

void Client::clearRoomList() {
    for (Room* room : mRoomList) destroyRoom(room);
    mRoomList.removeAllElements();
    mRoomNameList.removeAllElements();
}

int Client::getFriendListAge() const {
    if (mIsFetchingFriendList || !mFriendListTimestamp) return 0;
    return static_cast<int>(static_cast<uint32_t>(Common::getTimeUnix()) - static_cast<uint32_t>(mFriendListTimestamp));
}

void Client::setClientLoginInfo(const JString& loginUser, const JString& loginPassword) {
    mLoginData.setClientLoginInfo(loginUser, loginPassword);
}

void Client::setClientDeviceID(const JString& deviceID) { mLoginData.setClientDeviceID(deviceID); }

void Client::setApplicationInfo(const JString& appName, const JString& appVersion, const JString& osName) {
    mLoginData.setApplicationInfo(appName, appVersion, osName);
}

int Client::getServerTimeOffset() const { return mPeer.getServerTimeOffset(); }
int Client::getServerTime() const { return mPeer.getServerTime(); }
int64_t Client::getBytesOut() const { return mPeer.getBytesOut(); }
int64_t Client::getBytesIn() const { return mPeer.getBytesIn(); }
int Client::getByteCountCurrentDispatch() const { return mPeer.getByteCountCurrentDispatch(); }
int Client::getByteCountLastOperation() const { return mPeer.getByteCountLastOperation(); }
int Client::getSentCountAllowance() const { return mPeer.getSentCountAllowance(); }
void Client::setSentCountAllowance(int sentCountAllowance) { mPeer.setSentCountAllowance(sentCountAllowance); }
int Client::getTimePingInterval() const { return mPeer.getTimePingInterval(); }
void Client::setTimePingInterval(int timePingInterval) { mPeer.setTimePingInterval(timePingInterval); }
int Client::getRoundTripTime() const { return mPeer.getRoundTripTime(); }
int Client::getRoundTripTimeVariance() const { return mPeer.getRoundTripTimeVariance(); }
int Client::getTimestampOfLastSocketReceive() const { return mPeer.getTimestampOfLastSocketReceive(); }
int Client::getDebugOutputLevel() const { return mPeer.getDebugOutputLevel(); }
bool Client::setDebugOutputLevel(int debugLevel) {
    if (!mLogger.setDebugOutputLevel(debugLevel)) return false;
    return mPeer.setDebugOutputLevel(debugLevel);
}
int Client::getIncomingReliableCommandsCount() const { return mPeer.getIncomingReliableCommandsCount(); }
int Client::getPeerId() const { return mPeer.getPeerId(); }
int Client::getDisconnectTimeout() const { return mPeer.getDisconnectTimeout(); }
void Client::setDisconnectTimeout(int disconnectTimeout) { mPeer.setDisconnectTimeout(disconnectTimeout); }
int Client::getQueuedIncomingCommands() const { return mPeer.getQueuedIncomingCommands(); }
int Client::getQueuedOutgoingCommands() const { return mPeer.getQueuedOutgoingCommands(); }
bool Client::getIsEncryptionAvailable() const { return mPeer.getIsEncryptionAvailable(); }
int Client::getResentReliableCommands() const { return mPeer.getResentReliableCommands(); }
int Client::getLimitOfUnreliableCommands() const { return mPeer.getLimitOfUnreliableCommands(); }
void Client::setLimitOfUnreliableCommands(int value) { mPeer.setLimitOfUnreliableCommands(value); }
bool Client::getCrcEnabled() const { return mPeer.getCrcEnabled(); }
void Client::setCrcEnabled(bool crcEnabled) { mPeer.setCrcEnabled(crcEnabled); }
int Client::getPacketLossByCrc() const { return mPeer.getPacketLossByCrc(); }
bool Client::getTrafficStatsEnabled() const { return mPeer.getTrafficStatsEnabled(); }
void Client::setTrafficStatsEnabled(bool trafficStatsEnabled) { mPeer.setTrafficStatsEnabled(trafficStatsEnabled); }
int Client::getTrafficStatsElapsedMs() const { return mPeer.getTrafficStatsElapsedMs(); }
const Photon::TrafficStats& Client::getTrafficStatsIncoming() const { return mPeer.getTrafficStatsIncoming(); }
const Photon::TrafficStats& Client::getTrafficStatsOutgoing() const { return mPeer.getTrafficStatsOutgoing(); }
const Photon::TrafficStatsGameLevel& Client::getTrafficStatsGameLevel() const {
    return mPeer.getTrafficStatsGameLevel();
}
uint8_t Client::getQuickResendAttempts() const { return mPeer.getQuickResendAttempts(); }
void Client::setQuickResendAttempts(uint8_t quickResendAttempts) { mPeer.setQuickResendAttempts(quickResendAttempts); }
int Client::getPeerCount() { return Photon::PhotonPeer::getPeerCount(); }

// ----------------------------------------------------------------------------------- status codes

void Client::debugReturn(int debugLevel, const JString& string) { mListener.debugReturn(debugLevel, string); }

void Client::onStatusChanged(int statusCode) {
    switch (statusCode) {
        case StatusCode::Connected:
            if (mState == ClientState::CONNECTING_TO_NAMESERVER) {
                mLogger.log(DebugLevel::Info, L"connected to nameserver");
                mState = ClientState::CONNECTED_TO_NAMESERVER;
            } else if (mState == ClientState::CONNECTING_TO_MASTERSERVER) {
                mLogger.log(DebugLevel::Info, L"connected to masterserver");
                mState = ClientState::CONNECTED_TO_MASTERSERVER;
            } else if (mState == ClientState::CONNECTING_TO_GAMESERVER) {
                mLogger.log(DebugLevel::Info, L"connected to gameserver");
                mState = ClientState::CONNECTED_TO_GAMESERVER;
            } else {
                mLogger.log(DebugLevel::Info, L"connected to masterserver");
                mState = ClientState::CONNECTED_TO_MASTERSERVER_FROM_GAMESERVER;
            }
            establishEncryption();
            break;
        case StatusCode::Disconnected: {
            mIsFetchingFriendList = false;
            int next = ClientState::DISCONNECTED;
            if (mState == ClientState::DISCONNECTING_FROM_NAMESERVER) {
                if (connectPeer(mMasterserver)) next = ClientState::CONNECTING_TO_MASTERSERVER;
            } else if (mState == ClientState::DISCONNECTING_FROM_MASTERSERVER) {
                if (connectPeer(mGameserver)) next = ClientState::CONNECTING_TO_GAMESERVER;
            } else if (mState == ClientState::DISCONNECTING_FROM_GAMESERVER) {
                if (connectPeer(mMasterserver)) next = ClientState::CONNECTING_TO_MASTERSERVER_FROM_GAMESERVER;
            }
            mState = next;
            if (next == ClientState::DISCONNECTED) mListener.disconnectReturn();
            break;
        }
        case StatusCode::EncryptionEstablished:
            if (mState == ClientState::CONNECTED_TO_NAMESERVER)
                opGetRegions(true, mLoginData.getAppID());
            else
                authenticate();
            break;
        case StatusCode::EncryptionFailed:
            handleConnectionFlowError(mState, StatusCode::EncryptionFailed, L"Encryption failed to establish");
            break;
        case StatusCode::ConnectFailed:
        case StatusCode::TransportError:
        case StatusCode::TimeoutDisconnect:
        case StatusCode::ServerInactivity:
        case StatusCode::ServerFull:
        case StatusCode::ServerLogic:
        case StatusCode::ServerMaintenance: {
            mListener.connectionErrorReturn(statusCode);
            const uint8_t peerState = mPeer.getPeerState();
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
            mListener.warningReturn(statusCode);
            break;
        case StatusCode::SendTooLarge:
            mListener.clientErrorReturn(statusCode);
            break;
        case StatusCode::ServerErrorMalformed:
        case StatusCode::ServerErrorNotAllowed:
            mListener.serverErrorReturn(statusCode);
            break;
        default:
            mLogger.log(DebugLevel::Error, L"received unknown status-code from server");
            break;
    }
}

namespace {

struct CodeAndCause {
    int code;
    int cause;
};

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
    auto at = [](const auto& items, std::size_t i) { return i < items.size() ? items[i] : 0; };
    JVector<LobbyStatsResponse> stats;
    for (std::size_t i = 0; i < names.size(); ++i)
        stats.addElement(LobbyStatsResponse(names[i], static_cast<uint8_t>(at(types, i)), at(peers, i), at(rooms, i)));
    return stats;
}

}  // namespace

void Client::setDisconnectCauseForStatus(int statusCode) {
    mDisconnectedCause = causeFor(kStatusCauses, statusCode, mDisconnectedCause);
}

void Client::setDisconnectCauseForAuthentication(int errorCode) {
    mDisconnectedCause = causeFor(kAuthenticationCauses, errorCode, mDisconnectedCause);
}

// ------------------------------------------------------------------------------------- responses

void Client::onOperationResponse(const OperationResponse& response) {
    const int stateAtReply = mState;
    const int returnCode = response.returnCode();
    mLogger.logText(returnCode == 0 ? DebugLevel::Info : DebugLevel::Error, response.toString(true, false));

    if (response.parameters().contains(ParameterCode::SECRET)) {
        Internal::AuthenticationValuesSecretSetter::setSecret(
            mAuthenticationValues, read<JString>(response.parameters(), ParameterCode::SECRET));
        mLogger.log(DebugLevel::Info, L"Server returned secret");
        mListener.onSecretReceival(mAuthenticationValues.getSecret());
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
            mState = ClientState::AUTHENTICATED;
            mListener.leaveLobbyReturn();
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
        default:
            mListener.customOperationReturn(response.opCode(), response.parameters(), returnCode,
                                            response.debugMessage());
            break;
    }
}

void Client::handleAuthenticateResponse(const OperationResponse& response, int stateAtReply) {
    const ParameterTable& parameters = response.parameters();
    const int returnCode = response.returnCode();
    if (returnCode != 0) {
        mLogger.log(DebugLevel::Error, L"authentication failed with errorcode %d: %ls", returnCode,
                    response.debugMessage().cstr());
        setDisconnectCauseForAuthentication(returnCode);
        handleConnectionFlowError(stateAtReply, returnCode, response.debugMessage());
        return;
    }
    if (stateAtReply == ClientState::CONNECTED_TO_NAMESERVER ||
        stateAtReply == ClientState::CONNECTED_TO_MASTERSERVER ||
        stateAtReply == ClientState::CONNECTED_TO_MASTERSERVER_FROM_GAMESERVER) {
        if (parameters.contains(ParameterCode::USER_ID)) {
            mAuthenticationValues.setUserID(read<JString>(parameters, ParameterCode::USER_ID));
            mLogger.log(DebugLevel::Info, L"Setting userID sent by server: %ls",
                        mAuthenticationValues.getUserID().cstr());
        }
        if (parameters.contains(ParameterCode::NICKNAME)) {
            getLocalPlayer().setName(read<JString>(parameters, ParameterCode::NICKNAME));
            mLogger.log(DebugLevel::Info, L"Setting nickname sent by server: %ls", getLocalPlayer().getName().cstr());
        }
    }
    switch (stateAtReply) {
        case ClientState::CONNECTED_TO_NAMESERVER:
            if (parameters.contains(ReplyParameterCode::CUSTOM_AUTHENTICATION_DATA)) {
                mState = ClientState::WAITING_FOR_AUTHENTICATION_STEP;
                mListener.onCustomAuthenticationIntermediateStep(
                    read<Dictionary<JString, Object>>(parameters, ReplyParameterCode::CUSTOM_AUTHENTICATION_DATA));
            } else {
                mState = ClientState::DISCONNECTING_FROM_NAMESERVER;
                mMasterserver = read<JString>(parameters, ReplyParameterCode::ADDRESS);
                mPeer.disconnect();
            }
            break;
        case ClientState::CONNECTED_TO_MASTERSERVER:
        case ClientState::CONNECTED_TO_MASTERSERVER_FROM_GAMESERVER: {
            const bool fromGameServer = stateAtReply == ClientState::CONNECTED_TO_MASTERSERVER_FROM_GAMESERVER;
            mState = fromGameServer ? ClientState::AUTHENTICATED_FROM_GAMESERVER : ClientState::AUTHENTICATED;
            if (mAutoJoinLobby) {
                opJoinLobby();
                mLastLobbyJoinType = LobbyJoinMarker::AUTOMATIC;
            } else {
                onConnectToMasterFinished(fromGameServer);
            }
            break;
        }
        case ClientState::CONNECTED_TO_GAMESERVER:
            mState = ClientState::JOINING;
            resendRoomOperation();
            break;
        default:
            break;
    }
}

RoomOptions Client::optionsFromCurrentRoom(bool withTtl) const {
    RoomOptions options;
    if (!mpCurrentlyJoinedRoom) return options;
    const MutableRoom& room = *mpCurrentlyJoinedRoom;
    options.setIsVisible(room.getIsVisible())
        .setIsOpen(room.getIsOpen())
        .setMaxPlayers(room.getMaxPlayers())
        .setCustomRoomProperties(room.getCustomProperties())
        .setPropsListedInLobby(room.getPropsListedInLobby());
    if (withTtl) options.setPlayerTtl(room.getPlayerTtl()).setEmptyRoomTtl(room.getEmptyRoomTtl());
    return options;
}

void Client::resendRoomOperation() {
    switch (mLastJoinType) {
        case JoinType::CREATE_ROOM:
            opCreateRoom(mRoomName, optionsFromCurrentRoom(true));
            break;
        case JoinType::JOIN_OR_CREATE_ROOM:
            opJoinOrCreateRoom(mRoomName, optionsFromCurrentRoom(true), mLastCacheSliceIndex);
            break;
        case JoinType::JOIN_ROOM:
            opJoinRoom(mRoomName, mLastJoinPlayerNr, mLastCacheSliceIndex);
            break;
        case JoinType::JOIN_RANDOM_ROOM:
            opJoinRoom(mRoomName, 0, 0);
            break;
        case JoinType::JOIN_CREATE_RANDOM_ROOM: {
            RoomOptions options = optionsFromCurrentRoom(false);
            if (mpCurrentlyJoinedRoom) {
                options.setGameLevel(mpCurrentlyJoinedRoom->getLevel());
                options.setABTestInfo(mpCurrentlyJoinedRoom->getABTestInfo());
            }
            opJoinCreateRandomRoom(mRoomName, 0, options);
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

    if (code != OperationCode::JOIN_RANDOM_ROOM && onGameServer(stateAtReply)) {
        if (returnCode != 0) {
            const wchar_t* name = code == OperationCode::CREATE_ROOM               ? L"opCreateRoom"
                                  : code == OperationCode::JOIN_CREATE_RANDOM_ROOM ? L"opJoinCreateRoom"
                                                                                   : L"opJoinRoom";
            mLogger.log(DebugLevel::Error,
                        L"%ls failed with errorcode %d: %ls. Client is therefore returning to masterserver!", name,
                        returnCode, message.cstr());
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
        mLogger.log(DebugLevel::Error,
                    L"%ls failed with errorcode %d: %ls. Client is therefore staying on masterserver!", name,
                    returnCode, message.cstr());
        (mListener.*report)(0, Hashtable(), Hashtable(), returnCode, message);
        return;
    }

    if (code == OperationCode::CREATE_ROOM) {
        const JString name = read<JString>(parameters, ParameterCode::ROOM_NAME);
        if (!name.isEmpty()) mRoomName = name;
    } else if (code != OperationCode::JOIN_ROOM) {
        mRoomName = read<JString>(parameters, ParameterCode::ROOM_NAME);
    }
    mGameserver = read<JString>(parameters, ReplyParameterCode::ADDRESS);
    mState = ClientState::DISCONNECTING_FROM_MASTERSERVER;
    mPeer.disconnect();
}

void Client::enterJoinedRoom(const OperationResponse& response) {
    const ParameterTable& parameters = response.parameters();
    mState = ClientState::JOINED;
    const int64_t playerNr = read<int64_t>(parameters, ParameterCode::PLAYER_NUMBER);

    Hashtable localProperties = getLocalPlayer().getCustomProperties();
    localProperties.put(Properties::Player::PLAYER_NAME, getLocalPlayer().getName());
    MutableRoom& room = getCurrentlyJoinedRoom();
    replaceLocalPlayer(playerNr, localProperties);
    Internal::PlayerMovementInformant::onEnterLocal(room, *mpLocalPlayer);

    Hashtable roomProperties = read<Hashtable>(parameters, ParameterCode::ROOM_PROPERTIES);
    Hashtable playerProperties = read<Hashtable>(parameters, ParameterCode::PLAYER_PROPERTIES);
    for (const auto& entry : playerProperties)
        Internal::PlayerMovementInformant::onEnterRemote(room, readPlayerNumber(entry.first),
                                                         TypedValue<Hashtable>(entry.second).value());
    readoutProperties(roomProperties, playerProperties, true, 0);
    reportJoinResult(playerNr, roomProperties, playerProperties, 0, response.debugMessage());
}

void Client::readoutProperties(Hashtable& roomProperties, Hashtable& playerProperties, bool multiplePlayers,
                               int64_t targetPlayerNr) {
    if (!roomProperties.isEmpty()) {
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
            stripped.putObject(entry.first, Common::toObject(customPropertiesOf(properties)));
        }
        playerProperties = stripped;
    } else {
        Internal::PlayerPropertiesUpdateInformant::onUpdate(getCurrentlyJoinedRoom(), targetPlayerNr,
                                                            Hashtable(playerProperties));
        playerProperties = customPropertiesOf(playerProperties);
    }
}

void Client::reportJoinResult(int64_t playerNr, const Hashtable& roomProperties, const Hashtable& playerProperties,
                              int errorCode, const JString& errorString) {
    switch (mLastJoinType) {
        case JoinType::CREATE_ROOM:
            mListener.createRoomReturn(playerNr, roomProperties, playerProperties, errorCode, errorString);
            break;
        case JoinType::JOIN_OR_CREATE_ROOM:
            mListener.joinOrCreateRoomReturn(playerNr, roomProperties, playerProperties, errorCode, errorString);
            break;
        case JoinType::JOIN_ROOM:
            mListener.joinRoomReturn(playerNr, roomProperties, playerProperties, errorCode, errorString);
            break;
        case JoinType::JOIN_RANDOM_ROOM:
            mListener.joinRandomRoomReturn(playerNr, roomProperties, playerProperties, errorCode, errorString);
            break;
        case JoinType::JOIN_CREATE_RANDOM_ROOM:
            mListener.joinCreateRandomRoomReturn(playerNr, roomProperties, playerProperties, errorCode, errorString);
            break;
        default:
            break;
    }
}

void Client::handleLeaveRoomResponse() {
    MutablePlayer& local = getLocalPlayer();
    Internal::PlayerMovementInformant::onLeaveLocal(getCurrentlyJoinedRoom(), local.getNumber());
    Hashtable localProperties = local.getCustomProperties();
    localProperties.put(Properties::Player::PLAYER_NAME, local.getName());
    replaceLocalPlayer(-1, localProperties);
    mIsFetchingFriendList = false;
    mState = ClientState::DISCONNECTING_FROM_GAMESERVER;
    mPeer.disconnect();
}

void Client::handleJoinLobbyResponse() {
    const int before = mState;
    mState = ClientState::JOINED_LOBBY;
    if (mLastLobbyJoinType == LobbyJoinMarker::AUTOMATIC)
        onConnectToMasterFinished(before == ClientState::AUTHENTICATED_FROM_GAMESERVER);
    else
        mListener.joinLobbyReturn();
}

void Client::onConnectToMasterFinished(bool fromGameServer) {
    if (!fromGameServer) {
        mListener.connectReturn(0, JString());
        return;
    }
    if (mCachedErrorCode != 0) {
        reportJoinResult(0, Hashtable(), Hashtable(), mCachedErrorCode, mCachedErrorString);
        mCachedErrorCode = 0;
        mCachedErrorString = JString();
    } else {
        mListener.leaveRoomReturn(0, JString());
    }
}

void Client::handleConnectionFlowError(int stateAtReply, int errorCode, const JString& errorString) {
    if (stateAtReply >= ClientState::CONNECTED_TO_GAMESERVER && stateAtReply <= ClientState::JOINING) {
        mCachedErrorCode = errorCode;
        mCachedErrorString = errorString;
        mState = ClientState::DISCONNECTING_FROM_GAMESERVER;
        mPeer.disconnect();
    } else {
        mState = ClientState::DISCONNECTING;
        mPeer.disconnect();
        mListener.connectReturn(errorCode, errorString);
    }
}

void Client::handleFindFriendsResponse(const OperationResponse& response) {
    mIsFetchingFriendList = false;
    if (response.returnCode() != 0) {
        mLogger.log(DebugLevel::Error, L"opFindFriends failed with errorcode %d: %ls.", response.returnCode(),
                    response.debugMessage().cstr());
        return;
    }
    const std::vector<bool> online =
        readArray<bool>(response.parameters(), ReplyParameterCode::FIND_FRIENDS_ONLINE_LIST);
    const std::vector<JString> rooms =
        readArray<JString>(response.parameters(), ReplyParameterCode::FIND_FRIENDS_ROOM_LIST);
    mFriendList.removeAllElements();
    for (int i = 0; i < mLastFindFriendsRequest.getSize(); ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (index >= online.size() || index >= rooms.size()) break;
        mFriendList.addElement(FriendInfo(mLastFindFriendsRequest[i], online[index], rooms[index]));
    }
    const int now = Common::getTimeUnix();
    mFriendListTimestamp = now == 0 || now == 1 ? 1 : now;
    mListener.onFindFriendsResponse();
}

void Client::handleLobbyStatsResponse(const OperationResponse& response) {
    if (response.returnCode() != 0) {
        mLogger.log(DebugLevel::Error, L"opLobbyStats failed with errorcode %d: %ls.", response.returnCode(),
                    response.debugMessage().cstr());
        return;
    }
    const ParameterTable& parameters = response.parameters();
    const Object names = response.parameter(ParameterCode::LOBBY_NAME);
    std::vector<JString> nameList;
    std::vector<uint8_t> types;
    if (names.isArray() && names.type() == Common::TypeLetter::String) {
        nameList = TypedValue<JString*>(names).value();
        types = readArray<uint8_t>(parameters, ParameterCode::LOBBY_TYPE);
    } else {
        // Without names in the reply the asked lobbies stand in, with their own types.
        for (const LobbyStatsRequest& request : mLobbyStatsRequestList) {
            nameList.push_back(request.getName());
            types.push_back(request.getType());
        }
    }
    const JVector<LobbyStatsResponse> stats =
        lobbyStats(nameList, types, readArray<int>(parameters, ReplyParameterCode::PEER_COUNT),
                   readArray<int>(parameters, ReplyParameterCode::GAME_COUNT));
    mListener.onLobbyStatsResponse(stats);
}

void Client::handleGetRegionsResponse(const OperationResponse& response) {
    if (response.returnCode() != 0) {
        mLogger.log(DebugLevel::Error, L"GetRegions failed with errorcode %d: %ls.", response.returnCode(),
                    response.debugMessage().cstr());
        return;
    }
    mAvailableRegions =
        JVector<JString>(readArray<JString>(response.parameters(), ReplyParameterCode::AVAILABLE_REGIONS));
    mAvailableRegionServers = JVector<JString>(readArray<JString>(response.parameters(), ReplyParameterCode::ADDRESS));
    selectRegionByMode();
}

void Client::selectRegionByMode() {
    switch (mRegionSelectionMode) {
        case RegionSelectionMode::SELECT:
            mListener.onAvailableRegions(mAvailableRegions, mAvailableRegionServers);
            return;
        case RegionSelectionMode::BEST:
            if (!mRegionWithBestPing.isEmpty()) {
                mSelectedRegion = mRegionWithBestPing;
                authenticateForRegion(mAuthenticationValues);
            } else if (mAvailableRegionServers.isEmpty()) {
                mLogger.log(DebugLevel::Error, L"the name server listed no region servers");
                handleConnectionFlowError(mState, -1, L"no region server available");
            } else {
                pingBestRegion(5);
            }
            return;
        default:
            if (mAvailableRegions.isEmpty()) {
                mLogger.log(DebugLevel::Error, L"the name server listed no regions");
                handleConnectionFlowError(mState, -1, L"no region available");
                return;
            }
            mSelectedRegion = mAvailableRegions[0];
            authenticateForRegion(mAuthenticationValues);
            return;
    }
}

void Client::onPingResponse(const JString& address, unsigned int pingMs) {
    if (mPingsPerRegion == 0 || mPingResponses.isEmpty()) return;  // no measurement running
    for (int i = 0; i < mAvailableRegionServers.getSize() && i < mPingResponses.getSize(); ++i)
        if (mAvailableRegionServers[i] == address) mPingResponses[i].addElement(pingMs);
    for (const auto& results : mPingResponses)
        if (static_cast<unsigned int>(results.getSize()) < mPingsPerRegion) return;

    int best = -1;
    unsigned int bestAverage = std::numeric_limits<unsigned int>::max();
    for (int i = 0; i < mPingResponses.getSize() && i < mAvailableRegions.getSize(); ++i) {
        unsigned int sum = 0;
        for (unsigned int n = 0; n < mPingsPerRegion; ++n) sum += mPingResponses[i][static_cast<int>(n)];
        const unsigned int average = sum / mPingsPerRegion;
        if (best < 0 || average < bestAverage) {
            best = i;
            bestAverage = average;
        }
    }
    mPingResponses.removeAllElements();
    if (best < 0) return;
    mRegionWithBestPing = mAvailableRegions[best];
    mSelectedRegion = mRegionWithBestPing;
    authenticateForRegion(mAuthenticationValues);
}

void Client::handleWebRpcResponse(const OperationResponse& response) {
    if (response.returnCode() != 0)
        mLogger.log(DebugLevel::Error, L"WebRpc failed with errorcode %d: %ls.", response.returnCode(),
                    response.debugMessage().cstr());
    const ParameterTable& parameters = response.parameters();
    mListener.webRpcReturn(response.returnCode(), response.debugMessage(),
                           read<JString>(parameters, ParameterCode::WEB_RPC_PATH),
                           read<int>(parameters, ReplyParameterCode::WEB_RPC_RETURN_CODE),
                           read<Dictionary<Object, Object>>(parameters, ReplyParameterCode::WEB_RPC_RETURN_DATA));
}

// ---------------------------------------------------------------------------------------- events

void Client::onEvent(const OperationEvent& event) {
    mLogger.logText(DebugLevel::Info, event.toString(false));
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
            mListener.onCacheSliceChanged(read<int>(parameters, ParameterCode::CACHE_SLICE_INDEX));
            break;
        case EventCode::ROOM_LIST:
            handleRoomList(event);
            break;
        case EventCode::ROOM_LIST_UPDATE:
            handleRoomListUpdate(event);
            break;
        case EventCode::APP_STATS:
            mPeerCount = read<int>(parameters, ReplyParameterCode::PEER_COUNT);
            mRoomCount = read<int>(parameters, ReplyParameterCode::GAME_COUNT);
            mMasterPeerCount = read<int>(parameters, ReplyParameterCode::MASTER_PEER_COUNT);
            mListener.onAppStatsUpdate();
            break;
        case EventCode::LOBBY_STATS: {
            const JVector<LobbyStatsResponse> stats =
                lobbyStats(readArray<JString>(parameters, ParameterCode::LOBBY_NAME),
                           readArray<uint8_t>(parameters, ParameterCode::LOBBY_TYPE),
                           readArray<int>(parameters, ReplyParameterCode::PEER_COUNT),
                           readArray<int>(parameters, ReplyParameterCode::GAME_COUNT));
            mListener.onLobbyStatsUpdate(stats);
            break;
        }
        default: {
            const Object* content = parameters.getValue(ParameterCode::EVENT_DATA);
            mListener.customEventAction(read<int64_t>(parameters, ParameterCode::PLAYER_NUMBER), event.code(),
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
    if (playerNr != getLocalPlayer().getNumber())
        Internal::PlayerMovementInformant::onEnterRemote(room, playerNr, properties);
    if (const Player* player = room.getPlayerForNumber(playerNr)) {
        mListener.joinRoomEventAction(playerNr, playerNrs, *player);
    } else {
        // The local player's own join before the room lists it: a record of what the event says.
        const Player record(playerNr, properties, &room);
        mListener.joinRoomEventAction(playerNr, playerNrs, record);
    }
}

void Client::handleLeaveEvent(const OperationEvent& event) {
    const ParameterTable& parameters = event.parameters();
    const int64_t playerNr = read<int64_t>(parameters, ParameterCode::PLAYER_NUMBER);
    const bool inactive = read<bool>(parameters, ReplyParameterCode::IS_INACTIVE);
    MutableRoom& room = getCurrentlyJoinedRoom();
    const bool known = inactive ? Internal::PlayerPropertiesUpdateInformant::setIsInactive(room, playerNr, true)
                                : Internal::PlayerMovementInformant::onLeaveRemote(room, playerNr);
    if (!known)
        mLogger.log(DebugLevel::Warning,
                    L"EventCode::LEAVE - player %ld who is leaving the room, has not been found in list of players, "
                    L"who are currently in the room",
                    static_cast<long>(playerNr));
    mListener.leaveRoomEventAction(playerNr, inactive);
}

void Client::handlePropertiesChangedEvent(const OperationEvent& event) {
    const ParameterTable& parameters = event.parameters();
    const int64_t target = read<int64_t>(parameters, ReplyParameterCode::TARGET_PLAYER_NUMBER);
    Hashtable roomProperties;
    Hashtable playerProperties;
    if (target)
        playerProperties = read<Hashtable>(parameters, ParameterCode::PROPERTIES);
    else
        roomProperties = read<Hashtable>(parameters, ParameterCode::PROPERTIES);
    readoutProperties(roomProperties, playerProperties, false, target);
    if (!playerProperties.isEmpty())
        mListener.onPlayerPropertiesChange(target, playerProperties);
    else
        mListener.onRoomPropertiesChange(roomProperties);
}

void Client::handleRoomList(const OperationEvent& event) {
    const Hashtable rooms = read<Hashtable>(event.parameters(), ReplyParameterCode::ROOM_LIST);
    clearRoomList();
    for (const auto& entry : rooms) {
        const JString name = TypedValue<JString>(entry.first).value();
        mRoomList.addElement(createRoom(name, TypedValue<Hashtable>(entry.second).value()));
        mRoomNameList.addElement(name);
    }
    mListener.onRoomListUpdate();
}

void Client::handleRoomListUpdate(const OperationEvent& event) {
    const Hashtable rooms = read<Hashtable>(event.parameters(), ReplyParameterCode::ROOM_LIST);
    for (const auto& entry : rooms) {
        const JString name = TypedValue<JString>(entry.first).value();
        const Hashtable properties = TypedValue<Hashtable>(entry.second).value();
        const Object* removedValue = properties.getValue(ReplyParameterCode::ROOM_REMOVED);
        const bool removed = removedValue && TypedValue<bool>(*removedValue).value();
        const int index = mRoomNameList.indexOf(name);
        if (!removed && index < 0) {
            mRoomList.addElement(createRoom(name, properties));
            mRoomNameList.addElement(name);
        } else if (!removed) {
            Internal::RoomPropertiesCacher::cache(*mRoomList[index], properties);
        } else if (index >= 0) {
            destroyRoom(mRoomList[index]);
            mRoomList.removeElementAt(index);
            mRoomNameList.removeElementAt(index);
        }
    }
    mListener.onRoomListUpdate();
}

}  // namespace LoadBalancing
}  // namespace ExitGames
