#pragma once

#include <sys/socket.h>
#include <sys/uio.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "realtime/Bytes.h"

namespace realtime {
namespace net {

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;

    int family() const { return storage.ss_family; }
    uint16_t port() const;
    std::string text() const;  // "1.2.3.4:5" or "[::1]:5"
    // The raw socket address, for use as a map key.
    std::string key() const { return std::string(reinterpret_cast<const char*>(&storage), length); }
    const sockaddr* sockaddrPtr() const { return reinterpret_cast<const sockaddr*>(&storage); }
    // The same raw address (what key() compares), without making a key.
    bool sameAs(const Address& other) const {
        return length == other.length && std::memcmp(&storage, &other.storage, length) == 0;
    }
    // Takes `size` bytes of an address the system wrote; the rest of the storage is cleared.
    // False (and nothing taken) for a size the storage cannot hold.
    bool assign(const sockaddr_storage& raw, socklen_t size) {
        if (size > sizeof storage) return false;
        storage = sockaddr_storage{};
        std::memcpy(&storage, &raw, size);
        length = size;
        return true;
    }
};

// "host:port" or "[ipv6]:port"; false unless the host is non-empty and the port is 1..65535.
bool splitHostPort(const std::string& text, std::string& host, uint16_t& port);

enum class ResolveResult { Ok, BadAddress, NotFound };
// Resolves "host:port" (a name through getaddrinfo). socketType is SOCK_STREAM or SOCK_DGRAM.
ResolveResult resolve(const std::string& text, int socketType, Address& out);

// A non-blocking, close-on-exec socket; -1 on failure.
int openSocket(int family, int socketType);
void closeSocket(int& fd);
// Closes a TCP socket with a reset instead of an orderly shutdown.
void resetSocket(int& fd);

// Room for the datagrams of one recvmmsg, set up once (a read writes only each datagram's length,
// flags and, when senders are kept, its sender's address).
struct DatagramBatch {
    static constexpr int kSize = 8;  // datagrams taken per system call
    uint8_t buffers[kSize][2048];
    sockaddr_storage senders[kSize];
    iovec parts[kSize];
    mmsghdr headers[kSize];

    // `withSenders`: each datagram's sender is kept in senders[i] (its length in the header).
    explicit DatagramBatch(bool withSenders);
    DatagramBatch(const DatagramBatch&) = delete;
    DatagramBatch& operator=(const DatagramBatch&) = delete;

    // recvmmsg into the batch: the count taken, or -1 with errno.
    int read(int fd, int flags);

private:
    bool withSenders_;
};

// Faults for outgoing datagrams, for tests of loss, duplication and reordering. Thread-safe.
class DatagramFaults {
public:
    // A custom rule: return true to drop the datagram.
    using Filter = std::function<bool(const uint8_t* data, std::size_t size)>;

    void dropNext(int count);
    void duplicateNext(int count);
    // Holds each of the next `count` datagrams back and sends it after the datagram that follows.
    void reorderNext(int count);
    void setDropAll(bool drop);
    void setFilter(Filter filter);
    void reset();

    int dropped() const;
    int duplicated() const;
    int reordered() const;

    // Turns one datagram about to be sent into what actually goes out (nothing, one, several).
    void apply(Bytes datagram, std::vector<Bytes>& out);

private:
    // Whether any fault is set or a datagram is held (kept up to date under the mutex): with
    // none, apply() passes the datagram on without taking the lock.
    void rearm() { armed_.store(dropAll_ || filter_ || drop_ > 0 || duplicate_ > 0 || reorder_ > 0 || !held_.empty()); }

    std::atomic<bool> armed_{false};
    mutable std::mutex mutex_;
    int drop_ = 0;
    int duplicate_ = 0;
    int reorder_ = 0;
    bool dropAll_ = false;
    Filter filter_;
    std::vector<Bytes> held_;
    int dropped_ = 0;
    int duplicated_ = 0;
    int reordered_ = 0;
};

}  // namespace net
}  // namespace realtime
