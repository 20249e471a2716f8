#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "servers/RequestLog.h"
#include "servers/realtime/AccountVerifier.h"
#include "servers/realtime/RealtimeConfig.h"
#include "servers/realtime/RealtimeFaults.h"
#include "servers/realtime/RoomModule.h"

namespace servers::rt {

class RealtimeService;

// A room as the servers hold it, for tests and logs.
struct RoomSnapshot {
    RoomInfo info;
    std::vector<Member> members;
    int reservations = 0;
};

// The realtime master and game server stand-in: two roles on the realtime SDK's server side,
// each listening on TCP and UDP. The master authenticates (application id, version, device and
// login; it hands out a secret bound to the player), keeps the lobby and matches players into
// rooms of a level; the game server lets a player with a secret enter that room and tells the
// others. Rounds come as a room module.
//
// In-process: construct, open(), then either step() from the caller's thread (deterministic
// tests) or start() for a thread of its own. Every timer reads engine::Clock.
class RealtimeServer {
public:
    RealtimeServer(RealtimeConfig config, AccountVerifier verifier);
    ~RealtimeServer();
    RealtimeServer(const RealtimeServer&) = delete;
    RealtimeServer& operator=(const RealtimeServer&) = delete;

    // Makes the identity key when none is configured and binds both roles. False with lastError().
    bool open();
    // One bounded round of socket work for both roles, then the timers.
    void step(int waitMs = 0);
    bool start();
    // Stops the thread of start(); safe to call twice.
    void stop();
    bool running() const;
    const std::string& lastError() const;

    int masterPort() const;
    int gamePort() const;
    // "host:port": the master's address is the client's setting, the game address is handed out.
    std::string masterAddress() const;
    std::string gameAddress() const;
    // The identity's public key (64 hex digits): what the client pins.
    std::string identityPublicKeyHex() const;

    // Must be set before the first room is made.
    void setRoomModuleFactory(RoomModuleFactory factory);
    RealtimeFaults& faults();
    // Disconnects every connection of the player with this reason; false when none is connected.
    bool kickPlayer(const std::string& userId, uint16_t reason);
    // Stops answering anything on every connection (true) or resumes (false).
    void setSilent(bool silent);

    std::vector<RoomSnapshot> rooms() const;
    // Requests received, in arrival order: method = the operation code, path = its parameters
    // with the password or secret masked.
    std::vector<Recorded> recorded(Role role) const;
    // The requests so far, leaving the record empty.
    std::vector<Recorded> takeRecorded(Role role);
    void clearRecorded();
    // Connections currently open on a role.
    int connectionCount(Role role) const;

private:
    std::unique_ptr<RealtimeService> service_;
};

}  // namespace servers::rt
