#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "servers/Form.h"

namespace servers {

// One request or operation as a server received it.
struct Recorded {
    int64_t time = 0;         // engine clock, monotonic microseconds
    uint64_t connection = 0;  // the peer's port for TCP; the server's connection number otherwise
    std::string method;       // "GET", "POST", or an operation code
    std::string path;         // the path without the query, or the operation's parameters
    Fields query;             // decoded query pairs
    Fields form;              // decoded form fields of the body
    Fields cookies;           // cookies the request carried
    std::string body;         // the raw body
    std::string userAgent;    // the "User-Agent" header; empty without one (and for operations)
    bool encrypted = false;   // TLS, or an encrypted operation

    const std::string* formField(const std::string& name) const { return findField(form, name); }
    const std::string* queryValue(const std::string& name) const { return findField(query, name); }
    const std::string* cookie(const std::string& name) const { return findField(cookies, name); }
};

// What a server received, in arrival order; tests read it. Thread-safe. Only the latest
// `capacity` entries, and of them only as many as fit in `byteBudget` bytes of text, are kept,
// so a long run (or a peer sending large requests) does not grow it without end.
class RequestLog {
public:
    explicit RequestLog(size_t capacity = 10000, size_t byteBudget = 32 * 1024 * 1024)
        : capacity_(capacity), byteBudget_(byteBudget) {}

    void add(Recorded entry);
    std::vector<Recorded> recorded() const;
    // The entries whose path equals the given one.
    std::vector<Recorded> recordedFor(const std::string& path) const;
    void clear();
    // The entries so far, leaving the log empty.
    std::vector<Recorded> take();

    // The bytes of text the kept entries hold.
    size_t bytes() const;

private:
    size_t capacity_;
    size_t byteBudget_;
    mutable std::mutex mutex_;
    std::deque<Recorded> entries_;
    size_t bytes_ = 0;
};

}  // namespace servers
