/*
 * Runs the connection to the room servers as a state machine. A request of the game is stored as
 * the one pending input, and a later request replaces it if run() has not yet taken it. run()
 * takes the input, acts on it according to the current state and then services the client, whose
 * results come back through the Return methods. These store the last error and set the next state
 * through StateAccessor, which tells the listeners. In background mode a thread services the
 * client instead of dispatching, and states set meanwhile are queued until the mode stops.
 */
#include "Network/NetworkLogic.h"

#include <chrono>
#include <string>
#include <system_error>

#include "App/TimeUtils.h"
#include "ExitGames/Photon/PeerEnvironment.h"
#include "Network/BingoGameCodes.h"
#include "Network/LoadBalancing/Codes.h"
#include "Network/LoadBalancing/RealtimeSettings.h"
#include "Platform/android/PlatformSettings.h"
#include "Web/WebSettings.h"
#include "engine/Singleton.h"

using ExitGames::Common::DebugLevel;
using ExitGames::Common::Hashtable;
using ExitGames::Common::JString;
using ExitGames::Common::Object;
using ExitGames::Common::TypedValue;
using ExitGames::Photon::OperationRequest;
using ExitGames::Photon::ParameterTable;
namespace LB = ExitGames::LoadBalancing;

namespace {

// The ping interval and the timeout are starting values, which setPhotonSettings can replace
// later.
constexpr int kPingIntervalMs = 5000;
constexpr int kDisconnectTimeoutMs = 15000;
constexpr int kDebugLevel = DebugLevel::Warning;
// The longest pause between two background service calls; stopping the mode cuts it short.
constexpr auto kBackgroundServiceInterval = std::chrono::milliseconds(100);

// Read when getInstance creates the singleton. A change after that does not reach the existing
// client.
std::atomic<bool> gUseTcp{false};

}  // namespace

// --- StateAccessor

void StateAccessor::setState(_State newState) {
    // recorded_ has no lock of its own. stopBackgroundBasicPing empties it after joining the
    // thread, so the two do not touch it at once.
    if (recording_.load()) {
        recorded_.push_back(newState);
        return;
    }
    // Stored before the listeners are told, so a listener that asks getState during stateUpdate
    // sees the new state.
    state_ = newState;
    forEach([newState](NetworkLogicListener* l) { l->stateUpdate(newState); });
}

void StateAccessor::registerForStateUpdates(NetworkLogicListener* listener) {
    // Duplicates are not filtered: a listener registered twice is called twice.
    if (listener) listeners_.push_back(listener);
}

// Removes the first match and stops, so a listener registered twice needs two calls. An unknown or
// null pointer changes nothing.
void StateAccessor::unRegisterForStateUpdates(NetworkLogicListener* listener) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (*it == listener) {
            listeners_.erase(it);
            return;
        }
    }
}

void StateAccessor::customOperationReturn(uint8_t operationCode, const ParameterTable& reply, int returnCode,
                                          const JString& debugMessage) {
    forEach([&](NetworkLogicListener* l) { l->customOperationReturn(operationCode, reply, returnCode, debugMessage); });
}

void StateAccessor::customEventHandler(int64_t senderNr, uint8_t eventCode, const Hashtable& content) {
    forEach([&](NetworkLogicListener* l) { l->customEventHandler(senderNr, eventCode, content); });
}

void StateAccessor::joinRoomReturn(int errorCode, const Hashtable& roomProperties) {
    forEach([&](NetworkLogicListener* l) { l->joinRoomReturn(errorCode, roomProperties); });
}

void StateAccessor::switchUserReturn(int returnCode) {
    forEach([&](NetworkLogicListener* l) { l->switchUserReturn(returnCode); });
}

std::vector<_State> StateAccessor::takeRecorded() {
    std::vector<_State> out;
    // The swap leaves the queue empty, so a second call does not hand out the same states again.
    out.swap(recorded_);
    return out;
}

// --- NetworkLogic: construction

void NetworkLogic::setNetworkProtocol(bool tcp) { gUseTcp.store(tcp); }

namespace {
engine::Singleton<NetworkLogic> gNetworkLogic("NetworkLogic");
}  // namespace

NetworkLogic* NetworkLogic::getInstance() {
    return gNetworkLogic.getOrMake([] {
        return new NetworkLogic(
            nullptr, LB::RealtimeSettings::getMasterServerAddress(), JString(PlatformSettings::ApplicationVersion()),
            gUseTcp.load() ? ExitGames::Photon::ConnectionProtocol::Tcp : ExitGames::Photon::ConnectionProtocol::Udp);
    });
}

