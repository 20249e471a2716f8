#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ExitGames {
namespace Common {
namespace detail {

// Entries in insertion order with a hash index once the map grows. Lookups never modify the
// map, so a map shared read-only between threads is safe. Re-putting a key replaces its value in
// place. A small map (most parameter tables) has no index at all, so making, moving and
// dropping one costs no more than its entry list.
template <class K, class V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    OrderedMap() = default;
    OrderedMap(const OrderedMap& other)
        : entries_(other.entries_), index_(other.index_ ? std::make_unique<Index>(*other.index_) : nullptr) {}
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) {
            entries_ = other.entries_;
            index_ = other.index_ ? std::make_unique<Index>(*other.index_) : nullptr;
        }
        return *this;
    }
    OrderedMap& operator=(OrderedMap&&) noexcept = default;
    ~OrderedMap() = default;

    int find(const K& key) const {
        if (!index_) {
            for (std::size_t i = 0; i < entries_.size(); ++i)
                if (entries_[i].first == key) return static_cast<int>(i);
            return -1;
        }
        auto range = index_->equal_range(std::hash<K>()(key));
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
        append(std::move(key), std::move(value));
    }

    // The value of the key, a default one put last when the key is new: for a decoder that reads
    // a value in its place (re-putting keeps the first place, as put does).
    V& slot(const K& key) {
        int i = find(key);
        if (i >= 0) return entries_[static_cast<std::size_t>(i)].second;
        return append(key, V());
    }
    // Room for n entries in all (what a decoder knows it is about to put).
    void reserve(std::size_t n) { entries_.reserve(n); }

    bool remove(const K& key) {
        int i = find(key);
        if (i < 0) return false;
        entries_.erase(entries_.begin() + i);
        index_.reset();
        if (entries_.size() > kIndexThreshold) rebuildIndex();
        return true;
    }

    void clear() {
        entries_.clear();
        index_.reset();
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
    using Index = std::unordered_multimap<std::size_t, std::size_t>;
    static constexpr std::size_t kIndexThreshold = 12;

    // A new key, put last; the index follows (made once the map grows past the threshold).
    V& append(K key, V value) {
        entries_.emplace_back(std::move(key), std::move(value));
        if (index_)
            index_->emplace(std::hash<K>()(entries_.back().first), entries_.size() - 1);
        else if (entries_.size() > kIndexThreshold)
            rebuildIndex();
        return entries_.back().second;
    }

    void rebuildIndex() {
        index_ = std::make_unique<Index>();
        index_->reserve(entries_.size() * 2);
        for (std::size_t i = 0; i < entries_.size(); ++i) index_->emplace(std::hash<K>()(entries_[i].first), i);
    }

    std::vector<Entry> entries_;
    std::unique_ptr<Index> index_;  // made once the map holds more than kIndexThreshold entries
};

}  // namespace detail
}  // namespace Common
}  // namespace ExitGames
