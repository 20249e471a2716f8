#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "App/AppLog.h"
#include "engine/Object.h"

// The caller's member function that hears the reply of a web action. Each action calls back with
// arguments of its own, so the handler keeps the function's signature beside it: the reply step
// calls it with the argument types it was made for, and a handler of any other signature is not
// called at all (a wrong cast would otherwise call the function with garbage).
//
//   WebHandler handler(&Lobby::onDailyBonus);            // void Lobby::onDailyBonus(bool, int)
//   handler.call<bool, int>(target, ok, amount);
class WebHandler {
    template <class... Args>
    struct Signature {};
    // Keeps the call's argument types from being deduced: they are the ones given explicitly.
    template <class T>
    struct Exactly {
        using type = T;
    };
    using Generic = void (engine::Object::*)();

public:
    WebHandler() = default;
    WebHandler(std::nullptr_t) {}  // NOLINT: no handler

    template <class C, class... Args>
    WebHandler(void (C::*method)(Args...)) {  // NOLINT: made from a member function
        static_assert(std::is_base_of<engine::Object, C>::value, "handlers live on engine::Object subclasses");
        if (!method) return;
        using OnObject = void (engine::Object::*)(Args...);
        static_assert(sizeof(OnObject) == sizeof(method_), "member function pointer size");
        OnObject onObject = static_cast<OnObject>(method);
        std::memcpy(method_, &onObject, sizeof method_);
        signature_ = &typeid(Signature<Args...>);
    }

    explicit operator bool() const { return signature_ != nullptr; }

    // Whether the handler takes exactly these arguments.
    template <class... Args>
    bool takes() const {
        return signature_ && *signature_ == typeid(Signature<Args...>);
    }

    // Calls (target->*handler)(args...) when there is a target and the handler takes exactly Args
    // (given explicitly); false when nothing was called.
    template <class... Args>
    bool call(engine::Object* target, typename Exactly<Args>::type... args) const {
        if (!target || !signature_) return false;
        if (!takes<Args...>()) {
            AppLog::error("web reply: the caller's handler takes other arguments; not called");
            return false;
        }
        void (engine::Object::*method)(Args...);
        std::memcpy(&method, method_, sizeof method_);
        (target->*method)(args...);
        return true;
    }

private:
    // The member function pointer's bytes, taken back out with the type it was put in with
    // (every member function pointer of engine::Object has the same size).
    alignas(Generic) unsigned char method_[sizeof(Generic)] = {};
    // Null when there is no handler.
    const std::type_info* signature_ = nullptr;
};