// The client is the first member and receives *this while the members after it, such as logger_
// and stateAccessor_, are not yet built. It must therefore not call back before this constructor's
// body runs.
NetworkLogic::NetworkLogic(OutputListener* outputListener, const JString& masterServerAddress,
                           const JString& appVersion, uint8_t connectionProtocol)
    : loadBalancingClient_(*this, LB::RealtimeSettings::getApplicationID(), appVersion, connectionProtocol, false,
                           LB::RegionSelectionMode::DEFAULT),
      logger_(kDebugLevel),
      masterServerAddress_(masterServerAddress),
      mpOutputListener_(outputListener) {
    // The client above made this life's first peer: the realtime SDK's process-wide settings
    // (transport factory, server pin, datagram faults) go back to a fresh process's at shutdown.
    static unsigned environmentLife = ~0u;
    // The static remembers the generation of the last registration: a second NetworkLogic in the
    // same generation adds no second hook, while one in a later generation registers again.
    if (environmentLife != engine::Lifecycle::generation()) {
        environmentLife = engine::Lifecycle::generation();
        engine::Lifecycle::atShutdown("realtime peer environment",
                                      [] { ExitGames::Photon::PeerEnvironment::instance().reset(); });
    }
    stateAccessor_.initState(kNetDisconnected);
    loadBalancingClient_.setDebugOutputLevel(kDebugLevel);
    logger_.setListener(*this);
    logger_.setDebugOutputLevel(kDebugLevel);
    // This listener belongs to the Base class as a whole, not to one object, so the destructor has
    // to take it back or it would point to a destroyed NetworkLogic.
    ExitGames::Common::Base::setListener(this);
    ExitGames::Common::Base::setDebugOutputLevel(kDebugLevel);
    loadBalancingClient_.setTimePingInterval(kPingIntervalMs);
    loadBalancingClient_.setDisconnectTimeout(kDisconnectTimeoutMs);
}

NetworkLogic::~NetworkLogic() {
    // The thread uses the client, the mutex and the condition variable, so it must end before the
    // members are destroyed; destroying a joinable std::thread would also terminate the process.
    // Queued states are replayed here, so listeners still registered must be alive.
    stopBackgroundBasicPing();
    connectivity_.abandon();
    logger_.clearListener();
    ExitGames::Common::Base::setListener(nullptr);
}

// --- requests

void NetworkLogic::opJoinCreateRandomRoom(uint8_t roomLevel, int16_t playerLevel) {
    // The levels wait beside the input until run() uses them. A second call before that step
    // replaces both.
    roomLevel_ = roomLevel;
    playerLevel_ = playerLevel;
    lastInput_ = kInputJoinCreateRandomGame;
}

bool NetworkLogic::opCustomOperation(uint8_t operationCode, const ParameterTable& parameters) {
    if (operationCode == 0 || getState() != kNetJoined) return false;
    // Sent at once instead of waiting for the next run step, unlike the requests that store an
    // input.
    return loadBalancingClient_.opCustom(OperationRequest(operationCode, parameters), true, 0, false);
}

void NetworkLogic::setUserLoginInfo(uint64_t userID, const JString& password) {
    loadBalancingClient_.setClientLoginInfo(LB::LoginData::loginUserForAccount(static_cast<int64_t>(userID)), password);
}

void NetworkLogic::setDeviceID(uint32_t deviceID) {
    // The cast keeps the 32 bits but not the sign: 4294967295 is passed on as -1.
    loadBalancingClient_.setClientDeviceID(LB::LoginData::deviceIDText(static_cast<int32_t>(deviceID)));
}

void NetworkLogic::setABTestInfo(const char* tag) {
    // An empty tag is accepted and clears the stored one, after which joinCreateRandomRoom sets no
    // tag.
    if (tag) abTestInfo_ = JString(tag);
}

void NetworkLogic::setApplicationInfo(const JString& appName, const JString& appVersion, const JString& osName) {
    loadBalancingClient_.setApplicationInfo(appName, appVersion, osName);
}

