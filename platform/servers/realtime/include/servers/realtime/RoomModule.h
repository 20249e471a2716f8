#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExitGames/Photon/Operations.h"
#include "realtime/WireServer.h"

namespace servers::rt {

struct RoomInfo {
    std::string name;
    uint8_t level = 0;
    std::string tag;  // the A/B test tag the room was made for
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
};

// A player inside a game room.
struct Member {
    realtime::ConnectionId connection = 0;
    int64_t actor = 0;
    std::string userId;
    std::string nickname;
};

// What a room module may do with its room. Valid only during the call that hands it over.
class RoomContext {
public:
    virtual ~RoomContext() = default;
    virtual const RoomInfo& info() const = 0;
    virtual std::vector<Member> members() const = 0;
    virtual void respond(const Member& member, const ExitGames::Photon::OperationResponse& response, bool encrypt) = 0;
    virtual void sendEvent(const Member& member, const ExitGames::Photon::OperationEvent& event) = 0;
    // To every member, except the one with exceptActor (0: nobody is left out).
    virtual void broadcast(const ExitGames::Photon::OperationEvent& event, int64_t exceptActor = 0) = 0;
};

// What a game room runs besides its membership (the bingo rounds). The game role handles
// authentication, entering and leaving itself and hands the rest to the room's module. Calls come
// on the server's thread, one at a time.
class RoomModule {
public:
    virtual ~RoomModule() = default;
    virtual void onEnter(RoomContext& /*room*/, const Member& /*member*/) {}
    virtual void onLeave(RoomContext& /*room*/, const Member& /*member*/) {}
    // An operation of a member that the game role does not know; false: not handled (the role
    // answers -2).
    virtual bool onRequest(RoomContext& /*room*/, const Member& /*member*/,
                           const ExitGames::Photon::OperationRequest& /*request*/, bool /*encrypted*/) {
        return false;
    }
    // Once per server step, with the engine clock's milliseconds.
    virtual void onTick(RoomContext& /*room*/, int64_t /*nowMs*/) {}
};

// Makes the module of a new room; may return null (a room without a module).
using RoomModuleFactory = std::function<std::unique_ptr<RoomModule>(const RoomInfo& room)>;

}  // namespace servers::rt
