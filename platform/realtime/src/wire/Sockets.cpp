/*
 * Wraps the system's socket calls for the transport and adds a way to simulate a bad network. An
 * address text goes through splitHostPort() and resolve() to an Address, whose family openSocket()
 * can use, and DatagramBatch reads several datagrams in one system call. DatagramFaults is
 * separate: tests or callers queue up drops, duplicates and reorderings, and apply() decides what
 * becomes of a datagram. Its state is guarded by one mutex, with armed_ read outside it so that
 * the usual case takes no lock.
 */
#include "realtime/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cstring>

namespace realtime {
namespace net {

// The headers point into this object's own arrays, so a byte-wise copy would still refer to the
// original. Without senders msg_name stays null and the kernel reports no addresses.
DatagramBatch::DatagramBatch(bool withSenders) : withSenders_(withSenders) {
    for (int i = 0; i < kSize; ++i) {
        parts[i] = iovec{buffers[i], sizeof buffers[i]};
        headers[i] = mmsghdr{};
        if (withSenders_) headers[i].msg_hdr.msg_name = &senders[i];
        headers[i].msg_hdr.msg_iov = &parts[i];
        headers[i].msg_hdr.msg_iovlen = 1;
    }
}

// Returns the number of datagrams read, or -1 with errno set. The kernel overwrites the name
// length and the flags, so both are set again before each call.
int DatagramBatch::read(int fd, int flags) {
    for (int i = 0; i < kSize; ++i) {
        if (withSenders_) headers[i].msg_hdr.msg_namelen = sizeof senders[i];
        headers[i].msg_hdr.msg_flags = 0;
    }
    return ::recvmmsg(fd, headers, kSize, flags, nullptr);
}

// The port is stored in network byte order. Other address families give 0.
uint16_t Address::port() const {
    if (storage.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
    if (storage.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
    return 0;
}

std::string Address::text() const {
    char host[INET6_ADDRSTRLEN] = "";
    if (storage.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(port());
    }
    if (storage.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr, host, sizeof host);
        // The brackets separate the address's own colons from the one before the port, giving
        // "[::1]:80", a form splitHostPort() reads back.
        return "[" + std::string(host) + "]:" + std::to_string(port());
    }
    return "?";
}

// Accepts "host:port" and "[address]:port". port is written only on success, but host may have
// changed even when the result is false.
bool splitHostPort(const std::string& text, std::string& host, uint16_t& port) {
    std::string portText;
    if (!text.empty() && text[0] == '[') {
        auto close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
        // For "[::1]:80" the bracket closes at index 4, so the host is the 3 characters from index
        // 1 and the port starts at index 6.
        host = text.substr(1, close - 1);
        portText = text.substr(close + 2);
    } else {
        auto colon = text.rfind(':');
        // A second colon outside brackets is refused, since "::1:80" does not show where the
        // address ends.
        if (colon == std::string::npos || text.find(':') != colon) return false;
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    // Five digits give at most 99999, so the sum below cannot overflow before its range is
    // checked.
    if (host.empty() || portText.empty() || portText.size() > 5) return false;
    unsigned long value = 0;
    for (char c : portText) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

// Uses the first address found. The name lookup blocks until it is answered, so this does not
// belong on a thread that must not wait.
ResolveResult resolve(const std::string& text, int socketType, Address& out) {
    std::string host;
    uint16_t port = 0;
    if (!splitHostPort(text, host, port)) return ResolveResult::BadAddress;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socketType;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    addrinfo* result = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &result) != 0 || !result) {
        // AI_ADDRCONFIG hides loopback-only families on hosts without a configured address;
        // retry without it before giving up.
        hints.ai_flags = AI_NUMERICSERV;
        if (getaddrinfo(host.c_str(), service.c_str(), &hints, &result) != 0 || !result) return ResolveResult::NotFound;
    }
    // Copied out because ai_addr belongs to the list freed below.
    std::memcpy(&out.storage, result->ai_addr, result->ai_addrlen);
    out.length = static_cast<socklen_t>(result->ai_addrlen);
    freeaddrinfo(result);
    return ResolveResult::Ok;
}

int openSocket(int family, int socketType) {
    // Setting both flags at creation leaves no moment in which another thread's fork and exec
    // could inherit the descriptor.
    int fd = ::socket(family, socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (socketType == SOCK_STREAM) {
        int one = 1;
        // Turns off Nagle's algorithm, which could hold small writes back while earlier data is
        // unacknowledged.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

// Sets the caller's descriptor to -1, so closing twice is harmless and cannot hit a number that
// has been reused.
void closeSocket(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A linger time of zero makes close() on a TCP connection discard unsent data and send a reset
// instead of the normal shutdown.
void resetSocket(int& fd) {
    if (fd < 0) return;
    linger l{};
    l.l_onoff = 1;
    l.l_linger = 0;
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    closeSocket(fd);
}

// Counts add up: dropNext(2) followed by dropNext(1) drops three datagrams.
void DatagramFaults::dropNext(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    drop_ += count;
    rearm();
}
void DatagramFaults::duplicateNext(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    duplicate_ += count;
    rearm();
}
void DatagramFaults::reorderNext(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    reorder_ += count;
    rearm();
}
void DatagramFaults::setDropAll(bool drop) {
    std::lock_guard<std::mutex> lock(mutex_);
    dropAll_ = drop;
    rearm();
}
// A datagram for which the filter returns true is dropped. The filter runs with the mutex held, so
// it must not call back into this object.
void DatagramFaults::setFilter(Filter filter) {
    std::lock_guard<std::mutex> lock(mutex_);
    filter_ = std::move(filter);
    rearm();
}
// Datagrams held for reordering are discarded here, not delivered.
void DatagramFaults::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    drop_ = duplicate_ = reorder_ = 0;
    dropAll_ = false;
    filter_ = nullptr;
    held_.clear();
    dropped_ = duplicated_ = reordered_ = 0;
    rearm();
}
int DatagramFaults::dropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}
int DatagramFaults::duplicated() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return duplicated_;
}
int DatagramFaults::reordered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reordered_;
}

// Tries the faults in a fixed order: drop all or filter, counted drops, reordering, duplication. A
// datagram uses up at most one of them.
void DatagramFaults::apply(Bytes datagram, std::vector<Bytes>& out) {
    if (!armed_.load()) {
        out.push_back(std::move(datagram));
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Runs rearm() on each way out. Being declared after the lock, it is destroyed first, while
    // the mutex is still held.
    struct Rearm {
        DatagramFaults& faults;
        ~Rearm() { faults.rearm(); }
    } rearmAfter{*this};
    if (dropAll_ || (filter_ && filter_(datagram.data(), datagram.size()))) {
        ++dropped_;
        return;
    }
    if (drop_ > 0) {
        --drop_;
        ++dropped_;
        return;
    }
    if (reorder_ > 0) {
        --reorder_;
        ++reordered_;
        // Held until a later datagram gets through: after reorderNext(2), A, B and C come out as
        // C, A, B.
        held_.push_back(std::move(datagram));
        return;
    }
    if (duplicate_ > 0) {
        --duplicate_;
        ++duplicated_;
        out.push_back(datagram);
    }
    out.push_back(std::move(datagram));
    for (auto& held : held_) out.push_back(std::move(held));
    held_.clear();
}

}  // namespace net
}  // namespace realtime