void NetworkLogic::setPhotonSettings(int pingIntervalMs, int sentCountAllowance, int disconnectTimeoutMs) {
    // A value of 0 or less means "keep": right after construction, (0, 0, 20000) leaves the ping
    // at 5000 and moves the timeout from 15000 to 20000.
    if (pingIntervalMs > 0 && pingIntervalMs != loadBalancingClient_.getTimePingInterval())
        loadBalancingClient_.setTimePingInterval(pingIntervalMs);
    if (sentCountAllowance > 0 && sentCountAllowance != loadBalancingClient_.getSentCountAllowance())
        loadBalancingClient_.setSentCountAllowance(sentCountAllowance);
    if (disconnectTimeoutMs > 0 && disconnectTimeoutMs != loadBalancingClient_.getDisconnectTimeout())
        loadBalancingClient_.setDisconnectTimeout(disconnectTimeoutMs);
}

// --- the run step

void NetworkLogic::run() {
    // The input is taken before the step acts, so that a request made by a listener during the
    // step (a lobby connection that completes at once and asks for a room) waits for the next
    // step instead of being lost.
    const _Input input = lastInput_;
    // An input that does not fit the current state is dropped, not kept for later: a leave request
    // taken in kNetConnected has no effect.
    lastInput_ = kInputNone;
    // The step acts on this snapshot. A state set further down is handled by the switch in the
    // next step at the earliest.
    const _State state = getState();

    if (input == kInputDisconnect && state != kNetDisconnecting && state != kNetDisconnected) {
        // Set before the client call, so that a disconnectReturn arriving during that call is not
        // overwritten and the state ends at kNetDisconnected.
        stateAccessor_.setState(kNetDisconnecting);
        loadBalancingClient_.disconnect();
    } else {
        switch (state) {
            case kNetCheckingConnectivity: {
                // Any other result changes nothing, and the next step asks again.
                const int result = connectivity_.result();
                if (result == ConnectivityCheck::kResolved) {
                    connectivity_.reset();
                    connectStep();
                } else if (result == ConnectivityCheck::kUnresolved) {
                    connectivity_.reset();
                    connectionErrorReturn(-1);
                }
                break;
            }
            case kNetConnected:
                switch (input) {
                    case kInputConnect:
                        // Already connected, so the request is answered as a fresh success and the
                        // listeners hear kNetConnected again.
                        connectReturn(0, JString());
                        break;
                    case kInputCreateGame:
                        createRoom();
                        break;
                    case kInputJoinRandomGame:
                        joinRandomRoom();
                        break;
                    case kInputJoinCreateRandomGame:
                        joinCreateRandomRoom();
                        break;
                    case kInputSwitchUser:
                        switchUser();
                        break;
                    default:
                        break;
                }
                break;
            case kNetJoined:
                if (input == kInputJoinCreateRandomGame) {
                    // When the player already sits in a room of the wanted level, the join is
                    // answered here without a server operation. With a different level the request
                    // is dropped, so the caller has to leave the room first.
                    if (loadBalancingClient_.getIsInGameRoom() &&
                        loadBalancingClient_.getCurrentlyJoinedRoom().getLevel() == roomLevel_) {
                        LB::MutablePlayer& local = loadBalancingClient_.getLocalPlayer();
                        // Copies, so the tables stay unchanged for the listeners even if one of
                        // them makes the client alter its room.
                        const Hashtable roomProperties =
                            loadBalancingClient_.getCurrentlyJoinedRoom().getCustomProperties();
                        const Hashtable playerProperties = local.getCustomProperties();
                        joinCreateRandomRoomReturn(local.getNumber(), roomProperties, playerProperties, 0, JString());
                    }
                } else if (input == kInputLeaveGame) {
                    loadBalancingClient_.opLeaveRoom(false);
                    stateAccessor_.setState(kNetLeaving);
                }
                break;
            case kNetLeft:
                // kNetLeft lasts until the next step, so listeners hear first of the leaving and
                // then of being ready for another room.
                stateAccessor_.setState(kNetConnected);
                break;
            case kNetDisconnected:
                if (input == kInputDisconnect)
                    loadBalancingClient_.disconnect();
                else if (input == kInputConnect)
                    doCheckConnectivity();
                break;
            default:
                break;
        }
    }
    // Runs after every branch, even when no input was taken, because the connection needs regular
    // service. With true the client also dispatches, which makes its callbacks run on the thread
    // that calls run().
    loadBalancingClient_.service(true);
}

void NetworkLogic::doCheckConnectivity() {
    connectivity_.abandon();
    stateAccessor_.setState(kNetCheckingConnectivity);
    // The probe looks up the web server's host, not the master server's. If it cannot even start,
    // the state returns to kNetDisconnected at once and no result is awaited.
    if (!connectivity_.start(ConnectivityCheck::hostPart(kWebServerHost.get()))) connectionErrorReturn(-1);
}

