#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The test made before every realtime connection attempt: can the web backend's host name be
// resolved? Each attempt runs one detached thread that does one blocking lookup and stores its
// answer; the main thread polls result(). Attempts are numbered, and an answer is stored only
// while its attempt is still the current one, so a lookup that hangs past its attempt can never
// speak for a later one.
class ConnectivityCheck {
public:
    enum Result { kNone = 0, kResolved = 1, kUnresolved = 2 };
    // True when the name resolves. Called on the check's own thread.
    using Resolver = std::function<bool(const std::string& host)>;

    ConnectivityCheck();
    ~ConnectivityCheck();
    ConnectivityCheck(const ConnectivityCheck&) = delete;
    ConnectivityCheck& operator=(const ConnectivityCheck&) = delete;

    // Begins a new attempt for this host (the result goes back to kNone). False when the thread
    // could not be started; the attempt is then over.
    bool start(const std::string& host);
    // The answer of the current attempt, kNone until it is in.
    int result() const;
    // Sets the current attempt's result back to kNone (its answer has been taken).
    void reset();
    // Ends the current attempt; an answer still on its way is dropped.
    void abandon();
    // Threads started so far by this check.
    int threadsStarted() const { return threadsStarted_.load(); }
    // Threads that have finished their lookup (and stored or dropped its answer).
    int threadsFinished() const { return finished_->load(); }

    // The resolver of every check; an empty one restores the system resolver. For tests.
    static void setResolver(Resolver resolver);
    // The host name of a "host", "host:port", "[v6]:port" or "scheme://host/..." text.
    static std::string hostPart(const std::string& webHost);
    // getaddrinfo: true when it returns at least one address.
    static bool systemResolve(const std::string& host);

private:
    // The attempt number and its result packed into one word (attempt << 2 | result), so that a
    // thread stores its answer with one compare-exchange against its own attempt.
    std::shared_ptr<std::atomic<uint64_t>> state_;
    std::atomic<int> threadsStarted_{0};
    std::shared_ptr<std::atomic<int>> finished_;
};
