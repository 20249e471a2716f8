#include "Network/NetworkLogic.h"

#include <chrono>
#include <string>
#include <system_error>

#include "App/TimeUtils.h"
#include "ExitGames/Photon/PeerEnvironment.h"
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

constexpr int kPingIntervalMs = 5000;
constexpr int kDisconnectTimeoutMs = 15000;
constexpr int kDebugLevel = DebugLevel::Warning;
constexpr uint8_t kOpSwitchUser = 101;
constexpr auto kBackgroundServiceInterval = std::chrono::milliseconds(100);

std::atomic<bool> gUseTcp{false};

}  // namespace

// --- StateAccessor

void StateAccessor::setState(_State newState) {
    if (mRecording.load()) {
        mRecorded.push_back(newState);
        return;
    }
    mState = newState;
    forEach([newState](NetworkLogicListener* l) { l->stateUpdate(newState); });
}

void StateAccessor::registerForStateUpdates(NetworkLogicListener* listener) {
    if (listener) mListeners.push_back(listener);
}

void StateAccessor::unRegisterForStateUpdates(NetworkLogicListener* listener) {
    for (auto it = mListeners.begin(); it != mListeners.end(); ++it) {
        if (*it == listener) {
            mListeners.erase(it);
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
    out.swap(mRecorded);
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

NetworkLogic::NetworkLogic(OutputListener* outputListener, const JString& masterServerAddress,
                           const JString& appVersion, uint8_t connectionProtocol)
    : mLoadBalancingClient(*this, LB::RealtimeSettings::getApplicationID(), appVersion, connectionProtocol, false,
                           LB::RegionSelectionMode::DEFAULT),
      mLogger(kDebugLevel),
      mMasterServerAddress(masterServerAddress),
      mpOutputListener(outputListener) {
    // The client above made this life's first peer: the realtime SDK's process-wide settings
    // (transport factory, server pin, datagram faults) go back to a fresh process's at shutdown.
    static unsigned environmentLife = ~0u;
    if (environmentLife != engine::Lifecycle::generation()) {
        environmentLife = engine::Lifecycle::generation();
        engine::Lifecycle::atShutdown("realtime peer environment",
                                      [] { ExitGames::Photon::PeerEnvironment::instance().reset(); });
    }
    mStateAccessor.initState(kNetDisconnected);
    mLoadBalancingClient.setDebugOutputLevel(kDebugLevel);
    mLogger.setListener(*this);
    mLogger.setDebugOutputLevel(kDebugLevel);
    ExitGames::Common::Base::setListener(this);
    ExitGames::Common::Base::setDebugOutputLevel(kDebugLevel);
    mLoadBalancingClient.setTimePingInterval(kPingIntervalMs);
    mLoadBalancingClient.setDisconnectTimeout(kDisconnectTimeoutMs);
}

NetworkLogic::~NetworkLogic() {
    stopBackgroundBasicPing();
    mConnectivity.abandon();
    mLogger.clearListener();
    ExitGames::Common::Base::setListener(nullptr);
}

// --- requests

void NetworkLogic::opJoinCreateRandomRoom(uint8_t roomLevel, int16_t playerLevel) {
    mRoomLevel = roomLevel;
    mPlayerLevel = playerLevel;
    mLastInput = kInputJoinCreateRandomGame;
}

bool NetworkLogic::opCustomOperation(uint8_t operationCode, const ParameterTable& parameters) {
    if (operationCode == 0 || getState() != kNetJoined) return false;
    return mLoadBalancingClient.opCustom(OperationRequest(operationCode, parameters), true, 0, false);
}

void NetworkLogic::setUserLoginInfo(uint64_t userID, const JString& password) {
    mLoadBalancingClient.setClientLoginInfo(LB::LoginData::loginUserForAccount(static_cast<int64_t>(userID)), password);
}

void NetworkLogic::setDeviceID(uint32_t deviceID) {
    mLoadBalancingClient.setClientDeviceID(LB::LoginData::deviceIDText(static_cast<int32_t>(deviceID)));
}

void NetworkLogic::setABTestInfo(const char* tag) {
    if (tag) mABTestInfo = JString(tag);
}

void NetworkLogic::setApplicationInfo(const JString& appName, const JString& appVersion, const JString& osName) {
    mLoadBalancingClient.setApplicationInfo(appName, appVersion, osName);
}

void NetworkLogic::setPhotonSettings(int pingIntervalMs, int sentCountAllowance, int disconnectTimeoutMs) {
    if (pingIntervalMs > 0 && pingIntervalMs != mLoadBalancingClient.getTimePingInterval())
        mLoadBalancingClient.setTimePingInterval(pingIntervalMs);
    if (sentCountAllowance > 0 && sentCountAllowance != mLoadBalancingClient.getSentCountAllowance())
        mLoadBalancingClient.setSentCountAllowance(sentCountAllowance);
    if (disconnectTimeoutMs > 0 && disconnectTimeoutMs != mLoadBalancingClient.getDisconnectTimeout())
        mLoadBalancingClient.setDisconnectTimeout(disconnectTimeoutMs);
}

// --- the run step

void NetworkLogic::run() {
    // The input is taken before the step acts, so that a request made by a listener during the
    // step (a lobby connection that completes at once and asks for a room) waits for the next
    // step instead of being lost.
    const _Input input = mLastInput;
    mLastInput = kInputNone;
    const _State state = getState();

    if (input == kInputDisconnect && state != kNetDisconnecting && state != kNetDisconnected) {
        mStateAccessor.setState(kNetDisconnecting);
        mLoadBalancingClient.disconnect();
    } else {
        switch (state) {
            case kNetCheckingConnectivity: {
                const int result = mConnectivity.result();
                if (result == ConnectivityCheck::kResolved) {
                    mConnectivity.reset();
                    connectStep();
                } else if (result == ConnectivityCheck::kUnresolved) {
                    mConnectivity.reset();
                    connectionErrorReturn(-1);
                }
                break;
            }
            case kNetConnected:
                switch (input) {
                    case kInputConnect:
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
                    if (mLoadBalancingClient.getIsInGameRoom() &&
                        mLoadBalancingClient.getCurrentlyJoinedRoom().getLevel() == mRoomLevel) {
                        LB::MutablePlayer& local = mLoadBalancingClient.getLocalPlayer();
                        const Hashtable roomProperties =
                            mLoadBalancingClient.getCurrentlyJoinedRoom().getCustomProperties();
                        const Hashtable playerProperties = local.getCustomProperties();
                        joinCreateRandomRoomReturn(local.getNumber(), roomProperties, playerProperties, 0, JString());
                    }
                } else if (input == kInputLeaveGame) {
                    mLoadBalancingClient.opLeaveRoom(false);
                    mStateAccessor.setState(kNetLeaving);
                }
                break;
            case kNetLeft:
                mStateAccessor.setState(kNetConnected);
                break;
            case kNetDisconnected:
                if (input == kInputDisconnect)
                    mLoadBalancingClient.disconnect();
                else if (input == kInputConnect)
                    doCheckConnectivity();
                break;
            default:
                break;
        }
    }
    mLoadBalancingClient.service(true);
}

void NetworkLogic::doCheckConnectivity() {
    mConnectivity.abandon();
    mStateAccessor.setState(kNetCheckingConnectivity);
    if (!mConnectivity.start(ConnectivityCheck::hostPart(kWebServerHost.get()))) connectionErrorReturn(-1);
}

void NetworkLogic::connectStep() {
    if (mLoadBalancingClient.connect(LB::AuthenticationValues(), JString(), mMasterServerAddress,
                                     LB::ServerType::MASTER_SERVER)) {
        mStateAccessor.setState(kNetConnecting);
        return;
    }
    if (mLoadBalancingClient.getIsInRoom()) mLoadBalancingClient.disconnect();
    connectionErrorReturn(-1);
}

LB::RoomOptions NetworkLogic::defaultRoomOptions() const {
    return LB::RoomOptions(true, true, 0, Hashtable(), ExitGames::Common::JVector<JString>(), JString(),
                           LB::LobbyType::DEFAULT, 0, 0);
}

void NetworkLogic::createRoom() {
    const JString name(std::to_string(TimeUtils::getCurrTimeInSec()).c_str());
    mLoadBalancingClient.opCreateRoom(name, defaultRoomOptions());
    mStateAccessor.setState(kNetJoining);
}

void NetworkLogic::joinRandomRoom() {
    mLoadBalancingClient.opJoinRandomRoom(Hashtable(), 0, 0, JString(), LB::LobbyType::DEFAULT, JString());
    mStateAccessor.setState(kNetJoining);
}

void NetworkLogic::joinCreateRandomRoom() {
    LB::RoomOptions options = defaultRoomOptions();
    options.setGameLevel(mRoomLevel);
    if (!mABTestInfo.isEmpty()) options.setABTestInfo(mABTestInfo);
    mLoadBalancingClient.opJoinCreateRandomRoom(JString(), mPlayerLevel, options);
    mStateAccessor.setState(kNetJoining);
}

void NetworkLogic::switchUser() {
    const LB::LoginData& login = mLoadBalancingClient.getLoginData();
    bool sent = false;
    if (!login.getLoginUser().isEmpty() && !login.getLoginPassword().isEmpty()) {
        ParameterTable parameters;
        parameters.put(LB::ParameterCode::USER_ID, ExitGames::Common::toObject(login.getLoginUser()));
        parameters.put(LB::ParameterCode::LOGIN_PASSWORD, ExitGames::Common::toObject(login.getLoginPassword()));
        sent = mLoadBalancingClient.opCustom(OperationRequest(kOpSwitchUser, parameters), true, 0, true);
    }
    if (!sent) mStateAccessor.switchUserReturn(-1);
}

void NetworkLogic::sendEvent() {
    ++mEventCounter;
    ParameterTable parameters;
    parameters.put(LB::ParameterCode::EVENT_CODE, ExitGames::Common::toObject(static_cast<uint8_t>(0)));
    parameters.put(LB::ParameterCode::EVENT_DATA, ExitGames::Common::toObject(static_cast<int64_t>(mEventCounter)));
    mLoadBalancingClient.opCustom(OperationRequest(LB::OperationCode::RAISE_EVENT, parameters), false, 0, false);
    if (mpOutputListener) {
        mpOutputListener->write(L"s");
        mpOutputListener->write(JString(std::to_string(static_cast<long long>(mEventCounter)).c_str()));
        mpOutputListener->write(L" ");
    }
}

// --- background service mode

void NetworkLogic::startBackgroundBasicPing() {
    if (mBasicPingMode.load()) return;
    if (mBasicPingThread.joinable()) mBasicPingThread.join();
    mBasicPingMode.store(true);
    mStateAccessor.setRecording(true);
    try {
        mBasicPingThread = std::thread(&NetworkLogic::backgroundBasicPingThread, this);
        ++mBackgroundThreadsStarted;
    } catch (const std::system_error&) {
        mBasicPingMode.store(false);
        mStateAccessor.setRecording(false);
    }
}

void NetworkLogic::stopBackgroundBasicPing() {
    {
        std::lock_guard<std::mutex> lock(mBasicPingMutex);
        mBasicPingMode.store(false);
    }
    mBasicPingWake.notify_all();
    if (mBasicPingThread.joinable()) mBasicPingThread.join();
    mStateAccessor.setRecording(false);
    for (_State state : mStateAccessor.takeRecorded()) mStateAccessor.setState(state);
}

void NetworkLogic::backgroundBasicPingThread() {
    std::unique_lock<std::mutex> lock(mBasicPingMutex);
    while (mBasicPingMode.load()) {
        lock.unlock();
        mLoadBalancingClient.service(false);
        ++mBackgroundServiceCalls;
        lock.lock();
        mBasicPingWake.wait_for(lock, kBackgroundServiceInterval, [this] { return !mBasicPingMode.load(); });
    }
}

// --- the room client's callbacks

void NetworkLogic::logReturn(const wchar_t* name, int errorCode, const JString& errorString) const {
    if (errorCode)
        mLogger.log(DebugLevel::Error, L"%ls: %ls", name, errorString.cstr());
    else
        mLogger.log(DebugLevel::Info, L"%ls", name);
}

void NetworkLogic::debugReturn(int /*debugLevel*/, const JString& string) {
    if (mpOutputListener) mpOutputListener->debugReturn(string);
}

void NetworkLogic::connectionErrorReturn(int errorCode) {
    mLogger.log(DebugLevel::Error, L"connectionErrorReturn: code: %d", errorCode);
    mLastError = errorCode;
    mStateAccessor.setState(kNetDisconnected);
}

void NetworkLogic::clientErrorReturn(int errorCode) {
    mLogger.log(DebugLevel::Error, L"clientErrorReturn: code: %d", errorCode);
    mLastError = errorCode;
}

void NetworkLogic::warningReturn(int warningCode) {
    mLogger.log(DebugLevel::Warning, L"warningReturn: code: %d", warningCode);
}

void NetworkLogic::serverErrorReturn(int errorCode) {
    mLogger.log(DebugLevel::Error, L"serverErrorReturn: code: %d", errorCode);
    mLastError = errorCode;
}

void NetworkLogic::joinRoomEventAction(int64_t /*playerNr*/, const ExitGames::Common::JVector<int64_t>& /*playernrs*/,
                                       const LB::Player& player) {
    mLogger.log(DebugLevel::Info, L"joinRoomEventAction: %ls joined the game", player.getName().cstr());
}

void NetworkLogic::leaveRoomEventAction(int64_t playerNr, bool /*isInactive*/) {
    mLogger.log(DebugLevel::Info, L"leaveRoomEventAction: player %lld left the game", static_cast<long long>(playerNr));
}

void NetworkLogic::customEventAction(int64_t playerNr, uint8_t eventCode, const Object& eventContent) {
    mLogger.log(DebugLevel::All, L"customEventAction: event %d", static_cast<int>(eventCode));
    const TypedValue<Hashtable> content(eventContent);
    mStateAccessor.customEventHandler(playerNr, eventCode, content.value());
}

void NetworkLogic::connectReturn(int errorCode, const JString& errorString) {
    logReturn(L"connectReturn", errorCode, errorString);
    mLastError = errorCode;
    mStateAccessor.setState(errorCode == 0 ? kNetConnected : kNetDisconnecting);
}

void NetworkLogic::disconnectReturn() {
    mLogger.log(DebugLevel::Info, L"disconnectReturn");
    mLastError = 0;
    mStateAccessor.setState(kNetDisconnected);
}

void NetworkLogic::roomReturn(const wchar_t* name, int errorCode, const JString& errorString) {
    logReturn(name, errorCode, errorString);
    mLastError = errorCode;
    mStateAccessor.setState(errorCode == 0 ? kNetJoined : kNetConnected);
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
    mLastError = errorCode;
    if (errorCode == 0) {
        mStateAccessor.setState(kNetJoined);
        mStateAccessor.joinRoomReturn(0, roomProperties);
    } else {
        mStateAccessor.joinRoomReturn(errorCode, roomProperties);
        mStateAccessor.setState(kNetConnected);
    }
}

void NetworkLogic::leaveRoomReturn(int errorCode, const JString& errorString) {
    logReturn(L"leaveRoomReturn", errorCode, errorString);
    mLastError = errorCode;
    mStateAccessor.setState(errorCode == 0 ? kNetLeft : kNetDisconnecting);
}

void NetworkLogic::joinLobbyReturn() {
    mLogger.log(DebugLevel::Info, L"joinLobbyReturn");
    mLastError = 0;
}

void NetworkLogic::leaveLobbyReturn() {
    mLogger.log(DebugLevel::Info, L"leaveLobbyReturn");
    mLastError = 0;
}

void NetworkLogic::customOperationReturn(uint8_t operationCode, const ParameterTable& parameters, int errorCode,
                                         const JString& errorString) {
    logReturn(L"customOperationReturn", errorCode, errorString);
    mLastError = errorCode;
    if (operationCode == kOpSwitchUser)
        mStateAccessor.switchUserReturn(errorCode);
    else
        mStateAccessor.customOperationReturn(operationCode, parameters, errorCode, errorString);
}