void NetworkLogic::connectStep() {
    // Success here means that the attempt was accepted; connectReturn brings its outcome.
    if (loadBalancingClient_.connect(LB::AuthenticationValues(), JString(), masterServerAddress_,
                                     LB::ServerType::MASTER_SERVER)) {
        stateAccessor_.setState(kNetConnecting);
        return;
    }
    // Without this, a client still in a room would stay there while the state below says
    // disconnected.
    if (loadBalancingClient_.getIsInRoom()) loadBalancingClient_.disconnect();
    connectionErrorReturn(-1);
}

LB::RoomOptions NetworkLogic::defaultRoomOptions() const {
    return LB::RoomOptions(true, true, 0, Hashtable(), ExitGames::Common::JVector<JString>(), JString(),
                           LB::LobbyType::DEFAULT, 0, 0);
}

void NetworkLogic::createRoom() {
    const JString name(std::to_string(TimeUtils::getCurrTimeInSec()).c_str());
    loadBalancingClient_.opCreateRoom(name, defaultRoomOptions());
    // Stays until createRoomReturn, which leads to kNetJoined on success and back to kNetConnected
    // on failure.
    stateAccessor_.setState(kNetJoining);
}

void NetworkLogic::joinRandomRoom() {
    loadBalancingClient_.opJoinRandomRoom(Hashtable(), 0, 0, JString(), LB::LobbyType::DEFAULT, JString());
    stateAccessor_.setState(kNetJoining);
}

void NetworkLogic::joinCreateRandomRoom() {
    LB::RoomOptions options = defaultRoomOptions();
    // The constructor takes no level and starts it at 1, so the wanted one must go through the
    // setter.
    options.setGameLevel(roomLevel_);
    if (!abTestInfo_.isEmpty()) options.setABTestInfo(abTestInfo_);
    loadBalancingClient_.opJoinCreateRandomRoom(JString(), playerLevel_, options);
    stateAccessor_.setState(kNetJoining);
}

void NetworkLogic::switchUser() {
    const LB::LoginData& login = loadBalancingClient_.getLoginData();
    bool sent = false;
    // Both parts are needed. A logged-out player has an empty login, so nothing is sent and the
    // listeners get -1.
    if (!login.getLoginUser().isEmpty() && !login.getLoginPassword().isEmpty()) {
        ParameterTable parameters;
        parameters.put(LB::ParameterCode::USER_ID, ExitGames::Common::toObject(login.getLoginUser()));
        parameters.put(LB::ParameterCode::LOGIN_PASSWORD, ExitGames::Common::toObject(login.getLoginPassword()));
        // Reliable and on channel 0 like a game operation, but encrypted, since the parameters
        // hold the password.
        sent = loadBalancingClient_.opCustom(OperationRequest(BingoGameNetwork::GameOperation::kSwitchUser, parameters),
                                             true, 0, true);
    }
    // No reply will come for an operation that was not sent, so the failure is reported here or
    // the listeners would wait in vain.
    if (!sent) stateAccessor_.switchUserReturn(-1);
}

void NetworkLogic::sendEvent() {
    // Counted before sending, so the first event carries 1, and a number is used up even if the
    // send fails.
    ++eventCounter_;
    ParameterTable parameters;
    // The cast fixes the type that is packed: a bare 0 would go out as an int instead of a byte.
    parameters.put(LB::ParameterCode::EVENT_CODE, ExitGames::Common::toObject(static_cast<uint8_t>(0)));
    parameters.put(LB::ParameterCode::EVENT_DATA, ExitGames::Common::toObject(static_cast<int64_t>(eventCounter_)));
    loadBalancingClient_.opCustom(OperationRequest(LB::OperationCode::RAISE_EVENT, parameters), false, 0, false);
    if (mpOutputListener_) {
        // Three writes form one mark for each event, "s1 " for the first and "s2 " for the next.
        mpOutputListener_->write(L"s");
        mpOutputListener_->write(JString(std::to_string(static_cast<long long>(eventCounter_)).c_str()));
        mpOutputListener_->write(L" ");
    }
}

// --- background service mode

