#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "ExitGames/Common.h"
#include "ExitGames/Photon.h"
#include "Network/ConnectivityCheck.h"
#include "Network/LoadBalancing/Client.h"
#include "Network/LoadBalancing/Listener.h"
#include "Network/NetworkLogicListener.h"

// The connection state and its listeners. While recording is on (the background service mode), a
// new state is only queued: getState keeps the old one and nobody is told until the queue is
// replayed.
class StateAccessor {
public:
    _State getState() const { return state_; }
    void setState(_State newState);
    void registerForStateUpdates(NetworkLogicListener* listener);
    void unRegisterForStateUpdates(NetworkLogicListener* listener);

    void customOperationReturn(uint8_t operationCode, const ExitGames::Photon::ParameterTable& reply, int returnCode,
                               const ExitGames::Common::JString& debugMessage);
    void customEventHandler(int64_t senderNr, uint8_t eventCode, const ExitGames::Common::Hashtable& content);
    void joinRoomReturn(int errorCode, const ExitGames::Common::Hashtable& roomProperties);
    void switchUserReturn(int returnCode);

    // Sets the state without telling anyone (construction).
    void initState(_State state) { state_ = state; }
    void setRecording(bool recording) { recording_.store(recording); }
    bool isRecording() const { return recording_.load(); }
    // Hands out the queued states and empties the queue.
    std::vector<_State> takeRecorded();
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

private:
    // Every pass-on walks the list by index and reads its length again before each step, so a
    // listener added during a call hears that call.
    template <class Call>
    void forEach(Call call) {
        for (std::size_t i = 0; i < listeners_.size(); ++i) call(listeners_[i]);
    }

    _State state_ = kNetDisconnected;
    std::vector<NetworkLogicListener*> listeners_;
    std::atomic<bool> recording_{false};
    std::vector<_State> recorded_;
};

// Between the game and the room client: owns the client, keeps the connection state machine,
// turns the game's requests into client operations one run step at a time and passes the
// client's results on to its listeners. The game manager drives run() on the main thread.
class NetworkLogic : public ExitGames::LoadBalancing::Listener {
public:
    // The transport of the singleton not yet created: TCP when true, UDP otherwise (the default).
    static void setNetworkProtocol(bool tcp);
    static NetworkLogic* getInstance();

    // The room client gets the realtime application id of the settings; the state starts at 9.
    NetworkLogic(OutputListener* outputListener, const ExitGames::Common::JString& masterServerAddress,
                 const ExitGames::Common::JString& appVersion,
                 uint8_t connectionProtocol = ExitGames::Photon::ConnectionProtocol::Udp);
    ~NetworkLogic() override;
    NetworkLogic(const NetworkLogic&) = delete;
    NetworkLogic& operator=(const NetworkLogic&) = delete;

    // --- requests: each only stores the input for the next run step
    void connect() { lastInput_ = kInputConnect; }
    void disconnect() { lastInput_ = kInputDisconnect; }
    void opJoinCreateRandomRoom(uint8_t roomLevel, int16_t playerLevel);
    void opLeaveRoom() { lastInput_ = kInputLeaveGame; }
    void opSwitchUser() { lastInput_ = kInputSwitchUser; }
    void setLastInput(_Input input) { lastInput_ = input; }
    _Input getLastInput() const { return lastInput_; }
    _State getState() const { return stateAccessor_.getState(); }
    int getLastError() const { return lastError_; }

    void registerForStateUpdates(NetworkLogicListener* listener) { stateAccessor_.registerForStateUpdates(listener); }
    void unRegisterForStateUpdates(NetworkLogicListener* listener) {
        stateAccessor_.unRegisterForStateUpdates(listener);
    }
    StateAccessor& getStateAccessor() { return stateAccessor_; }

    // Sends a game operation reliably, unencrypted, on channel 0; only in state 5 and for a code
    // other than 0. Whether it was sent.
    bool opCustomOperation(uint8_t operationCode, const ExitGames::Photon::ParameterTable& parameters);

    // --- login and tuning
    // A user id of 0 gives an empty login (a logged-out player).
    void setUserLoginInfo(uint64_t userID, const ExitGames::Common::JString& password);
    void setDeviceID(uint32_t deviceID);
    // Null is ignored.
    void setABTestInfo(const char* tag);
    void setApplicationInfo(const ExitGames::Common::JString& appName, const ExitGames::Common::JString& appVersion,
                            const ExitGames::Common::JString& osName);
    // Each value above 0 that differs from the client's current one is applied.
    void setPhotonSettings(int pingIntervalMs, int sentCountAllowance, int disconnectTimeoutMs);
    void setOutputListener(OutputListener* listener) { mpOutputListener_ = listener; }

