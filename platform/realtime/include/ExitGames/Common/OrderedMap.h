#pragma once

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ExitGames {
namespace Common {
namespace detail {

// Entries in insertion order with a hash index once the map grows. Lookups never modify the
// map, so a map shared read-only between threads is safe. Re-putting a key replaces its value in
// place.
template <class K, class V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    int find(const K& key) const {
        if (index_.empty()) {
            for (std::size_t i = 0; i < entries_.size(); ++i)
                if (entries_[i].first == key) return static_cast<int>(i);
            return -1;
        }
        auto range = index_.equal_range(std::hash<K>()(key));
        for (auto it = range.first; it != range.second; ++it)
            if (entries_[it->second].first == key) return static_cast<int>(it->second);
        return -1;
    }

    const V* get(const K& key) const {
        int i = find(key);
        return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].second;
    }

    void put(K key, V value) {
        int i = find(key);
        if (i >= 0) {
            entries_[static_cast<std::size_t>(i)].second = std::move(value);
            return;
        }
        std::size_t hash = std::hash<K>()(key);
        entries_.emplace_back(std::move(key), std::move(value));
        if (!index_.empty())
            index_.emplace(hash, entries_.size() - 1);
        else if (entries_.size() > kIndexThreshold)
            rebuildIndex();
    }

    bool remove(const K& key) {
        int i = find(key);
        if (i < 0) return false;
        entries_.erase(entries_.begin() + i);
        index_.clear();
        if (entries_.size() > kIndexThreshold) rebuildIndex();
        return true;
    }

    void clear() {
        entries_.clear();
        index_.clear();
    }

    std::size_t size() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }

    // Same keys with equal values, in any order.
    bool sameContent(const OrderedMap& other) const {
        if (size() != other.size()) return false;
        for (const auto& e : entries_) {
            const V* v = other.get(e.first);
            if (!v || !(*v == e.second)) return false;
        }
        return true;
    }

private:
    static constexpr std::size_t kIndexThreshold = 12;

    void rebuildIndex() {
        index_.clear();
        index_.reserve(entries_.size() * 2);
        for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(std::hash<K>()(entries_[i].first), i);
    }

    std::vector<Entry> entries_;
    std::unordered_multimap<std::size_t, std::size_t> index_;
};

}  // namespace detail
}  // namespace Common
}  // namespace ExitGames
