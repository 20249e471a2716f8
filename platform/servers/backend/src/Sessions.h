#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace servers::backend {

// Login cookies: a 128-bit random id per login, bound to a player, forgotten after a stretch of
// idleness measured on the engine clock. In memory only; a restarted server knows none, and the
// client logs in again.
class Sessions {
public:
    explicit Sessions(int64_t idleSeconds) : idleMicros_(idleSeconds * 1000000) {}

    std::string start(uint64_t playerId);
    // The player of a known, unexpired cookie (its idle time starts again); 0 otherwise.
    uint64_t find(const std::string& sid);
    void expireAll();
    void purgeExpired();
    size_t size() const;

private:
    struct Entry {
        uint64_t playerId;
        int64_t lastUse;
    };

    int64_t idleMicros_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace servers::backend
