#pragma once

#include <functional>
#include <utility>

#include "engine/RefPtr.h"

// Two-phase construction, the one form of every create of the system:
//
//   BingoCard* BingoCard::create(int cardNum) {
//       return created(new BingoCard(), &BingoCard::initWithCardNum, cardNum);
//   }
//
// `object` is a new engine object; the call takes over the reference `new` made. `init` (a member
// function, or a callable taking the object first where the init is overloaded or has defaults)
// runs on it with the arguments. True: the object goes to the autorelease pool and is returned.
// False: the reference is dropped (the object goes) and the answer is null. Without an init the
// object, a record with nothing to check, goes to the pool at once.
//
// The caller writes the `new` (so constructors stay protected) and nothing else: no create of the
// system autoreleases or deletes by hand.
template <class T>
T* created(T* object) {
    object->autorelease();
    return object;
}

template <class T, class Init, class... Args>
T* created(T* object, Init&& init, Args&&... args) {
    engine::RefPtr<T> owned = engine::RefPtr<T>::adopt(object);
    if (!std::invoke(std::forward<Init>(init), object, std::forward<Args>(args)...)) return nullptr;
    owned.detach()->autorelease();
    return object;
}
