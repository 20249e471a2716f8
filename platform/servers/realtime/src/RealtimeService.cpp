/*
 * Runs the master and game wire servers from one loop and keeps the state they share. step waits
 * on both sockets, lets each server work, then calls tick for the timed jobs. Requests arrive
 * through the role handlers in onRequest, which finds the session, records the request, applies an
 * armed fault and passes the rest to the authentication, master or game code; answers go back
 * through respond or respondFromRoom. mutex_ guards the shared state, and the private helpers
 * expect it to be held already.
 */
#include "RealtimeService.h"

#include <poll.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <utility>

#include "servers/Crypto.h"

#include "Parameters.h"
#include "foundation/Clock.h"
#include "foundation/Hex.h"

namespace servers::rt {

namespace {

// Counted in bytes of UTF-8. The size note added after a cut comes on top of it.
constexpr std::size_t kMaxRecordedText = 4096;

std::string withoutDashes(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '-') out += c;
    return out;
}

}  // namespace

// connectId_ is built from the member config_, not from the parameter, which has been moved from
// by then. This relies on config_ being declared before connectId_.
RealtimeService::RealtimeService(RealtimeConfig config, AccountVerifier verifier)
    : config_(std::move(config)),
      verifier_(std::move(verifier)),
      masterHandler_(*this, Role::Master),
      gameHandler_(*this, Role::Game),
      connectId_(withoutDashes(config_.applicationId)) {}

// stop joins the stepping thread first, since that thread uses both wire servers. The explicit
// resets matter because members are destroyed in reverse order of declaration, which would
// otherwise take sessions_ and mutex_ away before the servers.
RealtimeService::~RealtimeService() {
    stop();
    // Close the wire servers before the state their handlers reach.
    master_.reset();
    game_.reset();
    OPENSSL_cleanse(config_.identitySeedHex.data(), config_.identitySeedHex.size());
}

// Both servers are built and opened as locals and stored only when both succeed. A set master_
// therefore means game_ is set too, and a failed open leaves neither behind and can be tried
// again.
bool RealtimeService::open() {
    if (master_) return true;
    if (config_.applicationId.empty()) {
        error_ = "no application id configured";
        return false;
    }
    // Without a configured seed a fresh identity is made. It is kept in config_, so a second open
    // after a failure uses the same key.
    if (config_.identitySeedHex.empty()) {
        auto pair = KeyPair::generate(KeyPair::Type::Ed25519);
        std::array<uint8_t, 32> seed{};
        size_t length = seed.size();
        if (!pair || EVP_PKEY_get_raw_private_key(pair->key(), seed.data(), &length) != 1 || length != seed.size()) {
            error_ = "cannot make the identity key";
            return false;
        }
        config_.identitySeedHex = foundation::toHex(seed.data(), seed.size());
        OPENSSL_cleanse(seed.data(), seed.size());
    }
    realtime::WireServerConfig wireConfig;
    wireConfig.bindAddress = config_.host;
    wireConfig.peerTimeoutMs = config_.peerTimeoutMs;
    wireConfig.identitySeedHex = config_.identitySeedHex;
    wireConfig.maxConnections = config_.maxConnections;
    wireConfig.handshakeTimeoutMs = config_.handshakeTimeoutMs;
    // Only the port differs between the two configurations. Both roles share the identity seed,
    // which is why one public key is enough for both.
    wireConfig.port = static_cast<uint16_t>(config_.masterPort);
    auto master = std::make_unique<realtime::WireServer>(wireConfig, masterHandler_);
    wireConfig.port = static_cast<uint16_t>(config_.gamePort);
    auto game = std::make_unique<realtime::WireServer>(wireConfig, gameHandler_);
    OPENSSL_cleanse(wireConfig.identitySeedHex.data(), wireConfig.identitySeedHex.size());
    if (!master->open()) {
        error_ = "cannot open the master server on " + config_.host + ":" + std::to_string(config_.masterPort);
        return false;
    }
    if (!game->open()) {
        error_ = "cannot open the game server on " + config_.host + ":" + std::to_string(config_.gamePort);
        return false;
    }
    publicKeyHex_ = master->identityPublicKeyHex();
    master_ = std::move(master);
    game_ = std::move(game);
    return true;
}

