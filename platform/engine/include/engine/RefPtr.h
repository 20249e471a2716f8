#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace engine {

// An owning handle on an engine Object: the one way members, snapshots and call-scoped lifetimes
// hold a reference. The API of the engine and the system still passes raw pointers and hands out
// autoreleased objects from create(); a RefPtr is what keeps one.
//
//   RefPtr<Node> node = Node::create();     // shares: retains (the pool keeps its own reference)
//   auto fresh = RefPtr<Foo>::adopt(new Foo()); // takes over the reference `new` made: no retain
//   RefPtr<Node> other = node;              // copy: retains
//   RefPtr<Node> moved = std::move(node);   // move: the count is not touched, `node` is empty
//   moved.reset();                          // releases (also on destruction and on re-assignment)
//
// A RefPtr converts to T* so it can be passed wherever the API takes a raw pointer; the pointer
// lives as long as some reference does. T must be a complete type where a RefPtr<T> is copied,
// assigned or destroyed (declare destructors of classes with RefPtr members out of line when the
// header only forward-declares T). The count is atomic, so handles may be copied on any thread;
// what the object itself allows across threads is its own business.
template <class T>
class RefPtr {
public:
    using element_type = T;

    constexpr RefPtr() noexcept = default;
    constexpr RefPtr(std::nullptr_t) noexcept {}
    // Shares `object`: retains it (null is fine).
    RefPtr(T* object) : object_(object) { retainObject(object_); }
    RefPtr(const RefPtr& other) : object_(other.object_) { retainObject(object_); }
    RefPtr(RefPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    RefPtr(const RefPtr<U>& other) : object_(other.get()) {
        retainObject(object_);
    }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    RefPtr(RefPtr<U>&& other) noexcept : object_(other.detach()) {}
    ~RefPtr() { releaseObject(object_); }

    RefPtr& operator=(const RefPtr& other) {
        if (this != &other) reset(other.object_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = object_;
            object_ = other.object_;
            other.object_ = nullptr;
            releaseObject(old);
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Takes over a reference the caller owns (a fresh `new`, or one detach() gave out).
    static RefPtr adopt(T* object) {
        RefPtr handle;
        handle.object_ = object;
        return handle;
    }

    // Drops the reference (release; the object goes when it was the last one).
    void reset() { reset(nullptr); }
    // Shares `object` in place of the current one. Retains first, so resetting to the object held
    // (or to one only it keeps alive) is safe.
    void reset(T* object) {
        retainObject(object);
        T* old = object_;
        object_ = object;
        releaseObject(old);
    }
    // Gives the reference to the caller without touching the count; the handle is empty after.
    T* detach() noexcept {
        T* object = object_;
        object_ = nullptr;
        return object;
    }
    void swap(RefPtr& other) noexcept { std::swap(object_, other.object_); }

    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    operator T*() const noexcept { return object_; }

private:
    static void retainObject(T* object) {
        if (object) static_cast<Object*>(object)->retain();
    }
    static void releaseObject(T* object) {
        if (object) static_cast<Object*>(object)->release();
    }

    T* object_ = nullptr;
};

template <class T>
RefPtr<T> makeRef(T* object) {
    return RefPtr<T>(object);
}

// Walks a list of RefPtr<T> handing out raw pointers, so a class that keeps its objects in
// handles still offers the raw-pointer walk its callers use (`for (Object* o : *array)`,
// `for (auto* child : *children)`, std::find, reverse walks). Dereferencing gives a T* by value.
template <class T, class Base>
class RawPointerIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T*;
    using difference_type = typename std::iterator_traits<Base>::difference_type;
    using reference = T*;
    using pointer = void;  // the elements are pointers already: no operator->

    RawPointerIterator() = default;
    explicit RawPointerIterator(Base base) : base_(base) {}

    T* operator*() const { return base_->get(); }
    T* operator[](difference_type n) const { return base_[n].get(); }

    RawPointerIterator& operator++() {
        ++base_;
        return *this;
    }
    RawPointerIterator operator++(int) { return RawPointerIterator(base_++); }
    RawPointerIterator& operator--() {
        --base_;
        return *this;
    }
    RawPointerIterator operator--(int) { return RawPointerIterator(base_--); }
    RawPointerIterator& operator+=(difference_type n) {
        base_ += n;
        return *this;
    }
    RawPointerIterator& operator-=(difference_type n) {
        base_ -= n;
        return *this;
    }
    friend RawPointerIterator operator+(RawPointerIterator it, difference_type n) { return it += n; }
    friend RawPointerIterator operator+(difference_type n, RawPointerIterator it) { return it += n; }
    friend RawPointerIterator operator-(RawPointerIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const RawPointerIterator& a, const RawPointerIterator& b) {
        return a.base_ - b.base_;
    }
    friend bool operator==(const RawPointerIterator& a, const RawPointerIterator& b) { return a.base_ == b.base_; }
    friend bool operator!=(const RawPointerIterator& a, const RawPointerIterator& b) { return a.base_ != b.base_; }
    friend bool operator<(const RawPointerIterator& a, const RawPointerIterator& b) { return a.base_ < b.base_; }
    friend bool operator>(const RawPointerIterator& a, const RawPointerIterator& b) { return a.base_ > b.base_; }
    friend bool operator<=(const RawPointerIterator& a, const RawPointerIterator& b) { return a.base_ <= b.base_; }
    friend bool operator>=(const RawPointerIterator& a, const RawPointerIterator& b) { return a.base_ >= b.base_; }

    const Base& base() const { return base_; }

private:
    Base base_{};
};

// A read-only view of a std::vector<RefPtr<T>> as a list of raw pointers: begin/end (and the
// reverse forms), size, empty and [] answer T*. It lives no longer than the vector it views.
template <class T>
class RawPointerRange {
public:
    using const_iterator = RawPointerIterator<T, typename std::vector<RefPtr<T>>::const_iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    explicit RawPointerRange(const std::vector<RefPtr<T>>& items) : items_(&items) {}

    const_iterator begin() const { return const_iterator(items_->begin()); }
    const_iterator end() const { return const_iterator(items_->end()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    size_t size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }
    T* operator[](size_t i) const { return (*items_)[i].get(); }

private:
    const std::vector<RefPtr<T>>* items_;
};

// Keeps an object alive until the end of the enclosing scope, typically for the length of a call
// that may drop the last other reference (a node removed by its own callback, a target released
// by the reply it is handed):
//
//   KeepAlive guard(this);
//   listener->onDone(this);      // may remove us from our parent
//   label_->setString("done");   // still safe
class KeepAlive {
public:
    explicit KeepAlive(Object* object);
    ~KeepAlive();
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    Object* object_;
};

// A retained copy of a list of pointers (a node's children before a walk that may change them).
// Every element stays alive until the snapshot goes, whatever the walk removes. Elements are
// cast to T* (an Array holds Object*; the caller names what it holds).
template <class T, class Container>
std::vector<RefPtr<T>> retainedSnapshot(const Container& items) {
    if constexpr (std::is_pointer<Container>::value) {
        if (!items) return {};
        return retainedSnapshot<T>(*items);
    } else {
        std::vector<RefPtr<T>> snapshot;
        for (auto* item : items) snapshot.emplace_back(static_cast<T*>(item));
        return snapshot;
    }
}

}  // namespace engine
