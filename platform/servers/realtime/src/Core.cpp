/*
 * Runs a realtime service with two roles, a master that logs players in and matches them to rooms
 * and a game server that hosts the rooms. A client authenticates at the master, asks for a room
 * and gets a reservation and the game address; there it authenticates with the secret it was given
 * and enters. onRequest() records a request, lets an armed fault take it and otherwise passes it
 * to the handler of its role, and room operations the core does not handle go to the room's
 * module. Both roles share the sessions, secrets and rooms, which are guarded by mutex_. The
 * servers must be open before they are stepped, by step() or by the thread of start(), and each
 * round ends in tick(), which clears what has expired.
 */
#include "Core.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <utility>

#include "engine/Clock.h"
#include "servers/Crypto.h"

namespace servers::rt {

using ExitGames::Common::Hashtable;
using ExitGames::Common::JString;
using ExitGames::Common::Object;
using ExitGames::Common::TypedValue;
using ExitGames::Photon::OperationEvent;
using ExitGames::Photon::OperationRequest;
using ExitGames::Photon::OperationResponse;
using ExitGames::Photon::ParameterTable;

namespace {

// A monotonic clock, so changes to the wall clock neither stretch nor cut secrets and
// reservations. Its values mean nothing outside this process.
int64_t nowMs() { return engine::Clock::get()->monotonicMicros() / 1000; }

std::string text(const ParameterTable& parameters, uint8_t k) {
    return TypedValue<JString>(parameters.getValue(k)).value().toUtf8();
}

bool has(const ParameterTable& parameters, uint8_t k) { return parameters.contains(k); }

// A level written with any integer kind.
int64_t integer(const Object* value) {
    // Missing values, arrays and other types give 0, which matchRoom() then refuses as an unknown
    // level.
    if (!value || value->isArray()) return 0;
    switch (value->type()) {
    case ExitGames::Common::TypeLetter::Byte:
        return TypedValue<uint8_t>(*value).value();
    case ExitGames::Common::TypeLetter::Short:
        return TypedValue<int16_t>(*value).value();
    case ExitGames::Common::TypeLetter::Int:
        return TypedValue<int32_t>(*value).value();
    case ExitGames::Common::TypeLetter::Long:
        return TypedValue<int64_t>(*value).value();
    default:
        return 0;
    }
}

// Tests the form only: an optional minus and then digits. Eleven characters are enough for
// "-2147483648", and a lone "-" fails.
bool isDecimal(const std::string& value) {
    if (value.empty() || value.size() > 11) return false;
    std::size_t start = value[0] == '-' ? 1 : 0;
    if (start == value.size()) return false;
    return std::all_of(value.begin() + static_cast<std::ptrdiff_t>(start), value.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool listed(const std::vector<std::string>& accepted, const std::string& value) {
    // An empty list means no restriction, so leaving the setting out accepts any value.
    return accepted.empty() || std::find(accepted.begin(), accepted.end(), value) != accepted.end();
}

std::string withoutDashes(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '-') out += c;
    return out;
}

// The nickname goes under key 255. The reply to the newcomer and the join event to the others both
// use this table, so they show a player alike.
Hashtable playerTable(const Member& member) {
    Hashtable t;
    t.put(static_cast<uint8_t>(255), JString::fromUtf8(member.nickname));
    return t;
}

}  // namespace

// The room module's view of its room; lives for one call, under the core's lock.
class Core::Context : public RoomContext {
public:
    Context(Core& core, GameRoom& room) : core_(core), room_(room) {}
    const RoomInfo& info() const override { return room_.info; }
    // Returns a copy, so a caller can go on using the list after the room's members change.
    std::vector<Member> members() const override { return room_.members; }
    void respond(const Member& member, const OperationResponse& response, bool encrypt) override {
        core_.game_->sendResponse(member.connection, response, encrypt);
    }
    void sendEvent(const Member& member, const OperationEvent& event) override {
        core_.game_->sendEvent(member.connection, event);
    }
    // Pass 0 to reach everyone, as leaveRoom() does; this relies on no member having actor number
    // 0.
    void broadcast(const OperationEvent& event, int64_t exceptActor) override {
        for (const Member& member : room_.members)
            if (member.actor != exceptActor) core_.game_->sendEvent(member.connection, event);
    }

private:
    Core& core_;
    GameRoom& room_;
};

// The connect id is made from the member config_, since the parameter has been moved from by then.
// config_ must therefore be declared before connectId_ in the class.
Core::Core(RealtimeConfig config, AccountVerifier verifier)
    : config_(std::move(config)),
      verifier_(std::move(verifier)),
      masterHandler_(*this, Role::Master),
      gameHandler_(*this, Role::Game),
      connectId_(withoutDashes(config_.applicationId)) {}

Core::~Core() {
    // The loop thread must have ended before the servers it steps are destroyed.
    stop();
    // Close the wire servers before the state their handlers reach.
    master_.reset();
    game_.reset();
    // OPENSSL_cleanse is not optimised away, as a plain overwrite just before destruction could
    // be.
    OPENSSL_cleanse(config_.identitySeedHex.data(), config_.identitySeedHex.size());
}

bool Core::open() {
    // A second call changes nothing. master_ is set only together with game_, so testing one of
    // them is enough.
    if (master_) return true;
    if (config_.applicationId.empty()) {
        error_ = "no application id configured";
        return false;
    }
    // Without a configured seed a new Ed25519 key is made, so the public key differs from one run
    // to the next. The seed is kept in config_, and a repeated open() after a failure uses the
    // same identity.
    if (config_.identitySeedHex.empty()) {
        auto pair = KeyPair::generate(KeyPair::Type::Ed25519);
        std::array<uint8_t, 32> seed{};
        size_t length = seed.size();
        // The call writes the real length back, so a key that is not exactly 32 bytes is refused
        // too.
        if (!pair || EVP_PKEY_get_raw_private_key(pair->key(), seed.data(), &length) != 1 || length != seed.size()) {
            error_ = "cannot make the identity key";
            return false;
        }
        config_.identitySeedHex = toHex(seed.data(), seed.size());
        // The raw bytes are wiped as soon as their hex form exists.
        OPENSSL_cleanse(seed.data(), seed.size());
    }
    realtime::WireServerConfig wireConfig;
    wireConfig.bindAddress = config_.host;
    wireConfig.peerTimeoutMs = config_.peerTimeoutMs;
    wireConfig.identitySeedHex = config_.identitySeedHex;
    // One config serves both servers and only the port changes between them. They share the
    // identity seed, which is why the public key can be read from the master alone.
    wireConfig.port = static_cast<uint16_t>(config_.masterPort);
    auto master = std::make_unique<realtime::WireServer>(wireConfig, masterHandler_);
    wireConfig.port = static_cast<uint16_t>(config_.gamePort);
    auto game = std::make_unique<realtime::WireServer>(wireConfig, gameHandler_);
    // Wiped only now, because both servers are constructed from this config.
    OPENSSL_cleanse(wireConfig.identitySeedHex.data(), wireConfig.identitySeedHex.size());
    if (!master->open()) {
        error_ = "cannot open the master server on " + config_.host + ":" + std::to_string(config_.masterPort);
        return false;
    }
    if (!game->open()) {
        error_ = "cannot open the game server on " + config_.host + ":" + std::to_string(config_.gamePort);
        return false;
    }
    // The members are filled only after both servers have opened. On an earlier return the local
    // pointers close whatever did open, and open() can be tried again.
    publicKeyHex_ = master->identityPublicKeyHex();
    master_ = std::move(master);
    game_ = std::move(game);
    return true;
}

// One round of the loop for a caller that drives the core itself. The waiting is done on the
// master, and the game server is then polled without a wait.
void Core::step(int waitMs) {
    if (!master_) return;
    master_->step(waitMs);
    game_->step(0);
    tick();
}

bool Core::start() {
    if (!master_ && !open()) return false;
    // The exchange lets one caller start the thread; a later one finds the flag set and gets true
    // at once.
    if (running_.exchange(true)) return true;
    thread_ = std::thread([this] {
        while (running_.load()) {
            master_->step(2);
            game_->step(2);
            tick();
        }
    });
    return true;
}

void Core::stop() {
    // Only the caller that clears the flag joins the thread. The servers stay open, so start() can
    // follow. A call from the loop thread, such as from a room module, would make it join itself.
    if (!running_.exchange(false)) return;
    if (thread_.joinable()) thread_.join();
}

int Core::port(Role role) const {
    const auto& server = role == Role::Master ? master_ : game_;
    // Gives 0 while the servers are not open.
    return server ? server->port() : 0;
}

std::string Core::address(Role role) const {
    const auto& server = role == Role::Master ? master_ : game_;
    return server ? server->address() : std::string();
}

// Takes effect for rooms created from now on; existing rooms keep the module they have.
void Core::setRoomModuleFactory(RoomModuleFactory factory) {
    std::lock_guard<std::mutex> lock(mutex_);
    moduleFactory_ = std::move(factory);
}

bool Core::kickPlayer(const std::string& userId, uint16_t reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool any = false;
    for (const auto& entry : sessions_) {
        const Session& session = entry.second;
        // A player can be connected to the master and the game server at once, so the search goes
        // through the sessions of both roles and does not stop at the first match.
        if (!session.authenticated || session.userId != userId) continue;
        // kick() stands first, so an earlier success does not short-circuit the later kicks.
        any = wire(session.role).kick(session.connection, reason) || any;
    }
    return any;
}

void Core::setSilent(bool silent) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With the flag set, onRequest() still records what reaches it, then drops it without an
        // answer and without a session.
        silent_ = silent;
    }
    if (master_) master_->setSilentAll(silent);
    if (game_) game_->setSilentAll(silent);
}

