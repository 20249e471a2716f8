#include "engine/Singleton.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {

struct Entry {
    const void* key;
    std::string name;
    std::function<void()> teardown;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;
    std::atomic<unsigned> generation{0};
    std::atomic<bool> shuttingDown{false};
};

// Built on first use and never destroyed, so teardowns registered from static initialisers or
// run at exit find it.
Registry& registry() {
    static Registry* instance = new Registry();
    return *instance;
}

}  // namespace

std::recursive_mutex& Lifecycle::creationLock() {
    static std::recursive_mutex* lock = new std::recursive_mutex();
    return *lock;
}

void Lifecycle::atShutdown(const std::string& name, std::function<void()> teardown) {
    atShutdown(nullptr, name, std::move(teardown));
}

void Lifecycle::atShutdown(const void* key, const std::string& name, std::function<void()> teardown) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.entries.push_back(Entry{key, name, std::move(teardown)});
}

void Lifecycle::forget(const void* key) {
    if (!key) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.entries.erase(std::remove_if(r.entries.begin(), r.entries.end(), [key](const Entry& e) { return e.key == key; }),
                    r.entries.end());
}

std::vector<std::string> Lifecycle::live() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::string> names;
    for (const Entry& e : r.entries) names.push_back(e.name);
    return names;
}

unsigned Lifecycle::generation() { return registry().generation.load(); }

bool Lifecycle::shuttingDown() { return registry().shuttingDown.load(); }

void Lifecycle::shutdown() {
    Registry& r = registry();
    r.shuttingDown = true;
    // Last created first. Something a teardown creates (a destructor asking for another
    // singleton) is the newest entry and goes next. Bounded, so two instances that keep
    // re-creating each other cannot hang the stop path.
    for (int budget = 100000; budget > 0; --budget) {
        Entry last;
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            if (r.entries.empty()) break;
            last = std::move(r.entries.back());
            r.entries.pop_back();
        }
        if (last.teardown) last.teardown();
    }
    r.generation.fetch_add(1);
    r.shuttingDown = false;
}

}  // namespace engine
