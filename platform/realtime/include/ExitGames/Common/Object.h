#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "ExitGames/Common/Base.h"
#include "ExitGames/Common/JString.h"

namespace ExitGames {
namespace Common {

// The type letters of typed values (also their codes on the wire).
struct TypeLetter {
    static constexpr char Byte = 'b';        // uint8_t
    static constexpr char Short = 'k';       // int16_t
    static constexpr char Int = 'i';         // int32_t
    static constexpr char Long = 'l';        // int64_t
    static constexpr char Bool = 'o';        // bool
    static constexpr char String = 's';      // JString
    static constexpr char Table = 'h';       // Hashtable
    static constexpr char Dictionary = 'D';  // Dictionary<K, V>
    static constexpr char Any = 'z';         // a dictionary's key or value kind: each entry typed
    static constexpr char Null = '*';        // the null object
};

class Hashtable;
class DictionaryBase;

namespace detail {
struct Payload;
struct ObjectAccess;
}  // namespace detail

// A typed value: a scalar, a string, a table, a dictionary, a one-dimensional array of one of
// b, k, i, l, o, s, h, or the null object (a default-constructed Object). Values are immutable;
// copies share their content.
class Object : public Base {
public:
    Object() = default;
    Object(const Object&) = default;
    Object(Object&&) noexcept = default;
    Object& operator=(const Object&) = default;
    Object& operator=(Object&&) noexcept = default;
    ~Object() override = default;

    // The type letter; for an array, the element's letter.
    char type() const { return type_; }
    bool isArray() const { return array_; }
    // Number of elements of an array; 0 for anything else.
    int arrayLength() const;
    bool isNull() const { return type_ == TypeLetter::Null; }

    bool operator==(const Object& other) const;
    bool operator!=(const Object& other) const { return !(*this == other); }

    JString toString(bool withTypes = false) const;
    JString& toString(JString& retStr, bool withTypes = false) const override;

    std::size_t hash() const;

protected:
    char type_ = TypeLetter::Null;
    bool array_ = false;
    int64_t scalar_ = 0;
    std::shared_ptr<const detail::Payload> payload_;

    friend struct detail::ObjectAccess;
};

namespace detail {

// Internal construction and inspection of typed values (the codec, the typed wrappers).
struct ObjectAccess {
    static Object makeScalar(char letter, int64_t value);
    static Object makeString(JString value);
    static Object makeTable(const Hashtable& value);
    static Object makeTable(Hashtable&& value);
    static Object makeDictionary(DictionaryBase&& value);
    // T is one of uint8_t, int16_t, int32_t, int64_t, bool, JString, Hashtable.
    template <class T>
    static Object makeArray(std::vector<T>&& items);
    template <class T>
    static Object makeArray(const T* items, int count);

    static int64_t scalar(const Object& o) { return o.scalar_; }
    static const JString* string(const Object& o);
    static const Hashtable* table(const Object& o);
    static const DictionaryBase* dictionary(const Object& o);
    // null unless o is an array of T; count receives the length.
    template <class T>
    static const T* arrayData(const Object& o, int& count);
};

}  // namespace detail

// How a C++ type maps onto a typed value. Specialised for every supported kind; `supported` is
// false for everything else.
template <class T, class Enable = void>
struct ValueTraits {
    static constexpr bool supported = false;
};

template <char Letter, class T>
struct ScalarTraits {
    static constexpr bool supported = true;
    static constexpr char letter = Letter;
    static Object make(T value) { return detail::ObjectAccess::makeScalar(Letter, static_cast<int64_t>(value)); }
    static bool read(const Object& o, T& out) {
        if (o.type() != Letter || o.isArray()) return false;
        out = static_cast<T>(detail::ObjectAccess::scalar(o));
        return true;
    }
    static T empty() { return T(); }
};

static_assert(sizeof(long) == 8 || sizeof(long) == 4, "unexpected long");

template <>
struct ValueTraits<unsigned char> : ScalarTraits<TypeLetter::Byte, unsigned char> {};
template <>
struct ValueTraits<short> : ScalarTraits<TypeLetter::Short, short> {};
template <>
struct ValueTraits<int> : ScalarTraits<TypeLetter::Int, int> {};
template <>
struct ValueTraits<long> : ScalarTraits<sizeof(long) == 8 ? TypeLetter::Long : TypeLetter::Int, long> {};
template <>
struct ValueTraits<long long> : ScalarTraits<TypeLetter::Long, long long> {};
template <>
struct ValueTraits<bool> : ScalarTraits<TypeLetter::Bool, bool> {
    static bool read(const Object& o, bool& out) {
        if (o.type() != TypeLetter::Bool || o.isArray()) return false;
        out = detail::ObjectAccess::scalar(o) != 0;
        return true;
    }
};

template <>
struct ValueTraits<JString> {
    static constexpr bool supported = true;
    static constexpr char letter = TypeLetter::String;
    static Object make(const JString& value) { return detail::ObjectAccess::makeString(value); }
    static bool read(const Object& o, JString& out) {
        const JString* s = detail::ObjectAccess::string(o);
        if (!s) return false;
        out = *s;
        return true;
    }
    static JString empty() { return JString(); }
};

template <class C>
struct ValueTraits<C*, std::enable_if_t<std::is_same<std::remove_const_t<C>, wchar_t>::value ||
                                        std::is_same<std::remove_const_t<C>, char>::value>> {
    static constexpr bool supported = true;
    static constexpr char letter = TypeLetter::String;
    static Object make(const C* value) { return detail::ObjectAccess::makeString(JString(value)); }
};

template <>
struct ValueTraits<Object> {
    static constexpr bool supported = true;
    static constexpr char letter = TypeLetter::Any;
    static Object make(const Object& value) { return value; }
    static bool read(const Object& o, Object& out) {
        out = o;
        return true;
    }
    static Object empty() { return Object(); }
};

// Turns any supported C++ value (or any Object, including the typed wrappers) into an Object.
template <class T>
Object toObject(const T& value) {
    if constexpr (std::is_base_of<Object, T>::value) {
        return static_cast<const Object&>(value);
    } else if constexpr (std::is_array<T>::value) {
        return ValueTraits<const std::remove_extent_t<T>*>::make(value);
    } else {
        static_assert(ValueTraits<T>::supported, "not a type the SDK can carry as a typed value");
        return ValueTraits<T>::make(value);
    }
}

}  // namespace Common
}  // namespace ExitGames

namespace std {
template <>
struct hash<ExitGames::Common::Object> {
    std::size_t operator()(const ExitGames::Common::Object& o) const { return o.hash(); }
};
}  // namespace std
