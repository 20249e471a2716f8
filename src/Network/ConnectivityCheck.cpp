/*
 * Looks up a host name on a detached thread and passes the answer back through one atomic word
 * shared with that thread. start() gives the attempt a number and launches the thread, result()
 * reads the low two bits, and abandon() moves to the next number so that a late answer no longer
 * matches. The thread holds its own references to the shared word and counter, so it may outlive
 * the check.
 */
#include "Network/ConnectivityCheck.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <mutex>
#include <system_error>
#include <thread>

namespace {

std::mutex& resolverMutex() {
    static std::mutex mutex;
    return mutex;
}

ConnectivityCheck::Resolver& resolverSlot() {
    static ConnectivityCheck::Resolver resolver;
    return resolver;
}

ConnectivityCheck::Resolver currentResolver() {
    std::lock_guard<std::mutex> lock(resolverMutex());
    if (resolverSlot()) return resolverSlot();
    return &ConnectivityCheck::systemResolve;
}

// Attempt 3 with kResolved gives 3 << 2 | 1 = 13, from which result() takes 13 & 3 = 1.
constexpr uint64_t pack(uint64_t attempt, int result) { return (attempt << 2) | static_cast<uint64_t>(result); }

}  // namespace

ConnectivityCheck::ConnectivityCheck()
    : state_(std::make_shared<std::atomic<uint64_t>>(0)), finished_(std::make_shared<std::atomic<int>>(0)) {}

ConnectivityCheck::~ConnectivityCheck() { abandon(); }

bool ConnectivityCheck::start(const std::string& host) {
    const uint64_t attempt = (state_->load() >> 2) + 1;
    state_->store(pack(attempt, kNone));
    std::shared_ptr<std::atomic<uint64_t>> state = state_;
    std::shared_ptr<std::atomic<int>> finished = finished_;
    Resolver resolver = currentResolver();
    try {
        std::thread([state, finished, resolver, host, attempt] {
            const int answer = resolver(host) ? kResolved : kUnresolved;
            uint64_t expected = pack(attempt, kNone);
            // Does nothing when start() or abandon() has changed the number meanwhile, because
            // expected then no longer equals the stored word.
            state->compare_exchange_strong(expected, pack(attempt, answer));
            ++*finished;
        }).detach();
    } catch (const std::system_error&) {
        abandon();
        return false;
    }
    ++threadsStarted_;
    return true;
}

int ConnectivityCheck::result() const { return static_cast<int>(state_->load() & 3u); }

// The number stays, so an answer that arrives after this call is still stored.
void ConnectivityCheck::reset() { state_->store(pack(state_->load() >> 2, kNone)); }

void ConnectivityCheck::abandon() { state_->store(pack((state_->load() >> 2) + 1, kNone)); }

void ConnectivityCheck::setResolver(Resolver resolver) {
    std::lock_guard<std::mutex> lock(resolverMutex());
    resolverSlot() = std::move(resolver);
}

std::string ConnectivityCheck::hostPart(const std::string& webHost) {
    std::string host = webHost;
    const std::size_t scheme = host.find("://");
    if (scheme != std::string::npos) host = host.substr(scheme + 3);
    const std::size_t slash = host.find('/');
    if (slash != std::string::npos) host = host.substr(0, slash);
    if (!host.empty() && host[0] == '[') {
        const std::size_t close = host.find(']');
        return close == std::string::npos ? host.substr(1) : host.substr(1, close - 1);
    }
    const std::size_t colon = host.find(':');
    // Cuts a port only at a lone colon: "example.com:80" becomes "example.com", while "::1" has
    // several colons and stays whole.
    if (colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) host = host.substr(0, colon);
    return host;
}

bool ConnectivityCheck::systemResolve(const std::string& host) {
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    const bool resolved = rc == 0 && found != nullptr;
    if (found) freeaddrinfo(found);
    return resolved;
}
