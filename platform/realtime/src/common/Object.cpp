/*
 * Implements a tagged value that carries a type letter, an array flag and either an inline integer
 * or a shared payload. ObjectAccess builds values and hands out typed pointers to their contents,
 * checking the tag before each downcast. Equality, hashing and text output start in Object and go
 * to the payload when there is one; tables and dictionaries then recurse into their entries, which
 * are Objects too. Equality and hashing both cover the type letter and array flag, and must stay
 * in step for hashed lookups to work.
 */
#include "ExitGames/Common/Object.h"

#include <functional>
#include <memory>
#include <typeinfo>

#include "ExitGames/Common/Dictionary.h"
#include "ExitGames/Common/Hashtable.h"

namespace ExitGames {
namespace Common {
namespace detail {

// Contents that do not fit the inline integer. The letter and array flag in Object tell which
// subclass is present, so code that sets them must attach the matching payload.
struct Payload {
    virtual ~Payload() = default;
    // Implementations downcast other without a check; Object::operator== makes sure beforehand
    // that both have the same dynamic type.
    virtual bool equals(const Payload& other) const = 0;
    virtual std::size_t hash() const = 0;
    virtual void appendText(JString& out, bool withTypes) const = 0;
    virtual int count() const { return 0; }
};

namespace {

// Folds value into seed. The arguments are not interchangeable, so chained calls depend on order.
std::size_t mix(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Quotes within the text are not escaped; the output is for reading.
void appendQuoted(JString& out, const JString& s) {
    out += L"\"";
    out += s;
    out += L"\"";
}

struct StringPayload final : Payload {
    explicit StringPayload(JString v) : value(std::move(v)) {}
    bool equals(const Payload& other) const override { return value == static_cast<const StringPayload&>(other).value; }
    std::size_t hash() const override { return value.hash(); }
    void appendText(JString& out, bool) const override { appendQuoted(out, value); }
    JString value;
};

struct TablePayload final : Payload {
    explicit TablePayload(Hashtable v) : value(std::move(v)) {}
    bool equals(const Payload& other) const override { return value == static_cast<const TablePayload&>(other).value; }
    std::size_t hash() const override {
        // Order-insensitive, like equality.
        std::size_t h = 0x7461626cULL;
        // Each key is mixed with its own value and the pairs are then added, so the order of
        // entries does not change the sum.
        for (const auto& e : value) h += mix(e.first.hash(), e.second.hash());
        return h;
    }
    void appendText(JString& out, bool withTypes) const override { value.toString(out, withTypes); }
    Hashtable value;
};

struct DictionaryPayload final : Payload {
    explicit DictionaryPayload(DictionaryBase v) : value(std::move(v)) {}
    bool equals(const Payload& other) const override {
        return value == static_cast<const DictionaryPayload&>(other).value;
    }
    std::size_t hash() const override {
        // Starting from the declared key and value types lets empty dictionaries of different
        // types hash differently.
        std::size_t h = mix(static_cast<std::size_t>(value.keyType()), static_cast<std::size_t>(value.valueType()));
        for (const auto& e : value) h += mix(e.first.hash(), e.second.hash());
        return h;
    }
    void appendText(JString& out, bool withTypes) const override { value.toString(out, withTypes); }
    DictionaryBase value;
};

template <class T>
std::size_t elementHash(const T& v) {
    if constexpr (std::is_same<T, Hashtable>::value)
        return ObjectAccess::makeTable(v).hash();
    else
        return std::hash<T>()(v);
}

template <class T>
void appendElement(JString& out, const T& v, bool withTypes) {
    if constexpr (std::is_same<T, JString>::value)
        appendQuoted(out, v);
    else if constexpr (std::is_same<T, Hashtable>::value)
        v.toString(out, withTypes);
    else if constexpr (std::is_same<T, bool>::value)
        out += v ? L"true" : L"false";
    else
        out += static_cast<long long>(v);
}

// Fixed-length array that owns its elements. n holds the logical length, since the buffer has one
// slot even when the array is empty.
template <class T>
struct ArrayPayload final : Payload {
    ArrayPayload(std::unique_ptr<T[]> i, int count) : items(std::move(i)), n(count) {}
    bool equals(const Payload& other) const override {
        const auto& o = static_cast<const ArrayPayload&>(other);
        if (n != o.n) return false;
        for (int i = 0; i < n; ++i)
            if (!(items[static_cast<std::size_t>(i)] == o.items[static_cast<std::size_t>(i)])) return false;
        return true;
    }
    std::size_t hash() const override {
        std::size_t h = static_cast<std::size_t>(n);
        // Chained mixing makes position count, in line with the element-by-element equality above.
        for (int i = 0; i < n; ++i) h = mix(h, elementHash(items[static_cast<std::size_t>(i)]));
        return h;
    }
    void appendText(JString& out, bool withTypes) const override {
        out += L"[";
        for (int i = 0; i < n; ++i) {
            if (i) out += L", ";
            appendElement(out, items[static_cast<std::size_t>(i)], withTypes);
        }
        out += L"]";
    }
    int count() const override { return n; }
    std::unique_ptr<T[]> items;
    int n;
};

template <class T>
char letterOf() {
    if constexpr (std::is_same<T, uint8_t>::value) return TypeLetter::Byte;
    if constexpr (std::is_same<T, int16_t>::value) return TypeLetter::Short;
    if constexpr (std::is_same<T, int32_t>::value) return TypeLetter::Int;
    if constexpr (std::is_same<T, int64_t>::value) return TypeLetter::Long;
    if constexpr (std::is_same<T, bool>::value) return TypeLetter::Bool;
    if constexpr (std::is_same<T, JString>::value) return TypeLetter::String;
    if constexpr (std::is_same<T, Hashtable>::value) return TypeLetter::Table;
    return TypeLetter::Null;
}

}  // namespace

// Stores an integer-like value inline, without a payload.
Object ObjectAccess::makeScalar(char letter, int64_t value) {
    Object o;
    o.type_ = letter;
    // Cuts the value to the range of its type, because equality and hashing use the raw scalar. A
    // Byte of 300 is stored as 44, a Short of 40000 as -25536 and a Bool of 5 as 1.
    if (letter == TypeLetter::Byte) value = static_cast<uint8_t>(value);
    if (letter == TypeLetter::Short) value = static_cast<int16_t>(value);
    if (letter == TypeLetter::Int) value = static_cast<int32_t>(value);
    if (letter == TypeLetter::Bool) value = value != 0;
    o.scalar_ = value;
    return o;
}

Object ObjectAccess::makeString(JString value) {
    Object o;
    o.type_ = TypeLetter::String;
    o.payload_ = std::make_shared<StringPayload>(std::move(value));
    return o;
}

// Copies the table first and then takes the moving overload, so the caller's table is not moved
// from.
Object ObjectAccess::makeTable(const Hashtable& value) { return makeTable(Hashtable(value)); }

Object ObjectAccess::makeTable(Hashtable&& value) {
    Object o;
    o.type_ = TypeLetter::Table;
    o.payload_ = std::make_shared<TablePayload>(std::move(value));
    return o;
}

Object ObjectAccess::makeDictionary(DictionaryBase&& value) {
    Object o;
    o.type_ = TypeLetter::Dictionary;
    o.payload_ = std::make_shared<DictionaryPayload>(std::move(value));
    return o;
}

template <class T>
Object ObjectAccess::makeArray(std::vector<T>&& items) {
    int n = static_cast<int>(items.size());
    // At least one slot is allocated, so an empty array still has a buffer and arrayData can
    // return non-null with a count of 0.
    std::unique_ptr<T[]> storage(new T[items.size() ? items.size() : 1]);
    // Elements are moved one by one because std::vector<bool> is packed and has no bool array to
    // take over.
    for (std::size_t i = 0; i < items.size(); ++i) storage[i] = std::move(items[i]);
    Object o;
    o.type_ = letterOf<T>();
    o.array_ = true;
    o.payload_ = std::make_shared<ArrayPayload<T>>(std::move(storage), n);
    return o;
}

template <class T>
Object ObjectAccess::makeArray(const T* items, int count) {
    // A null pointer or negative count yields an empty array, not a null Object.
    if (!items || count < 0) count = 0;
    std::unique_ptr<T[]> storage(new T[count ? static_cast<std::size_t>(count) : 1]);
    for (int i = 0; i < count; ++i) storage[static_cast<std::size_t>(i)] = items[i];
    Object o;
    o.type_ = letterOf<T>();
    o.array_ = true;
    o.payload_ = std::make_shared<ArrayPayload<T>>(std::move(storage), count);
    return o;
}

// Returns null unless o is a single string. The pointer refers into the payload, so it is valid
// only while some Object keeps that payload alive.
const JString* ObjectAccess::string(const Object& o) {
    if (o.type_ != TypeLetter::String || o.array_ || !o.payload_) return nullptr;
    return &static_cast<const StringPayload&>(*o.payload_).value;
}

const Hashtable* ObjectAccess::table(const Object& o) {
    if (o.type_ != TypeLetter::Table || o.array_ || !o.payload_) return nullptr;
    return &static_cast<const TablePayload&>(*o.payload_).value;
}

const DictionaryBase* ObjectAccess::dictionary(const Object& o) {
    if (o.type_ != TypeLetter::Dictionary || o.array_ || !o.payload_) return nullptr;
    return &static_cast<const DictionaryPayload&>(*o.payload_).value;
}

template <class T>
const T* ObjectAccess::arrayData(const Object& o, int& count) {
    count = 0;
    // T must match the stored element type exactly: asking for int32_t on a Short array gives null
    // and a count of 0, with no conversion.
    if (!o.array_ || o.type_ != letterOf<T>() || !o.payload_) return nullptr;
    const auto& payload = static_cast<const ArrayPayload<T>&>(*o.payload_);
    count = payload.n;
    return payload.items.get();
}

// These templates are defined in a source file, so each element type has to be instantiated here
// for other files to link. A new type also needs a branch in letterOf.
#define BINGO_RT_ARRAY_KIND(T)                                             \
    template Object ObjectAccess::makeArray<T>(std::vector<T> && items);   \
    template Object ObjectAccess::makeArray<T>(const T* items, int count); \
    template const T* ObjectAccess::arrayData<T>(const Object& o, int& count);
BINGO_RT_ARRAY_KIND(uint8_t)
BINGO_RT_ARRAY_KIND(int16_t)
BINGO_RT_ARRAY_KIND(int32_t)
BINGO_RT_ARRAY_KIND(int64_t)
BINGO_RT_ARRAY_KIND(bool)
BINGO_RT_ARRAY_KIND(JString)
BINGO_RT_ARRAY_KIND(Hashtable)
#undef BINGO_RT_ARRAY_KIND

}  // namespace detail

// Zero for anything that is not an array, so it cannot tell an empty array from a single value.
int Object::arrayLength() const { return array_ && payload_ ? payload_->count() : 0; }

bool Object::operator==(const Object& other) const {
    // No numeric conversion takes place: an Int 5 and a Long 5 are unequal.
    if (type_ != other.type_ || array_ != other.array_) return false;
    if (!payload_ && !other.payload_) return scalar_ == other.scalar_;
    if (!payload_ || !other.payload_) return false;
    // A shared payload is equal to itself, which avoids a deep comparison.
    if (payload_ == other.payload_) return true;
    const detail::Payload& mine = *payload_;
    const detail::Payload& theirs = *other.payload_;
    // Guards the unchecked downcast in equals should the tags agree but the payload classes
    // differ.
    if (typeid(mine) != typeid(theirs)) return false;
    return payload_->equals(*other.payload_);
}

std::size_t Object::hash() const {
    // Uses the same letter and array flag that operator== compares, so equal Objects get equal
    // hashes.
    std::size_t h = detail::mix(static_cast<std::size_t>(type_), array_ ? 1u : 0u);
    return payload_ ? detail::mix(h, payload_->hash()) : detail::mix(h, std::hash<int64_t>()(scalar_));
}

JString Object::toString(bool withTypes) const {
    JString out;
    toString(out, withTypes);
    return out;
}

JString& Object::toString(JString& retStr, bool withTypes) const {
    // Null returns before the type suffix, so it prints the same with or without types.
    if (type_ == TypeLetter::Null) return retStr += L"null";
    if (payload_) {
        payload_->appendText(retStr, withTypes);
    } else if (type_ == TypeLetter::Bool) {
        retStr += scalar_ ? L"true" : L"false";
    } else {
        retStr += static_cast<long long>(scalar_);
    }
    // Tables and dictionaries get no suffix of their own; withTypes has already been passed down
    // to their entries. Other arrays get the element letter followed by [].
    if (withTypes && type_ != TypeLetter::Table && type_ != TypeLetter::Dictionary) {
        retStr += L"(";
        retStr += static_cast<wchar_t>(type_);
        if (array_) retStr += L"[]";
        retStr += L")";
    }
    return retStr;
}

// Keys come out in the same order in which toString prints the entries.
JVector<Object> Hashtable::getKeys() const {
    JVector<Object> keys;
    for (const auto& e : entries_.entries()) keys.addElement(e.first);
    return keys;
}

namespace {
// Works on any range of Object pairs, so a table's entry list and a dictionary share one format:
// key "a" with value 5 prints as {"a"=5}, and an empty range as {}.
template <class Entries>
JString& appendEntries(JString& retStr, const Entries& entries, bool withTypes) {
    retStr += L"{";
    bool first = true;
    for (const auto& e : entries) {
        // The separator goes before every entry but the first, so none trails at the end.
        if (!first) retStr += L", ";
        first = false;
        e.first.toString(retStr, withTypes);
        retStr += L"=";
        e.second.toString(retStr, withTypes);
    }
    return retStr += L"}";
}
}  // namespace

JString& Hashtable::toString(JString& retStr, bool withTypes) const {
    return appendEntries(retStr, entries_.entries(), withTypes);
}

JString& DictionaryBase::toString(JString& retStr, bool withTypes) const {
    return appendEntries(retStr, *this, withTypes);
}

}  // namespace Common
}  // namespace ExitGames