    // One step of the state machine, then one dispatching service of the client.
    void run();

    // --- background service mode (while a rewarded video covers the game)
    void startBackgroundBasicPing();
    void stopBackgroundBasicPing();
    bool isBackgroundBasicPing() const { return basicPingMode_.load(); }
    int backgroundThreadsStarted() const { return backgroundThreadsStarted_.load(); }
    int backgroundServiceCalls() const { return backgroundServiceCalls_.load(); }

    // Diagnostic: raises event 0 unreliably with the next value of a running counter.
    void sendEvent();

    ExitGames::LoadBalancing::Client& getClient() { return loadBalancingClient_; }
    ConnectivityCheck& getConnectivityCheck() { return connectivity_; }

    // --- the room client's listener
    void debugReturn(int debugLevel, const ExitGames::Common::JString& string) override;
    void connectionErrorReturn(int errorCode) override;
    void clientErrorReturn(int errorCode) override;
    void warningReturn(int warningCode) override;
    void serverErrorReturn(int errorCode) override;
    void joinRoomEventAction(int64_t playerNr, const ExitGames::Common::JVector<int64_t>& playernrs,
                             const ExitGames::LoadBalancing::Player& player) override;
    void leaveRoomEventAction(int64_t playerNr, bool isInactive) override;
    void customEventAction(int64_t playerNr, uint8_t eventCode, const ExitGames::Common::Object& eventContent) override;
    void connectReturn(int errorCode, const ExitGames::Common::JString& errorString) override;
    void disconnectReturn() override;
    void createRoomReturn(int64_t localPlayerNr, const ExitGames::Common::Hashtable& roomProperties,
                          const ExitGames::Common::Hashtable& playerProperties, int errorCode,
                          const ExitGames::Common::JString& errorString) override;
    void joinOrCreateRoomReturn(int64_t localPlayerNr, const ExitGames::Common::Hashtable& roomProperties,
                                const ExitGames::Common::Hashtable& playerProperties, int errorCode,
                                const ExitGames::Common::JString& errorString) override;
    void joinRoomReturn(int64_t localPlayerNr, const ExitGames::Common::Hashtable& roomProperties,
                        const ExitGames::Common::Hashtable& playerProperties, int errorCode,
                        const ExitGames::Common::JString& errorString) override;
    void joinRandomRoomReturn(int64_t localPlayerNr, const ExitGames::Common::Hashtable& roomProperties,
                              const ExitGames::Common::Hashtable& playerProperties, int errorCode,
                              const ExitGames::Common::JString& errorString) override;
    void joinCreateRandomRoomReturn(int64_t localPlayerNr, const ExitGames::Common::Hashtable& roomProperties,
                                    const ExitGames::Common::Hashtable& playerProperties, int errorCode,
                                    const ExitGames::Common::JString& errorString) override;
    void leaveRoomReturn(int errorCode, const ExitGames::Common::JString& errorString) override;
    void joinLobbyReturn() override;
    void leaveLobbyReturn() override;
    void customOperationReturn(uint8_t operationCode, const ExitGames::Photon::ParameterTable& parameters,
                               int errorCode, const ExitGames::Common::JString& errorString) override;

private:
    void doCheckConnectivity();
    void connectStep();
    void createRoom();
    void joinRandomRoom();
    void joinCreateRandomRoom();
    void switchUser();
    void logReturn(const wchar_t* name, int errorCode, const ExitGames::Common::JString& errorString) const;
    void roomReturn(const wchar_t* name, int errorCode, const ExitGames::Common::JString& errorString);
    ExitGames::LoadBalancing::RoomOptions defaultRoomOptions() const;
    void backgroundBasicPingThread();

    ExitGames::LoadBalancing::Client loadBalancingClient_;
    ExitGames::Common::Logger logger_;
    ExitGames::Common::JString masterServerAddress_;
    ExitGames::Common::JString abTestInfo_;
    StateAccessor stateAccessor_;
    _Input lastInput_ = kInputNone;
    uint8_t roomLevel_ = 0;
    int16_t playerLevel_ = 0;
    OutputListener* mpOutputListener_ = nullptr;
    int lastError_ = 0;
    int64_t eventCounter_ = 0;

    ConnectivityCheck connectivity_;

    std::atomic<bool> basicPingMode_{false};
    std::thread basicPingThread_;
    std::mutex basicPingMutex_;
    std::condition_variable basicPingWake_;
    std::atomic<int> backgroundThreadsStarted_{0};
    std::atomic<int> backgroundServiceCalls_{0};
};
