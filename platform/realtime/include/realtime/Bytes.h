#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace realtime {

using Bytes = std::vector<uint8_t>;

// Appends big-endian integers and raw bytes.
class ByteWriter {
public:
    explicit ByteWriter(Bytes& out) : out_(out) {}

    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) {
        const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        append(b, 2);
    }
    void u32(uint32_t v) {
        const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        append(b, 4);
    }
    void u64(uint64_t v) {
        uint8_t b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
        append(b, 8);
    }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    void bytes(const uint8_t* data, std::size_t n) {
        if (n) append(data, n);
    }
    void bytes(const Bytes& data) { bytes(data.data(), data.size()); }
    void text(const std::string& s) { bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
    // Overwrites 4 bytes at an earlier position.
    void patchU32(std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out_[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
    std::size_t size() const { return out_.size(); }

private:
    // A resize and a copy: the vector's range insert is a general (and much longer) path for
    // what is always an append here. The few bytes of a number go one by one while they fit,
    // which stays inline (a resize is a call that also zeroes what it adds).
    void append(const uint8_t* data, std::size_t n) {
        if (n <= 8 && out_.capacity() - out_.size() >= n) {
            for (std::size_t i = 0; i < n; ++i) out_.push_back(data[i]);
            return;
        }
        const std::size_t at = out_.size();
        out_.resize(at + n);
        std::memcpy(out_.data() + at, data, n);
    }

    Bytes& out_;
};

// Reads big-endian integers with bounds checks. A read past the end fails, returns false and
// leaves the reader failed; nothing is ever read outside [data, data + size).
class ByteReader {
public:
    ByteReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const Bytes& data) : ByteReader(data.data(), data.size()) {}

    bool u8(uint8_t& v) {
        if (!need(1)) return false;
        v = data_[pos_++];
        return true;
    }
    bool u16(uint16_t& v) {
        if (!need(2)) return false;
        v = static_cast<uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
        pos_ += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        if (!need(4)) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | data_[pos_++];
        return true;
    }
    bool u64(uint64_t& v) {
        if (!need(8)) return false;
        v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | data_[pos_++];
        return true;
    }
    bool i16(int16_t& v) {
        uint16_t u;
        if (!u16(u)) return false;
        v = static_cast<int16_t>(u);
        return true;
    }
    bool i32(int32_t& v) {
        uint32_t u;
        if (!u32(u)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool i64(int64_t& v) {
        uint64_t u;
        if (!u64(u)) return false;
        v = static_cast<int64_t>(u);
        return true;
    }
    bool bytes(uint8_t* out, std::size_t n) {
        if (!need(n)) return false;
        if (n) std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    // A view of the next n bytes.
    bool view(const uint8_t*& out, std::size_t n) {
        if (!need(n)) return false;
        out = data_ + pos_;
        pos_ += n;
        return true;
    }
    bool skip(std::size_t n) {
        if (!need(n)) return false;
        pos_ += n;
        return true;
    }

    std::size_t remaining() const { return failed_ ? 0 : size_ - pos_; }
    std::size_t position() const { return pos_; }
    const uint8_t* current() const { return data_ + pos_; }
    bool atEnd() const { return !failed_ && pos_ == size_; }
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }

private:
    bool need(std::size_t n) {
        if (failed_ || n > size_ - pos_) {
            failed_ = true;
            return false;
        }
        return true;
    }

    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace realtime
