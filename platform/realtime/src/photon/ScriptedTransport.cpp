/*
 * An in-memory transport that tests or tools can drive by hand. Calls made by the peer are
 * recorded in calls_, and items queued by the script wait in script_ until serviceBasic() moves
 * them to the peer's queue. Whether a call is accepted comes from a preset result or, for most
 * calls, from the current state. With autoState_ on, the state follows connect(), disconnect() and
 * the statuses as they are dispatched.
 */
#include "ExitGames/Photon/ScriptedTransport.h"

#include <algorithm>
#include <mutex>

#include "ExitGames/Photon/PhotonPeer.h"

namespace ExitGames {
namespace Photon {

using Common::JString;

namespace {
std::mutex g_registryMutex;
// Living transports in order of construction. The pointers do not own, and the mutex guards the
// list, not the objects in it.
std::vector<ScriptedTransport*> g_registry;
}  // namespace

ScriptedTransport::ScriptedTransport(PeerContext& context, uint8_t connectionProtocol)
    : context_(context), protocol_(connectionProtocol), state_(PeerState::Disconnected) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_registry.push_back(this);
}

ScriptedTransport::~ScriptedTransport() {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_registry.erase(std::remove(g_registry.begin(), g_registry.end(), this), g_registry.end());
}

TransportFactory ScriptedTransport::factory() {
    return [](PeerContext& context, uint8_t protocol) -> std::unique_ptr<PeerTransport> {
        return std::unique_ptr<PeerTransport>(new ScriptedTransport(context, protocol));
    };
}

// Call before constructing the peer, as a peer picks its transport in its constructor.
void ScriptedTransport::install() { PhotonPeer::setTransportFactory(factory()); }

// The newest transport still alive: after A and B are made and B is destroyed, this gives A. Null
// when there is none. The owning peer can end its life at any time, so don't keep the pointer
// beyond that peer.
ScriptedTransport* ScriptedTransport::latest() {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return g_registry.empty() ? nullptr : g_registry.back();
}

std::vector<ScriptedTransport*> ScriptedTransport::all() {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return g_registry;
}

std::vector<ScriptedTransport::Call> ScriptedTransport::callsOf(Call::Kind kind) const {
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.kind == kind) out.push_back(c);
    return out;
}

// Searches from the newest call back, counting rejected operations too. The result points into
// calls_ and is not a copy, so use it before further calls are recorded.
const ScriptedTransport::Call* ScriptedTransport::lastOperation(uint8_t opCode) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->kind == Call::Kind::OpCustom && it->opCode == opCode) return &*it;
    return nullptr;
}

// Like the other queue methods, this only adds to script_: the peer sees nothing until its next
// serviceBasic().
void ScriptedTransport::queueStatus(int statusCode) {
    IncomingItem item;
    item.kind = IncomingItem::Kind::Status;
    item.code = statusCode;
    script_.push_back(std::move(item));
}

void ScriptedTransport::queueResponse(const OperationResponse& response) {
    IncomingItem item;
    item.kind = IncomingItem::Kind::Response;
    item.response = response;
    script_.push_back(std::move(item));
}

void ScriptedTransport::queueResponse(uint8_t opCode, int16_t returnCode, const JString& debugMessage,
                                      const ParameterTable& parameters) {
    queueResponse(OperationResponse(opCode, returnCode, debugMessage, parameters));
}

void ScriptedTransport::queueEvent(const OperationEvent& event) {
    IncomingItem item;
    item.kind = IncomingItem::Kind::Event;
    item.event = event;
    script_.push_back(std::move(item));
}

void ScriptedTransport::queueEvent(uint8_t code, const ParameterTable& parameters) {
    queueEvent(OperationEvent(code, parameters));
}

void ScriptedTransport::queuePingResult(const JString& address, unsigned int ms) {
    IncomingItem item;
    item.kind = IncomingItem::Kind::PingResult;
    item.text = address;
    item.pingMs = ms;
    script_.push_back(std::move(item));
}

bool ScriptedTransport::connect(const JString& address, const JString& connectId) {
    Call call{Call::Kind::Connect};
    call.address = address;
    call.connectId = connectId;
    // A preset result wins over the state; without one, only a disconnected transport accepts.
    // Refused attempts are recorded as well.
    call.accepted = connectResult_ ? *connectResult_ : state_ == PeerState::Disconnected;
    calls_.push_back(call);
    if (call.accepted && autoState_) {
        // Stays Connecting until a scripted Connected status is dispatched. Clearing the other two
        // flags keeps an earlier session from affecting this one.
        state_ = PeerState::Connecting;
        encryptionAvailable_ = false;
        disconnectQueued_ = false;
    }
    return call.accepted;
}

