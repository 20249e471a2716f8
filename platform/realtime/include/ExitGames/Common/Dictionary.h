/*
 * Provides insertion-ordered dictionaries in two forms: Dictionary fixes its key and value types
 * at compile time, while DictionaryBase records them as letters and stores its entries as Objects.
 * toBase and fromBase convert between the two by copying entries. The ValueTraits specialisations
 * at the end use these conversions to put a dictionary into an Object and read it back, which also
 * lets dictionaries be values of other dictionaries.
 */
#pragma once

#include <type_traits>
#include <vector>

#include "ExitGames/Common/Hashtable.h"
#include "ExitGames/Common/JVector.h"
#include "ExitGames/Common/Object.h"
#include "ExitGames/Common/OrderedMap.h"

namespace ExitGames {
namespace Common {

// A dictionary as a typed value carries it: the key and value kinds ('z' = each entry typed)
// and the entries, in insertion order.
class DictionaryBase : public Base {
public:
    using Entry = std::pair<Object, Object>;

    // The kinds are set here and have no setter; by default each entry carries its own type.
    explicit DictionaryBase(char keyType = TypeLetter::Any, char valueType = TypeLetter::Any)
        : keyType_(keyType), valueType_(valueType) {}

    char keyType() const { return keyType_; }
    char valueType() const { return valueType_; }

    // The entry is not checked against keyType_ and valueType_, so callers must put matching kinds
    // themselves.
    void put(const Object& key, const Object& value) { entries_.put(key, value); }
    const Object* getValue(const Object& key) const { return entries_.get(key); }
    bool contains(const Object& key) const { return entries_.find(key) >= 0; }
    bool remove(const Object& key) { return entries_.remove(key); }
    int getSize() const { return static_cast<int>(entries_.size()); }
    std::vector<Entry>::const_iterator begin() const { return entries_.entries().begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.entries().end(); }

    // The kinds count too: two empty dictionaries with different value kinds are not equal.
    bool operator==(const DictionaryBase& other) const {
        return keyType_ == other.keyType_ && valueType_ == other.valueType_ && entries_.sameContent(other.entries_);
    }
    bool operator!=(const DictionaryBase& other) const { return !(*this == other); }

    JString& toString(JString& retStr, bool withTypes = false) const override;

private:
    char keyType_;
    char valueType_;
    detail::OrderedMap<Object, Object> entries_;
};

// A typed dictionary, for instance Dictionary<uint8_t, Object>, the parameter table of
// requests, responses and events. K is b, k, i, l, o, s or Object; V any supported kind.
template <class K, class V>
class Dictionary : public Base {
    static_assert(ValueTraits<K>::supported && ValueTraits<V>::supported, "unsupported dictionary kind");

public:
    using Entry = std::pair<K, V>;

    Dictionary() = default;

    static constexpr char keyType() { return ValueTraits<K>::letter; }
    static constexpr char valueType() { return ValueTraits<V>::letter; }

    void put(const K& key, const V& value) { entries_.put(key, value); }
    // Moves the value in, which saves a copy for large values such as nested dictionaries.
    void put(const K& key, V&& value) { entries_.put(key, std::move(value)); }
    // The value of the key, put (as a default value) when the key is new.
    V& slot(const K& key) { return entries_.slot(key); }
    // Room for n entries in all.
    void reserve(int n) {
        // A negative number would turn into a huge one when cast to size_t, so it is ignored.
        if (n > 0) entries_.reserve(static_cast<std::size_t>(n));
    }
    // For Object-valued dictionaries: any supported value or typed wrapper.
    template <class U, class W = V, std::enable_if_t<std::is_same<W, Object>::value, int> = 0>
    void put(const K& key, const U& value) {
        entries_.put(key, toObject(value));
    }
    // W repeats V as a parameter of the method itself, so for other value types the overload drops
    // out of the choice instead of failing to compile.
    template <class T, class W = V, std::enable_if_t<std::is_same<W, Object>::value, int> = 0>
    void put(const K& key, const T* array, short size) {
        // A negative size is taken as an empty array.
        entries_.put(key, detail::ObjectAccess::makeArray<T>(array, size < 0 ? 0 : size));
    }

