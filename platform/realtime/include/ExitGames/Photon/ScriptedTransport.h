#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "ExitGames/Common.h"
#include "ExitGames/Photon/Operations.h"
#include "ExitGames/Photon/PeerTransport.h"

namespace ExitGames {
namespace Photon {

// A transport without sockets for unit tests of code built on PhotonPeer. It records every call
// the peer makes and hands the peer what the test queued at the next service; the peer then
// dispatches it like network input (so service(false) still dispatches nothing).
//
// By default the peer state follows the network peer's rules: an accepted connect makes it
// Connecting; dispatching 1024 makes it Connected, 1048 makes encryption available; a queued
// connection error (1023, 1026, 1039 to 1043) brings its own 1025 after it and makes the state
// Disconnecting when dispatched; disconnect() queues one 1025 per connection; dispatching 1025
// makes it Disconnected. setPeerState() overrides the state at any time, setAutoPeerState(false)
// turns the rules off.
class ScriptedTransport : public PeerTransport {
public:
    struct Call {
        enum class Kind { Connect, Disconnect, EstablishEncryption, OpCustom, FetchServerTimestamp, PingServer };
        explicit Call(Kind k = Kind::Connect) : kind(k) {}
        Kind kind;
        bool accepted = true;  // what the call returned (where it returns something)
        Common::JString address;
        Common::JString connectId;
        uint8_t opCode = 0;
        ParameterTable parameters;
        bool reliable = false;
        uint8_t channel = 0;
        bool encrypt = false;
        unsigned int pingAttempts = 0;
    };

    ScriptedTransport(PeerContext& context, uint8_t connectionProtocol);
    ~ScriptedTransport() override;

    // A factory for PhotonPeer::setTransportFactory.
    static TransportFactory factory();
    // Installs factory() for every peer created afterwards (PhotonPeer::setTransportFactory({})
    // goes back to the network).
    static void install();
    // The most recently created scripted transport that is still alive, or null.
    static ScriptedTransport* latest();
    // All scripted transports alive, oldest first.
    static std::vector<ScriptedTransport*> all();

    // --- what the peer did
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> callsOf(Call::Kind kind) const;
    // The opCustom calls only.
    std::vector<Call> operations() const { return callsOf(Call::Kind::OpCustom); }
    // The last opCustom call with this code, or null.
    const Call* lastOperation(uint8_t opCode) const;
    void clearCalls() { calls_.clear(); }
    uint8_t connectionProtocol() const { return protocol_; }

    // --- what the peer will receive at its next service
    void queueStatus(int statusCode);
    void queueResponse(const OperationResponse& response);
    void queueResponse(uint8_t opCode, int16_t returnCode, const Common::JString& debugMessage = Common::JString(),
                       const ParameterTable& parameters = ParameterTable());
    void queueEvent(const OperationEvent& event);
    void queueEvent(uint8_t code, const ParameterTable& parameters = ParameterTable());
    void queuePingResult(const Common::JString& address, unsigned int ms);
    int pendingScriptItems() const { return static_cast<int>(script_.size()); }

    // --- answers
    void setPeerState(uint8_t state) { state_ = state; }
    void setAutoPeerState(bool on) { autoState_ = on; }
    void setEncryptionAvailable(bool available) { encryptionAvailable_ = available; }
    // Forces the return value of a call (std::nullopt: the network peer's rule).
    void setConnectResult(std::optional<bool> result) { connectResult_ = result; }
    void setOpCustomResult(std::optional<bool> result) { opCustomResult_ = result; }
    void setEstablishEncryptionResult(std::optional<bool> result) { encryptionResult_ = result; }
    void setPingServerResult(bool result) { pingResult_ = result; }
    void setQueuedOutgoingCommands(int count) { queuedOutgoing_ = count; }

    // PeerTransport
    bool connect(const Common::JString& address, const Common::JString& connectId) override;
    void disconnect() override;
    void serviceBasic() override;
    bool opCustom(const OperationRequest& request, bool sendReliable, uint8_t channelID, bool encrypt) override;
    bool sendOutgoingCommands() override;
    bool sendAcksOnly() override;
    bool establishEncryption() override;
    void fetchServerTimestamp() override;
    bool pingServer(const Common::JString& address, unsigned int pingAttempts) override;
    uint8_t getPeerState() const override { return state_; }
    bool getIsEncryptionAvailable() const override { return encryptionAvailable_; }
    int getQueuedOutgoingCommands() const override { return queuedOutgoing_; }
    void beforeDispatch(const IncomingItem& item) override;

private:
    PeerContext& context_;
    uint8_t protocol_;
    std::vector<Call> calls_;
    std::deque<IncomingItem> script_;
    uint8_t state_;
    bool autoState_ = true;
    bool encryptionAvailable_ = false;
    bool disconnectQueued_ = false;
    std::optional<bool> connectResult_;
    std::optional<bool> opCustomResult_;
    std::optional<bool> encryptionResult_;
    bool pingResult_ = true;
    int queuedOutgoing_ = 0;
};

}  // namespace Photon
}  // namespace ExitGames