void NetworkLogic::startBackgroundBasicPing() {
    if (basicPingMode_.load()) return;
    // Assigning to a std::thread that is still joinable terminates the process, so an earlier
    // thread is joined first.
    if (basicPingThread_.joinable()) basicPingThread_.join();
    // Both flags are set before the thread exists: without the first its loop would end at once,
    // and without the second a state it causes would reach the listeners off the main thread.
    basicPingMode_.store(true);
    stateAccessor_.setRecording(true);
    try {
        basicPingThread_ = std::thread(&NetworkLogic::backgroundBasicPingThread, this);
        ++backgroundThreadsStarted_;
    } catch (const std::system_error&) {
        // When the system gives no thread, both flags go back and the mode counts as not started,
        // so state changes are delivered directly again.
        basicPingMode_.store(false);
        stateAccessor_.setRecording(false);
    }
}

void NetworkLogic::stopBackgroundBasicPing() {
    {
        // The waiting thread tests the flag under this mutex. Changing it without the lock could
        // let the wake-up fall between that test and the sleep, and the join would then wait out
        // the rest of the 100 ms.
        std::lock_guard<std::mutex> lock(basicPingMutex_);
        basicPingMode_.store(false);
    }
    basicPingWake_.notify_all();
    if (basicPingThread_.joinable()) basicPingThread_.join();
    // Recording must be off before the replay, or setState would queue the states again. Each one
    // then goes out in its original order on the calling thread, so the listeners miss no step in
    // between.
    stateAccessor_.setRecording(false);
    for (_State state : stateAccessor_.takeRecorded()) stateAccessor_.setState(state);
}

void NetworkLogic::backgroundBasicPingThread() {
    std::unique_lock<std::mutex> lock(basicPingMutex_);
    while (basicPingMode_.load()) {
        // Released during the service call, so that a stop request can set the flag meanwhile; the
        // join still waits for the call to finish.
        lock.unlock();
        loadBalancingClient_.service(false);
        ++backgroundServiceCalls_;
        lock.lock();
        // The predicate makes a stray wake-up go on waiting and ends the pause as soon as the mode
        // is switched off.
        basicPingWake_.wait_for(lock, kBackgroundServiceInterval, [this] { return !basicPingMode_.load(); });
    }
}

// --- the room client's callbacks

void NetworkLogic::logReturn(const wchar_t* name, int errorCode, const JString& errorString) const {
    if (errorCode)
        logger_.log(DebugLevel::Error, L"%ls: %ls", name, errorString.cstr());
    else
        logger_.log(DebugLevel::Info, L"%ls", name);
}

void NetworkLogic::debugReturn(int /*debugLevel*/, const JString& string) {
    // Text arrives here from logger_ and from the Base class, which both have this object as
    // listener. Without an output listener it is dropped.
    if (mpOutputListener_) mpOutputListener_->debugReturn(string);
}

// Called by the client and also by this class, with -1, when the connectivity check or the connect
// call fails. The error is stored before the state changes, so a listener can read it during the
// update.
void NetworkLogic::connectionErrorReturn(int errorCode) {
    logger_.log(DebugLevel::Error, L"connectionErrorReturn: code: %d", errorCode);
    lastError_ = errorCode;
    stateAccessor_.setState(kNetDisconnected);
}

void NetworkLogic::clientErrorReturn(int errorCode) {
    logger_.log(DebugLevel::Error, L"clientErrorReturn: code: %d", errorCode);
    // The state stays as it is: unlike a connection error, this does not end the connection here.
    lastError_ = errorCode;
}

void NetworkLogic::warningReturn(int warningCode) {
    logger_.log(DebugLevel::Warning, L"warningReturn: code: %d", warningCode);
}

void NetworkLogic::serverErrorReturn(int errorCode) {
    logger_.log(DebugLevel::Error, L"serverErrorReturn: code: %d", errorCode);
    lastError_ = errorCode;
}

void NetworkLogic::joinRoomEventAction(int64_t /*playerNr*/, const ExitGames::Common::JVector<int64_t>& /*playernrs*/,
                                       const LB::Player& player) {
    logger_.log(DebugLevel::Info, L"joinRoomEventAction: %ls joined the game", player.getName().cstr());
}

void NetworkLogic::leaveRoomEventAction(int64_t playerNr, bool /*isInactive*/) {
    logger_.log(DebugLevel::Info, L"leaveRoomEventAction: player %lld left the game", static_cast<long long>(playerNr));
}

