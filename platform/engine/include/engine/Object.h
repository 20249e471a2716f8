#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

namespace engine {

class Node;
class HttpClient;
class HttpResponse;

// The engine's reference-counted object. A new object holds one reference; release() that brings
// the count to 0 deletes it. autorelease() hands one reference to the autorelease pool, which
// gives it back at the end of the current frame.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void retain();
    void release();
    // Adds the object to the current pool once per call (twice autoreleased = twice released).
    Object* autorelease();
    unsigned retainCount() const { return refCount_.load(std::memory_order_relaxed); }

    // Per-frame update, called by the scheduler for targets of scheduleUpdateForTarget.
    virtual void update(float dt) { (void)dt; }

    // Objects of up to a kilobyte take their memory from blocks each thread keeps by size: a
    // screen that closes frees hundreds of nodes at once, and the next one takes their blocks
    // back without a trip through the heap. A thread keeps at most a megabyte; the rest, and what
    // is freed once the thread is ending, goes back to the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    // Over-aligned kinds are the heap's business.
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }

private:
    std::atomic<unsigned> refCount_{1};
};

// Holds autoreleased objects until drain(). There is one pool; the director drains it at the end
// of every frame. Main thread only.
class AutoreleasePool {
public:
    static AutoreleasePool* current();
    // Torn down by Lifecycle::shutdown; what it still holds is released then.
    ~AutoreleasePool();

    void addObject(Object* object);
    // Releases every object added so far, including ones added while draining.
    void drain();
    size_t size() const { return objects_.size(); }
    bool contains(const Object* object) const;

private:
    std::vector<Object*> objects_;
    bool draining_ = false;
};

// Member-function "selectors" on Object subclasses.
using MenuHandler = void (Object::*)(Object*);
using NotificationHandler = void (Object::*)(Object*);
using ControlHandler = void (Object::*)(Object*, unsigned);
using CallFuncHandler = void (Object::*)();
using CallFuncNHandler = void (Object::*)(Node*);
using CallFuncNDHandler = void (Object::*)(Node*, void*);
using ScheduleHandler = void (Object::*)(float);
using HttpHandler = void (Object::*)(HttpClient*, HttpResponse*);

// engine::handler(&MyLayer::onTick) turns a member function of an Object subclass into the
// matching handler type above.
template <class C>
ScheduleHandler handler(void (C::*method)(float)) {
    static_assert(std::is_base_of<Object, C>::value, "handlers live on Object subclasses");
    return static_cast<ScheduleHandler>(method);
}
template <class C>
MenuHandler handler(void (C::*method)(Object*)) {
    static_assert(std::is_base_of<Object, C>::value, "handlers live on Object subclasses");
    return static_cast<MenuHandler>(method);
}
template <class C>
ControlHandler handler(void (C::*method)(Object*, unsigned)) {
    static_assert(std::is_base_of<Object, C>::value, "handlers live on Object subclasses");
    return static_cast<ControlHandler>(method);
}
template <class C>
CallFuncHandler handler(void (C::*method)()) {
    static_assert(std::is_base_of<Object, C>::value, "handlers live on Object subclasses");
    return static_cast<CallFuncHandler>(method);
}
template <class C>
CallFuncNHandler handler(void (C::*method)(Node*)) {
    static_assert(std::is_base_of<Object, C>::value, "handlers live on Object subclasses");
    return static_cast<CallFuncNHandler>(method);
}
template <class C>
CallFuncNDHandler handler(void (C::*method)(Node*, void*)) {
    static_assert(std::is_base_of<Object, C>::value, "handlers live on Object subclasses");
    return static_cast<CallFuncNDHandler>(method);
}
template <class C>
HttpHandler handler(void (C::*method)(HttpClient*, HttpResponse*)) {
    static_assert(std::is_base_of<Object, C>::value, "handlers live on Object subclasses");
    return static_cast<HttpHandler>(method);
}

}  // namespace engine

// Declares `static T* create()` that runs `init()` the two-phase way.
#define ENGINE_CREATE_FUNC(T)      \
    static T* create() {           \
        T* object = new T();       \
        if (object->init()) {      \
            object->autorelease(); \
            return object;         \
        }                          \
        delete object;             \
        return nullptr;            \
    }
