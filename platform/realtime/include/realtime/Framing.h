#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "realtime/Bytes.h"
#include "realtime/Messages.h"

namespace realtime {

// TCP framing: each message is preceded by its length as a big-endian u32.
void appendFrame(Bytes& out, const Bytes& message);

// Collects stream bytes and cuts them into frames. A length of 0 or over kMaxMessageSize is a
// protocol error; the reader then stays failed. Buffers at most one frame plus what was fed.
class FrameReader {
public:
    enum class Result { Frame, NeedMore, Error };

    void feed(const uint8_t* data, std::size_t size);
    // Moves the next complete frame's message into `message`.
    Result next(Bytes& message);
    bool failed() const { return failed_; }
    std::size_t buffered() const { return buffer_.size() - consumed_; }

private:
    Bytes buffer_;
    std::size_t consumed_ = 0;
    bool failed_ = false;
};

// ---------------------------------------------------------------------- UDP datagrams

constexpr std::size_t kMaxDatagramSize = 1200;
constexpr std::size_t kDatagramHeaderSize = 8;  // peer id, flags, command count, sent time
constexpr std::size_t kCrcSize = 4;
constexpr std::size_t kCommandHeaderSize = 12;  // type, channel, reserved, length, sequence
constexpr std::size_t kFragmentHeaderSize = 20;
constexpr std::size_t kFragmentThreshold = 1100;    // larger messages travel as fragments
constexpr uint16_t kConnectionlessPeerId = 0xFFFF;  // pings outside a connection
constexpr uint8_t kDatagramFlagCrc = 0x01;

enum class CommandType : uint8_t {
    Ack = 1,
    Connect = 2,
    VerifyConnect = 3,
    Disconnect = 4,
    Ping = 5,
    Reliable = 6,
    Unreliable = 7,
    Fragment = 8,
};

bool isReliableCommand(CommandType type);

struct Command {
    CommandType type = CommandType::Reliable;
    uint8_t channel = 0;
    uint32_t sequence = 0;
    const uint8_t* payload = nullptr;  // points into the datagram
    std::size_t payloadSize = 0;
};

struct AckPayload {
    uint32_t sequence = 0;
    uint32_t sentTime = 0;
};

struct FragmentHeader {
    uint32_t startSequence = 0;
    uint32_t fragmentCount = 0;
    uint32_t fragmentNumber = 0;
    uint32_t totalLength = 0;
    uint32_t offset = 0;
};

struct Datagram {
    uint16_t peerId = 0;
    uint8_t flags = 0;
    uint32_t sentTime = 0;
    std::vector<Command> commands;
};

enum class DatagramResult { Ok, Malformed, CrcMismatch };

// Parses and checks a datagram (size, command count, lengths, known command types, CRC when
// flagged). Commands point into `data`, which must outlive them.
DatagramResult parseDatagram(const uint8_t* data, std::size_t size, Datagram& datagram);
bool parseAck(const Command& command, AckPayload& ack);
bool parseFragment(const Command& command, FragmentHeader& header, const uint8_t*& data, std::size_t& size);

// Builds datagrams command by command.
class DatagramBuilder {
public:
    DatagramBuilder(uint16_t peerId, uint32_t sentTime, bool crc);
    // Room left for one more command's payload.
    std::size_t room() const;
    bool empty() const { return count_ == 0; }
    bool add(CommandType type, uint8_t channel, uint32_t sequence, const uint8_t* payload, std::size_t size);
    // Finishes the datagram (count, CRC) and hands it over; the builder starts a new one.
    Bytes finish();
    // The same into `out` (replacing what it held, in its room when that is enough).
    void finish(Bytes& out);

private:
    void writeHeader();

    uint16_t peerId_;
    uint32_t sentTime_;
    bool crc_;
    // The datagram being built, in room for the largest; finish() copies out what it holds.
    uint8_t data_[kMaxDatagramSize];
    std::size_t size_ = 0;
    uint8_t count_ = 0;
};

}  // namespace realtime
