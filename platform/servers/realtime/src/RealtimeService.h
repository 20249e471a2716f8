#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OperationCodes.h"
#include "realtime/WireServer.h"
#include "servers/RequestLog.h"
#include "servers/realtime/AccountVerifier.h"
#include "servers/realtime/RealtimeConfig.h"
#include "servers/realtime/RealtimeFaults.h"
#include "servers/realtime/RealtimeServer.h"
#include "servers/realtime/RoomModule.h"

namespace servers::rt {

// The master and the game server behind RealtimeServer: two wire servers and the state both
// roles share (the sessions, the login secrets, the game rooms). Its parts live in one file per
// role: RealtimeService.cpp (life cycle, the wire, controls), Authentication.cpp (logins and
// secrets, both roles), MasterRole.cpp (lobby and matchmaking), GameRole.cpp (the rooms; what a
// room runs besides its membership comes from its RoomModule).
//
// One lock guards the sessions, secrets and rooms; the wire servers have locks of their own and
// are only ever called with this one held, never the other way round, so handler calls and
// control calls from other threads cannot deadlock.
class RealtimeService {
public:
    RealtimeService(RealtimeConfig config, AccountVerifier verifier);
    ~RealtimeService();

    bool open();
    void step(int waitMs);
    bool start();
    void stop();
    bool running() const { return running_.load(); }
    const std::string& lastError() const { return error_; }

    int port(Role role) const;
    std::string address(Role role) const;
    const std::string& identityPublicKeyHex() const { return publicKeyHex_; }

    void setRoomModuleFactory(RoomModuleFactory factory);
    RealtimeFaults& faults() { return faults_; }
    bool kickPlayer(const std::string& userId, uint16_t reason);
    void setSilent(bool silent);
    std::vector<RoomSnapshot> rooms() const;
    std::vector<Recorded> recorded(Role role) const { return log(role).recorded(); }
    std::vector<Recorded> takeRecorded(Role role) { return log(role).take(); }
    void clearRecorded();
    int connectionCount(Role role) const;

private:
    class RoleHandler : public realtime::WireHandler {
    public:
        RoleHandler(RealtimeService& core, Role role) : core_(core), role_(role) {}
        uint16_t onConnect(const realtime::ConnectionInfo& info) override { return core_.onConnect(info); }
        void onRequest(realtime::ConnectionId connection, const ExitGames::Photon::OperationRequest& request,
                       bool encrypted, uint8_t /*channel*/) override {
            core_.onRequest(role_, connection, request, encrypted);
        }
        void onDisconnect(realtime::ConnectionId connection, realtime::CloseCause /*cause*/) override {
            core_.onDisconnect(role_, connection);
        }

    private:
        RealtimeService& core_;
        Role role_;
    };

    struct Session {
        Role role = Role::Master;
        realtime::ConnectionId connection = 0;
        bool authenticated = false;
        std::string userId;
        std::string nickname;
        std::string room;  // game role: the room entered
        int64_t actor = 0;
        std::string secret;  // the live secret last issued to this connection
        int64_t authWindowStartMs = 0;
        int authentications = 0;  // in the minute since authWindowStartMs
    };

    struct Secret {
        std::string userId;
        std::string nickname;
        int64_t expiresMs = 0;
    };

    struct GameRoom {
        RoomInfo info;
        std::vector<Member> members;  // in entering order
        int64_t nextActor = 1;
        std::map<std::string, int64_t> reservations;  // user id -> expiry (ms)
        std::unique_ptr<RoomModule> module;
    };

    class Context;

    using SessionKey = std::pair<int, realtime::ConnectionId>;
    static SessionKey keyOf(Role role, realtime::ConnectionId connection) {
        return {static_cast<int>(role), connection};
    }

    uint16_t onConnect(const realtime::ConnectionInfo& info);
    void onRequest(Role role, realtime::ConnectionId connection, const ExitGames::Photon::OperationRequest& request,
                   bool encrypted);
    void onDisconnect(Role role, realtime::ConnectionId connection);