// Does nothing before open. A waitMs of zero or less skips the poll, which would block without
// limit on a negative timeout.
void RealtimeService::step(int waitMs) {
    if (!master_) return;
    // One wait for both roles' sockets, so game traffic does not sit behind the master's wait.
    if (waitMs > 0) {
        pollfd handles[2] = {{master_->waitHandle(), POLLIN, 0}, {game_->waitHandle(), POLLIN, 0}};
        ::poll(handles, 2, waitMs);
    }
    // onRequest and onDisconnect take mutex_ themselves and it is not recursive, so it must not be
    // held while a wire server may call them. tick likewise takes it on its own.
    master_->step(0);
    game_->step(0);
    tick();
}

bool RealtimeService::start() {
    if (!master_ && !open()) return false;
    // The exchange lets only the first caller create the thread; a later start while running just
    // returns true.
    if (running_.exchange(true)) return true;
    thread_ = std::thread([this] {
        while (running_.load()) step(5);
    });
    return true;
}

// The thread sees the cleared flag after its current step, so the join lasts at most about one
// step. It must not be called from the stepping thread, because a thread cannot join itself.
void RealtimeService::stop() {
    if (!running_.exchange(false)) return;
    if (thread_.joinable()) thread_.join();
}

int RealtimeService::port(Role role) const {
    const auto& server = role == Role::Master ? master_ : game_;
    return server ? server->port() : 0;
}

std::string RealtimeService::address(Role role) const {
    const auto& server = role == Role::Master ? master_ : game_;
    return server ? server->address() : std::string();
}

void RealtimeService::setRoomModuleFactory(RoomModuleFactory factory) {
    std::lock_guard<std::mutex> lock(mutex_);
    moduleFactory_ = std::move(factory);
}

bool RealtimeService::kickPlayer(const std::string& userId, uint16_t reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool any = false;
    for (const auto& entry : sessions_) {
        const Session& session = entry.second;
        if (!session.authenticated || session.userId != userId) continue;
        // kick stands on the left of the || so that it still runs for the player's other
        // connections once one has succeeded.
        any = wire(session.role).kick(session.connection, reason) || any;
    }
    return any;
}

// Sets the flag onRequest checks and passes the setting to whichever wire servers exist. The lock
// is released before those calls.
void RealtimeService::setSilent(bool silent) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        silent_ = silent;
    }
    if (master_) master_->setSilentAll(silent);
    if (game_) game_->setSilentAll(silent);
}

// One lock and one reading of the clock cover the whole list, so the reservation counts of all
// rooms refer to the same moment.
std::vector<RoomSnapshot> RealtimeService::rooms() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<RoomSnapshot> out;
    const int64_t now = foundation::monotonicMs();
    for (const auto& room : rooms_) out.push_back({room->info, room->members, liveReservations(*room, now)});
    return out;
}

void RealtimeService::clearRecorded() {
    masterLog_.clear();
    gameLog_.clear();
}

// Counts connections of the wire server, not sessions_, so a peer that has connected but sent no
// request is included.
int RealtimeService::connectionCount(Role role) const {
    const auto& server = role == Role::Master ? master_ : game_;
    return server ? static_cast<int>(server->connections().size()) : 0;
}

// ------------------------------------------------------------------------------------- the wire

uint16_t RealtimeService::onConnect(const realtime::ConnectionInfo& info) {
    // The application is known by its connect id: the application id without its "-".
    return info.connectId == connectId_ ? ExitGames::Photon::DisconnectReason::Normal
                                        : ExitGames::Photon::DisconnectReason::ServerLogic;
}

void RealtimeService::record(Role role, realtime::ConnectionId connection, const OperationRequest& request,
                             bool encrypted) {
    // The password or secret never reaches the record in the clear.
    ParameterTable shown;
    for (const auto& entry : request.parameters())
        shown.put(entry.first,
                  entry.first == key::kSecret ? ExitGames::Common::toObject(JString(L"***")) : entry.second);
    Recorded entry;
    entry.time = engine::Clock::get()->monotonicMicros();
    entry.connection = connection;
    entry.method = std::to_string(request.opCode());
    entry.path = OperationRequest(request.opCode(), shown).toString(true, true).toUtf8();
    // What a request shows is cut short: the record is for reading, not a copy of every byte.
    if (entry.path.size() > kMaxRecordedText) {
        // The full size is taken before the cut because the note needs it: 5000 bytes become the
        // first 4096 followed by "... (5000 bytes)".
        const std::size_t size = entry.path.size();
        entry.path.resize(kMaxRecordedText);
        entry.path += "... (" + std::to_string(size) + " bytes)";
    }
    entry.encrypted = encrypted;
    log(role).add(std::move(entry));
}

