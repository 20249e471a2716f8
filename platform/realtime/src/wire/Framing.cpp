#include "realtime/Framing.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/Crc32.h"

namespace realtime {

void appendFrame(Bytes& out, const Bytes& message) {
    ByteWriter w(out);
    w.u32(static_cast<uint32_t>(message.size()));
    w.bytes(message);
}

void FrameReader::feed(const uint8_t* data, std::size_t size) {
    if (failed_ || size == 0) return;
    if (consumed_ > 0 && consumed_ == buffer_.size()) {
        buffer_.clear();
        consumed_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

FrameReader::Result FrameReader::next(Bytes& message) {
    if (failed_) return Result::Error;
    const std::size_t available = buffer_.size() - consumed_;
    if (available < 4) return Result::NeedMore;
    ByteReader r(buffer_.data() + consumed_, available);
    uint32_t length = 0;
    r.u32(length);
    if (length == 0 || length > kMaxMessageSize) {
        failed_ = true;
        buffer_.clear();
        consumed_ = 0;
        return Result::Error;
    }
    if (available - 4 < length) return Result::NeedMore;
    const uint8_t* start = buffer_.data() + consumed_ + 4;
    message.assign(start, start + length);
    consumed_ += 4 + length;
    if (consumed_ == buffer_.size()) {
        buffer_.clear();
        consumed_ = 0;
    } else if (consumed_ > 64 * 1024 && consumed_ * 2 > buffer_.size()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(consumed_));
        consumed_ = 0;
    }
    return Result::Frame;
}

// ---------------------------------------------------------------------- datagrams

namespace {

bool knownCommand(uint8_t type) { return type >= 1 && type <= 8; }

}  // namespace


bool isReliableCommand(CommandType type) {
    return type == CommandType::Connect || type == CommandType::VerifyConnect || type == CommandType::Reliable ||
           type == CommandType::Fragment;
}

DatagramResult parseDatagram(const uint8_t* data, std::size_t size, Datagram& datagram) {
    datagram.commands.clear();
    if (size < kDatagramHeaderSize || size > kMaxDatagramSize) return DatagramResult::Malformed;
    ByteReader r(data, size);
    uint8_t count = 0;
    r.u16(datagram.peerId);
    r.u8(datagram.flags);
    r.u8(count);
    r.u32(datagram.sentTime);
    if ((datagram.flags & ~kDatagramFlagCrc) != 0) return DatagramResult::Malformed;
    if (datagram.flags & kDatagramFlagCrc) {
        uint32_t crc = 0;
        const std::size_t crcAt = r.position();
        if (!r.u32(crc)) return DatagramResult::Malformed;
        Bytes copy(data, data + size);
        for (std::size_t i = 0; i < kCrcSize; ++i) copy[crcAt + i] = 0;
        if (foundation::crc32(copy.data(), copy.size()) != crc) return DatagramResult::CrcMismatch;
    }
    if (count == 0) return DatagramResult::Malformed;
    datagram.commands.reserve(count);
    for (uint8_t i = 0; i < count; ++i) {
        uint8_t type = 0, channel = 0;
        uint16_t reserved = 0;
        uint32_t length = 0;
        Command c;
        if (!r.u8(type) || !r.u8(channel) || !r.u16(reserved) || !r.u32(length) || !r.u32(c.sequence) ||
            !r.view(c.payload, length))
            return DatagramResult::Malformed;
        if (!knownCommand(type) || reserved != 0) return DatagramResult::Malformed;
        c.type = static_cast<CommandType>(type);
        c.channel = channel;
        c.payloadSize = length;
        datagram.commands.push_back(c);
    }
    if (!r.atEnd()) return DatagramResult::Malformed;
    return DatagramResult::Ok;
}

bool parseAck(const Command& command, AckPayload& ack) {
    ByteReader r(command.payload, command.payloadSize);
    return command.type == CommandType::Ack && r.u32(ack.sequence) && r.u32(ack.sentTime) && r.atEnd();
}

bool parseFragment(const Command& command, FragmentHeader& h, const uint8_t*& data, std::size_t& size) {
    ByteReader r(command.payload, command.payloadSize);
    if (command.type != CommandType::Fragment || !r.u32(h.startSequence) || !r.u32(h.fragmentCount) ||
        !r.u32(h.fragmentNumber) || !r.u32(h.totalLength) || !r.u32(h.offset))
        return false;
    data = r.current();
    size = r.remaining();
    return true;
}

DatagramBuilder::DatagramBuilder(uint16_t peerId, uint32_t sentTime, bool crc)
    : peerId_(peerId), sentTime_(sentTime), crc_(crc) {
    reset();
}

// The header is written with the first command (so a builder that is finished and not used
// again costs nothing), into room for a whole datagram.
void DatagramBuilder::reset() {
    data_.clear();
    count_ = 0;
}

// Most datagrams carry a command or two and a few acknowledgements: the first room asked for is
// small enough for the allocator's fast path of small blocks; a datagram that outgrows it is
// given a whole datagram's room at once (see add).
constexpr std::size_t kFirstDatagramRoom = 256;

void DatagramBuilder::writeHeader(std::size_t firstCommandSize) {
    data_.reserve(std::min(kMaxDatagramSize, std::max(kFirstDatagramRoom, kDatagramHeaderSize + kCrcSize +
                                                                              kCommandHeaderSize + firstCommandSize)));
    ByteWriter w(data_);
    w.u16(peerId_);
    w.u8(crc_ ? kDatagramFlagCrc : 0);
    w.u8(0);
    w.u32(sentTime_);
    if (crc_) w.u32(0);
}

std::size_t DatagramBuilder::room() const {
    if (count_ == 255) return 0;
    const std::size_t header = kDatagramHeaderSize + (crc_ ? kCrcSize : 0);
    const std::size_t used = std::max(data_.size(), header) + kCommandHeaderSize;
    return used >= kMaxDatagramSize ? 0 : kMaxDatagramSize - used;
}

bool DatagramBuilder::add(CommandType type, uint8_t channel, uint32_t sequence, const uint8_t* payload,
                          std::size_t size) {
    if (size > room()) return false;
    if (data_.empty()) writeHeader(size);
    if (data_.size() + kCommandHeaderSize + size > data_.capacity()) data_.reserve(kMaxDatagramSize);
    uint8_t head[kCommandHeaderSize] = {static_cast<uint8_t>(type), channel, 0, 0};
    for (int i = 0; i < 4; ++i) {
        head[4 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
        head[8 + i] = static_cast<uint8_t>(sequence >> (24 - 8 * i));
    }
    const std::size_t at = data_.size();
    data_.resize(at + kCommandHeaderSize + size);  // within the room reserved
    std::memcpy(data_.data() + at, head, kCommandHeaderSize);
    if (size) std::memcpy(data_.data() + at + kCommandHeaderSize, payload, size);
    ++count_;
    return true;
}

Bytes DatagramBuilder::finish() {
    if (data_.empty()) writeHeader(0);
    data_[3] = count_;
    if (crc_) ByteWriter(data_).patchU32(kDatagramHeaderSize, foundation::crc32(data_.data(), data_.size()));
    Bytes out;
    out.swap(data_);
    reset();
    return out;
}

}  // namespace realtime
