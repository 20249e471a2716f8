/*
 * Turns messages into bytes and back in two independent halves, with no I/O of its own. The stream
 * half puts a 32-bit length before a message, and the reader cuts frames out again however the
 * stream was split: feed() adds to a buffer that next() drains. The datagram half packs several
 * commands behind one header with an optional CRC. Its parser yields commands whose payloads point
 * into the caller's input, so that input must outlive them.
 */
#include "realtime/Framing.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/Crc32.h"

namespace realtime {

// Appends to what out already holds, so several frames can share one buffer. The message must not
// be empty or larger than kMaxMessageSize, because FrameReader::next() treats such a length as an
// error.
void appendFrame(Bytes& out, const Bytes& message) {
    ByteWriter w(out);
    w.u32(static_cast<uint32_t>(message.size()));
    w.bytes(message);
}

void FrameReader::feed(const uint8_t* data, std::size_t size) {
    // After a failure the position of the next frame is unknown, so further input is dropped.
    if (failed_ || size == 0) return;
    if (consumed_ > 0 && consumed_ == buffer_.size()) {
        buffer_.clear();
        consumed_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

// Takes out one frame per call, so callers repeat it until NeedMore. consumed_ marks the first
// unread byte: with 10 bytes buffered and a length of 3, the frame uses 7 and the other 3 wait for
// more input. message is written only when the result is Frame.
FrameReader::Result FrameReader::next(Bytes& message) {
    if (failed_) return Result::Error;
    const std::size_t available = buffer_.size() - consumed_;
    if (available < 4) return Result::NeedMore;
    ByteReader r(buffer_.data() + consumed_, available);
    uint32_t length = 0;
    r.u32(length);
    // Checked before waiting for the body, so a bad length cannot make the buffer grow toward it.
    // The failure is permanent for this reader.
    if (length == 0 || length > kMaxMessageSize) {
        failed_ = true;
        buffer_.clear();
        consumed_ = 0;
        return Result::Error;
    }
    // Nothing has been consumed yet, so the length is read again on the next call.
    if (available - 4 < length) return Result::NeedMore;
    const uint8_t* start = buffer_.data() + consumed_ + 4;
    message.assign(start, start + length);
    consumed_ += 4 + length;
    if (consumed_ == buffer_.size()) {
        buffer_.clear();
        consumed_ = 0;
    } else if (consumed_ > 64 * 1024 && consumed_ * 2 > buffer_.size()) {
        // Moves the unread tail forward only when it is smaller than the part being dropped, which
        // keeps the copying cheap. With 70000 of 100000 bytes consumed, 30000 are moved.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(consumed_));
        consumed_ = 0;
    }
    return Result::Frame;
}

// ---------------------------------------------------------------------- datagrams

namespace {

// parseDatagram() casts to CommandType on the strength of this range, so a new command value must
// widen it.
bool knownCommand(uint8_t type) { return type >= 1 && type <= 8; }

// Big-endian u32 in place; the callers have checked the bounds.
uint32_t getU32(const uint8_t* at) {
    // The bytes are widened first, since a plain uint8_t would be promoted to signed int and a
    // shift by 24 could overflow it.
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

void putU32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}

}  // namespace

bool isReliableCommand(CommandType type) {
    return type == CommandType::Connect || type == CommandType::VerifyConnect || type == CommandType::Reliable ||
           type == CommandType::Fragment;
}

// Reads the peer id, flags, command count and sent time, then walks the commands. On a failure
// datagram may be partly filled, so only an Ok result may be used.
DatagramResult parseDatagram(const uint8_t* data, std::size_t size, Datagram& datagram) {
    datagram.commands.clear();
    if (size < kDatagramHeaderSize || size > kMaxDatagramSize) return DatagramResult::Malformed;
    datagram.peerId = static_cast<uint16_t>((data[0] << 8) | data[1]);
    datagram.flags = data[2];
    const uint8_t count = data[3];
    datagram.sentTime = getU32(data + 4);
    std::size_t at = kDatagramHeaderSize;
    if ((datagram.flags & ~kDatagramFlagCrc) != 0) return DatagramResult::Malformed;
    if (datagram.flags & kDatagramFlagCrc) {
        if (size - at < kCrcSize) return DatagramResult::Malformed;
        const uint32_t crc = getU32(data + at);
        // The size check at the top guarantees that the datagram fits this array.
        uint8_t copy[kMaxDatagramSize];  // the CRC is of the datagram with its own field zero
        std::memcpy(copy, data, size);
        std::memset(copy + at, 0, kCrcSize);
        if (foundation::crc32(copy, size) != crc) return DatagramResult::CrcMismatch;
        at += kCrcSize;
    }
    if (count == 0) return DatagramResult::Malformed;
    datagram.commands.reserve(count);
    for (uint8_t i = 0; i < count; ++i) {
        if (size - at < kCommandHeaderSize) return DatagramResult::Malformed;
        const uint8_t* head = data + at;
        const uint32_t length = getU32(head + 4);
        at += kCommandHeaderSize;
        // Compared with what is left rather than added to at, so a huge length cannot wrap around.
        if (length > size - at) return DatagramResult::Malformed;
        if (!knownCommand(head[0]) || head[2] != 0 || head[3] != 0) return DatagramResult::Malformed;
        Command c;
        c.type = static_cast<CommandType>(head[0]);
        c.channel = head[1];
        c.sequence = getU32(head + 8);
        c.payload = data + at;
        c.payloadSize = length;
        at += length;
        datagram.commands.push_back(c);
    }
    // Bytes left over after the last command make the whole datagram malformed.
    if (at != size) return DatagramResult::Malformed;
    return DatagramResult::Ok;
}

bool parseAck(const Command& command, AckPayload& ack) {
    if (command.type != CommandType::Ack || command.payloadSize != 8) return false;
    ack.sequence = getU32(command.payload);
    ack.sentTime = getU32(command.payload + 4);
    return true;
}

// Reads five 32-bit fields and leaves data pointing at the rest of the payload: 120 bytes hold 100
// bytes of fragment data.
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
    : peerId_(peerId), sentTime_(sentTime), crc_(crc) {}

// The header is written with the first command, so a builder that is finished and not used
// again costs nothing.
void DatagramBuilder::writeHeader() {
    data_[0] = static_cast<uint8_t>(peerId_ >> 8);
    data_[1] = static_cast<uint8_t>(peerId_);
    data_[2] = crc_ ? kDatagramFlagCrc : 0;
    data_[3] = 0;
    putU32(data_ + 4, sentTime_);
    size_ = kDatagramHeaderSize;
    if (crc_) {
        // The field stays zero until finish() has computed the CRC, matching the zeroed copy in
        // parseDatagram().
        putU32(data_ + size_, 0);
        size_ += kCrcSize;
    }
}

std::size_t DatagramBuilder::room() const {
    if (count_ == 255) return 0;
    const std::size_t header = kDatagramHeaderSize + (crc_ ? kCrcSize : 0);
    // size_ is 0 before the first command, yet that command brings the header with it, so the
    // header is counted already.
    const std::size_t used = std::max(size_, header) + kCommandHeaderSize;
    return used >= kMaxDatagramSize ? 0 : kMaxDatagramSize - used;
}

bool DatagramBuilder::add(CommandType type, uint8_t channel, uint32_t sequence, const uint8_t* payload,
                          std::size_t size) {
    // A refused command leaves the builder as it was, so the caller can finish this datagram and
    // add the command to the next.
    if (size > room()) return false;
    if (size_ == 0) writeHeader();
    uint8_t* at = data_ + size_;
    at[0] = static_cast<uint8_t>(type);
    at[1] = channel;
    at[2] = 0;
    at[3] = 0;
    putU32(at + 4, static_cast<uint32_t>(size));
    putU32(at + 8, sequence);
    if (size) std::memcpy(at + kCommandHeaderSize, payload, size);
    size_ += kCommandHeaderSize + size;
    ++count_;
    return true;
}

Bytes DatagramBuilder::finish() {
    Bytes out;
    finish(out);
    return out;
}

// Fills in the count first, because the CRC covers it. The builder can then be used again with the
// same peer id and time. Without a command the result has a count of 0, which parseDatagram()
// rejects.
void DatagramBuilder::finish(Bytes& out) {
    if (size_ == 0) writeHeader();
    data_[3] = count_;
    if (crc_) putU32(data_ + kDatagramHeaderSize, foundation::crc32(data_, size_));
    out.assign(data_, data_ + size_);
    size_ = 0;
    count_ = 0;
}

}  // namespace realtime
