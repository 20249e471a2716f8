#pragma once

#include <type_traits>
#include <vector>

#include "ExitGames/Common/Dictionary.h"
#include "ExitGames/Common/Hashtable.h"
#include "ExitGames/Common/Object.h"

namespace ExitGames {
namespace Common {

// A typed value of a known C++ kind. Built from a value it carries that value; built from an
// Object it reads it: a missing value (null pointer), a value of another kind, or an array where
// a scalar is expected reads as 0 / false / "" / an empty table or dictionary.
template <class T>
class TypedValue : public Object {
    static_assert(ValueTraits<T>::supported && !std::is_same<T, Object>::value, "not a typed value kind");

public:
    TypedValue() : TypedValue(ValueTraits<T>::empty()) {}
    TypedValue(const T& value) : Object(ValueTraits<T>::make(value)), value_(value) {}  // NOLINT
    TypedValue(const Object& other) : value_(ValueTraits<T>::empty()) {                 // NOLINT
        if (ValueTraits<T>::read(other, value_))
            Object::operator=(other);
        else
            Object::operator=(ValueTraits<T>::make(value_));
    }
    explicit TypedValue(const Object* other) : TypedValue(other ? *other : Object()) {}

    // A copy of the value.
    T value() const { return value_; }
    const T* data() const { return &value_; }
    int arrayLength() const { return 0; }

private:
    T value_;
};

// A one-dimensional array of b, k, i, l, o, s or h. Built from an Object that is not an array of
// T it reads as an empty array of T.
template <class T>
class TypedValue<T*> : public Object {
public:
    TypedValue() : Object(detail::ObjectAccess::makeArray<T>(nullptr, 0)) {}
    TypedValue(const T* array, short size) : Object(detail::ObjectAccess::makeArray<T>(array, size < 0 ? 0 : size)) {}
    explicit TypedValue(const std::vector<T>& items) : Object(fromVector(items)) {}
    TypedValue(const Object& other) {  // NOLINT
        int count = 0;
        if (detail::ObjectAccess::arrayData<T>(other, count))
            Object::operator=(other);
        else
            Object::operator=(detail::ObjectAccess::makeArray<T>(nullptr, 0));
    }
    explicit TypedValue(const Object* other) : TypedValue(other ? *other : Object()) {}

    // The elements (null when empty).
    const T* data() const {
        int count = 0;
        const T* items = detail::ObjectAccess::arrayData<T>(*this, count);
        return count > 0 ? items : nullptr;
    }
    int arrayLength() const { return Object::arrayLength(); }
    std::vector<T> value() const {
        int count = 0;
        const T* items = detail::ObjectAccess::arrayData<T>(*this, count);
        return items ? std::vector<T>(items, items + count) : std::vector<T>();
    }
    // Element i; T() when out of range.
    T at(int index) const {
        int count = 0;
        const T* items = detail::ObjectAccess::arrayData<T>(*this, count);
        return items && index >= 0 && index < count ? items[index] : T();
    }

private:
    static Object fromVector(const std::vector<T>& items) {
        std::vector<T> copy(items.begin(), items.end());
        return detail::ObjectAccess::makeArray<T>(std::move(copy));
    }
};

// A typed key (b, k, i, l, o or s) for tables.
template <class T>
class TypedKey : public TypedValue<T> {
    static_assert(ValueTraits<T>::letter != TypeLetter::Table && ValueTraits<T>::letter != TypeLetter::Dictionary,
                  "table keys are scalars or strings");

public:
    using TypedValue<T>::TypedValue;
};

}  // namespace Common
}  // namespace ExitGames