void RealtimeService::onRequest(Role role, realtime::ConnectionId connection, const OperationRequest& request,
                                bool encrypted) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A session comes into being with the first request, not in onConnect, so role and connection
    // are filled in here.
    Session& session = sessions_[keyOf(role, connection)];
    session.role = role;
    session.connection = connection;
    // Before its authentication a connection's requests are answered but not kept, the
    // authentication itself excepted.
    if (session.authenticated || request.opCode() == op::kAuthenticate) record(role, connection, request, encrypted);
    // Silence comes after recording, so requests still show up in the log, and before fire, so no
    // armed fault is triggered meanwhile.
    if (silent_) return;

    std::optional<RealtimeFaults::Armed> fault = faults_.fire(role, request.opCode());
    const bool bendsReply = fault && (fault->kind == RealtimeFaults::Armed::Kind::WithoutProperties ||
                                      fault->kind == RealtimeFaults::Armed::Kind::Late);
    // A reply fault lets the operation be carried out; only its answer is bent.
    if (bendsReply) replyFault_ = fault;
    // These faults take the place of the operation. An armed answer to an authentication, for
    // example, leaves the session unauthenticated whatever its return code says.
    if (fault && !bendsReply) {
        switch (fault->kind) {
            case RealtimeFaults::Armed::Kind::Answer:
                respond(session,
                        OperationResponse(request.opCode(), fault->returnCode, JString::fromUtf8(fault->message)),
                        encrypted);
                break;
            case RealtimeFaults::Armed::Kind::Silence:
                break;
            case RealtimeFaults::Armed::Kind::Kick:
                wire(role).kick(connection, fault->reason);
                break;
            default:
                break;
        }
        return;
    }

    if (request.opCode() == op::kAuthenticate) {
        authenticate(session, request, encrypted);
    } else if (role == Role::Master) {
        masterRequest(session, request, encrypted);
    } else {
        gameRequest(session, request, encrypted);
    }
    // Cleared so the fault bends answers to this request only, and not what a room sends later.
    replyFault_.reset();
}

// Sends through game_ directly, as rooms belong to the game role. Without a reply fault the
// response goes out unchanged; plain respond does not look at the fault at all.
void RealtimeService::respondFromRoom(realtime::ConnectionId connection, const OperationResponse& response,
                                      bool encrypt) {
    if (!replyFault_) {
        game_->sendResponse(connection, response, encrypt);
        return;
    }
    if (replyFault_->kind == RealtimeFaults::Armed::Kind::WithoutProperties) {
        ParameterTable kept;
        // Keys 12 and 14 are left out; the operation code, return code, message and other
        // parameters stay as they were.
        for (const auto& entry : response.parameters())
            if (entry.first != 12 && entry.first != 14) kept.put(entry.first, entry.second);
        game_->sendResponse(connection,
                            OperationResponse(response.opCode(), response.returnCode(), response.debugMessage(), kept),
                            encrypt);
        return;
    }
    // The response is stored with its due time: a delay of 2000 at time 10000 gives 12000, and the
    // first tick at or after that sends it.
    heldReplies_.push_back({connection, response, encrypt, foundation::monotonicMs() + replyFault_->delayMs});
}

// Delays can differ, so the list is not ordered by due time and is walked to its end. erase
// returns the next element, which is why the iterator advances only for replies that are kept.
void RealtimeService::sendHeldReplies(int64_t now) {
    for (auto it = heldReplies_.begin(); it != heldReplies_.end();) {
        if (it->dueMs > now) {
            ++it;
            continue;
        }
        // A connection gone meanwhile takes nothing.
        game_->sendResponse(it->connection, it->response, it->encrypt);
        it = heldReplies_.erase(it);
    }
}

void RealtimeService::onDisconnect(Role role, realtime::ConnectionId connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(keyOf(role, connection));
    // A connection that never sent a request has no session, so there is nothing to undo.
    if (it == sessions_.end()) return;
    // leaveRoom works on the session itself, so it has to run before the entry is erased.
    if (role == Role::Game) leaveRoom(it->second);
    sessions_.erase(it);
}

void RealtimeService::respond(const Session& session, const OperationResponse& response, bool encrypt) {
    wire(session.role).sendResponse(session.connection, response, encrypt);
}

void RealtimeService::refuse(const Session& session, uint8_t operationCode, int16_t returnCode, const char* message,
                             bool encrypt) {
    respond(session, OperationResponse(operationCode, returnCode, JString(message)), encrypt);
}

// Runs the timed work at the end of each step, under the lock and with one shared time. The three
// helpers must not lock mutex_ again.
void RealtimeService::tick() {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t now = foundation::monotonicMs();
    expireSecrets(now);
    sendHeldReplies(now);
    tickRooms(now);
}

}  // namespace servers::rt