void ScriptedTransport::disconnect() {
    calls_.push_back(Call{Call::Kind::Disconnect});
    if (!autoState_) return;
    // A repeated disconnect() adds no second status while the first is undispatched. The status
    // goes straight to the peer's queue, so it comes ahead of items still in script_.
    if (!disconnectQueued_) {
        disconnectQueued_ = true;
        context_.queueStatus(StatusCode::Disconnected);
    }
    state_ = PeerState::Disconnecting;
    encryptionAvailable_ = false;
}

void ScriptedTransport::serviceBasic() {
    // Plays the whole script in order, so everything queued so far arrives in one service call.
    while (!script_.empty()) {
        IncomingItem item = std::move(script_.front());
        script_.pop_front();
        bool connectionError = item.kind == IncomingItem::Kind::Status && StatusCode::isConnectionError(item.code);
        switch (item.kind) {
            case IncomingItem::Kind::Status:
                context_.queueStatus(item.code);
                break;
            case IncomingItem::Kind::Response:
                context_.queueResponse(std::move(item.response), 0);
                break;
            case IncomingItem::Kind::Event:
                context_.queueEvent(std::move(item.event), 0);
                break;
            case IncomingItem::Kind::PingResult:
                context_.queuePingResult(item.text, item.pingMs);
                break;
            case IncomingItem::Kind::Debug:
                break;
        }
        // Like the network peer, a connection error brings its own 1025.
        if (connectionError && autoState_ && !disconnectQueued_) {
            // The same flag as in disconnect(): a disconnect() made before this status is
            // dispatched adds no other.
            disconnectQueued_ = true;
            context_.queueStatus(StatusCode::Disconnected);
        }
    }
}

bool ScriptedTransport::opCustom(const OperationRequest& request, bool sendReliable, uint8_t channelID, bool encrypt) {
    Call call{Call::Kind::OpCustom};
    call.opCode = request.opCode();
    call.parameters = request.parameters();
    call.reliable = sendReliable;
    call.channel = channelID;
    call.encrypt = encrypt;
    // Unless preset, needs a connection, and encryption too if the request asks for it: connected
    // without encryption, a plain request passes and an encrypted one is refused.
    call.accepted =
        opCustomResult_ ? *opCustomResult_ : state_ == PeerState::Connected && (!encrypt || encryptionAvailable_);
    calls_.push_back(call);
    return call.accepted;
}

// Reports whether queuedOutgoing_ is positive but does not lower it, so the answer stays the same
// on repeated calls.
bool ScriptedTransport::sendOutgoingCommands() { return queuedOutgoing_ > 0; }

bool ScriptedTransport::sendAcksOnly() { return false; }

bool ScriptedTransport::establishEncryption() {
    Call call{Call::Kind::EstablishEncryption};
    // Acceptance alone does not make encryption available; that takes an EncryptionEstablished
    // status, once dispatched.
    call.accepted = encryptionResult_ ? *encryptionResult_ : state_ == PeerState::Connected;
    calls_.push_back(call);
    return call.accepted;
}

void ScriptedTransport::fetchServerTimestamp() { calls_.push_back(Call{Call::Kind::FetchServerTimestamp}); }

bool ScriptedTransport::pingServer(const JString& address, unsigned int pingAttempts) {
    Call call{Call::Kind::PingServer};
    call.address = address;
    call.pingAttempts = pingAttempts;
    // Independent of the connection state. The answers themselves must be scripted with
    // queuePingResult().
    call.accepted = pingResult_;
    calls_.push_back(call);
    return call.accepted;
}

void ScriptedTransport::beforeDispatch(const IncomingItem& item) {
    // State changes when a status is dispatched, not when it is queued: after serviceBasic() has
    // played a Connected, the state is still Connecting until just before the listener hears of
    // it.
    if (!autoState_ || item.kind != IncomingItem::Kind::Status) return;
    switch (item.code) {
        case StatusCode::Connected:
            state_ = PeerState::Connected;
            break;
        case StatusCode::Disconnected:
            state_ = PeerState::Disconnected;
            // Lets the next session's disconnect() or connection error queue its own status.
            disconnectQueued_ = false;
            encryptionAvailable_ = false;
            break;
        case StatusCode::EncryptionEstablished:
            encryptionAvailable_ = true;
            break;
        case StatusCode::EncryptionFailed:
            encryptionAvailable_ = false;
            break;
        default:
            if (StatusCode::isConnectionError(item.code)) {
                // Only halfway: the Disconnected status that follows the error completes the
                // change.
                state_ = PeerState::Disconnecting;
                encryptionAvailable_ = false;
            }
            break;
    }
}

}  // namespace Photon
}  // namespace ExitGames
