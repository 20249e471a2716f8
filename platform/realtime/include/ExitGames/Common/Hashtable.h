/*
 * Turns C++ keys and values into Objects with toObject and keeps them in one OrderedMap, which
 * does the lookups and holds the order. The key's C++ type picks its type letter, in put and
 * lookup alike: an int gives i, an unsigned char gives b. The ValueTraits specialisation lets a
 * whole table be a value in another table.
 */
#pragma once

#include <vector>

#include "ExitGames/Common/JVector.h"
#include "ExitGames/Common/Object.h"
#include "ExitGames/Common/OrderedMap.h"

namespace ExitGames {
namespace Common {

// A table of typed keys to typed values, iterated in insertion order ("table order").
// Re-putting a key replaces its value in place. Equality ignores order.
class Hashtable : public Base {
public:
    using Entry = std::pair<Object, Object>;

    Hashtable() = default;

    template <class K, class V>
    void put(const K& key, const V& value) {
        putObject(toObject(key), toObject(value));
    }
    // An array value of `size` elements (b, k, i, l, o, s or h).
    template <class K, class T>
    void put(const K& key, const T* array, short size);
    void putObject(const Object& key, const Object& value) { entries_.put(key, value); }

    // Null when the key is absent. The pointer leads into the entry list, so putting a new key or
    // removing one can leave it dangling.
    template <class K>
    const Object* getValue(const K& key) const {
        return entries_.get(toObject(key));
    }
    template <class K>
    bool contains(const K& key) const {
        return entries_.find(toObject(key)) >= 0;
    }
    // False when the key is absent. Later entries move down one index: once entry 1 is removed,
    // the old entry 2 is entryAt(1).
    template <class K>
    bool remove(const K& key) {
        return entries_.remove(toObject(key));
    }
    void removeAllElements() { entries_.clear(); }

    int getSize() const { return static_cast<int>(entries_.size()); }
    bool isEmpty() const { return entries_.size() == 0; }
    JVector<Object> getKeys() const;

    // The index is not checked and must lie in 0 to getSize() - 1.
    const Entry& entryAt(int index) const { return entries_.entries()[static_cast<std::size_t>(index)]; }
    std::vector<Entry>::const_iterator begin() const { return entries_.entries().begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.entries().end(); }

    bool operator==(const Hashtable& other) const { return entries_.sameContent(other.entries_); }
    bool operator!=(const Hashtable& other) const { return !(*this == other); }

    JString& toString(JString& retStr, bool withTypes = false) const override;

private:
    detail::OrderedMap<Object, Object> entries_;
};

template <>
struct ValueTraits<Hashtable> {
    static constexpr bool supported = true;
    static constexpr char letter = TypeLetter::Table;
    static Object make(const Hashtable& value) { return detail::ObjectAccess::makeTable(value); }
    // When o yields no table, out keeps its old value.
    static bool read(const Object& o, Hashtable& out) {
        const Hashtable* t = detail::ObjectAccess::table(o);
        if (!t) return false;
        out = *t;
        return true;
    }
    static Hashtable empty() { return Hashtable(); }
};

template <class K, class T>
void Hashtable::put(const K& key, const T* array, short size) {
    // A negative size counts as 0, so -1 stores an array with no elements.
    putObject(toObject(key), detail::ObjectAccess::makeArray<T>(array, size < 0 ? 0 : size));
}

}  // namespace Common
}  // namespace ExitGames
