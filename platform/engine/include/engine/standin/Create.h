#pragma once

// The stand-in's shorthand for two-phase construction inside its own classes: new, then
// init(args...); true hands the object to the pool and returns it, false deletes it and returns
// null. The system writes its create functions out in full, as the engine's users do.

namespace engine {

template <class T>
T* createAutoreleased(T* object, bool ok) {
    if (!ok) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
