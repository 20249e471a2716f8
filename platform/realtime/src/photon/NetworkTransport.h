#pragma once

#include <memory>

#include "ExitGames/Photon/PeerTransport.h"

namespace ExitGames {
namespace Photon {

// The transport over real sockets (TCP or UDP).
std::unique_ptr<PeerTransport> makeNetworkTransport(PeerContext& context, uint8_t connectionProtocol);

}  // namespace Photon
}  // namespace ExitGames
