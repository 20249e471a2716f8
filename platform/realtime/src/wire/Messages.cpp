/*
 * Encodes the protocol's messages to bytes and decodes them again, with the message kind as the
 * first byte. The connection messages have paired encode() and decode() overloads that must keep
 * the same fields in the same order. For requests, responses and events only the header is handled
 * here, and readOperationHeader() reports where the body starts. Reading stops at the first field
 * that fails, so a target may be partly filled when the result is false.
 */
#include "realtime/Messages.h"

#include "realtime/ValueCodec.h"

namespace realtime {

using ExitGames::Common::JString;
using ExitGames::Common::Object;

namespace {

// The length counts UTF-8 bytes, not characters: a single "é" is written as 's', a length of 2 and
// two bytes.
void writeString(ByteWriter& w, const std::string& utf8) {
    w.u8('s');
    w.u32(static_cast<uint32_t>(utf8.size()));
    w.text(utf8);
}

bool readString(ByteReader& r, std::string& utf8) {
    uint8_t letter = 0;
    uint32_t length = 0;
    const uint8_t* text;
    // text is set only by view(), so it may be used only once this whole chain has succeeded.
    if (!r.u8(letter) || letter != 's' || !r.u32(length) || !r.view(text, length)) return false;
    utf8.assign(reinterpret_cast<const char*>(text), length);
    return true;
}

// A debug message: 's' with text, or '*' for none.
void writeDebugMessage(ByteWriter& w, const JString* message) {
    // No message and an empty message stay distinct: null becomes '*', while an empty string
    // becomes 's' with length 0.
    if (!message) {
        w.u8('*');
        return;
    }
    writeString(w, message->toUtf8());
}

bool readDebugMessage(ByteReader& r, JString& message, bool& present) {
    uint8_t letter = 0;
    if (!r.u8(letter)) return false;
    if (letter == '*') {
        // Clears text that a reused target may still hold from an earlier message.
        message = JString();
        present = false;
        return true;
    }
    uint32_t length = 0;
    const uint8_t* text;
    if (letter != 's' || !r.u32(length) || !r.view(text, length)) return false;
    message = JString::fromUtf8(reinterpret_cast<const char*>(text), length);
    present = true;
    return true;
}

// Consumes the kind byte, so the decoders carry on with the first real field.
bool start(ByteReader& r, MessageKind kind) {
    uint8_t k = 0;
    return r.u8(k) && k == static_cast<uint8_t>(kind);
}

// The braces make a buffer of one byte whose value is the kind, not a buffer of that size. The
// encoders then append their fields after it.
Bytes begin(MessageKind kind) { return Bytes{static_cast<uint8_t>(kind)}; }

}  // namespace

// Appends the header to out, and the body is expected to follow it directly. The field order here
// must match readOperationHeader().
void writeRequestHeader(Bytes& out, uint8_t op, uint8_t flags, uint8_t channel) {
    ByteWriter w(out);
    w.u8(static_cast<uint8_t>(MessageKind::Request));
    w.u8(op);
    w.u8(flags);
    w.u8(channel);
}

// The debug message makes this header variable in length: 6 bytes when there is none, otherwise 10
// plus the text.
void writeResponseHeader(Bytes& out, uint8_t op, uint8_t flags, int16_t returnCode, const JString* debugMessage) {
    ByteWriter w(out);
    w.u8(static_cast<uint8_t>(MessageKind::Response));
    w.u8(op);
    w.u8(flags);
    w.i16(returnCode);
    writeDebugMessage(w, debugMessage);
}

void writeEventHeader(Bytes& out, uint8_t code, uint8_t flags) {
    ByteWriter w(out);
    w.u8(static_cast<uint8_t>(MessageKind::Event));
    w.u8(code);
    w.u8(flags);
}

// Kind, code and flags are common to the three operation kinds, and the rest depends on the kind.
// headerSize becomes 4 for a request and 3 for an event, and for a response it depends on the
// debug message. It is set only on success.
bool readOperationHeader(const uint8_t* data, std::size_t size, OperationHeader& header) {
    ByteReader r(data, size);
    uint8_t kind = 0;
    if (!r.u8(kind) || !r.u8(header.code) || !r.u8(header.flags)) return false;
    // The cast may give a value outside the enum's names; the default case below rejects it.
    header.kind = static_cast<MessageKind>(kind);
    switch (header.kind) {
        case MessageKind::Request:
            if (!r.u8(header.channel)) return false;
            break;
        case MessageKind::Response:
            if (!r.i16(header.returnCode) || !readDebugMessage(r, header.debugMessage, header.hasDebugMessage))
                return false;
            break;
        case MessageKind::Event:
            break;
        default:
            return false;
    }
    if ((header.flags & ~kFlagEncrypted) != 0) return false;  // unknown flag bits
    header.headerSize = r.position();
    return true;
}

Bytes encode(const ConnectMessage& m) {
    Bytes out = begin(MessageKind::Connect);
    ByteWriter w(out);
    w.u8(m.version);
    writeString(w, m.connectId);
    w.u32(m.clientTime);
    return out;
}

Bytes encode(const ConnectAckMessage& m) {
    Bytes out = begin(MessageKind::ConnectAck);
    ByteWriter w(out);
    w.u16(m.peerId);
    w.u32(m.serverTime);
    return out;
}

Bytes encode(const KeyExchange1Message& m) {
    Bytes out = begin(MessageKind::KeyExchange1);
    ByteWriter w(out);
    w.u8(m.version);
    w.bytes(m.publicKey.data(), m.publicKey.size());
    w.bytes(m.random.data(), m.random.size());
    return out;
}

Bytes encode(const KeyExchange2Message& m) {
    Bytes out = begin(MessageKind::KeyExchange2);
    // A refusal is the kind byte alone, which the decoder recognizes by the missing body.
    if (m.refused) return out;
    ByteWriter w(out);
    w.bytes(m.publicKey.data(), m.publicKey.size());
    w.bytes(m.random.data(), m.random.size());
    w.bytes(m.signature.data(), m.signature.size());
    return out;
}

Bytes encode(const PingMessage& m) {
    Bytes out = begin(MessageKind::Ping);
    ByteWriter(out).u32(m.clientTime);
    return out;
}

Bytes encode(const PongMessage& m) {
    Bytes out = begin(MessageKind::Pong);
    ByteWriter w(out);
    w.u32(m.clientTime);
    w.u32(m.serverTime);
    return out;
}

Bytes encode(const DisconnectMessage& m) {
    Bytes out = begin(MessageKind::Disconnect);
    ByteWriter(out).u16(m.reason);
    return out;
}

Bytes encode(const ServerErrorMessage& m) {
    Bytes out = begin(MessageKind::ServerError);
    ByteWriter w(out);
    w.i16(m.code);
    // The pointer is never null here, so an empty text is written as 's' with length 0 rather than
    // '*'.
    writeDebugMessage(w, &m.debugMessage);
    return out;
}

bool decode(const uint8_t* data, std::size_t size, ConnectMessage& m) {
    ByteReader r(data, size);
    // The chain runs left to right, so its order is the order on the wire. The closing atEnd()
    // rejects a message with extra bytes.
    return start(r, MessageKind::Connect) && r.u8(m.version) && readString(r, m.connectId) && r.u32(m.clientTime) &&
           r.atEnd();
}

bool decode(const uint8_t* data, std::size_t size, ConnectAckMessage& m) {
    ByteReader r(data, size);
    return start(r, MessageKind::ConnectAck) && r.u16(m.peerId) && r.u32(m.serverTime) && r.atEnd();
}

bool decode(const uint8_t* data, std::size_t size, KeyExchange1Message& m) {
    ByteReader r(data, size);
    if (!start(r, MessageKind::KeyExchange1) || !r.u8(m.version)) return false;
    // Another version's body may differ; the version alone is enough to refuse it.
    if (m.version != kKeyExchangeVersion) return true;
    // These fixed sizes must agree with the arrays that encode() writes by their own size().
    return r.bytes(m.publicKey.data(), 32) && r.bytes(m.random.data(), 32) && r.atEnd();
}

bool decode(const uint8_t* data, std::size_t size, KeyExchange2Message& m) {
    ByteReader r(data, size);
    if (!start(r, MessageKind::KeyExchange2)) return false;
    // The other fields keep their old values on a refusal, so callers must look at refused first.
    if (r.atEnd()) {
        m.refused = true;
        return true;
    }
    // Set explicitly, since a reused target may still say true.
    m.refused = false;
    return r.bytes(m.publicKey.data(), 32) && r.bytes(m.random.data(), 32) && r.bytes(m.signature.data(), 64) &&
           r.atEnd();
}

bool decode(const uint8_t* data, std::size_t size, PingMessage& m) {
    ByteReader r(data, size);
    return start(r, MessageKind::Ping) && r.u32(m.clientTime) && r.atEnd();
}

bool decode(const uint8_t* data, std::size_t size, PongMessage& m) {
    ByteReader r(data, size);
    return start(r, MessageKind::Pong) && r.u32(m.clientTime) && r.u32(m.serverTime) && r.atEnd();
}

bool decode(const uint8_t* data, std::size_t size, DisconnectMessage& m) {
    ByteReader r(data, size);
    return start(r, MessageKind::Disconnect) && r.u16(m.reason) && r.atEnd();
}

bool decode(const uint8_t* data, std::size_t size, ServerErrorMessage& m) {
    // Needed only for the call: a missing debug message ends up as an empty one, and the
    // difference is not reported.
    ByteReader r(data, size);
    bool present = false;
    return start(r, MessageKind::ServerError) && r.i16(m.code) && readDebugMessage(r, m.debugMessage, present) &&
           r.atEnd();
}

}  // namespace realtime
