#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace servers {

// One armed fault. What kind means and which of the values it reads is up to the server that
// arms it (the backend's faults are routes' misbehaviours, the realtime server's operations').
struct Fault {
    std::string kind;
    int64_t number = 0;
    std::string text;
    bool flag = false;
};

// Faults armed per target (a route path, an operation), each for a number of firings or for good.
// Thread-safe: tests arm on their thread while the server fires on its own.
class FaultRegistry {
public:
    static constexpr int kPersistent = -1;

    // Arms a fault for the next `times` requests to the target (kPersistent: until cleared).
    void arm(const std::string& target, const Fault& fault, int times = 1);
    // The faults armed for the target, in arming order; each one-shot firing is used up.
    std::vector<Fault> fire(const std::string& target);
    bool armed(const std::string& target) const;
    void clear(const std::string& target);
    void clearAll();

private:
    struct Entry {
        Fault fault;
        int remaining;
    };

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Entry>> entries_;
};

}  // namespace servers
