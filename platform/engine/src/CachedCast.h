#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace engine {
namespace detail {

// dynamic_cast for the casts made once per node while a layout is read or a widget laid out,
// where most of the cost is the runtime's walk of a class hierarchy with several bases (and a
// cast that fails walks all of it). Where a base lies inside an object depends only on the
// object's dynamic type, so the answer of the first cast is remembered per type: the first
// object of a type pays for the walk, the next ones take the remembered offset. The answer is
// the one dynamic_cast gives (null included). Per thread, a few types per cast; beyond that it
// casts the ordinary way.
template <class To, class From>
To* cachedCast(From* object) {
    if (!object) return nullptr;
    struct Entry {
        const std::type_info* type;
        std::ptrdiff_t offset;  // kNone: the cast gives null
    };
    constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    constexpr size_t kSlots = 16;
    thread_local Entry entries[kSlots] = {};
    thread_local size_t used = 0;
    const std::type_info* type = &typeid(*object);
    char* const base = reinterpret_cast<char*>(const_cast<void*>(dynamic_cast<const void*>(object)));
    for (size_t i = 0; i < used; ++i) {
        if (entries[i].type != type) continue;
        if (entries[i].offset == kNone) return nullptr;
        return reinterpret_cast<To*>(base + entries[i].offset);
    }
    To* cast = dynamic_cast<To*>(object);
    if (used < kSlots)
        entries[used++] = Entry{
            type, cast ? reinterpret_cast<char*>(const_cast<void*>(static_cast<const void*>(cast))) - base : kNone};
    return cast;
}

}  // namespace detail
}  // namespace engine