std::vector<RoomSnapshot> Core::rooms() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<RoomSnapshot> out;
    const int64_t now = nowMs();
    // Reservations past their time stay in the map until the next tick, so the live ones are
    // counted here instead of taking the map's size.
    for (const auto& room : rooms_) out.push_back({room->info, room->members, liveReservations(*room, now)});
    return out;
}

void Core::clearRecorded() {
    masterLog_.clear();
    gameLog_.clear();
}

int Core::connectionCount(Role role) const {
    const auto& server = role == Role::Master ? master_ : game_;
    return server ? static_cast<int>(server->connections().size()) : 0;
}

// ------------------------------------------------------------------------------------- the wire

uint16_t Core::onConnect(const realtime::ConnectionInfo& info) {
    // The application is known by its connect id: the application id without its "-".
    return info.connectId == connectId_ ? ExitGames::Photon::DisconnectReason::Normal
                                        : ExitGames::Photon::DisconnectReason::ServerLogic;
}

void Core::record(Role role, realtime::ConnectionId connection, const OperationRequest& request, bool encrypted) {
    // The password or secret never reaches the record in the clear.
    ParameterTable shown;
    for (const auto& entry : request.parameters())
        shown.put(entry.first, entry.first == key::kSecret ? ExitGames::Common::toObject(JString(L"***")) : entry.second);
    Recorded entry;
    entry.time = engine::Clock::get()->monotonicMicros();
    entry.connection = connection;
    entry.method = std::to_string(request.opCode());
    // The request is rebuilt from the masked table before it is printed, so the original value of
    // the secret has no way into the text.
    entry.path = OperationRequest(request.opCode(), shown).toString(true, true).toUtf8();
    entry.encrypted = encrypted;
    log(role).add(std::move(entry));
}

