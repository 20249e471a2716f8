#include "servers/RequestLog.h"

namespace servers {

void RequestLog::add(Recorded entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(entry));
    while (entries_.size() > capacity_) entries_.pop_front();
}

std::vector<Recorded> RequestLog::recorded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<Recorded>(entries_.begin(), entries_.end());
}

std::vector<Recorded> RequestLog::recordedFor(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Recorded> matching;
    for (const auto& entry : entries_) {
        if (entry.path == path) matching.push_back(entry);
    }
    return matching;
}

std::vector<Recorded> RequestLog::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Recorded> taken(std::make_move_iterator(entries_.begin()),
                                std::make_move_iterator(entries_.end()));
    entries_.clear();
    return taken;
}

void RequestLog::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

}  // namespace servers