    const V* getValue(const K& key) const { return entries_.get(key); }
    bool contains(const K& key) const { return entries_.find(key) >= 0; }
    bool remove(const K& key) { return entries_.remove(key); }
    void removeAllElements() { entries_.clear(); }
    int getSize() const { return static_cast<int>(entries_.size()); }
    bool isEmpty() const { return entries_.size() == 0; }
    // Returns a separate vector in insertion order, so the dictionary can be changed while going
    // through the keys.
    JVector<K> getKeys() const {
        JVector<K> keys;
        for (const auto& e : entries_.entries()) keys.addElement(e.first);
        return keys;
    }

    // The iterators point into the entry vector, so a put or remove during a loop can invalidate
    // them.
    typename std::vector<Entry>::const_iterator begin() const { return entries_.entries().begin(); }
    typename std::vector<Entry>::const_iterator end() const { return entries_.entries().end(); }

    // The kinds need no comparison here, as they are part of the type.
    bool operator==(const Dictionary& other) const { return entries_.sameContent(other.entries_); }
    bool operator!=(const Dictionary& other) const { return !(*this == other); }

    // Wraps each key and value in an Object and keeps the order; the result is independent of this
    // dictionary.
    DictionaryBase toBase() const {
        DictionaryBase base(keyType(), valueType());
        for (const auto& e : entries_.entries()) base.put(toObject(e.first), toObject(e.second));
        return base;
    }
    // Reads a carried dictionary. A dictionary of other kinds reads as empty, except that an
    // Object-valued (or Object-keyed) target takes entries of any kind.
    static bool fromBase(const DictionaryBase& base, Dictionary& out) {
        // Cleared before the first check, so a kind mismatch leaves out empty rather than with old
        // entries.
        out.removeAllElements();
        if (ValueTraits<K>::letter != TypeLetter::Any && base.keyType() != ValueTraits<K>::letter) return false;
        // The declared letters decide, not the entries: a dictionary declared with kind Any is
        // refused by an int-valued target even if each entry holds an int, and an empty one of the
        // wrong kind is refused as well.
        if (ValueTraits<V>::letter != TypeLetter::Any && base.valueType() != ValueTraits<V>::letter) return false;
        for (const auto& e : base) {
            K key;
            V value;
            if (!ValueTraits<K>::read(e.first, key) || !ValueTraits<V>::read(e.second, value)) {
                // One unreadable entry discards those already copied, so the caller does not get
                // part of a dictionary.
                out.removeAllElements();
                return false;
            }
            out.put(key, value);
        }
        return true;
    }

    JString& toString(JString& retStr, bool withTypes = false) const override {
        // Goes through the carried form, so both kinds of dictionary print alike, at the cost of
        // copying the entries.
        return toBase().toString(retStr, withTypes);
    }

private:
    detail::OrderedMap<K, V> entries_;
};

// Makes a typed dictionary a supported kind, which the static_assert in Dictionary asks of its key
// and value types.
template <class K, class V>
struct ValueTraits<Dictionary<K, V>> {
    static constexpr bool supported = true;
    static constexpr char letter = TypeLetter::Dictionary;
    static Object make(const Dictionary<K, V>& value) { return detail::ObjectAccess::makeDictionary(value.toBase()); }
    static bool read(const Object& o, Dictionary<K, V>& out) {
        const DictionaryBase* d = detail::ObjectAccess::dictionary(o);
        // An Object that holds no dictionary leaves out unchanged, whereas a mismatch of kinds in
        // fromBase empties it.
        if (!d) return false;
        return Dictionary<K, V>::fromBase(*d, out);
    }
    static Dictionary<K, V> empty() { return Dictionary<K, V>(); }
};

// Reads a dictionary whatever its kinds, for code that does not know them at compile time; the
// letters are copied along with the entries.
template <>
struct ValueTraits<DictionaryBase> {
    static constexpr bool supported = true;
    static constexpr char letter = TypeLetter::Dictionary;
    static Object make(const DictionaryBase& value) {
        // Hands over a copy, so the caller's dictionary stays as it is.
        return detail::ObjectAccess::makeDictionary(DictionaryBase(value));
    }
    static bool read(const Object& o, DictionaryBase& out) {
        const DictionaryBase* d = detail::ObjectAccess::dictionary(o);
        if (!d) return false;
        out = *d;
        return true;
    }
    static DictionaryBase empty() { return DictionaryBase(); }
};

}  // namespace Common
}  // namespace ExitGames
