#pragma once

// The kit's create functions: an object whose initialisation succeeded goes to the autorelease
// pool and is returned; a failed one is destroyed and null is returned.
template <class T>
T* autoreleasedOrNull(T* object, bool initialised) {
    if (!initialised) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}
