#pragma once

#include <cstdint>

// The one form of a value carried through a call action (the data of engine::CallFuncND): the
// number is packed into the data pointer itself. Nothing is allocated, so an action stopped or
// dropped before it runs leaves nothing behind, and the callee has nothing to release.
//
//   label->runAction(engine::CallFuncND::create(this, engine::handler(&Bar::addValueCallBack),
//                                               actionData(amount)));
//   void Bar::addValueCallBack(engine::Node*, void* amount) { addValue(actionNumber(amount)); }
//
// An object that must ride along instead is held by the action's target (a member RefPtr), never
// handed over as the data.

inline void* actionData(int number) {
    // The number is the data: no object behind the pointer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<void*>(static_cast<intptr_t>(number));
}

inline int actionNumber(void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }
