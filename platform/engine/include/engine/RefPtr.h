#pragma once

#include <cstddef>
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
        reset(other.object_);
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
