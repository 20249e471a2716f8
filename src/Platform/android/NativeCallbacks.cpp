#include "Platform/android/NativeCallbacks.h"

#include <random>

NativeCallbacks& NativeCallbacks::instance() {
    static NativeCallbacks* table = new NativeCallbacks();  // answers may come until the very end
    return *table;
}

size_t NativeCallbacks::pending() {
    NativeCallbacks& table = instance();
    std::lock_guard<std::mutex> lock(table.mutex_);
    return table.entries_.size();
}

jlong NativeCallbacks::insert(std::type_index kind, std::shared_ptr<void> record, jlong* check) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (next_ == 0) {
        // Ids start at a different place every run, above 2^32, so a value kept from an earlier
        // run, or one that is really an address or a small count, does not match by chance.
        std::random_device device;
        next_ = (static_cast<jlong>(device() & 0x3FFFFFFF) + 1) << 32;
        checkState_ = (static_cast<uint64_t>(device()) << 32) | device();
    }
    jlong id = ++next_;
    jlong checkValue = 0;
    if (check) {
        // splitmix64: a value per request that differs from the id and from its neighbours.
        uint64_t z = (checkState_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        checkValue = static_cast<jlong>((z ^ (z >> 31)) | 1);
        *check = checkValue;
    }
    entries_.emplace(id, Entry{kind, std::move(record), checkValue});
    return id;
}

std::shared_ptr<void> NativeCallbacks::remove(jlong id, std::type_index kind, jlong check) {
    if (id == 0) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.kind != kind || it->second.check != check) return nullptr;
    std::shared_ptr<void> record = std::move(it->second.record);
    entries_.erase(it);
    return record;
}
