// Arbitrary bytes into every parser of the realtime wire: the value decoder, parameter tables,
// the TCP frame reader and the messages it yields, datagrams and the UDP reliability layer.
// The first byte picks the parser.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ExitGames/Common.h"
#include "realtime/Framing.h"
#include "realtime/Messages.h"
#include "realtime/UdpSession.h"
#include "realtime/ValueCodec.h"

namespace {

using realtime::Bytes;

// Tries each decoder on the same bytes, whatever message they hold. The results are dropped, since
// refusing the bytes is as good an outcome as accepting them.
void decodeEveryMessage(const uint8_t* data, std::size_t size) {
    realtime::OperationHeader header;
    if (realtime::readOperationHeader(data, size, header)) {
        // The parameters follow the header, so the subtraction relies on an accepted header having
        // a headerSize no larger than size.
        realtime::ByteReader r(data + header.headerSize, size - header.headerSize);
        ExitGames::Photon::ParameterTable table;
        realtime::decodeParameters(r, table);
    }
    realtime::ConnectMessage connect;
    realtime::ConnectAckMessage ack;
    realtime::KeyExchange1Message kx1;
    realtime::KeyExchange2Message kx2;
    realtime::PingMessage ping;
    realtime::PongMessage pong;
    realtime::DisconnectMessage bye;
    realtime::ServerErrorMessage error;
    realtime::decode(data, size, connect);
    realtime::decode(data, size, ack);
    realtime::decode(data, size, kx1);
    realtime::decode(data, size, kx2);
    realtime::decode(data, size, ping);
    realtime::decode(data, size, pong);
    realtime::decode(data, size, bye);
    realtime::decode(data, size, error);
}

void fuzzValue(const uint8_t* data, std::size_t size) {
    realtime::ByteReader r(data, size);
    ExitGames::Common::Object value;
    if (!realtime::decodeValue(r, value)) return;
    // Whatever decodes must encode and decode back to the same value.
    Bytes again;
    realtime::ByteWriter w(again);
    if (!realtime::encodeValue(w, value)) __builtin_trap();
    realtime::ByteReader r2(again);
    ExitGames::Common::Object back;
    // The atEnd() test catches an encoder that writes more bytes than the decoder consumes.
    if (!realtime::decodeValue(r2, back) || !(back == value) || !r2.atEnd()) __builtin_trap();
    (void)value.toString(true);
}

// Cuts the input into chunks, each led by a byte that sets its length from 1 to 64, so frames
// reach the reader split at arbitrary points. A lead byte of 69 asks for 1 + 69 % 64 = 6 bytes.
void fuzzFrames(const uint8_t* data, std::size_t size) {
    realtime::FrameReader reader;
    std::size_t pos = 0;
    while (pos < size) {
        std::size_t chunk = 1 + data[pos] % 64;
        ++pos;
        if (chunk > size - pos) chunk = size - pos;
        reader.feed(data + pos, chunk);
        pos += chunk;
        Bytes message;
        // One chunk can complete several frames, so the reader is drained before it is fed again.
        while (reader.next(message) == realtime::FrameReader::Result::Frame)
            decodeEveryMessage(message.data(), message.size());
        if (reader.failed()) return;
    }
}

// Reads the input as datagrams, each behind a two-byte big-endian length, and passes them to a
// single session so that later ones meet the state left by earlier ones.
void fuzzDatagrams(const uint8_t* data, std::size_t size) {
    realtime::UdpSessionConfig config;
    config.reorderWindow = 64;
    config.maxBufferedBytes = 256 * 1024;
    realtime::UdpSession session(config);
    // Gives the session outgoing data before the first datagram arrives, so input is handled while
    // it has something of its own to send.
    session.sendReliable(0, Bytes(3000, 1));
    int64_t now = 0;
    std::size_t pos = 0;
    while (pos + 2 <= size) {
        // Lengths run from 0 to 1299: bytes 05 15 make 1301, which becomes 1. The last datagram is
        // then cut to what is left.
        std::size_t length = (std::size_t(data[pos]) << 8 | data[pos + 1]) % 1300;
        pos += 2;
        if (length > size - pos) length = size - pos;
        std::vector<realtime::DeliveredMessage> out;
        if (session.receive(data + pos, length, now, out) == realtime::UdpSession::ReceiveResult::ProtocolError) return;
        for (const auto& m : out) decodeEveryMessage(m.message.data(), m.message.size());
        std::vector<Bytes> datagrams;
        // Time is simulated and advances by a fixed step per datagram, so a replayed input sees
        // the same times.
        now += 37;
        session.flush(now, datagrams);
        pos += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const uint8_t* rest = data + 1;
    const std::size_t restSize = size - 1;
    // The selector byte is not passed on: 7 % 5 = 2 sends the remaining bytes to fuzzFrames().
    switch (data[0] % 5) {
        case 0:
            fuzzValue(rest, restSize);
            break;
        case 1: {
            realtime::ByteReader r(rest, restSize);
            ExitGames::Photon::ParameterTable table;
            realtime::decodeParameters(r, table);
            break;
        }
        case 2:
            fuzzFrames(rest, restSize);
            break;
        case 3:
            fuzzDatagrams(rest, restSize);
            break;
        case 4:
            decodeEveryMessage(rest, restSize);
            break;
    }
    return 0;
}
