/*
 * Wraps a std::vector behind int indexes and sizes, with searches that compare elements by ==.
 * Printing walks the elements and hands each to appendElementText, which picks a way to print it
 * from the element type at compile time.
 */
#pragma once

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ExitGames/Common/Base.h"
#include "ExitGames/Common/Object.h"

namespace ExitGames {
namespace Common {

namespace detail {
// The order of the branches matters. JString is tested before ValueTraits, which supports it too,
// so its text is appended as it stands and not by way of an Object.
template <class T>
void appendElementText(JString& out, const T& value, bool withTypes) {
    if constexpr (std::is_base_of<ToString, T>::value) {
        value.toString(out, withTypes);
    } else if constexpr (std::is_same<T, JString>::value) {
        out += value;
    } else if constexpr (ValueTraits<T>::supported) {
        toObject(value).toString(out, withTypes);
    } else {
        // Keeps toString compiling for element types that toObject would reject with its
        // static_assert.
        out += L"?";
    }
}
}  // namespace detail

// A growable array. Out-of-range reads through getElementAt/operator[] are the caller's fault
// (as with std::vector); removeElementAt ignores bad indexes.
template <class T>
class JVector : public Base {
public:
    JVector() = default;
    JVector(std::initializer_list<T> items) : items_(items) {}
    explicit JVector(std::vector<T> items) : items_(std::move(items)) {}
    // A null pointer or a count of 0 or less gives an empty vector.
    JVector(const T* items, int count) {
        if (items && count > 0) items_.assign(items, items + count);
    }

    void addElement(const T& element) { items_.push_back(element); }
    void addElement(T&& element) { items_.push_back(std::move(element)); }
    // The index is clamped: with 3 elements, 9 appends at index 3 and -2 inserts at the front.
    void insertElementAt(const T& element, int index) {
        if (index < 0) index = 0;
        if (index > getSize()) index = getSize();
        items_.insert(items_.begin() + index, element);
    }
    // The reference can dangle once an element is added, inserted or removed, since the storage
    // may move or shift.
    const T& getElementAt(int index) const { return items_[static_cast<std::size_t>(index)]; }
    T& getElementAt(int index) { return items_[static_cast<std::size_t>(index)]; }
    const T& operator[](int index) const { return getElementAt(index); }
    T& operator[](int index) { return getElementAt(index); }
    int getSize() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    void removeElementAt(int index) {
        if (index >= 0 && index < getSize()) items_.erase(items_.begin() + index);
    }
    // Removes the first equal element only, so later duplicates stay; false when there is none.
    bool removeElement(const T& element) {
        auto it = std::find(items_.begin(), items_.end(), element);
        if (it == items_.end()) return false;
        items_.erase(it);
        return true;
    }
    void removeAllElements() { items_.clear(); }
    bool contains(const T& element) const { return indexOf(element) >= 0; }
    // Index of the first equal element, or -1; a linear search.
    int indexOf(const T& element) const {
        auto it = std::find(items_.begin(), items_.end(), element);
        return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    }

    bool operator==(const JVector& other) const { return items_ == other.items_; }
    bool operator!=(const JVector& other) const { return !(*this == other); }

    typename std::vector<T>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<T>::const_iterator end() const { return items_.end(); }
    typename std::vector<T>::iterator begin() { return items_.begin(); }
    typename std::vector<T>::iterator end() { return items_.end(); }
    // A view of the live storage, not a copy, so later changes show through it.
    const std::vector<T>& stdVector() const { return items_; }

    // Appends to retStr without clearing it; an empty vector adds "[]".
    JString& toString(JString& retStr, bool withTypes = false) const override {
        retStr += L"[";
        for (std::size_t i = 0; i < items_.size(); ++i) {
            // The separator goes before each element but the first, so none trails at the end.
            if (i) retStr += L", ";
            detail::appendElementText(retStr, items_[i], withTypes);
        }
        return retStr += L"]";
    }

private:
    std::vector<T> items_;
};

}  // namespace Common
}  // namespace ExitGames
