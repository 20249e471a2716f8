/*
 * Keeps the login sessions in a map guarded by one mutex, since requests may arrive on several
 * threads. Each successful lookup renews a session; idle ones go when looked up or purged.
 */
#include "Sessions.h"

#include "engine/Clock.h"
#include "servers/Crypto.h"

namespace servers::backend {

std::string Sessions::start(uint64_t playerId) {
    int64_t now = engine::Clock::get()->monotonicMicros();
    std::string sid = randomHex(16);
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[sid] = Entry{playerId, now};
    return sid;
}

uint64_t Sessions::find(const std::string& sid) {
    int64_t now = engine::Clock::get()->monotonicMicros();
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(sid);
    if (it == entries_.end()) return 0;
    // The limit itself counts as expired: with 60 seconds allowed, a lookup exactly 60 seconds
    // after the last use returns 0.
    if (now - it->second.lastUse >= idleMicros_) {
        entries_.erase(it);
        return 0;
    }
    it->second.lastUse = now;
    return it->second.playerId;
}

void Sessions::expireAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

void Sessions::purgeExpired() {
    int64_t now = engine::Clock::get()->monotonicMicros();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        // erase() returns the next entry, which keeps the loop valid after a removal.
        it = now - it->second.lastUse >= idleMicros_ ? entries_.erase(it) : std::next(it);
    }
}

size_t Sessions::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

}  // namespace servers::backend