    realtime::WireServer& wire(Role role) { return role == Role::Master ? *master_ : *game_; }
    RequestLog& log(Role role) { return role == Role::Master ? masterLog_ : gameLog_; }
    const RequestLog& log(Role role) const { return role == Role::Master ? masterLog_ : gameLog_; }
    void record(Role role, realtime::ConnectionId connection, const ExitGames::Photon::OperationRequest& request,
                bool encrypted);
    void respond(const Session& session, const ExitGames::Photon::OperationResponse& response, bool encrypt);
    void refuse(const Session& session, uint8_t operationCode, int16_t returnCode, const char* message, bool encrypt);
    // A room module's answer to the request being handled, as an armed reply fault bends it.
    void respondFromRoom(realtime::ConnectionId connection, const ExitGames::Photon::OperationResponse& response,
                         bool encrypt);
    void sendHeldReplies(int64_t nowMs);

    // Both roles.
    void authenticate(Session& session, const ExitGames::Photon::OperationRequest& request, bool encrypted);
    bool checkLogin(const ExitGames::Photon::ParameterTable& parameters, bool needsApplication, int16_t& returnCode,
                    std::string& message, VerifiedAccount& account);
    void grant(Session& session, const VerifiedAccount& account, uint8_t operationCode, bool encrypted);
    // One live secret per account and per connection: issuing one retires the earlier ones.
    std::string issueSecret(Session& session, const std::string& userId, const std::string& nickname);
    // Whether an answer to the session can be sealed (keys were exchanged on its connection).
    bool sealable(const Session& session) const;
    // Counts an authentication of the connection; false beyond the configured rate.
    bool allowAuthentication(Session& session);
    void dropReservations(const std::string& userId);
    void kickOtherConnections(const Session& session);

    // Master.
    void masterRequest(Session& session, const ExitGames::Photon::OperationRequest& request, bool encrypted);
    void matchRoom(Session& session, const ExitGames::Photon::OperationRequest& request, bool encrypted);
    void switchUser(Session& session, const ExitGames::Photon::OperationRequest& request, bool encrypted);

    // Game.
    void gameRequest(Session& session, const ExitGames::Photon::OperationRequest& request, bool encrypted);
    void enterRoom(Session& session, const ExitGames::Photon::OperationRequest& request, bool encrypted);
    void leaveRoom(Session& session);

    GameRoom* findRoom(const std::string& name);
    const RoomType* roomType(uint8_t level) const;
    GameRoom& createRoom(const RoomType& type, const std::string& tag);
    int liveReservations(const GameRoom& room, int64_t nowMs) const;
    void dropEmptyRooms(int64_t nowMs);
    void tickRooms(int64_t nowMs);
    void expireSecrets(int64_t nowMs);
    void tick();

    RealtimeConfig config_;
    AccountVerifier verifier_;
    RoleHandler masterHandler_;
    RoleHandler gameHandler_;
    std::unique_ptr<realtime::WireServer> master_;
    std::unique_ptr<realtime::WireServer> game_;
    std::string connectId_;
    std::string publicKeyHex_;
    std::string error_;

    mutable std::mutex mutex_;  // guards everything below
    std::map<SessionKey, Session> sessions_;
    std::map<std::string, Secret> secrets_;
    std::map<std::string, std::string> userSecrets_;  // user id -> its live secret
    std::vector<std::unique_ptr<GameRoom>> rooms_;    // in creation order
    std::map<uint8_t, int> roomCounters_;
    RoomModuleFactory moduleFactory_;
    bool silent_ = false;
    // The reply fault of the request being handled (answers without properties, late answers),
    // and the answers held back until their time.
    std::optional<RealtimeFaults::Armed> replyFault_;
    struct HeldReply {
        realtime::ConnectionId connection = 0;
        ExitGames::Photon::OperationResponse response;
        bool encrypt = false;
        int64_t dueMs = 0;
    };
    std::vector<HeldReply> heldReplies_;
    int guests_ = 0;

    RequestLog masterLog_;
    RequestLog gameLog_;
    RealtimeFaults faults_;

    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace servers::rt
