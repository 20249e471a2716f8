#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"
#include "engine/RefPtr.h"

namespace engine {

class Array;

// One entry of a dictionary: its key (text or integer) and its retained value.
class DictElement {
public:
    const std::string& getStrKey() const { return strKey_; }
    int64_t getIntKey() const { return intKey_; }
    Object* getObject() const { return object_.get(); }

private:
    friend class Dictionary;
    std::string strKey_;
    int64_t intKey_ = 0;
    RefPtr<Object> object_;  // empty: the entry was removed (skipped by the walk)
};

// A map from keys to retained objects that remembers insertion order. A dictionary holds either
// text keys or 64-bit integer keys, fixed by its first key; a key of the other kind is refused
// with one log line. Setting a key that is already there replaces the value and moves the key to
// the end. Range-for walks the entries in that order; do not change the dictionary inside such a
// loop.
//
// The entries sit in one vector in insertion order (an entry is its own node: no second copy of
// its key) and an open-addressed table of positions finds them. A removed entry leaves a hole that
// the walk skips; holes are squeezed out once they outnumber the entries.
class Dictionary : public Object {
public:
    enum class KeyType { Undefined, Text, Integer };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DictElement;
        using difference_type = std::ptrdiff_t;
        using pointer = const DictElement*;
        using reference = const DictElement&;

        const_iterator() = default;
        reference operator*() const { return *at_; }
        pointer operator->() const { return at_; }
        const_iterator& operator++() {
            ++at_;
            skipHoles();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }
        bool operator!=(const const_iterator& o) const { return at_ != o.at_; }

    private:
        friend class Dictionary;
        const_iterator(const DictElement* at, const DictElement* end) : at_(at), end_(end) { skipHoles(); }
        void skipHoles() {
            while (at_ != end_ && !at_->getObject()) ++at_;
        }
        const DictElement* at_ = nullptr;
        const DictElement* end_ = nullptr;
    };

    static Dictionary* create();
    static Dictionary* createWithDictionary(const Dictionary* other);
    ~Dictionary() override;

    void setObject(Object* object, const std::string& key) { setText(object, std::string(key)); }
    // The key is taken over (no copy).
    void setObject(Object* object, std::string&& key) { setText(object, std::move(key)); }
    void setObject(Object* object, int64_t key);
    // int and long literals pick the integer form rather than converting to std::string.
    void setObject(Object* object, int key) { setObject(object, static_cast<int64_t>(key)); }
    void setObject(Object* object, const char* key) { setText(object, std::string(key ? key : "")); }

    Object* objectForKey(const std::string& key) const { return objectForText(key); }
    Object* objectForKey(int64_t key) const;
    Object* objectForKey(int key) const { return objectForKey(static_cast<int64_t>(key)); }
    Object* objectForKey(const char* key) const { return objectForText(key ? key : ""); }

    void removeObjectForKey(const std::string& key) { removeText(key); }
    void removeObjectForKey(int64_t key);
    void removeObjectForKey(int key) { removeObjectForKey(static_cast<int64_t>(key)); }
    void removeObjectForKey(const char* key) { removeText(key ? key : ""); }
    void removeAllObjects();

    unsigned count() const { return live_; }
    KeyType getKeyType() const { return keyType_; }
    // The keys in order: String objects for text keys, Long objects for integer keys.
    Array* allKeys() const;

    const_iterator begin() const { return {entries_.data(), entries_.data() + entries_.size()}; }
    const_iterator end() const {
        const DictElement* last = entries_.data() + entries_.size();
        return {last, last};
    }

private:
    // A slot of the table: the entry's position + 1 (0: never used, kRemoved: freed) and its hash.
    struct Slot {
        uint32_t entry = 0;
        uint32_t hash = 0;
    };
    static constexpr uint32_t kRemoved = UINT32_MAX;

    Dictionary() = default;
    bool acceptKey(KeyType type);
    void setText(Object* object, std::string&& key);
    Object* objectForText(std::string_view key) const;
    void removeText(std::string_view key);

    // The slot holding `key` (found), else the slot a new key of that hash goes to.
    template <class Matches>
    size_t probe(uint32_t hash, Matches matches, bool& found) const;
    // Puts `element` at the end, in place of an entry with the same key.
    template <class Matches>
    void insert(uint32_t hash, Matches matches, DictElement&& element);
    void removeAt(size_t slot);
    void growIfFull();
    void rebuild(size_t capacity);
    void squeeze();

    KeyType keyType_ = KeyType::Undefined;
    std::vector<DictElement> entries_;
    std::vector<Slot> slots_;  // a power of two long; at most half used (removed slots count)
    unsigned live_ = 0;
    size_t usedSlots_ = 0;
};

}  // namespace engine
