/*
 * Holds faults armed for named targets and hands them out when a target is hit, with one mutex
 * guarding the whole map.
 */
#include "servers/FaultRegistry.h"

namespace servers {

void FaultRegistry::arm(const std::string& target, const Fault& fault, int times) {
    // Zero is refused because fire() decrements before it tests, so a count starting at zero would
    // step past the end.
    if (times == 0 || times < kPersistent) return;
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[target].push_back(Entry{fault, times});
}

std::vector<Fault> FaultRegistry::fire(const std::string& target) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Fault> fired;
    auto it = entries_.find(target);
    if (it == entries_.end()) return fired;
    auto& list = it->second;
    // One call returns every fault armed for the target, in arming order, and uses up one count of
    // each. With counts 1 and 2, the first call returns both and the second only the latter.
    for (auto entry = list.begin(); entry != list.end();) {
        fired.push_back(entry->fault);
        if (entry->remaining != kPersistent && --entry->remaining == 0) {
            entry = list.erase(entry);
        } else {
            ++entry;
        }
    }
    // armed() looks only for the key, so an emptied list must not stay behind.
    if (list.empty()) entries_.erase(it);
    return fired;
}

bool FaultRegistry::armed(const std::string& target) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.count(target) > 0;
}

void FaultRegistry::clear(const std::string& target) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(target);
}

void FaultRegistry::clearAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

}  // namespace servers
