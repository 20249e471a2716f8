/*
 * Serves the game-side requests of a session and keeps the list of rooms those sessions sit in. A
 * request passes the authentication check, then joining and leaving are handled here, and other
 * operations go to the module of the session's room. Session and room mirror each other: the
 * session holds room name and actor number, the room holds a member entry, and entering or leaving
 * changes both. Modules reach their players through a short-lived context. Rooms stay alive while
 * they have members or unexpired reservations; leaving and the periodic tick sweep out the rest.
 */
#include "RealtimeService.h"

#include <algorithm>

#include "Parameters.h"
#include "foundation/Clock.h"

namespace servers::rt {

namespace {

// Used for the full player list in the join reply and for the newcomer alone in the join event, so
// both carry the same shape.
Hashtable playerTable(const Member& member) {
    Hashtable t;
    t.put(static_cast<uint8_t>(255), JString::fromUtf8(member.nickname));
    return t;
}

}  // namespace

// The room module's view of its room; lives for one call, under the service's lock.
class RealtimeService::Context : public RoomContext {
public:
    Context(RealtimeService& core, GameRoom& room) : core_(core), room_(room) {}
    const RoomInfo& info() const override { return room_.info; }
    // Returns a copy, so a module can walk it without being disturbed by changes to the room's own
    // list.
    std::vector<Member> members() const override { return room_.members; }
    void respond(const Member& member, const OperationResponse& response, bool encrypt) override {
        core_.respondFromRoom(member.connection, response, encrypt);
    }
    void sendEvent(const Member& member, const OperationEvent& event) override {
        core_.game_->sendEvent(member.connection, event);
    }
    void broadcast(const OperationEvent& event, int64_t exceptActor) override {
        for (const Member& member : room_.members)
            if (member.actor != exceptActor) core_.game_->sendEvent(member.connection, event);
    }

private:
    RealtimeService& core_;
    GameRoom& room_;
};

// --------------------------------------------------------------------------------------- game

void RealtimeService::gameRequest(Session& session, const OperationRequest& request, bool encrypted) {
    const uint8_t code = request.opCode();
    if (!session.authenticated) {
        refuse(session, code, rc::kNotAllowed, "not authenticated", encrypted);
        return;
    }
    if (code == op::kJoinCreateRandomRoom) {
        enterRoom(session, request, encrypted);
        return;
    }
    if (code == op::kLeaveRoom) {
        if (session.room.empty()) {
            refuse(session, code, rc::kNotAllowed, "not in a room", encrypted);
            return;
        }
        // Leaving clears the session's room and actor, but the user id and nickname remain for the
        // secret issued below.
        leaveRoom(session);
        // The secret back to the master travels sealed only.
        const bool seal = encrypted || sealable(session);
        ParameterTable reply;
        // When the reply cannot be sealed, the leave still succeeds and the reply simply carries
        // no secret.
        if (seal) reply.put(key::kSecret, JString::fromUtf8(issueSecret(session, session.userId, session.nickname)));
        respond(session, OperationResponse(code, rc::kOk, JString(), reply), seal);
        return;
    }
    // Every other operation is the room's own: outside a room none is allowed, whether a room
    // would know it or not; inside one, an operation its rounds do not know is not supported.
    GameRoom* room = session.room.empty() ? nullptr : findRoom(session.room);
    // A session whose room name no longer resolves is treated like one outside any room.
    if (!room) {
        refuse(session, code, rc::kNotAllowed, "not in a room", encrypted);
        return;
    }
    if (room->module) {
        Context context(*this, *room);
        const Member member{session.connection, session.actor, session.userId, session.nickname};
        // True means the module has dealt with the request; false falls through to the refusal
        // below.
        if (room->module->onRequest(context, member, request, encrypted)) return;
    }
    refuse(session, code, rc::kNotSupported, "operation not supported", encrypted);
}

// Joins an existing room by name; despite the operation's name, nothing is created here. All
// checks come before the first change, so a refusal leaves session and room as they were.
void RealtimeService::enterRoom(Session& session, const OperationRequest& request, bool encrypted) {
    const std::string name = text(request.parameters(), key::kRoomName);
    GameRoom* room = findRoom(name);
    if (!room) {
        refuse(session, op::kJoinCreateRandomRoom, rc::kUnknownRoom, "unknown room", encrypted);
        return;
    }
    if (!session.room.empty()) {
        refuse(session, op::kJoinCreateRandomRoom, rc::kNotAllowed, "already in a room", encrypted);
        return;
    }
    const int64_t now = foundation::monotonicMs();
    auto reservation = room->reservations.find(session.userId);
    const bool reserved = reservation != room->reservations.end() && reservation->second > now;
    // The joiner's own reservation must not count against them. With 10 seats, 7 members and 3
    // live reservations, a holder sees 7 + 2 = 9 and gets in, while a stranger sees 7 + 3 = 10 and
    // is refused. An expired reservation is not in the count, so it is not subtracted either.
    const int others = liveReservations(*room, now) - (reserved ? 1 : 0);
    if (!room->info.isOpen || static_cast<int>(room->members.size()) + others >= room->info.maxPlayers) {
        refuse(session, op::kJoinCreateRandomRoom, rc::kGameFull, "room full", encrypted);
        return;
    }
    // The reservation turns into a membership; left in place, it would take a second seat until it
    // expired.
    room->reservations.erase(session.userId);
    Member member{session.connection, room->nextActor++, session.userId, session.nickname};
    room->members.push_back(member);
    session.room = name;
    session.actor = member.actor;

    Hashtable roomProperties;
    roomProperties.put(static_cast<uint8_t>(249), room->info.level);
    roomProperties.put(static_cast<uint8_t>(253), room->info.isOpen);
    roomProperties.put(static_cast<uint8_t>(254), room->info.isVisible);
    // The limit travels as one byte, so it is capped first: 300 would otherwise wrap to 44.
    roomProperties.put(static_cast<uint8_t>(255), static_cast<uint8_t>(std::min(room->info.maxPlayers, 255)));
    roomProperties.put(static_cast<uint8_t>(247), JString::fromUtf8(room->info.tag));
    Hashtable players;
    std::vector<int64_t> actors;
    // The newcomer is already in the member list, so the reply's players and the event's actor
    // list include them.
    for (const Member& m : room->members) {
        players.put(static_cast<int32_t>(m.actor), playerTable(m));
        actors.push_back(m.actor);
    }
    ParameterTable reply;
    reply.put(key::kActor, member.actor);
    reply.put(key::kRoomProperties, roomProperties);
    reply.put(key::kPlayerProperties, players);
    // The reply is sent before the module's onEnter runs, so whatever the module sends there
    // follows the join result.
    respond(session, OperationResponse(op::kJoinCreateRandomRoom, rc::kOk, JString(), reply), encrypted);

    ParameterTable joined;
    joined.put(key::kActor, member.actor);
    joined.put(key::kPlayerProperties, playerTable(member));
    joined.put(key::kActorList, actors.data(), static_cast<short>(actors.size()));
    Context context(*this, *room);
    context.broadcast(OperationEvent(255, joined), member.actor);
    if (room->module) room->module->onEnter(context, member);
}

void RealtimeService::leaveRoom(Session& session) {
    if (session.room.empty()) return;
    GameRoom* room = findRoom(session.room);
    const int64_t actor = session.actor;
    // Cleared before the lookups, so the session ends up outside a room even if the room or its
    // member entry is gone.
    session.room.clear();
    session.actor = 0;
    if (!room) return;
    auto it = std::find_if(room->members.begin(), room->members.end(),
                           [&](const Member& m) { return m.connection == session.connection; });
    if (it == room->members.end()) return;
    // Copied because the erase destroys the entry, which onLeave still needs.
    const Member member = *it;
    room->members.erase(it);
    ParameterTable left;
    left.put(key::kActor, actor);
    left.put(key::kIsInactive, false);
    Context context(*this, *room);
    // The leaver is already removed, so the event goes to those who remain and no actor has to be
    // excepted.
    context.broadcast(OperationEvent(254, left), 0);
    if (room->module) room->module->onLeave(context, member);
    // Must stay last: it may destroy this very room, leaving the room pointer and the context
    // dangling.
    dropEmptyRooms(foundation::monotonicMs());
}

// -------------------------------------------------------------------------------------- rooms

RealtimeService::GameRoom* RealtimeService::findRoom(const std::string& name) {
    // The pointer stays valid when the list grows, since rooms are held by unique_ptr, but not
    // once dropEmptyRooms removes the room.
    for (auto& room : rooms_)
        if (room->info.name == name) return room.get();
    return nullptr;
}

const RoomType* RealtimeService::roomType(uint8_t level) const {
    for (const RoomType& type : config_.rooms)
        if (type.level == level) return &type;
    return nullptr;
}

// The new room has neither members nor reservations, so it needs one or the other before the next
// dropEmptyRooms, or it is removed.
RealtimeService::GameRoom& RealtimeService::createRoom(const RoomType& type, const std::string& tag) {
    std::string name;
    do {
        // Numbers run per level: with level 3's counter at 4, the next name tried is L3-5, then
        // L3-6 if that is taken.
        name = "L" + std::to_string(type.level) + "-" + std::to_string(++roomCounters_[type.level]);
    } while (findRoom(name));
    auto room = std::make_unique<GameRoom>();
    room->info.name = name;
    room->info.level = type.level;
    room->info.tag = tag;
    room->info.maxPlayers = type.maxPlayers;
    // The factory is given the info once name, level, tag and player limit are set. Without a
    // factory the room has no module, and its operations are refused as unsupported.
    if (moduleFactory_) room->module = moduleFactory_(room->info);
    rooms_.push_back(std::move(room));
    return *rooms_.back();
}

int RealtimeService::liveReservations(const GameRoom& room, int64_t nowMs) const {
    int count = 0;
    // A reservation ending exactly at nowMs no longer counts, matching the test in enterRoom and
    // the purge in tickRooms.
    for (const auto& entry : room.reservations)
        if (entry.second > nowMs) ++count;
    return count;
}

void RealtimeService::dropEmptyRooms(int64_t now) {
    rooms_.erase(std::remove_if(rooms_.begin(), rooms_.end(),
                                [&](const std::unique_ptr<GameRoom>& room) {
                                    return room->members.empty() && liveReservations(*room, now) == 0;
                                }),
                 rooms_.end());
}

void RealtimeService::tickRooms(int64_t now) {
    for (auto& room : rooms_) {
        for (auto it = room->reservations.begin(); it != room->reservations.end();) {
            if (it->second <= now)
                it = room->reservations.erase(it);
            else
                ++it;
        }
        if (room->module) {
            Context context(*this, *room);
            room->module->onTick(context, now);
        }
    }
    // Done after the loop, because erasing rooms while iterating over them would invalidate the
    // iteration.
    dropEmptyRooms(now);
}

}  // namespace servers::rt
