#pragma once

#include <cstdint>

namespace ExitGames {
namespace Photon {

struct ConnectionProtocol {
    static constexpr uint8_t Udp = 0;
    static constexpr uint8_t Tcp = 1;
};

struct PeerState {
    static constexpr uint8_t Disconnected = 0;
    static constexpr uint8_t Connecting = 1;   // resolving / opening the socket
    static constexpr uint8_t Handshaking = 2;  // connect sent, waiting for the server's acknowledgement
    static constexpr uint8_t Connected = 3;
    static constexpr uint8_t Disconnecting = 4;  // closed; the 1025 status is still to be dispatched
};

// The status codes a peer reports through PhotonListener::onStatusChanged.
struct StatusCode {
    static constexpr int ConnectFailed = 1023;              // refused, unreachable, not resolved, no acknowledgement
    static constexpr int Connected = 1024;                  // the server acknowledged the connect
    static constexpr int Disconnected = 1025;               // after disconnect() and after every connection error
    static constexpr int TransportError = 1026;             // socket error, reset, malformed frame, failed decryption
    static constexpr int IncomingQueueWarning = 1027;       // more than 100 items wait for dispatch
    static constexpr int OutgoingReliableWarning = 1029;    // more than 100 reliable commands wait
    static constexpr int SendTooLarge = 1030;               // a message over the size limit was not sent
    static constexpr int OutgoingAckWarning = 1031;         // more than 100 acknowledgements wait
    static constexpr int OutgoingUnreliableWarning = 1033;  // more than 100 unreliable commands wait
    static constexpr int UnreliableDropped = 1035;          // incoming unreliable commands dropped over the limit
    static constexpr int ResendWarning = 1037;              // a reliable command used half of its resends
    static constexpr int TimeoutDisconnect = 1039;          // nothing received in time, or resends used up
    static constexpr int ServerInactivity = 1040;           // server disconnect reason 1
    static constexpr int ServerFull = 1041;                 // reason 2
    static constexpr int ServerLogic = 1042;                // reason 3
    static constexpr int ServerMaintenance = 1043;          // reason 4: maintenance or the same login elsewhere
    static constexpr int EncryptionEstablished = 1048;
    static constexpr int EncryptionFailed = 1049;
    static constexpr int ServerErrorMalformed = -1;   // the server rejected a malformed request
    static constexpr int ServerErrorNotAllowed = -2;  // not allowed in the connection's state

    // True for the statuses that end a connection (each followed by Disconnected).
    static constexpr bool isConnectionError(int code) {
        return code == ConnectFailed || code == TransportError ||
               (code >= TimeoutDisconnect && code <= ServerMaintenance);
    }
};

// Reasons a disconnect message carries.
struct DisconnectReason {
    static constexpr uint16_t Normal = 0;
    static constexpr uint16_t Inactivity = 1;
    static constexpr uint16_t ServerFull = 2;
    static constexpr uint16_t ServerLogic = 3;
    static constexpr uint16_t Maintenance = 4;  // maintenance, or the same login connected elsewhere
    // The peer broke the protocol (a sealed table that does not open, a refused counter, a bad
    // frame length, a malformed connect or datagram sequence); the client reports 1026.
    static constexpr uint16_t ProtocolError = 5;
};

}  // namespace Photon
}  // namespace ExitGames
