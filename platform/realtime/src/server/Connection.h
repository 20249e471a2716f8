#pragma once

#include <memory>
#include <string>

#include "ServerLink.h"
#include "realtime/Crypto.h"
#include "realtime/KeyExchange.h"
#include "realtime/WireServer.h"

namespace realtime {

// One peer of the wire server, over either carrier.
struct WireServer::Connection {
    ConnectionId id = 0;
    uint8_t protocol = ExitGames::Photon::ConnectionProtocol::Tcp;
    net::Address remote;
    std::string remoteText;
    std::string connectId;
    bool connectPending = false;
    bool connected = false;
    bool closed = false;
    bool silent = false;
    bool active = false;  // listed in WireServer::active_
    uint16_t peerId = 0;
    bool peerIdConfirmed = false;  // a datagram carried the peer id the connect ack gave
    std::unique_ptr<ServerLink> link;
    KeyExchange keyExchange;
    crypto::SecureChannel secure;
    bool encrypted = false;
    bool trusted = false;  // the owner lifted the size limit of untrusted peers
    int64_t openedMs = 0;
    int64_t lastReceiveMs = 0;
    int datagramsThisStep = 0;  // of the read numbered udpReadCounted
    uint64_t udpReadCounted = 0;

    TcpServerLink& tcp() { return static_cast<TcpServerLink&>(*link); }
    UdpServerLink& udp() { return static_cast<UdpServerLink&>(*link); }

    ConnectionInfo info() const {
        ConnectionInfo i;
        i.id = id;
        i.protocol = protocol;
        i.remoteAddress = remoteText;
        i.connectId = connectId;
        i.connected = connected;
        i.encrypted = encrypted;
        i.peerId = peerId;
        return i;
    }
};

struct WireServer::PendingCall {
    enum class Kind { Connect, Request, Encrypted, Disconnect };
    Kind kind = Kind::Request;
    ConnectionId id = 0;
    ConnectionInfo info;
    ExitGames::Photon::OperationRequest request;
    bool encrypted = false;
    uint8_t channel = 0;
    CloseCause cause = CloseCause::TransportError;
};

}  // namespace realtime
