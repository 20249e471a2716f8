/*
 * Keeps the latest requests in arrival order, bounded by both a count and a byte budget, with
 * mutex_ guarding the entries and their running total. Readers get copies, while take moves the
 * entries out and leaves the log empty.
 */
#include "servers/RequestLog.h"

namespace servers {

namespace {

size_t sizeOf(const Fields& fields) {
    size_t n = 0;
    for (const auto& field : fields) n += field.first.size() + field.second.size();
    return n;
}

size_t sizeOf(const Recorded& entry) {
    return sizeof(Recorded) + entry.method.size() + entry.path.size() + entry.body.size() + sizeOf(entry.query) +
           sizeOf(entry.form) + sizeOf(entry.cookies);
}

}  // namespace

void RequestLog::add(Recorded entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Measured before the move empties the strings; eviction later subtracts the same sum, which
    // keeps bytes_ exact.
    bytes_ += sizeOf(entry);
    entries_.push_back(std::move(entry));
    // Drops the oldest until both limits hold. With a budget of 1000, an entry of 1200 pushes out
    // everything, itself included, and the total returns to 0.
    while (!entries_.empty() && (entries_.size() > capacity_ || bytes_ > byteBudget_)) {
        bytes_ -= sizeOf(entries_.front());
        entries_.pop_front();
    }
}

size_t RequestLog::bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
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
    std::vector<Recorded> taken(std::make_move_iterator(entries_.begin()), std::make_move_iterator(entries_.end()));
    entries_.clear();
    bytes_ = 0;
    return taken;
}

void RequestLog::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    bytes_ = 0;
}

}  // namespace servers