void Core::onRequest(Role role, realtime::ConnectionId connection, const OperationRequest& request, bool encrypted) {
    // Recording comes before the silent check and the faults, so the log also shows requests that
    // got no answer or a false one.
    record(role, connection, request, encrypted);
    std::lock_guard<std::mutex> lock(mutex_);
    if (silent_) return;
    // The first request of a connection creates its session. The key includes the role, which
    // keeps equal connection ids of the two servers apart.
    Session& session = sessions_[keyOf(role, connection)];
    session.role = role;
    session.connection = connection;

    // An armed fault takes the place of the handler: the request is answered, dropped or ends in a
    // kick, and no login or room changes.
    if (auto fault = faults_.fire(role, request.opCode())) {
        switch (fault->kind) {
        case RealtimeFaults::Armed::Kind::Answer:
            respond(session, OperationResponse(request.opCode(), fault->returnCode, JString::fromUtf8(fault->message)),
                    encrypted);
            break;
        case RealtimeFaults::Armed::Kind::Silence:
            break;
        case RealtimeFaults::Armed::Kind::Kick:
            wire(role).kick(connection, fault->reason);
            break;
        }
        return;
    }

    // Authentication is handled before the split by role, since both servers accept it.
    if (request.opCode() == op::kAuthenticate) {
        authenticate(session, request, encrypted);
    } else if (role == Role::Master) {
        masterRequest(session, request, encrypted);
    } else {
        gameRequest(session, request, encrypted);
    }
}

void Core::onDisconnect(Role role, realtime::ConnectionId connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(keyOf(role, connection));
    // A connection that closed before a request made it a session has nothing to clear up. find()
    // is used because [] would create a session here.
    if (it == sessions_.end()) return;
    // The room is left before the session is erased, since leaveRoom() reads the room, actor and
    // connection from it.
    if (role == Role::Game) leaveRoom(it->second);
    sessions_.erase(it);
}

void Core::respond(const Session& session, const OperationResponse& response, bool encrypt) {
    wire(session.role).sendResponse(session.connection, response, encrypt);
}

void Core::refuse(const Session& session, uint8_t operationCode, int16_t returnCode, const char* message,
                  bool encrypt) {
    respond(session, OperationResponse(operationCode, returnCode, JString(message)), encrypt);
}

// ------------------------------------------------------------------------------ authentication

bool Core::checkLogin(const ParameterTable& parameters, bool needsApplication, int16_t& returnCode,
                      std::string& message, VerifiedAccount& account) {
    Login login;
    login.userId = text(parameters, key::kUserId);
    login.password = text(parameters, key::kSecret);
    login.deviceId = text(parameters, key::kDeviceId);
    login.appName = text(parameters, key::kAppName);
    login.appVersion = text(parameters, key::kVersion);
    login.osName = text(parameters, key::kOsName);
    // Failures count as a bad login unless a branch below sets another code. `account` is filled
    // only when the result is true.
    returnCode = rc::kBadLogin;
    // Version, application name and device id are tested at the first login only; switchUser()
    // passes false, as its connection has already been through this.
    if (needsApplication) {
        if (!listed(config_.acceptedVersions, login.appVersion)) {
            returnCode = rc::kVersionRefused;
            message = "version not accepted";
            return false;
        }
        if (!listed(config_.acceptedApplicationNames, login.appName)) {
            returnCode = rc::kVersionRefused;
            message = "application not accepted";
            return false;
        }
        if (!isDecimal(login.deviceId)) {
            message = "no valid device id";
            return false;
        }
    }
    const bool withUser = has(parameters, key::kUserId);
    const bool withPassword = has(parameters, key::kSecret);
    // Half a login is refused; without this test a password sent without a user id would be let in
    // as a guest.
    if (withUser != withPassword) {
        message = "a login needs both user id and password";
        return false;
    }
    if (!withUser) {
        if (!config_.allowGuests) {
            message = "guests are not accepted";
            return false;
        }
        // The counter gives each guest an id of its own, and kickOtherConnections() recognises
        // guests by this prefix.
        account.userId = "guest-" + std::to_string(++guests_);
        account.nickname.clear();
        return true;
    }
    // Without a verifier no login with a user id can succeed.
    std::optional<VerifiedAccount> verified = verifier_ ? verifier_(login) : std::nullopt;
    if (!verified) {
        message = "bad login";
        return false;
    }
    account = *verified;
    return true;
}

void Core::authenticate(Session& session, const OperationRequest& request, bool encrypted) {
    const ParameterTable& parameters = request.parameters();
    // A secret counts as one issued by this core only when neither a user id nor an application
    // name comes with it. Otherwise the same parameter is read as the password of a login.
    const bool secretOnly = has(parameters, key::kSecret) && !has(parameters, key::kUserId) &&
                            !has(parameters, key::kAppName);
    VerifiedAccount account;
    if (secretOnly) {
        auto it = secrets_.find(text(parameters, key::kSecret));
        // Expiry is tested here as well, since tick() may not have removed an old secret yet. A
        // secret is not used up by a login and works until its time ends.
        if (it == secrets_.end() || it->second.expiresMs <= nowMs()) {
            refuse(session, op::kAuthenticate, rc::kBadLogin, "unknown or expired secret", encrypted);
            return;
        }
        account = {it->second.userId, it->second.nickname};
    } else {
        // checkLogin() would give a guest a new id here, not the one it was matched under, so
        // guests must bring the secret from the master.
        if (session.role == Role::Game && !has(parameters, key::kUserId)) {
            refuse(session, op::kAuthenticate, rc::kBadLogin, "the game server needs a secret or a login", encrypted);
            return;
        }
        int16_t returnCode = 0;
        std::string message;
        if (!checkLogin(parameters, true, returnCode, message, account)) {
            refuse(session, op::kAuthenticate, returnCode, message.c_str(), encrypted);
            return;
        }
    }
    grant(session, account, op::kAuthenticate, encrypted);
    // The same login from somewhere else ends the older connection.
    if (!secretOnly) kickOtherConnections(session);
}

void Core::grant(Session& session, const VerifiedAccount& account, uint8_t operationCode, bool encrypted) {
    session.authenticated = true;
    session.userId = account.userId;
    session.nickname = account.nickname;
    ParameterTable reply;
    // Each grant issues a new secret, which the client can use on the other server. Earlier ones
    // are not withdrawn and end by their own expiry.
    reply.put(key::kSecret, JString::fromUtf8(issueSecret(account.userId, account.nickname)));
    reply.put(key::kUserId, JString::fromUtf8(account.userId));
    reply.put(key::kNickname, JString::fromUtf8(account.nickname));
    respond(session, OperationResponse(operationCode, rc::kOk, JString(), reply), encrypted);
}

std::string Core::issueSecret(const std::string& userId, const std::string& nickname) {
    std::string secret = randomHex(16);
    // The configured lifetime is in seconds and the clock in milliseconds: 60 seconds become
    // 60000.
    secrets_[secret] = Secret{userId, nickname, nowMs() + config_.secretLifetimeSeconds * 1000};
    return secret;
}

void Core::kickOtherConnections(const Session& session) {
    for (const auto& entry : sessions_) {
        const Session& other = entry.second;
        // The current session is recognised by its address, so the argument must be the element
        // stored in sessions_ and not a copy of it.
        if (&other == &session || !other.authenticated || other.userId != session.userId) continue;
        // Guest ids are skipped: checkLogin() numbers each guest anew, so a guest login has no
        // older connection to end.
        if (other.userId.rfind("guest-", 0) == 0) continue;
        wire(other.role).kick(other.connection, ExitGames::Photon::DisconnectReason::Maintenance);
    }
}

// ------------------------------------------------------------------------------------- master

void Core::masterRequest(Session& session, const OperationRequest& request, bool encrypted) {
    const uint8_t code = request.opCode();
    const bool known = code == op::kJoinLobby || code == op::kLeaveLobby || code == op::kJoinCreateRandomRoom ||
                       code == op::kSwitchUser;
    // Tested before the login, so an unsupported operation gets the same answer with or without
    // authentication.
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
        // The lobby has no state here, so joining and leaving it are simply confirmed.
        respond(session, OperationResponse(code, rc::kOk), encrypted);
        break;
    case op::kJoinCreateRandomRoom:
        matchRoom(session, request, encrypted);
        break;
    // Only kSwitchUser is left for this branch, because other codes were refused by the test
    // above.
    default:
        switchUser(session, request, encrypted);
        break;
    }
}

void Core::matchRoom(Session& session, const OperationRequest& request, bool encrypted) {
    const ParameterTable& parameters = request.parameters();
    const Hashtable properties = TypedValue<Hashtable>(parameters.getValue(key::kRoomProperties)).value();
    // Key 249 holds the level and 247 the tag, the same keys under which enterRoom() sends the
    // room's properties.
    const int64_t level = integer(properties.getValue(static_cast<uint8_t>(249)));
    const std::string tag =
        TypedValue<JString>(properties.getValue(static_cast<uint8_t>(247))).value().toUtf8();
    // The range is tested before the value is narrowed to a byte, or a level of 257 would be taken
    // for level 1.
    const RoomType* type = level > 0 && level <= 255 ? roomType(static_cast<uint8_t>(level)) : nullptr;
    if (!type) {
        refuse(session, op::kJoinCreateRandomRoom, rc::kUnknownRoom, "unknown level", encrypted);
        return;
    }
    const int64_t now = nowMs();
    // A player holds one reservation at most. Dropping the old one before the search also keeps
    // the player's own place from making a room look full.
    for (auto& room : rooms_) room->reservations.erase(session.userId);

    GameRoom* chosen = nullptr;
    const std::string wanted = text(parameters, key::kRoomName);
    for (auto& room : rooms_) {
        const RoomInfo& info = room->info;
        if (info.level != type->level || info.tag != tag || !info.isOpen) continue;
        // The wanted name only narrows the search. If that room is full, closed or gone, the
        // player gets a new room under another name and must use the name in the reply.
        if (!wanted.empty() && info.name != wanted) continue;
        // Reserved places count as taken: with a limit of 10, a room with 8 members and 2 live
        // reservations is passed over.
        if (static_cast<int>(room->members.size()) + liveReservations(*room, now) >= info.maxPlayers) continue;
        chosen = room.get();
        break;
    }
    if (!chosen) chosen = &createRoom(*type, tag);
    // The reservation keeps a place for the player on the way to the game server. It also keeps a
    // new, still empty room from being removed by dropEmptyRooms().
    chosen->reservations[session.userId] = now + config_.reservationSeconds * 1000;

    ParameterTable reply;
    reply.put(key::kRoomName, JString::fromUtf8(chosen->info.name));
    reply.put(key::kAddress, JString::fromUtf8(game_->address()));
    respond(session, OperationResponse(op::kJoinCreateRandomRoom, rc::kOk, JString(), reply), encrypted);
}

void Core::switchUser(Session& session, const OperationRequest& request, bool encrypted) {
    int16_t returnCode = 0;
    std::string message;
    VerifiedAccount account;
    // A user id is required, so nobody can switch to a guest. When it is missing checkLogin() does
    // not run, the message stays empty and the general text is sent.
    if (!has(request.parameters(), key::kUserId) ||
        !checkLogin(request.parameters(), false, returnCode, message, account)) {
        refuse(session, op::kSwitchUser, rc::kBadLogin, message.empty() ? "bad login" : message.c_str(), encrypted);
        return;
    }
    grant(session, account, op::kSwitchUser, encrypted);
    kickOtherConnections(session);
}

// --------------------------------------------------------------------------------------- game

void Core::gameRequest(Session& session, const OperationRequest& request, bool encrypted) {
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
        leaveRoom(session);
        ParameterTable reply;
        // The new secret lets the client authenticate again, on either server, without sending its
        // password.
        reply.put(key::kSecret, JString::fromUtf8(issueSecret(session.userId, session.nickname)));
        respond(session, OperationResponse(code, rc::kOk, JString(), reply), encrypted);
        return;
    }
    GameRoom* room = session.room.empty() ? nullptr : findRoom(session.room);
    if (room && room->module) {
        Context context(*this, *room);
        const Member member{session.connection, session.actor, session.userId, session.nickname};
        // The module must return false only when it has not answered, because the refusal below
        // would otherwise reach the client as a second reply.
        if (room->module->onRequest(context, member, request, encrypted)) return;
    }
    refuse(session, code, rc::kNotSupported, "operation not supported", encrypted);
}

void Core::enterRoom(Session& session, const OperationRequest& request, bool encrypted) {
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
    const int64_t now = nowMs();
    auto reservation = room->reservations.find(session.userId);
    // A reservation is not required to enter; it only assures the place while it lasts.
    const bool reserved = reservation != room->reservations.end() && reservation->second > now;
    // The player's own reservation must not count against it. With a limit of 10, 7 members and 3
    // live reservations, its holder sees 7 + 2 = 9 and gets in, while a player without one sees 10
    // and is refused.
    const int others = liveReservations(*room, now) - (reserved ? 1 : 0);
    if (!room->info.isOpen || static_cast<int>(room->members.size()) + others >= room->info.maxPlayers) {
        refuse(session, op::kJoinCreateRandomRoom, rc::kGameFull, "room full", encrypted);
        return;
    }
    // The reservation turns into membership here; left in place, the player would count twice.
    room->reservations.erase(session.userId);
    // Actor numbers only count up, so a player who leaves and comes back gets a new one.
    Member member{session.connection, room->nextActor++, session.userId, session.nickname};
    // Added before the lists below are built, so the newcomer finds itself among the players and
    // actors.
    room->members.push_back(member);
    session.room = name;
    session.actor = member.actor;

    Hashtable roomProperties;
    roomProperties.put(static_cast<uint8_t>(249), room->info.level);
    roomProperties.put(static_cast<uint8_t>(253), room->info.isOpen);
    roomProperties.put(static_cast<uint8_t>(254), room->info.isVisible);
    // The limit is sent as a byte, so it is capped: 300 would otherwise arrive as 44.
    roomProperties.put(static_cast<uint8_t>(255), static_cast<uint8_t>(std::min(room->info.maxPlayers, 255)));
    roomProperties.put(static_cast<uint8_t>(247), JString::fromUtf8(room->info.tag));
    Hashtable players;
    std::vector<int64_t> actors;
    for (const Member& m : room->members) {
        players.put(static_cast<int32_t>(m.actor), playerTable(m));
        actors.push_back(m.actor);
    }
    ParameterTable reply;
    reply.put(key::kActor, member.actor);
    reply.put(key::kRoomProperties, roomProperties);
    reply.put(key::kPlayerProperties, players);
    // Sent before the module hears of the player, so the client knows its actor number before any
    // event the module raises on entry.
    respond(session, OperationResponse(op::kJoinCreateRandomRoom, rc::kOk, JString(), reply), encrypted);

    ParameterTable joined;
    joined.put(key::kActor, member.actor);
    joined.put(key::kPlayerProperties, playerTable(member));
    joined.put(key::kActorList, actors.data(), static_cast<short>(actors.size()));
    Context context(*this, *room);
    // The newcomer is left out, as its own reply has already told it the same.
    context.broadcast(OperationEvent(255, joined), member.actor);
    if (room->module) room->module->onEnter(context, member);
}

