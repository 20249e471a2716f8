#pragma once

#include "ExitGames/Common.h"
#include "ExitGames/Photon/Operations.h"

namespace ExitGames {
namespace Photon {

// What a peer tells its owner. Every callback runs inside PhotonPeer::service(true) or
// PhotonPeer::dispatchIncomingCommands, on the calling thread.
class PhotonListener : public virtual Common::BaseListener {
public:
    ~PhotonListener() override = default;

    void debugReturn(int debugLevel, const Common::JString& string) override = 0;
    virtual void onOperationResponse(const OperationResponse& operationResponse) = 0;
    virtual void onStatusChanged(int statusCode) = 0;
    virtual void onEvent(const OperationEvent& eventData) = 0;
    virtual void onPingResponse(const Common::JString& address, unsigned int pingMs) = 0;
};

}  // namespace Photon
}  // namespace ExitGames
