#include "servers/RequestLog.h"

namespace servers {

void RequestLog::add(Recorded entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(entry));
}

std::vector<Recorded> RequestLog::recorded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

std::vector<Recorded> RequestLog::recordedFor(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Recorded> matching;
    for (const auto& entry : entries_) {
        if (entry.path == path) matching.push_back(entry);
    }
    return matching;
}

void RequestLog::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

}  // namespace servers
