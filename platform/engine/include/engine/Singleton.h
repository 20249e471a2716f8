#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace engine {

// The life cycle of every process-wide instance of the engine and the system.
//
// An instance is created on first use (Singleton<T>::get, behind each class's getInstance()) and
// registered once it is complete. Lifecycle::shutdown() tears the registered instances down in the
// reverse order of their creation, so an instance goes before the ones it used while it was being
// built. After a shutdown the next getInstance() builds a fresh instance: a test (or a host that
// stops and starts the game) can run the whole life cycle twice in one process.
//
// Things that are not singletons but hold process-wide state (a worker thread, a module's
// settings) register a teardown with Lifecycle::atShutdown; it runs in the same reverse order.
// Registration is per life: something that must be torn down at every shutdown registers again
// when it is next set up.
//
// Creation is serialised by one recursive lock, so first use from several threads builds one
// instance; getInstance() after creation takes no lock. shutdown() is for the main thread, at a
// point where no other thread uses the instances (the workers it stops are joined by it).
class Lifecycle {
public:
    // Tears everything down, last created first. Instances created by a teardown (a destructor
    // asking for another singleton) are torn down in the same call.
    static void shutdown();
    // Registers `teardown` to run at the next shutdown.
    static void atShutdown(const std::string& name, std::function<void()> teardown);
    // The names of what the next shutdown would tear down, in creation order.
    static std::vector<std::string> live();
    // Counts completed shutdowns (so a long-lived cache can tell a new life from the old one).
    static unsigned generation();
    static bool shuttingDown();

    // For Singleton<T>: the lock that serialises creation.
    static std::recursive_mutex& creationLock();
    // For Singleton<T>: a teardown keyed by its slot, dropped again by forget(key).
    static void atShutdown(const void* key, const std::string& name, std::function<void()> teardown);
    static void forget(const void* key);
};

// The slot of one process-wide instance. Define one per class, at namespace scope in its .cpp (it
// is constant-initialised and trivially destroyed, so it is usable from any static initialiser
// and at exit):
//
//   namespace { engine::Singleton<Director> gDirector("Director"); }
//   Director* Director::getInstance() { return gDirector.get(); }
//
// Objects (engine reference-counted classes) are released at teardown; other classes deleted.
template <class T>
class Singleton {
public:
    constexpr explicit Singleton(const char* name) : name_(name) {}
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The instance; creates it with `new T()` on first use.
    T* get() {
        return get([](T*) {});
    }
    // The instance; on first use creates it with `new T()`, stores it, then calls init(instance).
    // Code reached from init that asks for the instance gets the one being set up.
    template <class Init>
    T* get(Init&& init) {
        return getOrMake([] { return new T(); }, std::forward<Init>(init));
    }
    // The instance; on first use made by make() (for classes built with arguments), then init.
    template <class Make, class Init = void (*)(T*)>
    T* getOrMake(
        Make&& make, Init&& init = [](T*) {}) {
        T* instance = instance_.load(std::memory_order_acquire);
        if (instance) return instance;
        std::lock_guard<std::recursive_mutex> lock(Lifecycle::creationLock());
        instance = instance_.load(std::memory_order_acquire);
        if (instance) return instance;
        instance = make();
        instance_.store(instance, std::memory_order_release);
        init(instance);
        Lifecycle::atShutdown(this, name_, [this] { destroy(); });
        return instance;
    }
    // The instance or null, never creating it.
    T* peek() const { return instance_.load(std::memory_order_acquire); }
    // Tears the instance down now (the next get() builds a new one). While its destructor runs,
    // get() still answers the instance being torn down (a member's destructor that asks for its
    // owner finds it); the slot is empty once the destructor is done.
    void destroy() {
        T* instance = instance_.load(std::memory_order_acquire);
        if (!instance) return;
        Lifecycle::forget(this);
        dispose(instance);
        instance_.compare_exchange_strong(instance, nullptr, std::memory_order_acq_rel);
    }

private:
    template <class U = T>
    static std::enable_if_t<std::is_base_of<Object, U>::value> dispose(U* instance) {
        if (instance) instance->release();
    }
    template <class U = T>
    static std::enable_if_t<!std::is_base_of<Object, U>::value> dispose(U* instance) {
        delete instance;
    }

    std::atomic<T*> instance_{nullptr};
    const char* name_;
};

}  // namespace engine