void NetworkLogic::customEventAction(int64_t playerNr, uint8_t eventCode, const Object& eventContent) {
    logger_.log(DebugLevel::All, L"customEventAction: event %d", static_cast<int>(eventCode));
    const TypedValue<Hashtable> content(eventContent);
    stateAccessor_.customEventHandler(playerNr, eventCode, content.value());
}

void NetworkLogic::connectReturn(int errorCode, const JString& errorString) {
    logReturn(L"connectReturn", errorCode, errorString);
    lastError_ = errorCode;
    // A failure leads to kNetDisconnecting, not straight to kNetDisconnected, which
    // disconnectReturn sets.
    stateAccessor_.setState(errorCode == 0 ? kNetConnected : kNetDisconnecting);
}

void NetworkLogic::disconnectReturn() {
    logger_.log(DebugLevel::Info, L"disconnectReturn");
    // This also clears the error of a failed connectReturn, so a listener that wants it must read
    // it by the kNetDisconnecting update.
    lastError_ = 0;
    stateAccessor_.setState(kNetDisconnected);
}

void NetworkLogic::roomReturn(const wchar_t* name, int errorCode, const JString& errorString) {
    logReturn(name, errorCode, errorString);
    lastError_ = errorCode;
    // A failed create or join falls back to kNetConnected, from where run() accepts another room
    // request.
    stateAccessor_.setState(errorCode == 0 ? kNetJoined : kNetConnected);
}

void NetworkLogic::createRoomReturn(int64_t, const Hashtable&, const Hashtable&, int errorCode,
                                    const JString& errorString) {
    roomReturn(L"createRoomReturn", errorCode, errorString);
}

void NetworkLogic::joinOrCreateRoomReturn(int64_t, const Hashtable&, const Hashtable&, int errorCode,
                                          const JString& errorString) {
    roomReturn(L"joinOrCreateRoomReturn", errorCode, errorString);
}

void NetworkLogic::joinRoomReturn(int64_t, const Hashtable&, const Hashtable&, int errorCode,
                                  const JString& errorString) {
    roomReturn(L"joinRoomReturn", errorCode, errorString);
}

void NetworkLogic::joinRandomRoomReturn(int64_t, const Hashtable&, const Hashtable&, int errorCode,
                                        const JString& errorString) {
    roomReturn(L"joinRandomRoomReturn", errorCode, errorString);
}

void NetworkLogic::joinCreateRandomRoomReturn(int64_t, const Hashtable& roomProperties, const Hashtable&, int errorCode,
                                              const JString& errorString) {
    logReturn(L"joinCreateRandomRoomReturn", errorCode, errorString);
    lastError_ = errorCode;
    if (errorCode == 0) {
        // The state comes first, so a listener can already send game operations from
        // joinRoomReturn; opCustomOperation refuses them outside kNetJoined.
        stateAccessor_.setState(kNetJoined);
        stateAccessor_.joinRoomReturn(0, roomProperties);
    } else {
        // Here the order is reversed: listeners learn the error code before the update to
        // kNetConnected.
        stateAccessor_.joinRoomReturn(errorCode, roomProperties);
        stateAccessor_.setState(kNetConnected);
    }
}

void NetworkLogic::leaveRoomReturn(int errorCode, const JString& errorString) {
    logReturn(L"leaveRoomReturn", errorCode, errorString);
    lastError_ = errorCode;
    // After a success the next run step moves on to kNetConnected; after a failure the connection
    // is treated as ending.
    stateAccessor_.setState(errorCode == 0 ? kNetLeft : kNetDisconnecting);
}

void NetworkLogic::joinLobbyReturn() {
    logger_.log(DebugLevel::Info, L"joinLobbyReturn");
    lastError_ = 0;
}

void NetworkLogic::leaveLobbyReturn() {
    logger_.log(DebugLevel::Info, L"leaveLobbyReturn");
    lastError_ = 0;
}

void NetworkLogic::customOperationReturn(uint8_t operationCode, const ParameterTable& parameters, int errorCode,
                                         const JString& errorString) {
    logReturn(L"customOperationReturn", errorCode, errorString);
    lastError_ = errorCode;
    // The reply to a user switch goes to its own callback with just the code, the same one that
    // gets -1 when the request was not sent. Other replies are passed on with their parameters and
    // text.
    if (operationCode == BingoGameNetwork::GameOperation::kSwitchUser)
        stateAccessor_.switchUserReturn(errorCode);
    else
        stateAccessor_.customOperationReturn(operationCode, parameters, errorCode, errorString);
}
