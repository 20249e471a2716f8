/*
 * An ordered list of shared object references with index checks: a null object or a bad index is
 * logged and leaves the array as it was. Mutators that drop objects first move the references into
 * a local, then bring items_ to its final state. The release happens when that local goes out of
 * scope, so destructors it triggers see a consistent array.
 */
#include "engine/Array.h"

#include <algorithm>
#include <cstdarg>
#include <utility>

#include "engine/standin/Create.h"
#include "engine/standin/Log.h"

namespace engine {

Array* Array::create() { return createAutoreleased(new Array(), true); }

Array* Array::createWithCapacity(unsigned capacity) {
    Array* a = create();
    a->items_.reserve(capacity);
    return a;
}

Array* Array::createWithObject(Object* object) {
    Array* a = create();
    a->addObject(object);
    return a;
}

// The argument list must end with a null Object pointer, since that is what stops the loop. A null
// first argument gives an empty array.
Array* Array::create(Object* first, ...) {
    Array* a = create();
    va_list args;
    va_start(args, first);
    for (Object* o = first; o; o = va_arg(args, Object*)) a->addObject(o);
    va_end(args);
    return a;
}

Array* Array::createWithArray(const Array* other) {
    Array* a = create();
    if (other) a->addObjectsFromArray(other);
    return a;
}

// The objects are released after the array is emptied: a destructor they run may look at it.
Array::~Array() { removeAllObjects(); }

Object* Array::objectAtIndex(unsigned index) const {
    if (index >= items_.size()) {
        log(LogLevel::Warning, "Array: index %u out of range (count %zu)", index, items_.size());
        return nullptr;
    }
    return items_[index].get();
}

bool Array::containsObject(const Object* object) const { return indexOfObject(object) >= 0; }

// Compares addresses, not contents, and returns the first match or -1. An object added twice is
// therefore found, and removed by removeObject, at its lower index.
int Array::indexOfObject(const Object* object) const {
    auto it =
        std::find_if(items_.begin(), items_.end(), [object](const RefPtr<Object>& o) { return o.get() == object; });
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void Array::addObject(Object* object) {
    if (!object) {
        log(LogLevel::Warning, "Array: null object not added");
        return;
    }
    items_.emplace_back(object);
}

// Appending an array to itself doubles it: [A, B] becomes [A, B, A, B]. The references are counted
// once in the copy and then moved.
void Array::addObjectsFromArray(const Array* other) {
    if (!other) return;
    std::vector<RefPtr<Object>> copy = other->items_;  // other may be this array
    items_.reserve(items_.size() + copy.size());
    for (RefPtr<Object>& o : copy) items_.push_back(std::move(o));
}

void Array::insertObject(Object* object, unsigned index) {
    if (!object) {
        log(LogLevel::Warning, "Array: null object not inserted");
        return;
    }
    // An index equal to the count is allowed and appends.
    if (index > items_.size()) {
        log(LogLevel::Warning, "Array: insert index %u out of range (count %zu)", index, items_.size());
        return;
    }
    items_.insert(items_.begin() + index, RefPtr<Object>(object));
}

void Array::removeObject(Object* object) {
    int i = indexOfObject(object);
    if (i >= 0) removeObjectAtIndex(static_cast<unsigned>(i));
}

void Array::removeObjectAtIndex(unsigned index) {
    if (index >= items_.size()) {
        log(LogLevel::Warning, "Array: remove index %u out of range (count %zu)", index, items_.size());
        return;
    }
    // Holds the object past the erase, so that if this was the last reference its destructor runs
    // after the gap has closed.
    RefPtr<Object> removed = std::move(items_[index]);
    items_.erase(items_.begin() + index);
}

void Array::removeLastObject() {
    if (!items_.empty()) removeObjectAtIndex(static_cast<unsigned>(items_.size() - 1));
}

void Array::removeAllObjects() {
    std::vector<RefPtr<Object>> items;
    items.swap(items_);
}

void Array::replaceObjectAtIndex(unsigned index, Object* object) {
    if (!object || index >= items_.size()) {
        log(LogLevel::Warning, "Array: replace at index %u refused (count %zu)", index, items_.size());
        return;
    }
    // The old object is released on return, once the slot already holds the new one.
    RefPtr<Object> old = std::move(items_[index]);
    items_[index] = object;
}

void Array::exchangeObjectAtIndex(unsigned i, unsigned j) {
    if (i >= items_.size() || j >= items_.size()) {
        log(LogLevel::Warning, "Array: exchange %u/%u out of range (count %zu)", i, j, items_.size());
        return;
    }
    std::swap(items_[i], items_[j]);
}

}  // namespace engine