void Core::leaveRoom(Session& session) {
    if (session.room.empty()) return;
    GameRoom* room = findRoom(session.room);
    const int64_t actor = session.actor;
    // The session is cleared before the early returns, so it does not stay tied to a room that is
    // gone. The actor number is copied first because the event below needs it.
    session.room.clear();
    session.actor = 0;
    if (!room) return;
    // Matched by connection and not by user id, so another connection of the same user keeps its
    // place.
    auto it = std::find_if(room->members.begin(), room->members.end(),
                           [&](const Member& m) { return m.connection == session.connection; });
    if (it == room->members.end()) return;
    // Copied before the erase, which ends the element, since the module still needs the member.
    const Member member = *it;
    room->members.erase(it);
    ParameterTable left;
    left.put(key::kActor, actor);
    left.put(key::kIsInactive, false);
    Context context(*this, *room);
    // The player is out of the list by now, so the event goes to those who remain.
    context.broadcast(OperationEvent(254, left), 0);
    if (room->module) room->module->onLeave(context, member);
    // Must come last: it may destroy this room, and `room` and `context` are not to be used after
    // it.
    dropEmptyRooms(nowMs());
}

// -------------------------------------------------------------------------------------- rooms

Core::GameRoom* Core::findRoom(const std::string& name) {
    // Rooms are held by unique_ptr, so the returned pointer stays valid while rooms_ grows, until
    // the room itself is dropped.
    for (auto& room : rooms_)
        if (room->info.name == name) return room.get();
    return nullptr;
}

const RoomType* Core::roomType(uint8_t level) const {
    for (const RoomType& type : config_.rooms)
        if (type.level == level) return &type;
    return nullptr;
}

Core::GameRoom& Core::createRoom(const RoomType& type, const std::string& tag) {
    std::string name;
    // Names have the form "L3-7" for level 3 with its counter at 7. The loop steps past a name
    // that is still in use.
    do {
        name = "L" + std::to_string(type.level) + "-" + std::to_string(++roomCounters_[type.level]);
    } while (findRoom(name));
    auto room = std::make_unique<GameRoom>();
    room->info.name = name;
    room->info.level = type.level;
    room->info.tag = tag;
    room->info.maxPlayers = type.maxPlayers;
    // The factory may return null. The room then works for entering and leaving, and other
    // operations are refused.
    if (moduleFactory_) room->module = moduleFactory_(room->info);
    rooms_.push_back(std::move(room));
    return *rooms_.back();
}

int Core::liveReservations(const GameRoom& room, int64_t nowMs) const {
    int count = 0;
    for (const auto& entry : room.reservations)
        if (entry.second > nowMs) ++count;
    return count;
}

void Core::dropEmptyRooms(int64_t now) {
    rooms_.erase(std::remove_if(rooms_.begin(), rooms_.end(),
                                [&](const std::unique_ptr<GameRoom>& room) {
                                    // A room goes only when it has neither members nor anybody on
                                    // the way to it; its module is destroyed with it.
                                    return room->members.empty() && liveReservations(*room, now) == 0;
                                }),
                 rooms_.end());
}

void Core::tick() {
    // Modules are ticked under the same lock as the requests, so a room's module does not get both
    // at once.
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t now = nowMs();
    for (auto it = secrets_.begin(); it != secrets_.end();) {
        // erase() returns the next entry, so the loop steps forward itself only when it keeps one.
        if (it->second.expiresMs <= now)
            it = secrets_.erase(it);
        else
            ++it;
    }
    for (auto& room : rooms_) {
        for (auto it = room->reservations.begin(); it != room->reservations.end();) {
            if (it->second <= now)
                it = room->reservations.erase(it);
            else
                ++it;
        }
        if (room->module) {
            Context context(*this, *room);
            // Also called for a room that has only reservations, so a module must cope with an
            // empty member list.
            room->module->onTick(context, now);
        }
    }
    // Done after the loop, because erasing from rooms_ inside it would invalidate the iteration.
    dropEmptyRooms(now);
}

}  // namespace servers::rt
