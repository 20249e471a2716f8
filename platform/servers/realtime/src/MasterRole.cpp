/*
 * Answers the master role's lobby, matchmaking and account-switch requests. masterRequest filters
 * by operation code and login state, then acknowledges lobby requests itself or hands over to
 * matchRoom or switchUser. matchRoom finds or creates a room in the shared rooms_ list, leaves a
 * timed reservation there under the user id, and replies with the room name and the game server's
 * address. All of it runs inside onRequest with mutex_ held, so nothing here may lock that mutex
 * again.
 */
#include "RealtimeService.h"

#include "Parameters.h"
#include "foundation/Clock.h"

namespace servers::rt {

// ------------------------------------------------------------------------------------- master

void RealtimeService::masterRequest(Session& session, const OperationRequest& request, bool encrypted) {
    const uint8_t code = request.opCode();
    const bool known = code == op::kJoinLobby || code == op::kLeaveLobby || code == op::kJoinCreateRandomRoom ||
                       code == op::kSwitchUser;
    // The code is checked before the login state, so an unknown operation gets kNotSupported even
    // on a connection that has not authenticated.
    if (!known) {
        refuse(session, code, rc::kNotSupported, "operation not supported", encrypted);
        return;
    }
    if (!session.authenticated) {
        refuse(session, code, rc::kNotAllowed, "not authenticated", encrypted);
        return;
    }
    switch (code) {
        case op::kJoinLobby:
        case op::kLeaveLobby:
            respond(session, OperationResponse(code, rc::kOk), encrypted);
            break;
        case op::kJoinCreateRandomRoom:
            matchRoom(session, request, encrypted);
            break;
        default:
            switchUser(session, request, encrypted);
            break;
    }
}

void RealtimeService::matchRoom(Session& session, const OperationRequest& request, bool encrypted) {
    const ParameterTable& parameters = request.parameters();
    const Hashtable properties = TypedValue<Hashtable>(parameters.getValue(key::kRoomProperties)).value();
    const int64_t level = integer(properties.getValue(static_cast<uint8_t>(249)));
    const std::string tag = TypedValue<JString>(properties.getValue(static_cast<uint8_t>(247))).value().toUtf8();
    // The range is checked before narrowing, since a level of 257 cast to uint8_t would become 1.
    // A missing level reads as 0 and is refused.
    const RoomType* type = level > 0 && level <= 255 ? roomType(static_cast<uint8_t>(level)) : nullptr;
    if (!type) {
        refuse(session, op::kJoinCreateRandomRoom, rc::kUnknownRoom, "unknown level", encrypted);
        return;
    }
    const int64_t now = foundation::monotonicMs();
    // One seat per player at a time: a new match gives up the one held before.
    dropReservations(session.userId);
    dropEmptyRooms(now);

    GameRoom* chosen = nullptr;
    // A wanted name only narrows the search. createRoom is not given it, so the client has to go
    // by the name in the reply.
    const std::string wanted = text(parameters, key::kRoomName);
    for (auto& room : rooms_) {
        const RoomInfo& info = room->info;
        if (info.level != type->level || info.tag != tag || !info.isOpen) continue;
        if (!wanted.empty() && info.name != wanted) continue;
        // Live reservations count as taken seats: with maxPlayers 20, a room of 18 members and 2
        // reservations is passed over.
        if (static_cast<int>(room->members.size()) + liveReservations(*room, now) >= info.maxPlayers) continue;
        chosen = room.get();
        break;
    }
    if (!chosen && static_cast<int>(rooms_.size()) >= config_.maxRooms) {
        refuse(session, op::kJoinCreateRandomRoom, rc::kGameFull, "no room free", encrypted);
        return;
    }
    if (!chosen) chosen = &createRoom(*type, tag);
    // The expiry is in monotonic milliseconds: 30 reservation seconds give now + 30000.
    chosen->reservations[session.userId] = now + config_.reservationSeconds * 1000;

    ParameterTable reply;
    reply.put(key::kRoomName, JString::fromUtf8(chosen->info.name));
    reply.put(key::kAddress, JString::fromUtf8(game_->address()));
    respond(session, OperationResponse(op::kJoinCreateRandomRoom, rc::kOk, JString(), reply), encrypted);
}

void RealtimeService::dropReservations(const std::string& userId) {
    for (auto& room : rooms_) room->reservations.erase(userId);
}

void RealtimeService::switchUser(Session& session, const OperationRequest& request, bool encrypted) {
    // The attempt is counted before the login is looked at, so failed logins use up the rate too.
    if (!allowAuthentication(session)) {
        refuse(session, op::kSwitchUser, rc::kNotAllowed, "too many authentications", encrypted);
        return;
    }
    if (!encrypted && has(request.parameters(), key::kSecret)) {
        refuse(session, op::kSwitchUser, rc::kNotAllowed, "a login travels sealed", encrypted);
        return;
    }
    int16_t returnCode = 0;
    std::string message;
    VerifiedAccount account;
    // Without a user id checkLogin is not called and message stays empty, which is when the reply
    // falls back to "bad login".
    if (!has(request.parameters(), key::kUserId) ||
        !checkLogin(request.parameters(), false, returnCode, message, account)) {
        refuse(session, op::kSwitchUser, rc::kBadLogin, message.empty() ? "bad login" : message.c_str(), encrypted);
        return;
    }
    grant(session, account, op::kSwitchUser, encrypted);
    kickOtherConnections(session);
}

}  // namespace servers::rt
