#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ExitGames/Common.h"
#include "realtime/Bytes.h"

namespace realtime {

// Largest message (one TCP frame, or one reassembled UDP message), encryption included.
constexpr std::size_t kMaxMessageSize = 1024 * 1024;
constexpr uint8_t kProtocolVersion = 1;
constexpr uint8_t kKeyExchangeVersion = 1;
constexpr uint8_t kFlagEncrypted = 0x01;

enum class MessageKind : uint8_t {
    Request = 0x01,
    Response = 0x02,
    Event = 0x03,
    Connect = 0x10,
    ConnectAck = 0x11,
    KeyExchange1 = 0x12,
    KeyExchange2 = 0x13,
    Ping = 0x14,
    Pong = 0x15,
    Disconnect = 0x16,
    ServerError = 0x17,
};

// The fixed part of a request, response or event; the parameter table (plain or sealed)
// follows it. For sealed tables the header bytes are the associated data.
struct OperationHeader {
    MessageKind kind = MessageKind::Request;
    uint8_t code = 0;  // operation or event code
    uint8_t flags = 0;
    uint8_t channel = 0;                      // requests only
    int16_t returnCode = 0;                   // responses only
    ExitGames::Common::JString debugMessage;  // responses only
    bool hasDebugMessage = false;
    std::size_t headerSize = 0;  // bytes before the table
    bool encrypted() const { return (flags & kFlagEncrypted) != 0; }
};

void writeRequestHeader(Bytes& out, uint8_t op, uint8_t flags, uint8_t channel);
void writeResponseHeader(Bytes& out, uint8_t op, uint8_t flags, int16_t returnCode,
                         const ExitGames::Common::JString* debugMessage);
void writeEventHeader(Bytes& out, uint8_t code, uint8_t flags);
// Reads the header of a request, response or event; false when malformed or another kind.
bool readOperationHeader(const uint8_t* data, std::size_t size, OperationHeader& header);

struct ConnectMessage {
    uint8_t version = kProtocolVersion;
    std::string connectId;  // UTF-8
    uint32_t clientTime = 0;
};
struct ConnectAckMessage {
    uint16_t peerId = 0;
    uint32_t serverTime = 0;
};
struct KeyExchange1Message {
    uint8_t version = kKeyExchangeVersion;
    std::array<uint8_t, 32> publicKey{};
    std::array<uint8_t, 32> random{};
};
struct KeyExchange2Message {
    bool refused = false;  // an empty body: the server will not exchange keys
    std::array<uint8_t, 32> publicKey{};
    std::array<uint8_t, 32> random{};
    std::array<uint8_t, 64> signature{};
};
struct PingMessage {
    uint32_t clientTime = 0;
};
struct PongMessage {
    uint32_t clientTime = 0;
    uint32_t serverTime = 0;
};
struct DisconnectMessage {
    uint16_t reason = 0;
};
struct ServerErrorMessage {
    int16_t code = 0;
    ExitGames::Common::JString debugMessage;
};

Bytes encode(const ConnectMessage& m);
Bytes encode(const ConnectAckMessage& m);
Bytes encode(const KeyExchange1Message& m);
Bytes encode(const KeyExchange2Message& m);
Bytes encode(const PingMessage& m);
Bytes encode(const PongMessage& m);
Bytes encode(const DisconnectMessage& m);
Bytes encode(const ServerErrorMessage& m);

// Each decoder checks the kind byte and that the body is exactly as long as its form.
bool decode(const uint8_t* data, std::size_t size, ConnectMessage& m);
bool decode(const uint8_t* data, std::size_t size, ConnectAckMessage& m);
bool decode(const uint8_t* data, std::size_t size, KeyExchange1Message& m);
bool decode(const uint8_t* data, std::size_t size, KeyExchange2Message& m);
bool decode(const uint8_t* data, std::size_t size, PingMessage& m);
bool decode(const uint8_t* data, std::size_t size, PongMessage& m);
bool decode(const uint8_t* data, std::size_t size, DisconnectMessage& m);
bool decode(const uint8_t* data, std::size_t size, ServerErrorMessage& m);

inline bool messageKind(const uint8_t* data, std::size_t size, MessageKind& kind) {
    if (size == 0) return false;
    kind = static_cast<MessageKind>(data[0]);
    return true;
}

}  // namespace realtime
