#include "NetworkTransport.h"

namespace ExitGames {
namespace Photon {

namespace {

// Until the socket transports land, a peer without a scripted transport cannot connect. It says
// so once per peer and answers every call with its failure value.
class UnavailableTransport : public PeerTransport {
public:
    explicit UnavailableTransport(PeerContext& context) : context_(context) {}

    bool connect(const Common::JString&, const Common::JString&) override {
        if (!logged_) {
            logged_ = true;
            context_.log(Common::DebugLevel::Error, L"network transport not available in this build");
        }
        return false;
    }
    void disconnect() override {
        if (state_ == PeerState::Disconnected) {
            state_ = PeerState::Disconnecting;
            context_.queueStatus(StatusCode::Disconnected);
        }
    }
    void serviceBasic() override {}
    bool opCustom(const OperationRequest&, bool, uint8_t, bool) override { return false; }
    bool sendOutgoingCommands() override { return false; }
    bool sendAcksOnly() override { return false; }
    bool establishEncryption() override {
        context_.queueStatus(StatusCode::EncryptionFailed);
        return false;
    }
    void fetchServerTimestamp() override {}
    bool pingServer(const Common::JString&, unsigned int) override { return false; }
    uint8_t getPeerState() const override { return state_; }
    bool getIsEncryptionAvailable() const override { return false; }
    int getQueuedOutgoingCommands() const override { return 0; }
    void beforeDispatch(const IncomingItem& item) override {
        if (item.kind == IncomingItem::Kind::Status && item.code == StatusCode::Disconnected)
            state_ = PeerState::Disconnected;
    }

private:
    PeerContext& context_;
    uint8_t state_ = PeerState::Disconnected;
    bool logged_ = false;
};

}  // namespace

std::unique_ptr<PeerTransport> makeNetworkTransport(PeerContext& context, uint8_t /*connectionProtocol*/) {
    return std::unique_ptr<PeerTransport>(new UnavailableTransport(context));
}

}  // namespace Photon
}  // namespace ExitGames
