#pragma once

#include <jni.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

// The table of native callbacks that wait for an answer from the Java side.
//
// A request that answers later registers its callback (and whatever user data goes with it) here
// and passes Java only the id it gets, a 64-bit value (Java long) that is never an address. The
// answer names the id again; take() hands the callback out once and forgets it, so an id that was
// never given out, one already answered, one of another kind of callback, and 0 all find
// nothing and nothing is called. Ids are not reused within a run. Any thread.
class NativeCallbacks {
public:
    // Registers a callback record of type T; returns its id (never 0). When check is given it
    // receives a second value for the Java side's user-data slot, which the answer must bring
    // back as well.
    template <class T>
    static jlong add(const T& record, jlong* check = nullptr) {
        return instance().insert(std::type_index(typeid(T)), std::make_shared<T>(record), check);
    }

    // Removes the record of the id when it is of type T (and, for a record registered with a
    // check value, when check matches) and copies it to out. False (out left alone, the record
    // kept) for 0, an unknown or answered id, a wrong check value or a record of another type.
    template <class T>
    static bool take(jlong id, T& out, jlong check = 0) {
        std::shared_ptr<void> record = instance().remove(id, std::type_index(typeid(T)), check);
        if (!record) return false;
        out = *static_cast<T*>(record.get());
        return true;
    }

    // How many callbacks are waiting.
    static size_t pending();

private:
    struct Entry {
        std::type_index kind;
        std::shared_ptr<void> record;
        jlong check;
    };

    static NativeCallbacks& instance();
    jlong insert(std::type_index kind, std::shared_ptr<void> record, jlong* check);
    std::shared_ptr<void> remove(jlong id, std::type_index kind, jlong check);

    std::mutex mutex_;
    std::unordered_map<jlong, Entry> entries_;
    jlong next_ = 0;
    uint64_t checkState_ = 0;
};
